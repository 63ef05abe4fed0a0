#pragma once
// The word search of the materia medica packs. The browser cleans the query and calls Search on the
// main pack (first) and then on each user pack, all filling one result list; each pack keeps one result
// container per '+' alternative for the hit view and the hit grid. Query words are code page 1250.
#include <QString>

#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "materia_medica/engine/mmdatabase.h"
#include "workspace/search/synonyms.h"

namespace galv::mm {

// One remedy of one pack in the result list, with the texts (source, pack) that qualified.
struct TResultIndex {
    std::string Abbrev;
    int RemedyId = 0;
    TIntList SourceIds;
    TIntList PackIndexes;  // parallel to SourceIds
};
using TResultList = std::vector<TResultIndex>;

// A parsed query word: small letters, its case class (0 equal, 1 begins, 2 ends, 3 contains), excluded.
struct TWordTypes {
    std::string Word;
    int CaseClass = 3;
    bool Excluded = false;
    bool operator==(const TWordTypes&) const = default;
};

// An index word that answers a query word (Tag: the query word's number, 0 for the first walked).
struct TSearchWords {
    std::string Text;  // for display
    int Tag = 0;
    int Number = 0;    // the word number in the index
    bool Excluded = false;
    bool operator==(const TSearchWords&) const = default;
};

// What the browser window does for a search; the window implements it, galvtool and tests too.
class TMMSearchHost {
public:
    virtual ~TMMSearchHost() = default;
    // The suggestions chooser: true with the chosen suggestion.
    virtual bool ChooseSuggestion(const std::string& word, const std::vector<std::string>& suggestions,
                                  std::string& chosen) {
        (void)word, (void)suggestions, (void)chosen;
        return false;
    }
    // The remedy picker for a bracketed name no pack resolves: the picked abbreviation, empty when cancelled.
    virtual std::string PickRemedy(const std::string& name) {
        (void)name;
        return {};
    }
    virtual void ReplaceInQuery(const std::string& oldWord, const std::string& newWord) { (void)oldWord, (void)newWord; }
    virtual void SetFirstQueryWord(const std::string& word) { (void)word; }
    virtual void SetSearchText(const std::string& text) { (void)text; }
    // The save and open dialogs of result files: false when cancelled.
    virtual bool SaveResultsFileName(QString& name) {
        (void)name;
        return false;
    }
    virtual bool OpenResultsFileName(QString& name) {
        (void)name;
        return false;
    }
    virtual void ShowResultList() {}
    virtual void SetBusy(bool busy) { (void)busy; }
    virtual void ShowError(const QString& text) { (void)text; }
};

// The browser's side of a search, shared by the packs of one search.
struct TMMSearchState {
    TMMSearchHost* Host = nullptr;
    TQueryData* QueryData = nullptr;  // synonym tables and the query's synonym groups; nullptr: none
    bool UserPackRegistered = false;  // no suggestions chooser then
    std::vector<std::string> FoundWords;  // the found-words window's list
    QString CountText;                    // the status label
    int Count = 0;
    // Names asked of the picker during this search: the abbreviation picked, empty when cancelled.
    std::map<std::string, std::string> PickedRemedies;

    // The walk of the postings and the grouping rules; the tests put their linear reference here.
    using TSearchWordFn = std::function<void(TDatabase&, const std::vector<TSearchWords>&, int, TSearchResultContainer&)>;
    using TFilterHitsFn = std::function<void(TDatabase&, TResultList&, TSearchResultContainer&, bool, int)>;
    TSearchWordFn SearchWordImpl;
    TFilterHitsFn FilterHitsImpl;
};

// Searches one pack into results; true when results is not empty. elapsed (days) grows by the time spent.
bool Search(TDatabase& db, TMMSearchState& state, std::string query, TResultList& results, double& elapsed,
            int packIndex, bool first);

// Appends the words of text (blanks between them) to list; returns the number of included words.
int ParseQuery(std::string_view text, std::vector<TWordTypes>& list, bool countIncluded);
// By increasing length; words of equal length keep their order.
void SortQueryWords(std::vector<TWordTypes>& words);
int CaseClassOf(std::string_view typedWord);
// Does the index word (small letters) match the query word by its class?
bool WordMatches(std::string_view indexWord, const TWordTypes& word);
// Forms of indexWord one edit away from queryWord, appended to candidates.
bool CompareWords(std::string_view indexWord, std::string_view queryWord, std::vector<std::string>& candidates,
                  int caseClass);
int SearchWords(TDatabase& db, TMMSearchState& state, const std::string& alternative,
                std::vector<TSearchWords>& matched, int& restore);
bool MatchQueryWord(TDatabase& db, TMMSearchState& state, int mode, const TWordTypes& word,
                    std::vector<std::string>& suggestions, bool firstWord, std::vector<TSearchWords>& matched, int tag);

// The engine's walk and grouping (hash maps over hits, positions and result entries).
void SearchWord(TDatabase& db, const std::vector<TSearchWords>& matched, int packIndex, TSearchResultContainer& container);
void FilterHits(TDatabase& db, TResultList& results, TSearchResultContainer& container, bool apply, int wordCount);
// Whether a hit of the container qualifies for the container's own alternative, by the container's
// options and included-word count: the rules FilterHits applies while searching.
bool HitQualifies(const TSearchResultContainer& container, const TSearchHit& hit);
// Drops this pack's pairs whose hit view holds no alternative of phrase ('+' between alternatives).
void FilterExactPhrase(TDatabase& db, TResultList& results, const std::string& phrase);
// Drops this pack's entries whose remedy is not in remedyIds.
void FilterResultsByRemedies(const TDatabase& db, const std::vector<int>& remedyIds, TResultList& results);
// Sets the count text; foundWords (may be null) merge into the found-words list. restore 1 or 2 switches
// same paragraph or same sentence back on. True when results is not empty.
bool GetResultCountText(TDatabase& db, TMMSearchState& state, const TResultList& results,
                        const std::vector<std::string>* foundWords, int restore);
// "5 záznamov".
QString ResultCountText(int count);

// The query as the browser prepares it: punctuation removed outside bracketed lists, a trailing
// backslash dropped, the case mode applied.
std::string PrepareMMQuery(std::string_view text, int caseMode);

// The option setters.
inline void SetMatchAllWords(TDatabase& db, bool v) { db.Options().MatchAllWords = v; }
inline void SetSameParagraph(TDatabase& db, bool v) { db.Options().SameParagraph = v; }
inline void SetSameSentence(TDatabase& db, bool v) { db.Options().SameSentence = v; }
inline void SetExactMatch(TDatabase& db, bool v) { db.Options().ExactMatch = v; }
inline void SetGroupByRemedies(TDatabase& db, bool v) { db.Options().GroupByRemedies = v; }
inline void SetUseSynonyms(TDatabase& db, bool v) { db.Options().UseSynonyms = v; }
inline void SetUseDiacritics(TDatabase& db, bool v) { db.Options().UseDiacritics = v; }
inline void SetFirstUpperCase(TDatabase& db, bool v) { db.Options().FirstUpperCase = v; }
inline void SetAllUpperCase(TDatabase& db, bool v) { db.Options().AllUpperCase = v; }
inline void SetQueryText(TDatabase& db, const std::string& v) { db.Options().QueryText = v; }
// Diacritics are available when every open pack has a words-with-diacritics list that matched.
void UpdateDiacriticsAvailable(const std::vector<TDatabase*>& packs);

// Result containers and the result file (.gvs).
void FreeResultList(TSearchResultContainer& container);
void UseAllSources(TDatabase& db);
// A result file read and checked whole.
struct TResultsFile {
    std::vector<TSearchResultContainer> Containers;
    std::vector<std::string> FoundWords;
};
// The main pack's containers as a result file.
std::string ResultsFileBytes(const TDatabase& db, const std::vector<std::string>& foundWords);
std::string ResultsFileBytesOf(const std::vector<TSearchResultContainer>& containers,
                               const std::vector<std::string>& foundWords);
class EResultsFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
// Throws EResultsFileError on a file that ends early or holds impossible counts; hits of remedies or
// sources the pack lacks are dropped.
TResultsFile ParseResultsFile(std::string_view bytes, const TDatabase* db);
// Asks for a name and writes the file beside and renames it; false when cancelled or failed (the host
// was shown the error).
bool SaveResults(TDatabase& db, TMMSearchState& state);
// Asks for a file and loads it into results; false when cancelled or failed (nothing changed then).
bool LoadResults(TDatabase& db, TMMSearchState& state, TResultList& results);
bool LoadResultsFile(TDatabase& db, TMMSearchState& state, TResultList& results, const QString& fileName);

}  // namespace galv::mm
