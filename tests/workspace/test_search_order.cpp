// The display order stored beside the word index: written with the index, taken only when it was made
// from the loaded index under the collation in force, and a damaged file is never trusted.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "search_testdata.h"
#include "workspace/repertory/collation.h"
#include "workspace/repertory/search_order.h"
#include "workspace/search/wordsearch.h"

using namespace galv;

namespace {

// Words must be in code page 1250 before they reach the index or a query, since a letter such as ť
// is one byte there and two in UTF-8.
std::string cp(const char* utf8) { return cp1250::fromUtf8(utf8); }

// "ch" follows "h" in Slovak and precedes it byte by byte; the same text twice orders by id.
const std::vector<searchdata::TRow> kRows = {
    {1, 1, cp("Hlava, bolesť")},   {2, 1, cp("Chrbát, bolesť")}, {3, 1, cp("Ústa, bolesť")},
    {4, 1, cp("Uši, bolesť")},     {5, 1, cp("Hlava, bolesť")},  {6, 1, cp("Žalúdok, bolesť, ráno")},
    {6, 2, cp("Brucho, bolesť")},  {7, 1, cp("Zuby, bolesť")},   {8, 1, cp("Čelo, bolesť")},
};

// Keeps ids in result order, so comparing two of these lists checks the sorting as well as the
// hits.
std::vector<int32_t> ids(const TWordSearchResult& r) {
    std::vector<int32_t> out;
    for (const TRubricHit& h : r.Rubrics) out.push_back(h.SymId);
    return out;
}

// Builds a new engine for each call, so no collation or order setting leaks from one search into
// the next. A null collation leaves the engine with its own default. The last two arguments of
// Search turn folding on and synonyms off.
std::vector<int32_t> searchIds(const TRepSearchData* index, const std::string& query, bool useStored,
                               const TRubricCollation* collation = nullptr) {
    TWordSearchEngine engine;
    if (collation) engine.SetCollation(*collation);
    engine.SetUseStoredOrder(useStored);
    engine.Attach(index);
    return ids(engine.Search(query, true, false));
}

// Uses the number 1000, as the tests do when they write the order file, so both sides name the
// same file. The highest id is not needed here and is dropped.
std::unique_ptr<TRepSearchData> load(const QString& dir) {
    std::unique_ptr<TRepSearchData> data;
    int32_t maxSymId = 0;
    LoadSearchIndex(data, MakeIndexFileNames(dir, 1000), maxSymId);
    return data;
}

TEST(SearchOrder, StoredOrderIsTakenAndListsAsComputed) {
    QTemporaryDir dir;
    // Both passes share one folder. On the second pass an order file for kRows has already been
    // written there, so the first assertion also demands that the old order is not taken for the
    // new rows.
    for (const auto& rows : {kRows, searchdata::SyntheticRows(3000)}) {
        auto built = searchdata::BuildIndex(dir.path(), rows);
        ASSERT_FALSE(built->StoredOrder.Valid());  // no order file yet: the search sorts itself
        WriteSearchOrder(*built, MakeIndexFileNames(dir.path(), 1000).SearchOrder);
        auto data = load(dir.path());
        ASSERT_TRUE(data->StoredOrder.Valid());
        const std::vector<int32_t> first = RubricFirstRows(*data);
        // Equal search results alone would not show that the file was used, because a computed
        // order lists the same. The ranks are therefore compared directly with a fresh computation
        // under the default collation.
        EXPECT_EQ(data->StoredOrder.Rank, ComputeSearchOrder(*data, first, TRubricCollation(), false));
        const std::string common = data->GetIndexWord(0);
        EXPECT_EQ(searchIds(data.get(), common, true), searchIds(data.get(), common, false));
    }
}

TEST(SearchOrder, IgnoredWhenStaleOrUnderOtherRules) {
    QTemporaryDir dir;
    const QString orderFile = MakeIndexFileNames(dir.path(), 1000).SearchOrder;
    auto first = searchdata::BuildIndex(dir.path(), kRows);
    WriteSearchOrder(*first, orderFile);
    // The index rebuilt without its order (as by an older program): same rubric count, other texts.
    std::vector<searchdata::TRow> changed = kRows;
    // Swapping two texts keeps the number of rubrics, so a check of the count cannot notice the
    // change. Under Slovak rules the old order lists 1, 5, 2, while the new texts need 2, 5, 1.
    std::swap(changed[0].Text, changed[1].Text);
    auto rebuilt = searchdata::BuildIndex(dir.path(), changed);
    EXPECT_FALSE(rebuilt->StoredOrder.Valid());
    EXPECT_EQ(searchIds(rebuilt.get(), cp("bolesť"), true), searchIds(rebuilt.get(), cp("bolesť"), false));

    // Under a collation other than the one the file was made with, the order is computed.
    WriteSearchOrder(*rebuilt, orderFile);
    auto data = load(dir.path());
    ASSERT_TRUE(data->StoredOrder.Valid());
    // The flag makes this collation compare byte by byte although it names the Slovak locale, so
    // it differs from the default wherever the default uses the locale.
    const TRubricCollation plain(QLocale(QLocale::Slovak, QLocale::Slovakia), true);
    const std::vector<int32_t> byBytes = searchIds(data.get(), cp("bolesť"), true, &plain);
    EXPECT_EQ(byBytes, searchIds(data.get(), cp("bolesť"), false, &plain));
    // Without locale support the default collation may order as the plain one does, and the lists
    // need not differ. With it, rubric 2 moves from before 1 and 5 to after them.
    if (TRubricCollation().UsesLocale()) {
        EXPECT_NE(byBytes, searchIds(data.get(), cp("bolesť"), true));  // "ch" moves
    }
}

TEST(SearchOrder, DamagedFilesAreRefused) {
    TStoredSearchOrder order;
    order.IndexHash = 0x1122334455667788ull;
    order.Collation = 42;
    // A valid rank list holds each place from 0 to 3 once, for four rubrics. The bad lists below
    // break this rule in different ways.
    order.Rank = {2, 0, 3, 1};
    const std::string good = EncodeSearchOrder(order);
    TStoredSearchOrder back;
    // The intact bytes must decode first; otherwise the refusals below could have some unrelated
    // cause.
    ASSERT_TRUE(DecodeSearchOrder(good, 4, back));
    EXPECT_EQ(back.Rank, order.Rank);
    EXPECT_EQ(back.IndexHash, order.IndexHash);
    EXPECT_EQ(back.Collation, order.Collation);

    // Encodes the altered ranks afresh, so the bytes are consistent in themselves and the refusal
    // has to come from looking at the places.
    auto withRank = [&](std::vector<int32_t> rank) {
        TStoredSearchOrder o = order;
        o.Rank = std::move(rank);
        return EncodeSearchOrder(o);
    };
    std::string flipped = good;
    flipped[30] ^= 1;
    std::string badMagic = good;
    badMagic[0] = 'X';
    struct Case {
        const char* what;
        std::string bytes;
        // The count the caller expects, which is independent of the bytes. An intact file for 4 is
        // refused when 5 are expected, and an empty order is refused even though 0 matches 0.
        int32_t rubrics;
    } cases[] = {
        {"empty", "", 4},
        {"cut in the header", good.substr(0, 20), 4},
        {"cut before the check", good.substr(0, good.size() - 1), 4},
        {"a byte more", good + '\0', 4},
        {"other rubric count", good, 5},
        {"no rubrics", withRank({}), 0},
        {"bit flipped", flipped, 4},
        {"other magic", badMagic, 4},
        {"place twice", withRank({0, 1, 1, 3}), 4},
        {"place past the end", withRank({0, 1, 2, 4}), 4},
        {"negative place", withRank({0, 1, 2, -1}), 4},
    };
    for (const Case& c : cases) {
        TStoredSearchOrder out;
        // A marker different from the encoded 42: if it is still 7 after the failure, the decoder
        // did not write a half-read result into the caller's object.
        out.Collation = 7;
        EXPECT_FALSE(DecodeSearchOrder(c.bytes, c.rubrics, out)) << c.what;
        EXPECT_EQ(out.Collation, 7u) << c.what;
        EXPECT_TRUE(out.Rank.empty()) << c.what;
    }
}

TEST(SearchOrder, DamagedFileOnDiskLeavesTheIndexLoading) {
    QTemporaryDir dir;
    const QString orderFile = MakeIndexFileNames(dir.path(), 1000).SearchOrder;
    auto built = searchdata::BuildIndex(dir.path(), kRows);
    WriteSearchOrder(*built, orderFile);
    QFile f(orderFile);
    // ReadWrite keeps the existing content, where WriteOnly alone would empty the file. Only four
    // bytes in the middle change, so the damage cannot be told from the length.
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    f.seek(30);
    f.write("\x7f\x7f\x7f\x7f", 4);
    // Closing flushes the changed bytes, so the load below sees them.
    f.close();
    auto data = load(dir.path());
    ASSERT_TRUE(data);
    EXPECT_FALSE(data->StoredOrder.Valid());
    // The nine rows of kRows all contain the word, but two of them belong to rubric 6, hence 8.
    // The search works without the stored order.
    EXPECT_EQ(searchIds(data.get(), cp("bolesť"), true).size(), 8u);
}

}  // namespace
