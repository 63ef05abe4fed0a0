#pragma once
// The text of a pack (code page 1250, lines separated by CR LF) may begin with two markup blocks:
// "##n;" and a segment table (three lines per sentence: line, start column from 1, length), then
// "#n;" and an attribute block (seven lines per record: style, colour, background, start column,
// start line, end column, end line). This unit reads and writes them, builds the hit view that keeps
// only the hit paragraphs or sentences, and works out what the viewer shows.
#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "materia_medica/engine/mmoptions.h"

namespace galv::mm {

// A damaged text: bad markup, a chunk that does not inflate, a text over the size limit.
// The text is the Slovak message for the user.
class EMMTextError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct TAttrRecord {
    bool Bold = false, Italic = false, StrikeOut = false, Underline = false;
    int Color = 0;
    int Background = 16777215;
    int StartCol = 0, StartLine = 0, EndCol = 0, EndLine = 0;

    bool operator==(const TAttrRecord&) const = default;
};

struct THitPair {
    int Position = 0;       // a line, or a sentence
    bool Sentence = false;  // the position is a sentence number
    bool operator==(const THitPair&) const = default;
};

// The 38 letters of the code page that fold to their base letter; every other byte maps to itself.
const std::array<unsigned char, 256>& DiacriticsTable();
void StripDiacritics(std::string& s);
// No letter of s is one that folding changes.
bool HasNoDiacritics(std::string_view s);

// Positions count from 1; 0 when Sub does not occur at or after Offset (or is empty, or longer than S).
int PosEx(std::string_view sub, std::string_view s, int offset = 1);
int TextPos(std::string_view sub, std::string_view s, int offset = 1);
int WordPos(std::string_view sub, std::string_view s);
// Replaces, left to right, every occurrence of Old found at or after the end of the previous replacement.
void ReplaceAll(std::string& s, std::string_view oldText, std::string_view newText);

// Lines separated by CR LF (a lone LF also ends a line); a text ending in CR LF has no empty last line.
std::vector<std::string> SplitLines(std::string_view text);

// When text begins with "##": removes the segment table and returns its n characters in table.
bool TakeSegmentTable(std::string& text, std::string* table);
// When text begins with "#": removes the attribute block and returns its records. Throws EMMTextError
// when the block is longer than the text or its numbers do not parse.
bool TakeAttributeBlock(std::string& text, std::vector<TAttrRecord>* records);

// The block forms as they are stored.
std::string SegmentTableBlock(const std::vector<std::array<int, 3>>& segments);
std::string AttributeRecordText(const TAttrRecord& r);
std::string AttributeBlock(const std::vector<TAttrRecord>& records);

// The hit view: the hit lines (or sentence pieces) each followed by BlankLines empty lines, with the
// attribute records re-based onto the output lines. Options give the query text for the phrase test.
std::string BuildMarkedText(std::string text, int blankLines, bool phraseOnly, bool withAttributes,
                            bool sentenceMode, std::string_view segmentTable, const std::vector<THitPair>& hits,
                            const TMMSearchOptions& options);

// What the viewer shows for a text: its lines without markup and the style ranges, after the
// whole-line and to-the-end rules; ranges outside the text are dropped and columns clamped.
struct TStyleRange {
    int StartLine = 0, StartCol = 0, EndLine = 0, EndCol = 0;
    bool Bold = false, Italic = false, StrikeOut = false, Underline = false;
    int Color = 0, Background = 16777215;
};
struct TRenderPlan {
    std::vector<std::string> Lines;
    std::vector<TStyleRange> Ranges;
    std::string FontName;  // empty: the viewer keeps its font
    int FontSize = -1;     // -1: the viewer keeps its size
};
TRenderPlan MakeRenderPlan(std::string text);

// Does text hold any '+' alternative of phrase (each trimmed, empty ones skipped)? The query text of
// a search with alternatives holds them all.
bool ContainsAnyAlternative(std::string_view text, std::string_view phrase);

}  // namespace galv::mm
