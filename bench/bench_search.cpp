// Word search on kent-de (68,742 rubrics) and on the synthetic 200,000-rubric repertory of galvtool
// make-bench: the program's search (word-to-rubric lists) against the plain scan of the rubric texts,
// for a fixed list of queries. Each row shows the median time of the program's search; scan_ms is the
// plain scan's time for the same query and ratio the scan's time over the program's. The folders are
// made once per run in a temporary folder, or taken from GALV_BENCH_KENT_DIR and GALV_BENCH_DIR.
#include <benchmark/benchmark.h>

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <map>
#include <memory>

#include "../tests/workspace/search_reference.h"
#include "bench_data.h"
#include "storage/base/codepage.h"
#include "workspace/core/workspace.h"
#include "workspace/repertory/repdb_databases.h"
#include "workspace/repertory/repertory_open.h"
#include "workspace/repertory/searchdata.h"
#include "workspace/search/query.h"
#include "workspace/search/wordsearch.h"

using namespace galv;

namespace {

// Number of the repertory in both folders; it selects the settings and forms the index file names.
constexpr int kRepId = 1000;

QString folder(bool kent) { return galvbench::BenchFolder(kent); }

// One repertory ready for searching. Engine works on Index, so Index is declared first and
// destroyed last. ScanData holds the synonyms for the plain scan, apart from the engine's own
// query data.
struct TDataSet {
    std::unique_ptr<TRepSearchData> Index;
    TWordSearchEngine Engine;
    TQueryData ScanData;
    double AttachMs = 0;
    std::vector<std::pair<std::string, std::string>> Queries;  // name, query (code page 1250)
    std::string Synonyms;
};

// Words of the index by how many rubric texts they appear in, most frequent first.
std::vector<std::string> FrequentWords(const TRepSearchData& index, size_t minLength) {
    // In the text image a word is a '|' followed by its number in three base-62 digits, which is
    // enough for 238,328 words. Each such mark adds one, so a word standing twice in a text counts
    // twice.
    std::vector<int32_t> count(static_cast<size_t>(index.WordCount), 0);
    const std::string& t = index.SymptomTextImage;
    // The bound leaves room for three digits after the '|', so a mark cut off at the end is not
    // read.
    for (size_t i = 0; i + 3 < t.size(); ++i)
        if (t[i] == '|') {
            const int32_t n = Base62ToInt(t.data() + i + 1, 3);
            // Numbers outside the word list are dropped, which keeps the index into count in
            // range.
            if (n >= 0 && n < index.WordCount) ++count[static_cast<size_t>(n)];
            i += 3;
        }
    std::vector<int32_t> order(count.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int32_t>(i);
    // Sorts word numbers, not words. Ties keep their number order, so the same index gives the
    // same queries on every run: counts 5, 9, 5 give the order 1, 0, 2.
    std::stable_sort(order.begin(), order.end(), [&](int32_t a, int32_t b) { return count[a] > count[b]; });
    std::vector<std::string> out;
    for (int32_t n : order) {
        std::string w = index.GetIndexWord(n);
        bool letters = w.size() >= minLength;
        // Bytes below 'a' rule out digits, capitals A to Z, blanks and the signs *, + and -, which
        // would change a query's meaning. The cast lets accented letters pass, as their bytes are
        // negative where char is signed.
        for (char c : w) letters = letters && static_cast<unsigned char>(c) >= 'a';
        if (letters) out.push_back(w);
        if (out.size() >= 20) break;
    }
    return out;
}

TDataSet* dataSet(bool kent) {
    static std::map<bool, std::unique_ptr<TDataSet>> sets;
    if (auto it = sets.find(kent); it != sets.end()) return it->second.get();
    // The slot exists before anything can fail, so after a failure it stays null and later calls
    // return null at once without trying again. It is filled only when the set is complete.
    auto& slot = sets[kent];
    const QString dir = folder(kent);
    if (dir.isEmpty()) return nullptr;
    // The workspace serves only to find the main file, whose folder holds the index files; the set
    // does not keep it.
    TWorkspace ws;
    ws.AppFolder = dir;
    OpenWorkspaceDatabases(ws);
    ReadRepertorySettings(ws, kRepId, ws.FRepSettings);
    if (ws.FRepSettings.NotFound) return nullptr;
    const QString mainFile = ResolveRepertoryPath(dir, ws.FRepSettings.MainFilePath);
    auto set = std::make_unique<TDataSet>();
    int32_t maxSymId = 0;
    LoadSearchIndex(set->Index, MakeIndexFileNames(QFileInfo(mainFile).absolutePath(), kRepId), maxSymId);
    const auto start = std::chrono::steady_clock::now();
    set->Engine.Attach(set->Index.get());
    set->AttachMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();

    // Literals here are UTF-8, while queries and synonyms are in code page 1250.
    auto cp = [](const char* utf8) { return cp1250::fromUtf8(utf8); };
    if (kent) {
        set->Synonyms = cp("kopfweh;kopfschmerz;migräne\nkopf weh;kopfschmerzen;schädel schmerz\n");
        set->Queries = {{"common_word", cp("schmerz")},
                        {"two_words", cp("husten trocken")},
                        {"prefix3", cp("Kop")},
                        {"wildcard", cp("sch*erz")},
                        {"excluded", cp("husten -nachts")},
                        {"alternatives", cp("husten + schnupfen")},
                        {"synonyms", cp("kopfweh")}};
    } else {
        const std::vector<std::string> w = FrequentWords(*set->Index, 5);
        // The queries below use words up to w[7], so fewer than eight cannot fill them.
        if (w.size() < 8) return nullptr;
        // Words have at least five letters, so the cuts are always possible and the wildcard's two
        // ends do not overlap. With w[2] = "night" and w[3] = "fever" the queries are "Nig" and
        // "fe*er".
        std::string prefix = w[2].substr(0, 3);
        prefix[0] = cp1250::upper(prefix[0]);
        // The made-up first word leads to two frequent words, and the second line starts with a
        // two-word phrase. The synonyms query holds both, so single words and phrases are
        // exercised.
        set->Synonyms = "synonymtest;" + w[4] + ";" + w[5] + "\n" + w[6] + " " + w[7] + ";" + w[3] + "\n";
        set->Queries = {{"common_word", w[0]},
                        {"two_words", w[0] + " " + w[1]},
                        {"prefix3", prefix},
                        {"wildcard", w[3].substr(0, 2) + "*" + w[3].substr(w[3].size() - 2)},
                        {"excluded", w[0] + " -" + w[1]},
                        {"alternatives", w[2] + " + " + w[3]},
                        {"synonyms", "synonymtest " + w[6] + " " + w[7]}};
    }
    // Both sides get the same synonyms; otherwise their hit counts could not be compared.
    LoadSynonymTexts(set->Engine.QueryData(), set->Synonyms, "");
    LoadSynonymTexts(set->ScanData, set->Synonyms, "");
    slot = std::move(set);
    return slot.get();
}

double millis(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b) {
    return std::chrono::duration<double, std::milli>(b - a).count();
}

void BM_Search(benchmark::State& state, bool kent, size_t q) {
    TDataSet* set = dataSet(kent);
    if (!set || q >= set->Queries.size()) {
        state.SkipWithError("data set not available");
        return;
    }
    const std::string& query = set->Queries[q].second;
    // The flag follows the query's name, so renaming that entry would turn synonyms off for it.
    const bool synonyms = set->Queries[q].first == "synonyms";
    int32_t hits = 0;
    for (auto _ : state) {
        const TWordSearchResult r = set->Engine.Search(query, true, synonyms);
        hits = r.Count();
        benchmark::DoNotOptimize(hits);
    }
    // The plain scan of the same query, timed once per query and run (it takes up to seconds).
    static std::map<std::pair<bool, size_t>, std::pair<double, int32_t>> scans;
    auto key = std::make_pair(kent, q);
    // Repetitions enter this function again, and the stored result saves them the slow scan.
    if (!scans.count(key)) {
        std::vector<double> times;
        int32_t scanHits = 0;
        // Up to three scans, stopping after one that takes over a second. The middle of the sorted
        // times is kept: 3, 5, 4 ms give 4, a single 1,200 ms stands alone, and of two the slower
        // counts.
        for (int i = 0; i < 3; ++i) {
            const auto a = std::chrono::steady_clock::now();
            const auto r = searchref::ReferenceSearch(*set->Index, set->ScanData, set->Engine.Collation(), query, true, synonyms);
            times.push_back(millis(a, std::chrono::steady_clock::now()));
            scanHits = static_cast<int32_t>(r.Rubrics.size());
            if (times.back() > 1000) break;
        }
        std::sort(times.begin(), times.end());
        scans[key] = {times[times.size() / 2], scanHits};
    }
    state.counters["hits"] = hits;
    // Shown beside hits, so that a disagreement between the two searches is visible in the output.
    state.counters["scan_hits"] = scans[key].second;
    // In milliseconds; the ratio needs seconds. A 200 ms scan and 1,000 searches in 0.5 s give 0.2
    // x 1,000 / 0.5 = 400.
    state.counters["scan_ms"] = scans[key].first;
    // scan time x iterations / elapsed time = scan time over the program's time per query.
    state.counters["ratio"] = benchmark::Counter(scans[key].first / 1e3 * static_cast<double>(state.iterations()),
                                                 benchmark::Counter::kIsRate);
    state.SetLabel(QString::fromStdString(cp1250::toUtf8(query)).toStdString());
}

void BM_Attach(benchmark::State& state, bool kent) {
    TDataSet* set = dataSet(kent);
    if (!set) {
        state.SkipWithError("data set not available");
        return;
    }
    for (auto _ : state) {
        // A new engine each time leaves the shared one untouched; its construction and destruction
        // are timed too.
        TWordSearchEngine engine;
        engine.Attach(set->Index.get());
    }
    state.counters["rubrics"] = set->Index->RowCount;
}

// Must keep the order of Queries in dataSet, because the position here is the index BM_Search uses
// there.
const char* const kQueryNames[] = {"common_word", "two_words", "prefix3", "wildcard", "excluded", "alternatives", "synonyms"};

// Only registers; a data set is loaded when one of its benchmarks first runs, so filtered-out sets
// cost nothing.
int registerAll() {
    for (bool kent : {true, false}) {
        const std::string set = kent ? "kent" : "bench200k";
        benchmark::RegisterBenchmark(("search_attach/" + set).c_str(), BM_Attach, kent)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(1);
        for (size_t q = 0; q < std::size(kQueryNames); ++q)
            benchmark::RegisterBenchmark(("search/" + set + "/" + kQueryNames[q]).c_str(), BM_Search, kent, q)
                ->Unit(benchmark::kMillisecond)
                ->Repetitions(5)
                ->ReportAggregatesOnly(true)
                ->MinTime(0.2);
    }
    return 0;
}
// Initialising this constant runs the registration before main, so the benchmarks are known when
// the library starts.
const int kRegistered = registerAll();

}  // namespace

BENCHMARK_MAIN();
