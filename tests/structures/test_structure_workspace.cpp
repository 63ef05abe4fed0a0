// Structures edited while the workspace has a repertory open: the save, the refresh of the main
// window and a word search over the rebuilt index.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "structures/structure_fixture.h"
#include "workspace/core/evaluation_workspace.h"
#include "storage/base/codepage.h"
#include "workspace/repertory/index_aux.h"
#include "workspace/repertory/repdb_databases.h"
#include "workspace/repertory/searchdata.h"
#include "workspace/search/wordsearch.h"
#include "workspace/structures/catalogue.h"
#include "workspace/structures/demo_structures.h"
#include "workspace/structures/structure_tree.h"

using namespace galv;

namespace {

// Edits a structure through the editor's tree, saves it, and checks that a workspace on the same
// program folder shows the result in its word search, tree table and remedy counts. The tests
// change a tree from OpenDimension and write it with SaveTree; the workspace reads the saved
// databases, so the save has to come before Refresh or OpenWorkspaceAt. The last test saves no
// edit and instead compares how the workspace and the editor react to a renamed table.
class StructureWorkspaceTest : public galvtest::DemoStructuresTest {
protected:
    // Builds a new engine on each call and attaches it to the search data ws holds at that moment,
    // so a call after Refresh looks in the index of the reopened repertory. The query goes in as
    // cp1250 bytes, and the hits come back as SymIds in the engine's order.
    std::vector<int32_t> Search(const char* query) {
        TWordSearchEngine engine;
        engine.Attach(ws.FSearchData.get());
        std::vector<int32_t> ids;
        for (const TRubricHit& h : engine.Search(cp1250::fromUtf8(query), true, false).Rubrics) ids.push_back(h.SymId);
        return ids;
    }
    // Stands in for the main window after a save: the hook reopens the repertory in the same ws
    // that Search reads. The hook reports true whatever happens, so a test has to check FRepInfo
    // itself.
    void Refresh() {
        TRefreshHooks hooks;
        hooks.ReopenCurrentRepertory = [this](int repId) {
            ReopenCurrentRepertory(ws, repId);
            return true;
        };
        RefreshChangedStructures(ws, hooks);
    }
    TWorkspace ws;
};

TEST_F(StructureWorkspaceTest, Repertory1000EditedWhileOpenIsReopenedWithTheNewIndex) {
    ASSERT_TRUE(galvtest::OpenWorkspaceAt(ws, dir.path(), 1000));
    OpenTreeDatabase(ws);
    auto t = OpenDimension(editors, 3, dir.path());
    TStrucNode* leaf = nullptr;
    t->ForEach([&](TStrucNode* n) {
        // Takes the first node with a positive BridgeRef, skipping placeholders and assigned
        // entries; without the !leaf test the last match would win.
        if (!leaf && n->Data.BridgeRef > 0 && !n->IsPlaceholder() && !n->Data.Assigned) leaf = n;
    });
    ASSERT_TRUE(leaf);
    const int32_t symId = leaf->Data.BridgeRef;
    ASSERT_TRUE(RenameNode(*t, leaf, QString::fromUtf8("zvláštne unikátne")).Ok);
    SaveTree(*t, editors);

    Refresh();
    ASSERT_TRUE(ws.FRepInfo && ws.FRepInfo->Opened);
    // The word comes from the new name, so it has to be in the rebuilt index. The one-element
    // vector also demands that no other rubric matches.
    EXPECT_EQ(Search("unikátne"), std::vector<int32_t>{symId});
    OpenTreeDatabase(ws);
    TDISqlite3UniDirQuery q(&ws.TreeDatabase);
    q.Open("SELECT SymPart, EditInfo FROM KLEV WHERE SymId=" + std::to_string(symId));
    ASSERT_FALSE(q.Eof());
    EXPECT_EQ(q.AsQString(0), QString::fromUtf8("zvláštne unikátne"));
    EXPECT_EQ(q.AsInt64(1), 1);
}

TEST_F(StructureWorkspaceTest, ANewRubricOfTheUserRepertoryIsFoundWithItsRemedies) {
    auto t = OpenDimension(editors, 4, dir.path());
    TEditResult rubric = AddNode(*t, nullptr);
    RenameNode(*t, rubric.Node, QString::fromUtf8("Koža, svrbenie v noci"));
    std::vector<TStrucNode*> items;
    t->Bridge->ForEach([&](TStrucNode* n) {
        // Ids 20, 21 and 22 pass the range, which gives the three items asserted below and the
        // remedy count of 3 at the end.
        if (n->Data.Id >= 20 && n->Data.Id <= 22) items.push_back(n);
    });
    ASSERT_EQ(items.size(), 3u);
    ASSERT_TRUE(DropBridgeItems(*t, rubric.Node, items).Ok);
    // The dropped items have become children of the rubric, so front() is one of the three;
    // changing its value must leave the remedy count at 3.
    ASSERT_TRUE(EditCustomData(*t, rubric.Node->Children.front().get(), "3").Ok);
    SaveTree(*t, editors);
    // Taken from the node after the save, so that it is the id the search has to return.
    const int32_t symId = rubric.Node->Data.BridgeRef;
    EXPECT_EQ(symId, 10);

    ASSERT_TRUE(galvtest::OpenWorkspaceAt(ws, dir.path(), 2000));
    EXPECT_EQ(Search("svrbenie"), std::vector<int32_t>{symId});
    EXPECT_EQ(GetRemedyCount(ws.FGeneralInfo.RemedyCountImage, symId), 3);
}

// A repertory whose table and columns are named by keywords the engine takes as names (Row, Key,
// Action, Replace, Plan) is attached through the dialog's checks, edited and saved in the editor, and
// searched in the workspace.
TEST_F(StructureWorkspaceTest, ATableNamedByKeywordsTheEngineTakesIsAttachedEditedAndOpened) {
    {
        // The inner block destroys db before the validation and the editor turn to the same file.
        TDISQLite3Database db(dir.filePath("Data/kluc.db3").toStdString());
        db.CreateDatabase();
        db.Execute("CREATE TABLE Row (Key INTEGER, Action INTEGER, SymId INTEGER DEFAULT -1, Replace VARCHAR(255))");
        db.Execute("CREATE TABLE Plan (SymId INTEGER, RemId INTEGER, RemGrade Byte)");
        // Row 1 is a heading with no parent and SymId -1; row 2 is its child and has SymId 1, the
        // id that the Plan row links to remedy 20.
        db.Execute("INSERT INTO Row VALUES (1, NULL, -1, 'Hlava'), (2, 1, 1, 'bolesť tupá')");
        db.Execute("INSERT INTO Plan VALUES (1, 20, 2)");
    }
    TNewStructure s;
    s.Type = TStrucType::Repertory;
    s.Operation = TStrucOper::Attach;
    s.Name = QString::fromUtf8("Kľúčové slová");
    s.Database = QStringLiteral("Data/kluc.db3");
    s.Table = QStringLiteral("Row");
    s.PrimaryKey = QStringLiteral("Key");
    s.Parent = QStringLiteral("Action");
    s.Text = QStringLiteral("Replace");
    s.Bridge = QStringLiteral("Plan");
    const TNewStrucValidation v = ValidateNewStructure(s, dir.path());
    ASSERT_TRUE(v.Ok) << v.Message.toStdString();
    const TNewStrucResult added = SaveNewStructure(s, editors, dir.path());
    // RepId is dereferenced further down, so an empty one has to stop the test here.
    ASSERT_TRUE(added.RepId);

    auto t = OpenDimension(editors, added.DimId, dir.path());
    TEditResult rubric = AddNode(*t, nullptr);
    RenameNode(*t, rubric.Node, QString::fromUtf8("Koža, svrbenie"));
    std::vector<TStrucNode*> items;
    t->Bridge->ForEach([&](TStrucNode* n) {
        if (n->Data.Id >= 21 && n->Data.Id <= 22) items.push_back(n);
    });
    ASSERT_TRUE(DropBridgeItems(*t, rubric.Node, items).Ok);
    // Starts at the new rubric so that pain is not null when no node has Id 2; the rename would
    // then replace its text and the search for "svrbenie" would fail.
    TStrucNode* pain = rubric.Node;
    t->ForEach([&](TStrucNode* n) {
        if (n->Data.Id == 2 && !n->Data.Assigned) pain = n;
    });
    RenameNode(*t, pain, QString::fromUtf8("bolesť pulzujúca"));
    SaveTree(*t, editors);

    ASSERT_TRUE(galvtest::OpenWorkspaceAt(ws, dir.path(), *added.RepId));
    EXPECT_EQ(Search("svrbenie"), std::vector<int32_t>{rubric.Node->Data.BridgeRef});
    // The renamed row keeps SymId 1 from the INSERT above, so the new word has to lead to the old
    // id.
    EXPECT_EQ(Search("pulzujúca"), std::vector<int32_t>{1});
    EXPECT_EQ(GetRemedyCount(ws.FGeneralInfo.RemedyCountImage, rubric.Node->Data.BridgeRef), 2);
}

// A user repertory whose table has a name in Slovak opens in the workspace as in the editor; one whose
// table is named by a keyword is refused by both with a Slovak message naming it.
TEST_F(StructureWorkspaceTest, UserRepertoryNamesAsTheEditorTakesThem) {
    const QString refused = QString::fromUtf8("Štruktúru \"Moje repertórium\" nemožno otvoriť: databáza neprijala "
                                              "príkazy s názvami jej tabuliek a stĺpcov.");
    // Renames the table in the structure's own database and in Dimensions, since the two names
    // have to agree. It does not go through OpenDimension, so it can also rename back a table that
    // OpenDimension refuses. The quotes let Order stand as a name in ALTER TABLE.
    auto rename = [&](const std::string& from, const std::string& to) {
        auto t = std::make_unique<TStructureTree>();
        ReadDimensionProperties(t->P, editors, 4, false);
        OpenDimensionDatabase(t->P, dir.path());
        t->P.Database->Execute("ALTER TABLE \"" + from + "\" RENAME TO \"" + to + "\"");
        editors.Execute("UPDATE Dimensions SET DimTable='" + to + "' WHERE DimId=4");
    };
    struct Case {
        const char* table;
        bool opens;
    } cases[] = {{"Štruktúra_Ž", true}, {"Order", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table);
        rename("Struc", c.table);
        TWorkspace other;
        const TOpenRepertoryResult r = OpenProgramFolder(other, dir.path(), 2000);
        EXPECT_EQ(r.Opened, c.opens);
        if (c.opens) {
            EXPECT_NO_THROW(OpenDimension(editors, 4, dir.path()));
        } else {
            ASSERT_FALSE(r.Messages.empty());
            EXPECT_EQ(r.Messages.back().second, refused);
            try {
                OpenDimension(editors, 4, dir.path());
                ADD_FAILURE() << "the editor opened it";
            } catch (const EStructureError& e) {
                EXPECT_EQ(e.Message(), refused);
            }
        }
        // Puts the old name back, because the next turn renames from Struc again.
        rename(c.table, "Struc");
    }
}

}  // namespace
