// Category compensation: coefficients, compensated grade weights, absence shares, the compensated
// evaluation on a small repertory with known statistics, and the category look-up in the database.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <cmath>

#include "evaluation_test_util.h"
#include "storage/base/codepage.h"
#include "storage/db/sqlitedb.h"
#include "workspace/evaluation/compensation.h"

using namespace galv;
using namespace evaltest;

namespace {

const TGradeWeights kWeights{0, 1, 2, 3, 4};

double Curve(double k, double kk, double x) { return std::pow(2000.0, k / (x + kk)); }

TCategoryStatsRec Stats(int avgSym100, int avgPercent, int avgRemCount, int avgScore, int stDev, int symCount) {
    TCategoryStatsRec r;
    r.AvgSymCount100 = avgSym100;
    r.AvgPercent = avgPercent;
    r.AvgRemCount = avgRemCount;
    r.AvgScore = avgScore;
    r.StDevScore = stDev;
    r.SymCount = symCount;
    return r;
}

// ht_remcats image: pairs (count, percent) for C categories x N remedies.
std::string Image(int categories, int remedies, const std::vector<std::tuple<int, int, int, int>>& pairs) {
    std::string img(static_cast<size_t>(categories) * remedies * 8, '\0');
    auto put = [&](size_t off, int32_t v) {
        for (int b = 0; b < 4; ++b) img[off + b] = static_cast<char>((static_cast<uint32_t>(v) >> (8 * b)) & 0xFF);
    };
    for (auto [c, r, count, percent] : pairs) {
        const size_t off = 8 * (static_cast<size_t>(c - 1) * remedies + (r - 1));
        put(off, count);
        put(off + 4, percent);
    }
    return img;
}

TEST(Compensation, ScaleOfTheGradeWeights) {
    struct Case {
        TGradeWeights w;
        int maxGrade;
        int scale;
        double lo, hi;
    };
    const Case cases[] = {
        {{0, 1, 2, 3, 4}, 4, 100, 100, 400},
        {{0, 1, 2, 3, 4}, 3, 100, 100, 300},  // Grade4Weight counts for the lowest weight only
        {{0, 1, 1.5, 2.5, 4}, 4, 100, 100, 400},
        {{0, 0, 2, 3, 4}, 4, 100, 100, 400},   // no positive Grade1Weight: the lowest stays 1
        {{0, 10, 20, 30, 200}, 4, 1, 10, 200},
        {{0, 0, 0, 0, 0}, 4, 100, 100, 100},
    };
    for (const Case& c : cases) {
        const TCompensationScale s = ComputeCompensationScale(c.w, c.maxGrade);
        EXPECT_EQ(s.Scale, c.scale);
        EXPECT_DOUBLE_EQ(s.LowWeight, c.lo);
        EXPECT_DOUBLE_EQ(s.HighWeight, c.hi);
    }
}

TEST(Compensation, CoefficientsPassThroughTheirPoints) {
    const TCompensationScale s = ComputeCompensationScale(kWeights, 4);
    TCategoryStatsRec r = Stats(500, 20, 50, 300, 200, 40);
    ComputeCategoryCoefficients(r, s);
    const double hi = 400, lo = 100, m = 3, sd = 5;
    EXPECT_NEAR(Curve(r.K1, r.K2, 1) - 1, hi, 1e-6);
    EXPECT_NEAR(Curve(r.K1, r.K2, 500) - 1, lo, 1e-6);
    EXPECT_NEAR(Curve(r.K3, r.K4, 1), hi + 1, 1e-6);
    EXPECT_NEAR(Curve(r.K3, r.K4, 20), hi - lo + 1, 1e-6);
    EXPECT_NEAR(Curve(r.K5, r.K6, 1), sd + 1, 1e-9);
    EXPECT_NEAR(Curve(r.K5, r.K6, 50), sd - m + 1, 1e-9);
}

TEST(Compensation, DegenerateStatisticsGiveNoNaN) {
    const TCompensationScale s = ComputeCompensationScale(kWeights, 4);
    const TCategoryStatsRec cases[] = {Stats(500, 20, 50, 0, 200, 40), Stats(500, 20, 50, 0, 0, 0),
                                       Stats(0, 0, 0, 0, 0, 0), Stats(100, 100, 1, 300, -500, 40)};
    for (TCategoryStatsRec r : cases) {
        ComputeCategoryCoefficients(r, s);
        for (double k : {r.K1, r.K2, r.K3, r.K4, r.K5, r.K6}) EXPECT_TRUE(std::isfinite(k));
        TCompensationData data;
        data.Scale = s;
        data.Categories = {r};
        for (int count : {0, 1, 5})
            for (int n : {0, 1, 100}) {
                EXPECT_TRUE(std::isfinite(CategoryCompensationWeight(data, 1, count, 10)));
                EXPECT_TRUE(std::isfinite(CategoryAbsenceWeight(data, 1, count * 100, n)));
            }
    }
    // A single grade weight: flat curves.
    TCategoryStatsRec flat = Stats(500, 20, 50, 300, 200, 40);
    ComputeCategoryCoefficients(flat, ComputeCompensationScale({0, 2, 2, 2, 2}, 4));
    EXPECT_EQ(flat.K1, 0);
    EXPECT_EQ(flat.K6, 0);
    // Lowest weight above the highest (Grade1Weight 0 counts as 1): flat, not NaN.
    TCategoryStatsRec odd = Stats(500, 20, 50, 300, 200, 40);
    ComputeCategoryCoefficients(odd, ComputeCompensationScale({0, 0, 0.5, 0, 0}, 4));
    for (double k : {odd.K1, odd.K2, odd.K3, odd.K4}) EXPECT_EQ(k, 0);
}

TEST(Compensation, WeightsAndBounds) {
    TCompensationData data;
    data.Scale = ComputeCompensationScale(kWeights, 4);
    data.Categories = {Stats(500, 20, 50, 300, 200, 40)};
    ComputeCategoryCoefficients(data.Categories[0], data.Scale);
    // Count 0: the lowest positive grade weight, which never lowers a grade weight.
    EXPECT_DOUBLE_EQ(CategoryCompensationWeight(data, 1, 0, 0), 1.0);
    EXPECT_EQ(CategoryCompensationWeight(data, 1, -1, -1), 0);
    EXPECT_EQ(CategoryCompensationWeight(data, 0, 3, 5), 0);
    EXPECT_EQ(CategoryCompensationWeight(data, 2, 3, 5), 0);
    EXPECT_EQ(CategoryAbsenceWeight(data, 0, 100, 10), 0);
    EXPECT_EQ(CategoryAbsenceWeight(data, 2, 100, 10), 0);
    // Absent remedies with fewer rubrics of the category than the average gain a share; others none.
    EXPECT_GT(CategoryAbsenceWeight(data, 1, 100, 10), 0);
    EXPECT_EQ(CategoryAbsenceWeight(data, 1, 500, 10), 0);
    EXPECT_EQ(CategoryAbsenceWeight(data, 1, 900, 10), 0);

    // Statistics image: remedy numbers and categories outside it give (-1, -1), also when the image is short.
    const std::string img = Image(1, 3, {{1, 2, 4, 30}});
    data.RemCatStatsImage = img;
    data.RowLength = 3;
    auto stats = [&](int rem, int cat) {
        const TCategoryRemedyStats s = GetCategoryRemedyStats(data, rem, cat);
        return std::make_pair(s.Count, s.Percent);
    };
    EXPECT_EQ(stats(2, 1), std::make_pair(4, 30));
    EXPECT_EQ(stats(1, 1), std::make_pair(0, 0));
    EXPECT_EQ(stats(4, 1), std::make_pair(-1, -1));
    EXPECT_EQ(stats(0, 1), std::make_pair(-1, -1));
    EXPECT_EQ(stats(2, 0), std::make_pair(-1, -1));
    EXPECT_EQ(stats(2, 2), std::make_pair(-1, -1));  // beyond the image
    const std::string shortImg = img.substr(0, 12);
    data.RemCatStatsImage = shortImg;
    EXPECT_EQ(stats(2, 1), std::make_pair(-1, -1));
}

// Remedies 1 ... 4, two categories with statistics; rubric 11 and 12 of category 1, 13 without one,
// 14 of category 7, which has no statistics record.
struct CompensatedFixture : ::testing::Test {
    TEvalCatalogue cat = Catalogue({"Sulph.", "Calc.", "Arn.", "Bell."});
    std::string img = Image(2, 4, {{1, 1, 0, 0}, {1, 2, 8, 60}, {1, 3, 1, 60}, {1, 4, 2, 10}, {2, 1, 3, 3}});
    TCompensationData data;
    TEvalDesktop desk;

    void SetUp() override {
        data.Scale = ComputeCompensationScale(kWeights, 4);
        data.Categories = {Stats(500, 20, 50, 300, 200, 40), Stats(200, 10, 20, 200, 100, 30)};
        for (auto& c : data.Categories) ComputeCategoryCoefficients(c, data.Scale);
        data.RemCatStatsImage = img;
        data.RowLength = 4;
        data.RubricCategory = [](int32_t symId, const std::string&) {
            return symId == 11 || symId == 12 ? 1 : symId == 14 ? 7 : 0;
        };
        desk = {Rubric("One", 10, {{1, 1}, {2, 3}}, false, false, 11), Rubric("Two", 5, {{1, 2}, {3, 1}}, false, false, 12),
                Rubric("Three", 10, {{4, 1}}, false, false, 13)};
    }
    TEvalInputs In(bool compensated) {
        TEvalInputs in = Inputs(cat);
        in.GradeWeight = kWeights;
        in.Switches.Compensated = compensated;
        in.Compensation = &data;
        return in;
    }
};

TEST_F(CompensatedFixture, ScoresFollowTheCompensationRules) {
    TEvaluation ev;
    ASSERT_EQ(ev.EvaluateDesktop(desk, In(true)), TEvalOutcome::Ranked);
    auto cw = [&](int count, int pct) { return CategoryCompensationWeight(data, 1, count, pct); };
    auto absence = [&](int x, int n) { return CategoryAbsenceWeight(data, 1, x, n); };
    // Remedy 1: count 0, so its weights stay 1 and 2; in both category rubrics, so no absence share.
    const double s1 = 10 * 1 + 5 * 2;
    // Remedy 2: grade 3 in One (raised when its compensated weight is larger), absent from Two: count 8 - 1 hit.
    const double s2 = 10 * std::max(3.0, cw(8, 60)) + 5 * absence((8 - 1) * 100, 2);
    // Remedy 3: absent from One (count 1 - 1 hit), grade 1 in Two raised to its compensated weight.
    const double s3 = 10 * absence((1 - 1) * 100, 2) + 5 * std::max(1.0, cw(1, 60));
    // Remedy 4: only in the rubric without a category.
    const double s4 = 10;
    ASSERT_GT(cw(1, 60), 1.0);  // the fixture exercises the raise
    ASSERT_GT(absence(0, 2), 0.0);
    EXPECT_DOUBLE_EQ(ev.FindRemedyScore(1)->Score, s1);
    EXPECT_DOUBLE_EQ(ev.FindRemedyScore(2)->Score, s2);
    EXPECT_DOUBLE_EQ(ev.FindRemedyScore(3)->Score, s3);
    EXPECT_DOUBLE_EQ(ev.FindRemedyScore(4)->Score, s4);
    // The category and the remedy statistics are cached on the desktop.
    EXPECT_EQ(desk[0].CatId, 1);
    EXPECT_EQ(desk[2].CatId, 0);
    EXPECT_EQ(desk[0].Remedies[1].CatRemSymCount, 8);
    EXPECT_EQ(desk[0].Remedies[1].CatRemPercent, 60);
    EXPECT_DOUBLE_EQ(desk[1].Remedies[1].CompWeight, cw(1, 60));
}

TEST_F(CompensatedFixture, ForbiddenCompensationEqualsTheUncompensatedResult) {
    TEvaluation plain, forbidden;
    TEvalDesktop d1 = desk, d2 = desk;
    plain.EvaluateDesktop(d1, In(false));
    data.NotAllowed = true;
    forbidden.EvaluateDesktop(d2, In(true));
    EXPECT_EQ(Ranking(forbidden, cat), Ranking(plain, cat));
    EXPECT_DOUBLE_EQ(plain.FindRemedyScore(3)->Score, 5);
}

TEST_F(CompensatedFixture, CategoryWithoutStatisticsAndStrangeNumbersAreIgnored) {
    // Category 7 has no record, remedy 9 is unknown, remedy 4 has no pair in category 2's row.
    desk.push_back(Rubric("Seven", 10, {{1, 1}, {9, 4}}, false, false, 14));
    TEvalDesktop ref = desk;
    ref.back().SymId = 13;  // the same rubric without a category
    TEvaluation a, b;
    a.EvaluateDesktop(desk, In(true));
    b.EvaluateDesktop(ref, In(true));
    EXPECT_EQ(Ranking(a, cat), Ranking(b, cat));
}

TEST(Compensation, GetRubricCategoryFromTheDatabase) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    TDISQLite3Database db((dir.path() + "/rep.db3").toStdString());
    db.CreateDatabase();
    db.Execute(
        "CREATE TABLE SymCategory (SymId INTEGER, CatId INTEGER);"
        "INSERT INTO SymCategory VALUES (5, 3);"
        "CREATE TABLE Categories (CatId INTEGER, CatName TEXT);"
        "INSERT INTO Categories VALUES (2, 'Mind'), (4, 'O''Neil'), (6, '\xC5\xBD" "al\xC3\xBA" "dok');");
    TDISqlite3UniDirQuery q(&db);
    EXPECT_EQ(GetRubricCategory(q, 5, "whatever"), 3);
    EXPECT_EQ(GetRubricCategory(q, 99, "Mind"), 0);
    EXPECT_EQ(GetRubricCategory(q, 0, "Mind, fear, of dark"), 2);
    EXPECT_EQ(GetRubricCategory(q, 0, "  O'Neil , x"), 4);
    EXPECT_EQ(GetRubricCategory(q, -1, "\x8E" "al\xFA" "dok"), 6);
    EXPECT_EQ(GetRubricCategory(q, 0, " Vlastn\xE1 rubrika"), 0);
    EXPECT_FALSE(q.Active());
}

}  // namespace
