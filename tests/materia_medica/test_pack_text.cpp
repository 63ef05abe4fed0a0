// Texts of a pack: the two caches, the hits of a text from the search containers, the hit view and
// its cache, and damaged chunks.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "handmade_pack.h"
#include "materia_medica/engine/mmdatabase.h"

using namespace galv::mm;
using handmade::cp;

namespace {

// The database keeps a pointer to options, so a test can change them after Open and the open
// database sees it. The fixture outlives the database each test holds locally.
class PackText : public ::testing::Test {
protected:
    QTemporaryDir dir;
    handmade::Pack pack;
    TMMSearchOptions options;
    std::unique_ptr<TDatabase> Open(bool compressed = false) {
        pack.WriteMain(dir.path(), compressed);
        return std::make_unique<TDatabase>(true, QString(), -1, dir.path(), &options);
    }
};

// The count is how many of the container's words occur at the position; mode 2 compares it with
// IncludedWordCount.
TOccurrence Occ(int position, int count = 1, bool excluded = false) { return {position, count, 0, excluded}; }

TSearchHit Hit(int remedy, int source, std::vector<TOccurrence> occ, bool eliminated = false) {
    TSearchHit h;
    h.RemedyId = static_cast<uint16_t>(remedy);
    h.SourceId = static_cast<uint8_t>(source);
    h.Occurrences = std::move(occ);
    h.Eliminated = eliminated;
    return h;
}

TEST_F(PackText, CachesKeepTwoHundredEntriesAndTheFirstText) {
    auto db = Open();
    for (int i = 0; i < 200; ++i) db->AddToTextCache("R" + std::to_string(i), 1, "t");
    EXPECT_EQ(db->TextCacheCount(), 200u);
    // The 201st entry makes the cache drop its ten oldest first: R0 to R9 go, and 200 - 10 + 1
    // leaves 191 with R10 in front.
    db->AddToTextCache("R200", 1, "t");
    ASSERT_EQ(db->TextCacheCount(), 191u);
    EXPECT_EQ(db->TextCache().front().Key, "R10");
    std::string t;
    // Adding a key that is already present leaves the stored text alone.
    db->AddToTextCache("R10", 1, "new");
    EXPECT_TRUE(db->FindInTextCache("R10", 1, t));
    EXPECT_EQ(t, "t");
    // The source number is part of the key, so the same remedy under another source is a miss.
    EXPECT_FALSE(db->FindInTextCache("R10", 2, t));
    EXPECT_FALSE(db->FindInTextCache("R0", 1, t));
    // GetText serves a cached text without reading the pack.
    db->AddToTextCache("Bell.", 1, "cached");
    EXPECT_EQ(db->GetText("Bell.", 1), "cached");
    db->ClearTextCache();
    EXPECT_EQ(db->GetText("Bell.", 1), cp("Bell. text\r\nhlava\r\n"));
}

TEST_F(PackText, HitsOfATextFromTheContainers) {
    auto db = Open();
    TSearchResultContainer lines;
    lines.IncludedWordCount = 2;
    // In modes 0 and 1 the second 3 and the last 5 repeat the position kept before them. In mode 2
    // Occ(5, 1) falls out for its count, and must not hide Occ(5, 2), which then supplies the 5.
    // The remaining hits are eliminated or belong to another source or remedy, so 9, 8 and 7 must
    // not appear.
    lines.Hits = {Hit(1, 1, {Occ(3, 2), Occ(3, 1), Occ(5, 1), Occ(4, 2, true), Occ(5, 2)}),
                  Hit(1, 1, {Occ(9)}, true), Hit(1, 2, {Occ(8)}), Hit(2, 1, {Occ(7)})};
    db->ResultContainers = {lines};
    struct Case {
        int mode;
        std::vector<THitPair> expected;
    } cases[] = {
        // A repeat of the position just before is skipped, an excluded word or an eliminated hit too.
        {0, {{3, false}, {5, false}}},
        {1, {{3, false}, {5, false}}},
        // Mode 2: only occurrences with all the container's words.
        {2, {{3, false}, {5, false}}},
    };
    for (const Case& c : cases) {
        db->SearchMode = c.mode;
        std::vector<THitPair> got;
        EXPECT_FALSE(db->CollectHits(1, 1, got));
        EXPECT_EQ(got, c.expected) << c.mode;
    }
    // Position 6 has one of the two words, so mode 2 drops it and keeps 3 and 5.
    db->ResultContainers[0].Hits[0].Occurrences = {Occ(3, 2), Occ(6, 1), Occ(5, 2)};
    TSearchResultContainer sentences;
    sentences.SameSentence = true;
    sentences.IncludedWordCount = 1;
    // Only 1 comes through from here: 5 repeats the position kept last from the line container.
    // The pair's flag marks 1 as a sentence number, and CollectHits now returns true.
    sentences.Hits = {Hit(1, 1, {Occ(5), Occ(1)})};
    db->ResultContainers.push_back(sentences);
    db->SearchMode = 2;
    std::vector<THitPair> got;
    EXPECT_TRUE(db->CollectHits(1, 1, got));
    EXPECT_EQ(got, (std::vector<THitPair>{{3, false}, {5, false}, {1, true}}));
}

TEST_F(PackText, HitViewsAreCachedPerKind) {
    auto db = Open();
    TSearchResultContainer c;
    c.SameSentence = true;
    c.IncludedWordCount = 1;
    c.Hits = {Hit(1, 1, {Occ(0), Occ(1)})};
    db->ResultContainers = {c};
    options.ExactResults = true;
    options.QueryText = cp("pomáha");
    int busy = 0;
    // Counts on and off calls against each other, so zero afterwards means they were balanced.
    db->OnBusy = [&](bool on) { busy += on ? 1 : -1; };
    const std::string text = db->GetText("Acon.", 1);
    // The exact-phrase filter's view: no phrase restriction, no attributes.
    const std::string filter = db->GetMarkedText(text, 1, false, false, false, 1);
    // Both sentences appear although an exact phrase is set in the options, each followed by an
    // empty line. The leading #0; is an attribute block without records.
    EXPECT_EQ(filter, cp("#0;Hlava bolí.\r\n\r\nČaj pomáha!\r\n\r\n"));
    // The preview's view of the same text is its own: only the phrase's sentence, with its colours.
    const std::string preview = db->GetMarkedText(text, 1, true, true, true, 1);
    EXPECT_EQ(busy, 0);
    std::string body = preview;
    std::vector<TAttrRecord> recs;
    ASSERT_TRUE(TakeAttributeBlock(body, &recs));
    EXPECT_EQ(body, cp("Čaj pomáha!\r\n\r\n"));
    // The text's coloured word is "bolí", in the other sentence, so the block is present but
    // empty.
    EXPECT_TRUE(recs.empty());
    // Cached: the containers no longer matter.
    db->ResultContainers.clear();
    // Repeating the earlier flags must find that view again, not the preview cached after it.
    EXPECT_EQ(db->GetMarkedText(text, 1, false, false, false, 1), filter);
    db->ClearMarkedTextCache();
    // Rebuilt without containers there are no hits, which gives an empty string.
    EXPECT_EQ(db->GetMarkedText(text, 1, false, false, false, 1), "");
}

TEST_F(PackText, HitViewOfLinesKeepsTheColours) {
    auto db = Open();
    TSearchResultContainer c;
    c.Hits = {Hit(1, 1, {Occ(1), Occ(0)})};
    db->ResultContainers = {c};
    const std::string view = db->GetMarkedText(db->GetText("Acon.", 1), 1, true, true, false, 1);
    const TRenderPlan plan = MakeRenderPlan(view);
    EXPECT_EQ(plan.Lines, (std::vector<std::string>{cp("Druhý riadok"), "", cp("Hlava bolí. Čaj pomáha!"), ""}));
    ASSERT_EQ(plan.Ranges.size(), 2u);
    EXPECT_TRUE(plan.Ranges[0].Bold);
    EXPECT_EQ(std::vector<int>({plan.Ranges[0].StartLine, plan.Ranges[0].StartCol, plan.Ranges[0].EndCol}),
              std::vector<int>({0, 0, 12}));
    EXPECT_EQ(plan.Ranges[1].Color, 255);
    EXPECT_EQ(std::vector<int>({plan.Ranges[1].StartLine, plan.Ranges[1].StartCol, plan.Ranges[1].EndCol}),
              std::vector<int>({2, 6, 10}));
}

TEST_F(PackText, DamagedChunks) {
    struct Case {
        const char* name;
        std::string plain;  // what the chunk deciphers to
        bool compressed;
    } cases[] = {
        {"not a zlib stream", "plain text", true},
        {"zlib stream cut", handmade::deflate(std::string(5000, 'x')).substr(0, 10), true},
        {"checksum wrong", handmade::deflate("abc").substr(0, 9) + "xxxx", true},
        {"over the size limit", handmade::deflate(std::string(TDatabase::kMaxTextSize + 1, ' ')), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The last text's chunk replaced: the chunk is written enciphered as it is.
        handmade::Pack p;
        p.WriteMain(dir.path(), c.compressed);
        auto [index, data] = p.TextFiles(handmade::kMainPassword, c.compressed);
        // The start of the last text's chunk, low byte first: 0x34 and 0x12 would give 0x1234. The
        // casts keep bytes above 0x7F from being sign-extended.
        const uint32_t last = static_cast<uint8_t>(index[28]) | static_cast<uint8_t>(index[29]) << 8;
        // Replacing the last chunk leaves the offsets of the earlier ones valid, so Bell. must
        // still read correctly below.
        data = data.substr(0, last) + handmade::encipher(c.plain, handmade::kMainPassword);
        handmade::put(dir.path() + "/MM_Text.zcd", data);
        TDatabase db(true, QString(), -1, dir.path());
        EXPECT_THROW(db.GetText("#1", 2), EMMTextError);
        EXPECT_EQ(db.GetText("Bell.", 1), cp("Bell. text\r\nhlava\r\n"));
    }
}

}  // namespace
