// The database handle and the forward-only query over plain files.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <string>
#include <vector>

#include "storage/db/sqlitedb.h"

using namespace galv;

namespace {
class SqliteDb : public ::testing::Test {
protected:
    QTemporaryDir tmp;
    std::string path(const char* n) const { return tmp.filePath(n).toStdString(); }
};
}  // namespace

TEST_F(SqliteDb, ExecuteRunsEveryStatementAndQueryReadsByIndexAndName) {
    TDISQLite3Database db(path("a.db"));
    db.CreateDatabase();
    db.Execute("-- a comment first\nCREATE TABLE r (id INTEGER, name TEXT, w REAL); /* between */ "
               "INSERT INTO r VALUES (1, 'Ťažký', 1.5); INSERT INTO r VALUES (2, NULL, NULL);  ");
    std::vector<std::vector<std::string>> rows;
    db.Execute("SELECT id, name FROM r ORDER BY id; SELECT count(*) FROM r",
               [&](const std::vector<std::string>& row) { rows.push_back(row); });
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0], (std::vector<std::string>{"1", "Ťažký"}));
    EXPECT_EQ(rows[1], (std::vector<std::string>{"2", ""}));
    EXPECT_EQ(rows[2], (std::vector<std::string>{"2"}));

    TDISqlite3UniDirQuery q(&db);
    q.Open("SELECT id, name, w FROM r ORDER BY id");
    ASSERT_FALSE(q.Eof());
    EXPECT_EQ(q.AsInteger("ID"), 1);
    EXPECT_EQ(q.AsString(1), "\x8d" "a\x9e" "k\xfd");  // code page 1250
    EXPECT_DOUBLE_EQ(q.AsFloat("w"), 1.5);
    q.Next();
    EXPECT_TRUE(q.IsNull("name"));
    q.Next();
    EXPECT_TRUE(q.Eof());
    EXPECT_THROW(q.AsInteger(0), ESQLite3);
    q.Open("SELECT 1");
    EXPECT_THROW(q.AsInteger("nope"), ESQLite3);
}

TEST_F(SqliteDb, FailuresCarryEngineCodeAndText) {
    TDISQLite3Database db(path("missing.db"));
    try {
        db.Open();
        ADD_FAILURE() << "opened a missing file";
    } catch (const ESQLite3& e) {
        EXPECT_EQ(e.ErrorCode(), 14);
    }
    EXPECT_FALSE(QFile::exists(QString::fromStdString(path("missing.db"))));

    db.CreateDatabase();
    TDISQLite3Database again(path("missing.db"));
    EXPECT_THROW(again.CreateDatabase(), ESQLite3);
    try {
        db.Execute("CREATE TABLE x (a); INSERT INTO nowhere VALUES (1)");
        ADD_FAILURE();
    } catch (const ESQLite3& e) {
        EXPECT_STREQ(e.what(), "SQLite Error 1 - no such table: nowhere");
    }
    // Statements before the failing one stay done.
    TDISqlite3UniDirQuery q(&db);
    q.Open("SELECT count(*) FROM sqlite_master WHERE name = 'x'");
    EXPECT_EQ(q.AsInteger(0), 1);
}

// ATTACH statements in the shapes SQL text takes: comments, quoted names, expressions for the path.
TEST_F(SqliteDb, AttachStatementsInAnyShape) {
    {
        TDISQLite3Database other(path("other.db"));
        other.CreateDatabase();
        other.Execute("CREATE TABLE o (v); INSERT INTO o VALUES (7)");
    }
    TDISQLite3Database db(path("main.db"));
    db.CreateDatabase();
    const std::string dir = tmp.path().toStdString();
    const std::string statements[] = {
        "ATTACH DATABASE '" + path("other.db") + "' AS GalvBaseData KEY ''",
        "/* c */ attach '" + dir + "' || '/other.db' as \"Galv Editors\" key '';",
        "ATTACH (('" + dir + "/other.db')) AS [TempImport]",
    };
    const char* schemas[] = {"GalvBaseData", "\"Galv Editors\"", "TempImport"};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(statements[i]);
        db.Execute(statements[i]);
        TDISqlite3UniDirQuery q(&db);
        q.Open(std::string("SELECT v FROM ") + schemas[i] + ".o");
        EXPECT_EQ(q.AsInteger(0), 7);
    }
}

// A statement of megabytes (an object's content as its literal) is read by the engine where it lies:
// it runs among short ones in one text, fails with the engine's own code and text, and is prepared
// again after another connection changed the schema under it.
TEST_F(SqliteDb, LongStatementsRunAndFailLikeShortOnes) {
    std::string blob(3u << 20, '\0');
    for (size_t i = 0; i < blob.size(); ++i) blob[i] = static_cast<char>(i * 31 + i / 251);
    std::string hex = "X'";
    static const char digits[] = "0123456789ABCDEF";
    for (unsigned char b : blob) {
        hex += digits[b >> 4];
        hex += digits[b & 15];
    }
    hex += "'";
    TDISQLite3Database db(path("long.db"));
    db.CreateDatabase();
    db.Execute("CREATE TABLE o (id INTEGER PRIMARY KEY, data BLOB NOT NULL)");
    db.Execute("INSERT INTO o VALUES (1, " + hex + "); INSERT INTO o VALUES (2, X'00'); ");
    TDISqlite3UniDirQuery q(&db);
    q.Open("SELECT data, typeof(data) FROM o ORDER BY id");
    ASSERT_FALSE(q.Eof());
    EXPECT_TRUE(q.AsBlobView(0) == blob);
    EXPECT_EQ(q.AsUtf8(1), "blob");
    q.Next();
    EXPECT_EQ(q.AsBlob(0), std::string(1, '\0'));
    q.Close();

    // The same key again: the engine's constraint error, code and text, not a generic one.
    try {
        db.Execute("INSERT INTO o VALUES (1, " + hex + ")");
        ADD_FAILURE() << "no error";
    } catch (const ESQLite3& e) {
        EXPECT_EQ(e.ErrorCode(), 19);
        EXPECT_EQ(e.EngineMessage(), "UNIQUE constraint failed: o.id");
    }
    // A syntax error behind the literal stops the text there.
    EXPECT_THROW(db.Execute("INSERT INTO o VALUES (3, " + hex + ") nonsense; INSERT INTO o VALUES (4, X'')"), ESQLite3);
    EXPECT_EQ(QueryScalar(db, "SELECT COUNT(*) FROM o WHERE id >= 3"), 0);

    // Another connection adds a table: the statement prepared against the old schema is prepared again.
    TDISQLite3Database other(path("long.db"));
    other.Open();
    other.Execute("CREATE TABLE later (x)");
    db.Execute("INSERT INTO o VALUES (5, " + hex + ")");
    EXPECT_EQ(QueryScalar(db, "SELECT length(data) FROM o WHERE id = 5"), static_cast<int64_t>(blob.size()));
}
