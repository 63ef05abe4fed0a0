#include <gtest/gtest.h>

#include "storage/base/codepage.h"

using namespace galv;

TEST(CodePage, SlovakLettersRoundTrip) {
    const QString text = QString::fromUtf8("Čakajte prosím: ľščťžýáíéúäňô ĽŠČŤŽÝÁÍÉÚÄŇÔ");
    std::string bytes = cp1250::fromUnicode(text);
    EXPECT_EQ(bytes.size(), static_cast<size_t>(text.size()));
    EXPECT_EQ(static_cast<unsigned char>(bytes[0]), 0xC8);  // Č
    EXPECT_EQ(cp1250::toUnicode(bytes), text);
}

TEST(CodePage, CaseMapsFollowTheLocale) {
    struct Case {
        unsigned char upper, lower;
    } cases[] = {{'A', 'a'}, {0x8A, 0x9A} /* Š š */, {0xBC, 0xBE} /* Ľ ľ */, {0xC1, 0xE1} /* Á á */,
                 {0xD4, 0xF4} /* Ô ô */, {0xA5, 0xB9} /* Ą ą */};
    for (auto c : cases) {
        EXPECT_EQ(static_cast<unsigned char>(cp1250::lower(static_cast<char>(c.upper))), c.lower) << int(c.upper);
        EXPECT_EQ(static_cast<unsigned char>(cp1250::upper(static_cast<char>(c.lower))), c.upper) << int(c.lower);
    }
    // Signs and digits keep their bytes; ß has no single upper-case letter.
    EXPECT_EQ(cp1250::toUpper("1-\xDF"), std::string("1-\xDF"));
}

TEST(CodePage, UnknownCharactersBecomeQuestionMarks) {
    EXPECT_EQ(cp1250::fromUnicode(QString::fromUtf8("a中b")), "a?b");
    EXPECT_EQ(cp1250::fromUtf8("\xC5\xBE"), "\x9E");  // ž
    EXPECT_EQ(cp1250::toUtf8("\x9E"), "\xC5\xBE");
}
