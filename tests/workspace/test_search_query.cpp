// Query preparation: cleaning, case modes, word parsing, wildcards and the synonym services.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "storage/base/codepage.h"
#include "workspace/search/query.h"
#include "workspace/search/synonyms.h"

using namespace galv;

namespace {
std::string cp(const char* utf8) { return cp1250::fromUtf8(utf8); }
std::vector<std::string> cps(std::initializer_list<const char*> l) {
    std::vector<std::string> out;
    for (const char* s : l) out.push_back(cp(s));
    return out;
}
// ASSERT_TRUE needs a function returning void and leaves only this helper on failure, not the
// calling test. The file is opened without text mode, so the line ends in the bytes are written as
// given.
void writeFile(const QString& path, const std::string& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes.data(), static_cast<qint64>(bytes.size()));
}
}  // namespace

TEST(QueryPreparation, CleaningAndCaseModes) {
    struct Case {
        // Mode 0 leaves the case alone, 1 capitalizes each word and lowers its other letters, 2
        // raises everything. In mode 1 a leading '-' or '*' is passed over, so "*ache" becomes
        // "*Ache".
        int mode;
        const char* in;
        // Punctuation is deleted without leaving a space, so "hea?ache" closes up to "heaache".
        // The characters '*', '-', '+' and parentheses stay, as do double spaces.
        const char* cleaned;  // StripQueryPunctuation(ApplyCaseMode(mode, in))
    } cases[] = {
        {0, "Head, ache!", "Head ache"},
        {0, "hea?ache", "heaache"},
        {0, "a\"b'c.d/e:f;g<h>i", "abcdefghi"},
        {0, "*head -pain + (x)", "*head -pain + (x)"},
        {1, "-head pain", "-Head Pain"},
        {1, "*ache", "*Ache"},
        {1, "hEAD  pAIN", "Head  Pain"},
        {1, "ľavá ruka", "Ľavá Ruka"},
        {2, "hlava ľavá", "HLAVA ĽAVÁ"},
        {0, "!!!", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StripQueryPunctuation(ApplyCaseMode(c.mode, cp(c.in))), cp(c.cleaned)) << c.in << " mode " << c.mode;
    EXPECT_EQ(CapitalizeWord(cp("ä")), cp("Ä"));
    // Unlike case mode 1, this raises just the first letter and leaves the rest: the B stays a
    // capital.
    EXPECT_EQ(CapitalizeWord("aBc"), "ABc");
    EXPECT_EQ(CapitalizeWord(""), "");
}

// ParseQueryWords rewrites the word list in place and moves words with a leading '-' to the
// excluded list, without the dash. A dash standing alone is dropped and does not exclude the word
// after it. Words of one or two letters get a capital, so "-xy" gives "Xy" while "pain" stays.
// Exact duplicates go, but "Pain" and "pain" both remain, sorted without regard to case.
TEST(QueryPreparation, ParseQueryWords) {
    struct Case {
        std::vector<std::string> words;
        std::vector<std::string> expectWords;
        std::vector<std::string> expectExcluded;
    } cases[] = {
        {{"a", "-b"}, {"A"}, {"B"}},
        {{"-", "head", "", "  "}, {"head"}, {}},
        {{"pain", "head", "pain", "Pain"}, {"head", "Pain", "pain"}, {}},
        {{"-pain", "-xy", "ab"}, {"Ab"}, {"pain", "Xy"}},
        {{"-", "-"}, {}, {}},
    };
    // The reference is not const because the parser edits the words of the case itself.
    for (auto& c : cases) {
        std::vector<std::string> excluded;
        ParseQueryWords(c.words, excluded);
        EXPECT_EQ(c.words, c.expectWords);
        EXPECT_EQ(excluded, c.expectExcluded);
    }
    std::vector<std::string> w{"ab", "abcd", "abc", "xy", "q"};
    // Longer words come first: the lengths here end up as 4, 3, 2, 2, 1.
    SortQueryWords(w);
    EXPECT_EQ(w, (std::vector<std::string>{"abcd", "abc", "ab", "xy", "q"}));
}

TEST(QueryPreparation, WildcardsAndMasks) {
    EXPECT_TRUE(HasWildcards("ab*"));
    EXPECT_TRUE(HasWildcards("a?b"));
    EXPECT_FALSE(HasWildcards("a[b]"));
    EXPECT_EQ(LiteralPartOfPattern("*ache"), "ache");
    EXPECT_EQ(LiteralPartOfPattern("ab*cd?ef"), "ab");  // first of equal length
    // The longest run between wildcards wins: of "a", "bcd" and "ef" it is "bcd". A pattern made
    // of wildcards alone gives an empty string.
    EXPECT_EQ(LiteralPartOfPattern("a*bcd?ef"), "bcd");
    EXPECT_EQ(LiteralPartOfPattern("*?*"), "");
    struct M {
        const char* text;
        const char* mask;
        // The mask must cover the whole text, ignoring case. '?' stands for exactly one character,
        // so "hea" fails "hea?", while '*' may stand for none. Brackets are ordinary characters.
        bool match;
    } masks[] = {
        {"headache", "*ache", true}, {"toothaches", "*ache", false}, {"toothaches", "*ache*", true},
        {"head", "hea?", true},      {"hea", "hea?", false},         {"HeAd", "head", true},
        {"a[b", "a[b", true},        {"ab", "a[b]", false},          {"", "*", true},
        {"aaaaaaaaaaaaaaaaaaaaaaaaaaaaab", "*a*a*a*a*a*a*a*a*c", false},
    };
    // The last row has many stars and a final letter that the text lacks. A matcher that tried
    // every way of sharing out the letters would run extremely long before saying no.
    for (const M& m : masks) EXPECT_EQ(MatchesMask(m.text, m.mask), m.match) << m.text << " ~ " << m.mask;
    EXPECT_TRUE(MatchesMask(cp("hlavá"), cp("HLAV?")));
    EXPECT_TRUE(IsAnchoredAtStart("Kopf"));
    EXPECT_FALSE(IsAnchoredAtStart("kopf"));
    EXPECT_TRUE(IsAnchoredAtStart("12"));  // synonym comparisons let digits anchor
    EXPECT_FALSE(IsAnchoredAtStart("*ache"));
    EXPECT_TRUE(IsAnchoredAtEnd("achE"));
    // ß has no capital in the code page, so converting it to upper case leaves it unchanged. A
    // test for "equal to its own upper case" would wrongly count it as a capital; the same goes
    // for µ.
    EXPECT_FALSE(IsAnchoredAtEnd(cp("fuß")));
    EXPECT_FALSE(IsAnchoredAtStart(cp("ßa")));
    EXPECT_FALSE(IsAnchoredAtEnd(cp("5 µ")));
}

TEST(QueryPreparation, ForeignCharactersNeverMatch) {
    // The three escaped bytes are one character that code page 1250 lacks. It becomes a single
    // marker byte, and converting back gives the replacement character, so the original is lost
    // while ľ survives both ways.
    const std::string q = QueryFromText(QString::fromUtf8("hlava\xe5\xa4\xb4 ľ"));
    EXPECT_EQ(q, cp("hlava") + std::string(1, kForeignQueryByte) + cp(" ľ"));
    EXPECT_EQ(QueryToText(q), QString::fromUtf8("hlava\xef\xbf\xbd ľ"));
}

TEST(Synonyms, LoadingFiles) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Without synonyms.cfg even MM_synonyms.cfg is not read.
    writeFile(dir.filePath("MM_synonyms.cfg"), "kopf;head\r\n");
    TQueryData data;
    LoadSynonyms(data, dir.path());
    EXPECT_TRUE(data.MMSynonyms.Keys.empty());
    EXPECT_TRUE(data.RepSynonyms.Keys.empty());

    // Lines may end either way. Spaces around the key and at the ends of the text are trimmed, and
    // lines with no semicolon, an empty key or a key of wildcards alone are skipped. One-word keys
    // go to RepSynonyms, keys of several words to SynonymDefinitions.
    writeFile(dir.filePath("synonyms.cfg"), cp("  Kopf ; head ; skull \r\n"
                                               "no semicolon here\n"
                                               "*;nothing literal\n"
                                               "stomach pain;bellyache\n"
                                               "pain stomach;gastralgia; tummy ache \n"
                                               "hlavá;caput\n"
                                               ";empty key\n"));
    writeFile(dir.filePath("MM_synonyms.cfg"), "kopf;head\nphrase key;ignored\n");
    LoadSynonyms(data, dir.path());
    EXPECT_EQ(data.RepSynonyms.Keys, cps({"Kopf", "hlavá"}));
    // Folding removes diacritics but keeps capitals, because a capital in a key restricts which
    // words it fits.
    EXPECT_EQ(data.RepSynonyms.FoldedKeys, cps({"Kopf", "hlava"}));
    EXPECT_EQ(data.RepSynonyms.Texts, cps({"head ; skull", "caput"}));
    ASSERT_EQ(data.SynonymDefinitions.size(), 1u);  // both phrase lines have the same words
    // The words of a phrase key are stored sorted, which is why "stomach pain" and "pain stomach"
    // merge into one definition with the synonyms of both.
    EXPECT_EQ(data.SynonymDefinitions[0].Words, cps({"pain", "stomach"}));
    EXPECT_EQ(data.SynonymDefinitions[0].Synonyms, cps({"bellyache", "gastralgia", "tummy ache"}));
    // From the second file the phrase key is left out and only the one-word key is taken.
    EXPECT_EQ(data.MMSynonyms.Keys, cps({"kopf"}));

    // Reloading replaces everything.
    QFile::remove(dir.filePath("synonyms.cfg"));
    // MM_synonyms.cfg is still in the folder, yet its keys vanish too, because loading depends on
    // synonyms.cfg.
    LoadSynonyms(data, dir.path());
    EXPECT_TRUE(data.RepSynonyms.Keys.empty());
    EXPECT_TRUE(data.SynonymDefinitions.empty());
    EXPECT_TRUE(data.MMSynonyms.Keys.empty());
}

TEST(Synonyms, WordSynonymsFollowCapitalsWildcardsAndFolding) {
    TQueryData data;
    LoadSynonymTexts(data,
                     cp("Kopf;head\n"
                        "pain;ache;stitching pain;sore\n"
                        "hlavá;caput\n"
                        "kop*;cranium\n"
                        "*weh;dolor\n"),
                     cp("kopf;mmhead\n"));
    struct Case {
        const char* word;
        bool fold;
        // True looks the word up in the first synonym text, false in the second, so the last case
        // finds "mmhead" and neither "head" nor "cranium".
        bool rep;
        std::vector<std::string> expect;
    } cases[] = {
        {"Kopf", false, true, {"head", "cranium"}},
        {"kopf", false, true, {"cranium"}},  // the capital key needs a capital word
        {"pain", false, true, {"ache", "sore"}},
        {"hlava", true, true, {"caput"}},
        {"hlava", false, true, {}},
        {"hlavá", false, true, {"caput"}},
        {"kopf*", false, true, {}},           // wildcard key skipped for a wildcard word unless it starts with '*'
        {"*zahnweh", false, true, {"dolor"}},
        {"kopf", true, false, {"mmhead"}},
    };
    for (const Case& c : cases) {
        std::vector<TQuerySynonymGroup> groups;
        // The old entry must be gone afterwards: the call replaces the result and does not append
        // to it.
        std::vector<std::string> result{"stale"};
        GetWordSynonyms(data, cp(c.word), c.fold, c.rep, true, groups, result);
        std::vector<std::string> expect;
        for (const std::string& e : c.expect) expect.push_back(cp(e.c_str()));
        EXPECT_EQ(result, expect) << c.word;
    }
    // Phrase synonyms of a one-word key become a group of that word, on the first variant only.
    std::vector<TQuerySynonymGroup> groups;
    std::vector<std::string> result;
    // With the fifth argument false, the phrase "stitching pain" is not put into a group. Single
    // words such as "ache" go to the result, never to the group.
    GetWordSynonyms(data, "pain", false, true, false, groups, result);
    EXPECT_TRUE(groups.empty());
    GetWordSynonyms(data, "pain", false, true, true, groups, result);
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_EQ(groups[0].Words, cps({"pain"}));
    EXPECT_EQ(groups[0].Synonyms, cps({"stitching pain"}));
    GetWordSynonyms(data, "pain", false, true, true, groups, result);
    ASSERT_EQ(groups.size(), 1u);  // the word's group is reused
    // The repeated call adds the same phrase again, so the count is 2 from one phrase. Groups
    // gather across calls until they are cleared.
    EXPECT_EQ(groups[0].Synonyms.size(), 2u);
}

TEST(Synonyms, PhraseGroupsAndVariants) {
    TQueryData data;
    LoadSynonymTexts(data, cp("stomach pain;bellyache;gastric cramp\nNight sweat*;hyperhidrosis\n"), "");
    // The key reads "stomach pain", but the order of the query words does not matter for finding a
    // group.
    data.QueryWords = cps({"pain", "stomach", "night", "sweating"});
    CollectQuerySynonyms(data);
    ASSERT_EQ(data.QuerySynonymGroups.size(), 1u);  // "Night" needs a capital query word
    data.QueryWords = cps({"pain", "stomach", "Night", "sweating", "cold"});
    // The groups belong to the previous query words and have to be cleared before collecting for
    // the new ones.
    ClearQuerySynonyms(data);
    CollectQuerySynonyms(data);
    ASSERT_EQ(data.QuerySynonymGroups.size(), 2u);
    EXPECT_EQ(data.QuerySynonymGroups[0].Words, cps({"pain", "stomach"}));
    // A group holds the words of the query, not those of the key: "sweating" stands here, not the
    // mask "sweat*".
    EXPECT_EQ(data.QuerySynonymGroups[1].Words, cps({"Night", "sweating"}));
    // Groups of 2 and 1 synonyms: 3 x 2 - 1 variants.
    EXPECT_EQ(CountSynonymVariants(data), 5);
    EXPECT_EQ(SearchableSynonymVariants(data), 5);
    std::vector<std::vector<std::string>> variants;
    // The number is read as one digit per group, where 0 keeps the group's words and a higher
    // digit picks a synonym. The first group has base 3, so 5 gives digit 2 there and 1 in the
    // second. Zero would be the query itself, so counting stops at 1. Chosen synonyms come first,
    // split into words, followed by the query words not replaced.
    for (int64_t n = 5; n >= 1; --n) {
        BuildSynonymVariant(data, n);
        variants.push_back(data.VariantWords);
    }
    EXPECT_EQ(variants[0], cps({"gastric", "cramp", "hyperhidrosis", "cold"}));     // 5 = 2 + 1*3
    EXPECT_EQ(variants[1], cps({"bellyache", "hyperhidrosis", "cold"}));            // 4 = 1 + 1*3
    EXPECT_EQ(variants[2], cps({"hyperhidrosis", "pain", "stomach", "cold"}));      // 3 = 0 + 1*3
    EXPECT_EQ(variants[3], cps({"gastric", "cramp", "Night", "sweating", "cold"}));  // 2
    EXPECT_EQ(variants[4], cps({"bellyache", "Night", "sweating", "cold"}));         // 1
    ClearQuerySynonyms(data);
    // With no groups the product is 1, and taking off the unchanged query leaves 0.
    EXPECT_EQ(CountSynonymVariants(data), 0);
}

TEST(Synonyms, TooManyVariantsAreBoundedNotOverflowed) {
    TQueryData data;
    // Three synonyms plus the original words make four choices in each group.
    for (int g = 0; g < 40; ++g) data.QuerySynonymGroups.push_back({{"w" + std::to_string(g)}, {"a", "b", "c"}});
    EXPECT_EQ(CountSynonymVariants(data), INT64_MAX);  // 4^40 saturates
    EXPECT_EQ(SearchableSynonymVariants(data, 1024), 1023);  // the first five groups: 4^5 - 1
    // Whole groups are taken while the product stays within the limit: 4^3 = 64 fits into 100 and
    // 4^4 = 256 does not, leaving 64 - 1.
    EXPECT_EQ(SearchableSynonymVariants(data, 100), 63);
}
