// Materia medica pack: opening, the word index's first use, reading texts and the blocks of the
// commonest word, on the make-bench-pack pack (50 MB of text), compressed and not, formats 1 and 4.
#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include <algorithm>
#include <map>
#include <memory>

#include "bench_data.h"
#include "materia_medica/engine/mmdatabase.h"

using namespace galv::mm;

namespace {

// Times four uses of TDatabase on generated packs: construction, InitIndex, GetText and
// ForEachBlock. Pack makes a pack at the first request for a compression and format pair and notes
// which texts and which word to measure, so that choosing them stays outside the timed loops. The
// benchmarks take their pair from the arguments set by Args, open databases of their own on the
// pack's path, and skip with an error when Pack returns null. The cached entry owns the temporary
// folder, so the path holds until the run ends.
struct TBenchPack {
    std::unique_ptr<QTemporaryDir> dir;
    QString path;
    std::string averageAbbrev, largestAbbrev;
    int averageSource = 0, largestSource = 0;
    int64_t commonestWord = -1;
    size_t commonestBlocks = 0;
};

// One pack per (compressed, format), made once per run.
const TBenchPack* Pack(bool compressed, int format) {
    static std::map<std::pair<bool, int>, std::unique_ptr<TBenchPack>> packs;
    auto& slot = packs[{compressed, format}];
    // A slot with an empty path records a failed make, since path is set only after the tool
    // succeeds. Later calls then return null without running the tool again.
    if (slot) return slot->path.isEmpty() ? nullptr : slot.get();
    slot = std::make_unique<TBenchPack>();
    slot->dir = std::make_unique<QTemporaryDir>();
    QStringList args = {"make-bench-pack", slot->dir->path(), "--format", QString::number(format)};
    if (!compressed) args << "--plain";
    if (!galvbench::RunTool(args)) return nullptr;
    slot->path = slot->dir->path();
    TDatabase db(true, QString(), -1, slot->path);
    std::vector<const TTextIndex*> texts;
    for (const TTextIndex& t : db.TextIndex()) texts.push_back(&t);
    std::sort(texts.begin(), texts.end(), [](auto* a, auto* b) { return a->Length < b->Length; });
    // The "average" text is the median by length: of 5 sorted texts, the one at index 2. The pack
    // must hold at least one text.
    slot->averageAbbrev = texts[texts.size() / 2]->Remedy.Abbrev;
    slot->averageSource = texts[texts.size() / 2]->SourceId;
    slot->largestAbbrev = texts.back()->Remedy.Abbrev;
    slot->largestSource = texts.back()->SourceId;
    db.InitIndex();
    for (const TWords& w : db.Words()) {
        size_t n = 0;
        db.ForEachBlock(w.Number, [&](const TPostingBlock&, bool) { ++n; });
        // Commonest means the most blocks, not the most occurrences. On a tie the earlier word
        // stays, and without any block the number stays -1.
        if (n > slot->commonestBlocks) {
            slot->commonestBlocks = n;
            slot->commonestWord = w.Number;
        }
    }
    return slot.get();
}

void Args(benchmark::internal::Benchmark* b) {
    b->ArgNames({"compressed", "format"});
    // Gives four runs, in the order (1,4), (1,1), (0,4), (0,1).
    for (int c : {1, 0})
        for (int f : {4, 1}) b->Args({c, f});
    b->Unit(benchmark::kMillisecond);
}

void BM_MMPackOpen(benchmark::State& state) {
    const TBenchPack* p = Pack(state.range(0) != 0, static_cast<int>(state.range(1)));
    if (!p) return state.SkipWithError("no pack");
    for (auto _ : state) {
        TDatabase db(true, QString(), -1, p->path);
        benchmark::DoNotOptimize(db.TextIndex().size());
    }
}
BENCHMARK(BM_MMPackOpen)->Apply(Args);

void BM_MMPackInitIndex(benchmark::State& state) {
    const TBenchPack* p = Pack(state.range(0) != 0, static_cast<int>(state.range(1)));
    if (!p) return state.SkipWithError("no pack");
    for (auto _ : state) {
        // Each iteration needs a newly opened database, so that no index is left from the one
        // before; opening and destroying it are kept off the clock.
        state.PauseTiming();
        auto db = std::make_unique<TDatabase>(true, QString(), -1, p->path);
        state.ResumeTiming();
        db->InitIndex();
        benchmark::DoNotOptimize(db->IndexReady());
        state.PauseTiming();
        db.reset();
        state.ResumeTiming();
    }
}
// With a free count the library would go by the timed part alone, and the paused work would
// lengthen the run unnoticed.
BENCHMARK(BM_MMPackInitIndex)->Apply(Args)->Iterations(5);

void GetText(benchmark::State& state, bool largest) {
    const TBenchPack* p = Pack(state.range(0) != 0, static_cast<int>(state.range(1)));
    if (!p) return state.SkipWithError("no pack");
    TDatabase db(true, QString(), -1, p->path);
    const std::string& abbrev = largest ? p->largestAbbrev : p->averageAbbrev;
    const int source = largest ? p->largestSource : p->averageSource;
    size_t bytes = 0;
    for (auto _ : state) {
        // Without this, iterations after the first could be answered from the cache.
        db.ClearTextCache();
        bytes = db.GetText(abbrev, source).size();
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["text_kB"] = static_cast<double>(bytes) / 1024.0;
}
void BM_MMPackGetTextAverage(benchmark::State& state) { GetText(state, false); }
void BM_MMPackGetTextLargest(benchmark::State& state) { GetText(state, true); }
BENCHMARK(BM_MMPackGetTextAverage)->Apply(Args);
BENCHMARK(BM_MMPackGetTextLargest)->Apply(Args);

void BM_MMPackCommonestWordBlocks(benchmark::State& state) {
    const TBenchPack* p = Pack(state.range(0) != 0, static_cast<int>(state.range(1)));
    if (!p) return state.SkipWithError("no pack");
    TDatabase db(true, QString(), -1, p->path);
    db.InitIndex();
    size_t paragraphs = 0;
    for (auto _ : state) {
        // Reset in each iteration, so the sum covers one pass over the blocks.
        paragraphs = 0;
        db.ForEachBlock(p->commonestWord, [&](const TPostingBlock& b, bool) { paragraphs += b.Paragraphs.size(); });
        benchmark::DoNotOptimize(paragraphs);
    }
    state.counters["blocks"] = static_cast<double>(p->commonestBlocks);
}
BENCHMARK(BM_MMPackCommonestWordBlocks)->Apply(Args);

}  // namespace

BENCHMARK_MAIN();
