#pragma once
// Rebuilding all index files of a repertory in one call (maintenance commands, demo and benchmark data).
#include "workspace/repertory/index_files.h"
#include "workspace/repertory/index_words.h"

namespace galv {

class TDISQLite3Database;

struct TRebuildOptions {
    bool Compensation = true;  // also ht_remcats (the repertory allows the compensated evaluation)
    bool Notes = true;         // also ht_notes when the database has SymNotesBridge
};

// db is the open repertory main database with base.db3 attached as GalvBaseData. Writes the five
// word-index files, ht_rcnt, ht_remcats (when asked), ht_synmm and ht_notes (when asked and the table
// exists). Each file set is replaced only when it was written completely.
void RebuildRepertoryIndexes(TDISQLite3Database& db, const TRubricSource& source, const TIndexFileNames& names,
                             const TRebuildOptions& options = {});

// True when the database (main schema) has the table.
bool RepTableExists(TDISQLite3Database& db, const std::string& table);

}  // namespace galv
