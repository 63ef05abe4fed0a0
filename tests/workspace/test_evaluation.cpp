// Ranking of the remedies of a desktop: grade weights, filters, polychrests, tie order, rubric order.
#include <gtest/gtest.h>

#include "evaluation_test_util.h"

using namespace galv;
using namespace evaltest;

namespace {

// Sulph. first so that number order and abbreviation order disagree.
const TEvalCatalogue kCat = Catalogue({"Sulph.", "Calc.", "Arn.", "Bell.", "Lyc."}, {5});

// One grade with the switch on or off, and the score that a rubric of weight 10 should give for
// it.
struct GradeCase {
    int grade;
    bool useGradeWeights;
    double expected;  // score of the remedy; 0 means it is dropped
};

class GradeWeightTest : public ::testing::TestWithParam<GradeCase> {};

TEST_P(GradeWeightTest, OneRubricOfWeightTen) {
    const GradeCase c = GetParam();
    // Remedy 2 with grade 1 is there to keep the ranking from being empty. Without it the cases
    // that drop remedy 1 would end in NothingLeft and fail the outcome check.
    TEvalDesktop desk{Rubric("Rubric", 10, {{1, c.grade}, {2, 1}})};
    TEvalSwitches sw;
    sw.UseGradeWeights = c.useGradeWeights;
    TEvaluation ev;
    ASSERT_EQ(ev.EvaluateDesktop(desk, Inputs(kCat, sw)), TEvalOutcome::Ranked);
    const TRepRemedyRec* r = ev.FindRemedyScore(1);
    // A score of 0 never shows up as a record: grade 0 gives 10 * 0 = 0 and the remedy is dropped.
    // With the switch off the grade is not looked at, so the same remedy gets 10.
    if (c.expected == 0) {
        EXPECT_EQ(r, nullptr);
    } else {
        ASSERT_NE(r, nullptr);
        EXPECT_DOUBLE_EQ(r->Score, c.expected);
    }
}

// Grade weights 1, 1.5, 2.5, 4; grades outside 1 ... 4 count as their own number.
INSTANTIATE_TEST_SUITE_P(Grades, GradeWeightTest,
                         ::testing::Values(GradeCase{1, true, 10}, GradeCase{2, true, 15}, GradeCase{3, true, 25},
                                           GradeCase{4, true, 40}, GradeCase{0, true, 0}, GradeCase{5, true, 50},
                                           GradeCase{3, false, 10}, GradeCase{0, false, 10},
                                           GradeCase{5, false, 10}));

TEST(Evaluation, SumsWeightTimesGradeWeightOverRubrics) {
    // Sulph. gets 10 * 2.5 + 5 * 1.5 = 32.5, Arn. 5 * 4 = 20 and Calc. 10 * 1 = 10. The remedies
    // are given by number, which counts from 1 in the catalogue above.
    TEvalDesktop desk{Rubric("One", 10, {{1, 3}, {2, 1}}), Rubric("Two", 5, {{1, 2}, {3, 4}})};
    TEvaluation ev;
    ASSERT_EQ(ev.EvaluateDesktop(desk, Inputs(kCat)), TEvalOutcome::Ranked);
    using R = std::vector<std::pair<std::string, double>>;
    EXPECT_EQ(Ranking(ev, kCat), (R{{"Sulph.", 32.5}, {"Arn.", 20}, {"Calc.", 10}}));
    EXPECT_EQ(ev.RubricCount, 2);
    EXPECT_EQ(ev.FPopupRemedy, -1);
}

// One desktop and the names that should survive its filters, with the switch for polychrests kept
// apart because it belongs to the evaluation and not to a rubric.
struct FilterCase {
    const char* name;
    TEvalDesktop desk;
    bool filterPolychrests;
    std::vector<std::string> expected;  // best first
};

class FilterTest : public ::testing::TestWithParam<FilterCase> {};

TEST_P(FilterTest, Survivors) {
    // A copy, so the evaluation works on a desktop of its own and the parameter stays as it was
    // written.
    FilterCase c = GetParam();
    TEvalSwitches sw;
    sw.FilterPolychrests = c.filterPolychrests;
    TEvaluation ev;
    ev.EvaluateDesktop(c.desk, Inputs(kCat, sw));
    EXPECT_EQ(Names(ev, kCat), c.expected) << c.name;
}

// A remedy must be in every positive filter and in no negative one, and its score must be above 0.
// Being in a filter is not enough by itself, which is why most filters of weight 0 stand beside a
// rubric of weight 10. For the overlapping families, remedy 1 is listed twice in a single filter;
// it has to count as held by one filter, or a comparison with the number of filters would throw it
// out. Remedy 5 is the only polychrest of the catalogue.
INSTANTIATE_TEST_SUITE_P(
    Filters, FilterTest,
    ::testing::Values(
        // Only the remedy held by both positive filters stays, whatever the others score.
        FilterCase{"two positive filters",
                   {Rubric("F1", 0, {{1, 1}, {2, 1}}, true), Rubric("F2", 0, {{1, 1}, {3, 1}}, true),
                    Rubric("R", 10, {{1, 1}, {2, 4}, {3, 4}, {4, 4}})},
                   false,
                   {"Sulph."}},
        FilterCase{"no positive filter",
                   {Rubric("R", 10, {{1, 1}, {2, 4}, {3, 4}})},
                   false,
                   {"Arn.", "Calc.", "Sulph."}},
        FilterCase{"negative filter drops the best",
                   {Rubric("R", 10, {{2, 4}, {1, 1}}), Rubric("N", 0, {{2, 1}}, false, true)},
                   false,
                   {"Sulph."}},
        FilterCase{"only in a rubric of weight 0",
                   {Rubric("Zero", 0, {{1, 4}}), Rubric("R", 10, {{2, 1}})},
                   false,
                   {"Calc."}},
        // A positive filter with a weight adds it like any rubric.
        FilterCase{"weighted positive filter",
                   {Rubric("F", 10, {{1, 2}}, true), Rubric("R", 10, {{1, 1}, {2, 4}})},
                   false,
                   {"Sulph."}},
        // Remedy 1 belongs to two of the families the filter was made of: it is listed twice.
        FilterCase{"overlapping families in a positive filter",
                   {Rubric("Family", 0, {{1, 1}, {2, 1}, {1, 1}}, true, false, 0),
                    Rubric("R", 10, {{1, 1}, {2, 1}, {3, 1}})},
                   false,
                   {"Calc.", "Sulph."}},
        FilterCase{"polychrests kept", {Rubric("R", 10, {{5, 4}, {1, 1}})}, false, {"Lyc.", "Sulph."}},
        FilterCase{"polychrests dropped", {Rubric("R", 10, {{5, 4}, {1, 1}})}, true, {"Sulph."}},
        // Remedy numbers that the catalogue does not know are ignored.
        FilterCase{"unknown remedy numbers", {Rubric("R", 10, {{-1, 4}, {0, 4}, {99, 4}, {1, 1}})}, false, {"Sulph."}}));

TEST(Evaluation, DuplicateChildCountsOnceInTheScore) {
    // Remedy 1 appears twice in the same rubric and must still get 10, not 20.
    TEvalDesktop desk{Rubric("R", 10, {{1, 1}, {1, 1}, {2, 1}})};
    TEvaluation ev;
    ev.EvaluateDesktop(desk, Inputs(kCat));
    ASSERT_NE(ev.FindRemedyScore(1), nullptr);
    EXPECT_DOUBLE_EQ(ev.FindRemedyScore(1)->Score, 10);
}

// The desktops differ in where the tied remedies land, as a tie at either end of the list is the
// easiest to miss.
struct TieCase {
    const char* name;
    TEvalDesktop desk;
    std::vector<std::string> expected;
};

class TieTest : public ::testing::TestWithParam<TieCase> {};

TEST_P(TieTest, EqualScoresInAbbreviationOrder) {
    TieCase c = GetParam();
    TEvaluation ev;
    ev.EvaluateDesktop(c.desk, Inputs(kCat));
    EXPECT_EQ(Names(ev, kCat), c.expected) << c.name;
}

// All grades are 1, so a score is simply the weight of the rubric. Sulph. is number 1 and Calc.
// number 2, yet Calc. is expected first in each tie; an order by number would fail. In the last
// case all five share the score 7 and the abbreviations alone decide.
INSTANTIATE_TEST_SUITE_P(
    Ties, TieTest,
    ::testing::Values(TieCase{"two share the top", {Rubric("R", 12, {{1, 1}, {2, 1}}), Rubric("S", 5, {{3, 1}})},
                              {"Calc.", "Sulph.", "Arn."}},
                      TieCase{"in the middle",
                              {Rubric("R", 12, {{1, 1}, {2, 1}}), Rubric("S", 5, {{3, 1}}), Rubric("T", 20, {{4, 1}})},
                              {"Bell.", "Calc.", "Sulph.", "Arn."}},
                      TieCase{"at the bottom",
                              {Rubric("R", 12, {{1, 1}, {2, 1}}), Rubric("S", 20, {{3, 1}})},
                              {"Arn.", "Calc.", "Sulph."}},
                      TieCase{"all equal",
                              {Rubric("R", 7, {{1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 1}})},
                              {"Arn.", "Bell.", "Calc.", "Lyc.", "Sulph."}}));

TEST(Evaluation, TieOrderIsOrdinalByteOrder) {
    // Upper case before lower case, and code page 1250 letters after ASCII.
    const TEvalCatalogue cat = Catalogue({"calc.", "Calc.", "\x8A" "ep.", "Sep."});
    TEvalDesktop desk{Rubric("R", 3, {{1, 1}, {2, 1}, {3, 1}, {4, 1}})};
    TEvaluation ev;
    ev.EvaluateDesktop(desk, Inputs(cat));
    // The first bytes are 0x43, 0x53, 0x63 and 0x8A. They have to be compared as unsigned values,
    // or 0x8A would turn negative and come first. The literal is split after the escape because
    // the following e is a hexadecimal digit and would be read as part of it.
    EXPECT_EQ(Names(ev, cat), (std::vector<std::string>{"Calc.", "Sep.", "calc.", "\x8A" "ep."}));
}

TEST(Evaluation, EmptyDesktopAndNothingLeft) {
    // One object serves both halves, so the second result also has to replace what the first left
    // behind.
    TEvaluation ev;
    TEvalDesktop empty;
    EXPECT_EQ(ev.EvaluateDesktop(empty, Inputs(kCat)), TEvalOutcome::NoRubrics);
    EXPECT_EQ(ev.FRemedyScores.size(), 5u);  // reset: one record per remedy

    // Remedy 1 scores 10 and is then removed by the negative filter. This outcome differs from an
    // empty desktop in its records as well: here the list is empty, there it holds one record for
    // each of the five remedies.
    TEvalDesktop desk{Rubric("R", 10, {{1, 1}}), Rubric("N", 0, {{1, 1}}, false, true)};
    EXPECT_EQ(ev.EvaluateDesktop(desk, Inputs(kCat)), TEvalOutcome::NothingLeft);
    EXPECT_TRUE(ev.FRemedyScores.empty());
    EXPECT_EQ(ev.FindRemedyScore(1), nullptr);
}

TEST(Evaluation, SortScoresByValueAscending) {
    std::vector<TRepRemedyRec> s;
    // The values include two pairs of equals, 3 and 9, and a fraction that would be lost if scores
    // were compared as whole numbers.
    const double values[] = {5, 1, 9, 3, 3, 7, 0.5, 9, 2};
    for (double v : values) {
        TRepRemedyRec r;
        r.Score = v;
        s.push_back(r);
    }
    // Both bounds are inclusive, so the last one is the size less 1, that is 8 for these nine
    // values.
    SortScoresByValue(s, 0, static_cast<int32_t>(s.size()) - 1);
    for (size_t i = 1; i < s.size(); ++i) EXPECT_LE(s[i - 1].Score, s[i].Score);
}

TEST(Evaluation, CompareText) {
    // Only the sign of the result counts. A shorter text that begins the longer one comes first,
    // as with "ab" and "abc" below.
    EXPECT_LT(CompareText("abc", "ABD"), 0);
    EXPECT_EQ(CompareText("Rubric", "rUBRIC"), 0);
    EXPECT_LT(CompareText("ab", "abc"), 0);
    EXPECT_GT(CompareText("b", "A"), 0);
    // Only ASCII letters are folded: Š (0x8A) and š (0x9A) stay apart, by byte value.
    EXPECT_LT(CompareText("\x8A", "\x9A"), 0);
    // Byte 0x8E is above every ASCII letter, so a name starting with Ž follows even "zebra". This
    // is not the order of a Slovak dictionary.
    EXPECT_GT(CompareText("\x8E" "aba", "zebra"), 0);
}

TEST(Evaluation, AnalysisRubricOrderInBothSortModes) {
    // The desktop is deliberately out of order in both modes, and its negative filter has weight
    // 10 to show that even a heavy one is left out of the order.
    TEvalDesktop desk{Rubric("b rubric", 5, {{1, 1}}), Rubric("A rubric", 10, {{1, 1}}),
                      Rubric("neg", 10, {{2, 1}}, false, true), Rubric("a rubric2", 5, {{1, 1}}),
                      Rubric("\x8E" "aba", 10, {{1, 1}})};
    auto order = [&](int mode) {
        TEvaluation ev;
        TEvalInputs in = Inputs(kCat);
        in.RubricSortMode = mode;
        EXPECT_EQ(ev.EvaluateDesktop(desk, in), TEvalOutcome::Ranked);
        std::vector<std::string> names;
        // FRubricOrder holds indexes into the desktop and not copies, so it is only good as long
        // as the desktop keeps its order.
        for (int32_t i : ev.FRubricOrder) names.push_back(desk[i].SymName);
        return names;
    };
    EXPECT_EQ(order(0), (std::vector<std::string>{"A rubric", "a rubric2", "b rubric", "\x8E" "aba"}));
    // Mode 1 puts the two rubrics of weight 10 before the two of weight 5 and falls back on the
    // name within each pair. Mode 0 above uses the name alone.
    EXPECT_EQ(order(1), (std::vector<std::string>{"A rubric", "\x8E" "aba", "a rubric2", "b rubric"}));
}

TEST(Evaluation, EveryEvaluationStartsAfresh) {
    TEvaluation ev;
    TEvalDesktop first{Rubric("R", 10, {{1, 4}, {2, 1}})};
    ev.EvaluateDesktop(first, Inputs(kCat));
    TEvalDesktop second{Rubric("S", 3, {{3, 1}})};
    // If scores were carried over, Sulph. and Calc. from the first desktop would still be listed.
    // Only Arn. with 3 * 1 = 3 may remain.
    ev.EvaluateDesktop(second, Inputs(kCat));
    using R = std::vector<std::pair<std::string, double>>;
    EXPECT_EQ(Ranking(ev, kCat), (R{{"Arn.", 3}}));
}

}  // namespace
