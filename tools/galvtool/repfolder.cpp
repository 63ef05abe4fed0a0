/*
 * Sets up and maintains a program folder of SQLite databases for the tool: it creates the base
 * files, keeps the catalogue of repertories, lays out a repertory's tables and rebuilds its index
 * files and symptom tree. The functions share no state in memory; each opens the files it needs
 * from the folder path, so what one writes the next reads from disk. The folder's databases come
 * first, then a free id and its catalogue row. A repertory's tables are filled through the row
 * inserter and then indexed, and reindexing needs both that row and the finished tables.
 */
#include "galvtool/repfolder.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <cstdio>
#include <stdexcept>

#include "workspace/core/evaluation_workspace.h"
#include "workspace/core/workspace.h"
#include "workspace/repertory/index_rebuild.h"
#include "workspace/repertory/remedies.h"
#include "workspace/repertory/repdb_databases.h"
#include "workspace/repertory/repdb_demo.h"
#include "workspace/repertory/repertory_open.h"
#include "workspace/repertory/symtree.h"

namespace galvtool {

using galv::TDISQLite3Database;
using galv::TDISqlite3UniDirQuery;

std::string utf8(const QString& s) { return s.toUtf8().toStdString(); }

// Makes an SQL string literal by doubling each single quote: it's becomes 'it''s'. Working byte by
// byte is sound for UTF-8, where a quote byte never occurs inside a longer character.
std::string Q(const std::string& t) {
    std::string out = "'";
    for (char c : t) {
        out.push_back(c);
        if (c == '\'') out.push_back('\'');
    }
    return out + "'";
}

namespace {
// An existing file is left untouched, whatever it holds. Repeated calls therefore neither add the
// start rows twice nor bring an older file's tables up to date.
void createIfAbsent(const QString& file, const std::vector<std::string>& statements) {
    if (QFile::exists(file)) return;
    TDISQLite3Database db(utf8(file));
    db.CreateDatabase();
    for (const auto& s : statements) db.Execute(s);
    db.Close();
}
}  // namespace

void EnsureWorkspaceDatabases(const QString& dir) {
    QDir().mkpath(dir);
    createIfAbsent(dir + "/base.db3",
                   {"CREATE TABLE Remedies (RemId INTEGER PRIMARY KEY, RemName VARCHAR(100), RemAbb VARCHAR(30), "
                    "Poly VARCHAR(1), SymCount INTEGER DEFAULT 0)",
                    "CREATE INDEX Remedies_Name ON Remedies (RemName)",
                    "CREATE TABLE Families (FamId INTEGER PRIMARY KEY, FamParentId INTEGER, FamilyName VARCHAR(100), "
                    "FamOrderId INTEGER)",
                    "CREATE TABLE RemFamilies (FamId INTEGER, RemId INTEGER)",
                    "CREATE TABLE RemFilters_AntidotedBy (RemId INTEGER, TargetRemId INTEGER)",
                    "CREATE TABLE RemFilters_FollowsWell (RemId INTEGER, TargetRemId INTEGER)",
                    "CREATE TABLE RemFilters_Complementary (RemId INTEGER, TargetRemId INTEGER)",
                    "CREATE TABLE RemFilters_Incompatible (RemId INTEGER, TargetRemId INTEGER)",
                    "CREATE TABLE VersInfo (Version VARCHAR(20), Note VARCHAR(100))",
                    "INSERT INTO VersInfo VALUES ('1.0', 'galvtool')"});
    // The INSERT names no columns, so its 18 values must match the column order of
    // CreateRepertoriesTableSql. Id 9999 lies outside the built-in range and never competes with
    // an id from FreeBuiltInRepId.
    createIfAbsent(dir + "/repertories.db3",
                   {galv::CreateRepertoriesTableSql(),
                    "INSERT INTO Repertories VALUES (9999, 'User structures', 99, '', '', 0, 4, 1, 16777158, "
                    "10944511, 7864251, 33023, 10, 20, 30, 40, 30, 0)"});
    createIfAbsent(dir + "/editors.db3", {galv::CreateDimensionsTableSql()});
}

// Returns the lowest unused id, so gaps are filled: with 1000 and 1002 taken it gives 1001. It
// reserves nothing; until a catalogue row is written, a second call returns the same id.
int FreeBuiltInRepId(const QString& dir) {
    TDISQLite3Database db(utf8(dir + "/repertories.db3"));
    db.Open();
    for (int id = galv::kFirstBuiltInRepId; id <= galv::kLastBuiltInRepId; ++id) {
        TDISqlite3UniDirQuery q(&db);
        q.Open("SELECT RepId FROM Repertories WHERE RepId=" + std::to_string(id));
        if (q.Eof()) return id;
    }
    throw std::runtime_error("every built-in repertory id (1000-1019) is taken");
}

void WriteCatalogueRow(const QString& dir, const TCatalogueRow& r) {
    TDISQLite3Database db(utf8(dir + "/repertories.db3"));
    db.Open();
    // Deleting first makes this a replace: a row with the same id is dropped whole, and a new id
    // simply deletes nothing.
    db.Execute("DELETE FROM Repertories WHERE RepId=" + std::to_string(r.RepId));
    db.Execute("INSERT INTO Repertories (RepId, RepName, RepOrder, RepMainFilePath, RepTreeFilePath, NonASCII, "
               "MaxGrade, AutoWeightModel, Grade1Color, Grade2Color, Grade3Color, Grade4Color, Grade1Weight, "
               "Grade2Weight, Grade3Weight, Grade4Weight, RepCompensationLevel, RepCompensation) VALUES (" +
               std::to_string(r.RepId) + "," + Q(r.Name) + "," + std::to_string(r.Order) + "," + Q(r.MainFile) + "," +
               Q(r.TreeFile) + "," + (r.NonASCII ? "1" : "0") + "," + std::to_string(r.MaxGrade) + "," +
               std::to_string(r.AutoWeightModel) + ",16777158,10944511,7864251,33023," + std::to_string(r.Weights[0]) +
               "," + std::to_string(r.Weights[1]) + "," + std::to_string(r.Weights[2]) + "," +
               std::to_string(r.Weights[3]) + "," + std::to_string(r.CompensationLevel) + "," +
               (r.Compensation ? "1" : "0") + ")");
}

// Fills only the fields that are selected here. Order, grades, weights and the compensation level
// keep the defaults of TCatalogueRow, so passing the result to WriteCatalogueRow would overwrite
// the stored ones.
TCatalogueRow ReadCatalogueRow(const QString& dir, int repId) {
    TDISQLite3Database db(utf8(dir + "/repertories.db3"));
    db.Open();
    TDISqlite3UniDirQuery q(&db);
    q.Open("SELECT RepId, RepName, RepMainFilePath, RepTreeFilePath, NonASCII, RepCompensation FROM Repertories "
           "WHERE RepId=" +
           std::to_string(repId));
    if (q.Eof()) throw std::runtime_error("repertory " + std::to_string(repId) + " is not in the catalogue");
    TCatalogueRow r;
    r.RepId = repId;
    // The numbers are positions in the SELECT list above, so a change to that list has to be made
    // here too. Column 0 is not read, as the id is already known.
    r.Name = q.AsUtf8(1);
    r.MainFile = q.AsUtf8(2);
    r.TreeFile = q.AsUtf8(3);
    r.NonASCII = q.AsInteger(4) == 1;
    r.Compensation = q.AsInteger(5) == 1;
    return r;
}

// Creates tables only. The indexes are made by CreateRepertoryIndexes, so that rows can be loaded
// in between without updating an index on each insert. Both calls need the same multiPhrase, or
// the second would index a table that does not exist.
void CreateRepertoryTables(TDISQLite3Database& db, bool multiPhrase) {
    db.Execute("CREATE TABLE Symptoms (SymId INTEGER PRIMARY KEY, SymName VARCHAR(255))");
    if (multiPhrase)
        db.Execute("CREATE TABLE SymptomsSVK (SymId INTEGER, PhraseId INTEGER, SymName VARCHAR(255))");
    db.Execute("CREATE TABLE RemSymptoms (SymId INTEGER, RemId INTEGER, RemGrade INTEGER)");
    // The note tables are created even if they stay empty, which is why ReindexRepertory counts
    // rows as well as looking for the table.
    db.Execute("CREATE TABLE SymNotesBridge (SymId INTEGER, SentId INTEGER, NCID INTEGER)");
    db.Execute("CREATE TABLE Sentences (SentId INTEGER PRIMARY KEY, SymNote VARCHAR(255))");
    db.Execute("CREATE TABLE NoteCond (NCID INTEGER PRIMARY KEY, ENGPhrase VARCHAR(100), SVKPhrase VARCHAR(100))");
    db.Execute("CREATE TABLE Categories (CatId INTEGER PRIMARY KEY, CatName VARCHAR(100))");
    db.Execute("CREATE TABLE SymCategory (SymId INTEGER PRIMARY KEY, CatId INTEGER)");
    db.Execute("CREATE TABLE CatGroupStats (CatId INTEGER PRIMARY KEY, CatAvgRemCount INTEGER, CatSymCount INTEGER)");
    db.Execute("CREATE TABLE RemCatStats (CatId INTEGER, RemId INTEGER, CatRemSymCount INTEGER, CatRemPercent INTEGER)");
    db.Execute("CREATE TABLE CatPercentGroupStats (PercentId INTEGER, CatId INTEGER, CatRemAvgSymCount INTEGER, "
               "CatRemAvgPercent INTEGER, CatRemAvgScore INTEGER, CatRemStDevScore INTEGER)");
}

void CreateRepertoryIndexes(TDISQLite3Database& db, bool multiPhrase) {
    // Holds all three columns, so the remedies and grades of a symptom can be read from the index
    // without visiting the table.
    db.Execute("CREATE INDEX RemSymptoms_SymRem ON RemSymptoms (SymId, RemId, RemGrade)");
    if (multiPhrase) db.Execute("CREATE INDEX SymptomsSVK_SymPhrase ON SymptomsSVK (SymId, PhraseId)");
}

// Joins tuples into one INSERT: the prefix, then (1,2),(3,4) and so on. Each tuple must come
// complete with its brackets. After 1200 calls two statements of 500 rows have run and 200 rows
// wait, so Flush has to follow the last Add.
void TRowInserter::Add(const std::string& tuple) {
    if (FRows == 0) FSql = FPrefix;
    else FSql += ',';
    FSql += tuple;
    if (++FRows >= 500) Flush();
}

void TRowInserter::Flush() {
    // With nothing pending there is no valid statement to run, so an extra Flush does nothing. The
    // zero count also tells the next Add to begin again with the prefix.
    if (FRows == 0) return;
    FDb.Execute(FSql);
    FRows = 0;
    FSql.clear();
}

TReindexTimes ReindexRepertory(const QString& dir, int repId, bool tree) {
    if (repId < galv::kFirstBuiltInRepId || repId > galv::kLastBuiltInRepId)
        throw std::runtime_error("only built-in repertories (1000-1019) are reindexed here");
    const TCatalogueRow row = ReadCatalogueRow(dir, repId);
    const QString mainFile = galv::ResolveRepertoryPath(dir, QString::fromStdString(row.MainFile));
    const QString treeFile = galv::ResolveRepertoryPath(dir, QString::fromStdString(row.TreeFile));
    const std::string password = galv::GetRepertoryPassword(repId);
    TDISQLite3Database db(utf8(mainFile));
    // The password has to be in place before Open, which uses it to read the file.
    db.Password = password;
    db.Open();
    // Attaches the remedy data under the name GalvBaseData, so that the rebuild can reach it over
    // the same connection.
    db.Execute(galv::AttachPlainDatabaseSql(dir + "/base.db3", "GalvBaseData"));
    const galv::TRubricSource source = galv::TRubricSource::ForRepertory(row.NonASCII);
    galv::TRebuildOptions options;
    options.Compensation = row.Compensation;
    // Only a repertory with notes has a notes file; without one the notes items stay hidden.
    {
        TDISqlite3UniDirQuery q(&db);
        // The table is looked for first, because counting rows in an absent table would fail.
        // COUNT always returns one row, so no end test is needed. The enclosing block ends the
        // query before the rebuild starts.
        options.Notes = galv::RepTableExists(db, "SymNotesBridge");
        if (options.Notes) {
            q.Open("SELECT COUNT(*) FROM SymNotesBridge");
            options.Notes = q.AsInt64(0) > 0;
        }
    }
    TReindexTimes t;
    QElapsedTimer timer;
    timer.start();
    galv::RebuildRepertoryIndexes(db, source, galv::MakeIndexFileNames(QFileInfo(mainFile).absolutePath(), repId),
                                  options);
    t.IndexSeconds = timer.nsecsElapsed() / 1e9;
    if (tree) {
        // Restarted so that the tree's time excludes the index rebuild. Without the tree,
        // TreeSeconds keeps its initial value.
        timer.restart();
        TDISQLite3Database treeDb;
        TDISqlite3UniDirQuery read(&db);
        galv::BuildSymptomTree(treeDb, treeFile, password, read, source);
        t.TreeSeconds = timer.nsecsElapsed() / 1e9;
    }
    return t;
}

bool OpenFolderWorkspace(galv::TWorkspace& ws, const QString& dir, int repId) {
    // Without a repertory only the folder's databases and the remedy list are loaded. The folder
    // and the options are set first, so they are in place when the databases open.
    if (repId <= 0) {
        ws.AppFolder = QDir(dir).absolutePath();
        ws.FOptions = std::make_unique<galv::TOptionsItem>();
        galv::OpenWorkspaceDatabases(ws);
        galv::LoadRemedyList(ws);
        return true;
    }
    const galv::TOpenRepertoryResult opened = galv::OpenProgramFolder(ws, dir, repId);
    if (opened.Opened) return true;
    // Messages are printed only when opening fails; after a success they are dropped. The false
    // result leaves it to the caller to end the command.
    for (const auto& [kind, text] : opened.Messages) std::fprintf(stderr, "%s\n", text.toUtf8().constData());
    std::fprintf(stderr, "repertory %d did not open\n", repId);
    return false;
}

}  // namespace galvtool
