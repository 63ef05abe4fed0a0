/*
 * Takes apart and rebuilds pack text with its leading markup, and works out what a viewer shows.
 * Both readers cut blocks off the front of the string they are given, so the segment table has to
 * go before the attribute block. BuildMarkedText picks the hit lines or sentence pieces and writes
 * a text that starts with a new attribute block, which MakeRenderPlan can read like a stored one.
 * Damaged markup ends in EMMTextError from the shared number and block parsers. Record lines and
 * columns count from 0, segment columns from 1.
 */
#include "materia_medica/engine/mmmarkup.h"

#include <algorithm>
#include <charconv>
#include <limits>

#include "ground/messages/messages.h"

namespace galv::mm {

namespace {

std::array<unsigned char, 256> BuildDiacriticsTable() {
    std::array<unsigned char, 256> t{};
    for (int i = 0; i < 256; ++i) t[i] = static_cast<unsigned char>(i);
    static const unsigned char kFrom[] = {0x8A, 0x8D, 0x8E, 0x9A, 0x9D, 0x9E, 0xBC, 0xBE, 0xC0, 0xC1,
                                          0xC5, 0xC8, 0xC9, 0xCC, 0xCD, 0xCF, 0xD2, 0xD3, 0xD8, 0xD9,
                                          0xDA, 0xDD, 0xE0, 0xE1, 0xE4, 0xE5, 0xE8, 0xE9, 0xEC, 0xED,
                                          0xEF, 0xF2, 0xF3, 0xF4, 0xF8, 0xF9, 0xFA, 0xFD};
    static const char kTo[] = "STZstzLlRALCEEIDNORUUYraalceeidnooruuy";
    // The two lists pair up by position, so a byte added to one needs its letter at the same place
    // in the other; the subtraction leaves out the literal's closing zero.
    static_assert(sizeof kFrom == sizeof kTo - 1);
    for (size_t i = 0; i < sizeof kFrom; ++i) t[kFrom[i]] = static_cast<unsigned char>(kTo[i]);
    return t;
}

[[noreturn]] void MarkupError() { throw EMMTextError(Msg(MsgId::MMMarkupDamaged).toStdString()); }

// A decimal number as the markup stores it (an optional sign, then digits); throws otherwise.
int ParseNumber(std::string_view s) {
    // from_chars accepts a leading minus but no plus, so the plus is dropped first. Digits left
    // over after the number, an empty string and values outside int all count as damage.
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    long long v = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (s.empty() || ec != std::errc() || p != s.data() + s.size() || v < std::numeric_limits<int>::min() ||
        v > std::numeric_limits<int>::max())
        MarkupError();
    return static_cast<int>(v);
}

// The block after `skip` leading characters: "n;" and n characters. Returns the n characters and
// removes the whole block from text.
std::string TakeBlock(std::string& text, size_t skip) {
    // With "#4;ab\r\nrest" and skip 1, the semicolon is at 2, the count is 4, the block is "ab"
    // with its CR LF, and text keeps "rest".
    const size_t semi = text.find(';', skip);
    if (semi == std::string::npos) MarkupError();
    const int n = ParseNumber(std::string_view(text).substr(skip, semi - skip));
    // substr would quietly return a shorter block when the count runs past the text, so the length
    // is checked first.
    if (n < 0 || static_cast<size_t>(n) > text.size() - semi - 1) MarkupError();
    std::string block = text.substr(semi + 1, static_cast<size_t>(n));
    text.erase(0, semi + 1 + static_cast<size_t>(n));
    return block;
}

constexpr const char* kCrLf = "\r\n";

}  // namespace

const std::array<unsigned char, 256>& DiacriticsTable() {
    // Built once, on the first call; later calls share the same table.
    static const std::array<unsigned char, 256> table = BuildDiacriticsTable();
    return table;
}

void StripDiacritics(std::string& s) {
    const auto& t = DiacriticsTable();
    // One byte replaces one byte, so lengths and columns stay valid after folding. The cast keeps
    // bytes above 127 from becoming negative indexes.
    for (char& c : s) c = static_cast<char>(t[static_cast<unsigned char>(c)]);
}

bool HasNoDiacritics(std::string_view s) {
    const auto& t = DiacriticsTable();
    return std::all_of(s.begin(), s.end(), [&](char c) { return t[static_cast<unsigned char>(c)] == static_cast<unsigned char>(c); });
}

int PosEx(std::string_view sub, std::string_view s, int offset) {
    if (sub.empty() || offset < 1 || sub.size() > s.size()) return 0;
    if (static_cast<size_t>(offset) > s.size()) return 0;
    // Offsets count from 1 and find counts from 0: looking for "b" in "abab" from offset 3
    // searches from index 2, finds index 3 and returns 4.
    const size_t p = s.find(sub, static_cast<size_t>(offset - 1));
    return p == std::string_view::npos ? 0 : static_cast<int>(p) + 1;
}

int TextPos(std::string_view sub, std::string_view s, int offset) { return PosEx(sub, s, offset); }

int WordPos(std::string_view sub, std::string_view s) { return PosEx(sub, s, 1); }

void ReplaceAll(std::string& s, std::string_view oldText, std::string_view newText) {
    if (oldText.empty()) return;
    size_t from = 0;
    for (;;) {
        const size_t p = s.find(oldText, from);
        if (p == std::string::npos) break;
        s.replace(p, oldText.size(), newText);
        // The search resumes behind the inserted text; otherwise replacing "a" with "aa" would
        // never end.
        from = p + newText.size();
    }
}

std::vector<std::string> SplitLines(std::string_view text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t nl = text.find('\n', start);
        if (nl == std::string_view::npos) {
            lines.emplace_back(text.substr(start));
            break;
        }
        size_t end = nl;
        // The start check keeps an empty line from looking at the byte before it, which for a text
        // beginning with LF would lie outside the text.
        if (end > start && text[end - 1] == '\r') --end;
        lines.emplace_back(text.substr(start, end - start));
        start = nl + 1;
    }
    return lines;
}

// Has to run before TakeAttributeBlock, which would take the second '#' for part of the count and
// throw.
bool TakeSegmentTable(std::string& text, std::string* table) {
    if (text.size() < 2 || text[0] != '#' || text[1] != '#') return false;
    std::string block = TakeBlock(text, 2);
    if (table) *table = std::move(block);
    return true;
}

// The records are parsed and checked even when the caller passes null. On a throw the block is
// already gone from text, and records may hold those parsed so far.
bool TakeAttributeBlock(std::string& text, std::vector<TAttrRecord>* records) {
    if (text.empty() || text[0] != '#') return false;
    const std::string block = TakeBlock(text, 1);
    if (records) records->clear();
    // The block ends with CR LF; the lines before it are seven per record.
    if (block.size() <= 2) return true;
    const std::vector<std::string> lines = SplitLines(std::string_view(block).substr(0, block.size() - 2));
    if (lines.size() % 7 != 0) MarkupError();
    for (size_t i = 0; i < lines.size(); i += 7) {
        const std::string& style = lines[i];
        if (style.size() != 6 || style[0] != '<' || style[5] != '>') MarkupError();
        TAttrRecord r;
        // Any letter other than the expected one means the style is off; AttributeRecordText
        // writes 'X' there.
        r.Bold = style[1] == 'B';
        r.Italic = style[2] == 'I';
        r.StrikeOut = style[3] == 'S';
        r.Underline = style[4] == 'U';
        r.Color = ParseNumber(lines[i + 1]);
        r.Background = ParseNumber(lines[i + 2]);
        r.StartCol = ParseNumber(lines[i + 3]);
        r.StartLine = ParseNumber(lines[i + 4]);
        r.EndCol = ParseNumber(lines[i + 5]);
        r.EndLine = ParseNumber(lines[i + 6]);
        if (records) records->push_back(r);
    }
    return true;
}

// The count covers the body with its line ends: one segment 0, 1, 5 gives nine characters and so
// "##9;" in front.
std::string SegmentTableBlock(const std::vector<std::array<int, 3>>& segments) {
    std::string body;
    for (const auto& s : segments)
        for (int v : s) body += std::to_string(v) + kCrLf;
    return "##" + std::to_string(body.size()) + ";" + body;
}

std::string AttributeRecordText(const TAttrRecord& r) {
    std::string s = "<";
    s += r.Bold ? 'B' : 'X';
    s += r.Italic ? 'I' : 'X';
    s += r.StrikeOut ? 'S' : 'X';
    s += r.Underline ? 'U' : 'X';
    s += ">\r\n";
    // The order must match the one TakeAttributeBlock reads, with each column before its line.
    for (int v : {r.Color, r.Background, r.StartCol, r.StartLine, r.EndCol, r.EndLine}) s += std::to_string(v) + kCrLf;
    return s;
}

std::string AttributeBlock(const std::vector<TAttrRecord>& records) {
    std::string body;
    for (const TAttrRecord& r : records) body += AttributeRecordText(r);
    return "#" + std::to_string(body.size()) + ";" + body;
}

// Text must come without its segment table, whose content is passed separately, without the "##n;"
// head. Output follows the order of hits, and a position listed twice appears twice. The
// sentenceMode argument decides how positions are read, not the flag in each hit.
std::string BuildMarkedText(std::string text, int blankLines, bool phraseOnly, bool withAttributes,
                            bool sentenceMode, std::string_view segmentTable, const std::vector<THitPair>& hits,
                            const TMMSearchOptions& options) {
    std::vector<TAttrRecord> records;
    const bool hasBlock = TakeAttributeBlock(text, &records);
    const std::vector<std::string> lines = SplitLines(text);
    const std::vector<std::string> segments = sentenceMode ? SplitLines(segmentTable) : std::vector<std::string>{};
    blankLines = std::max(0, blankLines);
    std::string query = options.QueryText;
    if (options.QueryFolded) StripDiacritics(query);

    std::string out, recordsOut;
    bool anyRecord = false;
    int o = -1;
    for (const THitPair& hit : hits) {
        int cur;
        size_t pieceStart = 0;
        std::string piece;
        if (sentenceMode) {
            // A position without its segment, or a segment outside the text, is skipped.
            const long long base = 3LL * hit.Position;
            if (hit.Position < 0 || base + 2 >= static_cast<long long>(segments.size())) continue;
            const int line = ParseNumber(segments[base]);
            const int col = ParseNumber(segments[base + 1]);
            const int len = ParseNumber(segments[base + 2]);
            if (line < 0 || line >= static_cast<int>(lines.size())) continue;
            const std::string& l = lines[line];
            // Column 3 becomes index 2. The clamp to the line length matters because substr throws
            // when it starts past the end.
            pieceStart = std::min(static_cast<size_t>(std::max(col, 1) - 1), l.size());
            piece = l.substr(pieceStart, static_cast<size_t>(std::max(len, 0)));
            if (phraseOnly && options.ExactResults) {
                std::string tested = piece;
                if (options.QueryFolded) StripDiacritics(tested);
                if (!ContainsAnyAlternative(tested, query)) continue;
            }
            cur = line;
        } else {
            if (hit.Position < 0 || hit.Position >= static_cast<int>(lines.size())) continue;
            cur = hit.Position;
            piece = lines[cur];
        }
        out += piece;
        out += kCrLf;
        // Counts only the pieces written, so skipped hits leave no gap in the output line numbers.
        ++o;
        for (int b = 0; b < blankLines; ++b) out += kCrLf;
        if (!hasBlock || !withAttributes) continue;
        // Only the part of a record that lies on this piece comes along; columns are exclusive at the end.
        const long long pieceEnd = static_cast<long long>(pieceStart + piece.size());
        const int outLine = o * (blankLines + 1);
        for (const TAttrRecord& r : records) {
            if (cur < r.StartLine || cur > r.EndLine) continue;
            long long from = cur == r.StartLine ? r.StartCol : 0;
            const bool toEnd = cur < r.EndLine || r.EndCol == -1;
            long long to = toEnd ? std::numeric_limits<long long>::max() : r.EndCol;
            TAttrRecord n = r;
            n.StartLine = n.EndLine = outLine;
            if (sentenceMode) {
                // The record is cut to the piece and shifted to its start. For a piece over
                // columns 10 to 18, a record from 12 to 15 becomes 2 to 5, and one from 12 to 40
                // becomes 2 to -1.
                from = std::max(from, static_cast<long long>(pieceStart));
                to = std::min(to, pieceEnd);
                if (to <= from) continue;
                n.StartCol = static_cast<int>(from - static_cast<long long>(pieceStart));
                n.EndCol = to == pieceEnd ? -1 : static_cast<int>(to - static_cast<long long>(pieceStart));
            } else {
                if (from < 0) from = 0;
                if (!toEnd && to <= from) continue;
                n.StartCol = static_cast<int>(from);
                n.EndCol = toEnd ? -1 : static_cast<int>(to);
            }
            recordsOut += AttributeRecordText(n);
            anyRecord = true;
        }
    }
    // A text that had a block keeps one even when no record survives or attributes are not wanted;
    // it then starts with "#0;".
    if (hasBlock) return "#" + std::to_string(anyRecord ? recordsOut.size() : 0) + ";" + recordsOut + out;
    // A view that would begin with '#' gets an empty attribute block, so that it is not read as one.
    if (!out.empty() && out[0] == '#') return "#0;" + out;
    return out;
}

TRenderPlan MakeRenderPlan(std::string text) {
    TRenderPlan plan;
    if (text.empty()) return plan;
    TakeSegmentTable(text, nullptr);
    std::vector<TAttrRecord> records;
    const bool hasBlock = TakeAttributeBlock(text, &records);
    plan.Lines = SplitLines(text);
    if (!hasBlock) return plan;
    const int lineCount = static_cast<int>(plan.Lines.size());
    auto len = [&](int line) { return static_cast<int>(plan.Lines[line].size()); };
    for (TAttrRecord r : records) {
        if (r.StartLine < 0 || r.StartLine >= lineCount) continue;
        if (r.StartCol == 0 && r.EndCol == 0 && r.EndLine == r.StartLine + 1) {
            r.EndCol = len(r.StartLine);
            r.EndLine = r.StartLine;
        }
        if (r.EndCol == -1) r.EndCol = len(r.StartLine);
        if (r.StartCol < 0 || r.EndCol < -1) continue;
        // Past the text: clamp to its end; columns past a line to the line's end.
        if (r.EndLine >= lineCount) {
            r.EndLine = lineCount - 1;
            r.EndCol = len(r.EndLine);
        }
        // Must come before the column clamps: together with the clamp above it guarantees that
        // EndLine is a valid index for len.
        if (r.EndLine < r.StartLine) continue;
        r.StartCol = std::min(r.StartCol, len(r.StartLine));
        r.EndCol = std::min(r.EndCol, len(r.EndLine));
        // Clamping can leave nothing, as when both columns lie past the line's end; such a range
        // is dropped.
        if (r.EndLine == r.StartLine && r.EndCol <= r.StartCol) continue;
        TStyleRange s;
        s.StartLine = r.StartLine;
        s.StartCol = r.StartCol;
        s.EndLine = r.EndLine;
        s.EndCol = r.EndCol;
        s.Bold = r.Bold;
        s.Italic = r.Italic;
        s.StrikeOut = r.StrikeOut;
        s.Underline = r.Underline;
        s.Color = r.Color;
        s.Background = r.Background;
        plan.Ranges.push_back(s);
    }
    return plan;
}

}  // namespace galv::mm
