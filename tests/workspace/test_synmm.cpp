// The synthetic materia medica list: generation from a small hand-made ht_synmm image and the filters
// (grade, same, different, unique, keywords) over it.
#include <gtest/gtest.h>

#include <QLocale>
#include <map>
#include <set>

#include "storage/base/codepage.h"
#include "workspace/core/synmm.h"
#include "workspace/search/collation.h"

using namespace galv;

namespace {

struct Entry {
    int rem, grade;
};
struct Rubric {
    int symId;
    const char* text;  // UTF-8; nullptr: the word index lacks the rubric
    std::vector<Entry> entries;
};

// Remedies 1 and 2 are the usual choice; 3 and 7 make counts above one.
const std::vector<Rubric> kRubrics = {
    {1, "Head, pain", {{1, 3}, {2, 2}}},
    {2, "Head, pain, morning", {{1, 3}}},
    {3, "Forehead, heat", {{2, 1}, {3, 2}}},
    {4, "Mind, anxiety", {{1, 1}, {2, 1}, {3, 4}}},
    {5, "Headache, dull", {{2, 2}}},
    {6, "Vertigo", {{3, 1}, {7, 2}}},
    {7, "Hlava, bolesť", {{1, 2}}},
    {8, nullptr, {{1, 1}}},
};

// Writes the low byte first by shifting, so the image is the same whatever the byte order of the
// machine.
void put32(std::string& s, uint32_t v) {
    for (int i = 0; i < 4; ++i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
}

// Each record is the rubric id, the number of entries and then one 32-bit value per entry, with
// the remedy in the low 16 bits and the grade above them. Remedy 1 with grade 3 becomes
// 0x00030001, and rubric 1 with two entries takes 16 bytes. The text is not part of the image.
std::string SynMMImage(const std::vector<Rubric>& rubrics) {
    std::string s;
    for (const Rubric& r : rubrics) {
        put32(s, static_cast<uint32_t>(r.symId));
        put32(s, static_cast<uint32_t>(r.entries.size()));
        for (const Entry& e : r.entries) put32(s, static_cast<uint32_t>(e.rem) | static_cast<uint32_t>(e.grade) << 16);
    }
    return s;
}

// Two bytes belong to each rubric, starting at offset 1: rubric 1 is at 1, rubric 8 at 15. Only
// the first byte of a pair is set, which is enough for these small counts. The buffer has room for
// ids 1 to 10; an id of 0 would index before its start.
std::string CountImage(const std::vector<Rubric>& rubrics) {
    std::string s(2 * 10 + 1, '\0');
    for (const Rubric& r : rubrics) s[2 * r.symId - 1] = static_cast<char>(r.entries.size());
    return s;
}

// The framework builds a new fixture for each test, so a test may change the source or the list
// without affecting another.
class SynMMTest : public ::testing::Test {
protected:
    std::string image = SynMMImage(kRubrics);
    std::string counts = CountImage(kRubrics);
    TRubricCollation collation{QLocale(QLocale::Slovak), true};
    TSynMMSource source;
    TSynMMList list;
    TMMKeywords none;

    void SetUp() override {
        source.SynMMImage = image;
        source.RemedyCountImage = counts;
        // The source keeps a pointer, so the collation must live as long as the source; both are
        // members of the fixture.
        source.Collation = &collation;
        source.RubricText = [](int32_t symId) -> std::string {
            for (const Rubric& r : kRubrics)
                if (r.symId == symId && r.text) return cp1250::fromUtf8(r.text);
            // An unknown id and a rubric with a null text both give an empty string, which is how
            // rubric 8 is listed without a text.
            return {};
        };
    }
    // Generates with the filter flags off, so the rubrics found start out visible.
    void Generate(std::vector<int32_t> chosen) {
        GenerateMateriaMedica(list, source, chosen, false, false, false, TMMFilterState{}, true, none);
    }
    // A set hides order and repeated ids, so tests that care about them compare the nodes or the
    // count as well.
    std::set<int> Visible() const {
        std::set<int> ids;
        for (const TMMNode& n : list.Nodes)
            if (n.Visible) ids.insert(n.SymId);
        return ids;
    }
};

TEST_F(SynMMTest, GenerationListsEveryRubricOfAChosenRemedyInTextOrderWithItsGrades) {
    Generate({1, 2});
    std::vector<std::pair<std::string, std::string>> got;
    for (const TMMNode& n : list.Nodes) got.emplace_back(cp1250::toUtf8(n.Text), n.Grades);
    // Grades has one digit per chosen remedy and '0' where the rubric lacks it: rubric 3 holds
    // remedy 2 with grade 1 and not remedy 1, hence "01". Rubric 6 has neither remedy and is
    // absent. The empty text sorts first.
    const std::vector<std::pair<std::string, std::string>> want = {
        {"", "10"},  // rubric 8 is missing from the word index
        {"Forehead, heat", "01"},     {"Head, pain", "32"},    {"Head, pain, morning", "30"},
        {"Headache, dull", "02"},     {"Hlava, bolesť", "20"}, {"Mind, anxiety", "11"},
    };
    EXPECT_EQ(got, want);
    EXPECT_EQ(list.VisibleCount(), 7);

    // Columns follow the order given, which the window takes from the remedy list.
    Generate({2, 1});
    std::map<int, std::string> grades;
    for (const TMMNode& n : list.Nodes) grades[n.SymId] = n.Grades;
    // The same grades as before with the columns exchanged: 3 and 2 now read "23".
    EXPECT_EQ(grades[1], "23");
    EXPECT_EQ(grades[2], "03");
}

TEST_F(SynMMTest, NothingChosenOrUnknownRemediesGiveAnEmptyList) {
    Generate({});
    EXPECT_TRUE(list.Nodes.empty());
    EXPECT_TRUE(list.Chosen.empty());
    Generate({0, -5, 65536 + 1, 99});  // 65537 must not alias remedy 1 through the 16-bit field
    EXPECT_TRUE(list.Nodes.empty());
    // The chosen ids are kept as given even when none of them occurs in a rubric.
    EXPECT_EQ(list.Chosen.size(), 4u);
}

TEST_F(SynMMTest, FiltersTable) {
    struct Case {
        const char* name;
        std::vector<int32_t> chosen;
        // "Same" keeps rubrics holding every chosen remedy, here 1 and 4; "diff" keeps the others
        // and has no effect with a single remedy. "Unique" counts all remedies of a rubric, not
        // just the chosen ones: rubric 3 shows one chosen remedy but holds two, so it falls at
        // limit 1 and returns at limit 2.
        bool same, diff, unique;
        // One chosen remedy reaching the minimum is enough, even together with "same": rubric 1
        // with grades 3 and 2 passes a minimum of 3.
        int minGrade, limit;
        // A lower-case word matches inside others, so "head" finds "Forehead"; a capital first
        // letter ties it to a word start, and a capital last letter to a word end, so "HEAD" also
        // loses "Headache". A character outside the code page matches nothing, so excluding it
        // hides nothing.
        const char* keywords;  // UTF-8; nullptr: keywords off
        bool fold;
        std::set<int> visible;
    };
    const std::vector<Case> cases = {
        {"none", {1, 2}, false, false, false, 1, 1, nullptr, true, {1, 2, 3, 4, 5, 7, 8}},
        {"same", {1, 2}, true, false, false, 1, 1, nullptr, true, {1, 4}},
        {"diff", {1, 2}, false, true, false, 1, 1, nullptr, true, {2, 3, 5, 7, 8}},
        {"diff three", {1, 2, 3}, false, true, false, 1, 1, nullptr, true, {1, 2, 3, 5, 6, 7, 8}},
        {"diff one remedy", {1}, false, true, false, 1, 1, nullptr, true, {1, 2, 4, 7, 8}},
        {"min grade 2", {1, 2}, false, false, false, 2, 1, nullptr, true, {1, 2, 5, 7}},
        {"min grade 3", {1, 2}, false, false, false, 3, 1, nullptr, true, {1, 2}},
        {"same and min grade 3", {1, 2}, true, false, false, 3, 1, nullptr, true, {1}},
        {"unique 1", {1, 2}, false, false, true, 1, 1, nullptr, true, {2, 5, 7, 8}},
        {"unique 2", {1, 2}, false, false, true, 1, 2, nullptr, true, {1, 2, 3, 5, 7, 8}},
        {"same wins over unique", {1, 2}, true, false, true, 1, 1, nullptr, true, {1, 4}},
        {"word", {1, 2}, false, false, false, 1, 1, "head", true, {1, 2, 3, 5}},
        {"capital anchors a word start", {1, 2}, false, false, false, 1, 1, "Head", true, {1, 2, 5}},
        {"capitals anchor both ends at commas", {1, 2}, false, false, false, 1, 1, "HEAD", true, {1, 2}},
        {"excluded word", {1, 2}, false, false, false, 1, 1, "-pain head", true, {3, 5}},
        {"lone dash excludes nothing", {1, 2}, false, false, false, 1, 1, "-", true, {1, 2, 3, 4, 5, 7, 8}},
        {"dash and word", {1, 2}, false, false, false, 1, 1, " - head ", true, {1, 2, 3, 5}},
        {"same and word", {1, 2}, true, false, false, 1, 1, "anxiety", true, {4}},
        {"diacritics exact", {1, 2}, false, false, false, 1, 1, "bolesť", false, {7}},
        {"diacritics exact misses plain", {1, 2}, false, false, false, 1, 1, "bolest", false, {}},
        {"diacritics folded", {1, 2}, false, false, false, 1, 1, "bolesť", true, {7}},
        {"folded plain", {1, 2}, false, false, false, 1, 1, "BOLEST", true, {7}},
        {"outside the code page", {1, 2}, false, false, false, 1, 1, "頭", true, {}},
        {"excluded outside the code page", {1, 2}, false, false, false, 1, 1, "-頭", true, {1, 2, 3, 4, 5, 7, 8}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Generated anew for each case, because the chosen remedies differ and the previous case
        // has changed the visibility.
        Generate(c.chosen);
        TMMFilterState state;
        state.MinGrade = c.minGrade;
        state.UniqueLimit = c.limit;
        TMMKeywords keywords;
        if (c.keywords) ParseMMKeywords(QString::fromUtf8(c.keywords), c.fold, keywords);
        const int shown = ApplyMMFilters(list, source, c.same, c.diff, c.fold, c.keywords != nullptr, c.unique,
                                         state, keywords);
        EXPECT_EQ(Visible(), c.visible);
        // The returned number must agree with the flags left on the nodes.
        EXPECT_EQ(shown, static_cast<int>(c.visible.size()));
        // Filters only change visibility: the list keeps every rubric.
        EXPECT_EQ(list.Nodes.size(), c.chosen.size() == 3 ? 8u : (c.chosen.size() == 1 ? 5u : 7u));
    }
}

TEST_F(SynMMTest, GenerationFiltersOnlyForSameOrDiffWithSeveralRemedies) {
    TMMFilterState state;
    GenerateMateriaMedica(list, source, {1, 2}, true, false, false, state, true, none);
    EXPECT_EQ(Visible(), (std::set<int>{1, 4}));
    // Each listed rubric holds the single chosen remedy, so the five rubrics of remedy 1 stay
    // visible.
    GenerateMateriaMedica(list, source, {1}, true, false, false, state, true, none);
    EXPECT_EQ(list.VisibleCount(), 5);
    // The third flag alone hides nothing during generation, and the 7 rubrics remain visible.
    GenerateMateriaMedica(list, source, {1, 2}, false, false, true, state, true, none);
    EXPECT_EQ(list.VisibleCount(), 7);
}

TEST_F(SynMMTest, KeywordParsingDropsEmptyWordsAndSplitsExclusions) {
    TMMKeywords k;
    // Returns false when no word is left on either side, as with dashes that have nothing
    // attached.
    EXPECT_FALSE(ParseMMKeywords(QStringLiteral("  -  - "), true, k));
    EXPECT_TRUE(k.Words.empty());
    EXPECT_TRUE(k.Excluded.empty());
    EXPECT_TRUE(ParseMMKeywords(QString::fromUtf8("Bolesť  -hlava"), true, k));
    // Folding takes off the diacritics but leaves the capital, which still anchors the word when
    // filtering.
    EXPECT_EQ(k.Words, std::vector<std::string>{"Bolest"});
    EXPECT_EQ(k.Excluded, std::vector<std::string>{"hlava"});
    EXPECT_TRUE(ParseMMKeywords(QString::fromUtf8("Bolesť"), false, k));
    EXPECT_EQ(k.Words, std::vector<std::string>{cp1250::fromUtf8("Bolesť")});
}

TEST_F(SynMMTest, DisorderedOrDamagedImagesNeverReadOutsideTheirRecords) {
    // Entries out of order: the search may miss, nothing more.
    std::vector<Rubric> odd = {{3, "x", {{9, 1}, {2, 4}, {1, 2}}}, {1, "y", {{1, 1}}}};
    std::string bad = SynMMImage(odd);
    put32(bad, 12);
    // Those 1000 entries would need 4000 bytes, but the image ends here. The record has to be
    // dropped, leaving the two before it.
    put32(bad, 1000);  // a record claiming more entries than the file holds
    source.SynMMImage = bad;
    Generate({1, 2, 9});
    ASSERT_EQ(list.Nodes.size(), 2u);
    for (const TMMNode& n : list.Nodes) EXPECT_EQ(n.Grades.size(), 3u);

    // Keywords of any length and bytes.
    TMMKeywords k;
    // A word far longer than the rubric texts, and an excluded one made wholly of characters
    // outside the code page. The first can match nothing, so no rubric stays visible.
    ParseMMKeywords(QString(100000, QLatin1Char('A')) + QStringLiteral(" -") + QString(5000, QChar(0x4E00)), true, k);
    EXPECT_EQ(ApplyMMFilters(list, source, false, false, true, true, false, TMMFilterState{}, k), 0);
}

}  // namespace
