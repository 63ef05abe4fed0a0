// The diacritics folding table and the base-62 word numbers.
#include <gtest/gtest.h>

#include "index_test_util.h"
#include "workspace/repertory/index_chars.h"

using namespace galv;

// The folding table is checked from both sides: 43 listed letters fold to given ASCII letters, and
// the remaining byte values map to themselves.
TEST(FoldTable, FoldsExactlyTheCentralEuropeanLettersListed) {
    const std::string from = indextest::cp("ŠŤŽšťžĽľŔÁÄĹČÉĚÍĎŇÓÖŘÚÜÝßŕáäĺčéěíďňóôöřůúüý");
    const std::string to = "STZstzLlRAALCEEIDNOORUUYsraalceeidnoooruuuy";
    // 43 bytes for 43 letters confirms one byte per letter, so both strings line up by position.
    ASSERT_EQ(from.size(), 43u);
    ASSERT_EQ(to.size(), 43u);
    std::string folded = from;
    FoldDiacritics(folded);
    EXPECT_EQ(folded, to);
    // Every other byte keeps its value: capital O circumflex, capital U ring, o/u double acute, l stroke.
    int changed = 0;
    // The 43 distinct letters are already known to change, so a total of 43 leaves no room for
    // another changed byte.
    for (int b = 0; b < 256; ++b) changed += FFoldTable[b] != b;
    EXPECT_EQ(changed, 43);
    for (const char* keep : {"Ô", "Ů", "ő", "ű", "ł", "Ł", "ą", "ę"}) {
        const std::string k = indextest::cp(keep);
        EXPECT_EQ(FoldedCopy(k), k) << keep;
    }
}

TEST(Base62, DigitsAndWidths) {
    EXPECT_STREQ(FBase62Digits, "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    // The width is a minimum: 238327 = 62^3 - 1 fills three digits, and 238328 grows to four
    // instead of being cut.
    const struct {
        int value, width;
        const char* text;
    } cases[] = {{0, 3, "000"}, {9, 3, "009"}, {10, 3, "00A"}, {36, 3, "00a"}, {61, 3, "00z"},
                 {62, 3, "010"}, {238327, 3, "zzz"}, {238328, 3, "1000"}, {5, 0, "5"}, {0, 1, "0"}};
    for (const auto& c : cases) {
        EXPECT_EQ(IntToBase62(c.value, c.width), c.text) << c.value;
        const std::string t = c.text;
        EXPECT_EQ(Base62ToInt(t.data(), static_cast<int>(t.size())), c.value) << c.text;
    }
    // One byte outside the digit set makes the whole number -1.
    EXPECT_EQ(Base62ToInt("0|0", 3), -1);
    EXPECT_EQ(Base62ToInt("\xE1", 1), -1);
}
