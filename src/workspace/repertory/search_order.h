#pragma once
// The display order of a repertory's rubrics in the search list, kept in a small file beside the word
// index (ht_order_<RepId>.idx) so that opening a repertory need not sort every rubric text by the
// user's collation. The file is optional and derived: it is written whenever the word index is
// rebuilt, and read only when it matches the loaded word index and the collation in force; a missing,
// stale or damaged file means the order is computed in memory.
#include <QString>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace galv {

class TRepSearchData;
class TRubricCollation;

// The order as stored: for every rubric (a run of index rows with one SymId, in row order) its place
// in the list.
struct TStoredSearchOrder {
    uint64_t IndexHash = 0;      // SearchIndexHash of the word index it was computed from
    uint64_t Collation = 0;      // CollationFingerprint of the collation and capitals used
    std::vector<int32_t> Rank;   // a permutation of 0 .. rubrics-1
    bool Valid() const { return !Rank.empty(); }
};

// First row of every rubric (a run of rows with one SymId).
std::vector<int32_t> RubricFirstRows(const TRepSearchData& index);
// Place of every rubric in the search list: its first row's text in the collation, equal texts by
// SymId. displayUppercase orders the texts in capitals.
std::vector<int32_t> ComputeSearchOrder(const TRepSearchData& index, const std::vector<int32_t>& firstRows,
                                        const TRubricCollation& collation, bool displayUppercase);

// Hash of the word index images the order depends on (word list, rubric texts, rows).
uint64_t SearchIndexHash(const TRepSearchData& index);
// Identifies the ordering rules: how the collation orders a fixed set of probe texts, and capitals.
uint64_t CollationFingerprint(const TRubricCollation& collation, bool displayUppercase);

std::string EncodeSearchOrder(const TStoredSearchOrder& order);
// Hostile input: false (out untouched) unless the bytes are a whole, undamaged order file of exactly
// rubrics entries forming a permutation.
bool DecodeSearchOrder(std::string_view bytes, int32_t rubrics, TStoredSearchOrder& out);

// Reads the order file into index.StoredOrder when it exists, is whole and was computed from this
// very index; otherwise leaves it empty. Never throws for the file's sake.
void LoadSearchOrder(TRepSearchData& index, const QString& fileName);
// Computes the order of a loaded index with the program's collation and writes the file (replaced
// when complete). Throws EIndexFile when it cannot be written.
void WriteSearchOrder(const TRepSearchData& index, const QString& fileName);

}  // namespace galv
