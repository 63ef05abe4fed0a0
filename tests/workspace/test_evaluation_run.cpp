// The evaluation as the main window runs it, on the demo repertory: a reloaded remedy list is read
// again, and what the compensated evaluation looked up stays on the desktop.
#include <gtest/gtest.h>

#include <algorithm>

#include "windows/demo_workspace.h"
#include "workspace/core/evaluation_run.h"

using namespace galv;
using galvtest::Demo;

namespace {

TEST(EvaluationRun, AChangedRemedyListIsReadAgain) {
    ASSERT_TRUE(Demo().Opened);
    galvtest::TDemoCase c;
    c.AddRubrics(Demo().LargestRubrics(4));
    // The same run object is used for all three evaluations. A new one would read the list anyway
    // and prove nothing about noticing a change.
    TEvaluationRun run(Demo().Ws);
    TEvaluationGrids g = run.Evaluate(c.Current(), {});
    ASSERT_EQ(g.Outcome, TEvalOutcome::Ranked);
    // Row 1 holds the best remedy. Its cell carries the remedy number as Object, which also serves
    // as the index into the abbreviations.
    const int32_t best = g.Result.Cell(1, 0).Object;
    QStringList& abbrevs = Demo().Ws.FRemedyAbbrevs;
    const QString before = abbrevs[best];
    EXPECT_EQ(g.Result.Cell(1, 0).Text, before);

    abbrevs[best] = QStringLiteral("Zzz.");
    g = run.Evaluate(c.Current(), {});
    // The demo workspace is shared with other tests, so the old abbreviation is put back before
    // anything is checked. The last evaluation then shows that this change is noticed as well.
    abbrevs[best] = before;
    EXPECT_EQ(g.Result.Cell(1, 0).Text, QStringLiteral("Zzz."));
    EXPECT_EQ(run.Catalogue().Abbrev(best), "Zzz.");
    g = run.Evaluate(c.Current(), {});
    EXPECT_EQ(g.Result.Cell(1, 0).Text, before);
}

TEST(EvaluationRun, CompensatedLookupsStayOnTheDesktop) {
    ASSERT_TRUE(Demo().Opened);
    // A repertory that allows no compensation gives its rubrics no category, and the counts below
    // would stay at 0.
    ASSERT_FALSE(Demo().Ws.FRepInfo->CompensationNotAllowed);
    galvtest::TDemoCase c;
    c.AddRubrics(Demo().LargestRubrics(6));
    TEvaluationRun run(Demo().Ws);
    TEvalSwitches sw;
    // The plain evaluation comes first for two reasons: its scores are the ones to compare with,
    // and the loop after it proves that it leaves every count at -1. Whatever is found later was
    // put there by the compensated run.
    const TEvaluationGrids plain = run.Evaluate(c.Current(), sw);
    ASSERT_EQ(plain.Outcome, TEvalOutcome::Ranked);
    for (const auto& r : c.Current().Rubrics)
        for (const auto& ch : r->Children) ASSERT_EQ(ch->Data.CatRemSymCount, -1);

    sw.Compensated = true;
    const TEvaluationGrids comp = run.Evaluate(c.Current(), sw);
    ASSERT_EQ(comp.Outcome, TEvalOutcome::Ranked);
    int categorised = 0, looked = 0;
    for (const auto& r : c.Current().Rubrics) {
        categorised += r->Data.CatId > 0;
        for (const auto& ch : r->Children) looked += r->Data.CatId > 0 && ch->Data.CatRemSymCount >= 0;
    }
    EXPECT_GT(categorised, 0);
    EXPECT_GT(looked, 0);
    // The compensation changes scores.
    int changed = 0;
    // Rows are compared by position, starting below row 0 and ending with the shorter grid. Column
    // 1 holds the score as text.
    for (int row = 1; row < std::min(comp.Result.RowCount, plain.Result.RowCount); ++row)
        changed += comp.Result.Cell(row, 1).Text != plain.Result.Cell(row, 1).Text;
    EXPECT_GT(changed, 0);
}

}  // namespace
