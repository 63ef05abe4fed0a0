/*
 * Rebuilds a repertory's index files one after another from its open database. The word index
 * comes first because the search order is derived from it; the remaining indexes are built from
 * the database through the shared queries. An exception ends the run, leaving the later steps
 * undone.
 */
#include "workspace/repertory/index_rebuild.h"

#include "storage/db/sqlitedb.h"
#include "workspace/repertory/index_aux.h"
#include "workspace/repertory/searchdata.h"

namespace galv {

bool RepTableExists(TDISQLite3Database& db, const std::string& table) {
    TDISqlite3UniDirQuery q(&db);
    std::string quotedName;
    for (char c : table) {
        quotedName.push_back(c);
        // Doubling a quote keeps it inside the SQL literal: a'b becomes a''b.
        if (c == '\'') quotedName.push_back('\'');
    }
    q.Open("SELECT name FROM sqlite_master WHERE type='table' AND name='" + quotedName + "'");
    return !q.Eof();
}

void RebuildRepertoryIndexes(TDISQLite3Database& db, const TRubricSource& source, const TIndexFileNames& names,
                             const TRebuildOptions& options) {
    TDISqlite3UniDirQuery query(&db);
    TDISqlite3UniDirQuery rows(&db);
    BuildWordIndexFiles(query, source, names);
    if (!names.SearchOrder.isEmpty()) {
        std::unique_ptr<TRepSearchData> index;
        int32_t maxSymId = 0;
        // This reads the word index back, so it has to follow BuildWordIndexFiles, which has
        // renamed the new files into place.
        LoadSearchIndex(index, names, maxSymId);
        WriteSearchOrder(*index, names.SearchOrder);
    }
    BuildRemedyCountIndex("Symptoms", "RemSymptoms", names.RemedyCount, query);
    if (options.Compensation) BuildRemCatStatsIndex(names.RemCatStats, query);
    BuildSynMMIndex("RemSymptoms", query, names.SynMM, rows);
    if (options.Notes && RepTableExists(db, "SymNotesBridge")) BuildNotesIndex(names.NotesIndex, query);
}

}  // namespace galv
