// The program's word search against the plain scan: many random queries (words, prefixes, capitals,
// wildcards, excluded words, alternatives, synonym keys) on kent-de, on the benchmark repertory of
// galvtool make-bench and on a generated repertory must list exactly the same rubrics in the same
// order. The scans run on all cores; the program's search runs alone.
#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <atomic>
#include <random>
#include <thread>

#include "search_reference.h"
#include "search_testdata.h"
#include "workspace/repertory/index_files.h"
#include "workspace/search/query.h"
#include "workspace/search/wordsearch.h"

using namespace galv;

namespace {

// A synonyms.cfg made of the index's own words: one-word keys (some capital, some masks), phrase
// synonyms and phrase keys.
std::string MakeSynonyms(const TRepSearchData& index, uint32_t seed, std::vector<std::string>& keys) {
    searchdata::TQueryGenerator gen(index, seed);
    std::mt19937 rng(seed);
    std::string text;
    for (int i = 0; i < 40; ++i) {
        std::string key = gen.Word();
        if (i % 5 == 0) key[0] = cp1250::upper(key[0]);
        if (i % 7 == 0 && key.size() > 4) key = key.substr(0, 3) + "*";
        keys.push_back(key);
        text += key + ";" + gen.Word();
        if (i % 2) text += ";" + gen.Word() + " " + gen.Word();
        if (i % 3 == 0) text += ";" + gen.Word();
        text += "\n";
    }
    for (int i = 0; i < 15; ++i) {
        const std::string a = gen.Word(), b = gen.Word();
        keys.push_back(a + " " + b);
        text += a + " " + b + ";" + gen.Word() + ";" + gen.Word() + " " + gen.Word() + "\n";
    }
    return text;
}

// The scan reads the whole rubric text image once for every dictionary word that the first (longest)
// word of an alternative matches; later words only read the texts of the rubrics found.
int ScanCost(const TRepSearchData& index, const std::string& query, bool fold) {
    TWordLookup lookup(index);
    int cost = 0;
    for (const std::string& alternative : SplitText(query, '+')) {
        std::vector<std::string> words = SplitText(TrimQuery(alternative), ' '), excluded;
        ParseQueryWords(words, excluded);
        SortQueryWords(words);
        if (words.empty()) continue;
        TIntList numbers;
        lookup.SearchWordInIndex(words[0], fold, false, numbers);
        cost += numbers.Count();
    }
    return cost;
}

struct TComparison {
    int skipped = 0;  // queries whose words match so many dictionary words that the scan would take seconds
    int queries = 0;
    int listed = 0;
    int64_t rubrics = 0;
};

struct TCase {
    std::string Query;
    bool Fold = true;
    bool Synonyms = true;
};

TComparison Compare(const TRepSearchData& index, int queryCount, uint32_t seed, int maxScans) {
    TWordSearchEngine engine;
    engine.Attach(&index);
    std::vector<std::string> keys;
    const std::string synonyms = MakeSynonyms(index, seed, keys);
    LoadSynonymTexts(engine.QueryData(), synonyms, "");

    searchdata::TQueryGenerator gen(index, seed + 1);
    std::mt19937 rng(seed + 2);
    TComparison stats;
    std::vector<TCase> cases;
    for (int i = 0; i < queryCount; ++i) {
        TCase c;
        c.Query = gen.Query();
        if (i % 4 == 0) c.Query = keys[rng() % keys.size()] + (i % 8 == 0 ? " " + gen.Term() : "");
        c.Fold = rng() % 2 == 0;
        c.Synonyms = rng() % 3 != 0;
        if (ScanCost(index, c.Query, c.Fold) > maxScans) ++stats.skipped;
        else cases.push_back(std::move(c));
    }

    std::vector<TWordSearchResult> fast;
    fast.reserve(cases.size());
    for (const TCase& c : cases) fast.push_back(engine.Search(c.Query, c.Fold, c.Synonyms));

    // The index is only read; every thread has its own query state and collation.
    std::vector<searchref::TReferenceResult> ref(cases.size());
    std::atomic<size_t> next{0};
    auto scan = [&] {
        TQueryData data;
        LoadSynonymTexts(data, synonyms, "");
        const TRubricCollation collation;
        for (size_t k = next++; k < cases.size(); k = next++)
            ref[k] = searchref::ReferenceSearch(index, data, collation, cases[k].Query, cases[k].Fold, cases[k].Synonyms);
    };
    std::vector<std::thread> threads;
    const unsigned cores = std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
    for (unsigned t = 0; t < cores; ++t) threads.emplace_back(scan);
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(TRubricCollation().UsesLocale(), engine.Collation().UsesLocale());

    for (size_t k = 0; k < cases.size(); ++k) {
        const TCase& c = cases[k];
        ++stats.queries;
        EXPECT_EQ(fast[k].End, ref[k].End) << c.Query;
        if (fast[k].End == TSearchEnd::Listed && fast[k].Count() > 0) ++stats.listed;
        stats.rubrics += fast[k].Count();
        bool same = fast[k].Rubrics.size() == ref[k].Rubrics.size();
        for (size_t i = 0; same && i < fast[k].Rubrics.size(); ++i)
            same = fast[k].Rubrics[i].SymId == ref[k].Rubrics[i].SymId && fast[k].Rubrics[i].Row == ref[k].Rubrics[i].Row &&
                   fast[k].Rubrics[i].PhraseId == ref[k].Rubrics[i].PhraseId;
        EXPECT_TRUE(same) << "query \"" << c.Query << "\" fold " << c.Fold << " synonyms " << c.Synonyms << ": "
                          << fast[k].Rubrics.size() << " rubrics, the scan " << ref[k].Rubrics.size();
        if (::testing::Test::HasFailure()) break;
    }
    return stats;
}

void Report(const char* name, const TComparison& s) {
    ::testing::Test::RecordProperty("queries", s.queries);
    std::printf("%s: %d queries compared (%d wider ones skipped), %d of them found rubrics, %lld rubrics in all\n", name,
                s.queries, s.skipped, s.listed, static_cast<long long>(s.rubrics));
}

}  // namespace

TEST(SearchReference, KentDeRandomQueries) {
    const auto rows = searchdata::KentRows();
    if (rows.empty()) GTEST_SKIP() << "kent-de not found";
    QTemporaryDir dir;
    auto index = searchdata::BuildIndex(dir.path(), rows);
    const TComparison s = Compare(*index, 800, 7, 200);
    Report("kent-de", s);
    EXPECT_GT(s.queries, 600);
    EXPECT_GT(s.listed, s.queries / 4);  // the queries do find rubrics
}

// The repertory the benchmark measures, at a tenth of its size: the same generator, vocabulary and
// shape of rubric texts. GALV_BENCH_DIR (the benchmark's folder of the full size) is taken instead
// when it is set.
TEST(SearchReference, BenchRepertoryRandomQueries) {
    QTemporaryDir tmp;
    QString dir = qEnvironmentVariable("GALV_BENCH_DIR");
    if (dir.isEmpty() || !QFile::exists(dir + "/Data/rep1000.db3")) {
        dir = tmp.path();
        QProcess tool;
        tool.start(QStringLiteral(GALV_BIN_DIR "/galvtool"), {"make-bench", dir, "--rubrics", "20000"});
        ASSERT_TRUE(tool.waitForFinished(120000));
        ASSERT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();
    }
    std::unique_ptr<TRepSearchData> index;
    int32_t maxSymId = 0;
    LoadSearchIndex(index, MakeIndexFileNames(dir + "/Data", 1000), maxSymId);
    ASSERT_GT(maxSymId, 0);
    const TComparison s = Compare(*index, 800, 19, 200);
    Report(("make-bench (" + std::to_string(maxSymId) + " rubrics)").c_str(), s);
    EXPECT_GT(s.queries, 600);
    EXPECT_GT(s.listed, s.queries / 4);
}

TEST(SearchReference, GeneratedRepertoryRandomQueries) {
    QTemporaryDir dir;
    auto index = searchdata::BuildIndex(dir.path(), searchdata::SyntheticRows(8000, 3));
    const TComparison s = Compare(*index, 400, 11, 800);
    Report("generated (8,000 rubrics)", s);
    EXPECT_GT(s.listed, s.queries / 4);
}
