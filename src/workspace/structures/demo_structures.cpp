/*
 * Writes a small fixed set of structures: three database files under Data and their rows in table
 * Dimensions of editors.db3. WriteDemoStructures replaces the whole catalogue and then saves the
 * user repertory through the tree code to get its index files, whereas WriteRepertoryDimensions
 * replaces the row of a single repertory. Both take their rows from kDimensions and write them
 * with insertDimension, inside a transaction they open themselves. editors.db3 must already
 * contain the table, as nothing here creates it.
 */
#include "workspace/structures/demo_structures.h"

#include <QDir>
#include <QFile>

#include "storage/crypto/stringcipher.h"
#include "storage/db/sqlitedb.h"
#include "workspace/repertory/repertory_open.h"
#include "workspace/structures/catalogue.h"
#include "workspace/structures/structure_tree.h"

namespace galv {

namespace {

std::string utf8(const QString& s) { return s.toUtf8().toStdString(); }

// One catalogue row. The pointers own nothing: they refer to literals in kDimensions or to strings
// that the caller keeps alive until insertDimension returns.
struct TDemoDimension {
    int DimId;
    const char* Name;
    const char* Path;
    const char* Table;
    const char* PK;
    const char* Parent;
    const char* Order;
    const char* Text;
    const char* TextCaption;
    const char* EditInfo;
    const char* Custom;
    const char* CustomCaption;
    const char* Note;
    int RepId;  // 0: NULL
    int Resolve;
    int User;
    const char* BridgeTable;
    const char* BridgeColumn;
    int BridgeDim;  // 0: NULL
    bool Password;  // DataPwd: 1000 the built-in password, 2000 the demo password
};

constexpr int kDemoRepertoryWithPassword = 2000;

// Positions and numbers are both relied on: entries 0 and 2 are the templates of
// WriteRepertoryDimensions, DimId 4 is opened by WriteDemoStructures, and a BridgeDim of 1 points
// to the first row. The table and column names must match the CREATE TABLE statements below.
// Absent names are empty strings, which is how LoadDimensions tells a list from a general
// structure.
const TDemoDimension kDimensions[] = {
    {1, "Lieky", "base.db3", "Remedies", "RemId", "", "RemName", "RemName", "Liek", "", "", "", "Zoznam liekov", 0, 0,
     0, "", "RemId", 0, false},
    {2, "Skupiny liekov", "base.db3", "Families", "FamId", "FamParentId", "FamOrderId", "FamilyName", "Skupina", "", "",
     "", "Skupiny liekov", 0, 0, 0, "RemFamilies", "FamId", 1, false},
    {3, "Repertórium homeopatickej materia medica (SK)", "Data/rep1000_tree.db3", "KLEV", "LevId", "ParentId",
     "SymPart", "SymPart", "Rubrika", "EditInfo", "", "", "Vstavané repertórium", 1000, 1, 0, "RemSymptoms", "SymId",
     1, true},
    {4, "Moje repertórium", "Data/struc2000.db3", "Struc", "PKID", "ParID", "TextCol", "TextCol", "Rubrika", "", "",
     "", "Používateľské repertórium", 2000, 1, 1, "Bridge", "SymId", 1, true},
    {5, "Klasifikácia ťažkostí", "Data/struc_general.db3", "Klasif", "Id", "ParId", "Nazov", "Nazov", "Položka",
     "Zmena", "Kod (R)", "Kód", "Všeobecná štruktúra", 0, 1, 1, "", "", 0, false},
    {6, "Poradie vyšetrení", "Data/struc_list.db3", "Zoznam", "Id", "", "Poradie", "Nazov", "Vyšetrenie", "", "", "",
     "Ručne zoradený zoznam", 0, 0, 1, "", "", 0, false},
};

std::string q(const QString& s) {
    QString t = s;
    t.replace(QLatin1Char('\''), QStringLiteral("''"));
    return "'" + utf8(t) + "'";
}
// The literals of this file are UTF-8, so they are decoded as such before quoting.
std::string q(const char* s) { return q(QString::fromUtf8(s)); }

// An older file is removed first, since the CREATE TABLE statements that follow would fail on
// tables left from an earlier run.
void create(TDISQLite3Database& db, const QString& file, const std::string& password) {
    QFile::remove(file);
    db.DatabaseName = utf8(file);
    db.Password = password;
    db.CreateDatabase();
}

}  // namespace

// Paths are relative to the demo folder. The index names are built from the kind and the repertory
// number, wrd giving Data/ht_wrd_2000.idx, so a change of that number in kDimensions has to be
// repeated here.
QStringList DemoStructureFileNames() {
    QStringList files = {"Data/struc2000.db3", "Data/struc_general.db3", "Data/struc_list.db3"};
    for (const char* kind : {"wrd", "wrdp", "wrdi", "symp", "sympi", "rcnt", "synmm"})
        files << QStringLiteral("Data/ht_%1_2000.idx").arg(QLatin1String(kind));
    return files;
}

namespace {

// Adds one row without a transaction of its own. The password is chosen by RepId: 2000 takes the
// demo password, any other number the built-in one, and a row without the Password flag gets empty
// text. A RepId of 0 has to become NULL, because LoadDimensions takes any other value for a
// repertory.
void insertDimension(TDISQLite3Database& editors, const TDemoDimension& d) {
    std::string pwd;
    if (d.Password)
        pwd = EncryptString(d.RepId == kDemoRepertoryWithPassword ? std::string(kDemoStructurePassword)
                                                                  : BuiltInRepertoryPassword(),
                            kStructurePasswordKey);
    editors.Execute(
        "INSERT INTO Dimensions (DimId, DimName, DimType, DimEditable, DatabasePath, DimTable, DimPKID, "
        "DimParentId, DimOrderId, DimTextCol, DimTextDescCol, DimEditInfoCol, DimCustDataCol1, "
        "DimCustDataDescCol1, DimNote, RepId, ResolveHierarchyProblems, UserDimension, OrderID, DataPwd, "
        "DimBridgeTable, DimBridgeColName, DimBridgeId, NeedRefresh) VALUES (" +
        std::to_string(d.DimId) + "," + q(d.Name) + ",'P',1," + q(d.Path) + "," + q(d.Table) + "," + q(d.PK) + "," +
        q(d.Parent) + "," + q(d.Order) + "," + q(d.Text) + "," + q(d.TextCaption) + "," + q(d.EditInfo) + "," +
        q(d.Custom) + "," + q(d.CustomCaption) + "," + q(d.Note) + "," +
        (d.RepId ? std::to_string(d.RepId) : std::string("NULL")) + "," + std::to_string(d.Resolve) + "," +
        std::to_string(d.User) + "," + std::to_string(d.DimId) + "," + q(QString::fromLatin1(pwd.c_str())) + "," +
        q(d.BridgeTable) + "," + q(d.BridgeColumn) + "," +
        (d.BridgeDim ? std::to_string(d.BridgeDim) : std::string("NULL")) + ",0)");
}

int nextDimId(TDISQLite3Database& editors) {
    TDISqlite3UniDirQuery q(&editors);
    // COALESCE turns the NULL of an empty table into 0, so the first number is 1. The number is
    // not reserved: the row must be inserted before the next one is asked for.
    q.Open("SELECT COALESCE(MAX(DimId),0)+1 FROM Dimensions");
    return static_cast<int>(q.AsInt64(0));
}

}  // namespace

void WriteRepertoryDimensions(const QString& folder, int repId, const QString& name, const QString& treeFile) {
    TDISQLite3Database editors;
    editors.DatabaseName = utf8(folder + QStringLiteral("/editors.db3"));
    editors.Open();
    editors.Execute("BEGIN");
    std::optional<int> remedies = RemediesDimId(editors);
    // An existing remedy list is kept, and one is added from the template only when the catalogue
    // has none. It has to be there first because the repertory's row links to its DimId.
    if (!remedies) {
        TDemoDimension d = kDimensions[0];
        d.DimId = nextDimId(editors);
        insertDimension(editors, d);
        remedies = d.DimId;
    }
    // Removing the old row first lets the call be repeated without doubling the repertory. As the
    // next number is taken afterwards, it can be the same again: with rows 1, 2 and 3, replacing
    // row 3 leaves 2 as the maximum and gives 3.
    editors.Execute("DELETE FROM Dimensions WHERE RepId=" + std::to_string(repId));
    TDemoDimension d = kDimensions[2];
    d.DimId = nextDimId(editors);
    // Named strings are needed because d keeps only pointers to their characters; a temporary
    // would be gone before insertDimension reads it.
    const std::string nameUtf8 = utf8(name), path = utf8(treeFile);
    d.Name = nameUtf8.c_str();
    d.Path = path.c_str();
    d.RepId = repId;
    d.BridgeDim = *remedies;
    insertDimension(editors, d);
    editors.Execute("COMMIT");
}

void WriteDemoStructures(const QString& folder) {
    QDir().mkpath(folder + QStringLiteral("/Data"));
    // User repertory 2000: a dozen rubrics of three levels, remedies with grades.
    {
        TDISQLite3Database db;
        create(db, folder + QStringLiteral("/Data/struc2000.db3"), kDemoStructurePassword);
        db.Execute("BEGIN");
        // The same columns in the same order as SaveNewStructure gives a repertory with default
        // names. The inserts below list no columns, so they depend on this order.
        db.Execute("CREATE TABLE Struc (PKID INTEGER, ParID INTEGER,SymId INTEGER DEFAULT -1,TextCol VARCHAR(255))");
        db.Execute("CREATE TABLE Bridge (SymId INTEGER, RemId INTEGER, RemGrade Byte)");
        // Parent 0 is written as NULL and marks a top rubric. A sym of -1 means no remedies; the
        // others lead to the bridge table. Row 3, "ráno", lies under "bolesť" and "Hlava" and has
        // SymId 1.
        struct R {
            int id, parent, sym;
            const char* text;
        } rows[] = {
            {1, 0, -1, "Hlava"},        {2, 1, -1, "bolesť"},          {3, 2, 1, "ráno"},
            {4, 2, 2, "večer"},         {5, 2, 3, "pulzujúca"},        {6, 1, 4, "závrat"},
            {7, 0, -1, "Spánok"},       {8, 7, 5, "nespavosť"},        {9, 7, 6, "sny, živé"},
            {10, 0, -1, "Žalúdok"},     {11, 10, 7, "nevoľnosť"},      {12, 10, 8, "pálenie"},
            {13, 0, 9, "Únava, celková"},
        };
        for (const R& r : rows)
            db.Execute("INSERT INTO Struc VALUES (" + std::to_string(r.id) + "," +
                       (r.parent ? std::to_string(r.parent) : std::string("NULL")) + "," + std::to_string(r.sym) + "," +
                       q(r.text) + ")");
        // Each triple is SymId, RemId, RemGrade. {1, 1, 3} and {1, 2, 2} give rubric "ráno" remedy
        // 1 in grade 3 and remedy 2 in grade 2.
        const int grades[][3] = {{1, 1, 3}, {1, 2, 2}, {2, 3, 1}, {3, 1, 2}, {3, 4, 3}, {4, 5, 1}, {5, 6, 2},
                                 {5, 7, 4}, {6, 8, 1}, {7, 2, 2}, {7, 9, 3}, {8, 10, 1}, {9, 11, 2}, {9, 1, 1}};
        for (const auto& g : grades)
            db.Execute("INSERT INTO Bridge VALUES (" + std::to_string(g[0]) + "," + std::to_string(g[1]) + "," +
                       std::to_string(g[2]) + ")");
        db.Execute("COMMIT");
    }
    {
        TDISQLite3Database db;
        // No password, in step with the catalogue row, whose Password flag is false; the same
        // holds for the list below.
        create(db, folder + QStringLiteral("/Data/struc_general.db3"), {});
        db.Execute("BEGIN");
        // Kod is NOT NULL because the catalogue row names it as "Kod (R)", a required custom
        // column.
        db.Execute("CREATE TABLE Klasif (Id INTEGER, ParId INTEGER, Nazov VARCHAR(255), Kod VARCHAR(255) NOT NULL, "
                   "Zmena INTEGER DEFAULT 0)");
        db.Execute("INSERT INTO Klasif VALUES (1,NULL,'Akútne','A',0),(2,1,'Horúčka','A1',0),(3,1,'Bolesť','A2',0),"
                   "(4,NULL,'Chronické','C',0),(5,4,'Únava','C1',0)");
        db.Execute("COMMIT");
    }
    {
        TDISQLite3Database db;
        create(db, folder + QStringLiteral("/Data/struc_list.db3"), {});
        db.Execute("BEGIN");
        db.Execute("CREATE TABLE Zoznam (Id INTEGER, Poradie INTEGER, Nazov VARCHAR(255), Poznamka VARCHAR(255))");
        // Poradie differs from the order of insertion on purpose of showing manual sorting: by it
        // the list reads Jazyk, Pulz, Anamnéza.
        db.Execute("INSERT INTO Zoznam VALUES (1,3,'Anamnéza','x'),(2,1,'Jazyk','y'),(3,2,'Pulz','z')");
        db.Execute("COMMIT");
    }

    TDISQLite3Database editors;
    editors.DatabaseName = utf8(folder + QStringLiteral("/editors.db3"));
    editors.Open();
    editors.Execute("BEGIN");
    // Clears all rows, user structures included, so the fixed DimIds 1 to 6 cannot meet existing
    // ones.
    editors.Execute("DELETE FROM Dimensions");
    for (const TDemoDimension& d : kDimensions) insertDimension(editors, d);
    editors.Execute("COMMIT");

    // The user repertory's index files, written as the editor writes them after a save.
    auto t = OpenDimension(editors, 4, folder);
    // Nothing was edited in the freshly opened tree, so it is marked as changed by hand before the
    // save.
    t->P.Modified = true;
    SaveTree(*t, editors);
    // Puts the flag back to 0 in all rows, the value insertDimension gave them, whatever the save
    // left there.
    editors.Execute("UPDATE Dimensions SET NeedRefresh=0");
}

}  // namespace galv
