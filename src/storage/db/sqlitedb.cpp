#include "storage/db/sqlitedb.h"

#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <limits>
#include <optional>

#include "storage/base/codepage.h"
#include "storage/db/codecvfs.h"
#include "storage/db/pagecodec.h"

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

namespace {

// ---- recognising ATTACH statements ------------------------------------------------------------------
// The engine parses ATTACH's KEY clause and ignores it, and the VFS cannot see it; the handle reads
// the clause from the statement's text and hands the VFS the key before the statement runs.

struct Token {
    size_t begin, end;
    bool word;
};

std::vector<Token> tokenize(std::string_view s) {
    std::vector<Token> out;
    size_t i = 0;
    const size_t n = s.size();
    auto quoted = [&](char close) {
        size_t j = i + 1;
        while (j < n) {
            if (s[j] == close) {
                if (close != ']' && j + 1 < n && s[j + 1] == close) {
                    j += 2;
                    continue;
                }
                break;
            }
            ++j;
        }
        return std::min(j + 1, n);
    };
    while (i < n) {
        const auto c = static_cast<unsigned char>(s[i]);
        if (std::isspace(c)) {
            ++i;
        } else if (c == '-' && i + 1 < n && s[i + 1] == '-') {
            while (i < n && s[i] != '\n') ++i;
        } else if (c == '/' && i + 1 < n && s[i + 1] == '*') {
            size_t e = s.find("*/", i + 2);
            i = e == std::string_view::npos ? n : e + 2;
        } else if (c == '\'' || c == '"' || c == '`' || c == '[') {
            size_t e = quoted(c == '[' ? ']' : static_cast<char>(c));
            out.push_back({i, e, false});
            i = e;
        } else if (std::isalnum(c) || c == '_' || c == '$' || c >= 0x80) {
            size_t j = i;
            while (j < n) {
                const auto d = static_cast<unsigned char>(s[j]);
                if (!(std::isalnum(d) || d == '_' || d == '$' || d >= 0x80)) break;
                ++j;
            }
            out.push_back({i, j, true});
            i = j;
        } else {
            out.push_back({i, i + 1, false});
            ++i;
        }
    }
    return out;
}

bool isWord(std::string_view s, const Token& t, const char* w) {
    return t.word && t.end - t.begin == std::strlen(w) && sqlite3_strnicmp(s.data() + t.begin, w, int(t.end - t.begin)) == 0;
}

// ATTACH [DATABASE] expr AS name [KEY expr]: the key expression's text, or nothing without a KEY
// clause. Returns false when the text is not an ATTACH statement of that form.
bool parseAttachKey(std::string_view s, std::optional<std::string>* keyExpr) {
    std::vector<Token> t = tokenize(s);
    while (!t.empty() && !t.back().word && s[t.back().begin] == ';') t.pop_back();
    size_t k = 0;
    if (t.empty() || !isWord(s, t[k], "ATTACH")) return false;
    ++k;
    if (k < t.size() && isWord(s, t[k], "DATABASE")) ++k;
    int depth = 0;
    size_t as = k;
    for (; as < t.size(); ++as) {
        if (!t[as].word && s[t[as].begin] == '(') ++depth;
        if (!t[as].word && s[t[as].begin] == ')') --depth;
        if (depth == 0 && as > k && isWord(s, t[as], "AS")) break;
    }
    if (as + 1 >= t.size()) return false;
    const size_t after = as + 2;
    if (after == t.size()) {
        keyExpr->reset();
        return true;
    }
    if (!isWord(s, t[after], "KEY") || after + 1 >= t.size()) return false;
    *keyExpr = std::string(s.substr(t[after + 1].begin, t.back().end - t[after + 1].begin));
    return true;
}

struct StmtCloser {
    void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};
using StmtPtr = std::unique_ptr<sqlite3_stmt, StmtCloser>;

}  // namespace

TDISQLite3Database::~TDISQLite3Database() { Close(); }

void TDISQLite3Database::Check(int rc) const {
    if (rc == SQLITE_OK || rc == SQLITE_ROW || rc == SQLITE_DONE) return;
    std::string msg = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
    throw ESQLite3(rc & 0xFF, msg);
}

void TDISQLite3Database::fail(int rc) const {
    Check(rc);
    throw ESQLite3(rc & 0xFF, sqlite3_errstr(rc));
}

int TDISQLite3Database::authorize(void* self, int action, const char* a1, const char* a2, const char* a3,
                                  const char*) {
    auto* h = static_cast<TDISQLite3Database*>(self);
    if (action == SQLITE_PRAGMA && a1 && a2) {
        // Keyed files keep their page size and the rollback journal: VACUUM to another page size and
        // WAL (possible without shared memory in exclusive locking mode) would leave the file unreadable.
        const bool pageSize = sqlite3_stricmp(a1, "page_size") == 0;
        const bool wal = sqlite3_stricmp(a1, "journal_mode") == 0 && sqlite3_stricmp(a2, "wal") == 0;
        if (!pageSize && !wal) return SQLITE_OK;
        for (int i = 0; const char* schema = sqlite3_db_name(h->db_, i); ++i) {
            if (a3 && sqlite3_stricmp(a3, schema) != 0) continue;
            if (pageSize && !a3 && i != 0) break;  // page_size without a schema name is main's
            const int64_t size = codecvfs::KeyedFileSize(h->db_, schema);
            if (size > 0 || (wal && size == 0)) return SQLITE_DENY;
        }
        return SQLITE_OK;
    }
    if (action != SQLITE_ATTACH) return SQLITE_OK;
    if (h->stepping_ == 0) {
        h->attachPrepared_ = true;
        return SQLITE_OK;
    }
    // An ATTACH the engine runs on its own while a statement steps (VACUUM's copy, VACUUM INTO): a
    // temporary or in-memory copy is fine, a named file would take the keyed pages out plain.
    if (h->attachRunning_ || !h->key_) return SQLITE_OK;
    const bool temporary = a1 && (a1[0] == 0 || std::strcmp(a1, ":memory:") == 0);
    return temporary ? SQLITE_OK : SQLITE_DENY;
}

void TDISQLite3Database::openWithFlags(int flags) {
    if (db_) return;
    pagecodec::CodecKeyPtr key = Password.empty() ? nullptr : pagecodec::DeriveKey(Password);
    sqlite3* db = nullptr;
    int rc;
    {
        codecvfs::TOpenKeyScope scope(key);
        rc = sqlite3_open_v2(DatabaseName.c_str(), &db, flags, codecvfs::VfsName());
    }
    if (rc != SQLITE_OK) {
        std::string msg = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
        sqlite3_close(db);
        throw ESQLite3(rc & 0xFF, msg);
    }
    db_ = db;
    key_ = std::move(key);
    sqlite3_set_authorizer(db_, &TDISQLite3Database::authorize, this);
    if (key_) {
        // Statement journals, temporary tables and VACUUM's copy stay in memory: the VFS cannot tie
        // a temporary file to its connection's key, and none of them may reach the disk plain.
        try {
            Execute("PRAGMA temp_store=MEMORY");
        } catch (...) {
            Close();
            throw;
        }
    }
}

void TDISQLite3Database::Open() {
    if (db_) return;
    // The connection itself may create files: ATTACH of a new file creates it, as the engine does.
    if (DatabaseName != ":memory:" && !DatabaseName.empty()) {
        FILE* f = std::fopen(DatabaseName.c_str(), "rb");
        if (!f) throw ESQLite3(SQLITE_CANTOPEN, "unable to open database file: " + DatabaseName);
        std::fclose(f);
    }
    openWithFlags(SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
}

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
    key_.reset();
}

std::unique_ptr<codecvfs::TOpenKeyScope> TDISQLite3Database::attachScope(std::string_view statementText) {
    if (!attachPrepared_) return nullptr;
    attachPrepared_ = false;
    std::optional<std::string> keyExpr;
    if (!parseAttachKey(statementText, &keyExpr)) throw ESQLite3(SQLITE_ERROR, "unrecognised ATTACH statement");
    pagecodec::CodecKeyPtr key = key_;  // no KEY clause: the main database's derived key
    if (keyExpr) {
        std::string sql = "SELECT (" + *keyExpr + ")";
        sqlite3_stmt* raw = nullptr;
        int rc = sqlite3_prepare_v2(db_, sql.c_str(), -1, &raw, nullptr);
        StmtPtr eval(raw);
        if (rc != SQLITE_OK) fail(rc);
        rc = sqlite3_step(eval.get());
        if (rc != SQLITE_ROW) fail(rc);
        switch (sqlite3_column_type(eval.get(), 0)) {
        case SQLITE_INTEGER:
        case SQLITE_FLOAT: throw ESQLite3(SQLITE_ERROR, "Invalid key value");
        case SQLITE_NULL: break;
        default: {
            const void* p = sqlite3_column_blob(eval.get(), 0);
            const int n = sqlite3_column_bytes(eval.get(), 0);
            key = n > 0 ? pagecodec::DeriveKey(std::string_view(static_cast<const char*>(p), size_t(n))) : nullptr;
        }
        }
    }
    return std::make_unique<codecvfs::TOpenKeyScope>(std::move(key));
}

int TDISQLite3Database::step(sqlite3_stmt* stmt, bool attaching) {
    ++stepping_;
    attachRunning_ = attaching;
    int rc = sqlite3_step(stmt);
    attachRunning_ = false;
    --stepping_;
    return rc;
}

void TDISQLite3Database::Execute(std::string_view sql) { Execute(sql, nullptr); }

void TDISQLite3Database::Execute(const QString& sql) {
    const QByteArray text = sql.toUtf8();
    executeText(text.constData(), static_cast<size_t>(text.size()), nullptr);
}

void TDISQLite3Database::Execute(const char* sql) { executeText(sql, std::strlen(sql), nullptr); }

void TDISQLite3Database::Execute(const std::string& sql) { executeText(sql.c_str(), sql.size(), nullptr); }

void TDISQLite3Database::Execute(std::string_view sql,
                                 const std::function<void(const std::vector<std::string>& row)>& onRow) {
    const std::string text(sql);  // a view need not end in the zero byte the engine is promised
    executeText(text.c_str(), text.size(), onRow);
}

namespace {
// From this length on a statement is prepared without the engine keeping a copy of its text (it keeps
// one to prepare the statement again after a schema change, which is then done here).
constexpr size_t kLongStatement = 1 << 20;
}  // namespace

void TDISQLite3Database::executeText(const char* text, size_t size,
                                     const std::function<void(const std::vector<std::string>& row)>& onRow) {
    if (!db_) Open();
    const char* p = text;
    const char* const end = text + size;
    int schemaRetries = 0;
    while (p < end) {
        if (end - p >= std::numeric_limits<int>::max()) throw ESQLite3(SQLITE_TOOBIG, "statement too long");
        // The length passed counts the zero byte after the text: told a length without it, the engine
        // would first copy the whole rest of the text.
        const int length = static_cast<int>(end - p) + 1;
        const bool longText = static_cast<size_t>(end - p) >= kLongStatement;
        sqlite3_stmt* raw = nullptr;
        const char* tail = end;
        attachPrepared_ = false;
        int rc = longText ? sqlite3_prepare(db_, p, length, &raw, &tail) : sqlite3_prepare_v2(db_, p, length, &raw, &tail);
        StmtPtr stmt(raw);
        if (rc != SQLITE_OK) fail(rc);
        if (!tail || tail <= p || tail > end) tail = end;
        const char* const start = p;
        p = tail;
        if (!stmt) continue;  // only blanks or a comment
        auto scope = attachScope(std::string_view(start, static_cast<size_t>(tail - start)));
        std::vector<std::string> row;
        while ((rc = step(stmt.get(), scope != nullptr)) == SQLITE_ROW) {
            if (!onRow) continue;
            row.resize(static_cast<size_t>(sqlite3_column_count(stmt.get())));
            for (size_t i = 0; i < row.size(); ++i) {
                const auto* t = sqlite3_column_text(stmt.get(), static_cast<int>(i));
                const int n = sqlite3_column_bytes(stmt.get(), static_cast<int>(i));
                row[i] = t ? std::string(reinterpret_cast<const char*>(t), static_cast<size_t>(n)) : std::string();
            }
            onRow(row);
        }
        if (rc == SQLITE_DONE) {
            schemaRetries = 0;
            continue;
        }
        if (longText) {
            // Without its kept text the statement tells its cause only when reset, and is not prepared
            // again by the engine after a schema change: that is done here, a few times at most.
            rc = sqlite3_reset(stmt.get());
            if (rc == SQLITE_SCHEMA && ++schemaRetries < 5) {
                p = start;
                continue;
            }
        }
        fail(rc);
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
    sqlite3_stmt* raw = nullptr;
    db_->attachPrepared_ = false;
    if (SelectSQL.size() >= static_cast<size_t>(std::numeric_limits<int>::max()))
        throw ESQLite3(SQLITE_TOOBIG, "statement too long");
    // With its closing zero byte counted, the engine reads the text in place.
    const char* tail = nullptr;
    int rc = sqlite3_prepare_v2(db_->Handle(), SelectSQL.c_str(), static_cast<int>(SelectSQL.size()) + 1, &raw, &tail);
    StmtPtr stmt(raw);
    if (rc != SQLITE_OK) db_->fail(rc);
    if (!stmt) return;  // no statement in the text: an empty result
    const size_t used = tail && tail >= SelectSQL.c_str() ? static_cast<size_t>(tail - SelectSQL.c_str()) : SelectSQL.size();
    auto scope = db_->attachScope(std::string_view(SelectSQL).substr(0, used));
    stmt_ = stmt.release();
    eof_ = false;
    step(scope != nullptr);
}

void TDISqlite3UniDirQuery::Close() {
    if (stmt_) sqlite3_finalize(stmt_);
    stmt_ = nullptr;
    eof_ = true;
}

void TDISqlite3UniDirQuery::Next() { step(false); }

void TDISqlite3UniDirQuery::step(bool attaching) {
    if (!stmt_ || eof_) return;
    int rc = db_->step(stmt_, attaching);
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

std::string_view TDISqlite3UniDirQuery::AsBlobView(int index) const {
    checkRow(index);
    const void* p = sqlite3_column_blob(stmt_, index);
    const int n = sqlite3_column_bytes(stmt_, index);
    return p ? std::string_view(static_cast<const char*>(p), static_cast<size_t>(n)) : std::string_view();
}

int64_t QueryScalar(TDISQLite3Database& db, const std::string& sql) {
    TDISqlite3UniDirQuery q(&db);
    q.Open(sql);
    return q.Eof() || q.IsNull(0) ? 0 : q.AsInt64(0);
}

void PrepareStatement(TDISQLite3Database& db, std::string_view sql) {
    if (!db.Connected()) db.Open();
    sqlite3_stmt* raw = nullptr;
    const int rc = sqlite3_prepare_v2(db.Handle(), sql.data(), static_cast<int>(sql.size()), &raw, nullptr);
    sqlite3_finalize(raw);
    db.Check(rc);
}

}  // namespace galv
