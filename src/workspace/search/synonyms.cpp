/*
 * Turns synonym lists into one-word tables and phrase definitions, and widens a query with them.
 * Loading replaces the tables in TQueryData; during a search CollectQuerySynonyms and
 * GetWordSynonyms append to QuerySynonymGroups, which must be emptied before the next set of query
 * words. Once the groups are complete, their combinations are counted and BuildSynonymVariant
 * writes one of them to VariantWords. A variant number is decoded from the order and sizes of the
 * groups, so these must not change between counting and building.
 */
#include "workspace/search/synonyms.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <limits>

#include "storage/base/codepage.h"
#include "workspace/repertory/index_chars.h"
#include "workspace/search/query.h"

namespace galv {

namespace {

// A synonym file is a short hand-edited list; anything bigger is not one.
constexpr qint64 kMaxSynonymFileSize = 16 * 1024 * 1024;

// The result says whether the file could be opened, not whether out holds text: an oversized file
// gives true and an empty string, so LoadSynonyms still goes on to the second file.
bool ReadSynonymFile(const QString& fileName, std::string& out) {
    out.clear();
    QFile f(fileName);
    if (!f.exists() || !f.open(QIODevice::ReadOnly)) return false;
    if (f.size() > kMaxSynonymFileSize) return true;  // present but ignored
    const QByteArray bytes = f.readAll();
    out.assign(bytes.constData(), static_cast<size_t>(bytes.size()));
    return true;
}

// A '\r' before the line feed stays on the line and is left to the caller's TrimQuery. A final
// line feed adds no empty line.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> out;
    size_t start = 0;
    while (start < text.size()) {
        size_t e = text.find('\n', start);
        if (e == std::string::npos) e = text.size();
        out.push_back(text.substr(start, e - start));
        start = e + 1;
    }
    return out;
}

bool SameTextCI(const std::string& a, const std::string& b) {
    return a.size() == b.size() && cp1250::toLower(a) == cp1250::toLower(b);
}

// For "kopf;haupt;weh im kopf" the key is "kopf" and the text "haupt;weh im kopf", split only at
// lookup. A key with a blank is a phrase: it becomes a definition, or is skipped when phrases is
// false.
void LoadFile(TQueryData& data, const std::string& text, TSynonymList& list, bool phrases) {
    for (const std::string& raw : Lines(text)) {
        const std::string line = TrimQuery(raw);
        const size_t semi = line.find(';');
        if (semi == std::string::npos) continue;
        const std::string key = TrimQuery(std::string_view(line).substr(0, semi));
        const std::string synText = TrimQuery(std::string_view(line).substr(semi + 1));
        if (key.empty()) continue;
        // A key of wildcards alone, such as "*", would match every query word.
        if (HasWildcards(key) && LiteralPartOfPattern(key).empty()) continue;
        if (key.find(' ') != std::string::npos) {
            if (!phrases) continue;
            std::vector<std::string> words;
            for (const std::string& w : SplitText(key, ' ')) {
                std::string t = TrimQuery(w);
                if (!t.empty()) words.push_back(std::move(t));
            }
            TSynonymDefinition* def = nullptr;
            for (TSynonymDefinition& d : data.SynonymDefinitions) {
                // Order and case of the words do not matter: "schmerz Kopf" adds its synonyms to
                // the definition made from "Kopf Schmerz", which keeps its first spelling.
                if (d.Words.size() != words.size()) continue;
                bool all = true;
                for (const std::string& w : words) {
                    if (std::none_of(d.Words.begin(), d.Words.end(), [&](const std::string& x) { return SameTextCI(x, w); })) {
                        all = false;
                        break;
                    }
                }
                if (all) {
                    def = &d;
                    break;
                }
            }
            if (def == nullptr) {
                std::sort(words.begin(), words.end());
                data.SynonymDefinitions.push_back({std::move(words), {}});
                // Taken again after push_back, which may move the elements; the pointer is good
                // only until the next definition is added.
                def = &data.SynonymDefinitions.back();
            }
            for (const std::string& part : SplitText(synText, ';')) {
                std::string t = TrimQuery(part);
                if (!t.empty()) def->Synonyms.push_back(std::move(t));
            }
        } else {
            // The three lists run in parallel: one index names the key, its folded form and its
            // text.
            list.Keys.push_back(key);
            list.FoldedKeys.push_back(FoldedCopy(key));
            list.Texts.push_back(synText);
        }
    }
}

}  // namespace

void ClearSynonymTable(TQueryData& data) { data.SynonymDefinitions.clear(); }

void LoadSynonymTexts(TQueryData& data, const std::string& repText, const std::string& mmText) {
    ClearSynonymTable(data);
    data.RepSynonyms.Clear();
    data.MMSynonyms.Clear();
    LoadFile(data, repText, data.RepSynonyms, true);
    LoadFile(data, mmText, data.MMSynonyms, false);
}

void LoadSynonyms(TQueryData& data, const QString& folder) {
    std::string repText, mmText;
    const QDir dir(folder);
    if (ReadSynonymFile(dir.filePath(QStringLiteral("synonyms.cfg")), repText))
        ReadSynonymFile(dir.filePath(QStringLiteral("MM_synonyms.cfg")), mmText);
    // Runs even if no file was read, so nothing of a folder loaded earlier remains.
    LoadSynonymTexts(data, repText, mmText);
}

void GetWordSynonyms(const TQueryData& data, const std::string& word, bool fold, bool repertoryLists,
                     bool firstVariant, std::vector<TQuerySynonymGroup>& groups, std::vector<std::string>& result) {
    // An existing group of just this word takes its further phrase synonyms. In one group they are
    // alternatives, and a variant picks at most one of them.
    ptrdiff_t group = -1;
    for (size_t i = 0; i < groups.size(); ++i) {
        if (groups[i].Words.size() == 1 && groups[i].Words[0] == word) {
            group = static_cast<ptrdiff_t>(i);
            break;
        }
    }
    const std::string w = TrimQuery(word);
    if (w.empty()) return;
    const bool wordStart = IsAnchoredAtStart(w), wordEnd = IsAnchoredAtEnd(w);
    const bool wordWild = HasWildcards(w);
    result.clear();
    // A word with wildcards is compared by its longest literal part: "kopf*" as "kopf". The
    // anchors were read above, before the capitals are lost here.
    std::string compare = cp1250::toLower(wordWild ? LiteralPartOfPattern(w) : w);
    if (compare.empty()) return;
    const TSynonymList& list = repertoryLists ? data.RepSynonyms : data.MMSynonyms;
    if (fold) FoldDiacritics(compare);
    const std::vector<std::string>& keys = fold ? list.FoldedKeys : list.Keys;
    for (size_t i = 0; i < keys.size() && i < list.Texts.size(); ++i) {
        const std::string key = TrimQuery(keys[i]);
        if (key.empty()) continue;
        const bool keyStart = IsAnchoredAtStart(key), keyEnd = IsAnchoredAtEnd(key);
        const std::string lowerKey = cp1250::toLower(key);
        bool match;
        if (HasWildcards(key)) {
            // If both sides have wildcards, only keys beginning with '*' are tried: for the word
            // "kopf*" the key "*pf" matches and "kop*" is skipped.
            if (wordWild && key[0] != '*') continue;
            match = MatchesMask(compare, lowerKey);
        } else {
            match = lowerKey == compare;
        }
        if (!match) continue;
        // An anchored key needs a word anchored at the same end: the key "Kopf" serves "Kopf" but
        // not "kopf", while the key "kopf" serves both.
        if ((keyStart && !wordStart) || (keyEnd && !wordEnd)) continue;
        for (const std::string& part : SplitText(list.Texts[i], ';')) {
            std::string t = TrimQuery(part);
            if (t.empty()) continue;
            // A one-word synonym can share the word's own lookup. One of several words needs a
            // pass of its own, so it goes to a group, and only on the first pass, or it would be
            // recorded again.
            if (t.find(' ') == std::string::npos) {
                result.push_back(std::move(t));
            } else if (firstVariant) {
                if (group < 0) {
                    groups.push_back({{w}, {}});
                    group = static_cast<ptrdiff_t>(groups.size() - 1);
                }
                groups[static_cast<size_t>(group)].Synonyms.push_back(std::move(t));
            }
        }
    }
}

// Each word of a definition takes the first query word that matches it, under the same anchor rule
// as in GetWordSynonyms. The group stores the query's spelling, because BuildSynonymVariant looks
// for exactly that.
void CollectQuerySynonyms(TQueryData& data) {
    for (const TSynonymDefinition& def : data.SynonymDefinitions) {
        std::vector<std::string> found;
        bool all = true;
        for (const std::string& defWordRaw : def.Words) {
            const std::string defWord = TrimQuery(defWordRaw);
            const std::string defLower = cp1250::toLower(defWord);
            const bool defStart = IsAnchoredAtStart(defWord), defEnd = IsAnchoredAtEnd(defWord);
            const bool defWild = HasWildcards(defWord);
            bool hit = false;
            for (const std::string& qRaw : data.QueryWords) {
                const std::string q = TrimQuery(qRaw);
                std::string qLower = cp1250::toLower(q);
                if (HasWildcards(qLower)) {
                    qLower = LiteralPartOfPattern(qLower);
                    if (qLower.empty()) continue;
                }
                const bool match = defWild ? MatchesMask(qLower, defLower) : defLower == qLower;
                if (!match) continue;
                if ((defStart && !IsAnchoredAtStart(q)) || (defEnd && !IsAnchoredAtEnd(q))) continue;
                found.push_back(q);
                hit = true;
                break;
            }
            if (!hit) {
                all = false;
                break;
            }
        }
        if (!all) continue;
        std::sort(found.begin(), found.end());
        // Two words of a definition may have hit the same query word.
        found.erase(std::unique(found.begin(), found.end()), found.end());
        data.QuerySynonymGroups.push_back({std::move(found), def.Synonyms});
    }
}

void ClearQuerySynonyms(TQueryData& data) { data.QuerySynonymGroups.clear(); }

int64_t CountSynonymVariants(const TQueryData& data) {
    if (data.QuerySynonymGroups.empty()) return 0;
    constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
    int64_t product = 1;
    for (const TQuerySynonymGroup& g : data.QuerySynonymGroups) {
        // One choice more than there are synonyms: 0 keeps the group's own words. Groups of 2 and
        // 3 synonyms give 3 x 4 - 1 = 11 variants, the one taken off being the unchanged query.
        const int64_t radix = static_cast<int64_t>(g.Synonyms.size()) + 1;
        // Tested by division beforehand, since the product itself could overflow.
        if (product > kMax / radix) return kMax;
        product *= radix;
    }
    return product - 1;
}

int64_t SearchableSynonymVariants(const TQueryData& data, int64_t limit) {
    if (data.QuerySynonymGroups.empty()) return 0;
    int64_t product = 1;
    for (const TQuerySynonymGroup& g : data.QuerySynonymGroups) {
        const int64_t radix = static_cast<int64_t>(g.Synonyms.size()) + 1;
        // Stops at the first group that does not fit, even if a smaller one follows: numbers up to
        // product - 1 then leave all later digits 0. With limit 1024 and groups of 9, 9 and 19
        // synonyms, 100 > 1025 / 20, so 99 variants remain.
        if (product > (limit + 1) / radix) break;
        product *= radix;
    }
    return product - 1;
}

void BuildSynonymVariant(TQueryData& data, int64_t n) {
    std::vector<std::string> replacement;
    std::vector<bool> replaced(data.QueryWords.size(), false);
    for (const TQuerySynonymGroup& g : data.QuerySynonymGroups) {
        const int64_t radix = static_cast<int64_t>(g.Synonyms.size()) + 1;
        // The first group is the lowest digit. With groups of 2 and 3 synonyms, n = 7 gives 7 % 3
        // = 1 and then 2 % 4 = 2: the first synonym of the first group and the second of the
        // second.
        const int64_t digit = n % radix;
        n /= radix;
        if (digit == 0) continue;
        for (size_t q = 0; q < data.QueryWords.size(); ++q)
            if (std::find(g.Words.begin(), g.Words.end(), TrimQuery(data.QueryWords[q])) != g.Words.end())
                replaced[q] = true;
        // A phrase synonym is searched as separate words, all of which a rubric must hold.
        for (const std::string& part : SplitText(g.Synonyms[static_cast<size_t>(digit - 1)], ' ')) {
            std::string t = TrimQuery(part);
            if (!t.empty()) replacement.push_back(std::move(t));
        }
    }
    std::vector<std::string> out;
    auto addOnce = [&out](const std::string& w) {
        if (std::find(out.begin(), out.end(), w) == out.end()) out.push_back(w);
    };
    for (const std::string& w : replacement) addOnce(w);
    // Starts from QueryWords rather than the previous variant, so variants can be built in any
    // order.
    for (size_t q = 0; q < data.QueryWords.size(); ++q)
        if (!replaced[q]) addOnce(data.QueryWords[q]);
    data.VariantWords = std::move(out);
}

}  // namespace galv
