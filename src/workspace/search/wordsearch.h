#pragma once
// Word search over the open repertory's word index: the query is split into alternatives, each
// alternative's words (and their synonyms and synonym variants) are looked up in the dictionary, and
// the rubrics holding all of them, without the excluded words, are listed in the user's collation.
//
// The passes over alternatives and variants are shared; how the rubrics of a word are found is a
// TRubricCollector. The program's collector answers from word-to-rubric lists built once when the
// repertory opens, instead of scanning the rubric texts once for every matching dictionary word.
#include <QString>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "storage/util/bytesearch.h"
#include "storage/util/intlist.h"
#include "workspace/search/collation.h"
#include "workspace/search/synonyms.h"

namespace galv {

class TRepSearchData;

// Inserts value into an ascending list unless it is there.
void InsertSortedUnique(TIntList& list, int32_t value);

// Dictionary lookup of one query word (anchors from capitals, '*' and '?' masks) in the word list or
// the folded word list.
class TWordLookup {
public:
    explicit TWordLookup(const TRepSearchData& index);
    // Adds the numbers of the matching dictionary words to numbers (appended, or kept ascending and
    // unique when sorted). True when at least one word matched.
    bool SearchWordInIndex(std::string_view word, bool fold, bool sorted, TIntList& numbers);

private:
    const TRepSearchData& FIndex;
    TSearch FWordSearch;
    TSearch FFoldedSearch;
};

// How one pass finds and narrows its rubrics.
class TRubricCollector {
public:
    virtual ~TRubricCollector() = default;
    virtual void ClearHits() = 0;
    // The first word of a pass makes the hits; every later word keeps the hits that hold one of its
    // numbers (or, for an excluded word, that hold none).
    virtual void CollectRubricsForWord(const TIntList& numbers, bool firstWord, bool exclude) = 0;
    // The hits of a finished pass join the listed rubrics.
    virtual void ListHits() = 0;
};

enum class TSearchEnd {
    Listed,   // the passes ran; the listed rubrics are the result
    NoWords,  // no alternative had a word to search (only excluded words, a lone '-'): nothing listed
};

// Runs the passes of one query. fold: diacritics folded. An alternative without words lists nothing;
// an excluded word missing from the dictionary excludes nothing.
TSearchEnd RunSearchPasses(TQueryData& data, TWordLookup& lookup, TRubricCollector& collector,
                           std::string_view query, bool fold, bool useSynonyms);

// One rubric of the result.
struct TRubricHit {
    int32_t SymId = 0;
    int32_t PhraseId = 0;
    int32_t Row = 0;  // first row of the rubric in the index; its text is the one shown
};

struct TWordSearchResult {
    TSearchEnd End = TSearchEnd::Listed;
    std::vector<TRubricHit> Rubrics;  // in display order
    int64_t ElapsedMs = 0;
    int32_t Count() const { return static_cast<int32_t>(Rubrics.size()); }
};

// Rubric lists per dictionary word and the display order of all rubrics of one index.
class TSearchAccel;

// The word search of the open repertory. Holds the query state and synonyms beside the index, and
// the lists it builds from the index when attached.
class TWordSearchEngine {
public:
    TWordSearchEngine();
    ~TWordSearchEngine();
    TWordSearchEngine(const TWordSearchEngine&) = delete;
    TWordSearchEngine& operator=(const TWordSearchEngine&) = delete;

    // Binds the engine to an index (nullptr: none) and builds its lists. displayUppercase shows and
    // orders the rubric texts in capitals.
    void Attach(const TRepSearchData* index, bool displayUppercase = false);
    const TRepSearchData* Index() const { return FIndex; }
    bool DisplayUppercase() const { return FDisplayUppercase; }

    // Whether Attach may take the display order stored beside the index (on by default); off, every
    // attach sorts the rubric texts itself.
    void SetUseStoredOrder(bool use) { FUseStoredOrder = use; }

    TRubricCollation& Collation() { return FCollation; }
    void SetCollation(const TRubricCollation& collation);

    TQueryData& QueryData() { return FQuery; }
    // synonyms.cfg and MM_synonyms.cfg of the program folder.
    void LoadSynonyms(const QString& programFolder) { galv::LoadSynonyms(FQuery, programFolder); }

    // query: code page 1250. No index: an empty result.
    TWordSearchResult Search(std::string_view query, bool fold, bool useSynonyms);

    // The text shown for a hit (its first row), in capitals when the index is shown so.
    std::string HitText(const TRubricHit& hit) const;

private:
    const TRepSearchData* FIndex = nullptr;
    bool FDisplayUppercase = false;
    bool FUseStoredOrder = true;
    TRubricCollation FCollation;
    TQueryData FQuery;
    std::unique_ptr<TSearchAccel> FAccel;
    std::unique_ptr<TWordLookup> FLookup;
};

}  // namespace galv
