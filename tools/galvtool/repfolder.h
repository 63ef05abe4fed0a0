#pragma once
// Shared by the repertory commands of galvtool: the workspace databases of a program folder, its
// catalogue rows, and fast bulk inserts for generated and imported repertories.
#include <QString>
#include <string>
#include <vector>

#include "storage/db/sqlitedb.h"

namespace galv {
class TWorkspace;
}

namespace galvtool {

std::string utf8(const QString& s);

// Creates base.db3, repertories.db3 and editors.db3 with the workspace tables when they are absent
// (a folder made by make-demo already has them).
void EnsureWorkspaceDatabases(const QString& dir);

// The lowest built-in id (1000..1019) without a catalogue row; throws when all are taken.
int FreeBuiltInRepId(const QString& dir);

struct TCatalogueRow {
    int RepId = 0;
    std::string Name;  // UTF-8
    int Order = 0;
    std::string MainFile, TreeFile;  // relative to the program folder, UTF-8
    bool NonASCII = false;
    int MaxGrade = 4;
    int AutoWeightModel = 1;
    int Weights[4] = {10, 20, 30, 40};  // grades 1..4 in tenths
    int CompensationLevel = 30;
    bool Compensation = false;
};
// Inserts or replaces the row.
void WriteCatalogueRow(const QString& dir, const TCatalogueRow& row);
// Reads the row of a built-in repertory; throws when there is none.
TCatalogueRow ReadCatalogueRow(const QString& dir, int repId);

// Creates the tables of a repertory main database (rubrics, bridge, notes, categories and statistics).
void CreateRepertoryTables(galv::TDISQLite3Database& db, bool multiPhrase);
// Indexes the bridge and rubric tables the way the index builders read them.
void CreateRepertoryIndexes(galv::TDISQLite3Database& db, bool multiPhrase);

// Many rows per INSERT statement: prefix is "INSERT INTO T VALUES ", each row "(...)".
class TRowInserter {
public:
    TRowInserter(galv::TDISQLite3Database& db, std::string prefix) : FDb(db), FPrefix(std::move(prefix)) {}
    ~TRowInserter() = default;
    void Add(const std::string& tuple);
    void Flush();

private:
    galv::TDISQLite3Database& FDb;
    std::string FPrefix;
    std::string FSql;
    int FRows = 0;
};

// SQL text literal of UTF-8 text.
std::string Q(const std::string& utf8Text);

struct TReindexTimes {
    double IndexSeconds = 0;
    double TreeSeconds = 0;
};
// Rebuilds the nine index files (and the tree table when tree is set) of built-in repertory repId.
TReindexTimes ReindexRepertory(const QString& dir, int repId, bool tree);

// The workspace of program folder dir as the program sets it up at start (catalogue, remedies), with
// repertory repId open when repId > 0. False (the messages printed on stderr) when it did not open.
bool OpenFolderWorkspace(galv::TWorkspace& ws, const QString& dir, int repId);

}  // namespace galvtool
