#include "workspace/core/userremedies.h"

#include <QFileInfo>
#include <sqlite3.h>

#include <exception>
#include <set>
#include <vector>

#include "ground/messages/messages.h"
#include "storage/db/sqlitedb.h"
#include "storage/services/services.h"

namespace galv {

namespace {

// The attachment of the old file without the page codec.
std::string AttachSql(const QString& file) {
    return "ATTACH DATABASE '" + TVexaServices::DoubleChar(file.toUtf8().toStdString(), '\'') + "' AS TempImport KEY ''";
}

TUserRemedyImport Refuse(const QString& text, bool error = true) { return {false, error, text}; }

std::vector<std::string> RemedyColumns(TDISQLite3Database& db, const std::string& schema) {
    std::vector<std::string> columns;
    db.Execute("PRAGMA " + schema + ".table_info(Remedies)", [&](const std::vector<std::string>& row) {
        if (row.size() > 1) columns.push_back(row[1]);
    });
    return columns;
}

std::string QuotedName(const std::string& name) { return '"' + TVexaServices::DoubleChar(name, '"') + '"'; }

void RollBack(TDISQLite3Database& db) {
    try {
        db.Execute("ROLLBACK");
    } catch (...) {
        // Already rolled back by the engine.
    }
}

// Takes the older file off the handle; when the engine will not, closing the handle takes it off (the
// base database is opened again by its next query).
void DetachImport(TDISQLite3Database& base) {
    try {
        base.Execute("DETACH DATABASE TempImport");
    } catch (...) {
        base.Close();
    }
}

bool SameFile(const QString& a, const QString& b) {
    const QFileInfo fa(a), fb(b);
    const QString ca = fa.canonicalFilePath(), cb = fb.canonicalFilePath();
    return !ca.isEmpty() ? ca == cb : fa.absoluteFilePath() == fb.absoluteFilePath();
}

}  // namespace

TUserRemedyImport ImportUserRemediesFrom(TDISQLite3Database& base, const QString& file) {
    if (!QFileInfo(file).isFile()) return Refuse(MsgFmt(MsgId::ImportNoFile, {file}));
    const QString current = QString::fromStdString(base.DatabaseName);
    if (SameFile(file, current)) return Refuse(MsgFmt(MsgId::ImportIsCurrent, {file}));

    const std::string limit = std::to_string(kLastBuiltInRemedyId);
    TDISQLite3Database import(file.toUtf8().toStdString());
    std::vector<std::string> oldColumns;
    int64_t counted = 0;
    try {
        import.Open();
        // A file that is no database, or an encrypted one, fails at its first read: not a base database.
        if (!VexaServices.TableExists(import, "VersInfo")) return Refuse(MsgFmt(MsgId::ImportNotBase, {file}));
        if (!VexaServices.TableExists(import, "Remedies")) return Refuse(Msg(MsgId::ImportNoRemedyTable));
        // A damaged page can make the engine read numbers out of whatever lies beside it in memory.
        std::string check;
        import.Execute("PRAGMA quick_check(1)", [&](const std::vector<std::string>& row) { check = row.empty() ? "" : row[0]; });
        if (check != "ok") return Refuse(MsgFmt(MsgId::ImportDamaged, {file}));
        counted = QueryScalar(import, "SELECT COUNT(*) FROM Remedies WHERE RemId>" + limit);
        if (counted == 0) return Refuse(Msg(MsgId::ImportNoUserRemedies), false);
        oldColumns = RemedyColumns(import, "main");
    } catch (const ESQLite3& e) {
        return Refuse(MsgFmt(e.ErrorCode() == SQLITE_CORRUPT ? MsgId::ImportDamaged : MsgId::ImportNotBase, {file}));
    }
    import.Close();

    if (!base.Connected()) base.Open();
    if (QueryScalar(base, "SELECT COUNT(*) FROM Remedies WHERE RemId>" + limit) > 0) {
        QString names;
        base.Execute("SELECT RemName FROM Remedies WHERE RemId>" + limit + " ORDER BY RemName",
                     [&](const std::vector<std::string>& row) {
                         names += QLatin1Char('\n') + QString::fromUtf8(row.empty() ? "" : row[0].c_str());
                     });
        return Refuse(MsgFmt(MsgId::ImportAlreadyHas, {names}));
    }

    // Rows go over column by column name, so an older table with its columns in another order cannot
    // swap names and abbreviations; columns only the older table has are left behind.
    const std::vector<std::string> columns = RemedyColumns(base, "main");
    const std::set<std::string> old(oldColumns.begin(), oldColumns.end());
    std::string list;
    for (const std::string& c : columns) {
        if (!old.count(c)) return Refuse(MsgFmt(MsgId::ImportMissingColumn, {QString::fromStdString(c)}));
        list += (list.empty() ? "" : ", ") + QuotedName(c);
    }
    base.Execute(AttachSql(file));
    // The copy is one transaction of its own: it either commits whole or leaves the base as it was,
    // and the older file never stays attached, whatever fails.
    bool copied = false;
    try {
        base.Execute("BEGIN");
        try {
            // The engine finds "RemId>9999" by the order of the file's pages (or through an index) and takes
            // every row after the first one found; in a damaged file those rows may carry any number,
            // built-in ones included. Read from the table itself, each row is tested as it is read.
            base.Execute("INSERT INTO Remedies (" + list + ") SELECT " + list +
                         " FROM TempImport.Remedies NOT INDEXED WHERE +RemId>" + limit);
            // What was counted must be what came over, and all of it above the built-in numbers.
            const int64_t inserted = base.Changes();
            copied = inserted == counted && QueryScalar(base, "SELECT COUNT(*) FROM main.Remedies WHERE +RemId>" + limit) ==
                                                counted;
            base.Execute(copied ? "COMMIT" : "ROLLBACK");
        } catch (...) {
            RollBack(base);
            throw;
        }
    } catch (...) {
        DetachImport(base);
        throw;
    }
    // The rows are committed: a detachment that fails closes the handle instead, and the import stands.
    DetachImport(base);
    if (!copied) return Refuse(MsgFmt(MsgId::ImportDamaged, {file}));
    return {true, false, Msg(MsgId::ImportDone)};
}

}  // namespace galv
