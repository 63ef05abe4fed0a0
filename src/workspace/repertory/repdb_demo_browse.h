#pragma once
// Rows the demo adds for browsing the repertory: a long note, remedies with many antidotes, a
// cross-reference rubric without remedies, a chapter rubric at the top of the tree and a heading
// whose rubrics have no remedies.
#include <QString>

namespace galv {

class TDISQLite3Database;

// repDb: the Slovak repertory's database, before its indexes and tree are built; baseFile: base.db3.
void AddBrowsingDemoRows(TDISQLite3Database& repDb, const QString& baseFile);

}  // namespace galv
