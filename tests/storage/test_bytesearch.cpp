/*
 * Drives the byte search TSearch over small in-memory buffers and compares the offsets it returns
 * with hand-written lists or with a plain scan. A search needs a pattern and a buffer, set in
 * either order; FindFirst and repeated FindNext calls then give 0-based offsets until -1. AllHits
 * collects that sequence, and Naive works out the same list independently for the random test. The
 * searcher keeps its position between calls, even across a new SetPattern, so the order of calls
 * matters in the later tests.
 */
#include "storage/util/bytesearch.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using galv::TSearch;

namespace {

// Takes the searcher by reference because the loop moves its position. FindFirst starts over, so
// the same object can be collected again after a change of pattern or case mode, and on return it
// stands at the end.
std::vector<int> AllHits(TSearch& s) {
    std::vector<int> hits;
    for (int h = s.FindFirst(); h != -1; h = s.FindNext()) hits.push_back(h);
    return hits;
}

// Reference: every non-overlapping occurrence, scanning left to right.
std::vector<int> Naive(const std::string& text, const std::string& pat) {
    std::vector<int> hits;
    // An empty pattern would match everywhere and advance i by 0, so the loop below would never
    // end.
    if (pat.empty()) return hits;
    // The sum avoids text.size() - pat.size(), which would wrap to a huge unsigned value when the
    // pattern is longer than the text.
    for (size_t i = 0; i + pat.size() <= text.size();) {
        if (text.compare(i, pat.size(), pat) == 0) {
            hits.push_back(static_cast<int>(i));
            // Skipping the whole match keeps hits from overlapping: "aa" in "aaaa" hits at 0, goes
            // on at 2, hits again and stops at 4.
            i += pat.size();
        } else {
            ++i;
        }
    }
    return hits;
}

}  // namespace

TEST(ByteSearch, CaseSensitiveHits) {
    struct Case {
        std::string text, pattern;
        std::vector<int> hits;
    } cases[] = {
        {"aaaa", "aa", {0, 2}},                  // no overlapping hit at 1
        {"abcabcab", "b", {1, 4, 7}},            // one-byte pattern
        {"abc", "abcd", {}},                     // longer than the buffer
        {"abc", "", {}},                         // empty pattern
        {"xxhead", "head", {2}},                 // ends the buffer exactly
        {"xxhea", "head", {}},                   // cut off by the end
        {"hello hello", "hello", {0, 6}},
        {"abababab", "abab", {0, 4}},
        {"Zena zena", "zena", {5}},
        {std::string("a\0b\0a\0b", 7), std::string("\0b", 2), {1, 5}},
    };
    for (const auto& c : cases) {
        TSearch s;
        s.SetCaseSensitive(true);
        s.SetPattern(c.pattern);
        // The length is passed explicitly, so zero bytes are ordinary data. In the last case the
        // zero at 3 is followed by "a", which leaves hits at 1 and 5 only.
        s.SetBuffer(c.text.data(), static_cast<int32_t>(c.text.size()));
        EXPECT_EQ(AllHits(s), c.hits) << c.text << " / " << c.pattern;
        EXPECT_EQ(s.FindNext(), -1) << "stays at the end";
    }
}

TEST(ByteSearch, NoBufferFindsNothing) {
    TSearch s;
    s.SetPattern("a");
    EXPECT_EQ(s.FindFirst(), -1);
    // A null pointer counts as no buffer even when the length beside it is not zero.
    s.SetBuffer(nullptr, 10);
    EXPECT_EQ(s.FindFirst(), -1);
    const char text[] = "a";
    // The byte in memory would match, so -1 here shows that the length alone bounds the search.
    s.SetBuffer(text, 0);
    EXPECT_EQ(s.FindFirst(), -1);
}

TEST(ByteSearch, CaseInsensitiveUsesCentralEuropeanCase) {
    // "Žena" in code page 1250: Ž = 0x8E, ž = 0x9E.
    const std::string pattern = "\x8E" "ena";
    // The literals are split because a hex escape swallows all hex digits after it, and "e" or "E"
    // would become part of the number. The two words start at bytes 2 and 9.
    const std::string text = "x \x9E" "ena y \x8E" "ENA z";
    TSearch s;  // not case-sensitive by default
    s.SetPattern(pattern);
    s.SetBuffer(text.data(), static_cast<int32_t>(text.size()));
    EXPECT_EQ(AllHits(s), (std::vector<int>{2, 9}));
    // Switching the mode has to affect the pattern already set. Byte for byte neither word
    // matches: the first has 0x9E for 0x8E, the second has capital "ENA".
    s.SetCaseSensitive(true);
    EXPECT_EQ(AllHits(s), std::vector<int>{});
}

TEST(ByteSearch, AgreesWithNaiveScanOnRandomText) {
    uint32_t seed = 12345;
    // The comma operator updates the seed first and then returns its bits 16 to 30. The low bits
    // of such a generator repeat quickly, which would spoil the small remainders taken below. The
    // fixed seed gives the same rounds in each run.
    auto rnd = [&] { return seed = seed * 1103515245u + 12345u, (seed >> 16) & 0x7fff; };
    for (int round = 0; round < 300; ++round) {
        std::string text(rnd() % 200, ' ');
        // Three letters with patterns of 1 to 5 bytes make full and partial matches frequent; a
        // text length of 0 can occur too.
        for (auto& ch : text) ch = static_cast<char>('a' + rnd() % 3);
        std::string pat(1 + rnd() % 5, ' ');
        for (auto& ch : pat) ch = static_cast<char>('a' + rnd() % 3);
        TSearch s;
        s.SetCaseSensitive(true);
        s.SetPattern(pat);
        s.SetBuffer(text.data(), static_cast<int32_t>(text.size()));
        ASSERT_EQ(AllHits(s), Naive(text, pat)) << text << " / " << pat;
    }
}

TEST(ByteSearch, PatternChangeTakesEffectAndNeverReadsBeforeTheBuffer) {
    const std::string text = "abcabc";
    TSearch s;
    s.SetCaseSensitive(true);
    s.SetBuffer(text.data(), static_cast<int32_t>(text.size()));
    s.SetPattern("a");
    EXPECT_EQ(s.FindFirst(), 0);
    s.SetPattern("abc");  // longer pattern while the position is still inside its first window
    // Offset 0 is returned again, now for the longer pattern.
    EXPECT_EQ(s.FindNext(), 0);
    EXPECT_EQ(s.FindNext(), 3);
    EXPECT_EQ(s.FindNext(), -1);
    s.SetPattern("bc");
    EXPECT_EQ(AllHits(s), (std::vector<int>{1, 4}));
}

TEST(ByteSearch, FindNextWithoutFindFirstStartsAtTheBeginning) {
    const std::string text = "xaxa";
    TSearch s;
    s.SetPattern("a");
    s.SetBuffer(text.data(), static_cast<int32_t>(text.size()));
    EXPECT_EQ(s.FindNext(), 1);
    EXPECT_EQ(s.FindNext(), 3);
    EXPECT_EQ(s.FindNext(), -1);
}
