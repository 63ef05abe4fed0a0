// The synthetic materia medica on kent-de (68,742 rubrics) and the 200,000-rubric repertory of galvtool
// make-bench: generation for the 1, 5 and 20 remedies with the most rubrics, split into the scan of the
// in-memory image alone, the scan with the rubric texts, and the whole (texts and the locale sort);
// the same rows read from the repertory database, with sql_over_scan the SQL read's time over the
// scan's; each filter switch and the keyword filter on the list of 5 remedies.
#include <benchmark/benchmark.h>

#include <QString>
#include <algorithm>
#include <chrono>
#include <map>
#include <memory>

#include "bench_data.h"
#include "storage/base/codepage.h"
#include "workspace/core/evaluation_workspace.h"
#include "workspace/core/synmm.h"
#include "workspace/core/workspace.h"
#include "workspace/repertory/index_aux.h"
#include "workspace/repertory/remedies.h"
#include "workspace/repertory/repdb_databases.h"
#include "workspace/repertory/repertory_open.h"
#include "workspace/repertory/searchdata.h"
#include "workspace/search/collation.h"

using namespace galv;

namespace {

// An opened program folder with its ranking of remedies, shared by the benchmarks through Data.
// The constructor returns early on failure and leaves Ok false, so a half-filled set is never
// handed out.
struct TData {
    TWorkspace Ws;
    TRubricCollation Collation;
    std::vector<int32_t> Frequent;  // remedy ids by rubric count, most first
    bool Ok = false;

    explicit TData(bool kent) {
        const QString dir = galvbench::BenchFolder(kent);
        if (dir.isEmpty()) return;
        if (!OpenProgramFolder(Ws, dir, 1000).Opened) return;
        std::map<int32_t, int> counts;
        TSynMMReader reader(Ws.FGeneralInfo.SynMMImage);
        TSynMMRecord rec;
        // Each remedy entry of a record adds one to that remedy's count, so the ranking comes from
        // the in-memory image and needs no SQL.
        while (reader.Next(rec))
            for (int32_t i = 0; i < rec.Count; ++i) ++counts[rec.RemId(i)];
        std::vector<std::pair<int, int32_t>> byCount;
        // The negated count makes the plain ascending sort put the largest count first and break
        // ties by the smaller id: counts of 120 for ids 7 and 3 and 80 for id 9 give the order 3,
        // 7, 9.
        for (const auto& [id, n] : counts) byCount.emplace_back(-n, id);
        std::sort(byCount.begin(), byCount.end());
        for (size_t i = 0; i < byCount.size() && i < 20; ++i) Frequent.push_back(byCount[i].second);
        // Fewer than 20 remedies make the whole set unusable, because Chosen(20) would read past
        // the end of Frequent.
        Ok = Frequent.size() == 20;
    }
    // Takes the n most frequent remedies and returns them by ascending id: from 30, 4, 17 the call
    // Chosen(2) gives 4, 30. n must not exceed 20, the length of Frequent.
    std::vector<int32_t> Chosen(size_t n) const {
        std::vector<int32_t> c(Frequent.begin(), Frequent.begin() + static_cast<long>(n));
        std::sort(c.begin(), c.end());
        return c;
    }
    // A null pointer switches a stage off: without search data there are no texts, without the
    // collation no locale sort. The pointers lead to members of this object, which Data keeps
    // until the process ends.
    TSynMMSource Source(bool texts, bool sort) const {
        TSynMMSource s = MakeSynMMSource(Ws.FGeneralInfo.SynMMImage, Ws.FGeneralInfo.RemedyCountImage,
                                         texts ? Ws.FSearchData.get() : nullptr, false, sort ? &Collation : nullptr);
        return s;
    }
};

TData* Data(bool kent) {
    // The library calls a benchmark function several times while it looks for an iteration count,
    // so the costly opening is done once per data set. A failed set stays in its slot as well and
    // is not tried again.
    static std::map<bool, std::unique_ptr<TData>> sets;
    auto& slot = sets[kent];
    if (!slot) slot = std::make_unique<TData>(kent);
    return slot->Ok ? slot.get() : nullptr;
}

const char* SetName(bool kent) { return kent ? "kent-de" : "make-bench"; }

// stage 0: scan only, 1: scan and texts, 2: texts and sort (end to end).
void BM_SynMMGenerate(benchmark::State& state) {
    const bool kent = state.range(0) != 0;
    const size_t n = static_cast<size_t>(state.range(1));
    const int stage = static_cast<int>(state.range(2));
    TData* d = Data(kent);
    if (!d) {
        state.SkipWithError("data set not available");
        return;
    }
    // Stage 0 passes false and false, stage 1 true and false, stage 2 true and true, so each stage
    // adds one piece of work to the one before.
    const TSynMMSource source = d->Source(stage >= 1, stage >= 2);
    const std::vector<int32_t> chosen = d->Chosen(n);
    // The list lives outside the loop, so later passes generate into a list that is already
    // filled.
    TSynMMList list;
    for (auto _ : state) {
        GenerateMateriaMedica(list, source, chosen, false, false, false, TMMFilterState{}, true, TMMKeywords{});
        benchmark::DoNotOptimize(list.Nodes.data());
    }
    state.counters["rubrics"] = static_cast<double>(list.Nodes.size());
    state.SetLabel(std::string(SetName(kent)) + (stage == 0 ? " scan" : stage == 1 ? " scan+texts" : " end to end"));
}

// The same rows from the database, against the scan timed beside it.
void BM_SynMMSqlRead(benchmark::State& state) {
    const bool kent = state.range(0) != 0;
    const size_t n = static_cast<size_t>(state.range(1));
    TData* d = Data(kent);
    if (!d) {
        state.SkipWithError("data set not available");
        return;
    }
    const std::vector<int32_t> chosen = d->Chosen(n);
    std::string in;
    // Builds the list for the IN clause: ids 4 and 30 become 4,30. The registered sizes start at
    // 1, so the brackets are never empty.
    for (int32_t id : chosen) in += (in.empty() ? "" : ",") + std::to_string(id);
    const std::string sql =
        "SELECT SymId, RemId, RemGrade FROM " + d->Ws.FRepInfo->BridgeTable + " WHERE RemId IN (" + in + ")";
    int64_t rows = 0;
    double sqlMs = 0;
    int runs = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        // Reset in each pass, so the counter shows the rows of one read and not the sum over all
        // passes.
        rows = 0;
        d->Ws.ReadQuery.Open(sql);
        // Testing the grade makes the loop fetch a column of every row instead of only stepping
        // through them; the comparison adds 1 or 0.
        for (; !d->Ws.ReadQuery.Eof(); d->Ws.ReadQuery.Next()) rows += d->Ws.ReadQuery.AsInteger(2) >= 0;
        d->Ws.ReadQuery.Close();
        sqlMs += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        ++runs;
    }
    const TSynMMSource scanOnly = d->Source(false, false);
    TSynMMList list;
    // Starts above any real time, so the first of the five scans replaces it.
    double best = 1e300;
    for (int i = 0; i < 5; ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        GenerateMateriaMedica(list, scanOnly, chosen, false, false, false, TMMFilterState{}, true, TMMKeywords{});
        best = std::min(best, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
    state.counters["rows"] = static_cast<double>(rows);
    state.counters["scan_ms"] = best;
    // Sets the average SQL read against the fastest of the five scans: three reads of 90 ms
    // together average 30 ms, and with a best scan of 2 ms the ratio is 15.
    state.counters["sql_over_scan"] = runs ? (sqlMs / runs) / best : 0;
    state.SetLabel(SetName(kent));
}

// 0 same, 1 diff, 2 unique 1, 3 minimum grade 3, 4 keywords.
void BM_SynMMFilter(benchmark::State& state) {
    const bool kent = state.range(0) != 0;
    const int which = static_cast<int>(state.range(1));
    TData* d = Data(kent);
    if (!d) {
        state.SkipWithError("data set not available");
        return;
    }
    const TSynMMSource source = d->Source(true, true);
    TSynMMList list;
    // The list is generated once with texts and sort; the loop then filters this same list again
    // and again, so generation stays out of the time.
    GenerateMateriaMedica(list, source, d->Chosen(5), false, false, false, TMMFilterState{}, true, TMMKeywords{});
    TMMFilterState filter;
    if (which == 3) filter.MinGrade = 3;
    TMMKeywords keywords;
    if (which == 4 && !list.Nodes.empty()) {
        // A word of a rubric in the middle, and one to exclude from another.
        auto firstWord = [](const std::string& t) {
            // Cuts at the first space or comma, or takes the whole text if there is neither, then
            // drops the last character of words longer than two: "Kopf, links" gives "Kop", while
            // "ab" stays.
            std::string w = t.substr(0, t.find_first_of(" ,"));
            return w.size() > 2 ? w.substr(0, w.size() - 1) : w;
        };
        // The two words come from different places in the list: with 90 rubrics, from positions 45
        // and 30.
        const std::string a = cp1250::toLower(firstWord(list.Nodes[list.Nodes.size() / 2].Text));
        const std::string b = cp1250::toLower(firstWord(list.Nodes[list.Nodes.size() / 3].Text));
        ParseMMKeywords(cp1250::toUnicode(a + " -" + b), true, keywords);
        state.SetLabel(std::string(SetName(kent)) + " '" + cp1250::toUtf8(a + " -" + b) + "'");
    } else {
        static const char* names[] = {"same", "diff", "unique 1", "min grade 3"};
        state.SetLabel(std::string(SetName(kent)) + " " + names[which]);
    }
    int shown = 0;
    for (auto _ : state) {
        // At most one of the switches is on: which values 0, 1, 2 and 4 each set their own flag,
        // while 3 sets none and works through filter.MinGrade alone.
        shown = ApplyMMFilters(list, source, which == 0, which == 1, true, which == 4, which == 2, filter, keywords);
        benchmark::DoNotOptimize(shown);
    }
    state.counters["rubrics"] = static_cast<double>(list.Nodes.size());
    state.counters["shown"] = shown;
}

}  // namespace

// Every combination is run: two data sets, three list sizes and three stages make 18 runs, in the
// argument order that range(0) to range(2) read.
BENCHMARK(BM_SynMMGenerate)
    ->ArgsProduct({{1, 0}, {1, 5, 20}, {0, 1, 2}})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(0.2);
BENCHMARK(BM_SynMMSqlRead)->ArgsProduct({{1, 0}, {1, 5, 20}})->Unit(benchmark::kMillisecond)->MinTime(0.2);
BENCHMARK(BM_SynMMFilter)->ArgsProduct({{1, 0}, {0, 1, 2, 3, 4}})->Unit(benchmark::kMillisecond)->MinTime(0.2);

BENCHMARK_MAIN();
