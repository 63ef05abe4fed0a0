#pragma once
// Builder of the five word-index files of a repertory (ht_wrd, ht_wrdp, ht_wrdi, ht_symp, ht_sympi).
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "workspace/repertory/index_files.h"

namespace galv {

class TDISqlite3UniDirQuery;
class TDISQLite3Database;
struct TGeneralInfo;

// Where the rubric texts of a repertory come from: the column and table names of the workspace's
// general info (the same values for the word index, the tree and the remedy counts).
struct TRubricSource {
    std::string IdColumn = "SymId";
    std::string PhraseColumn = "1 AS PhraseId";
    std::string TextColumn = "SymName";
    std::string SymptomTable = "Symptoms";
    std::string PhraseFilter;                      // " WHERE PhraseId=1" for the multi-phrase table
    std::string OrderClause = " ORDER BY SymId";

    // The two kinds of built-in repertory: Slovak multi-phrase texts (SymptomsSVK) or one text per
    // rubric (Symptoms).
    static TRubricSource ForRepertory(bool multiPhrase);
    // "SELECT SymId,PhraseId,SymName FROM SymptomsSVK ORDER BY SymId, PhraseId" and the like.
    std::string WordIndexSql() const;
    // The names held in the workspace's general info of the open repertory.
    static TRubricSource From(const TGeneralInfo& info);
};

// Replaces the "CHRK_SYMPTOME" markers of a database rubric text; a text with any other underscore
// raises std::runtime_error("Unexpected error ocurred.").
void ExpandRubricMarkers(std::string& text);

// Gathers rows and writes the five files. Rows must come ordered by SymId; each row is one entry of
// ht_sympi. Texts are code page 1250 bytes.
class TWordIndexBuilder {
public:
    explicit TWordIndexBuilder(const TIndexFileNames& names);
    ~TWordIndexBuilder();  // discards an unfinished build; the previous files stay
    TWordIndexBuilder(const TWordIndexBuilder&) = delete;
    TWordIndexBuilder& operator=(const TWordIndexBuilder&) = delete;

    void AddRow(int32_t symId, int32_t phraseId, std::string_view text);
    // Writes the closing blanks and renames the five files into place.
    void Finish();

    int32_t WordCount() const;
    int32_t RowCount() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

// Query form: rows from the repertory database with source.WordIndexSql(), markers expanded.
void BuildWordIndexFiles(TDISqlite3UniDirQuery& query, const TRubricSource& source, const TIndexFileNames& names);
// List form: one row per item with phrase 1; texts are taken as they are (no marker handling).
void BuildWordIndexFiles(const std::vector<int32_t>& symIds, const std::vector<std::string>& texts,
                         const TIndexFileNames& names);

}  // namespace galv
