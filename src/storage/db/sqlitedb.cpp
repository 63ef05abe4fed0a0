#include "storage/db/sqlitedb.h"

#include <sqlite3.h>

#include <cstdio>

#include "storage/base/codepage.h"

namespace galv {

namespace {
std::string formatError(int code, const std::string& message) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "SQLite Error %d - ", code);
    return buf + message;
}
}  // namespace

ESQLite3::ESQLite3(int code, const std::string& message)
    : std::runtime_error(formatError(code, message)), code_(code), engineMessage_(message) {}

TDISQLite3Database::~TDISQLite3Database() { Close(); }

void TDISQLite3Database::Check(int rc) const {
    if (rc == SQLITE_OK || rc == SQLITE_ROW || rc == SQLITE_DONE) return;
    std::string msg = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
    throw ESQLite3(rc & 0xFF, msg);
}

void TDISQLite3Database::openWithFlags(int flags) {
    if (db_) return;
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(DatabaseName.c_str(), &db, flags, nullptr);
    if (rc != SQLITE_OK) {
        std::string msg = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
        sqlite3_close(db);
        throw ESQLite3(rc & 0xFF, msg);
    }
    db_ = db;
}

void TDISQLite3Database::Open() { openWithFlags(SQLITE_OPEN_READWRITE); }

void TDISQLite3Database::CreateDatabase() {
    if (FILE* f = std::fopen(DatabaseName.c_str(), "rb")) {
        std::fclose(f);
        throw ESQLite3(SQLITE_CANTOPEN, "database file already exists: " + DatabaseName);
    }
    openWithFlags(SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
}

void TDISQLite3Database::Close() {
    if (!db_) return;
    sqlite3_close_v2(db_);
    db_ = nullptr;
}

void TDISQLite3Database::Execute(std::string_view sql) {
    if (!db_) Open();
    std::string text(sql);
    char* err = nullptr;
    int rc = sqlite3_exec(db_, text.c_str(), nullptr, nullptr, &err);
    if (rc != SQLITE_OK) {
        std::string msg = err ? err : sqlite3_errmsg(db_);
        sqlite3_free(err);
        throw ESQLite3(rc & 0xFF, msg);
    }
}

int64_t TDISQLite3Database::LastInsertRowId() const { return db_ ? sqlite3_last_insert_rowid(db_) : 0; }
int TDISQLite3Database::Changes() const { return db_ ? sqlite3_changes(db_) : 0; }

TDISqlite3UniDirQuery::~TDISqlite3UniDirQuery() { Close(); }

void TDISqlite3UniDirQuery::SetDatabase(TDISQLite3Database* db) {
    Close();
    db_ = db;
}

void TDISqlite3UniDirQuery::Open() {
    Close();
    if (!db_) throw ESQLite3(SQLITE_MISUSE, "query has no database");
    if (!db_->Connected()) db_->Open();
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(db_->Handle(), SelectSQL.c_str(), static_cast<int>(SelectSQL.size()), &stmt, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_finalize(stmt);
        db_->Check(rc);
    }
    stmt_ = stmt;
    eof_ = false;
    Next();
}

void TDISqlite3UniDirQuery::Close() {
    if (stmt_) sqlite3_finalize(stmt_);
    stmt_ = nullptr;
    eof_ = true;
}

void TDISqlite3UniDirQuery::Next() {
    if (!stmt_ || eof_) return;
    int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return;
    eof_ = true;
    if (rc != SQLITE_DONE) {
        std::string msg = sqlite3_errmsg(db_->Handle());
        Close();
        throw ESQLite3(rc & 0xFF, msg);
    }
}

int TDISqlite3UniDirQuery::FieldCount() const { return stmt_ ? sqlite3_column_count(stmt_) : 0; }

std::string TDISqlite3UniDirQuery::FieldName(int index) const {
    const char* n = stmt_ ? sqlite3_column_name(stmt_, index) : nullptr;
    return n ? n : "";
}

int TDISqlite3UniDirQuery::FieldIndex(std::string_view name) const {
    int n = FieldCount();
    for (int i = 0; i < n; ++i) {
        const char* f = sqlite3_column_name(stmt_, i);
        if (f && sqlite3_strnicmp(f, std::string(name).c_str(), static_cast<int>(name.size()) + 1) == 0) return i;
    }
    return -1;
}

int TDISqlite3UniDirQuery::fieldOrThrow(std::string_view name) const {
    int i = FieldIndex(name);
    if (i < 0) throw ESQLite3(SQLITE_RANGE, "Field '" + std::string(name) + "' not found");
    return i;
}

void TDISqlite3UniDirQuery::checkRow(int index) const {
    if (!stmt_ || eof_) throw ESQLite3(SQLITE_MISUSE, "query has no current row");
    if (index < 0 || index >= FieldCount()) throw ESQLite3(SQLITE_RANGE, "column index out of range");
}

bool TDISqlite3UniDirQuery::IsNull(int index) const {
    checkRow(index);
    return sqlite3_column_type(stmt_, index) == SQLITE_NULL;
}

int64_t TDISqlite3UniDirQuery::AsInt64(int index) const {
    checkRow(index);
    return sqlite3_column_int64(stmt_, index);
}

double TDISqlite3UniDirQuery::AsFloat(int index) const {
    checkRow(index);
    return sqlite3_column_double(stmt_, index);
}

std::string TDISqlite3UniDirQuery::AsUtf8(int index) const {
    checkRow(index);
    const unsigned char* t = sqlite3_column_text(stmt_, index);
    int n = sqlite3_column_bytes(stmt_, index);
    return t ? std::string(reinterpret_cast<const char*>(t), static_cast<size_t>(n)) : std::string();
}

std::string TDISqlite3UniDirQuery::AsString(int index) const { return cp1250::fromUtf8(AsUtf8(index)); }

QString TDISqlite3UniDirQuery::AsQString(int index) const {
    std::string u = AsUtf8(index);
    return QString::fromUtf8(u.data(), static_cast<qsizetype>(u.size()));
}

std::string TDISqlite3UniDirQuery::AsBlob(int index) const {
    checkRow(index);
    const void* p = sqlite3_column_blob(stmt_, index);
    int n = sqlite3_column_bytes(stmt_, index);
    return p ? std::string(static_cast<const char*>(p), static_cast<size_t>(n)) : std::string();
}

}  // namespace galv
