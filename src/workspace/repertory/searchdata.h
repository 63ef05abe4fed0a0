#pragma once
// TRepSearchData: the word index of the open repertory, read whole from its five files, with the
// readers that the search, the trees and the synthetic materia medica use.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "storage/util/bytesearch.h"
#include "workspace/repertory/index_files.h"
#include "workspace/repertory/search_order.h"

namespace galv {

class TRepGeneralInfoData;

// One entry of ht_sympi (12 bytes on disk).
struct TSymptomIndexEntry {
    int32_t Offset;    // start of the row's encoded text in ht_symp
    int32_t SymId;
    int32_t PhraseId;
};
static_assert(sizeof(TSymptomIndexEntry) == 12);

// One rubric found by a search pass.
struct TSymptomHit {
    int32_t Row = -1;       // first row of the rubric in ht_sympi
    int32_t SymId = 0;
    int32_t PhraseId = 0;
    const char* Text = nullptr;  // start of the rubric's encoded text in the rubric text image
    int32_t Length = 0;          // bytes of the encoded text of all rows of the rubric
    bool Matched = false;
};

class TRepSearchData {
public:
    TRepSearchData();
    ~TRepSearchData();
    TRepSearchData(const TRepSearchData&) = delete;
    TRepSearchData& operator=(const TRepSearchData&) = delete;

    std::string WordListImage;        // ht_wrd
    std::string PlainWordListImage;   // ht_wrdp (same size)
    int32_t WordListSize = 0;
    int32_t WordCount = 0;
    std::vector<int32_t> WordOffsets;          // ht_wrdi
    std::string SymptomTextImage;              // ht_symp
    int32_t SymptomTextSize = 0;
    int32_t RowCount = 0;
    std::vector<TSymptomIndexEntry> Rows;      // ht_sympi
    int32_t MaxSymId = 0;
    // Entry SymId - 1: the row of that rubric with phrase 1; -1 when the rubric has none.
    std::vector<int32_t> FirstPhrase;
    // The rubrics' display order from ht_order when that file matches this index; empty otherwise.
    TStoredSearchOrder StoredOrder;

    // Case-sensitive searchers bound to the word list, the folded word list and the rubric texts; the
    // range searcher is bound to one rubric's text at a time.
    TSearch WordSearch;
    TSearch PlainWordSearch;
    TSearch SymptomSearch;
    TSearch RangeSearch;

    // Word Number from the word list (or the folded list); empty for a number outside the list.
    std::string GetIndexWord(int32_t number, bool folded = false) const;
    // Number of the word whose leading blank is the last one at or before offset; -1 for a negative
    // offset.
    int32_t FindWordByOffset(int32_t offset) const;
    // First row of the rubric whose text contains offset; -1 for an offset outside the image.
    int32_t FindSymptomEntryByOffset(int32_t offset) const;
    // Fills hit from row, which must be the first row of its rubric. False for a row outside the index.
    bool FillSymptomHit(int32_t row, TSymptomHit& hit) const;
    // Readable text of one row ("|000,|001(|002)" -> "Head, pain (morning)"); empty outside the index.
    std::string DecodeSymptomText(int32_t row) const;
    // Row of the rubric's phrase 1; -1 when there is none.
    int32_t GetFirstPhraseEntry(int32_t symId) const;
    // Text of a rubric's first phrase, whole in capitals when displayUppercase is set.
    std::string GetRubricText(int32_t symId, bool displayUppercase = false) const;

    // Byte range [begin, end) of a row's encoded text.
    bool RowTextRange(int32_t row, int32_t& begin, int32_t& end) const;
};

// The five word-index file names of a repertory (the first five fields of TIndexFileNames are used),
// and the optional display order (SearchOrder) when named.
// Reads them whole and checks them: sizes, offsets, word numbers and rubric ids; a damaged or
// truncated file raises EIndexFile naming it and leaves data untouched. maxSymId receives the highest
// rubric id (the repertory description's MaxSymId).
void LoadSearchIndex(std::unique_ptr<TRepSearchData>& data, const TIndexFileNames& names, int32_t& maxSymId);
// The same with the file names of the repertory description, whose MaxSymId it sets.
void LoadSearchIndex(std::unique_ptr<TRepSearchData>& data, TRepGeneralInfoData& repInfo);
void FreeSearchIndex(std::unique_ptr<TRepSearchData>& data);

}  // namespace galv
