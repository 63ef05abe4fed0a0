// Word search on a small repertory: words, anchors, wildcards, alternatives, excluded words,
// synonyms, folding, phrases, order, and input that must give a clear result. Every case is run
// through the program's search and through the plain scan, which must agree.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <algorithm>
#include <set>

#include "search_reference.h"
#include "search_testdata.h"
#include "workspace/search/query.h"
#include "workspace/search/wordsearch.h"

using namespace galv;

namespace {

std::string cp(const char* utf8) { return cp1250::fromUtf8(utf8); }

const std::vector<searchdata::TRow>& FixtureRows() {
    static const std::vector<searchdata::TRow> rows = [] {
        std::vector<searchdata::TRow> r = {
            {1, 1, "Head, pain"},
            {2, 1, "Head, pain, morning"},
            {3, 1, "Headache, evening"},
            {4, 1, "Forehead, pain"},
            {5, 1, "Toothaches, night"},
            {6, 1, "Back, stiffness, 120 minutes"},
            {7, 1, "Back, 312 stiffness"},
            {8, 1, "Mind, hlava"},
            {9, 1, cp("Mind, hlavá")},
            {10, 1, "Mind, a lot"},
            {11, 1, "Vertigo, morning"},
            {11, 2, "Dizziness, head"},
            {12, 1, "Stomach, ache"},
            {13, 1, "Chest, stitching pain"},
            {14, 1, "Abdomen, bellyache"},
            {15, 1, "Stomach, pain, cramping"},
            {16, 1, "Head, pain"},  // the same text as rubric 1
            {17, 1, cp("Extremitäten, fuß, schweiß")},
            {18, 1, cp("Extremitäten, fußsohle, schweißausbruch")},
        };
        return r;
    }();
    return rows;
}

const char* const kSynonyms =
    "Kopf;head\n"
    "vertigo;dizziness\n"
    "stomach pain;bellyache\n"
    "cramping;stitching pain\n"
    "line without a semicolon\n";

class WordSearch : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        dir_ = new QTemporaryDir;
        index_ = searchdata::BuildIndex(dir_->path(), FixtureRows()).release();
    }
    static void TearDownTestSuite() {
        delete index_;
        delete dir_;
    }
    void SetUp() override {
        engine_.Attach(index_);
        LoadSynonymTexts(engine_.QueryData(), kSynonyms, "");
        LoadSynonymTexts(refData_, kSynonyms, "");
    }

    // Runs both searches, checks they agree and returns the rubric ids in display order.
    std::vector<int32_t> Run(const std::string& query, bool fold = true, bool synonyms = false,
                             TSearchEnd expectEnd = TSearchEnd::Listed) {
        const TWordSearchResult fast = engine_.Search(query, fold, synonyms);
        const searchref::TReferenceResult ref =
            searchref::ReferenceSearch(*index_, refData_, engine_.Collation(), query, fold, synonyms);
        EXPECT_EQ(fast.End, expectEnd) << query;
        EXPECT_EQ(ref.End, fast.End) << query;
        std::vector<int32_t> ids, refIds;
        for (const TRubricHit& h : fast.Rubrics) ids.push_back(h.SymId);
        for (const TRubricHit& h : ref.Rubrics) refIds.push_back(h.SymId);
        EXPECT_EQ(ids, refIds) << query;
        return ids;
    }
    std::set<int32_t> Set(const std::string& query, bool fold = true, bool synonyms = false) {
        const auto v = Run(query, fold, synonyms);
        return {v.begin(), v.end()};
    }

    static QTemporaryDir* dir_;
    static TRepSearchData* index_;
    TWordSearchEngine engine_;
    TQueryData refData_;
};
QTemporaryDir* WordSearch::dir_ = nullptr;
TRepSearchData* WordSearch::index_ = nullptr;

using S = std::set<int32_t>;

TEST_F(WordSearch, WordsAnchorsAndWildcards) {
    struct Case {
        std::string query;
        S expect;
    } cases[] = {
        {"head pain", {1, 2, 4, 16}},        // both words; head also inside forehead
        {"Head pain", {1, 2, 16}},           // a capital ties the word to the start of a word
        {"HEAD", {1, 2, 11, 16}},            // capitals at both ends: the whole word only
        {"head", {1, 2, 3, 4, 11, 16}},      // any word containing it
        {"12", {6, 7}},                      // digits never anchor: 120 and 312
        {"Hea*", {1, 2, 3, 11, 16}},         // head and headache, not forehead
        {"hea*", {1, 2, 3, 4, 11, 16}},
        {"*ache", {3, 5, 12, 14}},           // headache, toothaches, ache, bellyache
        {"*achE", {3, 12, 14}},              // only words ending in ache
        {"h?ad", {1, 2, 3, 4, 11, 16}},
        {"a", {10}},                         // one letter: a whole word
        {"he", {1, 2, 3, 11, 16}},           // two letters: the start of a word
        {"dizziness", {11}},                 // a later phrase finds the rubric
        {"morning dizziness", {11}},         // words of different phrases of one rubric
        {"xqzv", {}},
        {cp("fuß"), {17, 18}},               // ß is a small letter though it has no capital
        {cp("Fuß schweiß"), {17, 18}},
    };
    for (const Case& c : cases) EXPECT_EQ(Set(c.query), c.expect) << c.query;
}

TEST_F(WordSearch, AlternativesAndExcludedWords) {
    EXPECT_EQ(Set("head + pain"), (S{1, 2, 3, 4, 11, 13, 15, 16}));
    EXPECT_EQ(Set("head -pain"), (S{3, 11}));
    EXPECT_EQ(Set("pain -Head -stomach"), (S{4, 13}));
    EXPECT_EQ(Set("back + back"), (S{6, 7}));  // each rubric once
    // An excluded word that no rubric holds excludes nothing.
    EXPECT_EQ(Set("head -xqzv"), (S{1, 2, 3, 4, 11, 16}));
    EXPECT_EQ(Set("back + head -xqzv -pain"), (S{3, 6, 7, 11}));
    // Only excluded words: nothing to search; an alternative of them lists nothing, the others do.
    EXPECT_EQ(Run("-pain", true, false, TSearchEnd::NoWords), std::vector<int32_t>{});
    EXPECT_EQ(Run("-pain + -head", true, false, TSearchEnd::NoWords), std::vector<int32_t>{});
    EXPECT_EQ(Set("back + -pain"), (S{6, 7}));
    EXPECT_EQ(Set("-pain + back"), (S{6, 7}));
}

TEST_F(WordSearch, SynonymsAndVariants) {
    struct Case {
        const char* query;
        S without;
        S with;
    } cases[] = {
        {"Kopf", {}, {1, 2, 3, 4, 11, 16}},       // the synonym head, as typed: unanchored
        {"kopf", {}, {}},                         // the capital key needs a capital word
        {"vertigo", {11}, {11}},                  // found by word and synonym: listed once
        {"stomach pain", {15}, {14, 15}},         // phrase key: the variant bellyache
        {"cramping", {15}, {13, 15}},             // phrase synonym of a one-word key
        {"stomach pain -abdomen", {15}, {15}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Set(c.query, true, false), c.without) << c.query;
        EXPECT_EQ(Set(c.query, true, true), c.with) << c.query;
    }
}

TEST_F(WordSearch, DiacriticsFoldedOrExact) {
    EXPECT_EQ(Set("hlava", true), (S{8, 9}));
    EXPECT_EQ(Set(cp("hlavá"), true), (S{8, 9}));
    EXPECT_EQ(Set("hlava", false), (S{8}));
    EXPECT_EQ(Set(cp("hlavá"), false), (S{9}));
    EXPECT_EQ(Set(cp("HLAVÁ"), false), (S{9}));
    // Folded, the two words read " hlava hlava " and share a blank: a whole-word match must still
    // find both.
    EXPECT_EQ(Set("HLAVA", true), (S{8, 9}));
}

TEST_F(WordSearch, ListOrderTextAndPhrase) {
    const TWordSearchResult r = engine_.Search("pain", true, false);
    std::vector<std::string> texts;
    for (const TRubricHit& h : r.Rubrics) texts.push_back(engine_.HitText(h));
    std::vector<std::string> expect{"Forehead, pain", "Head, pain", "Head, pain", "Head, pain, morning",
                                    "Chest, stitching pain", "Stomach, pain, cramping"};  // Slovak: ch after h
    if (!engine_.Collation().UsesLocale()) std::rotate(expect.begin(), expect.begin() + 4, expect.begin() + 5);
    EXPECT_EQ(texts, expect);
    const size_t first = engine_.Collation().UsesLocale() ? 1 : 2;
    EXPECT_EQ(r.Rubrics[first].SymId, 1);  // equal texts: the smaller id first
    EXPECT_EQ(r.Rubrics[first + 1].SymId, 16);

    const TWordSearchResult d = engine_.Search("dizziness", true, false);
    ASSERT_EQ(d.Count(), 1);
    EXPECT_EQ(d.Rubrics[0].PhraseId, 1);
    EXPECT_EQ(engine_.HitText(d.Rubrics[0]), "Vertigo, morning");  // shown by its first phrase

    TWordSearchEngine upper;
    upper.Attach(index_, true);
    const TWordSearchResult u = upper.Search("vertigo", true, false);
    ASSERT_EQ(u.Count(), 1);
    EXPECT_EQ(upper.HitText(u.Rubrics[0]), "VERTIGO, MORNING");
}

TEST_F(WordSearch, HostileQueriesGiveAClearResult) {
    std::string longQuery;
    for (int i = 0; i < 3000; ++i) longQuery += (i % 2 ? "head " : "pain ");
    std::string noise;
    for (int i = 0; i < 20000; ++i) noise.push_back(static_cast<char>(1 + (i * 7919) % 255));
    struct Case {
        std::string query;
        TSearchEnd end;
        S expect;
    } cases[] = {
        {"", TSearchEnd::Listed, {}},
        {StripQueryPunctuation("!?.,;:"), TSearchEnd::Listed, {}},
        {"-", TSearchEnd::NoWords, {}},
        {"- -", TSearchEnd::NoWords, {}},
        {"+", TSearchEnd::Listed, {}},
        {"+back", TSearchEnd::Listed, {6, 7}},
        {"back+", TSearchEnd::Listed, {6, 7}},
        {"++back++", TSearchEnd::Listed, {6, 7}},
        {longQuery, TSearchEnd::Listed, {1, 2, 4, 16}},
        {QueryFromText(QString::fromUtf8("head\xe5\xa4\xb4")), TSearchEnd::Listed, {}},
        {"[head]", TSearchEnd::Listed, {}},
        {"hea[d*", TSearchEnd::Listed, {}},
        {"*", TSearchEnd::Listed, {}},
        {"?*?", TSearchEnd::Listed, {}},
        {"|000", TSearchEnd::Listed, {}},
        {"head -", TSearchEnd::Listed, {1, 2, 3, 4, 11, 16}},  // a bare '-' is no word
        {"head -*", TSearchEnd::Listed, {1, 2, 3, 4, 11, 16}}, // nothing literal to exclude
        {"-*", TSearchEnd::NoWords, {}},
        {"- + -", TSearchEnd::NoWords, {}},
        {"(head)", TSearchEnd::Listed, {}},
        {"he]ad \\ ^ $ {", TSearchEnd::Listed, {}},
        {std::string(100000, 'h'), TSearchEnd::Listed, {}},
        {std::string("head") + '\0' + "pain", TSearchEnd::Listed, {}},
    };
    for (const Case& c : cases) {
        std::vector<int32_t> ids;
        EXPECT_NO_THROW(ids = Run(c.query, true, true, c.end)) << c.query;
        EXPECT_EQ(S(ids.begin(), ids.end()), c.expect) << c.query;
    }
    EXPECT_NO_THROW(engine_.Search(noise, true, true));
    EXPECT_NO_THROW(engine_.Search(noise, false, false));

    TWordSearchEngine detached;
    const TWordSearchResult none = detached.Search("head", true, true);
    EXPECT_EQ(none.Count(), 0);
}

TEST(WordSearchEmptyIndex, NothingToFind) {
    QTemporaryDir dir;
    auto index = searchdata::BuildIndex(dir.path(), {});
    TWordSearchEngine engine;
    engine.Attach(index.get());
    EXPECT_EQ(engine.Search("head", true, true).Count(), 0);
    EXPECT_EQ(engine.Search("*a*", false, false).Count(), 0);
}

TEST(RubricCollation, SlovakOrderOrFallback) {
    TRubricCollation slovak;
    if (slovak.UsesLocale()) {
        EXPECT_LT(slovak.Compare(cp("hrad"), cp("chlieb")), 0);  // ch after h
        EXPECT_LT(slovak.Compare(cp("cesta"), cp("čaj")), 0);    // č after c
    }
    TRubricCollation fallback(QLocale::c(), true);
    EXPECT_FALSE(fallback.UsesLocale());
    EXPECT_LT(fallback.Compare(cp("ábc"), cp("abd")), 0);  // diacritics second
    EXPECT_LT(fallback.Compare(cp("Abc"), cp("abc")), 0);
    EXPECT_EQ(fallback.Compare(cp("abc"), cp("abc")), 0);
    const std::vector<int32_t> ranks = fallback.Ranks({cp("b"), cp("a"), cp("b"), cp("á")}, {5, 9, 1, 2});
    EXPECT_EQ(ranks, (std::vector<int32_t>{3, 0, 2, 1}));
}

}  // namespace
