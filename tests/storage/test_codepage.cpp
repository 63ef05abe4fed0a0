#include <gtest/gtest.h>
#include <iconv.h>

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

// The whole table against the C library's own converter, so a wrong entry cannot hide in a test that
// only tries the letters someone thought of.
TEST(CodePage, EveryByteMatchesTheSystemConverter) {
    iconv_t cd = iconv_open("UTF-16LE", "CP1250");
    if (cd == reinterpret_cast<iconv_t>(-1)) GTEST_SKIP() << "no CP1250 converter in the C library";
    int unassigned = 0;
    for (int b = 0; b < 256; ++b) {
        char in = static_cast<char>(b);
        char out[4] = {};
        char* pin = &in;
        char* pout = out;
        size_t inLeft = 1, outLeft = sizeof out;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        if (iconv(cd, &pin, &inLeft, &pout, &outLeft) == static_cast<size_t>(-1)) {
            // Unassigned in the code page: Windows passes it through as the C1 control of that value.
            EXPECT_EQ(cp1250::kToUnicode[b], char16_t(b)) << b;
            ++unassigned;
            continue;
        }
        ASSERT_EQ(sizeof out - outLeft, 2u) << b;
        const auto expected = static_cast<char16_t>(static_cast<unsigned char>(out[0]) | static_cast<unsigned char>(out[1]) << 8);
        EXPECT_EQ(cp1250::kToUnicode[b], expected) << b;
        // Every assigned byte comes back from its character.
        EXPECT_EQ(cp1250::fromUnicodeChar(expected), b == 0 ? 0 : b) << b;
    }
    iconv_close(cd);
    EXPECT_EQ(unassigned, 5);
}

// The case maps agree with Unicode's simple case mapping wherever the other case exists in the code
// page, and leave the byte alone where it does not (ß, µ, signs).
TEST(CodePage, CaseMapsAgreeWithUnicodeForEveryByte) {
    for (int b = 0; b < 256; ++b) {
        const QChar c(cp1250::kToUnicode[b]);
        const unsigned char lower = cp1250::fromUnicodeChar(c.toLower().unicode());
        const unsigned char upper = cp1250::fromUnicodeChar(c.toUpper().unicode());
        EXPECT_EQ(cp1250::kLower[b], lower ? lower : b) << b;
        EXPECT_EQ(cp1250::kUpper[b], upper ? upper : b) << b;
    }
}
