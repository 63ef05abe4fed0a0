// The word index of a pack: word lists, the formats of the primary index, both forms of the secondary
// index, the order in which a word's blocks are delivered, and a failed first use.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "handmade_pack.h"
#include "materia_medica/engine/mmdatabase.h"

using namespace galv::mm;
using handmade::le;

namespace {

// Builds small packs byte by byte and checks what the word index of TDatabase makes of them. The
// fixture holds the pack bytes, the folder and the options; a test edits pack or calls Index, then
// Open writes the files and constructs the database, and InitIndex must run before words or blocks
// are asked for. Blocks gathers what ForEachBlock delivers into Delivered values, which compare
// field by field, so contents, order and the first flag are checked together. The last tests cover
// indexes that fail in InitIndex and those that fail only when a block is read.
struct Delivered {
    int remedy, source;
    bool first;
    std::vector<uint16_t> paragraphs, sentences;
    bool operator==(const Delivered&) const = default;
};

// Keeps the blocks in the order of delivery. An error thrown while a block is read passes through
// to the caller.
std::vector<Delivered> Blocks(const TDatabase& db, int64_t word) {
    std::vector<Delivered> out;
    db.ForEachBlock(word, [&](const TPostingBlock& b, bool first) {
        out.push_back({b.RemedyId, b.SourceId, first, b.Paragraphs, b.Sentences});
    });
    return out;
}

// A block of the primary index: remedy, source, paragraph and sentence lists.
std::string Block(int remedy, int source, std::vector<int> par, std::vector<int> sen) {
    // The fixed fields take 7 bytes and each paragraph or sentence number 2 more. A block with one
    // paragraph and no sentence is thus 9 bytes long, so after the format byte such blocks start
    // at offsets 1, 10 and 19, as the record list tests assume.
    std::string s = le(remedy, 2) + le(source, 1) + le(par.size(), 2);
    for (int p : par) s += le(p, 2);
    s += le(sen.size(), 2);
    for (int x : sen) s += le(x, 2);
    return s;
}

// Formats 0 and 3 have two bytes, so n must stay below 65536. Formats 1 and 4 split n by 65535,
// not 65536: 65540 gives 1 and 5, 131070 gives 2 and 0. Other formats, 9 among them, take four
// bytes.
std::string WordNumber(uint32_t n, int format) {
    switch (format) {
        case 0: case 3: return le(n, 2);
        case 1: case 4: return le(n / 65535, 1) + le(n % 65535, 2);
        default: return le(n, 4);
    }
}

// GoogleTest builds a new fixture for each test, so edits to pack do not carry over between tests,
// though they do between the cases of a loop. The database gets the address of options, which
// therefore has to outlive it.
class PackIndex : public ::testing::Test {
protected:
    QTemporaryDir dir;
    handmade::Pack pack;
    TMMSearchOptions options;
    std::unique_ptr<TDatabase> Open(bool inMemory = true) {
        pack.WriteMain(dir.path());
        // InitIndex can switch both off, and the databases of one test share options, so each Open
        // starts with them on.
        options.DiacriticsAvailable = options.UseDiacritics = true;
        return std::make_unique<TDatabase>(inMemory, QString(), -1, dir.path(), &options);
    }
    // Word numbers (ascending) with one block each, in the given format.
    void Index(int format, const std::vector<uint32_t>& words) {
        pack.primary = std::string(1, static_cast<char>(format));
        pack.secondary.clear();
        const bool list = format >= 3 && format <= 5;
        // The position i becomes the remedy id and the paragraph number of the block, so a test
        // can tell from a delivered remedy which entry it came from.
        for (size_t i = 0; i < words.size(); ++i) {
            const uint32_t offset = static_cast<uint32_t>(pack.primary.size()) + (list ? 0 : 0);
            if (list) {
                // In the list form the secondary record carries the word number, a count of 1 and
                // the offset of a bare block.
                pack.secondary += WordNumber(words[i], format) + le(1, 4) + le(offset, 4);
            } else {
                // In the table form the secondary index is a plain row of offsets, and the word
                // number stands in the primary index before its block. The offset is taken before
                // the number is appended, so it points at the number.
                pack.secondary += le(offset, 4);
                pack.primary += WordNumber(words[i], format);
            }
            pack.primary += Block(static_cast<int>(i), 1, {static_cast<int>(i)}, {});
        }
        // The list has (file size div 8) slots: a long record of the first word makes room for the last.
        if (list && !words.empty()) {
            // That many offsets of 4 bytes fill 8 * (last + 1) bytes, enough slots for the last
            // number: 65535 needs 131072 offsets. They all point to offset 1, the first word's own
            // block, which is then delivered many times. The words must ascend, or back() would
            // not be the largest.
            const uint32_t n = 2 * (words.back() + 1);
            pack.secondary += WordNumber(words[0], format) + le(n, 4);
            for (uint32_t k = 0; k < n; ++k) pack.secondary += le(1, 4);
        }
    }
};

TEST_F(PackIndex, HandmadeIndexInMemoryAndThroughTheStream) {
    for (bool inMemory : {true, false}) {
        SCOPED_TRACE(inMemory);
        auto db = Open(inMemory);
        std::vector<int> percents;
        std::vector<QString> labels;
        db->InitIndex([&](int p, const QString& l) {
            percents.push_back(p);
            labels.push_back(l);
        });
        // 100 comes twice, the last call being the one with the empty label.
        EXPECT_EQ(percents, (std::vector<int>{0, 25, 50, 75, 100, 100}));
        EXPECT_EQ(labels.front(), "Initializing index files for the first use...");
        EXPECT_TRUE(labels.back().isEmpty());
        ASSERT_TRUE(db->IndexReady());
        EXPECT_TRUE(db->WordsPresent());
        EXPECT_EQ(db->Format(), 0);
        EXPECT_EQ(db->GetSecondaryCount(), 4);
        ASSERT_EQ(db->Words().size(), 3u);
        EXPECT_EQ(db->Words()[2].Word, "caj");
        EXPECT_EQ(db->WordsDC()[2].Word, handmade::cp("čaj"));
        EXPECT_TRUE(options.DiacriticsAvailable);
        EXPECT_EQ(Blocks(*db, 1), (std::vector<Delivered>{{1, 1, true, {0, 1}, {1, 2}}, {2, 1, false, {1}, {}}}));
        EXPECT_EQ(Blocks(*db, 2), (std::vector<Delivered>{{1, 1, true, {0}, {1}}}));
        // A word without a block is no error; it simply delivers nothing.
        EXPECT_TRUE(Blocks(*db, 3).empty());
        // A second call changes nothing.
        bool called = false;
        // Had the work been done again, progress would have been reported again.
        db->InitIndex([&](int, const QString&) { called = true; });
        EXPECT_FALSE(called);
    }
}

TEST_F(PackIndex, WordListsSplitAtBlanks) {
    // Each blank ends a word: text after the last blank is dropped, as gama shows, and two blanks
    // in a row give an empty word. Diacritics go off when the two lists differ in length, three
    // words against two below, and also when both are empty.
    struct Case {
        std::string words, dc;
        std::vector<std::string> expected;
        bool dcAvailable, present;
    } cases[] = {
        {"alfa beta gama", "alfa beta gama", {"alfa", "beta"}, true, true},
        {"alfa  beta ", "alfa  beta ", {"alfa", "", "beta"}, true, true},
        {"alfa beta caj ", "alfa beta ", {"alfa", "beta", "caj"}, false, true},
        {"alfa beta caj ", "", {"alfa", "beta", "caj"}, false, true},
        {"", "", {}, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.words + "|" + c.dc);
        pack.words = c.words;
        pack.wordsDC = c.dc;
        auto db = Open();
        db->InitIndex();
        ASSERT_TRUE(db->IndexReady());
        std::vector<std::string> got;
        for (const TWords& w : db->Words()) got.push_back(w.Word);
        EXPECT_EQ(got, c.expected);
        EXPECT_EQ(options.DiacriticsAvailable, c.dcAvailable);
        EXPECT_EQ(options.UseDiacritics, c.dcAvailable);
        EXPECT_EQ(db->WordsPresent(), c.present);
    }
    // Without the file at all.
    pack.words = "a b ";
    auto db = Open();
    // Removed after Open has written it and before InitIndex looks for it. Its absence costs the
    // diacritics but not the index.
    QFile::remove(dir.path() + "/MM_Words_p.idx");
    db->InitIndex();
    EXPECT_TRUE(db->IndexReady());
    EXPECT_FALSE(options.DiacriticsAvailable);
}

TEST_F(PackIndex, EveryFormatFindsEachWord) {
    // The numbers lie around the limits: 65534 still has high part 0, 65535 starts high part 1,
    // 131070 starts 2, and 200000 splits into 3 and 3395.
    const std::vector<uint32_t> words = {0, 5, 65534, 65535, 65540, 131070, 200000};
    for (int format : {0, 1, 2, 3, 4, 5, 9}) {
        SCOPED_TRACE(format);
        std::vector<uint32_t> fit;
        // Formats 0 and 3 store two bytes, so just the four words below 65536 are kept for them.
        // Format 9 is divisible by 3 as well, but is written with four bytes and keeps all seven.
        for (uint32_t w : words)
            if (format % 3 != 0 || format == 9 || w < 65536) fit.push_back(w);
        Index(format, fit);
        auto db = Open();
        db->InitIndex();
        ASSERT_TRUE(db->IndexReady());
        EXPECT_EQ(db->RecordList(), format >= 3 && format <= 5);
        for (size_t i = 0; i < fit.size(); ++i) {
            const auto b = Blocks(*db, fit[i]);
            // Just the first word of a list has more than one block, owing to the long record that
            // Index appends. Its copies carry remedy 0 too, so the check of the first block holds
            // for it as well.
            ASSERT_EQ(b.size() > 1, db->RecordList() && i == 0) << fit[i];
            EXPECT_EQ(b[0].remedy, static_cast<int>(i));
            EXPECT_TRUE(b[0].first);
        }
        // 7 falls between the stored words 5 and 65534, so the lookup has to end without a match.
        EXPECT_TRUE(Blocks(*db, 7).empty());
    }
}

TEST_F(PackIndex, ThreeByteWordNumbersCountHighTimes65535) {
    // 1 * 65535 + 5; a factor of 65536 would give 65541.
    EXPECT_EQ(TDatabase::CombineWordNumber(1, 5), 65540);
    pack.primary = std::string(1, '\1') + le(1, 1) + le(5, 2) + Block(3, 1, {}, {});
    pack.secondary = le(1, 4);
    auto db = Open();
    db->InitIndex();
    // The single entry sits at offset 1, right after the format byte, and ReadPostings returns the
    // word number it finds there.
    EXPECT_EQ(db->ReadPostings(1), 65540);
    EXPECT_EQ(Blocks(*db, 65540).size(), 1u);
}

TEST_F(PackIndex, TableDeliversTheFoundBlockThenDownwardsThenUpwards) {
    // 23 entries: the search lands on entry 11 first; word 7 sits at entries 10, 11 and 12.
    std::vector<uint32_t> words;
    // Words 0 to 4, twice each, fill entries 0 to 9, the three 7s entries 10 to 12, and words 8 to
    // 17 entries 13 to 22. The middle of 0 to 22 is 11, and Index makes the entry number the
    // remedy id.
    for (uint32_t i = 0; i < 10; ++i) words.push_back(i / 2);
    words.insert(words.end(), {7, 7, 7});
    for (uint32_t i = 0; i < 10; ++i) words.push_back(8 + i);
    Index(0, words);
    auto db = Open();
    db->InitIndex();
    std::vector<int> order;
    std::vector<bool> firsts;
    db->ForEachBlock(7, [&](const TPostingBlock& b, bool first) {
        order.push_back(b.RemedyId);
        firsts.push_back(first);
    });
    // The flag marks the block delivered first, not the one with the lowest entry.
    EXPECT_EQ(order, (std::vector<int>{11, 10, 12}));
    EXPECT_EQ(firsts, (std::vector<bool>{true, false, false}));
    // Word 0 at entries 0 and 1, found on the way down.
    EXPECT_EQ(Blocks(*db, 0).size(), 2u);
}

TEST_F(PackIndex, RecordListSlotsCollectSeveralRecords) {
    // The blocks start at 1, 10 and 19. The three records below take 10 bytes each, so 30 / 8 = 3
    // slots, and their words 1, 0, 1 are not in word order.
    pack.primary = std::string(1, '\3') + Block(1, 1, {0}, {}) + Block(2, 1, {1}, {}) + Block(3, 2, {2}, {});
    // Word 1: two records feed one slot, in file order.
    pack.secondary = le(1, 2) + le(1, 4) + le(19, 4) + le(0, 2) + le(1, 4) + le(1, 4) + le(1, 2) + le(1, 4) + le(10, 4);
    auto db = Open();
    db->InitIndex();
    ASSERT_TRUE(db->IndexReady());
    std::vector<int> remedies;
    for (const auto& b : Blocks(*db, 1)) remedies.push_back(b.remedy);
    // Offset 19 stands in the earlier record and 10 in the later one, so remedy 3 comes before
    // remedy 2.
    EXPECT_EQ(remedies, (std::vector<int>{3, 2}));
    EXPECT_EQ(Blocks(*db, 0).size(), 1u);
}

// The usual record list, one record per word in word order (one without offsets): each slot delivers
// its blocks in file order; a word in no record, or past the last one, has none.
TEST_F(PackIndex, RecordListInWordOrder) {
    pack.primary = std::string(1, '\3') + Block(1, 1, {0}, {}) + Block(2, 1, {1}, {}) + Block(3, 2, {2}, {});
    // 14 + 6 + 10 + 22 = 52 bytes make 52 / 8 = 6 slots, for words 0 to 5. Word 1 has a slot but
    // no record, word 2 a record with a count of 0, word 5 an unfilled slot, and word 1000 lies
    // past the slots.
    pack.secondary = le(0, 2) + le(2, 4) + le(10, 4) + le(1, 4) +                          // word 0
                     le(2, 2) + le(0, 4) +                                                  // word 2
                     le(3, 2) + le(1, 4) + le(19, 4) +                                      // word 3
                     le(4, 2) + le(4, 4) + le(1, 4) + le(1, 4) + le(10, 4) + le(19, 4);     // word 4
    auto db = Open();
    db->InitIndex();
    ASSERT_TRUE(db->IndexReady());
    const auto remedies = [&](int64_t word) {
        std::vector<int> out;
        for (const auto& b : Blocks(*db, word)) out.push_back(b.remedy);
        return out;
    };
    EXPECT_EQ(remedies(0), (std::vector<int>{2, 1}));
    EXPECT_TRUE(Blocks(*db, 0)[0].first);
    EXPECT_FALSE(Blocks(*db, 0)[1].first);
    EXPECT_TRUE(remedies(1).empty());
    EXPECT_TRUE(remedies(2).empty());
    EXPECT_EQ(remedies(3), (std::vector<int>{3}));
    // Offset 1 stands twice in the record of word 4 and its block is delivered twice; repeats are
    // not merged.
    EXPECT_EQ(remedies(4), (std::vector<int>{1, 1, 2, 3}));
    EXPECT_TRUE(remedies(5).empty());
    EXPECT_TRUE(remedies(1000).empty());
}

TEST_F(PackIndex, AFailedFirstUseLeavesThePackWithoutIndexOrTexts) {
    // In the second case the record promises 3 offsets, 18 bytes in all, but ends after one, at 10
    // bytes. In the third there is no format byte to read. All the cases get through the opening,
    // and the damage shows in InitIndex.
    struct Case {
        const char* name;
        std::string primary, secondary;
    } cases[] = {
        // Word 9 has no slot among 26 / 8 = 3.
        {"word number without a slot", std::string(1, '\3') + Block(1, 1, {0}, {}), le(9, 2) + le(1, 4) + le(1, 4) + le(0, 2) + le(1, 4) + le(1, 4) + le(0, 2)},
        {"record cut", std::string(1, '\3') + Block(1, 1, {0}, {}), le(0, 2) + le(3, 4) + le(1, 4)},
        {"empty primary index", "", le(0, 4)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pack.primary = c.primary;
        pack.secondary = c.secondary;
        auto db = Open();
        // Texts can be read before InitIndex. This one is read here, so the empty answer below
        // shows that a text already delivered is withheld after the failure; Bell. is the case of
        // a text not asked for before.
        EXPECT_FALSE(db->GetText("Acon.", 1).empty());
        db->InitIndex();
        EXPECT_FALSE(db->IndexReady());
        EXPECT_TRUE(db->InitFailed());
        EXPECT_TRUE(Blocks(*db, 0).empty());
        EXPECT_EQ(db->GetText("Acon.", 1), "");
        EXPECT_EQ(db->GetText("Bell.", 1), "");
        // Failed for the run: a later call does nothing.
        handmade::Pack().WriteMain(dir.path());
        db->InitIndex();
        EXPECT_FALSE(db->IndexReady());
        // The remedy table was read at the opening and goes on answering after the failure.
        EXPECT_EQ(db->GetRemedyAbbrev(1), "Acon.");
    }
}

TEST_F(PackIndex, BlocksLeavingThePrimaryIndexAreAnError) {
    for (bool inMemory : {true, false}) {
        SCOPED_TRACE(inMemory);
        // Offsets past the end, and a paragraph count running past it.
        pack.primary = std::string(1, '\0') + le(0, 2) + le(1, 2) + le(1, 1) + le(500, 2) + le(1, 2);
        // The entry at offset 1 claims 500 paragraphs, which is 1000 bytes, while the whole
        // primary index has 10. The second offset, 4000, lies outside it altogether.
        pack.secondary = le(1, 4) + le(4000, 4);
        auto db = Open(inMemory);
        db->InitIndex();
        // InitIndex accepts such an index; the damage shows when a word is looked up and its block
        // is read.
        ASSERT_TRUE(db->IndexReady());
        EXPECT_THROW(Blocks(*db, 0), EMMIndexError);
        EXPECT_THROW(Blocks(*db, 1), EMMIndexError);
    }
}

}  // namespace
