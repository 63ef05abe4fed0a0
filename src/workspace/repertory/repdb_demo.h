#pragma once
// The demo program folder: every database and file the workspace reads, filled with a small but
// realistic data set (real remedies, a Slovak multi-phrase repertory 1000 and an English repertory
// 1001), written with the program's own database layer and index builders. The same call always
// gives the same bytes: no clock, no random seeds.
#include <QString>
#include <functional>
#include <string>

namespace galv {

struct TDemoOptions {
    // Progress lines ("base.db3", "repertory 1000", ...) for the tool.
    std::function<void(const QString&)> Progress;
};

// What the demo holds, for tests and the tool's summary.
struct TDemoSummary {
    int RemedyCount = 0;
    int Rubrics1000 = 0;
    int Rubrics1001 = 0;
    int Phrases1000 = 0;     // rows of SymptomsSVK
    int RemedyRows1000 = 0;  // rows of RemSymptoms
    int Categories1000 = 0;
};

// The statements that create the catalogue's table Repertories and the user-structure table Dimensions.
std::string CreateRepertoriesTableSql();
std::string CreateDimensionsTableSql();

// Files of the folder (relative names) in the order they are written.
QStringList DemoFileNames();

// Builds the whole folder (created when absent). Files are first written into a scratch folder
// inside it and then renamed over the existing ones, so an earlier demo is replaced whole or not
// at all. Throws std::runtime_error on failure.
TDemoSummary MakeDemoProgramFolder(const QString& folder, const TDemoOptions& options = {});

}  // namespace galv
