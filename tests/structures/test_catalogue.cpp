// The structure catalogue and the new-structure dialog's logic on a small editors.db3 of its own.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "ground/messages/messages.h"
#include "sql_rows.h"
#include "storage/crypto/stringcipher.h"
#include "storage/db/sqlitedb.h"
#include "workspace/repertory/repdb_demo.h"
#include "workspace/repertory/repertory_open.h"
#include "workspace/structures/catalogue.h"

using namespace galv;

namespace {

// Each row comes back as one string with its columns joined by "|", which is how the expected
// texts below are to be read.
QStringList Rows(TDISQLite3Database& db, const std::string& sql) { return galvtest::SqlRows(db, sql); }

class CatalogueTest : public ::testing::Test {
protected:
    // A fatal ASSERT in SetUp keeps the test body from running, so no test works on a folder that
    // was not created.
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        editors.DatabaseName = dir.filePath("editors.db3").toStdString();
        editors.CreateDatabase();
        editors.Execute(CreateDimensionsTableSql());
    }
    // A built-in row: the remedy list of base.db3.
    void AddRemedyList() {
        // UserDimension 0 makes the row a built-in one, which DeleteDimension refuses to remove.
        // It takes DimId 1, so the first structure saved after it gets 2. No base.db3 is created,
        // as the tests need only the catalogue row.
        editors.Execute("INSERT INTO Dimensions (DimId, DimName, DatabasePath, DimTable, DimPKID, DimParentId, "
                        "DimOrderId, DimTextCol, UserDimension, OrderID, DimBridgeColName) VALUES (1, 'Lieky', "
                        "'base.db3', 'Remedies', 'RemId', '', 'RemName', 'RemName', 0, 1, 'RemId')");
    }
    // Table and column names stay empty, so a save has to supply the defaults such as Struc, PKID
    // and TextCol.
    TNewStructure General(const QString& db) {
        TNewStructure s;
        s.Type = TStrucType::General;
        s.Operation = TStrucOper::New;
        s.Name = QStringLiteral("Štruktúra");
        s.Database = db;
        return s;
    }
    // A general structure with every name filled in.
    TNewStructure Named(const QString& db) {
        // Sort and Custom stay empty on purpose: they are required only once ManualSorting or
        // CustomRequired is set, which the validation cases do one at a time.
        TNewStructure s = General(db);
        s.Table = "T";
        s.PrimaryKey = "Id";
        s.Parent = "Par";
        s.Text = "Txt";
        s.Bridge = "B";
        return s;
    }
    // Takes the structure by value, so a test can save the same one twice and start both times
    // from the same empty names.
    TNewStrucResult Save(TNewStructure s) {
        const TNewStrucValidation v = ValidateNewStructure(s, dir.path());
        // A fatal ASSERT needs a function returning void, so a refused structure is recorded as a
        // failure here and the save is still tried.
        EXPECT_TRUE(v.Ok) << v.Message.toStdString();
        return SaveNewStructure(s, editors, dir.path());
    }
    // Members are destroyed in reverse order, so the database handle goes before the folder that
    // holds its file. Swapping the two would remove the folder under an open handle.
    QTemporaryDir dir;
    TDISQLite3Database editors;
};

// A digit may stand anywhere but first: "1abc" fails where "_x1" passes. Blanks, quotes,
// semicolons and hyphens fail at any place, which matters because the names go into CREATE TABLE
// text.
TEST(StructureIdentifier, LettersOfAnyAlphabetDigitsAndUnderscore) {
    struct Case {
        const char* name;
        bool ok;
    } cases[] = {{"Struc", true},  {"_x1", true},  {"Žalúdok_2", true}, {"Лечение", true}, {"1abc", false},
                 {"", false},      {"a b", false}, {"a'b", false},      {"a;DROP", false}, {"a-b", false},
                 {"\"x\"", false}, {"\xC5", false}};
    // The dialog's rule and the workspace's, which reads the names as UTF-8 from the catalogue, are one.
    for (const Case& c : cases) {
        // The last case is a lone first byte of a two-byte UTF-8 character. QString turns it into
        // the replacement character, which is no letter, while the std::string overload sees the
        // raw byte; both have to refuse it.
        EXPECT_EQ(IsPlainSqlIdentifier(QString::fromUtf8(c.name)), c.ok) << c.name;
        EXPECT_EQ(IsPlainSqlIdentifier(std::string(c.name)), c.ok) << c.name;
    }
}

TEST_F(CatalogueTest, EveryValidationMessageOnItsField) {
    // Attaching needs a database file that exists. Validation is content with an empty one, so the
    // attach cases get past the path check to the field they are about.
    QFile existing(dir.filePath("old.db3"));
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.close();
    struct Case {
        // Spoils one thing in a structure that is otherwise complete, so the message and field
        // expected are those of that one fault. The lambdas capture nothing, as a plain function
        // pointer requires.
        void (*change)(TNewStructure&);
        MsgId message;
        TNewStrucField field;
    } cases[] = {
        {[](TNewStructure& s) { s.Type = TStrucType::None; }, MsgId::NeedStructureType, TNewStrucField::Type},
        {[](TNewStructure& s) { s.Operation = TStrucOper::None; }, MsgId::NeedOperation, TNewStrucField::Operation},
        {[](TNewStructure& s) { s.Name = "  "; }, MsgId::NeedStructureName, TNewStrucField::Name},
        {[](TNewStructure& s) { s.Database = " "; }, MsgId::NeedDatabasePath, TNewStrucField::Database},
        {[](TNewStructure& s) { s.Operation = TStrucOper::Attach; s.Table.clear(); }, MsgId::NeedTableName,
         TNewStrucField::Table},
        {[](TNewStructure& s) { s.Operation = TStrucOper::Attach; s.PrimaryKey.clear(); }, MsgId::NeedPrimaryKey,
         TNewStrucField::PrimaryKey},
        {[](TNewStructure& s) { s.Operation = TStrucOper::Attach; s.Parent.clear(); }, MsgId::NeedParentKey,
         TNewStrucField::Parent},
        {[](TNewStructure& s) { s.ManualSorting = true; }, MsgId::NeedSortColumn, TNewStrucField::Sort},
        {[](TNewStructure& s) { s.Operation = TStrucOper::Attach; s.Text.clear(); }, MsgId::NeedTextColumn,
         TNewStrucField::Text},
        {[](TNewStructure& s) { s.CustomRequired = true; }, MsgId::NeedCustomColumn, TNewStrucField::Custom},
        {[](TNewStructure& s) { s.Type = TStrucType::Repertory; s.Operation = TStrucOper::Attach; s.Bridge.clear(); },
         MsgId::NeedBridgeTable, TNewStrucField::Bridge},
        {[](TNewStructure& s) { s.Sort = "x y"; s.ManualSorting = true; }, MsgId::InvalidIdentifier,
         TNewStrucField::Sort},
        {[](TNewStructure& s) { s.Custom = "Pozn'"; }, MsgId::InvalidIdentifier, TNewStrucField::Custom},
        // Keywords the engine would refuse in English, in any case.
        {[](TNewStructure& s) { s.Table = "Order"; }, MsgId::ReservedIdentifier, TNewStrucField::Table},
        {[](TNewStructure& s) { s.Text = "select"; }, MsgId::ReservedIdentifier, TNewStrucField::Text},
        {[](TNewStructure& s) { s.Bridge = "GROUP"; }, MsgId::ReservedIdentifier, TNewStrucField::Bridge},
        {[](TNewStructure& s) { s.Parent = "Where"; }, MsgId::ReservedIdentifier, TNewStrucField::Parent},
        {[](TNewStructure& s) { s.Custom = "FROM"; }, MsgId::ReservedIdentifier, TNewStrucField::Custom},
        // Names the engine takes, but reads as the clock where no column of that name stands.
        {[](TNewStructure& s) { s.Text = "CURRENT_DATE"; }, MsgId::ReservedIdentifier, TNewStrucField::Text},
        {[](TNewStructure& s) { s.PrimaryKey = "current_time"; }, MsgId::ReservedIdentifier,
         TNewStrucField::PrimaryKey},
        {[](TNewStructure& s) { s.ManualSorting = true; s.Sort = "Current_Timestamp"; }, MsgId::ReservedIdentifier,
         TNewStrucField::Sort},
    };
    for (const Case& c : cases) {
        TNewStructure s = Named("old.db3");
        c.change(s);
        const TNewStrucValidation v = ValidateNewStructure(s, dir.path());
        EXPECT_FALSE(v.Ok);
        EXPECT_EQ(v.Field, c.field) << v.Message.toStdString();
        // For the two identifier messages only a fixed phrase is looked for; the others have to
        // equal the catalogue text as a whole.
        if (c.message == MsgId::InvalidIdentifier) EXPECT_TRUE(v.Message.contains("platný názov"));
        else if (c.message == MsgId::ReservedIdentifier) EXPECT_TRUE(v.Message.contains(QString::fromUtf8("vyhradené slovo")));
        else EXPECT_EQ(v.Message, Msg(c.message));
        // Relies on the order of the enumerators: Type, Operation, Name and Database come before
        // Table, and everything from Table on belongs to the details. Database gives false, Sort
        // gives true. A new enumerator has to go on the proper side of Table.
        EXPECT_EQ(v.OnDetails, c.field >= TNewStrucField::Table);
    }
    // Attaching a database that is not there names the path and stays on the path field.
    TNewStructure s = General(" Data/nie.db3 ");
    s.Operation = TStrucOper::Attach;
    const TNewStrucValidation v = ValidateNewStructure(s, dir.path());
    // The path was given with a blank at each end, and the message shows it trimmed.
    EXPECT_EQ(v.Message, QString::fromUtf8("Databáza \"Data/nie.db3\" neexistuje."));
    EXPECT_EQ(v.Field, TNewStrucField::Database);
}

// Keywords the engine takes as plain names are names like any other, in every field, for every type
// of structure and both operations.
TEST_F(CatalogueTest, KeywordsTheEngineTakesAsNamesAreNames) {
    QFile existing(dir.filePath("old.db3"));
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.close();
    const char* const taken[] = {"Key", "ROW", "Action", "no", "Plan", "QUERY", "Replace"};
    for (TStrucType type : {TStrucType::Repertory, TStrucType::General, TStrucType::List}) {
        for (TStrucOper operation : {TStrucOper::New, TStrucOper::Attach}) {
            for (const char* name : taken) {
                // Walks the enumerators as numbers from Table to Bridge. With seven fields, seven
                // names, three types and two operations this makes 294 structures.
                for (int field = int(TNewStrucField::Table); field <= int(TNewStrucField::Bridge); ++field) {
                    TNewStructure s = Named("old.db3");
                    s.Type = type;
                    s.Operation = operation;
                    // The optional fields are filled and manual sorting is on, so that a keyword
                    // is the only unusual thing in the structure, whichever field it lands in.
                    s.Custom = "Pozn";
                    s.ManualSorting = true;
                    s.Sort = "Poradie";
                    // The pointers stand in the order of the enumerators, as the index is the
                    // field's distance from Table. Sort, for example, is index 3. Reordering
                    // either one alone would put the name into a different field from the one
                    // reported.
                    QString* const fields[] = {&s.Table, &s.PrimaryKey, &s.Parent, &s.Sort, &s.Text, &s.Custom, &s.Bridge};
                    *fields[field - int(TNewStrucField::Table)] = QString::fromLatin1(name);
                    const TNewStrucValidation v = ValidateNewStructure(s, dir.path());
                    EXPECT_TRUE(v.Ok) << name << " in field " << field << " of type " << int(type) << ": "
                                      << v.Message.toStdString();
                }
            }
        }
    }
}

TEST_F(CatalogueTest, NewGeneralStructureTakesTheDefaultsAndAFreeTableName) {
    TNewStructure s = General(dir.filePath("Data/moje.db3"));
    s.Name = "Moja 'prvá' štruktúra";
    // SQLite creates a database file but not the folder around it, so Data has to exist before the
    // save.
    QDir().mkpath(dir.filePath("Data"));
    const TNewStrucResult first = Save(s);
    EXPECT_EQ(first.DimId, 1);
    // Only a repertory gets a RepId; a general structure leaves it empty, here and in its
    // catalogue row.
    EXPECT_FALSE(first.RepId);
    // The first save gave the absolute path and this one the relative path to the same file. Both
    // must resolve to one database, where Struc is now taken and the next free name is Struc1.
    const TNewStrucResult second = Save(General("Data/moje.db3"));
    EXPECT_EQ(second.Table, "Struc1");
    TDISQLite3Database db(dir.filePath("Data/moje.db3").toStdString());
    db.Open();
    EXPECT_EQ(Rows(db, "SELECT name, sql FROM sqlite_master ORDER BY name"),
              (QStringList{"Struc|CREATE TABLE Struc (PKID INTEGER, ParID INTEGER,TextCol VARCHAR(255))",
                           "Struc1|CREATE TABLE Struc1 (PKID INTEGER, ParID INTEGER,TextCol VARCHAR(255))"}));
    // The path inside the program folder is stored relative to it; the name keeps its apostrophes.
    EXPECT_EQ(Rows(editors, "SELECT DimId, DimName, DimType, DatabasePath, DimTable, DimOrderId, RepId, "
                            "ResolveHierarchyProblems, UserDimension, OrderID, DataPwd, DimBridgeColName, "
                            "DimBridgeId, DimCustDataDescCol1 FROM Dimensions ORDER BY DimId"),
              (QStringList{QString::fromUtf8("1|Moja 'prvá' štruktúra|P|Data/moje.db3|Struc|TextCol||1|1|1||PKID||Použ. dáta"),
                           QString::fromUtf8("2|Štruktúra|P|Data/moje.db3|Struc1|TextCol||1|1|2||PKID||Použ. dáta")}));
}

TEST_F(CatalogueTest, NewRepertoryGetsRepId2000AndABridgeToTheRemedyList) {
    // The bridge table links symptoms to this list, so its row must be in the catalogue first; its
    // DimId, 1, is expected as DimBridgeId below.
    AddRemedyList();
    TNewStructure s = General("rep.db3");
    s.Type = TStrucType::Repertory;
    s.Password = "tajné";
    s.ManualSorting = true;
    s.Sort = "Poradie";
    s.Custom = "Pozn";
    s.CustomRequired = true;
    const TNewStrucResult r = Save(s);
    EXPECT_EQ(r.DimId, 2);
    EXPECT_EQ(r.RepId, 2000);
    // The second save goes into the same file under the same password. Its RepId is one above the
    // highest so far, and its tables need other names, so the query below picks out Struc and
    // Bridge by name.
    EXPECT_EQ(Save(s).RepId, 2001);
    TDISQLite3Database db(dir.filePath("rep.db3").toStdString());
    // The key is made of bytes, so the encoding counts: the UTF-8 form of the same password is a
    // different key and would not open the file.
    db.Password = "tajn\xe9";  // the password in code page 1250
    db.Open();
    // The options show in the SQL: manual sorting adds the Poradie column, and the required custom
    // column gets NOT NULL.
    EXPECT_EQ(Rows(db, "SELECT sql FROM sqlite_master WHERE name IN ('Struc','Bridge')"),
              (QStringList{"CREATE TABLE Struc (PKID INTEGER, ParID INTEGER,Poradie INTEGER,SymId INTEGER DEFAULT "
                           "-1,TextCol VARCHAR(255),Pozn VARCHAR(255) NOT NULL)",
                           "CREATE TABLE Bridge (SymId INTEGER, RemId INTEGER, RemGrade Byte)"}));
    const QStringList row = Rows(editors, "SELECT DimOrderId, ResolveHierarchyProblems, DimCustDataCol1, "
                                          "DimBridgeTable, DimBridgeColName, DimBridgeId, DataPwd FROM Dimensions "
                                          "WHERE DimId=2");
    ASSERT_EQ(row.size(), 1);
    const QStringList f = row[0].split('|');
    // Manual sorting puts Poradie into DimOrderId in place of the text column, and the required
    // custom column is entered with " (R)" behind its name.
    EXPECT_EQ(f.mid(0, 6), (QStringList{"Poradie", "0", "Pozn (R)", "Bridge", "SymId", "1"}));
    // The seventh field is enciphered, so it is compared after deciphering. Its Base64 text has no
    // "|", so the split above cannot cut it.
    EXPECT_EQ(DecryptString(f[6].toStdString(), kStructurePasswordKey), "tajn\xe9");
}

TEST_F(CatalogueTest, AFailingBridgeTableLeavesNeitherTablesNorRow) {
    AddRemedyList();
    {
        TDISQLite3Database db(dir.filePath("rep.db3").toStdString());
        db.CreateDatabase();
        // The inner scope ends this connection before the save opens the same file.
        db.Execute("CREATE TABLE Moje (x INTEGER)");
    }
    TNewStructure s = General("rep.db3");
    s.Type = TStrucType::Repertory;
    s.Bridge = "Moje";  // exists: the second CREATE TABLE fails
    EXPECT_ANY_THROW(Save(s));
    TDISQLite3Database db(dir.filePath("rep.db3").toStdString());
    db.Open();
    // The structure's own table, created before the failing one, must be gone again, while the
    // table that was there before stays, and so does its file.
    EXPECT_EQ(Rows(db, "SELECT name FROM sqlite_master"), QStringList{"Moje"});
    EXPECT_EQ(Rows(editors, "SELECT COUNT(*) FROM Dimensions"), QStringList{"1"});
}

TEST_F(CatalogueTest, AFailingCatalogueRowTakesTheNewTablesBack) {
    // The trigger makes the insert into Dimensions fail, a point the validation cannot foresee.
    // The tables lie in another database file by then, so undoing the catalogue change alone would
    // leave them behind.
    editors.Execute("CREATE TRIGGER NoRows BEFORE INSERT ON Dimensions BEGIN SELECT RAISE(ABORT, 'full'); END");
    EXPECT_ANY_THROW(Save(General("neu.db3")));
    // A database file made for the structure goes with it.
    EXPECT_FALSE(QFile::exists(dir.filePath("neu.db3")));
    EXPECT_EQ(Rows(editors, "SELECT COUNT(*) FROM Dimensions"), QStringList{"0"});
}

TEST_F(CatalogueTest, GridRowsRemovalAndOrder) {
    AddRemedyList();
    // These take DimIds 2 to 4 and the list below takes 5, each with an OrderID of the same
    // number.
    for (int i = 0; i < 3; ++i) Save(General(QStringLiteral("s%1.db3").arg(i)));
    TNewStructure list = General("l.db3");
    list.Type = TStrucType::List;
    list.ManualSorting = true;
    list.Sort = "Ord";
    Save(list);
    std::vector<TDimensionRow> rows = LoadDimensions(editors);
    ASSERT_EQ(rows.size(), 5u);
    // The cells hold what the grid shows, not the raw columns: the kind of sorting, Nie or Áno for
    // user-defined, and the type in words.
    EXPECT_EQ(QStringList(rows[0].Cells.begin(), rows[0].Cells.end()).join('|'),
              QString::fromUtf8("Lieky|automatické||Nie|base.db3|Remedies|Jednoduchý zoznam|"));
    EXPECT_EQ(QStringList(rows[4].Cells.begin(), rows[4].Cells.end()).join('|'),
              QString::fromUtf8("Štruktúra|manuálne||Áno|l.db3|Struc|Jednoduchý zoznam|"));
    EXPECT_EQ(RemediesDimId(editors), 1);

    try {
        DeleteDimension(editors, 1);
        // FAIL returns from the test without throwing, so the handler below sees only what
        // DeleteDimension raises.
        FAIL() << "a built-in structure was removed";
    } catch (const EStructureError& e) {
        EXPECT_EQ(e.Message(), QString::fromUtf8("Vymazať môžete iba používateľom definované štruktúry."));
    }
    DeleteDimension(editors, 3);
    // OrderIDs are now 1, 2, 4, 5: moving the last row up writes the order shown, 1..n.
    WriteDimensionOrder(editors, {1, 2, 5, 4});
    // A DimId's place in the list passed becomes its OrderID: 5 stands third and gets 3, 4 stands
    // last and gets 4. The gap left by the removed row closes.
    EXPECT_EQ(Rows(editors, "SELECT DimId, OrderID FROM Dimensions ORDER BY OrderID"),
              (QStringList{"1|1", "2|2", "5|3", "4|4"}));
}

}  // namespace
