// galvtool make-bench: a small synthetic repertory opens in the workspace with every index file, and
// the same arguments give the same files.
#include <gtest/gtest.h>

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include "index_test_util.h"
#include "workspace/core/workspace.h"
#include "workspace/repertory/index_aux.h"
#include "workspace/repertory/repdb_databases.h"
#include "workspace/repertory/repertory_open.h"
#include "workspace/repertory/searchdata.h"

using namespace galv;

namespace {

void makeBench(const QString& dir, const QStringList& extra = {}) {
    QProcess tool;
    tool.start(QStringLiteral(GALV_BIN_DIR "/galvtool"), QStringList{"make-bench", dir, "--rubrics", "3000"} + extra);
    ASSERT_TRUE(tool.waitForFinished(120000));
    ASSERT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();
}

TEST(BenchData, OpensWithEveryIndexAndIsDeterministic) {
    QTemporaryDir a, b;
    makeBench(a.path());
    makeBench(b.path());
    const QStringList files = QDir(a.path() + "/Data").entryList({"ht_*.idx"}, QDir::Files);
    EXPECT_EQ(files.size(), 10);  // the nine and the stored display order of the search
    for (const QString& f : files)
        EXPECT_EQ(indextest::readBytes(a.path() + "/Data/" + f), indextest::readBytes(b.path() + "/Data/" + f))
            << f.toStdString();

    TWorkspace ws;
    ws.AppFolder = a.path();
    OpenWorkspaceDatabases(ws);
    std::vector<QString> messages;
    TRepertoryHooks hooks;
    hooks.ShowMessage = [&](TRepMessageKind, const QString& text) { messages.push_back(text); };
    TOpenRepertoryResult r = OpenRepertory(ws, 1000, hooks);
    ASSERT_TRUE(r.Opened);
    EXPECT_TRUE(messages.empty());  // also: the category statistics file fits
    EXPECT_EQ(ws.FRepInfo->MaxSymId, 3000);
    EXPECT_GT(ws.FSearchData->RowCount, 3000);  // some rubrics have a second phrase
    EXPECT_TRUE(ws.FRepInfo->NotesAvailable);
    EXPECT_TRUE(ws.FSearchData->StoredOrder.Valid());
    EXPECT_FALSE(ws.FCategories.empty());
    // Every rubric has remedies, a few of them very many.
    int most = 0;
    for (int s = 1; s <= 3000; ++s) {
        const int n = GetRemedyCount(ws.FGeneralInfo.RemedyCountImage, s);
        EXPECT_GT(n, 0) << s;
        most = std::max(most, n);
    }
    EXPECT_GT(most, 500);

    // An existing program folder is never overwritten.
    QProcess tool;
    tool.start(QStringLiteral(GALV_BIN_DIR "/galvtool"), {"make-bench", a.path(), "--rubrics", "10"});
    ASSERT_TRUE(tool.waitForFinished(60000));
    EXPECT_NE(tool.exitCode(), 0);
}

}  // namespace
