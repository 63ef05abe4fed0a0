// The materia medica word search on a small pack: case classes, short and excluded words,
// alternatives, remedy lists, the all-words, paragraph, sentence and exact-phrase rules, synonyms,
// suggestions, switched-off sources, a user pack beside the main one, and the engine against the
// linear reference on random queries.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <algorithm>
#include <map>

#include "handmade_pack.h"
#include "materia_medica/engine/mmcollation.h"
#include "mmsearch_fixture.h"
#include "mmsearch_reference.h"
#include "storage/base/codepage.h"

using namespace galv::mm;
using galv::cp1250::fromUtf8;
using galv::cp1250::toUtf8;

namespace {

using namespace mmsearch_fixture;

const char* const kAll6 = "Acon.:1 Acon.:2 Bell.:1 Bell.:2 Calc.:1 Calc.:2";

struct Case {
    const char* query;
    Opt opt;
    const char* pairs;
    const char* found;  // nullptr: not checked
};

TEST_F(MMSearch, QueryLanguage) {
    const Opt any{false}, para{true, true}, sent{true, false, true}, exact{true, false, false, true};
    const Case cases[] = {
        // The case of a word chooses how it matches.
        {"HLAVA", {}, "Acon.:1 Bell.:1 Calc.:1 Calc.:2", "hlava"},
        {"Hlava", {}, "Acon.:1 Acon.:2 Bell.:1 Calc.:1 Calc.:2", "hlava hlavatý"},
        {"hlava", {}, kAll6, "bolehlava hlava hlavatý"},
        {"hlavA", {}, "Acon.:1 Bell.:1 Bell.:2 Calc.:1 Calc.:2", "bolehlava hlava"},
        // Short words are ignored; "-ab" counts and excludes ab.
        {"ab", {}, "", ""},
        {"HLAVA -ab", {}, "Acon.:1 Bell.:1 Calc.:1", nullptr},
        {"HLAVA -abc", {}, "Acon.:1 Bell.:1 Calc.:1 Calc.:2", nullptr},
        {"-ab", {}, "", nullptr},
        {"-", {}, "", nullptr},
        {"!!", {}, "", nullptr},
        // All words, any word, one paragraph, one sentence, and an excluded word in either.
        {"hlava noha", {}, "Acon.:1 Bell.:1 Calc.:1 Calc.:2", nullptr},
        {"hlava noha", any, kAll6, nullptr},
        {"HLAVA noha", para, "Acon.:1 Calc.:1 Calc.:2", nullptr},
        {"HLAVA noha", sent, "Acon.:1 Calc.:2", nullptr},
        {"HLAVA noha -studená", para, "Calc.:1 Calc.:2", "hlava noha"},
        {"hlava noha -studená", {}, "Calc.:1 Calc.:2", nullptr},
        {"hlava noha -studená", any, "Acon.:2 Bell.:2 Calc.:1 Calc.:2", nullptr},
        // Alternatives, '+' at either end.
        {"HLAVA + bolehlava", {}, "Acon.:1 Bell.:1 Bell.:2 Calc.:1 Calc.:2", "bolehlava hlava"},
        {"+HLAVA+", {}, "Acon.:1 Bell.:1 Calc.:1 Calc.:2", nullptr},
        {"+", {}, "", nullptr},
        // A one-word alternative is searched without the paragraph rule, the next one with it.
        {"bolehlava + HLAVA noha", para, "Acon.:1 Bell.:2 Calc.:1 Calc.:2", nullptr},
        {"hlava", para, kAll6, nullptr},
        // Exact phrase, folded like the words; with alternatives any of them.
        {"hlava a noha", exact, "Calc.:2", nullptr},
        {"hlava a noha + hlavatý tlak", exact, "Acon.:2 Calc.:2", nullptr},
        {"HLAVA horuca", exact, "", nullptr},
        // Diacritics: a folded query meets the folded words; with diacritics only the exact letters.
        {"hlavatý", {}, "Acon.:1 Acon.:2", nullptr},
        {"hlavaty", {}, "Acon.:1 Acon.:2", nullptr},
        {"hlavaty", {true, false, false, false, false, true}, "", nullptr},
        {"hlavatý", {true, false, false, false, false, true}, "Acon.:1 Acon.:2", "hlavatý"},
        // Synonyms from MM_synonyms.cfg, only when asked for and without exact match.
        {"head", {true, false, false, false, true}, "Acon.:1 Bell.:1 Calc.:1 Calc.:2", "hlava"},
        {"head", {}, "", nullptr},
        {"head foot", {true, true, false, false, true}, "Acon.:1 Calc.:1 Calc.:2", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query);
        EXPECT_EQ(Run(c.query, c.opt), c.pairs);
        if (c.found) { EXPECT_EQ(Found(), c.found); }
        // The one-word relief never outlasts the search.
        EXPECT_EQ(options.SameParagraph, c.opt.paragraph);
        EXPECT_EQ(options.SameSentence, c.opt.sentence);
    }
}

TEST_F(MMSearch, RemedyLists) {
    host.picks["Acon"] = "Acon.";
    const struct {
        const char* query;
        const char* pairs;
        std::vector<std::string> asked;
    } cases[] = {
        {"hlava [Acon; Bell.]", "Acon.:1 Acon.:2 Bell.:1 Bell.:2", {"Acon"}},
        {"hlava [Calcarea carbonica]", "Calc.:1 Calc.:2", {}},
        {"hlava [Xyz]", kAll6, {"Xyz"}},
        {"hlava [Xyz] [Xyz; Calc.]", "Calc.:1 Calc.:2", {"Xyz"}},
        {"hlava []", kAll6, {}},
        {"x] hlava [Calc.]", "Calc.:1 Calc.:2", {}},
        {"[Bell.] hlava [Calc.]", "Bell.:1 Bell.:2 Calc.:1 Calc.:2", {}},
        {"HLAVA [Calc.", "", {}},
        {"hlava [[Bell.]]", kAll6, {"[Bell."}},  // nested: "[Bell." is a name, the second ']' text
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.query);
        host.asked.clear();
        EXPECT_EQ(Run(c.query), c.pairs);
        EXPECT_EQ(host.asked, c.asked);
    }
}

TEST_F(MMSearch, PreparedQueryKeepsRemedyLists) {
    EXPECT_EQ(PrepareMMQuery("  hlava, noha. [Acon; Bell.]; zima\\ ", 0), "hlava noha [Acon; Bell.] zima");
    EXPECT_EQ(PrepareMMQuery("x] hlava [Acon.", 0), "x] hlava [Acon");
    EXPECT_EQ(PrepareMMQuery("hlava noha", 1), "Hlava Noha");
    EXPECT_EQ(PrepareMMQuery("hlava", 2), "HLAVA");
}

TEST_F(MMSearch, SuggestionsForAWordThatMatchesNothing) {
    host.choose = "hlava";
    EXPECT_EQ(Run("HLAVX"), "Acon.:1 Bell.:1 Calc.:1 Calc.:2");
    ASSERT_EQ(host.suggested.size(), 1u);
    EXPECT_EQ(host.suggested[0], "hlavx: hlava");
    EXPECT_EQ(host.replaced, std::vector<std::string>{"HLAVX>HLAVA"});
    // Cancelled: under all words the whole alternative finds nothing.
    host.choose.clear();
    EXPECT_EQ(Run("HLAVX noha"), "");
    // With a user pack registered nobody is asked.
    host.suggested.clear();
    AddUserPack();
    EXPECT_EQ(Run("HLAVX"), "");
    EXPECT_TRUE(host.suggested.empty());
}

// Suggestions and found words come in the order of the browser's lists (the locale, case ignored),
// each once.
TEST_F(MMSearch, SuggestionsAndFoundWordsInTheLocaleOrder) {
    TPackWriteOptions w;
    w.Kind = TPackKind::Main;
    WritePack(ParsePackSource("@remedy\t1\tAcon.\tAconitum\n@source\t1\tKent\tKT\t1\n@text\t1\t1\nmak mad mač\n@end\n"),
              dir.filePath("s"), w);
    TMMSearchOptions o;
    o.MatchAllWords = true;
    TDatabase db(true, QString(), -1, dir.filePath("s") + "/", &o);
    db.InitIndex();
    db.AddDefaultUsedSources();
    UpdateDiacriticsAvailable({&db});
    o.UseDiacritics = true;  // the words as written
    TResultList r;
    double elapsed = 0;
    Search(db, state, "MAX", r, elapsed, -1, true);
    ASSERT_EQ(host.suggested.size(), 1u);
    EXPECT_EQ(toUtf8(host.suggested[0]), "max: mač mad mak");  // by bytes "č" would come last

    Run("zima");
    ASSERT_FALSE(results.empty());
    state.FoundWords = {fromUtf8("dom"), "hlava"};
    const std::vector<std::string> more = {fromUtf8("čas"), "Hlava", "cesta"};
    GetResultCountText(*main, state, results, &more, 0);
    EXPECT_EQ(Found(), "cesta čas dom Hlava");
}

TEST(MMCollation, SortsWithoutRegardToCaseKeepingTheFirstOfEquals) {
    std::vector<std::string> words = {fromUtf8("dom"), fromUtf8("čas"), "Cesta", "cesta", fromUtf8("Čas"), "ab"};
    TMMCollation().SortUnique(words);
    std::vector<std::string> shown;
    for (const std::string& w : words) shown.push_back(toUtf8(w));
    EXPECT_EQ(shown, (std::vector<std::string>{"ab", "Cesta", "čas", "dom"}));
}

TEST_F(MMSearch, SwitchedOffSource) {
    for (TUsedSourceRec& r : options.UsedSources)
        if (r.SourceId == 2) r.Used = false;
    EXPECT_EQ(Run("HLAVA"), "Acon.:1 Bell.:1 Calc.:1");
    EXPECT_EQ(state.CountText, QString::fromUtf8("3 záznamy"));
}

TEST_F(MMSearch, UserPackSharingNumbers) {
    AddUserPack();
    EXPECT_EQ(Run("HLAVA"), "Acon.:1 Bell.:1 Calc.:1 Calc.:2 Nux-v.:1@0");
    // One entry per remedy and pack, though both packs call their first remedy 1.
    ASSERT_EQ(results.size(), 4u);
    EXPECT_EQ(results[0].Abbrev, "Acon.");
    EXPECT_EQ(results.back().Abbrev, "Nux-v.");
    EXPECT_EQ(results.back().RemedyId, 1);
    EXPECT_EQ(state.CountText, QString::fromUtf8("5 záznamov"));
    // Each pack's remedy list filters its own entries only.
    EXPECT_EQ(Run("HLAVA [Acon.]"), "Acon.:1");
    // A name the main pack lacks asks the picker there; cancelled, it filters nothing in that pack.
    EXPECT_EQ(Run("HLAVA [Nux vomica]"), "Acon.:1 Bell.:1 Calc.:1 Calc.:2 Nux-v.:1@0");
    EXPECT_EQ(host.asked, std::vector<std::string>{"Nux vomica"});
    host.picks["Nux vomica"] = "Calc.";
    EXPECT_EQ(Run("HLAVA [Nux vomica]"), "Calc.:1 Calc.:2 Nux-v.:1@0");
    // The containers hold only the pack's own hits.
    for (const TSearchHit& h : user->ResultContainers.at(0).Hits) EXPECT_EQ(h.PackIndex, 0);
}

TEST_F(MMSearch, CountNouns) {
    const std::pair<int, const char*> cases[] = {
        {0, "0 záznamy"}, {1, "1 záznam"}, {2, "2 záznamy"}, {4, "4 záznamy"}, {5, "5 záznamov"}, {21, "21 záznamov"}};
    for (const auto& [n, text] : cases) EXPECT_EQ(ResultCountText(n), QString::fromUtf8(text)) << n;
    Run("noha -studená");
    EXPECT_EQ(state.CountText, QString::fromUtf8("2 záznamy"));
    Run("zima");
    EXPECT_EQ(state.CountText, QString::fromUtf8("1 záznam"));
}

TEST(MMCompareWords, EachVariant) {
    const struct {
        const char* index;
        const char* query;
        int caseClass;
        std::vector<std::string> listed;
    } cases[] = {
        {"hlava", "hlava", 0, {"hlava"}},
        {"hlava", "hlav", 0, {"hlava"}},       // shorter: nothing differs in the common part
        {"hlava", "hlavaa", 0, {"hlava"}},
        {"hlava", "hxava", 0, {"hlava"}},      // replacement
        {"hlava", "hlvaa", 0, {"hlava"}},      // two neighbours swapped
        {"hlava", "hava", 0, {"hlava"}},       // insertion
        {"hlava", "hlavva", 0, {"hlava"}},     // deletion
        {"hlava", "xyzab", 0, {}},
        {"hlava", "hl", 0, {}},
        {"hlavatý", "hlavx", 1, {"hlava", "hlav"}},  // the index word cut to the query's length; two deletions
        {"hlavy", "hlvy", 1, {"hlavy"}},       // insertion compared with the whole index word
        {"bolehlava", "hlavx", 2, {"hlava"}},  // the index word's end
        {"bolehlava", "hlava", 3, {}},         // substrings get no suggestions
        {"HLAVA", "hlava", 0, {"HLAVA"}},      // case is ignored
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.index) + " " + c.query);
        std::vector<std::string> listed;
        EXPECT_EQ(CompareWords(fromUtf8(c.index), fromUtf8(c.query), listed, c.caseClass), !c.listed.empty());
        for (std::string& w : listed) w = toUtf8(w);
        EXPECT_EQ(listed, c.listed);
    }
}

TEST(MMParseQuery, WordsClassesAndCounts) {
    std::vector<TWordTypes> words;
    EXPECT_EQ(ParseQuery(fromUtf8("HLAVA Hlava hlava hlavA ab -ab -ÚZKOSŤ  x"), words, true), 4);
    const std::vector<TWordTypes> expected = {{"hlava", 0, false}, {"hlava", 1, false}, {"hlava", 3, false},
                                              {"hlava", 2, false}, {"ab", 3, true}, {fromUtf8("úzkosť"), 0, true}};
    EXPECT_EQ(words, expected);
    std::vector<TWordTypes> sorted = {{"ccc"}, {"aaaa"}, {"bbb"}, {"dd"}};
    SortQueryWords(sorted);
    EXPECT_EQ(sorted, (std::vector<TWordTypes>{{"dd"}, {"ccc"}, {"bbb"}, {"aaaa"}}));
}

TEST_F(MMSearch, BadQueriesGiveClearResults) {
    std::string longQuery;
    for (int i = 0; i < 3000; ++i) longQuery += "hlava noha + ";
    for (const std::string& q : {std::string("[[[[["), std::string("]]]]"), std::string("[;;;]"), std::string("- - -"),
                                 std::string("+ + +"), longQuery, std::string("\x7F\x7F\x7F hlava"), std::string(5000, 'a')}) {
        double elapsed = 0;
        EXPECT_NO_THROW(Search(*main, state, q, results, elapsed, -1, true));
    }
}

// The engine and the linear reference give the same containers and results on random queries under
// every option set, over a main and a user pack.
TEST_F(MMSearch, EngineMatchesReference) {
    AddUserPack();
    state.UserPackRegistered = true;
    std::mt19937 rng(17);
    TMMSearchState ref = state;
    reference::UseReference(ref);
    std::vector<TWords> words = main->WordsDC();
    words.insert(words.end(), user->WordsDC().begin(), user->WordsDC().end());
    int queries = 0;
    for (int i = 0; i < 600; ++i) {
        const std::string q = reference::RandomQuery(rng, words);
        const int mode = static_cast<int>(rng() % 6);
        Opt o;
        o.all = mode != 0;
        o.paragraph = mode == 2;
        o.sentence = mode == 3;
        o.exact = mode == 4;
        o.synonyms = rng() % 2 == 0;
        o.diacritics = rng() % 3 == 0;
        SCOPED_TRACE(toUtf8(q));
        Set(o);
        TResultList a, b;
        double e = 0;
        Search(*main, state, q, a, e, -1, true);
        Search(*user, state, q, a, e, 0, false);
        const auto mainC = main->ResultContainers, userC = user->ResultContainers;
        Set(o);
        Search(*main, ref, q, b, e, -1, true);
        Search(*user, ref, q, b, e, 0, false);
        ASSERT_TRUE(reference::SameContainers(mainC, main->ResultContainers));
        ASSERT_TRUE(reference::SameContainers(userC, user->ResultContainers));
        ASSERT_TRUE(reference::SameResults(a, b));
        EXPECT_EQ(state.FoundWords, ref.FoundWords);
        ++queries;
    }
    EXPECT_EQ(queries, 600);
}

// A damaged index block ends the search with its error; the one-word relief of the paragraph rule
// is undone all the same.
TEST(MMSearchDamagedIndex, OptionsComeBack) {
    QTemporaryDir dir;
    handmade::Pack pack;
    pack.primary = std::string(1, '\0') + handmade::le(0, 2) + handmade::le(1, 2) + handmade::le(1, 1) +
                   handmade::le(500, 2) + handmade::le(1, 2);
    pack.secondary = handmade::le(1, 4);
    pack.WriteMain(dir.path());
    TMMSearchOptions options;
    TDatabase db(true, QString(), -1, dir.path(), &options);
    db.InitIndex();
    ASSERT_TRUE(db.IndexReady());
    db.AddDefaultUsedSources();
    options.MatchAllWords = options.SameParagraph = true;
    TMMSearchState state;
    TResultList results;
    double elapsed = 0;
    EXPECT_THROW(Search(db, state, "alfa", results, elapsed, -1, true), EMMIndexError);
    EXPECT_TRUE(options.SameParagraph);
}

}  // namespace
