// libFuzzer target: the user-remedy import's checks and copy with a fuzzed older base.db3. A refusal or
// an engine error must leave the current base database whole and without user remedies; an import
// brings user remedies and nothing else.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdint>
#include <string>

#include "fuzz_database_file.h"
#include "storage/db/sqlitedb.h"
#include "workspace/core/userremedies.h"

namespace {

// The current base database, made once and copied fresh for every input.
QString CurrentBase(const QString& dir) {
    const QString templ = dir + QStringLiteral("/template.db3");
    if (!QFile::exists(templ)) {
        galv::TDISQLite3Database db(templ.toStdString());
        db.CreateDatabase();
        db.Execute("CREATE TABLE VersInfo (Version TEXT); CREATE TABLE Remedies (RemId INTEGER PRIMARY KEY, "
                   "RemName VARCHAR(100), RemAbb VARCHAR(30), Poly VARCHAR(1), SymCount INTEGER DEFAULT 0); "
                   "INSERT INTO Remedies VALUES (1, 'Aconitum napellus', 'Acon.', '0', 0)");
        db.Close();
    }
    const QString base = dir + QStringLiteral("/base.db3");
    galvfuzz::RemoveDatabaseFiles(base);
    QFile::copy(templ, base);
    return base;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString old = galvfuzz::InputDatabaseFile("old.db3", data, size);
    if (old.isEmpty()) return 0;
    galv::TDISQLite3Database base(CurrentBase(galvfuzz::WorkFolder().path()).toStdString());
    bool imported = false;
    try {
        imported = galv::ImportUserRemediesFrom(base, old).Imported;
    } catch (const galv::ESQLite3&) {
        imported = false;
    }
    if (!base.Connected()) base.Open();
    std::string integrity;
    int64_t users = -1, rows = -1, attached = 0;
    base.Execute("PRAGMA integrity_check", [&](const std::vector<std::string>& r) { integrity = r.empty() ? "" : r[0]; });
    base.Execute("SELECT COUNT(*) FROM Remedies WHERE RemId>9999",
                 [&](const std::vector<std::string>& r) { users = std::stoll(r[0]); });
    base.Execute("SELECT COUNT(*) FROM Remedies", [&](const std::vector<std::string>& r) { rows = std::stoll(r[0]); });
    base.Execute("PRAGMA database_list", [&](const std::vector<std::string>& r) { attached += r.size() > 1 && r[1] == "TempImport"; });
    if (integrity != "ok" || attached != 0) __builtin_trap();
    if (!imported && users != 0) __builtin_trap();
    if (imported && users <= 0) __builtin_trap();
    // Nothing but user remedies comes over: the template's one built-in remedy stays the only other row.
    if (rows != 1 + users) __builtin_trap();
    return 0;
}
