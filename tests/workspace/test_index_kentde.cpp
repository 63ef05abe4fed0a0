// The real kent-de repertory imported into a program folder with galvtool, then opened by the
// workspace: every rubric and remedy arrives, and the index gives back the texts.
#include <gtest/gtest.h>
#include "kent_data.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <set>

#include "index_test_util.h"
#include "workspace/core/workspace.h"
#include "workspace/repertory/index_aux.h"
#include "workspace/repertory/repdb_databases.h"
#include "workspace/repertory/repertory_open.h"
#include "workspace/repertory/searchdata.h"

using namespace galv;

namespace {

const QString kKent = galvtest::KentDeFolder();

TEST(KentDe, ImportedAndOpened) {
    if (kKent.isEmpty()) GTEST_SKIP() << "kent-de data not found";
    QTemporaryDir dir;
    QProcess tool;
    tool.start(QStringLiteral(GALV_BIN_DIR "/galvtool"), {"import-text-repertory", kKent, dir.path()});
    ASSERT_TRUE(tool.waitForFinished(120000));
    ASSERT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();
    EXPECT_TRUE(tool.readAllStandardOutput().contains("repertory 1000: 68742 rubrics, 624 remedies"));

    TWorkspace ws;
    ws.AppFolder = dir.path();
    OpenWorkspaceDatabases(ws);
    TOpenRepertoryResult r = OpenRepertory(ws, 1000);
    ASSERT_TRUE(r.Opened) << (r.Messages.empty() ? std::string() : r.Messages.front().second.toStdString());
    ASSERT_TRUE(ws.FSearchData);
    const TRepSearchData& d = *ws.FSearchData;
    EXPECT_EQ(d.RowCount, 68742);
    EXPECT_EQ(ws.FRepInfo->MaxSymId, 68742);

    // Texts come back in the index's lower case with a capital first letter (line n is rubric n),
    // umlauts and inner quotes included.
    EXPECT_EQ(d.GetRubricText(1), "Bauch");
    EXPECT_EQ(d.GetRubricText(2), "Bauch, abszess");
    EXPECT_EQ(d.GetRubricText(46099), indextest::cp("Gemüt, antwortet, eintönig, \" nein\" auf alle fragen"));
    EXPECT_EQ(d.GetRubricText(26561), indextest::cp("Extremitäten, schmerz, reißender, arme, nachmittags"));

    // 624 remedies occur, the first rubric with its 370 entries.
    std::set<int> remedies;
    TSynMMReader reader(ws.FGeneralInfo.SynMMImage);
    TSynMMRecord rec;
    int64_t entries = 0;
    while (reader.Next(rec)) {
        for (int i = 0; i < rec.Count; ++i) remedies.insert(rec.RemId(i));
        entries += rec.Count;
        if (rec.SymId == 1) { EXPECT_EQ(rec.Count, GetRemedyCount(ws.FGeneralInfo.RemedyCountImage, 1)); }
    }
    EXPECT_FALSE(reader.Damaged());
    EXPECT_EQ(remedies.size(), 624u);
    EXPECT_EQ(entries, 624010);
    EXPECT_EQ(GetRemedyCount(ws.FGeneralInfo.RemedyCountImage, 2), 15);

    // The tree table holds every rubric once, except rubric 56477, whose text ends in a comma
    // ("Schlaf, Träume, Katzen, schwarze,") and so has no leaf of its own.
    OpenTreeDatabase(ws);
    ws.TreeQuery.Open("SELECT COUNT(*), COUNT(DISTINCT SymId), SUM(SymId=56477) FROM KLEV WHERE SymId>0");
    EXPECT_EQ(ws.TreeQuery.AsInteger(0), 68741);
    EXPECT_EQ(ws.TreeQuery.AsInteger(1), 68741);
    EXPECT_EQ(ws.TreeQuery.AsInteger(2), 0);
    ws.TreeQuery.Close();
}

}  // namespace
