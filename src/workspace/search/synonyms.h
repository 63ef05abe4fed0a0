#pragma once
// Synonyms of the word search (synonyms.cfg) and of the materia medica search (MM_synonyms.cfg), and
// the query state they widen: the word lists of one search and its synonym groups and variants.
#include <QString>
#include <cstdint>
#include <string>
#include <vector>

namespace galv {

// One distinct phrase key of synonyms.cfg: its words and every synonym given for it.
struct TSynonymDefinition {
    std::vector<std::string> Words;
    std::vector<std::string> Synonyms;
};

// Query words that a synonym (one word or a phrase) may replace together.
struct TQuerySynonymGroup {
    std::vector<std::string> Words;
    std::vector<std::string> Synonyms;
};

// Keys as written, the same keys folded, and for each key the text after its first semicolon.
struct TSynonymList {
    std::vector<std::string> Keys;
    std::vector<std::string> FoldedKeys;
    std::vector<std::string> Texts;
    void Clear() { Keys.clear(); FoldedKeys.clear(); Texts.clear(); }
};

// The query side of the open repertory's word index: synonym tables, the word lists of the search
// that runs and its synonym groups. The materia medica search shares it.
struct TQueryData {
    TSynonymList RepSynonyms;  // one-word keys of synonyms.cfg
    TSynonymList MMSynonyms;   // MM_synonyms.cfg
    std::vector<TSynonymDefinition> SynonymDefinitions;  // phrase keys of synonyms.cfg

    std::vector<std::string> Alternatives;
    std::vector<std::string> QueryWords;
    std::vector<std::string> ExcludedWords;
    std::vector<std::string> VariantWords;
    std::vector<std::string> VariantExcludedWords;
    std::vector<std::string> SynonymOutput;
    std::vector<TQuerySynonymGroup> QuerySynonymGroups;
};

// Reads synonyms.cfg and, only when that exists, MM_synonyms.cfg from the folder. Missing files leave
// their lists empty; malformed lines are skipped.
void LoadSynonyms(TQueryData& data, const QString& folder);
// The same from file contents (code page 1250); an empty mmText leaves the materia medica lists empty.
void LoadSynonymTexts(TQueryData& data, const std::string& repText, const std::string& mmText);
void ClearSynonymTable(TQueryData& data);

// Fills result with the one-word synonyms of word; with firstVariant also records its phrase synonyms
// in groups. repertoryLists picks synonyms.cfg (true) or MM_synonyms.cfg; fold compares without
// diacritics.
void GetWordSynonyms(const TQueryData& data, const std::string& word, bool fold, bool repertoryLists,
                     bool firstVariant, std::vector<TQuerySynonymGroup>& groups, std::vector<std::string>& result);
// One group for every phrase definition all of whose words are among the query words.
void CollectQuerySynonyms(TQueryData& data);
void ClearQuerySynonyms(TQueryData& data);

// (k1 + 1) x ... x (km + 1) - 1 for groups of k1 ... km synonyms; 0 without groups. Saturates instead
// of overflowing.
int64_t CountSynonymVariants(const TQueryData& data);
// The variants the search walks: every combination of the leading groups whose combinations fit in
// limit; later groups keep their own words. Equal to CountSynonymVariants while that fits.
constexpr int64_t kMaxSynonymVariants = 1024;
int64_t SearchableSynonymVariants(const TQueryData& data, int64_t limit = kMaxSynonymVariants);
// Variant n (1 ... CountSynonymVariants) into VariantWords.
void BuildSynonymVariant(TQueryData& data, int64_t n);

}  // namespace galv
