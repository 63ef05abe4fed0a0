/*
 * Opens and closes the workspace's databases, lists the repertories for the menu, and carries out
 * the refreshes that the structure editor has marked. Files are checked for existence before they
 * are opened or attached, so a missing one is reported by name. Functions that open the
 * repertories or editors database return at once if it is connected. The NeedRefresh marks in the
 * Dimensions table drive RefreshChangedStructures, and ClearRefreshMarks removes them for a single
 * repertory.
 */
#include "workspace/repertory/repdb_databases.h"

#include <QFileInfo>

#include "ground/messages/messages.h"
#include "storage/base/codepage.h"
#include "storage/services/services.h"
#include "workspace/core/workspace.h"
#include "workspace/repertory/remedies.h"

namespace galv {

namespace {

std::string utf8(const QString& s) { return s.toUtf8().toStdString(); }

[[noreturn]] void throwMissing(const QString& fileName) {
    throw EWorkspaceDatabase(utf8(MsgFmt(MsgId::WorkspaceDatabaseMissing, {fileName})));
}

// Opens an existing database file; a missing one is reported by name instead of the engine's
// "unable to open database file".
void openExisting(TDISQLite3Database& db, const QString& fileName) {
    if (!QFileInfo(fileName).isFile()) throwMissing(fileName);
    db.DatabaseName = utf8(fileName);
    db.Open();
}

}  // namespace

QString ResolveRepertoryPath(const QString& folder, const QString& path) {
    QString p = path;
    p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // After the slashes are unified, a drive letter or a leading slash means the path is absolute,
    // network paths included. Otherwise "rep\main.db3" in "D:/ws" becomes "D:/ws/rep/main.db3".
    if ((p.size() >= 2 && p[1] == QLatin1Char(':')) || p.startsWith(QLatin1Char('/'))) return p;
    return folder + QLatin1Char('/') + p;
}

std::string AttachPlainDatabaseSql(const QString& fileName, const char* schema) {
    // The schema name goes in without quotes, so it must be a plain identifier; a quote in the
    // file name is doubled to stay inside the literal.
    return "ATTACH DATABASE '" + TVexaServices::DoubleChar(utf8(fileName), '\'') + "' AS " + schema + " KEY ''";
}

// Only sets the name and does not open the file, so a missing base.db3 is not noticed here but in
// LoadRemedyList.
void SetBaseDatabasePath(TWorkspace& ws) {
    ws.BaseQuery.Close();
    if (ws.BaseDatabase.Connected()) ws.BaseDatabase.Close();
    ws.BaseDatabase.DatabaseName = utf8(ws.FilePath(QStringLiteral("base.db3")));
}

void OpenRepertoriesDatabase(TWorkspace& ws) {
    if (ws.RepertoriesDatabase.Connected()) return;
    openExisting(ws.RepertoriesDatabase, ws.FilePath(QStringLiteral("repertories.db3")));
    // ATTACH would create an empty editors.db3 where none exists.
    QString editors = ws.FilePath(QStringLiteral("editors.db3"));
    if (!QFileInfo(editors).isFile()) {
        ws.RepertoriesDatabase.Close();
        throwMissing(editors);
    }
    try {
        ws.RepertoriesDatabase.Execute(AttachPlainDatabaseSql(editors, "GalvEditors"));
    } catch (...) {
        // A connected handle has to mean that GalvEditors is attached as well. If it stayed open
        // here, the next call would return early and the menu query would fail on the missing
        // schema.
        ws.RepertoriesDatabase.Close();
        throw;
    }
}

void OpenEditorsDatabase(TWorkspace& ws) {
    if (ws.EditorsDatabase.Connected()) return;
    openExisting(ws.EditorsDatabase, ws.FilePath(QStringLiteral("editors.db3")));
}

bool OpenDictionaryDatabase(TWorkspace& ws) {
    // Drops any dictionary opened earlier, so after a false result both pointers are empty.
    CloseDictionaryDatabase(ws);
    QString dict = ws.FilePath(QStringLiteral("dict.db3"));
    if (!QFileInfo(dict).isFile()) return false;
    ws.FDictDatabase = std::make_unique<TDISQLite3Database>(utf8(dict));
    ws.FDictQuery = std::make_unique<TDISqlite3UniDirQuery>(ws.FDictDatabase.get());
    return true;
}

// As in the other close functions, the query is closed before the database it runs on.
void CloseBaseDatabase(TWorkspace& ws) {
    ws.BaseQuery.Close();
    ws.BaseDatabase.Close();
}

void CloseRepertoriesDatabase(TWorkspace& ws) {
    ws.RepertoriesQuery.Close();
    ws.RepertoriesDatabase.Close();
}

void CloseEditorsDatabase(TWorkspace& ws) {
    ws.EditorsQuery.Close();
    ws.EditorsDatabase.Close();
}

void CloseDictionaryDatabase(TWorkspace& ws) {
    // The query holds a pointer to the database object, so it has to go first.
    ws.FDictQuery.reset();
    if (ws.FDictDatabase) ws.FDictDatabase->Close();
    ws.FDictDatabase.reset();
}

// Only the dictionary is optional: if its file is missing the result says so, while a missing
// repertories.db3 or editors.db3 raises an exception.
TWorkspaceDatabasesResult OpenWorkspaceDatabases(TWorkspace& ws) {
    TWorkspaceDatabasesResult r;
    SetBaseDatabasePath(ws);
    OpenRepertoriesDatabase(ws);
    OpenEditorsDatabase(ws);
    r.DictionaryAvailable = OpenDictionaryDatabase(ws);
    return r;
}

void CloseWorkspaceDatabases(TWorkspace& ws) {
    CloseBaseDatabase(ws);
    CloseRepertoriesDatabase(ws);
    CloseEditorsDatabase(ws);
    CloseDictionaryDatabase(ws);
}

std::vector<TRepertoryMenuEntry> BuildRepertoryMenuEntries(TWorkspace& ws) {
    OpenRepertoriesDatabase(ws);
    std::vector<TRepertoryMenuEntry> entries;
    auto& q = ws.RepertoriesQuery;
    q.Close();
    // Both halves share one sort key. Adding 9999 puts the editor's structures behind repertories
    // with smaller order numbers: OrderId 3 sorts as 10002.
    q.SelectSQL = std::string("SELECT RepId,RepName, RepOrder AS SortOrder FROM Repertories  WHERE RepId<") +
                  std::to_string(kStructureSettingsRepId) + " " +
                  "UNION ALL SELECT RepId, DimName, 9999+OrderId AS SortOrder FROM GalvEditors.Dimensions WHERE "
                  "RepId>=2000 " +
                  "ORDER BY SortOrder";
    q.Open();
    while (!q.Eof()) {
        entries.push_back({q.AsInteger(0), q.AsQString(1)});
        q.Next();
    }
    q.Close();
    return entries;
}

void RefreshChangedStructures(TWorkspace& ws, const TRefreshHooks& hooks) {
    struct Row {
        int dimId;
        std::string table;
        QString repId;
    };
    // Read the marked rows first: the refreshes below run their own queries on the same handle.
    std::vector<Row> rows;
    auto& q = ws.EditorsQuery;
    q.Close();
    q.Open("SELECT DimId, DimTable, RepId, DatabasePath FROM Dimensions WHERE NeedRefresh=1");
    while (!q.Eof()) {
        rows.push_back({q.AsInteger(0), q.AsUtf8(1), q.AsQString(2).trimmed()});
        q.Next();
    }
    q.Close();

    bool remediesDone = false, familiesDone = false, menuNeeded = false;
    for (const Row& row : rows) {
        if (row.table == "Remedies") {
            // Several marked rows may name the same table. The reload runs once, yet each of these
            // rows still has its mark cleared below.
            if (!remediesDone) {
                ReloadRemedyList(ws);
                if (hooks.RemediesReloaded) hooks.RemediesReloaded();
                remediesDone = true;
            }
        } else if (row.table == "Families") {
            if (!familiesDone) {
                ReloadRemedyList(ws);
                if (hooks.RemediesReloaded) hooks.RemediesReloaded();
                if (hooks.ReloadFamilies) hooks.ReloadFamilies();
                familiesDone = true;
            }
        } else if (!row.repId.isEmpty()) {
            menuNeeded = true;
            // If the hook returns false the row keeps its mark for a later run, though the menu is
            // still rebuilt. Without a hook the mark is simply cleared.
            if (hooks.ReopenCurrentRepertory && !hooks.ReopenCurrentRepertory(row.repId.toInt())) continue;
        } else {
            continue;  // keeps its mark
        }
        // The mark is cleared only after the refresh, so an exception from the refresh leaves it
        // standing and the work is repeated next time.
        ws.EditorsDatabase.Execute("UPDATE Dimensions SET NeedRefresh=0 WHERE DimId=" + std::to_string(row.dimId));
    }
    // Waits until the loop is over, so many changed structures cause one rebuild.
    if (menuNeeded && hooks.RebuildRepertoryMenu) hooks.RebuildRepertoryMenu();
}

void ClearRefreshMarks(TWorkspace& ws, int repId) {
    if (!ws.EditorsDatabase.Connected()) return;
    try {
        std::vector<int> dimIds;
        {
            // The inner block destroys the query before the updates below run on the same handle.
            TDISqlite3UniDirQuery q(&ws.EditorsDatabase);
            for (q.Open("SELECT DimId, RepId FROM Dimensions WHERE NeedRefresh=1"); !q.Eof(); q.Next()) {
                bool ok = false;
                // toInt yields 0 for text that is not a number, so without the ok test such a row
                // would match repId 0.
                if (q.AsQString(1).trimmed().toInt(&ok) == repId && ok) dimIds.push_back(q.AsInteger(0));
            }
        }
        for (int dimId : dimIds)
            ws.EditorsDatabase.Execute("UPDATE Dimensions SET NeedRefresh=0 WHERE DimId=" + std::to_string(dimId));
    } catch (const std::exception&) {
        // A mark left standing costs one needless reopening later, never the opening now.
    }
}

}  // namespace galv
