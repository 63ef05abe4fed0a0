// The user-remedy import: every refusal, the copy by column name, and a current base database that
// stays as it was after any failure.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <functional>

#include "ground/messages/messages.h"
#include "demo_folder.h"
#include "sql_rows.h"
#include "storage/db/sqlitedb.h"
#include "workspace/core/userremedies.h"
#include "workspace/core/workspace.h"
#include "workspace/repertory/repdb_databases.h"

using namespace galv;

namespace {

struct UserRemedyImport : ::testing::Test {
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        galvtest::CopyDemoTo(dir.path());
        ws.AppFolder = dir.path();
        SetBaseDatabasePath(ws);
    }
    void TearDown() override { CloseBaseDatabase(ws); }
    QString Path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }

    // An older base database: VersInfo and Remedies in the given layout, with the given rows.
    QString OldBase(const char* name, const std::string& create, const std::vector<std::string>& inserts,
                    bool versInfo = true) {
        const QString file = Path(name);
        TDISQLite3Database db(file.toStdString());
        db.CreateDatabase();
        if (versInfo) db.Execute("CREATE TABLE VersInfo (Version VARCHAR(20), Note VARCHAR(100))");
        if (!create.empty()) db.Execute(create);
        for (const std::string& s : inserts) db.Execute(s);
        db.Close();
        return file;
    }
    QString StdOld(const char* name) {
        return OldBase(name, "CREATE TABLE Remedies (RemId INTEGER PRIMARY KEY, RemName VARCHAR(100), RemAbb VARCHAR(30), Poly VARCHAR(1), SymCount INTEGER DEFAULT 0)",
                       {"INSERT INTO Remedies VALUES (9999, 'Nine', 'Nin.', '0', 0)",
                        "INSERT INTO Remedies VALUES (10001, 'Zeta user', 'Zet.', '0', 0)",
                        "INSERT INTO Remedies VALUES (10002, 'Alpha user', 'Alp.', '0', 0)",
                        "INSERT INTO Remedies VALUES (10003, 'Mid user', 'Mid.', '1', 0)"});
    }
    // The current base's user remedies and remedy 9999, as "id|name|abbrev" lines, plus its integrity.
    QStringList Current() {
        if (!ws.BaseDatabase.Connected()) ws.BaseDatabase.Open();
        QStringList rows =
            galvtest::SqlRows(ws.BaseDatabase, "SELECT RemId, RemName, RemAbb FROM Remedies WHERE RemId>=9999 ORDER BY RemId");
        ws.BaseDatabase.Execute("PRAGMA integrity_check", [&](const std::vector<std::string>& r) {
            if (r[0] != "ok") rows << QString::fromStdString("integrity: " + r[0]);
        });
        return rows;
    }

    QTemporaryDir dir;
    TWorkspace ws;
};

TEST_F(UserRemedyImport, CopiesRemediesAboveNineThousandNineHundredNinetyNineOnce) {
    const QString old = StdOld("old.db3");
    const TUserRemedyImport first = ImportUserRemediesFrom(ws, old);
    EXPECT_TRUE(first.Imported);
    EXPECT_FALSE(first.Error);
    EXPECT_EQ(first.Message, Msg(MsgId::ImportDone));
    EXPECT_EQ(Current(), (QStringList{"10001|Zeta user|Zet.", "10002|Alpha user|Alp.", "10003|Mid user|Mid."}));
    // The attachment is gone.
    int attached = 0;
    ws.BaseDatabase.Execute("PRAGMA database_list", [&](const std::vector<std::string>& r) { attached += r[1] == "TempImport"; });
    EXPECT_EQ(attached, 0);
    // A second run lists what is there, sorted by name, and copies nothing.
    const TUserRemedyImport second = ImportUserRemediesFrom(ws, old);
    EXPECT_FALSE(second.Imported);
    EXPECT_TRUE(second.Error);
    EXPECT_EQ(second.Message, MsgFmt(MsgId::ImportAlreadyHas, {QStringLiteral("\nAlpha user\nMid user\nZeta user")}));
    EXPECT_EQ(Current().size(), 3);
}

TEST_F(UserRemedyImport, RefusalsLeaveTheCurrentBaseAsItWas) {
    const QStringList before = Current();
    QFile junk(Path("junk.db3"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write(QByteArray(4096, 'x'));
    junk.close();
    QFile(Path("empty.db3")).open(QIODevice::WriteOnly);
    // An encrypted database: its pages are no SQLite pages to a plain reader.
    {
        TDISQLite3Database enc(Path("enc.db3").toStdString());
        enc.Password = "secret";
        enc.CreateDatabase();
        enc.Execute("CREATE TABLE VersInfo (V TEXT); CREATE TABLE Remedies (RemId INTEGER, RemName TEXT, RemAbb TEXT)");
        enc.Execute("INSERT INTO Remedies VALUES (10001, 'x', 'y')");
    }
    struct Case {
        QString file;
        QString message;
        bool error;
    };
    const QString noVers = OldBase("novers.db3", "CREATE TABLE Remedies (RemId INTEGER)", {}, false);
    const QString noRemedies = OldBase("norem.db3", "", {});
    const QString noUser = OldBase("nouser.db3", "CREATE TABLE Remedies (RemId INTEGER PRIMARY KEY, RemName TEXT, RemAbb TEXT, Poly TEXT, SymCount INTEGER)",
                                   {"INSERT INTO Remedies VALUES (9999, 'Nine', 'N.', '0', 0)"});
    const QString noAbbrev = OldBase("noabb.db3", "CREATE TABLE Remedies (RemId INTEGER PRIMARY KEY, RemName TEXT, Poly TEXT, SymCount INTEGER)",
                                     {"INSERT INTO Remedies VALUES (10001, 'User', '0', 0)"});
    const QString base = Path("base.db3");
    const QString sameOtherSpelling = dir.path() + QStringLiteral("/./Data/../base.db3");
    const Case cases[] = {
        {Path("missing.db3"), MsgFmt(MsgId::ImportNoFile, {Path("missing.db3")}), true},
        {base, MsgFmt(MsgId::ImportIsCurrent, {base}), true},
        {sameOtherSpelling, MsgFmt(MsgId::ImportIsCurrent, {sameOtherSpelling}), true},
        {Path("junk.db3"), MsgFmt(MsgId::ImportNotBase, {Path("junk.db3")}), true},
        {Path("empty.db3"), MsgFmt(MsgId::ImportNotBase, {Path("empty.db3")}), true},
        {Path("enc.db3"), MsgFmt(MsgId::ImportNotBase, {Path("enc.db3")}), true},
        {noVers, MsgFmt(MsgId::ImportNotBase, {noVers}), true},
        {noRemedies, Msg(MsgId::ImportNoRemedyTable), true},
        {noUser, Msg(MsgId::ImportNoUserRemedies), false},
        {noAbbrev, MsgFmt(MsgId::ImportMissingColumn, {QStringLiteral("RemAbb")}), true},
    };
    QDir().mkpath(Path("Data"));
    for (const Case& c : cases) {
        const TUserRemedyImport r = ImportUserRemediesFrom(ws, c.file);
        EXPECT_FALSE(r.Imported) << c.file.toStdString();
        EXPECT_EQ(r.Error, c.error) << c.file.toStdString();
        EXPECT_EQ(r.Message, c.message) << c.file.toStdString();
        EXPECT_EQ(Current(), before) << c.file.toStdString();
    }
}

// Columns in another order, and one the current table lacks: copied by name, the extra one left behind.
TEST_F(UserRemedyImport, ReorderedColumnsKeepNamesAndAbbreviationsApart) {
    const QString old = OldBase("reordered.db3",
                                "CREATE TABLE Remedies (RemAbb VARCHAR(30), Extra TEXT, SymCount INTEGER, Poly VARCHAR(1), "
                                "RemName VARCHAR(100), RemId INTEGER PRIMARY KEY)",
                                {"INSERT INTO Remedies VALUES ('Usr.', 'x', 3, '0', 'User remedy', 10005)"});
    const TUserRemedyImport r = ImportUserRemediesFrom(ws, old);
    ASSERT_TRUE(r.Imported) << r.Message.toStdString();
    EXPECT_EQ(Current(), QStringList{"10005|User remedy|Usr."});
}

// Damaged older bases: the import must never report done with no user remedy copied, nor put other
// numbers into the current base, nor copy what a damaged file gives.
// - WAL mode, three user remedies, the table page's cell pointers sent to the rows 9999 and 0: the
//   engine counts two user remedies and reads back only those two built-in numbers.
// - The last remedy's number damaged to 10000, out of order: counted and read alike, but the file is
//   damaged; a check of its pages finds it.
// - An index on RemId that holds other values than the table (its definition swapped), which a check
//   of the pages does not look at: the count follows the index (one user remedy, 10001), the table's
//   row is numbered 5.
TEST_F(UserRemedyImport, ADamagedOlderBaseIsNotImported) {
    const std::string columns = "RemName VARCHAR(100), RemAbb VARCHAR(30), Poly VARCHAR(1), SymCount INTEGER DEFAULT 0";
    // Three user remedies and 9999 on one leaf page (page 3), changed in place by damage(page).
    auto paged = [&](const char* name, bool wal, const std::function<void(char* page)>& damage) {
        const QString file = Path(name);
        {
            TDISQLite3Database db(file.toStdString());
            db.CreateDatabase();
            db.Execute("PRAGMA page_size=512");
            if (wal) db.Execute("PRAGMA journal_mode=WAL");
            db.Execute("CREATE TABLE VersInfo (Version VARCHAR(20), Note VARCHAR(100))");
            db.Execute("CREATE TABLE Remedies (RemId INTEGER PRIMARY KEY, " + columns + ")");
            db.Execute("INSERT INTO Remedies VALUES (9999, 'Nine', 'Nin.', '0', 0), (10001, 'Zeta user', 'Zet.', '0', 0), "
                       "(10002, 'Alpha user', 'Alp.', '0', 0), (10003, 'Mid user', 'Mid.', '1', 0)");
        }
        QFile f(file);
        EXPECT_TRUE(f.open(QIODevice::ReadWrite));
        QByteArray bytes = f.readAll();
        EXPECT_EQ(bytes.size(), 3 * 512);
        EXPECT_EQ(bytes[18], wal ? 2 : 1) << "the journal mode";
        char* page = bytes.data() + 2 * 512;
        // The leaf of Remedies with its four cells in RemId order.
        EXPECT_EQ(page[0], 0x0D);
        EXPECT_EQ((page[3] << 8) | page[4], 4);
        damage(page);
        f.seek(0);
        f.write(bytes);
        return file;
    };
    // Cells 1 and 2 pointed at the cell of 9999, cell 3 at the page's own header, which reads as row 0.
    const QString cells = paged("cells.db3", true, [](char* page) {
        for (int cell : {1, 2}) {
            page[8 + 2 * cell] = page[8];
            page[9 + 2 * cell] = page[9];
        }
        page[14] = page[15] = 0;
    });
    // The number of cell 3, 10003 (varint CE 13 after the payload's size), made 10000 (CE 10).
    const QString order = paged("order.db3", false, [](char* page) {
        char* cell = page + ((static_cast<unsigned char>(page[14]) << 8) | static_cast<unsigned char>(page[15]));
        EXPECT_EQ(static_cast<unsigned char>(cell[1]), 0xCE);
        EXPECT_EQ(cell[2], 0x13);
        cell[2] = 0x10;
    });
    const QString index = Path("index.db3");
    {
        TDISQLite3Database db(index.toStdString());
        db.CreateDatabase();
        db.Execute("CREATE TABLE VersInfo (Version VARCHAR(20), Note VARCHAR(100))");
        db.Execute("CREATE TABLE Remedies (RemId INTEGER, " + columns + ", Other INTEGER)");
        db.Execute("INSERT INTO Remedies VALUES (5, 'Five', 'Fiv.', '0', 0, 10001)");
        db.Execute("CREATE INDEX ByRemId ON Remedies (Other)");
        db.Execute("PRAGMA writable_schema=ON");
        db.Execute("UPDATE sqlite_master SET sql='CREATE INDEX ByRemId ON Remedies (RemId)' WHERE name='ByRemId'");
    }
    struct Case {
        QString file;
        const char* counted;  // by the engine's search for RemId>9999
        const char* read;     // when each row of the table is tested
    } cases[] = {{cells, "2", "0"}, {order, "3", "3"}, {index, "1", "0"}};
    if (!ws.BaseDatabase.Connected()) ws.BaseDatabase.Open();
    const QStringList ids = galvtest::SqlRows(ws.BaseDatabase, "SELECT RemId FROM Remedies");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        {
            TDISQLite3Database db(c.file.toStdString());
            ASSERT_EQ(galvtest::SqlRows(db, "SELECT COUNT(*) FROM Remedies WHERE RemId>9999"), QStringList{c.counted});
            ASSERT_EQ(galvtest::SqlRows(db, "SELECT COUNT(*) FROM Remedies NOT INDEXED WHERE +RemId>9999"),
                      QStringList{c.read});
        }
        const QStringList before = Current();
        const QStringList rows = galvtest::SqlRows(ws.BaseDatabase, "SELECT COUNT(*) FROM Remedies");
        const TUserRemedyImport r = ImportUserRemediesFrom(ws, c.file);
        EXPECT_FALSE(r.Imported);
        EXPECT_TRUE(r.Error);
        EXPECT_EQ(r.Message, MsgFmt(MsgId::ImportDamaged, {c.file}));
        EXPECT_EQ(Current(), before);
        EXPECT_EQ(galvtest::SqlRows(ws.BaseDatabase, "SELECT COUNT(*) FROM Remedies"), rows);
        // Each case on the base as it was.
        ws.BaseDatabase.Execute("DELETE FROM Remedies WHERE RemId NOT IN (" + ids.join(',').toStdString() + ")");
        int attached = 0;
        ws.BaseDatabase.Execute("PRAGMA database_list",
                                [&](const std::vector<std::string>& r) { attached += r[1] == "TempImport"; });
        EXPECT_EQ(attached, 0);
    }
}

// A failure of the copy itself (made here by a trigger refusing one row) detaches the file and leaves
// no row of the import behind.
TEST_F(UserRemedyImport, AFailedCopyDetachesAndChangesNothing) {
    ws.BaseDatabase.Open();
    ws.BaseDatabase.Execute("CREATE TRIGGER NoUsers BEFORE INSERT ON Remedies WHEN NEW.RemId = 10002 BEGIN "
                            "SELECT RAISE(ABORT, 'refused'); END");
    const QString old = StdOld("old.db3");
    EXPECT_THROW(ImportUserRemediesFrom(ws, old), ESQLite3);
    EXPECT_EQ(Current(), QStringList{});
    int attached = 0;
    ws.BaseDatabase.Execute("PRAGMA database_list", [&](const std::vector<std::string>& r) { attached += r[1] == "TempImport"; });
    EXPECT_EQ(attached, 0);
}

}  // namespace
