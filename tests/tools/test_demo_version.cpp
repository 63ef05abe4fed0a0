// ./run's assembly of the program folder: the demo data is made when absent and remade when the folder
// was made by an older make-demo, keeping the user's galv.cfg and cases.
#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

namespace {

bool Assemble(const QString& bin) {
    QProcess p;
    p.start("bash", {GALV_SOURCE_DIR "/scripts/assemble.sh", bin});
    return p.waitForFinished(180000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

QByteArray Read(const QString& f) {
    QFile file(f);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void Write(const QString& f, const QByteArray& b) {
    QFile file(f);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(b);
}

TEST(DemoVersion, AnOlderDemoFolderIsRemadeKeepingTheUsersFiles) {
    QTemporaryDir dir;
    const QString bin = dir.path();
    ASSERT_TRUE(QFile::link(GALV_BIN_DIR "/galvtool", bin + "/galvtool"));
    ASSERT_TRUE(Assemble(bin));
    const QByteArray version = Read(bin + "/demo.version");
    EXPECT_FALSE(version.trimmed().isEmpty());
    EXPECT_TRUE(QFile::exists(bin + "/MM_Text.zcd"));

    // The same version: the folder is the user's and stays as it is.
    Write(bin + "/galv.cfg", "[Main]\r\nMine=1\r\n");
    Write(bin + "/pacient.gvc", "case");
    QFile::remove(bin + "/MM_Text.zcd");
    ASSERT_TRUE(Assemble(bin));
    EXPECT_FALSE(QFile::exists(bin + "/MM_Text.zcd"));

    // A folder of an older make-demo (no stamp, or another version) is remade.
    for (const QByteArray& old : {QByteArray("1\n"), QByteArray()}) {
        if (old.isEmpty()) QFile::remove(bin + "/demo.version");
        else Write(bin + "/demo.version", old);
        QFile::remove(bin + "/MM_Text.zcd");
        ASSERT_TRUE(Assemble(bin));
        EXPECT_TRUE(QFile::exists(bin + "/MM_Text.zcd"));
        EXPECT_TRUE(QFile::exists(bin + "/MMPacks/Detska/detska.mmd"));
        EXPECT_EQ(Read(bin + "/demo.version"), version);
        EXPECT_EQ(Read(bin + "/galv.cfg"), "[Main]\r\nMine=1\r\n");
        EXPECT_EQ(Read(bin + "/pacient.gvc"), "case");
    }
}

}  // namespace
