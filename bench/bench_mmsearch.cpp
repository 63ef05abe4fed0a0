// Materia medica search on the make-bench-pack pack (50 MB of text): a fixed list of queries built
// from the pack's own words, each timed on the engine (median of repetitions) beside the linear
// reference (timed once), with the ratio reference / engine.
#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include <chrono>
#include <map>
#include <memory>

#include "../tests/materia_medica/mmsearch_reference.h"
#include "bench_data.h"
#include "materia_medica/engine/packwriter.h"
#include "workspace/search/query.h"
#include "storage/base/codepage.h"

using namespace galv::mm;

namespace {

// Times ten searches on one pack, the engine beside the reference. Bench makes the pack at its
// first call, opens the database and composes the queries from the words ranked by WordsByTexts
// and the phrase found by PhraseOf. BM_MMSearch takes a query by its index, runs it through
// RunQuery once with the reference and then in each iteration with the engine, and reports the
// ratio. All runs share one database and one options object, which RunQuery rewrites before each
// search, so searches must not overlap.
struct TQueryCase {
    const char* name;
    std::string query;
    bool all = true, paragraph = false, sentence = false, exact = false, synonyms = false;
};

// The order of the members matters: they are destroyed from last to first, so db goes before the
// options it points to and before the folder holding its pack.
struct TBench {
    std::unique_ptr<QTemporaryDir> dir;
    TMMSearchOptions options;
    std::unique_ptr<TDatabase> db;
    galv::TQueryData synonyms;
    std::vector<TQueryCase> queries;
    std::map<int, double> referenceMs;
};

// The words of the pack by the number of texts holding them, commonest first.
std::vector<std::string> WordsByTexts(const TDatabase& db) {
    std::vector<std::pair<size_t, std::string>> counted;
    for (const TWords& w : db.Words()) {
        // At least five bytes, so the pieces Bench cuts out with substr(1, 3) and substr(0, 4)
        // have their full length.
        if (w.Word.size() < 5) continue;
        size_t n = 0;
        db.ForEachBlock(w.Number, [&](const TPostingBlock&, bool) { ++n; });
        counted.emplace_back(n, w.Word);
    }
    std::sort(counted.begin(), counted.end(), [](auto& a, auto& b) { return a.first > b.first; });
    std::vector<std::string> out;
    for (auto& c : counted) out.push_back(c.second);
    return out;
}

// Two neighbouring small-letter words of a text line, for the exact phrase.
std::string PhraseOf(TDatabase& db) {
    const TTextIndex& t = db.TextIndex()[db.TextIndex().size() / 2];
    const TRenderPlan plan = MakeRenderPlan(db.GetText(t.Remedy.Abbrev, t.SourceId));
    for (const std::string& line : plan.Lines) {
        const std::vector<std::string> words = galv::SplitText(line, ' ');
        // Starts at 1, so the first word of a line is never used: four words give the pairs (1,2)
        // and (2,3). Writing i + 1 < size also copes with an empty list, where size - 1 would wrap
        // around.
        for (size_t i = 1; i + 1 < words.size(); ++i) {
            const std::string& a = words[i];
            const std::string& b = words[i + 1];
            // Accepts four or more bytes, all of them word bytes, that lower-casing leaves
            // unchanged; a word with a capital or attached punctuation fails.
            auto plain = [](const std::string& w) {
                return w.size() >= 4 && std::all_of(w.begin(), w.end(), [](char c) { return IsWordByte(static_cast<unsigned char>(c)); }) &&
                       galv::cp1250::toLower(w) == w;
            };
            if (plain(a) && plain(b)) return a + " " + b;
        }
    }
    return {};
}

TBench* Bench() {
    static std::unique_ptr<TBench> b;
    // b is set before the tool runs, so a null db marks a failed make, and later calls return null
    // instead of trying again.
    if (b) return b->db ? b.get() : nullptr;
    b = std::make_unique<TBench>();
    b->dir = std::make_unique<QTemporaryDir>();
    if (!galvbench::RunTool({"make-bench-pack", b->dir->path()})) return nullptr;
    // The database gets the address of the options, through which RunQuery's settings reach it.
    // TBench lives on the heap, so that address does not move.
    b->db = std::make_unique<TDatabase>(true, QString(), -1, b->dir->path() + "/", &b->options);
    b->db->InitIndex();
    b->db->AddDefaultUsedSources();
    UpdateDiacriticsAvailable({b->db.get()});
    const std::vector<std::string> w = WordsByTexts(*b->db);
    auto up = [](const std::string& s) { return galv::cp1250::toUpper(s); };
    // Needs at least 41 words. Only the first letter becomes a capital, so "tussis" would give
    // "Tuss", while the whole-word queries are in capitals throughout.
    std::string prefix = w[40].substr(0, 4);
    prefix[0] = galv::cp1250::upper(prefix[0]);
    galv::LoadSynonymTexts(b->synonyms, "", w[3] + ";" + up(w[4]) + ";" + up(w[5]) + "\n");
    // The position in this list is the benchmark's argument, so a change in its length must be
    // matched in DenseRange at the end. The flags follow the order all, paragraph, sentence,
    // exact, synonyms.
    b->queries = {
        {"common word", up(w[0])},
        {"two words", up(w[0]) + " " + up(w[1])},
        {"two words one paragraph", up(w[0]) + " " + up(w[1]), true, true},
        {"two words one sentence", up(w[0]) + " " + up(w[1]), true, false, true},
        {"three-letter substring", w[7].substr(1, 3)},
        {"prefix", prefix},
        {"excluded word", up(w[0]) + " -" + up(w[2])},
        {"two alternatives", up(w[0]) + " + " + up(w[1])},
        {"synonyms", up(w[3]), true, false, false, false, true},
        {"exact phrase", PhraseOf(*b->db), true, false, true, true},
    };
    return b.get();
}

double RunQuery(TBench& b, const TQueryCase& q, bool reference) {
    // All five options are set on each call, so nothing carries over from the previous query.
    b.options.MatchAllWords = q.all;
    b.options.SameParagraph = q.paragraph;
    b.options.SameSentence = q.sentence;
    b.options.ExactMatch = q.exact;
    b.options.UseSynonyms = q.synonyms;
    TMMSearchState state;
    state.QueryData = &b.synonyms;
    state.UserPackRegistered = true;
    if (reference) reference::UseReference(state);
    TResultList results;
    double elapsed = 0;
    // Keeps texts read by an earlier search from speeding up this one, whether engine or
    // reference. The callers time the whole of RunQuery, this call included.
    b.db->ClearTextCache();
    Search(*b.db, state, q.query, results, elapsed, -1, true);
    return static_cast<double>(state.Count);
}

void BM_MMSearch(benchmark::State& state) {
    TBench* b = Bench();
    if (!b) {
        state.SkipWithError("no benchmark pack");
        return;
    }
    const int i = static_cast<int>(state.range(0));
    const TQueryCase& q = b->queries[static_cast<size_t>(i)];
    // Kept by query index in the shared TBench, so repetitions reuse the first timing.
    if (!b->referenceMs.count(i)) {
        const auto t0 = std::chrono::steady_clock::now();
        RunQuery(*b, q, true);
        b->referenceMs[i] = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    }
    double count = 0;
    double totalMs = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        count = RunQuery(*b, q, false);
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        totalMs += ms;
        // Manual time is given in seconds: 250 ms is passed as 0.25.
        state.SetIterationTime(ms / 1e3);
    }
    state.SetLabel(std::string(q.name) + ": " + galv::cp1250::toUtf8(q.query));
    state.counters["results"] = count;
    state.counters["reference_ms"] = b->referenceMs[i];
    // Reference time over the engine's mean: 900 ms against three iterations totalling 90 ms gives
    // 900 / 30 = 30.
    state.counters["ratio"] = b->referenceMs[i] / (totalMs / static_cast<double>(state.iterations()));
}

}  // namespace

BENCHMARK(BM_MMSearch)->DenseRange(0, 9)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3)
    ->Repetitions(3)->ReportAggregatesOnly(true);

BENCHMARK_MAIN();
