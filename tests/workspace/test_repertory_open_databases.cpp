// The workspace databases at start: catalogue paths, the repertory menu, the refresh after the
// structure editor, and missing files.
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "demo_folder.h"

#include "storage/db/sqlitedb.h"
#include "workspace/core/workspace.h"
#include "workspace/repertory/remedies.h"
#include "workspace/repertory/repdb_databases.h"
#include "workspace/repertory/repdb_demo.h"

using namespace galv;

namespace {

// Checks where the workspace looks for its databases and what it does when it opens, refreshes and
// closes them. Path resolving is tested alone on literal paths; the other tests share a fixture
// whose folder is a temporary copy of the demo data. A test first writes structure rows into
// editors.db3, then opens the workspace and reads the outcome through its queries. Refreshes
// report through hooks that count or record the calls.
TEST(ResolveRepertoryPath, DriveLettersAndAbsolutePathsStayRelativeOnesJoinTheFolder) {
    struct Case {
        const char* path;
        const char* expected;
    } cases[] = {
        {"Data/rep1000.db3", "/prog/Data/rep1000.db3"},
        {"Data\\rep1000.db3", "/prog/Data/rep1000.db3"},
        {"rep.db3", "/prog/rep.db3"},
        {"C:\\Repertoria\\rep.db3", "C:/Repertoria/rep.db3"},
        {"d:rep.db3", "d:rep.db3"},
        {"/srv/rep.db3", "/srv/rep.db3"},
    };
    // Backslashes become slashes even in a drive path. A letter and colon are enough to count as a
    // drive: d:rep.db3 has no slash, yet it is not joined to /prog.
    for (const Case& c : cases) EXPECT_EQ(ResolveRepertoryPath("/prog", c.path), QString(c.expected)) << c.path;
}

class WorkspaceDatabases : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs without
        // its folder.
        ASSERT_TRUE(dir.isValid());
        galvtest::CopyDemoTo(dir.path());
        ws.AppFolder = dir.path();
    }

    // Uses a connection of its own that ends with the call. The tests call it before
    // OpenWorkspaceDatabases, so the rows are in place when the workspace opens the file.
    void editors(const std::string& sql) {
        TDISQLite3Database db(ws.FilePath("editors.db3").toStdString());
        db.Open();
        db.Execute(sql);
    }

    // Must stay declared before ws: members are destroyed in reverse order, so the workspace goes
    // first and the folder holding its databases is removed after it.
    QTemporaryDir dir;
    TWorkspace ws;
};

TEST_F(WorkspaceDatabases, StartUpOpensCataloguesAndFindsTheDictionary) {
    TWorkspaceDatabasesResult r = OpenWorkspaceDatabases(ws);
    EXPECT_TRUE(r.DictionaryAvailable);
    EXPECT_TRUE(ws.RepertoriesDatabase.Connected());
    EXPECT_TRUE(ws.EditorsDatabase.Connected());
    EXPECT_FALSE(ws.BaseDatabase.Connected());  // opened by its first query
    ASSERT_TRUE(ws.FDictQuery);
    ws.FDictQuery->Open("SELECT COUNT(*) FROM terms");
    EXPECT_GT(ws.FDictQuery->AsInteger(0), 0);
    ws.FDictQuery->Close();
    // The structure catalogue is visible through the repertory catalogue.
    ws.RepertoriesQuery.Open("SELECT COUNT(*) FROM GalvEditors.Dimensions");
    // Zero also shows that the demo data has no structures, which lets the later tests choose
    // their own DimId values and expect exact results.
    EXPECT_EQ(ws.RepertoriesQuery.AsInteger(0), 0);
    ws.RepertoriesQuery.Close();
    LoadRemedyList(ws);
    EXPECT_TRUE(ws.BaseDatabase.Connected());

    CloseWorkspaceDatabases(ws);
    EXPECT_FALSE(ws.BaseDatabase.Connected());
    EXPECT_FALSE(ws.RepertoriesDatabase.Connected());
    EXPECT_FALSE(ws.EditorsDatabase.Connected());
    EXPECT_FALSE(ws.FDictDatabase);

    ASSERT_TRUE(QFile::remove(ws.FilePath("dict.db3")));
    // A missing dictionary is reported through the flag and a null query, while a missing
    // catalogue throws.
    EXPECT_FALSE(OpenWorkspaceDatabases(ws).DictionaryAvailable);
    EXPECT_FALSE(ws.FDictQuery);
}

TEST_F(WorkspaceDatabases, MissingCatalogueIsNamedAndNotCreated) {
    for (const char* name : {"repertories.db3", "editors.db3"}) {
        QTemporaryDir other;
        TWorkspace w;
        w.AppFolder = other.path();
        QFile::copy(ws.FilePath("repertories.db3"), w.FilePath("repertories.db3"));
        QFile::copy(ws.FilePath("editors.db3"), w.FilePath("editors.db3"));
        // Both catalogues were copied, so the one removed here is the sole difference between the
        // rounds.
        QFile::remove(w.FilePath(name));
        try {
            OpenWorkspaceDatabases(w);
            ADD_FAILURE() << name << ": no error";
        } catch (const EWorkspaceDatabase& e) {
            EXPECT_EQ(QString::fromUtf8(e.what()), QString::fromUtf8("Databáza \"%1\" neexistuje.").arg(w.FilePath(name)));
        }
        // SQLite by default creates a missing file when it opens it, which would leave an empty
        // catalogue behind.
        EXPECT_FALSE(QFileInfo::exists(w.FilePath(name))) << name;
    }
}

TEST_F(WorkspaceDatabases, MenuListsBuiltInRepertoriesThenStructuresByOrder) {
    editors("INSERT INTO Dimensions (DimId, DimName, RepId, OrderID) VALUES (1, 'Druhá štruktúra', 2001, 2)");
    editors("INSERT INTO Dimensions (DimId, DimName, RepId, OrderID) VALUES (2, 'Prvá štruktúra', 2005, 1)");
    // OrderID 0 would put this row ahead of the other structures if it were listed. The menu size
    // of 4 shows that RepId 1500 is left out.
    editors("INSERT INTO Dimensions (DimId, DimName, RepId, OrderID) VALUES (3, 'Liekové skupiny', 1500, 0)");
    OpenWorkspaceDatabases(ws);
    std::vector<TRepertoryMenuEntry> menu = BuildRepertoryMenuEntries(ws);
    ASSERT_EQ(menu.size(), 4u);
    EXPECT_EQ(menu[0].RepId, 1000);
    EXPECT_EQ(menu[0].Caption, QString::fromUtf8("Repertórium homeopatickej materia medica (SK)"));
    EXPECT_EQ(menu[1].RepId, 1001);
    // OrderID 1 puts 2005 before 2001, although both insertion order and RepId order would give
    // the reverse.
    EXPECT_EQ(menu[2].RepId, 2005);
    EXPECT_EQ(menu[2].Caption, QString::fromUtf8("Prvá štruktúra"));
    EXPECT_EQ(menu[3].RepId, 2001);
}

TEST_F(WorkspaceDatabases, RefreshRunsEachReloadOnceAndClearsOnlyTheMarksItHandled) {
    editors("INSERT INTO Dimensions (DimId, DimTable, RepId, NeedRefresh) VALUES (1, 'Families', NULL, 1)");
    editors("INSERT INTO Dimensions (DimId, DimTable, RepId, NeedRefresh) VALUES (2, 'Remedies', NULL, 1)");
    editors("INSERT INTO Dimensions (DimId, DimTable, RepId, NeedRefresh) VALUES (3, 'Families', NULL, 1)");
    editors("INSERT INTO Dimensions (DimId, DimTable, RepId, NeedRefresh) VALUES (4, 'MyTree', 2000, 1)");
    // Has neither a RepId nor one of the table names that the refresh reloads, so nothing handles
    // it and its mark has to survive.
    editors("INSERT INTO Dimensions (DimId, DimTable, RepId, NeedRefresh) VALUES (5, 'Loose', NULL, 1)");
    editors("INSERT INTO Dimensions (DimId, DimTable, RepId, NeedRefresh) VALUES (6, 'Remedies', NULL, 0)");
    OpenWorkspaceDatabases(ws);
    SetBaseDatabasePath(ws);
    int remedies = 0, families = 0, menus = 0;
    std::vector<int> reopened;
    TRefreshHooks hooks;
    hooks.RemediesReloaded = [&] { ++remedies; };
    hooks.ReloadFamilies = [&] { ++families; };
    // Returning true reports the repertory as reopened, which lets the mark of row 4 be cleared.
    hooks.ReopenCurrentRepertory = [&](int id) {
        reopened.push_back(id);
        return true;
    };
    hooks.RebuildRepertoryMenu = [&] { ++menus; };
    RefreshChangedStructures(ws, hooks);
    EXPECT_EQ(remedies, 2);  // once for the remedies, once with the families
    EXPECT_EQ(families, 1);
    EXPECT_EQ(reopened, std::vector<int>{2000});
    EXPECT_EQ(menus, 1);
    EXPECT_GT(ws.FMaxRemId, 0);
    ws.EditorsQuery.Open("SELECT DimId FROM Dimensions WHERE NeedRefresh=1");
    ASSERT_FALSE(ws.EditorsQuery.Eof());
    EXPECT_EQ(ws.EditorsQuery.AsInteger(0), 5);
    ws.EditorsQuery.Next();
    EXPECT_TRUE(ws.EditorsQuery.Eof());
    ws.EditorsQuery.Close();
}

// A repertory the user did not let go now (its case kept) keeps its structure's mark, so the next
// refresh offers the reopening again; the other marks go as usual.
TEST_F(WorkspaceDatabases, AStructureNotReopenedNowKeepsItsMarkForTheNextRefresh) {
    editors("INSERT INTO Dimensions (DimId, DimTable, RepId, NeedRefresh) VALUES (4, 'MyTree', 2000, 1)");
    editors("INSERT INTO Dimensions (DimId, DimTable, RepId, NeedRefresh) VALUES (7, 'Other', 2001, 1)");
    OpenWorkspaceDatabases(ws);
    auto marked = [&] {
        std::vector<int> ids;
        ws.EditorsQuery.Open("SELECT DimId FROM Dimensions WHERE NeedRefresh=1 ORDER BY DimId");
        for (; !ws.EditorsQuery.Eof(); ws.EditorsQuery.Next()) ids.push_back(ws.EditorsQuery.AsInteger(0));
        ws.EditorsQuery.Close();
        return ids;
    };
    std::vector<int> offered;
    bool letGo = false;
    int menus = 0;
    TRefreshHooks hooks;
    hooks.ReopenCurrentRepertory = [&](int id) {
        offered.push_back(id);
        // In the first refresh 2000 gives false and 2001 gives true, so row 4 stays marked and row
        // 7 does not. With letGo set, both would give true.
        return id != 2000 || letGo;
    };
    hooks.RebuildRepertoryMenu = [&] { ++menus; };
    RefreshChangedStructures(ws, hooks);
    EXPECT_EQ(offered, (std::vector<int>{2000, 2001}));
    EXPECT_EQ(marked(), std::vector<int>{4});
    EXPECT_EQ(menus, 1);

    offered.clear();
    letGo = true;
    RefreshChangedStructures(ws, hooks);
    // 2001 is not offered again because its mark went in the first refresh.
    EXPECT_EQ(offered, std::vector<int>{2000});
    EXPECT_TRUE(marked().empty());
}

}  // namespace
