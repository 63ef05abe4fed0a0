#pragma once
// Query preparation: cleaning, case modes, word parsing, capital letters as anchors and the two
// wildcards. Query words are code page 1250 bytes, like the word index they are looked up in.
#include <QString>
#include <string>
#include <string_view>
#include <vector>

namespace galv {

// Case modes of the search toolbar.
enum TCaseMode : int { kCaseAsTyped = 0, kCaseFirstUpper = 1, kCaseAllUpper = 2 };

// Leading and trailing control characters and blanks removed.
std::string TrimQuery(std::string_view s);

// s without ! " ' , . / : ; < > ? (every other character stays).
std::string StripQueryPunctuation(std::string_view s);
// Mode 2: all in capitals; mode 1: every word starts with a capital, the rest in small letters;
// mode 0 (or any other): unchanged.
std::string ApplyCaseMode(int mode, std::string_view s);
// First character in capitals, the rest unchanged.
std::string CapitalizeWord(std::string_view w);

// A word with '*' (any run) or '?' (any one character).
bool HasWildcards(std::string_view w);
// The longest run of characters between wildcards (the first of equal length).
std::string LiteralPartOfPattern(std::string_view w);
// Case-insensitive match of text against a mask of '*' and '?'; every other character, '[' too,
// stands for itself.
bool MatchesMask(std::string_view text, std::string_view mask);

// A capital (or any character without case, but not a wildcard) at the start or end of a word ties
// it to the start or end of the words it matches.
bool IsAnchoredAtStart(std::string_view w);
// ß and µ: small letters for which the code page has no capital. They are small letters all the same
// and tie nothing, or "fuß" would never find "fußsohle".
bool IsSmallLetterWithoutCapital(char c);
bool IsAnchoredAtEnd(std::string_view w);

// What the search command makes of the search box's text: the case mode applied, trimmed,
// punctuation removed.
std::string PrepareQueryText(std::string_view text, int caseMode);

// Fields between the delimiter, empty ones included (none for an empty text).
std::vector<std::string> SplitText(std::string_view s, char delimiter);

// Prepares the words of one alternative: empty words dropped, "-word" moved to excluded (a bare "-"
// dropped), words of one or two characters capitalised, the rest sorted with exact repeats removed.
void ParseQueryWords(std::vector<std::string>& words, std::vector<std::string>& excluded);
// Longest first; words of equal length keep their order.
void SortQueryWords(std::vector<std::string>& words);

// The search box's text as code page 1250 query bytes. A character the code page lacks becomes
// kForeignQueryByte, which no rubric word holds, so a word containing one finds nothing.
constexpr char kForeignQueryByte = '\x7F';
std::string QueryFromText(const QString& text);
// Back for the search box: kForeignQueryByte shows as U+FFFD.
QString QueryToText(std::string_view query);

}  // namespace galv
