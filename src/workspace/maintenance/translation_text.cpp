/*
 * Translates Slovak text through a word table held in memory and cuts rubric texts into phrases.
 * AddRow fills parallel columns plus a word list, which TranslateText sorts when needed before it
 * passes each word between separators to TranslateWord. That method finds the word's rows by
 * binary search and lets the English text choose among them. Table and texts are both lower-cased
 * in code page 1250, so comparisons are plain byte comparisons.
 */
#include "workspace/maintenance/translation.h"

#include <algorithm>
#include <stdexcept>

#include "ground/messages/messages.h"
#include "storage/base/codepage.h"
#include "workspace/search/wildcard.h"

namespace galv {

namespace {

using cp1250::trimmed;

// These characters end a word and are copied to the output; any other, such as a full stop or a
// slash, counts as part of the word.
bool isSeparator(char c) {
    return c == ' ' || c == '"' || c == '(' || c == ')' || c == ',' || c == '-' || c == ';';
}

}  // namespace

void TWordTranslator::AddRow(std::string_view svk, std::string_view cze, std::string_view eng) {
    // The row number indexes all three columns, so they must grow together.
    const int row = static_cast<int>(FSvk.size());
    FSvk.push_back(cp1250::toLower(svk));
    FCze.push_back(cp1250::toLower(cze));
    FEng.push_back(cp1250::toLower(eng));
    FWords.push_back({FSvk.back(), row});
    FSorted = false;
}

void TWordTranslator::Sort() {
    // The sort must be stable: rows of one word keep their table order, and TranslateWord takes
    // the first whose context fits.
    std::stable_sort(FWords.begin(), FWords.end(), [](const TEntry& a, const TEntry& b) { return a.Word < b.Word; });
    FSorted = true;
}

void TWordTranslator::TranslateWord(std::string_view word, const std::string& english, std::string& out) {
    const std::string w = cp1250::toLower(word);
    // Neighbouring separators, such as a comma and a space, give an empty word between them.
    if (w.empty()) return;
    auto first = std::lower_bound(FWords.begin(), FWords.end(), w,
                                  [](const TEntry& e, const std::string& key) { return e.Word < key; });
    if (first == FWords.end() || first->Word != w) {
        if (FMissing.insert(w).second) FMissingOrder.push_back(w);
        return;
    }
    int fallback = -1, chosen = -1;
    for (auto it = first; it != FWords.end() && it->Word == w; ++it) {
        const int row = it->Row;
        if (FSvk[static_cast<size_t>(row)] != w) throw std::runtime_error(Msg(MsgId::TranslationRowMismatch).toStdString());
        const std::string& context = FEng[static_cast<size_t>(row)];
        // A row without context serves only if no other fits; of several such rows the last one
        // counts. With contexts "" and "head", the text "head, pain" picks the second row and
        // "foot" falls back to the first.
        if (context.empty()) {
            fallback = row;
            continue;
        }
        const bool wildcard = context.find_first_of("*?") != std::string::npos;
        // A context with * or ? is matched as a mask anywhere in the English text, a plain one as
        // a substring.
        if (wildcard ? MatchesMask(english, "*" + context + "*") : english.find(context) != std::string::npos) {
            chosen = row;
            break;
        }
    }
    if (chosen < 0) chosen = fallback;
    // Reached when every row of the word has a context and none of them fits.
    if (chosen < 0) throw std::runtime_error(Msg(MsgId::TranslationNoChoice).toStdString());
    out += FCze[static_cast<size_t>(chosen)];
}

std::string TWordTranslator::TranslateText(std::string_view svk, std::string_view english) {
    if (!FSorted) Sort();
    const std::string eng = cp1250::toLower(english);
    std::string out, word;
    for (char c : svk) {
        if (isSeparator(c)) {
            TranslateWord(word, eng, out);
            word.clear();
            out.push_back(c);
        } else {
            word.push_back(c);
        }
    }
    // The last word has no separator after it.
    TranslateWord(word, eng, out);
    // Only the first character is raised, so a text that begins with a separator keeps its first
    // letter in lower case.
    if (!out.empty()) out[0] = cp1250::upper(out[0]);
    return out;
}

std::vector<std::string> SplitTranslationText(std::string_view text) {
    const std::string lower = cp1250::toLower(text);
    std::vector<std::string> phrases;
    int depth = 0;
    size_t start = 0;
    for (size_t i = 0; i < lower.size(); ++i) {
        const char c = lower[i];
        // Commas inside parentheses do not cut: "Pain, (left, right), " gives "pain" and "(left,
        // right)". After an unmatched closing parenthesis the depth is negative and commas still
        // cut.
        if (c == '(') ++depth;
        else if (c == ')') --depth;
        else if (c == ',' && depth <= 0) {
            phrases.push_back(trimmed(std::string_view(lower).substr(start, i - start)));
            start = i + 1;
        }
    }
    std::string last = trimmed(std::string_view(lower).substr(std::min(start, lower.size())));
    if (!last.empty()) phrases.push_back(std::move(last));
    return phrases;
}

}  // namespace galv
