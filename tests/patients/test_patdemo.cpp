// The demo patient file: every kind of object, the password, and the same bytes every time.
#include <set>

#include "demo_folder.h"
#include "patdata_fixture.h"
#include "patients/demo/patdemo.h"

using namespace galv;

TEST(PatDemo, HoldsEveryKindOfObjectBehindThePasswordDemo) {
    QTemporaryDir dir;
    galvtest::CopyDemoTo(dir.path());
    const TPatDemoSummary sum = MakeDemoPatientFile(dir.path());
    EXPECT_EQ(sum.Persons, 5);
    const std::string first = VexaServices.LoadFileToString(dir.filePath("patdata.db3"));
    MakeDemoPatientFile(dir.path());
    EXPECT_TRUE(VexaServices.LoadFileToString(dir.filePath("patdata.db3")) == first) << "the same bytes every run";

    TPatData data;
    data.SetAppFolder(dir.path());
    data.Open(dir.filePath("patdata.db3"));
    QString pwd;
    ASSERT_TRUE(data.GetPassword(pwd));
    EXPECT_EQ(pwd, QStringLiteral("demo"));
    std::set<std::pair<int, int>> kinds;  // (format, storage)
    data.Query(QStringLiteral("SELECT ResFormatId, ResLink FROM StateResources"),
               [&](TDISqlite3UniDirQuery& q) { kinds.insert({q.AsInteger(0), q.AsInteger(1)}); });
    for (auto k : std::vector<std::pair<int, int>>{{0, 0}, {1, 0}, {5, 0}, {2, 0}, {7, 0}, {9, 0}, {3, 0}, {10, 0}, {6, 0}, {7, 1}, {1, 2}})
        EXPECT_TRUE(kinds.count(k)) << k.first << "/" << k.second;
    EXPECT_EQ(data.LoadRemediesOfType(0).size(), 40);
    // Potency types C, D, LM and treatments without a remedy row.
    QStringList potencies;
    data.Query(QStringLiteral("SELECT DISTINCT PotencyType FROM TreatmentRemedy ORDER BY 1"),
               [&](TDISqlite3UniDirQuery& q) { potencies << q.AsQString(0); });
    EXPECT_EQ(potencies, (QStringList{"", "C", "D", "LM"}));
    int withoutRemedy = 0;
    data.Query(QStringLiteral("SELECT COUNT(*) FROM TreatmentResources WHERE TreatResId NOT IN (SELECT TreatResId FROM TreatmentRemedy)"),
               [&](TDISqlite3UniDirQuery& q) { withoutRemedy = q.AsInteger(0); });
    EXPECT_EQ(withoutRemedy, 2);
    // The stored case is a case file of repertory 1000 that the main window can read.
    const QString handOver = data.ExtractObjectToTemp(sum.CaseObjectId);
    EXPECT_TRUE(VexaServices.LoadFileToString(handOver).find("<Galvorine") != std::string::npos);
    // Scales rise and fall over a person's year.
    const auto history = data.FillHistoryTree(0);
    ASSERT_EQ(history.size(), 3u);
    EXPECT_GT(history[1].MindChange, 0);
    EXPECT_TRUE(QFile::exists(dir.filePath("FILES/sken.jpg")));
}
