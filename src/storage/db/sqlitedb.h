#pragma once
// Thin handle and forward-only query over the sqlite3 C API.
// SQL text and column text are UTF-8, as the engine holds them; AsString() gives a column's text as
// code page 1250 bytes for the single-byte parts of the program.
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <QString>

struct sqlite3;
struct sqlite3_stmt;

namespace galv {

namespace pagecodec {
struct TCodecKey;
}
namespace codecvfs {
class TOpenKeyScope;
}

// Every engine failure: "SQLite Error %d - %s".
class ESQLite3 : public std::runtime_error {
public:
    ESQLite3(int code, const std::string& message);
    int ErrorCode() const { return code_; }
    const std::string& EngineMessage() const { return engineMessage_; }

private:
    int code_;
    std::string engineMessage_;
};

class TDISQLite3Database {
public:
    TDISQLite3Database() = default;
    explicit TDISQLite3Database(std::string fileName) : DatabaseName(std::move(fileName)) {}
    ~TDISQLite3Database();
    TDISQLite3Database(const TDISQLite3Database&) = delete;
    TDISQLite3Database& operator=(const TDISQLite3Database&) = delete;

    std::string DatabaseName;  // file path
    // Set before Open(); a non-empty one makes every page of the file (and of its rollback journal) go
    // through the page codec. Taken when the handle opens: assigning it later changes nothing until
    // the handle is closed and opened again. A wrong password surfaces as ESQLite3 26 ("file is not a
    // database") at the first statement that reads the file.
    std::string Password;

    // ATTACH statements run through Execute or a query decide the key of the attached file from their
    // KEY clause: KEY '' attaches it plain, a non-empty text or blob derives a key from its bytes, a
    // number fails with "Invalid key value", and no KEY clause (or NULL) gives it this database's key.

    // Opens an existing file; a missing file is an error (nothing is created). Files attached later
    // are created when missing, as the engine does.
    void Open();
    // Creates a new database file (an error when it exists) and leaves it open.
    void CreateDatabase();
    void Close();
    bool Connected() const { return db_ != nullptr; }
    void SetConnected(bool on) { on ? Open() : Close(); }

    // Runs one or more statements, ignoring any rows. The text is handed to the engine where it lies:
    // a statement carrying megabytes of content is not copied on its way.
    void Execute(std::string_view sql);
    void Execute(const QString& sql);
    void Execute(const char* sql);
    void Execute(const std::string& sql);
    // The same, handing every result row to onRow as UTF-8 texts (NULL as an empty text).
    void Execute(std::string_view sql, const std::function<void(const std::vector<std::string>& row)>& onRow);
    int64_t LastInsertRowId() const;
    int Changes() const;

    sqlite3* Handle() const { return db_; }
    // Raises ESQLite3 for a result code that is not OK, with the connection's message.
    void Check(int rc) const;

    bool Keyed() const { return key_ != nullptr; }

private:
    friend class TDISqlite3UniDirQuery;
    static int authorize(void* self, int action, const char* a1, const char* a2, const char* a3, const char* a4);
    void openWithFlags(int flags);
    // Called between prepare and the first step: when the statement attaches a file, the returned
    // scope hands the file its key while the statement runs.
    std::unique_ptr<codecvfs::TOpenKeyScope> attachScope(std::string_view statementText);
    // Runs the statements of a text that ends in a zero byte at text[size].
    void executeText(const char* text, size_t size, const std::function<void(const std::vector<std::string>& row)>& onRow);
    int step(sqlite3_stmt* stmt, bool attaching);
    [[noreturn]] void fail(int rc) const;

    sqlite3* db_ = nullptr;
    std::shared_ptr<const pagecodec::TCodecKey> key_;
    int stepping_ = 0;          // nesting depth of sqlite3_step on this connection
    bool attachPrepared_ = false;  // the authorizer saw an ATTACH while a statement was prepared
    bool attachRunning_ = false;   // an ATTACH whose key we decided is being stepped
};

class TDISqlite3UniDirQuery {
public:
    explicit TDISqlite3UniDirQuery(TDISQLite3Database* db = nullptr) : db_(db) {}
    ~TDISqlite3UniDirQuery();
    TDISqlite3UniDirQuery(const TDISqlite3UniDirQuery&) = delete;
    TDISqlite3UniDirQuery& operator=(const TDISqlite3UniDirQuery&) = delete;

    void SetDatabase(TDISQLite3Database* db);
    TDISQLite3Database* Database() const { return db_; }

    std::string SelectSQL;  // UTF-8

    // Prepares SelectSQL and steps to the first row.
    void Open();
    void Open(std::string_view sql) {
        SelectSQL = std::string(sql);
        Open();
    }
    void Close();
    bool Active() const { return stmt_ != nullptr; }
    bool Eof() const { return eof_; }
    void Next();

    int FieldCount() const;
    std::string FieldName(int index) const;
    int FieldIndex(std::string_view name) const;  // -1 when absent

    bool IsNull(int index) const;
    int64_t AsInt64(int index) const;
    int AsInteger(int index) const { return static_cast<int>(AsInt64(index)); }
    double AsFloat(int index) const;
    std::string AsUtf8(int index) const;
    std::string AsString(int index) const;  // code page 1250
    QString AsQString(int index) const;
    std::string AsBlob(int index) const;
    // The bytes of a column where the engine holds them: valid until the query moves on or closes.
    std::string_view AsBlobView(int index) const;

    int64_t AsInt64(std::string_view name) const { return AsInt64(fieldOrThrow(name)); }
    int AsInteger(std::string_view name) const { return AsInteger(fieldOrThrow(name)); }
    double AsFloat(std::string_view name) const { return AsFloat(fieldOrThrow(name)); }
    std::string AsUtf8(std::string_view name) const { return AsUtf8(fieldOrThrow(name)); }
    std::string AsString(std::string_view name) const { return AsString(fieldOrThrow(name)); }
    QString AsQString(std::string_view name) const { return AsQString(fieldOrThrow(name)); }
    std::string AsBlob(std::string_view name) const { return AsBlob(fieldOrThrow(name)); }
    bool IsNull(std::string_view name) const { return IsNull(fieldOrThrow(name)); }

private:
    void step(bool attaching);
    int fieldOrThrow(std::string_view name) const;
    void checkRow(int index) const;
    TDISQLite3Database* db_;
    sqlite3_stmt* stmt_ = nullptr;
    bool eof_ = true;
};

// The integer of the first column of a one-value statement; 0 when it is null or there is no row.
int64_t QueryScalar(TDISQLite3Database& db, const std::string& sql);

// Compiles one statement without running it: ESQLite3 when the engine refuses it (its syntax, or a
// name it does not take or does not know).
void PrepareStatement(TDISQLite3Database& db, std::string_view sql);

}  // namespace galv
