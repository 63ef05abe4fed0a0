#pragma once
// Single-byte text in code page 1250. Index images, query words, case-file names and the settings file
// keep their text as bytes of this code page; QString appears only at the user interface.
#include <QString>
#include <string>
#include <string_view>

namespace galv::cp1250 {

extern const char16_t kToUnicode[256];
extern const unsigned char kLower[256];
extern const unsigned char kUpper[256];

inline char lower(char c) { return static_cast<char>(kLower[static_cast<unsigned char>(c)]); }
inline char upper(char c) { return static_cast<char>(kUpper[static_cast<unsigned char>(c)]); }

// Lower- or upper-cases every byte the way the Windows locale functions do for this code page.
std::string toLower(std::string_view s);
std::string toUpper(std::string_view s);

QString toUnicode(std::string_view s);
// Characters outside the code page become '?'.
std::string fromUnicode(const QString& s);
// One character; 0 when it is not in the code page.
unsigned char fromUnicodeChar(char16_t c);
// Whether the code page holds the character (NUL counts as not held).
inline bool holds(char16_t c) { return fromUnicodeChar(c) != 0; }
// The text as the code page can hold it: letters with combining accents composed first (a pasted
// "e" + "́" becomes "é"), then every character it lacks left out, so nothing turns into '?'
// later. keep: characters kept although the code page lacks them (a text editor's paragraph marks).
QString representable(const QString& s, const QString& keep = QString());
// True when fromUnicode keeps every character (writes no '?' for one the code page lacks).
bool canEncode(const QString& s);

// Without the blanks and control characters (bytes up to ' ') at both ends.
inline std::string trimmed(std::string_view s) {
    size_t b = 0, e = s.size();
    while (b < e && static_cast<unsigned char>(s[b]) <= ' ') ++b;
    while (e > b && static_cast<unsigned char>(s[e - 1]) <= ' ') --e;
    return std::string(s.substr(b, e - b));
}

// UTF-8 (as the databases hold text) to and from code page 1250.
std::string fromUtf8(std::string_view utf8);
std::string toUtf8(std::string_view s);

}  // namespace galv::cp1250
