// galvtool make-demo: a complete program folder, the same bytes on every run, and its repertory
// 1000 opens.
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <map>

#include "patients/demo/patdemo.h"
#include "materia_medica/demo/mmdemo.h"
#include "storage/base/codepage.h"
#include "workspace/core/workspace.h"
#include "workspace/repertory/remedies.h"
#include "workspace/repertory/repdb_databases.h"
#include "workspace/repertory/repdb_demo.h"
#include "workspace/structures/demo_structures.h"
#include "workspace/repertory/repertory_open.h"
#include "workspace/repertory/searchdata.h"

using namespace galv;

namespace {

// Runs galvtool make-demo as a separate process and checks the result twice: as bytes on disk and
// by opening it with the workspace code. The byte test turns a folder into a map of names and
// hashes, so that whole runs compare with one equality. The opening test fills a single TWorkspace
// step by step: folder and options, databases, remedy list, menu, then three repertories in turn.
// Each check of FRepInfo there concerns the repertory opened last.
void runMakeDemo(const QString& folder) {
    QProcess p;
    p.start(GALV_BIN_DIR "/galvtool", {"make-demo", folder});
    ASSERT_TRUE(p.waitForFinished(120000));
    // Checked before the exit code, which means nothing after a crash.
    ASSERT_EQ(p.exitStatus(), QProcess::NormalExit);
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
}

// Relative name -> SHA-256 of every file below the folder.
std::map<QString, QByteArray> snapshot(const QString& folder) {
    std::map<QString, QByteArray> out;
    // Hidden files are included, so a stray one would upset the file count.
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QString f = it.next();
        QFile file(f);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << f.toStdString();
        // Cuts off the folder and its slash: for /tmp/x/prog, 11 characters, the name starts at
        // position 12, as in Cases/demo.gvc. The folder must be passed without a trailing slash.
        out[f.mid(folder.size() + 1)] = QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
    }
    return out;
}

TEST(MakeDemo, WritesEveryFileAndTheSameBytesEveryTime) {
    QTemporaryDir a, b;
    const QString first = a.path() + "/prog";  // created when absent
    runMakeDemo(first);
    auto one = snapshot(first);
    QStringList expected = DemoFileNames() + DemoPatientFileNames() + galv::mm::DemoPackFileNames() +
                           DemoStructureFileNames();
    expected << QStringLiteral("Cases/demo.gvc");  // the case galvtool adds
    // The equal count together with the loop below rules out extra files as well as absent ones.
    EXPECT_EQ(one.size(), static_cast<size_t>(expected.size()));
    for (const QString& f : expected) EXPECT_TRUE(one.count(f)) << f.toStdString();

    runMakeDemo(first);  // over its own output
    // A second run must neither change a file nor leave a new one behind.
    EXPECT_EQ(snapshot(first), one);
    runMakeDemo(b.path());  // into another folder
    // A folder path written into any file would change its hash here.
    EXPECT_EQ(snapshot(b.path()), one);
}

TEST(MakeDemo, BadArgumentsAreAUsageError) {
    QProcess p;
    p.start(GALV_BIN_DIR "/galvtool", {"make-demo"});
    ASSERT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitCode(), 2);
}

TEST(MakeDemo, Repertory1000OpensWithItsNameAndCounts) {
    QTemporaryDir dir;
    runMakeDemo(dir.path());
    TWorkspace ws;
    // The calls below get nothing but the workspace, so its folder and options are set before the
    // first of them.
    ws.AppFolder = dir.path();
    ws.FOptions = std::make_unique<TOptionsItem>();
    OpenWorkspaceDatabases(ws);
    LoadRemedyList(ws);
    EXPECT_GE(ws.FMaxRemId, 60);
    EXPECT_GE(std::count(ws.FPolychrestFlags.begin(), ws.FPolychrestFlags.end(), '1'), 10);

    std::vector<TRepertoryMenuEntry> menu = BuildRepertoryMenuEntries(ws);
    // Fatal, because the entries are indexed below.
    ASSERT_EQ(menu.size(), 3u);
    EXPECT_EQ(menu[0].RepId, 1000);
    // The user repertory of the structure catalogue comes last and opens like a built-in one.
    EXPECT_EQ(menu[2].RepId, 2000);
    EXPECT_EQ(menu[2].Caption, QString::fromUtf8("Moje repertórium"));
    TOpenRepertoryResult user = OpenRepertory(ws, 2000);
    ASSERT_TRUE(user.Opened) << (user.Messages.empty() ? "" : user.Messages[0].second.toStdString());
    // The small user repertory is opened first, so the 1400 to 1600 expected further down also
    // shows that the next opening replaced its data.
    EXPECT_EQ(ws.FRepInfo->MaxSymId, 9);

    TOpenRepertoryResult r = OpenRepertory(ws, 1000);
    ASSERT_TRUE(r.Opened) << (r.Messages.empty() ? "" : r.Messages[0].second.toStdString());
    EXPECT_EQ(r.StatusText, menu[0].Caption);
    EXPECT_GE(ws.FRepInfo->MaxSymId, 1400);
    EXPECT_LE(ws.FRepInfo->MaxSymId, 1600);
    ASSERT_TRUE(ws.FSearchData);
    // Strictly more rows than the highest number: 1500 would need at least 1501.
    EXPECT_GT(ws.FSearchData->RowCount, ws.FRepInfo->MaxSymId);
    // Rubric texts are Slovak with diacritics, in comma-separated levels.
    std::string text = ws.FSearchData->GetRubricText(1);
    // The rubric text is held as code page 1250 bytes and has to go through UTF-8 before it can be
    // compared as a QString.
    EXPECT_EQ(QString::fromUtf8(cp1250::toUtf8(text).c_str()), QString::fromUtf8("Myseľ, úzkosť"));
    EXPECT_EQ(ws.FCategories.size(), 4u);
    EXPECT_TRUE(ws.FRepInfo->NotesAvailable);

    TOpenRepertoryResult e = OpenRepertory(ws, 1001);
    ASSERT_TRUE(e.Opened);
    EXPECT_EQ(e.StatusText, menu[1].Caption);
}

}  // namespace
