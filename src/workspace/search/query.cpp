/*
 * Converts query text to code page 1250 bytes and back, tidies its capitals and punctuation, and
 * divides it into wanted and excluded words. The wildcard, mask and anchor tests work on single
 * words. Everything goes byte by byte, one byte per character, and no state is kept between calls.
 * ParseQueryWords leaves the words in text order; SortQueryWords then puts the longest first, so
 * it has to run after it.
 */
#include "workspace/search/query.h"

#include <algorithm>
#include <cstring>

#include "storage/base/codepage.h"

namespace galv {

namespace {
inline unsigned char U(char c) { return static_cast<unsigned char>(c); }
inline bool IsWildcard(char c) { return c == '*' || c == '?'; }
}  // namespace

std::string TrimQuery(std::string_view s) { return cp1250::trimmed(s); }

std::string StripQueryPunctuation(std::string_view s) {
    // The star and the hyphen are not in this set, so they survive for masks and for excluded
    // words.
    static constexpr char kDropped[] = "!\"',./:;<>?";
    std::string out;
    out.reserve(s.size());
    for (char c : s)
        if (std::memchr(kDropped, c, sizeof kDropped - 1) == nullptr || c == '\0') out.push_back(c);
    return out;
}

std::string ApplyCaseMode(int mode, std::string_view s) {
    if (mode == kCaseAllUpper) return cp1250::toUpper(s);
    if (mode != kCaseFirstUpper) return std::string(s);
    // These characters do not use up the start of a word: "-HEAD pain" becomes "-Head Pain", the
    // capital falling on the first character after the hyphen.
    static constexpr char kNoWordStart[] = "*,-:;?";
    std::string out;
    out.reserve(s.size());
    bool wordStart = true;
    for (char c : s) {
        if (c == ' ') {
            wordStart = true;
            out.push_back(c);
        } else if (wordStart && std::memchr(kNoWordStart, c, sizeof kNoWordStart - 1) == nullptr && c != '\0') {
            out.push_back(cp1250::upper(c));
            wordStart = false;
        } else {
            out.push_back(cp1250::lower(c));
        }
    }
    return out;
}

std::string CapitalizeWord(std::string_view w) {
    std::string out(w);
    if (!out.empty()) out[0] = cp1250::upper(out[0]);
    return out;
}

std::string PrepareQueryText(std::string_view text, int caseMode) {
    // Capitals are set before punctuation goes, and the order shows: in first-upper mode ".head"
    // gives "head", because the full stop counts as the start of the word.
    const std::string cased = caseMode != kCaseAsTyped ? ApplyCaseMode(caseMode, text) : std::string(text);
    return StripQueryPunctuation(TrimQuery(cased));
}

bool HasWildcards(std::string_view w) {
    return w.find_first_of("*?") != std::string_view::npos;
}

std::string LiteralPartOfPattern(std::string_view w) {
    // "ab*cde?f" gives "cde". Of equally long runs the first wins, and a mask of wildcards alone
    // gives an empty text.
    size_t bestStart = 0, bestLen = 0, runStart = 0;
    for (size_t i = 0; i <= w.size(); ++i) {
        if (i == w.size() || IsWildcard(w[i])) {
            if (i - runStart > bestLen) {
                bestStart = runStart;
                bestLen = i - runStart;
            }
            runStart = i + 1;
        }
    }
    return std::string(w.substr(bestStart, bestLen));
}

bool MatchesMask(std::string_view text, std::string_view mask) {
    // Greedy matching with one back-track point per '*': linear for the masks a user types and never
    // exponential, whatever the mask.
    size_t t = 0, m = 0;
    // On a mismatch the last star takes one more character and matching resumes after it. For
    // "headache" and "*ache", the "a" at 2 fits but "d" does not, so the star grows until the
    // match from 4 succeeds. Earlier stars need no second try, since the last one can reach any
    // later place.
    size_t starMask = std::string_view::npos, starText = 0;
    while (t < text.size()) {
        if (m < mask.size() && mask[m] == '*') {
            starMask = m++;
            starText = t;
        } else if (m < mask.size() && (mask[m] == '?' || cp1250::upper(mask[m]) == cp1250::upper(text[t]))) {
            ++m;
            ++t;
        } else if (starMask != std::string_view::npos) {
            m = starMask + 1;
            t = ++starText;
        } else {
            return false;
        }
    }
    while (m < mask.size() && mask[m] == '*') ++m;
    // The text is used up here, so anything but stars left in the mask means no match. An empty
    // mask matches only an empty text.
    return m == mask.size();
}

// The sharp s and the micro sign in code page 1250, which has no capital for either; comparing
// with upper() alone would take them for capitals.
bool IsSmallLetterWithoutCapital(char c) { return c == '\xDF' || c == '\xB5'; }

namespace {
// Digits and signs equal their own upper form and so anchor too. "Head" is anchored at its start
// only, "HEAD" at both ends, "*ache" at neither.
bool Anchors(char c) { return !IsWildcard(c) && !IsSmallLetterWithoutCapital(c) && cp1250::upper(c) == c; }
}  // namespace

bool IsAnchoredAtStart(std::string_view w) { return !w.empty() && Anchors(w.front()); }

bool IsAnchoredAtEnd(std::string_view w) { return !w.empty() && Anchors(w.back()); }

// Empty pieces are kept: "a,,b" gives three and "a," gives two, but an empty text gives none.
std::vector<std::string> SplitText(std::string_view s, char delimiter) {
    std::vector<std::string> out;
    if (s.empty()) return out;
    size_t start = 0;
    for (;;) {
        size_t p = s.find(delimiter, start);
        if (p == std::string_view::npos) {
            out.emplace_back(s.substr(start));
            return out;
        }
        out.emplace_back(s.substr(start, p - start));
        start = p + 1;
    }
}

namespace {
// The locale order the word lists are sorted in: case-insensitive first, then by the bytes, so the
// order is total and repeats meet.
bool QueryWordLess(const std::string& a, const std::string& b) {
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        const unsigned char x = U(cp1250::lower(a[i])), y = U(cp1250::lower(b[i]));
        if (x != y) return x < y;
    }
    if (a.size() != b.size()) return a.size() < b.size();
    return a < b;
}
}  // namespace

// The list words is replaced by the result, while excluded is added to and not cleared first. A
// hyphen on its own is dropped.
void ParseQueryWords(std::vector<std::string>& words, std::vector<std::string>& excluded) {
    std::vector<std::string> kept;
    kept.reserve(words.size());
    for (const std::string& raw : words) {
        std::string w = TrimQuery(raw);
        if (w.empty()) continue;
        if (w[0] == '-') {
            if (w.size() > 1) {
                std::string x = w.substr(1);
                // Words of one or two characters get a capital, which anchors a letter at its
                // start: "-ab" excludes "Ab".
                if (x.size() <= 2) x = CapitalizeWord(x);
                excluded.push_back(std::move(x));
            }
            continue;
        }
        kept.push_back(std::move(w));
    }
    for (std::string& w : kept)
        if (w.size() <= 2) w = CapitalizeWord(w);
    // Sorting follows the capitals so that "ab" and "Ab" become the same word and stand together;
    // unique removes only neighbours.
    std::sort(kept.begin(), kept.end(), QueryWordLess);
    kept.erase(std::unique(kept.begin(), kept.end()), kept.end());
    words = std::move(kept);
}

void SortQueryWords(std::vector<std::string>& words) {
    // The stable sort keeps words of one length in their order: "ear", "head", "eye" becomes
    // "head", "ear", "eye".
    std::stable_sort(words.begin(), words.end(),
                     [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
}

std::string QueryFromText(const QString& text) {
    std::string out;
    out.reserve(static_cast<size_t>(text.size()));
    for (QChar ch : text) {
        const unsigned char b = cp1250::fromUnicodeChar(ch.unicode());
        // Each UTF-16 unit gives exactly one byte, so the length is kept. A character converted to
        // 0 becomes the foreign byte, as does one that already has its value.
        out.push_back(b != 0 && b != U(kForeignQueryByte) ? static_cast<char>(b) : kForeignQueryByte);
    }
    return out;
}

QString QueryToText(std::string_view query) {
    QString out = cp1250::toUnicode(query);
    // The byte 0x7F is shown as the Unicode replacement character, so a foreign character does not
    // come back as it was typed.
    out.replace(QChar(0x7F), QChar(0xFFFD));
    return out;
}

}  // namespace galv
