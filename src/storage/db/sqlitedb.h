#pragma once
// Thin handle and forward-only query over the sqlite3 C API.
// SQL text and column text are UTF-8, as the engine holds them; AsString() gives a column's text as
// code page 1250 bytes for the single-byte parts of the program.
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <QString>

struct sqlite3;
struct sqlite3_stmt;

namespace galv {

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
    std::string Password;      // set before Open(); a non-empty one makes every page go through the codec

    // Opens an existing file; a missing file is an error (nothing is created).
    void Open();
    // Creates a new database file (an error when it exists) and leaves it open.
    void CreateDatabase();
    void Close();
    bool Connected() const { return db_ != nullptr; }
    void SetConnected(bool on) { on ? Open() : Close(); }

    // Runs one or more statements, ignoring any rows.
    void Execute(std::string_view sql);
    void Execute(const QString& sql) { Execute(sql.toUtf8().toStdString()); }
    void Execute(const char* sql) { Execute(std::string_view(sql)); }
    void Execute(const std::string& sql) { Execute(std::string_view(sql)); }
    int64_t LastInsertRowId() const;
    int Changes() const;

    sqlite3* Handle() const { return db_; }
    // Raises ESQLite3 for a result code that is not OK, with the connection's message.
    void Check(int rc) const;

private:
    void openWithFlags(int flags);
    sqlite3* db_ = nullptr;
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

    int64_t AsInt64(std::string_view name) const { return AsInt64(fieldOrThrow(name)); }
    int AsInteger(std::string_view name) const { return AsInteger(fieldOrThrow(name)); }
    double AsFloat(std::string_view name) const { return AsFloat(fieldOrThrow(name)); }
    std::string AsUtf8(std::string_view name) const { return AsUtf8(fieldOrThrow(name)); }
    std::string AsString(std::string_view name) const { return AsString(fieldOrThrow(name)); }
    QString AsQString(std::string_view name) const { return AsQString(fieldOrThrow(name)); }
    std::string AsBlob(std::string_view name) const { return AsBlob(fieldOrThrow(name)); }
    bool IsNull(std::string_view name) const { return IsNull(fieldOrThrow(name)); }

private:
    int fieldOrThrow(std::string_view name) const;
    void checkRow(int index) const;
    TDISQLite3Database* db_;
    sqlite3_stmt* stmt_ = nullptr;
    bool eof_ = true;
};

}  // namespace galv
