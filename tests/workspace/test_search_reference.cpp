// The program's word search against the plain scan: many random queries (words, prefixes, capitals,
// wildcards, excluded words, alternatives, synonym keys) on kent-de and on a generated repertory must
// list exactly the same rubrics in the same order.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <random>

#include "search_reference.h"
#include "search_testdata.h"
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

// The scan reads the whole rubric text image once per dictionary word its first words match.
int ScanCost(const TRepSearchData& index, const std::string& query, bool fold) {
    TWordLookup lookup(index);
    int cost = 0;
    for (const std::string& word : SplitText(query, ' ')) {
        TIntList numbers;
        lookup.SearchWordInIndex(word, fold, false, numbers);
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

TComparison Compare(const TRepSearchData& index, int queryCount, uint32_t seed, int maxScans) {
    TWordSearchEngine engine;
    engine.Attach(&index);
    std::vector<std::string> keys;
    const std::string synonyms = MakeSynonyms(index, seed, keys);
    LoadSynonymTexts(engine.QueryData(), synonyms, "");
    TQueryData refData;
    LoadSynonymTexts(refData, synonyms, "");

    searchdata::TQueryGenerator gen(index, seed + 1);
    std::mt19937 rng(seed + 2);
    TComparison stats;
    for (int i = 0; i < queryCount; ++i) {
        std::string query = gen.Query();
        if (i % 4 == 0) query = keys[rng() % keys.size()] + (i % 8 == 0 ? " " + gen.Term() : "");
        const bool fold = rng() % 2 == 0;
        const bool synonyms = rng() % 3 != 0;
        if (ScanCost(index, query, fold) > maxScans) {
            ++stats.skipped;
            continue;
        }
        const TWordSearchResult fast = engine.Search(query, fold, synonyms);
        const searchref::TReferenceResult ref =
            searchref::ReferenceSearch(index, refData, engine.Collation(), query, fold, synonyms);
        ++stats.queries;
        EXPECT_EQ(fast.End, ref.End) << query;
        if (fast.End == TSearchEnd::Listed && fast.Count() > 0) ++stats.listed;
        stats.rubrics += fast.Count();
        bool same = fast.Rubrics.size() == ref.Rubrics.size();
        for (size_t k = 0; same && k < fast.Rubrics.size(); ++k)
            same = fast.Rubrics[k].SymId == ref.Rubrics[k].SymId && fast.Rubrics[k].Row == ref.Rubrics[k].Row &&
                   fast.Rubrics[k].PhraseId == ref.Rubrics[k].PhraseId;
        EXPECT_TRUE(same) << "query \"" << query << "\" fold " << fold << " synonyms " << synonyms << ": "
                          << fast.Rubrics.size() << " rubrics, the scan " << ref.Rubrics.size();
        if (::testing::Test::HasFailure()) break;
    }
    return stats;
}

}  // namespace

TEST(SearchReference, KentDeRandomQueries) {
    const auto rows = searchdata::KentRows();
    if (rows.empty()) GTEST_SKIP() << "kent-de not found";
    QTemporaryDir dir;
    auto index = searchdata::BuildIndex(dir.path(), rows);
    const TComparison s = Compare(*index, 400, 7, 150);
    RecordProperty("queries", s.queries);
    std::printf("kent-de: %d queries compared (%d wider ones skipped), %d listed rubrics, %lld rubrics in all\n",
                s.queries, s.skipped, s.listed, static_cast<long long>(s.rubrics));
    EXPECT_GT(s.listed, s.queries / 4);  // the queries do find rubrics
}

TEST(SearchReference, GeneratedRepertoryRandomQueries) {
    QTemporaryDir dir;
    auto index = searchdata::BuildIndex(dir.path(), searchdata::SyntheticRows(8000, 3));
    const TComparison s = Compare(*index, 400, 11, 800);
    RecordProperty("queries", s.queries);
    std::printf("generated (8,000 rubrics): %d queries compared (%d wider ones skipped), %d listed rubrics, %lld rubrics in all\n",
                s.queries, s.skipped, s.listed, static_cast<long long>(s.rubrics));
    EXPECT_GT(s.listed, s.queries / 4);
}
