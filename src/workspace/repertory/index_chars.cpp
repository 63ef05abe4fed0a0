/*
 * Folds code page 1250 letters to ASCII and converts numbers to and from base 62 text. Both
 * directions rest on 256-entry tables indexed by byte and computed at compile time, so they are
 * ready before any other code runs. Folding replaces byte for byte and keeps a text's length and
 * positions.
 */
#include "workspace/repertory/index_chars.h"

#include <algorithm>

namespace galv {

namespace {

constexpr std::array<unsigned char, 256> makeFoldTable() {
    std::array<unsigned char, 256> t{};
    for (int i = 0; i < 256; ++i) t[i] = static_cast<unsigned char>(i);
    // Central European letters of code page 1250 that fold to a plain ASCII letter. Capital O with
    // circumflex and capital U with ring, and letters such as o/u with double acute, keep their byte.
    constexpr unsigned char pairs[][2] = {
        {0x8A, 'S'}, {0x8D, 'T'}, {0x8E, 'Z'}, {0x9A, 's'}, {0x9D, 't'}, {0x9E, 'z'}, {0xBC, 'L'},
        {0xBE, 'l'}, {0xC0, 'R'}, {0xC1, 'A'}, {0xC4, 'A'}, {0xC5, 'L'}, {0xC8, 'C'}, {0xC9, 'E'},
        {0xCC, 'E'}, {0xCD, 'I'}, {0xCF, 'D'}, {0xD2, 'N'}, {0xD3, 'O'}, {0xD6, 'O'}, {0xD8, 'R'},
        {0xDA, 'U'}, {0xDC, 'U'}, {0xDD, 'Y'}, {0xDF, 's'}, {0xE0, 'r'}, {0xE1, 'a'}, {0xE4, 'a'},
        {0xE5, 'l'}, {0xE8, 'c'}, {0xE9, 'e'}, {0xEC, 'e'}, {0xED, 'i'}, {0xEF, 'd'}, {0xF2, 'n'},
        {0xF3, 'o'}, {0xF4, 'o'}, {0xF6, 'o'}, {0xF8, 'r'}, {0xF9, 'u'}, {0xFA, 'u'}, {0xFC, 'u'},
        {0xFD, 'y'},
    };
    // Bytes not listed keep the identity value set above.
    for (const auto& p : pairs) t[p[0]] = p[1];
    return t;
}

constexpr std::array<unsigned char, 256> kFold = makeFoldTable();

constexpr std::array<signed char, 256> makeDigitValues() {
    std::array<signed char, 256> t{};
    // -1 marks a byte that is no digit; the values set below must match the order of
    // FBase62Digits.
    for (auto& v : t) v = -1;
    for (int v = 0; v < 10; ++v) t['0' + v] = static_cast<signed char>(v);
    for (int v = 0; v < 26; ++v) t['A' + v] = static_cast<signed char>(10 + v);
    for (int v = 0; v < 26; ++v) t['a' + v] = static_cast<signed char>(36 + v);
    return t;
}

constexpr std::array<signed char, 256> kDigitValue = makeDigitValues();

}  // namespace

const std::array<unsigned char, 256>& FFoldTable = kFold;
const char FBase62Digits[63] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";

void BuildCharTables() {}

void FoldDiacritics(std::string& s) {
    // The cast to unsigned char keeps bytes above 0x7F from becoming negative indexes.
    for (char& c : s) c = static_cast<char>(kFold[static_cast<unsigned char>(c)]);
}

std::string FoldedCopy(std::string_view s) {
    std::string r(s);
    FoldDiacritics(r);
    return r;
}

std::string IntToBase62(int32_t value, int width) {
    char buf[16];
    int n = 0;
    // Negative values are written as 0. Digits come out lowest first and are reversed below: 62
    // with width 4 gives "0010". The width is a minimum, so longer numbers are not cut.
    uint32_t v = value < 0 ? 0u : static_cast<uint32_t>(value);
    do {
        buf[n++] = FBase62Digits[v % kBase62];
        v /= kBase62;
    } while (v != 0);
    std::string out;
    out.reserve(std::max(n, width));
    for (int i = n; i < width; ++i) out.push_back('0');
    while (n > 0) out.push_back(buf[--n]);
    return out;
}

int32_t Base62ToInt(const char* digits, int length) {
    int64_t v = 0;
    for (int i = 0; i < length; ++i) {
        int d = kDigitValue[static_cast<unsigned char>(digits[i])];
        if (d < 0) return -1;
        v = v * kBase62 + d;
        // Checked after every digit, so v stays far within 64 bits however long the input is. An
        // invalid digit also gives -1, while a length of 0 gives 0.
        if (v > INT32_MAX) return -1;
    }
    return static_cast<int32_t>(v);
}

int Base62DigitValue(unsigned char b) { return kDigitValue[b]; }

}  // namespace galv
