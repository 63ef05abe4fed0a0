#pragma once
// An SQLite VFS that wraps the default one and passes the pages of keyed databases through the page
// codec: every page of the database file and every page image of its rollback journal is encrypted
// on the way out and decrypted on the way in. Files without a key pass through untouched.
//
// Keyed files get io methods of version 1 (no shared memory, no memory-mapped pages): the pager then
// never reads a page around xRead, and WAL files of keyed databases are refused. Statement journals
// and temporary tables are not encrypted here, so a keyed connection must run with
// PRAGMA temp_store=MEMORY (the database handle sets it).
//
// Journal records keep the engine's layout; their checksums are stored as sums over the encrypted
// image (as an engine with a built-in codec writes them), so hot journals of either kind roll back.
#include <cstdint>

#include "storage/db/pagecodec.h"

struct sqlite3;

namespace galv::codecvfs {

// The name to pass to sqlite3_open_v2; registers the VFS (not as the default) on first use.
const char* VfsName();

// The size of the database file of `schema` on connection db when that file is keyed, else -1.
int64_t KeyedFileSize(sqlite3* db, const char* schema);

// While a scope is alive, the next database file opened on this thread through the VFS takes `key`
// (nullptr: plain). The database handle wraps sqlite3_open_v2 and each ATTACH in one, so the key
// follows the connection and statement that opens the file, not the path.
class TOpenKeyScope {
public:
    explicit TOpenKeyScope(pagecodec::CodecKeyPtr key);
    ~TOpenKeyScope();
    TOpenKeyScope(const TOpenKeyScope&) = delete;
    TOpenKeyScope& operator=(const TOpenKeyScope&) = delete;
    // True once a database file took the key.
    bool Used() const;

private:
    bool previousArmed_;
    pagecodec::CodecKeyPtr previousKey_;
};

}  // namespace galv::codecvfs
