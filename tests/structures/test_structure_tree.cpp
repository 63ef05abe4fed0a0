// The structure editor's logic on the demo structures: both loads and their failures, the edits and
// drops with their refusals, and the save with its statements, transactions and index rebuild.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "ground/messages/messages.h"
#include "sql_rows.h"
#include "structures/structure_fixture.h"
#include "workspace/repertory/index_files.h"
#include "workspace/repertory/searchdata.h"
#include "workspace/structures/catalogue.h"
#include "workspace/structures/demo_structures.h"
#include "workspace/structures/structure_tree.h"

using namespace galv;

namespace {

enum { kRemedies = 1, kFamilies = 2, kRep1000 = 3, kRep2000 = 4, kGeneral = 5, kList = 6 };

class StructureTreeTest : public galvtest::DemoStructuresTest {
protected:
    std::unique_ptr<TStructureTree> Open(int dimId) { return OpenDimension(editors, dimId, dir.path()); }
    // Rows of the structure database as "a|b|c".
    QStringList Rows(TStructureTree& t, const std::string& sql) { return galvtest::SqlRows(*t.P.Database, sql); }
    TStrucNode* Find(TStructureTree& t, int id) {
        TStrucNode* found = nullptr;
        t.ForEach([&](TStrucNode* n) {
            if (!found && !n->Data.Assigned && !n->IsPlaceholder() && n->Data.Id == id) found = n;
        });
        return found;
    }
    TStrucNode* BridgeItem(TStructureTree& t, int id) {
        TStrucNode* found = nullptr;
        t.Bridge->ForEach([&](TStrucNode* n) {
            if (!found && n->Data.Id == id) found = n;
        });
        return found;
    }
    QStringList Texts(TStrucNode* parent) {
        QStringList texts;
        for (auto& c : parent->Children)
            if (!c->Hidden) texts << c->Data.Text + (c->Data.CustomData.isEmpty() ? "" : "=" + c->Data.CustomData);
        return texts;
    }
};

TEST_F(StructureTreeTest, BadRowsFailTheLoadWithTheirMessageAndTheTreeCannotBeSaved) {
    struct Case {
        int resolve;
        const char* rows;  // VALUES of Klasif (Id, ParId, Nazov, Kod, Zmena)
        const char* message;
    } cases[] = {
        {0, "(1,NULL,'a','x',0),(2,9,'b','x',0)", "Not a parent-child hierarchy"},
        {1, "(1,NULL,'a','x',0),(2,9,'b','x',0)", "Not a parent-child hierarchy."},
        {1, "(1,2,'a','x',0),(2,3,'b','x',0),(3,1,'c','x',0)", "Cyclic assignment error"},
        {1, "(1,NULL,'a','x',0),(1,NULL,'b','x',0)", "Štruktúra \"Klasifikácia ťažkostí\" má viac riadkov s id 1."},
        {1, "('jeden',NULL,'a','x',0)", "Štruktúra \"Klasifikácia ťažkostí\" má v stĺpci \"Id\" hodnotu \"jeden\", "
                                        "ktorá nie je kladné celé číslo."},
        {0, "(0,NULL,'a','x',0)", "Štruktúra \"Klasifikácia ťažkostí\" má v stĺpci \"Id\" hodnotu \"0\", ktorá nie "
                                  "je kladné celé číslo."},
        {0, "(1,NULL,'a','x','1; DROP TABLE Klasif')",
         "Štruktúra \"Klasifikácia ťažkostí\" má v stĺpci \"Zmena\" hodnotu \"1; DROP TABLE Klasif\", ktorá nie je "
         "kladné celé číslo."},
        // A row without an id could never be saved again: refused like a repeated id.
        {0, "(1,NULL,'a','x',0),(NULL,1,'b','x',0)",
         "Štruktúra \"Klasifikácia ťažkostí\" má riadok bez id (stĺpec \"Id\" je prázdny)."},
        {1, "(NULL,NULL,'a','x',0)", "Štruktúra \"Klasifikácia ťažkostí\" má riadok bez id (stĺpec \"Id\" je prázdny)."},
    };
    for (const Case& c : cases) {
        editors.Execute("UPDATE Dimensions SET ResolveHierarchyProblems=" + std::to_string(c.resolve) +
                        " WHERE DimId=5");
        auto t = std::make_unique<TStructureTree>();
        ReadDimensionProperties(t->P, editors, kGeneral, false);
        OpenDimensionDatabase(t->P, dir.path());
        t->P.Database->Execute("DELETE FROM Klasif");
        t->P.Database->Execute(std::string("INSERT INTO Klasif VALUES ") + c.rows);
        try {
            LoadTree(*t, dir.path(), 1);
            ADD_FAILURE() << "loaded: " << c.rows;
        } catch (const std::exception& e) {
            EXPECT_EQ(QString::fromUtf8(e.what()), QString::fromUtf8(c.message)) << c.rows;
        }
        EXPECT_TRUE(t->LoadIncomplete);
        t->P.Modified = true;
        EXPECT_THROW(SaveTree(*t, editors), EStructureError) << c.rows;
        EXPECT_EQ(Rows(*t, "SELECT COUNT(*) FROM Klasif").value(0).toInt(), QString(c.rows).count('(')) << c.rows;
    }
}

TEST_F(StructureTreeTest, CatalogueNamesAndDatabasesAreCheckedBeforeAnythingIsRead) {
    struct Case {
        const char* update;
        const char* contains;
    } cases[] = {
        {"DimTable=NULL", "neplatný názov"},
        {"DimTextCol='Nazov; DROP TABLE Klasif'", "neplatný názov"},
        // The engine would read the clock in place of this column.
        {"DimTextCol='Current_Date', DimOrderId='Current_Date'", "neplatný názov"},
        {"DatabasePath='Data/nie.db3'", "neexistuje"},
        {"DataPwd='nezmysel'", "nepodarilo otvoriť"},
    };
    for (const Case& c : cases) {
        WriteDemoStructures(dir.path());
        editors.Execute(std::string("UPDATE Dimensions SET ") + c.update + " WHERE DimId=5");
        try {
            Open(kGeneral);
            ADD_FAILURE() << c.update;
        } catch (const EStructureError& e) {
            EXPECT_TRUE(e.Message().contains(QString::fromUtf8(c.contains))) << e.what();
        }
    }
    // A built-in repertory's path must name its tree database.
    editors.Execute("UPDATE Dimensions SET DatabasePath='Data/rep1000.db3' WHERE DimId=3");
    EXPECT_THROW(Open(kRep1000), EStructureError);
}

TEST_F(StructureTreeTest, WhatTheEngineRefusesAndAMissingBaseDatabaseAreNamedInSlovak) {
    // A registered table named by a keyword: the engine's English text never reaches the user.
    {
        auto t = Open(kGeneral);
        t->P.Database->Execute("ALTER TABLE Klasif RENAME TO \"Order\"");
    }
    editors.Execute("UPDATE Dimensions SET DimTable='Order' WHERE DimId=5");
    try {
        Open(kGeneral);
        ADD_FAILURE() << "opened";
    } catch (const EStructureError& e) {
        EXPECT_EQ(e.Message(), QString::fromUtf8("Štruktúru \"Klasifikácia ťažkostí\" nemožno otvoriť: databáza neprijala "
                                                 "príkazy s názvami jej tabuliek a stĺpcov."));
    }
    // Without base.db3 nothing is attached, and no empty one is made in its place.
    ASSERT_TRUE(QFile::remove(dir.filePath("base.db3")));
    try {
        Open(kList);
        ADD_FAILURE() << "opened";
    } catch (const EStructureError& e) {
        EXPECT_EQ(e.Message(), QString::fromUtf8("Databáza \"%1\" neexistuje.").arg(dir.filePath("base.db3")));
    }
    EXPECT_FALSE(QFile::exists(dir.filePath("base.db3")));
}

TEST_F(StructureTreeTest, ATreeThatNeverLoadedOrWhoseBridgeFailedIsReadOnly) {
    // The remedy list fails to load (a column it names is not there), so the repertory is never read.
    editors.Execute("UPDATE Dimensions SET DimTextCol='Nic', DimOrderId='Nic' WHERE DimId=1");
    auto t = std::make_unique<TStructureTree>();
    ReadDimensionProperties(t->P, editors, kRep2000, false);
    t->Bridge = std::make_unique<TStructureTree>();
    ReadDimensionProperties(t->Bridge->P, editors, t->P.BridgeDimId, true);
    EXPECT_THROW(LoadTree(*t->Bridge, dir.path(), 1), EStructureError);
    ASSERT_TRUE(t->ReadOnly());
    EXPECT_FALSE(AddNode(*t, nullptr).Ok);
    EXPECT_EQ(t->P.MaxId, 0);
    t->P.Modified = true;
    EXPECT_THROW(SaveTree(*t, editors), EStructureError);
    // Even with its own rows read, the tree stays read-only while its bridged structure is incomplete.
    LoadTree(*t, dir.path(), 1);
    EXPECT_TRUE(t->ReadOnly());
    TStrucNode* head = Find(*t, 1);
    ASSERT_TRUE(head);
    EXPECT_FALSE(RenameNode(*t, head, "x").Ok);
    EXPECT_FALSE(AddChildNode(*t, head).Ok);
    EXPECT_EQ(DeleteNodes(*t, {head}, head), head);
    EXPECT_FALSE(head->Hidden);
    EXPECT_THROW(SaveTree(*t, editors), EStructureError);
    EXPECT_EQ(Rows(*t, "SELECT COUNT(*) FROM Struc"), QStringList{"13"});
}

TEST_F(StructureTreeTest, LoadsTheDemoStructuresWithTheirAssignedItems) {
    auto remedies = Open(kRemedies);
    EXPECT_EQ(remedies->P.MaxId, 9999);  // new remedies are numbered from 10000 on
    auto list = Open(kList);
    EXPECT_EQ(Texts(&list->Root), (QStringList{"Jazyk", "Pulz", QString::fromUtf8("Anamnéza")}));

    auto rep = Open(kRep2000);
    rep->P.Database->Execute("INSERT INTO Bridge VALUES (1, 999, 2)");
    TStrucNode* morning = Find(*rep, 3);
    ASSERT_EQ(morning->Children.size(), 1u);
    EXPECT_TRUE(morning->Children.front()->IsPlaceholder());
    LoadAssignedChildren(*rep, morning);
    EXPECT_EQ(Texts(morning), (QStringList{"Aconitum napellus=3", "Agaricus muscarius=2",
                                           QString::fromUtf8("ID=999 (položku nenájdená)=2")}));
    EXPECT_EQ(TStructureTree::NodePath(morning), QString::fromUtf8("Hlava, bolesť, ráno"));
    EXPECT_EQ(rep->P.MaxBridgeId, 9);
    EXPECT_EQ(rep->P.CustomCaption, QString::fromUtf8("Stupeň lieku"));
}

TEST_F(StructureTreeTest, EditsAndTheirRefusals) {
    auto rep = Open(kRep2000);
    TStrucNode* morning = Find(*rep, 3);
    // Nothing is added among assigned items; the rubric's remedies are loaded to find out.
    TEditResult r = AddChildNode(*rep, morning);
    EXPECT_FALSE(r.Ok);
    EXPECT_EQ(r.Message, Msg(MsgId::NoAddInAssigned));
    TStrucNode* remedy = morning->Children.front().get();
    ASSERT_TRUE(remedy->Data.Assigned);
    EXPECT_FALSE(AddNode(*rep, remedy).Ok);
    EXPECT_EQ(RenameNode(*rep, remedy, "x").Message, Msg(MsgId::NoRenameAssigned));
    // Grades: a whole number from 1 to 4 in digits, anything else leaves the old one.
    for (const char* bad : {"5", "x", "", " 3", "0", "00", "-1", "3.0", "+3", "05"})
        EXPECT_FALSE(EditCustomData(*rep, remedy, bad).Ok) << bad;
    EXPECT_FALSE(rep->P.Modified);
    EXPECT_TRUE(EditCustomData(*rep, remedy, "4").Ok);
    EXPECT_TRUE(remedy->Data.Changed && rep->P.Modified);
    // Leading zeros are digits too: stored as the grade they write.
    EXPECT_TRUE(EditCustomData(*rep, remedy, "003").Ok);
    EXPECT_EQ(remedy->Data.CustomData, "3");
    // This repertory has no user column: its rubrics have no value to edit.
    EXPECT_FALSE(EditCustomData(*rep, morning, "2").Ok);

    // Three remedies dropped on a rubric that has one of them: grade 1, sorted by name, one entry each;
    // the two new ones are selected, the first of them focused.
    TStrucNode* evening = Find(*rep, 4);
    const TEditResult dropped =
        DropBridgeItems(*rep, evening, {BridgeItem(*rep, 5), BridgeItem(*rep, 3), BridgeItem(*rep, 4)});
    ASSERT_TRUE(dropped.Ok);
    ASSERT_EQ(dropped.Selected.size(), 2u);
    EXPECT_EQ(dropped.Node, dropped.Selected.front());
    EXPECT_EQ(dropped.Node->Parent, evening);
    EXPECT_TRUE(dropped.Node->Data.New);
    EXPECT_EQ(dropped.Node->Data.Text, "Aloe socotrina");
    EXPECT_TRUE(DropBridgeItems(*rep, evening, {BridgeItem(*rep, 3)}).Ok);
    EXPECT_EQ(Texts(evening), (QStringList{"Allium cepa=1", "Aloe socotrina=1", "Alumina=1"}));
    // Ordinary nodes never go into their own subtree nor onto a node moved with them.
    TStrucNode* head = Find(*rep, 1);
    TStrucNode* pain = Find(*rep, 2);
    EXPECT_FALSE(MoveNodes(*rep, Find(*rep, 5), head, {head}).Ok);
    EXPECT_FALSE(MoveNodes(*rep, pain, head, {head, pain}).Ok);
    // In an automatically sorted structure a drop onto a sibling changes nothing.
    EXPECT_FALSE(MoveNodes(*rep, Find(*rep, 7), head, {head}).Ok);
    // The grade is required for remedies of a repertory.
    remedy->Data.CustomData.clear();
    EXPECT_EQ(CheckRequiredCustom(*rep, remedy), QString::fromUtf8("\"Stupeň lieku\" je nutné vyplniť."));
    EXPECT_EQ(CheckRequiredCustom(*rep, morning), QString());
}

TEST_F(StructureTreeTest, SavingARepertoryWritesEveryChangeAndRebuildsItsIndex) {
    auto rep = Open(kRep2000);
    // A new child under a rubric that has remedies of its own is refused; under "Hlava" it is taken,
    // and "závrat" (a rubric, bridge value 4) gets a child: its bridge value is reset.
    TStrucNode* vertigo = Find(*rep, 6);
    LoadAssignedChildren(*rep, vertigo);
    vertigo->Children.clear();  // as if its one remedy had been un-assigned and saved before
    TEditResult child = AddChildNode(*rep, vertigo);
    ASSERT_TRUE(child.Ok);
    RenameNode(*rep, child.Node, "pri vstávaní");
    // A new rubric gets its first remedies: one bridge value for both.
    TEditResult skin = AddNode(*rep, nullptr);
    RenameNode(*rep, skin.Node, "Koža's");
    ASSERT_TRUE(DropBridgeItems(*rep, skin.Node, {BridgeItem(*rep, 7), BridgeItem(*rep, 8)}).Ok);
    // An un-assigned remedy and a deleted rubric.
    TStrucNode* sleep = Find(*rep, 8);
    LoadAssignedChildren(*rep, sleep);
    ASSERT_TRUE(UnassignItems(*rep, sleep->Children.front().get(), {sleep->Children.front().get()}).Ok);
    DeleteNodes(*rep, {Find(*rep, 12)}, Find(*rep, 12));

    SaveTree(*rep, editors);
    EXPECT_FALSE(rep->P.Modified);
    EXPECT_EQ(Rows(*rep, "SELECT PKID, ParID, SymId, TextCol FROM Struc WHERE PKID IN (6,12,14,15) ORDER BY PKID"),
              (QStringList{QString::fromUtf8("6|1|-1|závrat"), QString::fromUtf8("14|6|-1|pri vstávaní"),
                           QString::fromUtf8("15||10|Koža's")}));
    EXPECT_EQ(Find(*rep, 6)->Data.BridgeRef, -1);
    EXPECT_EQ(Rows(*rep, "SELECT SymId, RemId, RemGrade FROM Bridge WHERE SymId IN (5,8,10) ORDER BY SymId, RemId"),
              (QStringList{"5|7|4", "10|7|1", "10|8|1"}));
    EXPECT_EQ(rep->P.MaxBridgeId, 10);
    QStringList marks;
    editors.Execute("SELECT NeedRefresh FROM Dimensions WHERE DimId=4",
                    [&](const std::vector<std::string>& r) { marks << QString::fromStdString(r[0]); });
    EXPECT_EQ(marks, QStringList{"1"});

    // The word index holds the rubrics as saved: paths by bridge value, the reset one left out.
    std::unique_ptr<TRepSearchData> index;
    int32_t maxSymId = 0;
    LoadSearchIndex(index, MakeIndexFileNames(dir.path() + "/Data", 2000), maxSymId);
    EXPECT_EQ(maxSymId, 10);
    std::vector<int32_t> ids;
    for (int32_t i = 0; i < index->RowCount; ++i) ids.push_back(index->Rows[static_cast<size_t>(i)].SymId);
    EXPECT_EQ(ids, (std::vector<int32_t>{1, 2, 3, 5, 6, 7, 9, 10}));
}

TEST_F(StructureTreeTest, AFailedSaveChangesNothingAndTheNextSaveWritesEverything) {
    auto rep = Open(kRep2000);
    rep->P.Database->Execute("CREATE TRIGGER NoAgar BEFORE INSERT ON Bridge WHEN NEW.RemId=2 "
                             "BEGIN SELECT RAISE(ABORT, 'disk full'); END");
    TEditResult skin = AddNode(*rep, nullptr);
    RenameNode(*rep, skin.Node, "Koža");
    ASSERT_TRUE(DropBridgeItems(*rep, skin.Node, {BridgeItem(*rep, 1), BridgeItem(*rep, 2)}).Ok);
    const QStringList before = Rows(*rep, "SELECT * FROM Struc ORDER BY PKID");
    const QStringList bridgeBefore = Rows(*rep, "SELECT * FROM Bridge ORDER BY SymId, RemId");
    try {
        SaveTree(*rep, editors);
        ADD_FAILURE() << "saved";
    } catch (const EStructureError& e) {
        // The user reads what did not happen, not the engine's words.
        EXPECT_EQ(e.Message(), QString::fromUtf8("Štruktúru \"Moje repertórium\" sa nepodarilo uložiť."));
    }
    EXPECT_EQ(Rows(*rep, "SELECT * FROM Struc ORDER BY PKID"), before);
    EXPECT_EQ(Rows(*rep, "SELECT * FROM Bridge ORDER BY SymId, RemId"), bridgeBefore);
    EXPECT_TRUE(rep->P.Modified);
    EXPECT_EQ(rep->P.MaxBridgeId, 9);
    TStrucNode* again = Find(*rep, 14);
    ASSERT_TRUE(again);
    EXPECT_TRUE(again->Data.New);
    EXPECT_EQ(again->Data.BridgeRef, -1);

    rep->P.Database->Execute("DROP TRIGGER NoAgar");
    SaveTree(*rep, editors);
    EXPECT_EQ(Rows(*rep, "SELECT * FROM Struc WHERE PKID=14"), QStringList{QString::fromUtf8("14||10|Koža")});
    EXPECT_EQ(Rows(*rep, "SELECT SymId, RemId FROM Bridge WHERE SymId=10 ORDER BY RemId"),
              (QStringList{"10|1", "10|2"}));
}

TEST_F(StructureTreeTest, Repertory1000WhoseBridgeCommitFailedSavesTheRestNextTime) {
    auto rep = Open(kRep1000);
    ASSERT_TRUE(rep->P.BridgeDatabase);
    TDISQLite3Database& bridge = *rep->P.BridgeDatabase;
    // The remedies' database refuses its COMMIT once (a deferred reference left dangling).
    bridge.Execute("PRAGMA foreign_keys=ON");
    bridge.Execute("CREATE TABLE Holder (Id INTEGER PRIMARY KEY)");
    bridge.Execute("CREATE TABLE Needs (Ref INTEGER REFERENCES Holder(Id) DEFERRABLE INITIALLY DEFERRED)");
    bridge.Execute("CREATE TRIGGER Dangling AFTER INSERT ON RemSymptoms BEGIN INSERT INTO Needs VALUES (-1); END");
    const QString rubricCount = galvtest::SqlRows(bridge, "SELECT COUNT(*) FROM RemSymptoms").value(0);

    TEditResult added = AddNode(*rep, nullptr);
    ASSERT_TRUE(added.Ok);
    RenameNode(*rep, added.Node, QString::fromUtf8("Koža, svrbenie"));
    std::vector<TStrucNode*> items;
    rep->Bridge->ForEach([&](TStrucNode* n) {
        if (items.size() < 2) items.push_back(n);
    });
    ASSERT_TRUE(DropBridgeItems(*rep, added.Node, items).Ok);
    const int32_t id = added.Node->Data.Id;
    EXPECT_THROW(SaveTree(*rep, editors), EStructureError);
    // The tree database took the rubric, the remedies' database nothing.
    EXPECT_EQ(Rows(*rep, "SELECT COUNT(*) FROM KLEV WHERE LevId=" + std::to_string(id)), QStringList{"1"});
    EXPECT_EQ(galvtest::SqlRows(bridge, "SELECT COUNT(*) FROM RemSymptoms").value(0), rubricCount);
    EXPECT_TRUE(rep->P.Modified);

    // The next save writes the remedies and leaves the rubric's row alone.
    bridge.Execute("DROP TRIGGER Dangling");
    SaveTree(*rep, editors);
    EXPECT_FALSE(rep->P.Modified);
    EXPECT_EQ(Rows(*rep, "SELECT COUNT(*) FROM KLEV WHERE LevId=" + std::to_string(id)), QStringList{"1"});
    const std::string symId = std::to_string(Find(*rep, id)->Data.BridgeRef);
    EXPECT_EQ(Rows(*rep, "SELECT SymId FROM KLEV WHERE LevId=" + std::to_string(id)), QStringList{QString::fromStdString(symId)});
    EXPECT_EQ(galvtest::SqlRows(bridge, "SELECT COUNT(*) FROM RemSymptoms WHERE SymId=" + symId), QStringList{"2"});
    // And a third save has nothing left over to write twice.
    rep->P.Modified = true;
    SaveTree(*rep, editors);
    EXPECT_EQ(galvtest::SqlRows(bridge, "SELECT COUNT(*) FROM RemSymptoms WHERE SymId=" + symId), QStringList{"2"});
}

TEST_F(StructureTreeTest, AUserRepertorysRubricColumnWritesWhatItsDeclarationNeeds) {
    // The user column as the new-structure dialog declares it, and as a table attached may declare it.
    struct Case {
        const char* declaration;
        const char* emptyWrites;  // what an empty value of a new rubric leaves in the row
    } cases[] = {
        {"Pozn VARCHAR(255) NOT NULL", ""},
        {"Pozn VARCHAR(255) NOT NULL DEFAULT 'nic'", "nic"},
        {"Pozn VARCHAR(255) NULL", "NULL"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.declaration);
        WriteDemoStructures(dir.path());
        {
            auto t = Open(kRep2000);
            t->P.Database->Execute("ALTER TABLE Struc RENAME TO Old");
            t->P.Database->Execute(std::string("CREATE TABLE Struc (PKID INTEGER, ParID INTEGER, SymId INTEGER DEFAULT -1, "
                                               "TextCol VARCHAR(255), ") + c.declaration + ")");
            t->P.Database->Execute("INSERT INTO Struc (PKID, ParID, SymId, TextCol, Pozn) SELECT PKID, ParID, SymId, "
                                   "TextCol, CASE PKID WHEN 2 THEN '' ELSE 'A' END FROM Old");
        }
        editors.Execute("UPDATE Dimensions SET DimCustDataCol1='Pozn' WHERE DimId=4");
        auto rep = Open(kRep2000);
        // A new rubric with a remedy and nothing in its user column; another rubric's column edited.
        TEditResult added = AddNode(*rep, nullptr);
        RenameNode(*rep, added.Node, QString::fromUtf8("Koža"));
        ASSERT_TRUE(DropBridgeItems(*rep, added.Node, {BridgeItem(*rep, 1)}).Ok);
        TStrucNode* head = Find(*rep, 1);
        for (const char* bad : {"x", "5", ""}) EXPECT_FALSE(EditCustomData(*rep, head, bad).Ok) << bad;
        ASSERT_TRUE(EditCustomData(*rep, head, "02").Ok);
        // Renamed rows keep what their user column holds, an empty text too: the default is for new rows.
        RenameNode(*rep, Find(*rep, 2), QString::fromUtf8("bolesti"));
        RenameNode(*rep, Find(*rep, 7), QString::fromUtf8("Spánok, poruchy"));
        SaveTree(*rep, editors);
        EXPECT_EQ(Rows(*rep, "SELECT PKID, IFNULL(Pozn, 'NULL') FROM Struc WHERE PKID IN (1, 2, 7, 14) ORDER BY PKID"),
                  (QStringList{"1|2", "2|", "7|A", QStringLiteral("14|") + c.emptyWrites}));
    }
}

// A bridge row without an item id is shown but never changed: no statement could reach it by id. An
// item numbered 0 is an item like any other, and deleting the rubric takes both rows with it.
TEST_F(StructureTreeTest, AnAssignedItemWithoutAnIdIsRefusedAndItemZeroStaysEditable) {
    auto rep = Open(kRep2000);
    rep->P.Database->Execute("INSERT INTO Bridge VALUES (1, NULL, 2), (1, 0, 1)");
    TStrucNode* morning = Find(*rep, 3);
    LoadAssignedChildren(*rep, morning);
    TStrucNode *nullItem = nullptr, *zero = nullptr;
    for (auto& c : morning->Children) {
        if (c->Data.NullId) nullItem = c.get();
        else if (c->Data.Id == 0) zero = c.get();
    }
    ASSERT_TRUE(nullItem && zero);
    EXPECT_EQ(nullItem->Data.Text, QString::fromUtf8("ID=NULL (položku nenájdená)"));
    const QString refused = QString::fromUtf8("Riadok tabuľky \"Bridge\" nemá v stĺpci \"RemId\" id priradeného prvku; "
                                              "taký prvok sa nedá zmeniť, presunúť ani odobrať.");
    const TEditResult grade = EditCustomData(*rep, nullItem, "4");
    EXPECT_FALSE(grade.Ok);
    EXPECT_EQ(grade.Message, refused);
    const TEditResult unassigned = UnassignItems(*rep, nullItem, {nullItem});
    EXPECT_FALSE(unassigned.Ok);
    EXPECT_EQ(unassigned.Message, refused);
    EXPECT_EQ(ChangeRefused(*rep, {zero, nullItem}), refused);
    EXPECT_EQ(DeleteNodes(*rep, {nullItem}, nullItem), nullItem);
    EXPECT_FALSE(DropAssignedItems(*rep, Find(*rep, 4), nullItem, {nullItem}).Ok);
    EXPECT_FALSE(nullItem->Hidden);
    EXPECT_FALSE(rep->P.Modified);
    // Item 0: its grade is saved.
    ASSERT_TRUE(EditCustomData(*rep, zero, "4").Ok);
    SaveTree(*rep, editors);
    EXPECT_EQ(Rows(*rep, "SELECT IFNULL(RemId, 'NULL'), RemGrade FROM Bridge WHERE SymId=1 ORDER BY RemId"),
              (QStringList{"NULL|2", "0|4", "1|3", "2|2"}));
    // The rubric deleted: every row of it goes, the one without an id too.
    DeleteNodes(*rep, {morning}, morning);
    SaveTree(*rep, editors);
    EXPECT_EQ(Rows(*rep, "SELECT COUNT(*) FROM Bridge WHERE SymId=1"), QStringList{"0"});
}

// A rubric whose remedies fail to load part way keeps its placeholder and takes no remedy until the
// structure is loaded again: a remedy in the unread part is not inserted a second time. Deleting the
// rubric deletes all of its rows.
TEST_F(StructureTreeTest, ARubricWhoseItemsFailToLoadPartWayIsLeftAsItWasAndReadOnly) {
    auto rep = Open(kRep2000);
    rep->P.Database->Execute("DELETE FROM Bridge WHERE SymId=1");
    rep->P.Database->Execute("INSERT INTO Bridge VALUES (1, 1, 3), (1, 'x', 1), (1, 2, 2)");
    TStrucNode* morning = Find(*rep, 3);
    EXPECT_THROW(LoadAssignedChildren(*rep, morning), EStructureError);
    ASSERT_EQ(morning->Children.size(), 1u);
    EXPECT_TRUE(morning->Children.front()->IsPlaceholder());
    EXPECT_TRUE(morning->ItemsUnread);
    EXPECT_TRUE(rep->LoadFailed());
    EXPECT_FALSE(rep->ReadOnly()) << "the rest of the tree stays editable";
    EXPECT_FALSE(DropBridgeItems(*rep, morning, {BridgeItem(*rep, 2)}, false).Ok);
    EXPECT_FALSE(DropBridgeItems(*rep, morning, {BridgeItem(*rep, 2)}).Ok);
    const TEditResult child = AddChildNode(*rep, morning);
    EXPECT_FALSE(child.Ok);
    EXPECT_EQ(child.Message, Msg(MsgId::StructureItemsUnread));
    EXPECT_TRUE(DropBridgeItems(*rep, Find(*rep, 4), {BridgeItem(*rep, 2)}).Ok);
    SaveTree(*rep, editors);
    EXPECT_EQ(Rows(*rep, "SELECT RemId FROM Bridge WHERE SymId=1 ORDER BY rowid"), (QStringList{"1", "x", "2"}));
    DeleteNodes(*rep, {morning}, morning);
    SaveTree(*rep, editors);
    EXPECT_EQ(Rows(*rep, "SELECT COUNT(*) FROM Bridge WHERE SymId=1"), QStringList{"0"});
    // Loaded again, the tree starts anew.
    LoadTree(*rep, dir.path(), 1);
    EXPECT_FALSE(rep->LoadFailed());
}

// The line over the tree says what was not read: each rubric whose remedies failed to load, by its
// path, while the rest may be saved; not a rubric deleted since; the whole structure when its rows
// did not all load (nothing is saved then); nothing once everything was read.
TEST_F(StructureTreeTest, TheLoadFailureLineNamesWhatWasNotRead) {
    auto rep = Open(kRep2000);
    EXPECT_EQ(LoadFailureText(*rep), QString());
    rep->P.Database->Execute("INSERT INTO Bridge VALUES (1, 'x', 1), (2, 'y', 1)");
    const QString unread = QString::fromUtf8(
        "Priradené prvky prvku \"%1\" sa nenačítali; kým štruktúru nenačítate znova, nedajú sa meniť.");
    const QString morning = unread.arg(QString::fromUtf8("Hlava, bolesť, ráno"));
    const QString evening = unread.arg(QString::fromUtf8("Hlava, bolesť, večer"));
    EXPECT_THROW(LoadAssignedChildren(*rep, Find(*rep, 3)), EStructureError);
    EXPECT_EQ(LoadFailureText(*rep), morning);
    EXPECT_THROW(LoadAssignedChildren(*rep, Find(*rep, 4)), EStructureError);
    EXPECT_EQ(LoadFailureText(*rep), morning + "\n" + evening);
    DeleteNodes(*rep, {Find(*rep, 3)}, Find(*rep, 3));
    EXPECT_EQ(LoadFailureText(*rep), evening);
    SaveTree(*rep, editors);

    rep->P.Database->Execute("INSERT INTO Struc VALUES (14, 99, -1, 'bez nadradeného')");
    EXPECT_THROW(LoadTree(*rep, dir.path(), 1), std::exception);
    ASSERT_TRUE(rep->ReadOnly());
    EXPECT_EQ(LoadFailureText(*rep),
              QString::fromUtf8("Štruktúra \"Moje repertórium\" sa nenačítala celá; pred uložením ju načítajte znova."));
    rep->P.Database->Execute("DELETE FROM Struc WHERE PKID=14; DELETE FROM Bridge WHERE RemId IN ('x', 'y')");
    LoadTree(*rep, dir.path(), 1);
    EXPECT_EQ(LoadFailureText(*rep), QString());
}

// What the engine reports while loading is told apart: names it refuses, a damaged file, a locked one.
TEST_F(StructureTreeTest, LoadFailuresAreToldApartByTheEnginesCode) {
    const QString file = dir.filePath("Data/struc_general.db3");
    const QString native = QDir::toNativeSeparators(file);
    // A damaged second page: the table's rows.
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        const qint64 page = f.size() / 2;
        ASSERT_GE(page, 512);
        f.seek(page);
        f.write(QByteArray(static_cast<int>(page), '\xA5'));
    }
    try {
        Open(kGeneral);
        ADD_FAILURE() << "opened a damaged file";
    } catch (const EStructureError& e) {
        EXPECT_EQ(e.Message(), MsgFmt(MsgId::StructureDatabaseOpenFailed, {native}));
    }
    // Locked by another program's write.
    WriteDemoStructures(dir.path());
    TDISQLite3Database other(file.toStdString());
    other.Open();
    other.Execute("BEGIN EXCLUSIVE");
    other.Execute("UPDATE Klasif SET Nazov='x' WHERE Id=1");
    try {
        Open(kGeneral);
        ADD_FAILURE() << "opened a locked file";
    } catch (const EStructureError& e) {
        EXPECT_EQ(e.Message(), MsgFmt(MsgId::StructureDatabaseLocked, {native}));
    }
    other.Execute("ROLLBACK");
    EXPECT_NO_THROW(Open(kGeneral));
}

TEST_F(StructureTreeTest, ManualOrderIsSavedInPlaceKeepingOtherColumns) {
    auto list = Open(kList);
    TEditResult added = AddNode(*list, nullptr);
    RenameNode(*list, added.Node, "Koža");
    // "Anamnéza" (last) moved before "Jazyk" (first); "Pulz" deleted.
    TStrucNode* anamnesis = Find(*list, 1);
    ASSERT_TRUE(MoveNodes(*list, Find(*list, 2), anamnesis, {anamnesis}).Ok);
    DeleteNodes(*list, {Find(*list, 3)}, Find(*list, 3));
    SaveTree(*list, editors);
    EXPECT_EQ(Rows(*list, "SELECT Id, Poradie, Nazov, Poznamka FROM Zoznam ORDER BY Poradie"),
              (QStringList{QString::fromUtf8("1|1|Anamnéza|x"), "2|2|Jazyk|y", QString::fromUtf8("4|4|Koža|")}));
}

TEST_F(StructureTreeTest, EditMarksAndRequiredUserColumn) {
    auto general = Open(kGeneral);
    TEditResult added = AddChildNode(*general, Find(*general, 1));
    RenameNode(*general, added.Node, "Kašeľ");
    EXPECT_EQ(CheckRequiredCustom(*general, added.Node), QString::fromUtf8("\"Kód\" je nutné vyplniť."));
    EditCustomData(*general, added.Node, "A3");
    EXPECT_EQ(CheckRequiredCustom(*general, added.Node), QString());
    RenameNode(*general, Find(*general, 2), "Vysoká horúčka");
    SaveTree(*general, editors);
    RenameNode(*general, added.Node, "Suchý kašeľ");
    SaveTree(*general, editors);
    EXPECT_EQ(Rows(*general, "SELECT Id, ParId, Nazov, Kod, Zmena FROM Klasif WHERE Zmena<>0 ORDER BY Id"),
              (QStringList{QString::fromUtf8("2|1|Vysoká horúčka|A1|1"), QString::fromUtf8("6|1|Suchý kašeľ|A3|128")}));
}

TEST_F(StructureTreeTest, ReloadingAnEmptiedTableClearsTheTree) {
    auto list = Open(kList);
    list->P.Database->Execute("DELETE FROM Zoznam");
    LoadTree(*list, dir.path(), 1);
    EXPECT_TRUE(list->Root.Children.empty());
    EXPECT_EQ(list->P.MaxId, 0);
}

TEST_F(StructureTreeTest, TextSearchByWordsAnchorsAndBranch) {
    auto rep = Open(kRep2000);
    struct Case {
        const char* query;
        bool fullBranch;
        int id;  // -1: none
    } cases[] = {
        {"bolesť ráno", false, -1}, {"bolesť ráno", true, 3}, {"sny živé", false, 9},  {"Živé", false, 9},
        {"ivé", false, 9},          {"Ivé", false, -1},       {"hlav", false, 1},     {"nič", true, -1},
        // A one-letter capital word is a word of its own: not the start of "večer", which comes first.
        {"V", false, 5},
    };
    RenameNode(*rep, Find(*rep, 5), QString::fromUtf8("zvlášť v noci"));
    SortChildren(&rep->Root, true);  // as the editor re-sorts after a rename
    for (const Case& c : cases) {
        TStrucNode* n = FindText(*rep, QString::fromUtf8(c.query), c.fullBranch, nullptr);
        EXPECT_EQ(n ? n->Data.Id : -1, c.id) << c.query;
    }
    // "Nájsť ďalší" goes on after the node found.
    TStrucNode* first = FindText(*rep, "a", false, nullptr);
    TStrucNode* next = FindText(*rep, "a", false, first);
    ASSERT_TRUE(first && next);
    EXPECT_NE(first, next);
}

}  // namespace
