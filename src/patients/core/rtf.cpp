// RTF reader and writer over the paragraph model of rtf.h. The reader is a single pass over the
// bytes with an explicit group stack (no recursion), so deep nesting costs no native stack.
#include "patients/core/rtf.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <map>

#include <QStringList>

#include "storage/base/codepage.h"

namespace galv {

namespace {

// Indexed by the byte minus 0x80, as decodeByte does; lower bytes are ASCII and do not reach the
// table.
const char16_t kCp1251High[128] = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021,
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F,
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x0098, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F,
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7,
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7,
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,
    0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417,
    0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E, 0x041F,
    0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427,
    0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F,
    0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437,
    0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F,
    0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447,
    0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F,
};
// Same indexing as the table above. Positions that the code page leaves unassigned, such as byte
// 0x81, hold the byte's own value, so every high byte decodes to some character.
const char16_t kCp1252High[128] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
    0x00A0, 0x00A1, 0x00A2, 0x00A3, 0x00A4, 0x00A5, 0x00A6, 0x00A7,
    0x00A8, 0x00A9, 0x00AA, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x00AF,
    0x00B0, 0x00B1, 0x00B2, 0x00B3, 0x00B4, 0x00B5, 0x00B6, 0x00B7,
    0x00B8, 0x00B9, 0x00BA, 0x00BB, 0x00BC, 0x00BD, 0x00BE, 0x00BF,
    0x00C0, 0x00C1, 0x00C2, 0x00C3, 0x00C4, 0x00C5, 0x00C6, 0x00C7,
    0x00C8, 0x00C9, 0x00CA, 0x00CB, 0x00CC, 0x00CD, 0x00CE, 0x00CF,
    0x00D0, 0x00D1, 0x00D2, 0x00D3, 0x00D4, 0x00D5, 0x00D6, 0x00D7,
    0x00D8, 0x00D9, 0x00DA, 0x00DB, 0x00DC, 0x00DD, 0x00DE, 0x00DF,
    0x00E0, 0x00E1, 0x00E2, 0x00E3, 0x00E4, 0x00E5, 0x00E6, 0x00E7,
    0x00E8, 0x00E9, 0x00EA, 0x00EB, 0x00EC, 0x00ED, 0x00EE, 0x00EF,
    0x00F0, 0x00F1, 0x00F2, 0x00F3, 0x00F4, 0x00F5, 0x00F6, 0x00F7,
    0x00F8, 0x00F9, 0x00FA, 0x00FB, 0x00FC, 0x00FD, 0x00FE, 0x00FF,
};

constexpr int kMaxDepth = 512;  // deeper groups share the state of the deepest one kept

// Any code page other than 1251 and 1252 is treated as 1250. That table is indexed by the whole
// byte, not by the byte minus 0x80.
char16_t decodeByte(unsigned char b, int codePage) {
    if (b < 0x80) return b;
    if (codePage == 1252) return kCp1252High[b - 0x80];
    if (codePage == 1251) return kCp1251High[b - 0x80];
    return cp1250::kToUnicode[b];
}

// Turns a font's \fcharset number into a code page. Other numbers, and the -1 of a font that gave
// none, fall back to the document's code page.
int codePageOfCharset(int charset, int docCodePage) {
    switch (charset) {
        case 238: return 1250;
        case 0: return 1252;
        case 204: return 1251;
        default: return docCodePage;
    }
}

// Where the characters of a group go: into the text, nowhere, into a font name, or into the colour
// list. Nested groups inherit it, so everything inside a skipped group is skipped too.
enum class TDest { Text, Skip, FontTable, ColorTable };

// What a group may change for itself. It is copied when a group opens and dropped when it closes,
// which ends the formatting with the group. Alignment and bullets are not here: they belong to the
// paragraph and outlive a closing brace.
struct TState {
    TDest dest = TDest::Text;
    int font = -1;  // -1: the default font
    // In half-points, as \fs gives it, so 24 is 12 points.
    int size = 24;
    bool bold = false, italic = false, underline = false, strike = false;
    int color = 0;  // index into the colour table, 0 automatic
    int uc = 1;
};

struct TFontEntry {
    QString name;
    int charset = -1;
};

// Groups whose contents are not body text. The match is exact and case-sensitive, and word_ asks
// only for a word that opens a group. The bullet groups pntext and listtext are listed too: their
// text is dropped, but word_ has already noted the bullet.
bool isSkippedDestination(std::string_view w) {
    static const char* const names[] = {
        "stylesheet", "info", "pict", "object", "themedata", "colorschememapping", "latentstyles", "datastore",
        "xmlnstbl", "listtable", "listoverridetable", "rsidtbl", "generator", "header", "footer", "headerl",
        "headerr", "headerf", "footerl", "footerr", "footerf", "footnote", "annotation", "fldinst", "nonshppict",
        "shppict", "filetbl", "revtbl", "pgdsctbl", "pntext", "listtext", "pn", "bkmkstart", "bkmkend", "xe", "tc",
        "atnid", "atnauthor", "template", "userprops", "docvar", "mmathPr", "fchars", "lchars"};
    for (const char* n : names)
        if (w == n) return true;
    return false;
}

// Holds the state of a single pass. Read and ReadPlain move their result out of the reader, so
// each object serves one call. The input is only viewed and must outlive it.
class TReader {
public:
    explicit TReader(std::string_view in) : in_(in) {}

    TRtfDocument Read() {
        scan();
        // Text after the last \par has no control word to close it, so the paragraph is closed
        // here. For "a\par" this adds an empty second paragraph, which the next step removes.
        endParagraph();
        // A final \par leaves an empty paragraph behind that is no part of the text.
        if (doc_.Paragraphs.size() > 1 && doc_.Paragraphs.back().Runs.empty() && lastWasPar_)
            doc_.Paragraphs.pop_back();
        // Also guarantees at least one paragraph, so callers need not handle an empty list.
        doc_.Normalize();
        return std::move(doc_);
    }

    // The text alone, as the model's PlainText gives it, without building the model: a paragraph
    // costs its line break and no more, so no document takes more than its text.
    QString ReadPlain() {
        plainOnly_ = true;
        scan();
        // The breaks after the last text separate the paragraphs still to come, of which a final
        // \par's empty one is no part of the text.
        if (lastWasPar_) --breaks_;
        // For "a\par b\par" the break before b was written when b arrived, and the final one was
        // taken off above, leaving "a", a line break and "b". The count cannot drop below zero
        // there, since paragraph() adds a break whenever it sets lastWasPar_ and append() clears
        // that flag.
        flushBreaks();
        return std::move(plain_);
    }

private:
    void scan() {
        // A base state below all the groups, so st() has something to return even for text outside
        // any brace.
        stack_.push_back(TState{});
        while (pos_ < in_.size()) {
            const char c = in_[pos_];
            if (c == '{') {
                ++pos_;
                openGroup();
            } else if (c == '}') {
                ++pos_;
                closeGroup();
            } else if (c == '\\') {
                ++pos_;
                control();
            } else if (c == '\r' || c == '\n') {
                // Raw line ends only wrap the RTF source and are not text, which lets WriteRtf
                // break its lines freely.
                ++pos_;
            } else {
                ++pos_;
                if (c == '\t')
                    textChar(u'\t');
                else
                    byteChar(static_cast<unsigned char>(c));
            }
        }
    }

    // The reference points into the vector, so it must not be kept across openGroup or closeGroup.
    TState& st() { return stack_.back(); }

    void openGroup() {
        // Groups past the limit are only counted, and closeGroup takes those off first so the
        // braces still pair up. The base state fills one place, so 511 nested groups get a state
        // of their own and the next sets extraDepth_ to 1.
        if (static_cast<int>(stack_.size()) >= kMaxDepth) {
            ++extraDepth_;
            return;
        }
        TState s = st();
        stack_.push_back(s);
        groupStart_ = true;
    }

    void closeGroup() {
        skipChars_ = 0;
        if (extraDepth_ > 0) {
            --extraDepth_;
            return;
        }
        // The base state has to stay, because st() reads the top of the stack without checking.
        if (stack_.size() <= 1) return;  // an unbalanced brace
        // A font entry may end with its group without a ';', and its name would otherwise be lost.
        if (st().dest == TDest::FontTable && fontEntryOpen_) finishFontName();
        stack_.pop_back();
        groupStart_ = false;
    }

    // Entered with pos_ just after the backslash. Handles a symbol of one character at once, or
    // reads a word with its optional number and passes it to word_. A backslash at the very end of
    // the input is ignored.
    void control() {
        if (pos_ >= in_.size()) return;
        const char c = in_[pos_];
        // Remembered before it is cleared, so only the first control after the opening brace can
        // choose the group's destination.
        const bool wasGroupStart = groupStart_;
        groupStart_ = false;
        if (!std::isalpha(static_cast<unsigned char>(c))) {
            ++pos_;
            switch (c) {
                case '\\': case '{': case '}': textChar(static_cast<char16_t>(c)); break;
                case '~': textChar(u'\u00A0'); break;
                case '_': textChar(u'-'); break;
                case '-': countSkipped(); break;
                case '*':
                    // The \* mark lets a reader ignore destinations it does not know; here the
                    // whole group is skipped, whatever word follows.
                    if (wasGroupStart) st().dest = TDest::Skip;
                    break;
                case '\'': hexChar(); break;
                // A backslash right before a line end means the same as \par.
                case '\r': case '\n': paragraph(); break;
                case '\t': textChar(u'\t'); break;
                default: break;
            }
            return;
        }
        // At most 32 letters are kept as the word. The rest of a longer one is passed over, so
        // that its tail does not appear as text.
        const size_t start = pos_;
        while (pos_ < in_.size() && pos_ - start < 32 && std::isalpha(static_cast<unsigned char>(in_[pos_]))) ++pos_;
        const std::string_view word = in_.substr(start, pos_ - start);
        while (pos_ < in_.size() && std::isalpha(static_cast<unsigned char>(in_[pos_]))) ++pos_;  // overlong word
        bool hasParam = false;
        bool negative = false;
        long long param = 0;
        // The minus belongs to the word only if a digit follows; in "\b-x" the hyphen is text.
        if (pos_ < in_.size() && in_[pos_] == '-' && pos_ + 1 < in_.size() &&
            std::isdigit(static_cast<unsigned char>(in_[pos_ + 1]))) {
            negative = true;
            ++pos_;
        }
        int digits = 0;
        while (pos_ < in_.size() && std::isdigit(static_cast<unsigned char>(in_[pos_]))) {
            // Only the first ten digits count, which keeps the value within a long long; later
            // ones are read past so they do not become text.
            if (digits < 10) param = param * 10 + (in_[pos_] - '0');
            ++digits;
            ++pos_;
            hasParam = true;
        }
        if (negative) param = -param;
        // One space after a control word is its delimiter and is dropped; a second one is text.
        if (pos_ < in_.size() && in_[pos_] == ' ') ++pos_;
        // Ten digits can exceed an int: 9999999999 becomes 2147483647.
        const int p = static_cast<int>(std::clamp<long long>(param, -2147483647LL, 2147483647LL));
        word_(word, hasParam, p, wasGroupStart);
    }

    // The order of the tests matters: \bin and the bullet words work even in skipped groups, then
    // destinations are chosen, then the font and colour tables take their own words, and only body
    // text reaches the formatting below.
    void word_(std::string_view w, bool hasParam, int p, bool atGroupStart) {
        TState& s = st();
        // Words that matter even inside skipped groups.
        if (w == "bin") {
            // Binary data may contain braces and backslashes, so it is jumped over unread. The
            // length is cut to what is left of the input; a missing or negative one counts as 0.
            const size_t n = hasParam && p > 0 ? static_cast<size_t>(p) : 0;
            pos_ += std::min(n, in_.size() - pos_);
            countSkipped();
            return;
        }
        // Tested before the skip check because these words stand in groups whose text is dropped.
        // The flag then lasts until the next \pard.
        if (w == "pnlvlblt" || w == "pntext" || w == "listtext") bullet_ = true;
        if (s.dest == TDest::Skip) return;
        if (atGroupStart && (w == "fonttbl")) {
            s.dest = TDest::FontTable;
            return;
        }
        if (atGroupStart && w == "colortbl") {
            s.dest = TDest::ColorTable;
            colorR_ = colorG_ = colorB_ = 0;
            colorSet_ = false;
            return;
        }
        if (atGroupStart && isSkippedDestination(w)) {
            s.dest = TDest::Skip;
            return;
        }
        if (s.dest == TDest::FontTable) {
            if (w == "f" && hasParam) {
                // An entry without its closing ';' ends where the next \f begins.
                if (fontEntryOpen_) finishFontName();
                fontIndex_ = p;
                fontEntryOpen_ = true;
                fontName_.clear();
                // Creates the entry, or clears the character set left by an earlier definition of
                // the same number.
                fonts_[p].charset = -1;
            } else if (w == "fcharset" && hasParam && fontEntryOpen_) {
                fonts_[fontIndex_].charset = p;
            } else if ((w == "tab" || w == "line") && fontEntryOpen_) {
                textChar(w == "tab" ? u'\t' : u'\n');
            } else if (w == "u" && hasParam && fontEntryOpen_) {
                textChar(static_cast<char16_t>(p < 0 ? p + 65536 : p));
                // Set after textChar, which would otherwise count this very character as part of
                // the fallback.
                skipChars_ = s.uc;
            }
            return;
        }
        if (s.dest == TDest::ColorTable) {
            // Any component marks the entry as a real colour; an entry with none, just a ';',
            // means automatic.
            if (w == "red") colorR_ = p & 255, colorSet_ = true;
            if (w == "green") colorG_ = p & 255, colorSet_ = true;
            if (w == "blue") colorB_ = p & 255, colorSet_ = true;
            return;
        }
        // A switch without a number turns on, as does any number but 0: \b and \b1 set bold, \b0
        // ends it.
        const bool on = !hasParam || p != 0;
        // Table cells and rows end a paragraph as well, so a table comes out as a series of
        // paragraphs.
        if (w == "par" || w == "sect" || w == "page" || w == "cell" || w == "row") paragraph();
        else if (w == "line") textChar(u'\n');
        else if (w == "tab") textChar(u'\t');
        else if (w == "b") s.bold = on;
        else if (w == "i") s.italic = on;
        else if (w == "ul") s.underline = on;
        else if (w == "ulnone") s.underline = false;
        else if (w == "strike") s.strike = on;
        else if (w == "f" && hasParam) s.font = p;
        else if (w == "fs" && hasParam) s.size = p > 0 && p <= 3276 ? p : 24;
        else if (w == "cf") s.color = hasParam ? p : 0;
        else if (w == "plain") {
            // \plain resets the character format but not the fallback length, which is not
            // formatting. The destination needs no saving, since only text groups come this far.
            const int uc = s.uc;
            s = TState{};
            s.uc = uc;
        } else if (w == "pard") {
            // These are fields of the reader, not of the group, so they carry over from one
            // paragraph to the next until a \pard.
            align_ = TRtfAlign::Left;
            bullet_ = false;
        } else if (w == "ql" || w == "qj") align_ = TRtfAlign::Left;
        else if (w == "qc") align_ = TRtfAlign::Center;
        else if (w == "qr") align_ = TRtfAlign::Right;
        else if (w == "ls" && hasParam) bullet_ = true;
        else if (w == "uc" && hasParam) s.uc = std::clamp(p, 0, 16);
        else if (w == "u" && hasParam) {
            // RTF writes code units above 32767 as negative numbers: -10179 becomes 55357
            // (0xD83D). A character outside the basic plane comes as two such words, whose halves
            // meet again in the text.
            textChar(static_cast<char16_t>(p < 0 ? p + 65536 : p));
            skipChars_ = s.uc;
        } else if (w == "ansicpg" && hasParam) {
            // Any other code page is ignored, so the 1250 set at the start, or the last accepted
            // one, stays in force.
            if (p == 1250 || p == 1251 || p == 1252) docCodePage_ = p;
        } else if (w == "deff" && hasParam) defaultFont_ = p;
        else if (w == "lquote") textChar(u'\u2018');
        else if (w == "rquote") textChar(u'\u2019');
        else if (w == "ldblquote") textChar(u'\u201C');
        else if (w == "rdblquote") textChar(u'\u201D');
        else if (w == "emdash") textChar(u'\u2014');
        else if (w == "endash") textChar(u'\u2013');
        else if (w == "bullet") textChar(u'\u2022');
        else if (w == "emspace" || w == "enspace") textChar(u' ');
        else countSkipped();
    }

    // A control word or symbol stands for one character of the \uN fallback.
    bool countSkipped() {
        if (skipChars_ > 0) {
            --skipChars_;
            return true;
        }
        return false;
    }

    // Reads the two digits after \'. With fewer than two bytes left, the rest of the input is
    // dropped.
    void hexChar() {
        auto hex = [](char c) -> int {
            if (c >= '0' && c <= '9') return c - '0';
            if (c >= 'a' && c <= 'f') return c - 'a' + 10;
            if (c >= 'A' && c <= 'F') return c - 'A' + 10;
            return -1;
        };
        if (pos_ + 1 >= in_.size()) {
            pos_ = in_.size();
            return;
        }
        const int hi = hex(in_[pos_]), lo = hex(in_[pos_ + 1]);
        // If either is not a hex digit, only the \' is used up and the bytes after it are read as
        // usual.
        if (hi < 0 || lo < 0) return;
        pos_ += 2;
        // Marked as escaped so that \'3b in a font name is a literal ';' and does not end the
        // name.
        byteChar(static_cast<unsigned char>(hi * 16 + lo), true);
    }

    // The current font decides how a high byte reads, so one document can mix Cyrillic and Central
    // European text. A font missing from the table uses the document's code page.
    int currentCodePage() {
        const int f = st().font >= 0 ? st().font : defaultFont_;
        const auto it = fonts_.find(f);
        return it == fonts_.end() ? docCodePage_ : codePageOfCharset(it->second.charset, docCodePage_);
    }

    void byteChar(unsigned char b, bool escaped = false) {
        if (st().dest == TDest::FontTable) {
            // Bytes before an \f or after a finished name belong to no font and are dropped. Names
            // are decoded as 1250, whatever character set the font declares.
            if (!fontEntryOpen_ || countSkipped()) return;
            if (b == ';' && !escaped)
                finishFontName();
            else
                fontChar(decodeByte(b, 1250));
            return;
        }
        if (st().dest == TDest::ColorTable) {
            if (b == ';') {
                // Each ';' closes one entry, and \cf refers to entries by position, so even an
                // entry without a colour must take its place, as -1.
                colors_.push_back(colorSet_ ? (colorR_ << 16 | colorG_ << 8 | colorB_) : -1);
                colorR_ = colorG_ = colorB_ = 0;
                colorSet_ = false;
            }
            return;
        }
        if (st().dest == TDest::Skip) return;
        if (countSkipped()) return;
        append(decodeByte(b, currentCodePage()));
    }

    void fontChar(char16_t c) {
        // Caps the name, so a table without its ';' cannot pile the rest of the input into it.
        if (fontName_.size() < 256) fontName_ += QChar(c);
    }

    // Counterpart of byteChar for characters already in Unicode: no code page applies, and a ';'
    // is not treated as an end mark.
    void textChar(char16_t c) {
        if (st().dest == TDest::FontTable && fontEntryOpen_) {
            if (!countSkipped()) fontChar(c);
            return;
        }
        if (st().dest != TDest::Text) return;
        if (countSkipped()) return;
        append(c);
    }

    void finishFontName() {
        TFontEntry& f = fonts_[fontIndex_];
        f.name = fontName_;
        fontEntryOpen_ = false;
    }

    // Every body character ends up here, in both modes. It adds either to the plain string or to
    // the current run; clearing lastWasPar_ shows that the last paragraph has begun to hold text.
    void append(char16_t c) {
        lastWasPar_ = false;
        if (plainOnly_) {
            flushBreaks();
            if (c == u'\n')
                plain_ += QLatin1String("\r\n");
            else
                plain_ += QChar(c);
            return;
        }
        const TState& s = st();
        TRtfRun fmt;
        const int f = s.font >= 0 ? s.font : defaultFont_;
        const auto it = fonts_.find(f);
        if (it != fonts_.end()) fmt.Font = it->second.name;
        fmt.Size = s.size;
        fmt.Bold = s.bold;
        fmt.Italic = s.italic;
        fmt.Underline = s.underline;
        fmt.Strike = s.strike;
        // Index 0 and numbers outside the table give -1, the automatic colour.
        fmt.Color = s.color > 0 && s.color < static_cast<int>(colors_.size()) ? colors_[s.color] : -1;
        auto& runs = para_.Runs;
        // A new run starts only when a character arrives with a different format, so switches that
        // cancel out before any text leave no trace.
        if (runs.empty() || !runs.back().SameFormat(fmt)) runs.push_back(fmt);
        runs.back().Text += QChar(c);
    }

    // Paragraph breaks are written when text follows them.
    void flushBreaks() {
        for (; breaks_ > 0; --breaks_) plain_ += QLatin1String("\r\n");
    }

    void paragraph() {
        if (st().dest != TDest::Text) return;
        endParagraph();
        lastWasPar_ = true;
    }

    // Alignment and bullet are taken as they stand at the end of the paragraph, so the control
    // words may come anywhere inside it.
    void endParagraph() {
        if (plainOnly_) {
            ++breaks_;
            return;
        }
        para_.Align = align_;
        para_.Bullet = bullet_;
        doc_.Paragraphs.push_back(std::move(para_));
        // What the move leaves behind is not defined, so the next paragraph starts from a fresh
        // object.
        para_ = TRtfParagraph{};
    }

    std::string_view in_;
    size_t pos_ = 0;
    std::vector<TState> stack_;
    int extraDepth_ = 0;
    bool groupStart_ = false;
    int skipChars_ = 0;
    int docCodePage_ = 1250;
    int defaultFont_ = 0;
    std::map<int, TFontEntry> fonts_;
    int fontIndex_ = 0;
    bool fontEntryOpen_ = false;
    QString fontName_;
    // Each as 0xRRGGBB, or -1 for automatic.
    std::vector<int> colors_;
    int colorR_ = 0, colorG_ = 0, colorB_ = 0;
    bool colorSet_ = false;
    TRtfAlign align_ = TRtfAlign::Left;
    bool bullet_ = false;
    bool lastWasPar_ = false;
    TRtfParagraph para_;
    TRtfDocument doc_;
    bool plainOnly_ = false;
    QString plain_;
    size_t breaks_ = 0;  // paragraph breaks not yet written to plain_
};

// Produces pure ASCII that TReader reads back to the same text.
void writeText(std::string& out, const QString& text) {
    for (QChar qc : text) {
        const char16_t c = qc.unicode();
        if (c == '\\' || c == '{' || c == '}') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c == '\t') {
            // The space ends the control word, and the reader drops it together with the word.
            out += "\\tab ";
        } else if (c == '\n') {
            out += "\\line ";
        } else if (c >= 0x20 && c < 0x80) {
            out += static_cast<char>(c);
        } else if (const unsigned char b = c >= 0x80 ? cp1250::fromUnicodeChar(c) : 0; b != 0) {
            static const char hex[] = "0123456789abcdef";
            // A character that exists in 1250 takes one escaped byte, matching the \ansicpg1250
            // and \fcharset238 that WriteRtf declares; "č" becomes \'e8.
            out += "\\'";
            out += hex[b >> 4];
            out += hex[b & 15];
        } else {
            out += "\\u" + std::to_string(static_cast<int16_t>(c)) + "?";
        }
    }
}

// A font name as the reader takes it back: its ';' escaped, since a plain one ends the name.
void writeFontName(std::string& out, const QString& name) {
    // The text is escaped first and the ';' replaced afterwards; the other way round, writeText
    // would escape the backslash of \'3b again.
    std::string text;
    writeText(text, name);
    for (char c : text) out += c == ';' ? std::string("\\'3b") : std::string(1, c);
}

}  // namespace

QString TRtfParagraph::Text() const {
    QString t;
    for (const TRtfRun& r : Runs) t += r.Text;
    return t;
}

// Line breaks stand between paragraphs, not after the last one. ReadPlain builds the same text
// directly, so a change here has to be made there too.
QString TRtfDocument::PlainText() const {
    QString out;
    for (size_t i = 0; i < Paragraphs.size(); ++i) {
        if (i) out += QStringLiteral("\r\n");
        QString t = Paragraphs[i].Text();
        t.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
        out += t;
    }
    return out;
}

// Drops empty runs and joins neighbours of equal format. Because an empty run is left out before
// the comparison, the runs on either side of it can merge.
void TRtfDocument::Normalize() {
    for (TRtfParagraph& p : Paragraphs) {
        std::vector<TRtfRun> runs;
        for (TRtfRun& r : p.Runs) {
            if (r.Text.isEmpty()) continue;
            if (!runs.empty() && runs.back().SameFormat(r))
                runs.back().Text += r.Text;
            else
                runs.push_back(std::move(r));
        }
        p.Runs = std::move(runs);
    }
    if (Paragraphs.empty()) Paragraphs.emplace_back();
}

// Neither this nor RtfPlainText requires an RTF header: plain bytes are read as text, and empty
// input gives one empty paragraph.
TRtfDocument ReadRtf(std::string_view rtf) { return TReader(rtf).Read(); }

QString RtfPlainText(std::string_view rtf) { return TReader(rtf).ReadPlain(); }

// Checks only the opening, after blanks and line ends; the rest may still be damaged. Input of
// nothing but blanks compares an empty piece and gives false.
bool LooksLikeRtf(std::string_view bytes) {
    size_t i = 0;
    while (i < bytes.size() && (bytes[i] == ' ' || bytes[i] == '\r' || bytes[i] == '\n' || bytes[i] == '\t')) ++i;
    return bytes.substr(i, 5) == "{\\rtf";
}

// Goes over the document twice: the font and colour tables stand before the text, so the first
// pass collects what they need and the second writes runs that refer to them by position.
std::string WriteRtf(const TRtfDocument& doc) {
    QStringList fonts;
    std::vector<int> colors;
    bool bullets = false;
    for (const TRtfParagraph& p : doc.Paragraphs) {
        bullets = bullets || p.Bullet;
        for (const TRtfRun& r : p.Runs) {
            if (!fonts.contains(r.Font)) fonts << r.Font;
            if (r.Color >= 0 && std::find(colors.begin(), colors.end(), r.Color) == colors.end()) colors.push_back(r.Color);
        }
    }
    // \deff0 needs a font 0 even when the document has no runs.
    if (fonts.isEmpty()) fonts << QStringLiteral("Arial");
    std::string out = "{\\rtf1\\ansi\\ansicpg1250\\deff0\\uc1{\\fonttbl";
    for (qsizetype i = 0; i < fonts.size(); ++i) {
        out += "{\\f" + std::to_string(i) + "\\fnil\\fcharset238 ";
        writeFontName(out, fonts[i]);
        out += ";}";
    }
    // The bullet font takes the number after the last text font: with fonts 0 and 1 it is 2.
    const int symbolFont = static_cast<int>(fonts.size());
    if (bullets) out += "{\\f" + std::to_string(symbolFont) + "\\fnil\\fcharset2 Symbol;}";
    out += "}";
    if (!colors.empty()) {
        // The leading ';' is the automatic entry 0, so the first collected colour is number 1; the
        // runs add 1 to match.
        out += "{\\colortbl ;";
        for (int c : colors)
            out += "\\red" + std::to_string(c >> 16 & 255) + "\\green" + std::to_string(c >> 8 & 255) + "\\blue" +
                   std::to_string(c & 255) + ";";
        out += "}";
    }
    out += "\r\n";
    for (const TRtfParagraph& p : doc.Paragraphs) {
        // Clears the alignment and bullet that would otherwise carry over from the paragraph
        // before.
        out += "\\pard";
        if (p.Align == TRtfAlign::Center) out += "\\qc";
        if (p.Align == TRtfAlign::Right) out += "\\qr";
        if (p.Bullet) {
            // The bullet is written twice: as ready text in \pntext and as a numbering description
            // in \pn. TReader skips both groups but sets its bullet flag from them, so the sign
            // does not turn into text.
            const std::string sf = std::to_string(symbolFont);
            out += "{\\pntext\\f" + sf + "\\'b7\\tab}{\\*\\pn\\pnlvlblt\\pnf" + sf +
                   "\\pnindent0{\\pntxtb\\'b7}}\\fi-360\\li360";
        }
        for (const TRtfRun& r : p.Runs) {
            // Each run starts from \plain and states its whole format, so nothing from the
            // previous run has to be switched off.
            out += "\\plain\\f" + std::to_string(fonts.indexOf(r.Font)) + "\\fs" + std::to_string(r.Size);
            if (r.Bold) out += "\\b";
            if (r.Italic) out += "\\i";
            if (r.Underline) out += "\\ul";
            if (r.Strike) out += "\\strike";
            if (r.Color >= 0)
                out += "\\cf" + std::to_string(std::find(colors.begin(), colors.end(), r.Color) - colors.begin() + 1);
            // Ends the last control word; without it, \fs24 followed by the text "5 ml" would read
            // as \fs245.
            out += ' ';
            writeText(out, r.Text);
        }
        // The last paragraph gets a \par too; the reader drops the empty paragraph this leaves, so
        // reading back gives the same count.
        out += "\\par\r\n";
    }
    out += "}";
    return out;
}

}  // namespace galv
