#pragma once
// The workspace databases: base.db3 (remedies), repertories.db3 (the repertory catalogue, with
// editors.db3 attached as GalvEditors), editors.db3 (user structures) and the optional dict.db3.
// They are opened once at start and closed at exit; a missing file is reported with its name and
// never created empty.
#include <QString>
#include <functional>
#include <stdexcept>
#include <vector>

namespace galv {

class TWorkspace;

// A workspace database that does not exist or does not open; the text names the file.
class EWorkspaceDatabase : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A catalogue path with a drive letter ("C:...") or an absolute path is used unchanged; any other
// is taken relative to the folder. Backslashes of paths written on Windows become slashes.
QString ResolveRepertoryPath(const QString& folder, const QString& path);

// The statement that attaches a plain (unencrypted) database file under a schema name.
std::string AttachPlainDatabaseSql(const QString& fileName, const char* schema);

void SetBaseDatabasePath(TWorkspace& ws);
void OpenRepertoriesDatabase(TWorkspace& ws);  // attaches editors.db3 as GalvEditors
void OpenEditorsDatabase(TWorkspace& ws);
// Creates the dictionary handles when dict.db3 exists; returns whether it does (without it the
// window removes its WordNet controls).
bool OpenDictionaryDatabase(TWorkspace& ws);
void CloseBaseDatabase(TWorkspace& ws);
void CloseRepertoriesDatabase(TWorkspace& ws);
void CloseEditorsDatabase(TWorkspace& ws);
void CloseDictionaryDatabase(TWorkspace& ws);

struct TWorkspaceDatabasesResult {
    bool DictionaryAvailable = false;
};
// The start-up order: name base.db3, open the catalogue (with GalvEditors), open editors.db3 and
// prepare the dictionary. Throws EWorkspaceDatabase naming a missing or unreadable file.
TWorkspaceDatabasesResult OpenWorkspaceDatabases(TWorkspace& ws);
// Exit order: base, catalogue, user structures, dictionary.
void CloseWorkspaceDatabases(TWorkspace& ws);

// One item of the "Otvoriť repertórium" menu.
struct TRepertoryMenuEntry {
    int RepId = 0;
    QString Caption;
};
// Built-in repertories in RepOrder, then user structures (RepId >= 2000) in OrderId order.
std::vector<TRepertoryMenuEntry> BuildRepertoryMenuEntries(TWorkspace& ws);

// What the structure editor's changes need from the main window.
struct TRefreshHooks {
    std::function<void()> RemediesReloaded;  // after the remedy catalogue was reloaded: refill its views
    std::function<void()> ReloadFamilies;    // rebuild the family tree (after the catalogue)
    // A structure opened as a repertory changed: reopen it when it is the open one. False when it was
    // not reopened now (the user kept the case that a reopen would discard): the mark stays, so the
    // next refresh tries again.
    std::function<bool(int repId)> ReopenCurrentRepertory;
    std::function<void()> RebuildRepertoryMenu;
};
// Runs the refreshes of every structure marked NeedRefresh=1 and clears the marks it handled.
void RefreshChangedStructures(TWorkspace& ws, const TRefreshHooks& hooks);
// A repertory just opened holds its structure's latest data: its marks have nothing left to refresh.
void ClearRefreshMarks(TWorkspace& ws, int repId);

}  // namespace galv
