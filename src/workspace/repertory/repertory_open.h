#pragma once
// Opening and closing a repertory: its settings from the catalogue, the description of its files
// and tables (FRepInfo, FGeneralInfo), the file check, the page-encrypted main database with
// base.db3 attached as GalvBaseData, and the loading of its index files and statistics.
// Window code calls these and applies the returned visibility flags and texts to its controls.
#include <QString>
#include <functional>
#include <string>
#include <vector>

#include "workspace/types/repinfo.h"

namespace galv {

class TWorkspace;
class TDISQLite3Database;
struct TCategoryStatsRec;

enum class TRepMessageKind { Information, Error };

// What opening and closing need from the windows; every hook is optional.
struct TRepertoryHooks {
    // A message box (OK button) with the text.
    std::function<void(TRepMessageKind kind, const QString& text)> ShowMessage;
    // Autosave of the case: on from a successful file check until the repertory is closed.
    std::function<void(bool enabled)> SetSaveTimer;
    // Closing: empty the repertory trees, the symptom-remedy window's tree, the search hits and the
    // synthetic materia medica window.
    std::function<void()> ClearRepertoryViews;
    // Closing: free the desktops and make the basic desktop, update the caption, clear the search
    // history (FCaseFileName is emptied here).
    std::function<void()> ResetCase;
    // Opening, after the files were loaded: reset the evaluation's scores and clear the analysis grid.
    std::function<void()> ResetEvaluation;
    // Opening, once Opened is set: the search page's change handler (fills the tree when shown).
    std::function<void()> AfterOpened;
    // The compensation coefficients of a category record, computed as its statistics load.
    std::function<void(TCategoryStatsRec&)> ComputeCategoryCoefficients;
};

struct TOpenRepertoryResult {
    bool Found = false;   // the catalogue has the repertory
    bool Opened = false;  // FRepInfo->Opened
    // Every message shown, in order (also passed to ShowMessage).
    std::vector<std::pair<TRepMessageKind, QString>> Messages;
    // Controls the window shows or hides: separator N12, EnglishOrigMenuItem, DiakritikaMenuItem and
    // DCButton; the note menu items; PowerSmallRemButton.
    bool PhraseControlsVisible = false;
    bool NoteItemsVisible = false;
    bool CompensationButtonVisible = false;
    QString StatusText;  // status panel 2: the repertory's name
};

// The password of every built-in repertory database and tree database.
std::string BuiltInRepertoryPassword();
// Built-in ids 1000..1019: the built-in password; any other id: empty.
std::string GetRepertoryPassword(int repId);
// The string-cipher key of the structure passwords stored in Dimensions.DataPwd.
constexpr const char* kStructurePasswordKey = "quRT83%mwe";

// Fills settings for the repertory (key 9999 for user structures, plus their Dimensions row).
// A structure without its Dimensions row, or whose table and column names are not plain
// identifiers, is NotFound.
void ReadRepertorySettings(TWorkspace& ws, int repId, TRepSettings& settings);
// The working copies a repertory's settings give the settings object and TGeneralInfo, as opening
// sets them: weights (grade 4 weighs as grade 3 when MaxGrade is 3), colours, AutoWeightModel,
// RepCompensationLevel.
void ApplyRepertoryWorkingCopies(TWorkspace& ws, const TRepSettings& settings);
// Table and column names that go unquoted into SQL: letters (any alphabet), digits and '_', not
// starting with a digit, at most 128 characters. The engine takes such names unquoted, keywords
// aside; names typed into the new-structure dialog are tried in the statements that use them too.
bool IsPlainSqlIdentifier(const QString& name);
// The same of UTF-8 text.
bool IsPlainSqlIdentifier(const std::string& name);
// CURRENT_DATE, CURRENT_TIME and CURRENT_TIMESTAMP (any case): the engine takes them as names, but
// reads them as the clock wherever no column of that name stands, so they name nothing reliably.
bool IsSqlClockName(const QString& name);
// The statements the workspace reads a user repertory's tree and remedies with, on no row.
std::vector<std::string> StructureRepertoryStatements(const std::string& table, const std::string& key,
                                                      const std::string& parent, const std::string& text,
                                                      const std::string& bridge);
// The repertory menu's test: choosing the repertory that is open (and loaded) does nothing.
bool IsRepertoryOpen(const TWorkspace& ws, int repId);

TOpenRepertoryResult OpenRepertory(TWorkspace& ws, int repId, const TRepertoryHooks& hooks = {});
// Throws away everything of the open repertory, the current case's desktops and the search history.
// MainRepDatabase stays connected until the next opening replaces it.
void CloseRepertory(TWorkspace& ws, const TRepertoryHooks& hooks = {});
// Whether ReopenCurrentRepertory opens repId again, discarding the case: it is the repertory described
// now, loaded or not.
bool IsCurrentRepertory(const TWorkspace& ws, int repId);
// Opens the repertory again when repId is the open one's (after the structure editor changed it).
TOpenRepertoryResult ReopenCurrentRepertory(TWorkspace& ws, int repId, const TRepertoryHooks& hooks = {});

// The files of FRepInfo in the check order; stops at the first missing one with its message.
bool CheckRepertoryFiles(TWorkspace& ws, const TRepertoryHooks& hooks, QString* message = nullptr);
// Opens MainRepDatabase under the repertory's password, attaches base.db3 and reads the schema, so
// that a wrong key or a damaged file shows here. False (with the message naming the file) on failure.
bool OpenRepertoryDatabase(TWorkspace& ws, QString* message = nullptr);
// A user structure's tree and bridge tables as the workspace reads them, tried on no row; false (with
// the message naming the structure, and MainRepDatabase closed) when the engine refuses the statements.
bool CheckStructureTables(TWorkspace& ws, QString* message = nullptr);
// Opens TreeDatabase (tree page, tree rebuild); throws EWorkspaceDatabase naming the file on failure.
void OpenTreeDatabase(TWorkspace& ws);
// XRefFlags of FGeneralInfo from XRefTable (when the table exists).
void LoadXRefFlags(TWorkspace& ws);

// True when a repertory is open; otherwise shows "Repertórium nie je inicializované. Funkcia nie je
// dostupná." (error) and returns false.
bool CheckRepertoryOpen(const TWorkspace& ws, const TRepertoryHooks& hooks = {});
// Status panel 2: the trimmed name of the described repertory (empty when none).
QString RepertoryStatusText(const TWorkspace& ws);

// Opens an encrypted repertory database file under password and reads its schema; throws
// EWorkspaceDatabase naming the file when the key is wrong or the file is no database.
void OpenEncryptedDatabase(TDISQLite3Database& db, const QString& fileName, const std::string& password);

}  // namespace galv
