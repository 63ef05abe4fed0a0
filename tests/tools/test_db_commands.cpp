// galvtool sql, encrypt-string/decrypt-string and encrypt-file/decrypt-file from the command line.
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "tool_run.h"

namespace {

using galvtest::ToolRun;
using galvtest::galvtool;

// Runs galvtool as a separate process on files in a temporary folder and checks its exit code, its
// output and the bytes it leaves on disk. Encrypted results are checked by reading them back with
// the same password, and refused commands by comparing the file before and after. An unreadable
// file yields "(missing)" here, so it cannot pass for an empty one.
QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(missing)");
}

}  // namespace

TEST(DbCommands, SqlOnAnEncryptedDatabase) {
    QTemporaryDir dir;
    const QString db = dir.filePath("enc.db");
    const QString pw = QString::fromUtf8("tajné heslo");
    ToolRun r = galvtool({"sql", "--password", pw, "--create", db, "CREATE TABLE t (x TEXT)",
                          QString::fromUtf8("INSERT INTO t VALUES ('Žalúdok'), ('kašeľ')")});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    // A plain SQLite file begins with this text and keeps its CREATE statements readable in the
    // schema table, so both must be absent.
    EXPECT_FALSE(readFile(db).startsWith("SQLite format 3"));
    EXPECT_FALSE(readFile(db).contains("CREATE TABLE"));

    r = galvtool({"sql", "--password", pw, db, "SELECT x, length(x) FROM t ORDER BY rowid"});
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    // length() counts characters: "Žalúdok" is 7, though it takes 9 bytes in UTF-8.
    EXPECT_EQ(r.out, QString::fromUtf8("Žalúdok\t7\nkašeľ\t5\n"));

    const QByteArray before = readFile(db);
    // One wrong password and one missing password; the second tries to write, which the comparison
    // with before would show.
    for (const QStringList& args : {QStringList{"sql", "--password", "other", db, "SELECT x FROM t"},
                                    QStringList{"sql", db, "INSERT INTO t VALUES ('x')"}}) {
        r = galvtool(args);
        EXPECT_EQ(r.code, 1) << args.join(' ').toStdString();
        EXPECT_TRUE(r.err.contains("SQLite Error 26 - file is not a database")) << r.err.toStdString();
    }
    EXPECT_EQ(readFile(db), before);
}

TEST(DbCommands, StringAndFileCiphers) {
    ToolRun r = galvtool({"encrypt-string", "GalvPass", "A"});
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.out, "PQ==\n");
    const QString text = QString::fromUtf8("Ťažký prípad č. 1");
    r = galvtool({"encrypt-string", "GalvPass", text});
    ASSERT_EQ(r.code, 0);
    r = galvtool({"decrypt-string", "GalvPass", r.out.trimmed()});
    EXPECT_EQ(r.out, text + "\n");

    QTemporaryDir dir;
    const QString plain = dir.filePath("export.pms"), enc = dir.filePath("export.pms1"), back = dir.filePath("back.pms");
    QByteArray content;
    // 7 is odd, so the products modulo 256 run through all 256 byte values, zero and line ends
    // included, before repeating.
    for (int i = 0; i < 9000; ++i) content.append(static_cast<char>(i * 7));
    {
        QFile f(plain);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    r = galvtool({"encrypt-file", "pw", plain, plain});
    EXPECT_EQ(r.code, 1) << "a file enciphered into itself would be deleted";
    EXPECT_EQ(readFile(plain), content);

    r = galvtool({"encrypt-file", "pw", plain, enc});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    // Success removes the source, which is why the decryption below writes to a third name and is
    // compared with content.
    EXPECT_FALSE(QFile::exists(plain));
    EXPECT_EQ(readFile(enc).size(), content.size());
    r = galvtool({"decrypt-file", "pw", enc, back});
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(readFile(back), content);

    r = galvtool({"decrypt-file", "pw", dir.filePath("missing"), dir.filePath("none")});
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.err.startsWith(QString::fromUtf8("Nastala chyba pri otváraní výstupného súboru"))) << r.err.toStdString();
    EXPECT_FALSE(QFile::exists(dir.filePath("none")));
}
