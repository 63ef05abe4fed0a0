// The maintenance rebuilds on the demo repertory: what they write, what they reload, the timing lines,
// and what is left working when a rebuild fails.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include "ground/messages/messages.h"
#include "demo_folder.h"
#include "sql_rows.h"
#include "workspace/maintenance/maintenance.h"
#include "workspace/repertory/index_files.h"
#include "workspace/repertory/searchdata.h"

using namespace galv;

namespace {

// Reads the tree as text rows, four columns of each. The fixed order by LevId is what lets two
// snapshots be compared with ==; without it SQLite may return the same rows in another order.
QStringList KlevRows(TWorkspace& ws) {
    return galvtest::SqlRows(ws.TreeDatabase, "SELECT LevId, ParentId, SymPart, SymId FROM KLEV ORDER BY LevId");
}

// A file that can't be opened gives a marker text instead of an empty array, so a file that was
// not written can't pass for one written empty.
QByteArray FileBytes(const QString& name) {
    QFile f(name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Gives each test its own copy of the demo, which it may rename tables in or delete files from.
// The hooks write into one shared log, so a test checks their order among each other as well as
// their number.
class MaintenanceTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        galvtest::CopyDemoTo(dir.path());
        ASSERT_TRUE(galvtest::OpenWorkspaceAt(ws, dir.path()));
        OpenTreeDatabase(ws);
        // A timing line is logged as row and text, for example "1:Štart".
        hooks.TimingLine = [this](int row, const QString& text) { log << QStringLiteral("%1:%2").arg(row).arg(text); };
        hooks.SearchIndexFreeing = [this] { log << QStringLiteral("freeing"); };
        hooks.SearchIndexLoaded = [this] { log << QStringLiteral("loaded"); };
        hooks.ReloadRepTree = [this] { log << QStringLiteral("tree"); };
        int64_t now = 0;
        // The lambda keeps its own counter: the first reading is 1250, the second 2500, so a step
        // timed by two readings shows 1.25.
        hooks.Clock = [now]() mutable { return now += 1250; };  // every step takes 1.25 s
    }

    // Declared before the workspace so that it is destroyed after it: the databases are gone
    // before their folder is removed.
    QTemporaryDir dir;
    TWorkspace ws;
    TMaintenanceHooks hooks;
    QStringList log;
};

// Hundredths are rounded, not cut: 1234 ms gives 1,23 and 61005 ms gives 61,01. Seconds run on
// past 60 without turning into minutes.
TEST(TimingText, SecondsWithTwoDecimalsInTheGivenSeparator) {
    struct Case {
        int64_t ms;
        const char* point;
        const char* text;
    } cases[] = {{0, ".", "Čas: 0.00 sek."}, {1234, ",", "Čas: 1,23 sek."}, {61005, ",", "Čas: 61,01 sek."}};
    for (const Case& c : cases)
        EXPECT_EQ(TimingText(c.ms, QString::fromUtf8(c.point)), QString::fromUtf8(c.text)) << c.ms;
}

TEST_F(MaintenanceTest, TreeRebuildOfTheDemoGivesTheSameTreeAndReopensIt) {
    const QStringList before = KlevRows(ws);
    // Two empty lists would compare equal too; this makes sure there is a tree to compare.
    ASSERT_GT(before.size(), 1000);
    RebuildSymptomTree(ws, hooks);
    EXPECT_TRUE(ws.TreeDatabase.Connected());
    EXPECT_EQ(KlevRows(ws), before);
    EXPECT_EQ(log, QStringList{QStringLiteral("tree")});
}

// One changed rubric name makes the rebuild throw. The old rows must still be readable through the
// same connection, and the tree hook runs once even on this path, so the display is reloaded after
// a failure as well.
TEST_F(MaintenanceTest, FailedTreeRebuildKeepsAndReopensThePreviousTree) {
    const QStringList before = KlevRows(ws);
    ws.MainRepDatabase.Execute("UPDATE SymptomsSVK SET SymName='Hlava_bolest' WHERE SymId=5");
    try {
        RebuildSymptomTree(ws, hooks);
        FAIL() << "no error";
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "Unexpected error ocurred.");
    }
    ASSERT_TRUE(ws.TreeDatabase.Connected());
    EXPECT_EQ(KlevRows(ws), before);
    EXPECT_EQ(log, QStringList{QStringLiteral("tree")});
}

// The repertory id alone decides here: with 2000 the command throws its message, and the tree
// stays readable and unchanged.
TEST_F(MaintenanceTest, TreeRebuildRefusesAUserStructure) {
    const QStringList before = KlevRows(ws);
    ws.FRepInfo->RepId = 2000;
    try {
        RebuildSymptomTree(ws, hooks);
        FAIL() << "no error";
    } catch (const std::exception& e) {
        EXPECT_EQ(QString::fromUtf8(e.what()), Msg(MsgId::TreeRebuildBuiltInOnly));
    }
    EXPECT_EQ(KlevRows(ws), before);
}

TEST_F(MaintenanceTest, ReindexAllWritesTheSameFilesWithTimingLinesAndReloads) {
    const TIndexFileNames n = IndexFileNamesOf(*ws.FRepInfo);
    const QString files[] = {n.WordList, n.PlainWordList, n.WordIndex, n.SymptomsList,
                             n.SymptomsIndex, n.RemedyCount, n.RemCatStats, n.SynMM};
    std::vector<QByteArray> before;
    for (const QString& f : files) {
        before.push_back(FileBytes(f));
        // The files are removed so that equal bytes afterwards can only come from a new write.
        QFile::remove(f);
    }
    const int rows = ws.FSearchData->RowCount;
    const std::string counts = ws.FGeneralInfo.RemedyCountImage;
    // Emptied for the same reason: the old image can return only if the command loads it again.
    ws.FGeneralInfo.RemedyCountImage.clear();

    ReindexAll(ws, hooks);

    for (size_t i = 0; i < before.size(); ++i) EXPECT_EQ(FileBytes(files[i]), before[i]) << files[i].toStdString();
    ASSERT_TRUE(ws.FSearchData);
    EXPECT_EQ(ws.FSearchData->RowCount, rows);
    EXPECT_EQ(ws.FGeneralInfo.RemedyCountImage, counts);
    // Word index, remedy counts and the empty remedies-per-rubric frame each show their two lines.
    const QStringList frame{QStringLiteral("1:Štart"), QStringLiteral("2:Čas: 1.25 sek.")};
    // The search index is freed before its timing starts and loaded after its second line, ahead
    // of the remedy counts.
    EXPECT_EQ(log, QStringList{QStringLiteral("freeing")} + frame + QStringList{QStringLiteral("loaded")} + frame + frame);
}

// With its source table renamed the rebuild fails after the start line. There is no "2:" line, but
// "loaded" still follows, so the freed search data is back in memory.
TEST_F(MaintenanceTest, FailedWordIndexRebuildKeepsAndReloadsThePreviousIndex) {
    const int rows = ws.FSearchData->RowCount;
    const QByteArray list = FileBytes(IndexFileNamesOf(*ws.FRepInfo).SymptomsList);
    ws.MainRepDatabase.Execute("ALTER TABLE SymptomsSVK RENAME TO Gone");
    EXPECT_ANY_THROW(RebuildWordIndex(ws, hooks));
    ASSERT_TRUE(ws.FSearchData);
    EXPECT_EQ(ws.FSearchData->RowCount, rows);
    EXPECT_EQ(FileBytes(IndexFileNamesOf(*ws.FRepInfo).SymptomsList), list);
    EXPECT_EQ(log, (QStringList{QStringLiteral("freeing"), QStringLiteral("1:Štart"), QStringLiteral("loaded")}));
}

// The commands share one signature, so a loop can call them by pointer. The empty log shows that
// they refuse before the first hook runs, with the search index not yet freed.
TEST_F(MaintenanceTest, EveryCommandNeedsAnOpenRepertory) {
    ws.FRepInfo.reset();
    for (auto* command : {&RebuildWordIndex, &RebuildRemedyCountIndex, &RebuildNotesIndex, &RebuildRemCatStatsIndex,
                          &RebuildSynMMIndex, &RebuildRemediesPerSymptom, &ReindexAll, &RebuildSymptomTree}) {
        EXPECT_ANY_THROW(command(ws, hooks));
    }
    EXPECT_TRUE(log.isEmpty());
}

}  // namespace
