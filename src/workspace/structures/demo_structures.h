#pragma once
// The demo program folder's structure catalogue: the remedy list, the families, repertory 1000, a
// user repertory 2000 in a password-protected database with its index files, a general structure
// with an edit-mark column and a required user column, and a manually ordered list.
#include <QString>
#include <QStringList>

namespace galv {

// The password of the demo's user repertory 2000 (Data/struc2000.db3).
constexpr const char* kDemoStructurePassword = "demo2000";

// Writes the rows into editors.db3 of a folder made by MakeDemoProgramFolder, and the structure
// databases into its Data folder. Always the same bytes.
void WriteDemoStructures(const QString& folder);
// The catalogue rows that let the structure editor open built-in repertory repId (its tree database
// treeFile, relative to the folder): the remedy list when the catalogue has none, and the repertory's
// row, replacing an earlier one.
void WriteRepertoryDimensions(const QString& folder, int repId, const QString& name, const QString& treeFile);
// The files it adds to the program folder.
QStringList DemoStructureFileNames();

}  // namespace galv
