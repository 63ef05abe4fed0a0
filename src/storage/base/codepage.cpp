/*
 * Converts between single bytes and UTF-16 by table lookup, one unit for one byte, with the
 * reverse table derived from the forward one on first use. A 0 in the reverse table means that the
 * character is not held, which is why the encoding functions treat NUL separately.
 */
#include "storage/base/codepage.h"

#include <algorithm>
#include <array>

namespace galv::cp1250 {

namespace {
struct ReverseMap {
    std::array<unsigned char, 0x10000> table{};
    ReverseMap() {
        // Counting down lets the lowest byte win if two bytes share a character. Byte 0 is left
        // out, as 0 marks an absent character.
        for (int b = 255; b >= 1; --b) table[kToUnicode[b]] = static_cast<unsigned char>(b);
    }
};
const ReverseMap& reverse() {
    static const ReverseMap map;
    return map;
}
}  // namespace

std::string toLower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = lower(c);
    return out;
}

std::string toUpper(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = upper(c);
    return out;
}

QString toUnicode(std::string_view s) {
    QString out;
    out.resize(static_cast<qsizetype>(s.size()));
    QChar* d = out.data();
    for (size_t i = 0; i < s.size(); ++i) d[i] = QChar(kToUnicode[static_cast<unsigned char>(s[i])]);
    return out;
}

unsigned char fromUnicodeChar(char16_t c) {
    if (c == 0) return 0;
    return reverse().table[c];
}

bool canEncode(const QString& s) {
    for (QChar ch : s)
        if (ch.unicode() != 0 && !fromUnicodeChar(ch.unicode())) return false;
    return true;
}

std::string fromUnicode(const QString& s) {
    std::string out;
    out.reserve(static_cast<size_t>(s.size()));
    for (QChar ch : s) {
        if (ch.unicode() == 0) {
            out.push_back('\0');
            continue;
        }
        unsigned char b = fromUnicodeChar(ch.unicode());
        out.push_back(b ? static_cast<char>(b) : '?');
    }
    return out;
}

QString representable(const QString& s, const QString& keep) {
    // NUL does not count as held, so it is dropped here unless keep lists it, whereas fromUnicode
    // writes it through.
    auto held = [&keep](QChar c) { return holds(c.unicode()) || keep.contains(c); };
    // Text that fits already is returned without being normalized.
    if (std::all_of(s.begin(), s.end(), held)) return s;
    QString out;
    for (QChar c : s.normalized(QString::NormalizationForm_C))
        if (held(c)) out += c;
    return out;
}

std::string fromUtf8(std::string_view utf8) {
    return fromUnicode(QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())));
}

std::string toUtf8(std::string_view s) {
    return toUnicode(s).toUtf8().toStdString();
}

}  // namespace galv::cp1250
