// Browsing the repertory tree and a rubric's details on kent-de (68,742 rubrics) and on the synthetic
// 200,000-rubric repertory of galvtool make-bench: the top level, the largest heading with and
// without its remedies column, finding a rubric of that heading (F3), the remedies text and the
// symptom-remedy rows of the largest rubric and of average ones.
#include <benchmark/benchmark.h>

#include <QString>
#include <memory>
#include <vector>

#include "bench_data.h"
#include "bench_workspace.h"
#include "workspace/core/reptree.h"
#include "workspace/core/rubricdetails.h"
#include "workspace/core/workspace.h"
#include "workspace/repertory/repertory_open.h"
#include "workspace/repertory/searchdata.h"

using namespace galv;

namespace {

// Everything the tree benchmarks need to know about one data set, worked out once by Data. Ws is
// filled last, so a null Ws marks a set whose preparation failed.
struct TTreeData {
    std::unique_ptr<TWorkspace> Ws;
    TRepTreeNodeRec LargestHeading;
    int HeadingChildren = 0;
    int32_t RubricInHeading = -1;  // a rubric with remedies among the heading's children
    int32_t LargestRubric = -1;
    int LargestRubricRemedies = 0;
    std::vector<int32_t> AverageRubrics;  // rubrics with about the average number of remedies
    double AverageRemedies = 0;
};

// Returns the first column of the first row, or -1 when there is no row or the value is NULL.
int64_t Scalar(TDISQLite3Database& db, const std::string& sql) {
    TDISqlite3UniDirQuery q(&db);
    q.Open(sql);
    return q.Eof() || q.IsNull(0) ? -1 : q.AsInt64(0);
}

TTreeData* Data(bool kent) {
    static std::unique_ptr<TTreeData> data[2];
    auto& d = data[kent ? 0 : 1];
    // A slot that exists without a workspace comes from an earlier failed attempt; it gives null
    // again at once instead of repeating the opening.
    if (d) return d->Ws ? d.get() : nullptr;
    d = std::make_unique<TTreeData>();
    const QString dir = galvbench::BenchFolder(kent);
    if (dir.isEmpty()) return nullptr;
    auto ws = std::make_unique<TWorkspace>();
    if (!galvbench::OpenBenchWorkspace(*ws, dir)) return nullptr;
    // Must come before the query below, which reads from the tree database.
    OpenTreeDatabase(*ws);
    // Finds the parent with the most direct children. Rows without a parent are left out, because
    // GROUP BY would gather them into one group that could win.
    const int64_t heading = Scalar(ws->TreeDatabase,
                                   "SELECT ParentId FROM KLEV WHERE ParentId IS NOT NULL GROUP BY ParentId "
                                   "ORDER BY COUNT(*) DESC LIMIT 1");
    d->LargestHeading.NodeId = static_cast<int32_t>(heading);
    // Only the node id comes from the query; the level and the rubric id are set by hand to
    // complete the record that LoadRepTreeChildren takes as parent.
    d->LargestHeading.Level = 1;
    d->LargestHeading.SymId = -1;
    const std::vector<TRepTreeNodeRec> children = LoadRepTreeChildren(*ws, &d->LargestHeading, false);
    d->HeadingChildren = static_cast<int>(children.size());
    // Walks from the end, so the last child with a positive SymId is taken: of 12, 40, -1 it is
    // 40. The search benchmark thus gets a target late in the heading. If no child qualifies, the
    // field stays -1 and that benchmark is skipped.
    for (auto it = children.rbegin(); it != children.rend() && d->RubricInHeading < 0; ++it)
        if (it->SymId > 0) d->RubricInHeading = it->SymId;
    {
        TDISqlite3UniDirQuery q(&ws->MainRepDatabase);
        // ORDER BY 2 means the second result column, the count, so the first row is the rubric
        // with the most rows.
        q.Open("SELECT SymId, COUNT(*) FROM RemSymptoms GROUP BY SymId ORDER BY 2 DESC LIMIT 1");
        d->LargestRubric = q.AsInteger(0);
        d->LargestRubricRemedies = q.AsInteger(1);
        q.Close();
        // Rows divided by distinct rubrics, so rubrics without remedies do not lower the average.
        // The lower bound of 1 prevents a division by zero on an empty table.
        d->AverageRemedies =
            static_cast<double>(Scalar(ws->MainRepDatabase, "SELECT COUNT(*) FROM RemSymptoms")) /
            std::max<int64_t>(1, Scalar(ws->MainRepDatabase, "SELECT COUNT(DISTINCT SymId) FROM RemSymptoms"));
        const int avg = static_cast<int>(d->AverageRemedies + 0.5);
        // Accepts counts within one of the rounded average: 500 rows over 40 rubrics give 12.5,
        // rounded to 13, so rubrics with 12 to 14 remedies qualify. Without an ORDER BY, the
        // engine decides which 200 are returned.
        q.Open("SELECT SymId FROM RemSymptoms GROUP BY SymId HAVING COUNT(*) BETWEEN " + std::to_string(avg - 1) +
               " AND " + std::to_string(avg + 1) + " LIMIT 200");
        for (; !q.Eof(); q.Next()) d->AverageRubrics.push_back(q.AsInteger(0));
    }
    // Moving the pointer leaves the workspace itself in place. Done last, this is what later calls
    // take as the sign of a complete set.
    d->Ws = std::move(ws);
    return d.get();
}

void BM_TreeTopLevel(benchmark::State& state, bool kent) {
    TTreeData* d = Data(kent);
    if (!d) return state.SkipWithError("no data");
    size_t n = 0;
    // A null parent asks for the top level. The node count is taken from the last pass.
    for (auto _ : state) n = LoadRepTreeChildren(*d->Ws, nullptr, true).size();
    state.counters["nodes"] = static_cast<double>(n);
}

void BM_TreeLargestHeading(benchmark::State& state, bool kent, bool remedies) {
    TTreeData* d = Data(kent);
    if (!d) return state.SkipWithError("no data");
    size_t n = 0;
    for (auto _ : state) n = LoadRepTreeChildren(*d->Ws, &d->LargestHeading, remedies).size();
    state.counters["children"] = static_cast<double>(n);
    // The rate is children per second over all iterations, and kInvert turns it into time per
    // child: 2,000 children in 10 ms are 200,000 per second, shown as 5 microseconds each. This
    // makes headings of different size comparable.
    state.counters["per_child"] =
        benchmark::Counter(static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// F3 into the largest heading: the path from the tree table, the top level and the heading loaded as
// the page loads them (remedies shown).
void BM_TreeFindInLargestHeading(benchmark::State& state, bool kent) {
    TTreeData* d = Data(kent);
    if (!d || d->RubricInHeading < 0) return state.SkipWithError("no data");
    // Read once before the loop, so fetching the text is not part of the measured search.
    const std::string text = d->Ws->FSearchData->GetRubricText(d->RubricInHeading);
    for (auto _ : state) {
        // A new tree in every pass, so no level loaded by the pass before can shorten the search.
        TRepTreeData tree;
        // A negative result means the rubric was not reached; the run then ends as an error rather
        // than reporting the time of a failed search.
        if (FindRubricInRepTree(*d->Ws, tree, d->RubricInHeading, text, true) < 0)
            return state.SkipWithError("rubric not found");
    }
    state.counters["children"] = d->HeadingChildren;
}

void BM_RemediesTextLargestRubric(benchmark::State& state, bool kent) {
    TTreeData* d = Data(kent);
    if (!d) return state.SkipWithError("no data");
    // DoNotOptimize keeps the compiler from dropping the call because its result is not used.
    for (auto _ : state) benchmark::DoNotOptimize(GetRubricRemediesHtml(*d->Ws, d->LargestRubric, 10));
    state.counters["remedies"] = d->LargestRubricRemedies;
}

void BM_SymRemFillLargestRubric(benchmark::State& state, bool kent) {
    TTreeData* d = Data(kent);
    if (!d) return state.SkipWithError("no data");
    for (auto _ : state) benchmark::DoNotOptimize(ReadSymptomRemedies(*d->Ws, d->LargestRubric));
    state.counters["remedies"] = d->LargestRubricRemedies;
}

void BM_SymRemFillAverageRubric(benchmark::State& state, bool kent) {
    TTreeData* d = Data(kent);
    // Besides missing data this catches an empty rubric list, which would make the modulo below
    // divide by zero.
    if (!d || d->AverageRubrics.empty()) return state.SkipWithError("no data");
    size_t i = 0;
    // Goes round the prepared rubrics: with 200 of them, pass 201 starts again at the first. The
    // time is therefore a mean over many rubrics and does not hang on a single one.
    for (auto _ : state) benchmark::DoNotOptimize(ReadSymptomRemedies(*d->Ws, d->AverageRubrics[i++ % d->AverageRubrics.size()]));
    // The average over the whole repertory, not over the rubrics read here, which lie close to it.
    state.counters["remedies"] = d->AverageRemedies;
}

}  // namespace

BENCHMARK_CAPTURE(BM_TreeTopLevel, kent, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_TreeTopLevel, bench, false)->Unit(benchmark::kMillisecond);
// The first flag picks the data set, the second the remedies column; the two runs on the same data
// differ only in that column, so their difference is its cost.
BENCHMARK_CAPTURE(BM_TreeLargestHeading, kent_remedies, true, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_TreeLargestHeading, kent_no_remedies, true, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_TreeLargestHeading, bench_remedies, false, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_TreeLargestHeading, bench_no_remedies, false, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_TreeFindInLargestHeading, kent, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_TreeFindInLargestHeading, bench, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_RemediesTextLargestRubric, kent, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_RemediesTextLargestRubric, bench, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SymRemFillLargestRubric, kent, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SymRemFillLargestRubric, bench, false)->Unit(benchmark::kMillisecond);
// Reported in microseconds, unlike the others, since a rubric of average size has far fewer rows
// to read than the largest one.
BENCHMARK_CAPTURE(BM_SymRemFillAverageRubric, kent, true)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_SymRemFillAverageRubric, bench, false)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
