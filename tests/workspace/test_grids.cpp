// Contents of the result, analysis and family grids after an evaluation.
#include <gtest/gtest.h>

#include "evaluation_test_util.h"
#include "workspace/evaluation/grids.h"

using namespace galv;
using namespace evaltest;

namespace {

const QString kComma = QStringLiteral(",");
const std::array<int, 5> kColors{0, 0xFFFFC6, 0xA6FFFF, 0x77FFBB, 0x0080FF};

TEST(GridText, ScoreWithOneDecimal) {
    struct Case {
        double score;
        const char* comma;
        const char* point;
    };
    // Halves go up in decimal terms: 0.25 gives 0,3, and 0.35 gives 0,4 although its binary value
    // lies just below 0.35. No thousands separator is put in.
    const Case cases[] = {
        {74.0, "74,0", "74.0"}, {37.0, "37,0", "37.0"}, {0.25, "0,3", "0.3"},   {0.35, "0,4", "0.4"},
        {12.04, "12,0", "12.0"}, {99.95, "100,0", "100.0"}, {0.04, "0,0", "0.0"}, {1234567.85, "1234567,9", "1234567.9"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FormatScore(c.score, kComma), QString::fromLatin1(c.comma)) << c.score;
        EXPECT_EQ(FormatScore(c.score, QStringLiteral(".")), QString::fromLatin1(c.point)) << c.score;
    }
}

TEST(GridText, PercentageHalvesToEven) {
    // Percentages round differently from FormatScore, where halves go up: 62.5 falls to 62 but
    // 87.5 rises to 88. A top score of 0 gives 0 instead of a division by zero.
    EXPECT_EQ(PercentOfTop(5, 8), 62);  // 62.5
    EXPECT_EQ(PercentOfTop(7, 8), 88);  // 87.5
    EXPECT_EQ(PercentOfTop(37, 74), 50);
    EXPECT_EQ(PercentOfTop(74, 74), 100);
    EXPECT_EQ(PercentOfTop(3, 0), 0);
}

struct GridsFixture : ::testing::Test {
    TEvalCatalogue cat = Catalogue({"Sulph.", "Calc.", "Arn."}, {1});
    // Sulph. 62 (polychrest), Calc. 37, Arn. filtered out by the negative filter.
    TEvalDesktop desk{Rubric("Mind, fear", 10, {{1, 4}, {2, 2}}), Rubric("Head, pain", 22, {{1, 1}, {2, 1}}, true),
                      Rubric("Neg", 0, {{3, 1}}, false, true), Rubric("Arn only", 10, {{3, 3}})};
    TEvaluation ev;
    void SetUp() override {
        TEvalInputs in = Inputs(cat);
        // The index is the grade, and a score adds rubric weight times grade weight: Sulph. gets
        // 10 * 4 + 22 * 1 = 62, Calc. 10 * 1.5 + 22 * 1 = 37.
        in.GradeWeight = {0, 1, 1.5, 2.5, 4};
        ASSERT_EQ(ev.EvaluateDesktop(desk, in), TEvalOutcome::Ranked);
    }
};

TEST_F(GridsFixture, ResultGrid) {
    const TGridContent g = ResultGridContent(ev, cat, kComma);
    ASSERT_EQ(g.RowCount, 3);
    ASSERT_EQ(g.ColCount, 3);
    EXPECT_EQ(g.Cell(0, 0).Text, QString::fromUtf8("Názov"));
    EXPECT_EQ(g.Cell(0, 1).Text, QStringLiteral("Hodnota"));
    EXPECT_EQ(g.Cell(0, 2).Text, QStringLiteral("Percento"));
    EXPECT_TRUE(g.Cell(0, 0).Bold);
    EXPECT_EQ(g.Columns[0].Width, 55);
    EXPECT_EQ(g.Columns[2].Width, 90);

    EXPECT_EQ(g.Cell(1, 0).Text, QStringLiteral("Sulph."));
    EXPECT_TRUE(g.Cell(1, 0).Bold);  // polychrest
    // Object carries the remedy id, so a row can be traced back to its remedy whatever the order
    // of the results.
    EXPECT_EQ(g.Cell(1, 0).Object, 1);
    EXPECT_EQ(g.Cell(1, 1).Text, QStringLiteral("62,0"));
    EXPECT_TRUE(g.Cell(1, 2).Progress);
    // The bar is relative to the best score, 62, so the first remedy fills it.
    EXPECT_EQ(g.Cell(1, 2).ProgressValue, 100);
    EXPECT_EQ(g.Cell(2, 0).Text, QStringLiteral("Calc."));
    EXPECT_FALSE(g.Cell(2, 0).Bold);
    EXPECT_EQ(g.Cell(2, 1).Text, QStringLiteral("37,0"));
    EXPECT_EQ(g.Cell(2, 2).ProgressValue, 60);  // 59.67

    // The full name is offered over the abbreviation, not over the score.
    EXPECT_EQ(ResultGridHint(g, 2, 0, cat), QStringLiteral("Calc. full"));
    EXPECT_EQ(ResultGridHint(g, 2, 1, cat), QString());
    // The header and empty rows open no remedy popup.
    EXPECT_EQ(ResultGridRemedy(g, 0), -1);
    EXPECT_EQ(ResultGridRemedy(g, 2), 2);
    EXPECT_EQ(ResultGridRemedy(ClearedResultGrid(5), 3), -1);
}

TEST_F(GridsFixture, AnalysisGrid) {
    const TGridContent g = AnalysisGridContent(ev, desk, cat, kComma);
    // Header, three rubric rows (the negative filter has none), two footer rows; two remedy columns.
    ASSERT_EQ(g.RowCount, 6);
    ASSERT_EQ(g.ColCount, 4);
    EXPECT_EQ(g.FixedCols, 2);
    EXPECT_EQ(g.FooterRows, 2);
    EXPECT_EQ(g.Cell(0, 0).Text, QStringLiteral(" Rubrika"));
    EXPECT_EQ(g.Cell(0, 1).Text, QString::fromUtf8("Váha"));
    EXPECT_EQ(g.Cell(0, 2).Text, QStringLiteral("Sulph."));
    EXPECT_EQ(g.Cell(0, 3).Text, QStringLiteral("Calc."));
    // Rows by name: Arn only, Head (positive filter, bold), Mind.
    EXPECT_EQ(g.Cell(1, 0).Text, QStringLiteral(" Arn only"));
    EXPECT_EQ(g.Cell(2, 0).Text, QStringLiteral(" Head, pain"));
    EXPECT_TRUE(g.Cell(2, 0).Bold);
    EXPECT_FALSE(g.Cell(3, 0).Bold);
    EXPECT_EQ(g.Cell(3, 0).FontSize, 9);
    EXPECT_EQ(g.Cell(2, 1).Text, QStringLiteral("22"));
    // Cells show the grade from the rubric, not its weight: Calc. has 2 here although it counts
    // 1.5.
    EXPECT_EQ(g.Cell(3, 2).Text, QStringLiteral("4"));
    EXPECT_EQ(g.Cell(3, 3).Text, QStringLiteral("2"));
    // A remedy absent from a rubric: empty and uncoloured.
    EXPECT_EQ(g.Cell(1, 2).Text, QString());
    // The palette has an entry 0, but a blank cell takes the window colour instead.
    EXPECT_EQ(AnalysisCellColor(g, 1, 2, kColors), kWindowColor);
    // The grade picks the entry of kColors: 4 gives the last colour, 2 the third. The 10 in the
    // weight column must not be looked up this way, as it lies past the end of the array.
    EXPECT_EQ(AnalysisCellColor(g, 3, 2, kColors), 0x0080FF);
    EXPECT_EQ(AnalysisCellColor(g, 3, 3, kColors), 0xA6FFFF);
    EXPECT_EQ(AnalysisCellColor(g, 3, 1, kColors), kWindowColor);  // weight column
    // Footers: score and percentage per remedy, labels merged over the two fixed columns.
    EXPECT_EQ(g.Cell(4, 0).Text, QStringLiteral(" Hodnota"));
    EXPECT_EQ(g.Cell(5, 0).Text, QStringLiteral(" Percento"));
    EXPECT_EQ(g.Cell(4, 2).Text, QStringLiteral("62,0"));
    EXPECT_EQ(g.Cell(4, 3).Text, QStringLiteral("37,0"));
    EXPECT_EQ(g.Cell(5, 3).Text, QStringLiteral("60"));
    // The 60 in the footer is no grade either, so it must not reach the palette.
    EXPECT_EQ(AnalysisCellColor(g, 5, 3, kColors), kWindowColor);
    ASSERT_EQ(g.Spans.size(), 2u);
    EXPECT_EQ(g.Spans[0].ColSpan, 2);
    // Hints and the cells that open a remedy.
    EXPECT_EQ(AnalysisGridHint(g, 0, 3, cat), QStringLiteral("Calc. full"));
    EXPECT_EQ(AnalysisGridHint(g, 0, 1, cat), QString());
    // The hint of a rubric is the cell's text unchanged, leading blank included.
    EXPECT_EQ(AnalysisGridHint(g, 2, 0, cat), QStringLiteral(" Head, pain"));
    EXPECT_EQ(AnalysisGridHint(g, 2, 2, cat), QString());
    // A header cell over a remedy column opens that remedy; the weight header and a cell in a
    // rubric row give -1.
    EXPECT_EQ(AnalysisGridRemedy(g, 0, 2), 1);
    EXPECT_EQ(AnalysisGridRemedy(g, 0, 1), -1);
    EXPECT_EQ(AnalysisGridRemedy(g, 1, 2), -1);
}

TEST(Grids, NothingLeftClearsEveryGrid) {
    // The message stands in the first row under the usual headers, where the best remedy would be.
    const TGridContent r = NoRemedyResultGrid();
    EXPECT_EQ(r.Cell(1, 0).Text, QString::fromUtf8("Žiadne lieky nevyhovujú zadaným kritériám."));
    EXPECT_EQ(r.Cell(0, 1).Text, QStringLiteral("Hodnota"));
    const TGridContent a = ClearedAnalysisGrid();
    EXPECT_EQ(a.RowCount, 1);
    EXPECT_EQ(a.Cell(0, 0).Text, QStringLiteral(" Rubrika"));
    // An empty family list still gives a blank row below the header, unlike the cleared analysis
    // grid, which has the header alone.
    const TGridContent f = FamilyGridContent({}, kComma);
    EXPECT_EQ(f.RowCount, 2);
    EXPECT_EQ(f.Cell(1, 0).Text, QString());
    EXPECT_EQ(f.Cell(0, 0).Text, QString::fromUtf8("Skupina"));
}

TEST(Grids, FamilyGrid) {
    TRepFamRec a, b;
    a.FamId = 7;
    a.Name = "Compositae";
    a.Value = 40;
    a.Count = 3;
    b.FamId = 3;
    // The literal is split because a hex escape takes in all the hex digits that follow it: joined
    // up, it would swallow the c, e, a and e.
    b.Name = "Solan\xE1" "ceae";  // code page 1250
    b.Value = 25;
    b.Count = 2;
    const TGridContent g = FamilyGridContent({a, b}, kComma);
    ASSERT_EQ(g.RowCount, 3);
    EXPECT_EQ(g.Columns[0].Width, 400);
    EXPECT_EQ(g.Cell(1, 0).Text, QStringLiteral("Compositae (3)"));
    // Object holds the family id here, where the result grid holds a remedy id.
    EXPECT_EQ(g.Cell(1, 0).Object, 7);
    EXPECT_EQ(g.Cell(1, 1).Text, QStringLiteral("40,0"));
    EXPECT_EQ(g.Cell(1, 2).ProgressValue, 100);
    EXPECT_EQ(g.Cell(2, 0).Text, QString::fromUtf8("Solanáceae (2)"));
    // 25 of 40 falls exactly on a half, so this also checks the rounding to the even number.
    EXPECT_EQ(g.Cell(2, 2).ProgressValue, 62);  // 62.5
}

}  // namespace
