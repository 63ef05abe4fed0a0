#pragma once
// The two character tables of the word index: the diacritics folding table (one replacement byte per
// code page 1250 byte, used by every diacritics-insensitive comparison of the workspace) and the
// base-62 digits in which the rubric texts store their word numbers.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace galv {

// Byte value -> the same letter without its diacritic (length never changes).
extern const std::array<unsigned char, 256>& FFoldTable;
// "0-9A-Za-z": digit value v is FBase62Digits[v].
extern const char FBase62Digits[63];
constexpr int kBase62 = 62;
// Word numbers are written with this many base-62 digits, so 62^3 distinct words at most.
constexpr int kWordNumberWidth = 3;
constexpr int kMaxIndexWords = kBase62 * kBase62 * kBase62;  // 238,328

// The tables are built at compile time; kept so start-up code has one place to call.
void BuildCharTables();

inline unsigned char FoldByte(unsigned char b) { return FFoldTable[b]; }
// Replaces every byte of s through the folding table, in place.
void FoldDiacritics(std::string& s);
std::string FoldedCopy(std::string_view s);

// Value >= 0 in base 62, most significant digit first, left-padded with '0' to width characters;
// a value needing more digits is written with all of them.
std::string IntToBase62(int32_t value, int width);
// Value of length digits, most significant first; -1 when a byte is not a base-62 digit.
int32_t Base62ToInt(const char* digits, int length);
// Digit value of one byte, -1 for a byte outside the alphabet.
int Base62DigitValue(unsigned char b);

}  // namespace galv
