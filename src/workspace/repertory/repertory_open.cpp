/*
 * Opens and closes a repertory on the shared TWorkspace. OpenRepertory drives the sequence: it
 * closes what is open, reads the settings rows, copies them into the working copies, fills
 * FRepInfo and the text description, checks the files, opens the main database with base.db3
 * attached, tries a structure's statements and loads the index files. The order matters, because
 * each step reads what the earlier ones left in the workspace. An FRepInfo whose Opened is false
 * stands for a repertory that is described but not loaded.
 */
#include "workspace/repertory/repertory_open.h"

#include <QFileInfo>
#include <algorithm>

#include "ground/messages/messages.h"
#include "storage/base/codepage.h"
#include "storage/services/services.h"
#include "workspace/core/workspace.h"
#include "workspace/repertory/catstats.h"
#include "workspace/repertory/index_aux.h"
#include "workspace/repertory/index_files.h"
#include "workspace/repertory/remedies.h"
#include "workspace/repertory/repdb_databases.h"
#include "workspace/repertory/searchdata.h"

namespace galv {

namespace {

std::string utf8(const QString& s) { return s.toUtf8().toStdString(); }

// Either target may be absent: a null result skips the record and an empty hook skips the box, so
// a caller without windows still finds the text in Messages.
void show(const TRepertoryHooks& hooks, TOpenRepertoryResult* result, TRepMessageKind kind, const QString& text) {
    if (result) result->Messages.emplace_back(kind, text);
    if (hooks.ShowMessage) hooks.ShowMessage(kind, text);
}

// Everything the loaders of an opening read into memory.
void FreeRepertoryData(TWorkspace& ws) {
    // CloseRepertory and the failure paths of OpenRepertory both come here, so an image that
    // LoadRepertoryData starts to fill needs its release here too, or it would survive a failed
    // opening.
    FreeSearchIndex(ws.FSearchData);
    TGeneralInfo& g = ws.FGeneralInfo;
    g.RemedyCountImage.clear();
    g.NotesImage.clear();
    g.RemCatStatsImage.clear();
    g.RemCatStatsSize = 0;
    g.SynMMImage.clear();
    g.XRefFlags.clear();
    FreeCategoryStatistics(ws.FCategories);
}

}  // namespace

std::string BuiltInRepertoryPassword() {
    // Kept out of the binary's plain strings: two pieces, three characters put back in place.
    std::string key = std::string("Gx7;kR2p") + std::string("q!Lm9-xZ4w");
    key[3] = '#';
    key[10] = 'V';
    key[13] = '@';
    return key;
}

std::string GetRepertoryPassword(int repId) {
    if (repId >= kFirstBuiltInRepId && repId <= kLastBuiltInRepId) return BuiltInRepertoryPassword();
    return {};
}

// Starts from default settings so that nothing of the previous repertory remains. User structures
// share one Repertories row, kStructureSettingsRepId, for colours, weights and compensation; their
// own name, file, tables and password come from the Dimensions row and overwrite what the shared
// row gave.
void ReadRepertorySettings(TWorkspace& ws, int repId, TRepSettings& s) {
    s = TRepSettings{};
    const bool structure = IsStructureRepId(repId);
    const int key = structure ? kStructureSettingsRepId : repId;
    OpenRepertoriesDatabase(ws);
    auto& q = ws.RepertoriesQuery;
    q.Close();
    q.Open("SELECT RepId, RepName, RepMainFilePath, RepTreeFilePath, NonASCII, MaxGrade, AutoWeightModel, "
           "Grade1Color, Grade2Color, Grade3Color, Grade4Color, Grade1Weight, Grade2Weight, Grade3Weight, "
           "Grade4Weight, RepCompensationLevel, RepCompensation FROM Repertories WHERE RepId=" +
           std::to_string(key));
    // The id is compared as text too, so a row counts only when its RepId reads back exactly as
    // the key asked for.
    s.NotFound = q.Eof() || q.AsUtf8(0) != std::to_string(key);
    if (!s.NotFound) {
        s.RepName = q.AsQString(1);
        s.MainFilePath = q.AsQString(2);
        s.TreeFilePath = q.AsQString(3);
        s.NonASCII = q.AsInteger(4) == 1;
        s.MaxGrade = q.AsInteger(5);
        s.AutoWeightModel = q.AsInteger(6);
        for (int g = 1; g <= 4; ++g) {
            // Follows the column order of the SELECT: grade 1 takes its colour from column 7 and
            // its weight from column 11, grade 4 from 10 and 14. Weights are stored in tenths, so
            // 15 becomes 1.5.
            s.GradeColor[g] = q.AsInteger(6 + g);
            s.GradeWeight[g] = q.AsInteger(10 + g) / 10.0;
        }
        s.RepCompensationLevel = q.AsInteger(15);
        s.RepCompensation = q.AsInteger(16) == 1;
    }
    q.Close();

    // Built-in repertories share one fixed schema and need no Dimensions row.
    if (!structure) {
        s.BridgeTable = "RemSymptoms";
        s.TreeTable = "KLEV";
        s.TreePKID = "LevID";
        s.TreeParentId = "ParentId";
        s.TreeTextCol = "SymPart";
        return;
    }
    q.Open("SELECT DimName, DatabasePath, DimTable, DimPKID, DimParentId, DimTextCol, DimBridgeTable, DataPwd FROM "
           "GalvEditors.Dimensions WHERE RepId=" +
           std::to_string(repId));
    if (q.Eof()) {
        // Without its Dimensions row a structure has no files or tables to open.
        s.NotFound = true;
    } else {
        // NotFound is not cleared here: a structure whose shared settings row was missing stays
        // NotFound even when its own row exists.
        s.RepName = q.AsQString(0);
        s.MainFilePath = q.AsQString(1);
        // A structure keeps its tree and its remedies in one file, so both paths name the same
        // database.
        s.TreeFilePath = s.MainFilePath;
        s.TreeTable = q.AsUtf8(2);
        s.TreePKID = q.AsUtf8(3);
        s.TreeParentId = q.AsUtf8(4);
        s.TreeTextCol = q.AsUtf8(5);
        s.BridgeTable = q.AsUtf8(6);
        s.DataPwd = q.AsQString(7);
        // These names go into SQL text as they are; a row that names anything but plain tables and
        // columns describes nothing this program can open.
        for (const std::string* name : {&s.TreeTable, &s.TreePKID, &s.TreeParentId, &s.TreeTextCol, &s.BridgeTable})
            if (!IsPlainSqlIdentifier(*name) || IsSqlClockName(QString::fromStdString(*name))) s.NotFound = true;
    }
    q.Close();
}

// The length counts UTF-16 units. A character outside the basic plane is two surrogates, neither
// of which is a letter or number, so such a name is refused. The empty test has to come before
// name[0] is read.
bool IsPlainSqlIdentifier(const QString& name) {
    if (name.isEmpty() || name.size() > 128) return false;
    if (name[0].isDigit()) return false;
    return std::all_of(name.begin(), name.end(), [](QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_'); });
}

// Decoding first makes the limit of 128 count characters instead of bytes. Invalid UTF-8 turns
// into replacement characters, which are no letters, so it is refused.
bool IsPlainSqlIdentifier(const std::string& name) { return IsPlainSqlIdentifier(QString::fromUtf8(name)); }

bool IsSqlClockName(const QString& name) {
    // The whole name is compared without regard to case: current_date matches, CURRENT_DATE2 does
    // not.
    for (const char* clock : {"CURRENT_DATE", "CURRENT_TIME", "CURRENT_TIMESTAMP"})
        if (name.compare(QLatin1String(clock), Qt::CaseInsensitive) == 0) return true;
    return false;
}

std::vector<std::string> StructureRepertoryStatements(const std::string& table, const std::string& key,
                                                      const std::string& parent, const std::string& text,
                                                      const std::string& bridge) {
    std::string tree = "SELECT " + key + "," + text + ",SymId FROM " + table;
    // With no parent column the condition is dropped, since IS NULL without a name is not valid
    // SQL. For table T1, key K1, parent P1 and text X1 the first statement reads SELECT
    // K1,X1,SymId FROM T1 WHERE P1 IS NULL LIMIT 0.
    if (!parent.empty()) tree += " WHERE " + parent + " IS NULL";
    // LIMIT 0 still makes the engine resolve every table and column name, but returns no row, so
    // the check costs little on a large table.
    return {tree + " LIMIT 0", "SELECT RemId, RemGrade FROM " + bridge + " WHERE SymId=0 LIMIT 0"};
}

bool IsRepertoryOpen(const TWorkspace& ws, int repId) {
    return ws.FRepInfo && ws.FRepInfo->Opened && ws.FRepInfo->RepId == repId;
}

// FRepInfo must exist and SetIndexFileNames must have run. The notes and statistics files are
// asked for only when LoadRepertoryData will read them, so these conditions have to match the ones
// there.
bool CheckRepertoryFiles(TWorkspace& ws, const TRepertoryHooks& hooks, QString* message) {
    const TRepGeneralInfoData& r = *ws.FRepInfo;
    std::vector<const QString*> files = {&r.WordListFileName,     &r.PlainWordListFileName,
                                         &r.WordIndexFileName,    &r.SymptomsListFileName,
                                         &r.SymptomsIndexFileName, &r.RemedyCountIndexFileName};
    if (r.NotesAvailable) files.push_back(&r.NotesIndexFileName);
    if (!r.CompensationNotAllowed) files.push_back(&r.RemCatStatsFileName);
    files.push_back(&r.SynMMFileName);
    files.push_back(&r.MainDatabaseFileName);
    files.push_back(&r.TreeDatabaseFileName);
    for (const QString* f : files) {
        // isFile also refuses a folder that happens to carry the expected name.
        if (!QFileInfo(*f).isFile()) {
            if (message) *message = MsgFmt(MsgId::RepertoryFileMissing, {*f});
            return false;
        }
    }
    // Reached only when no file is missing. The timer then stays on through any later failure of
    // the opening, until CloseRepertory turns it off.
    if (hooks.SetSaveTimer) hooks.SetSaveTimer(true);
    return true;
}

// Whatever goes wrong, the caller gets a closed handle and a single exception type whose text
// names the file; the engine's own wording is dropped.
void OpenEncryptedDatabase(TDISQLite3Database& db, const QString& fileName, const std::string& password) {
    db.Close();
    db.DatabaseName = utf8(fileName);
    db.Password = password;
    try {
        db.Open();
        // The handle opens lazily; reading the schema is what fails under a wrong key or on a file
        // that is no database.
        TDISqlite3UniDirQuery probe(&db);
        probe.Open("SELECT COUNT(*) FROM sqlite_master");
        probe.Close();
    } catch (const std::exception&) {
        db.Close();
        throw EWorkspaceDatabase(utf8(MsgFmt(MsgId::RepertoryDatabaseOpenFailed, {fileName})));
    }
}

// Turns failures into false and a message instead of an exception, and closes MainRepDatabase
// again on each of them, so no half-prepared connection is left for the loaders.
bool OpenRepertoryDatabase(TWorkspace& ws, QString* message) {
    const TRepGeneralInfoData& r = *ws.FRepInfo;
    ws.ReadQuery.Close();
    ws.MainRepDatabase.Close();
    // For a structure this is the text OpenRepertory decrypted into FRepInfo, so that field has to
    // be filled before this call.
    const std::string password = IsStructureRepId(r.RepId) ? r.DatabasePassword : BuiltInRepertoryPassword();
    try {
        OpenEncryptedDatabase(ws.MainRepDatabase, r.MainDatabaseFileName, password);
        // ATTACH would create an empty base.db3 where none exists.
        QString base = ws.FilePath(QStringLiteral("base.db3"));
        if (!QFileInfo(base).isFile()) {
            ws.MainRepDatabase.Close();
            if (message) *message = MsgFmt(MsgId::WorkspaceDatabaseMissing, {base});
            return false;
        }
        // ATTACH works on an open connection, so it can only follow the main database. From here
        // on queries reach the tables of base.db3 under the prefix GalvBaseData.
        ws.MainRepDatabase.Execute(AttachPlainDatabaseSql(base, "GalvBaseData"));
    } catch (const std::exception& e) {
        ws.MainRepDatabase.Close();
        if (message) {
            // EWorkspaceDatabase already carries a finished UTF-8 text for the user; other
            // exceptions are replaced by the general text with the file name.
            if (dynamic_cast<const EWorkspaceDatabase*>(&e))
                *message = QString::fromUtf8(e.what());
            else
                *message = MsgFmt(MsgId::RepertoryDatabaseOpenFailed, {r.MainDatabaseFileName});
        }
        return false;
    }
    return true;
}

bool CheckStructureTables(TWorkspace& ws, QString* message) {
    const TRepGeneralInfoData& r = *ws.FRepInfo;
    // Only structures bring table names of their own; the built-in names are fixed in
    // ReadRepertorySettings and are not tried.
    if (!IsStructureRepId(r.RepId)) return true;
    // The statements of the tree and of a rubric's remedies, on no row: a name the engine does not take
    // (a keyword such as Order, a table that is not there) is found here, not in the middle of a search.
    try {
        for (const std::string& sql :
             StructureRepertoryStatements(r.TreeTable, r.TreePKID, r.TreeParentId, r.TreeTextColId, r.BridgeTable))
            ws.MainRepDatabase.Execute(sql);
    } catch (const ESQLite3&) {
        // Closed so that a refused structure does not stay connected while FRepInfo says it is not
        // opened.
        ws.MainRepDatabase.Close();
        if (message) *message = MsgFmt(MsgId::StructureStatementsRefused, {r.RepertoryName});
        return false;
    }
    return true;
}

void OpenTreeDatabase(TWorkspace& ws) {
    const TRepGeneralInfoData& r = *ws.FRepInfo;
    // The query is closed before OpenEncryptedDatabase closes and reopens the database, the same
    // order as in CloseRepertory.
    ws.TreeQuery.Close();
    const std::string password = IsStructureRepId(r.RepId) ? r.DatabasePassword : BuiltInRepertoryPassword();
    OpenEncryptedDatabase(ws.TreeDatabase, r.TreeDatabaseFileName, password);
}

// Builds one character per rubric id, with id n at position n-1. With MaxSymId 5 and references
// from 2 and 9 the result is 01000. Without XRefTable the string keeps its full length in zeros,
// so readers can index it either way.
void LoadXRefFlags(TWorkspace& ws) {
    const int maxSymId = ws.FRepInfo ? ws.FRepInfo->MaxSymId : 0;
    std::string& flags = ws.FGeneralInfo.XRefFlags;
    // The lower bound of 0 matters because a negative count cast to size_t would ask for a huge
    // string.
    flags.assign(static_cast<size_t>(std::max(0, maxSymId)), '0');
    if (!VexaServices.TableExists(ws.MainRepDatabase, "XRefTable")) return;
    auto& q = ws.ReadQuery;
    q.Close();
    q.Open("SELECT DISTINCT XRefFrom FROM XRefTable");
    while (!q.Eof()) {
        // A NULL becomes 0, which the range test below then leaves out.
        int64_t from = q.IsNull(0) ? 0 : q.AsInt64(0);
        // References from rubrics the index does not know have no place in the flags.
        if (from >= 1 && from <= maxSymId) flags[static_cast<size_t>(from - 1)] = '1';
        q.Next();
    }
    q.Close();
}

// The order protects what the hooks can see. Autosave stops first so that it cannot run on a case
// being thrown away, the views are emptied before the images are freed, and FRepInfo goes last, so
// both clearing hooks still find the repertory described.
void CloseRepertory(TWorkspace& ws, const TRepertoryHooks& hooks) {
    if (hooks.SetSaveTimer) hooks.SetSaveTimer(false);
    ws.TreeQuery.Close();
    ws.TreeDatabase.Close();
    if (hooks.ClearRepertoryViews) hooks.ClearRepertoryViews();
    FreeRepertoryData(ws);
    // Emptied before ResetCase, so the hook already finds the case without a file name.
    ws.FCaseFileName.clear();
    if (hooks.ResetCase) hooks.ResetCase();
    ws.FRepInfo.reset();
}

namespace {

// Describes the texts of the repertory in FGeneralInfo; returns whether the phrase controls show.
bool DescribeTexts(TWorkspace& ws, int repId) {
    TGeneralInfo& g = ws.FGeneralInfo;
    g.IdColumn = "SymId";
    g.TextColumn = "SymName";
    // A structure has no symptom or note tables to name, so those parts stay empty. The constant 1
    // AS PhraseId gives its rows the same column that the two-phrase texts really have, and a
    // query built from these parts keeps its shape.
    if (IsStructureRepId(repId)) {
        g.NonASCIITexts = g.MultiPhrase = false;
        g.SymptomTable.clear();
        g.PhraseColumn = "1 AS PhraseId";
        g.PhraseFilter.clear();
        g.NotePhraseColumn.clear();
        g.OrderClause = " ORDER BY SymId";
        return false;
    }
    // Here a rubric can have several rows, one per phrase. The filter keeps phrase 1 where one row
    // per rubric is wanted, and the order clause adds PhraseId so that the phrases of a rubric
    // stay together in a fixed order.
    if (ws.FRepSettings.NonASCII) {
        g.NonASCIITexts = g.MultiPhrase = true;
        g.SymptomTable = "SymptomsSVK";
        g.PhraseColumn = "PhraseId";
        g.PhraseFilter = " WHERE PhraseId=1";
        g.NotePhraseColumn = "NoteCond.SVKPhrase";
        g.OrderClause = " ORDER BY SymId, PhraseId";
        g.AutoWeights = true;
        return true;
    }
    g.NonASCIITexts = g.MultiPhrase = false;
    g.SymptomTable = "Symptoms";
    g.PhraseColumn = "1 AS PhraseId";
    g.PhraseFilter.clear();
    g.NotePhraseColumn = "NoteCond.ENGPhrase";
    g.OrderClause = " ORDER BY SymId";
    return false;
}

// Reads the index files and statistics in their order. Throws EIndexFile for a damaged file.
void LoadRepertoryData(TWorkspace& ws, const TRepertoryHooks& hooks, TOpenRepertoryResult& result) {
    TRepGeneralInfoData& r = *ws.FRepInfo;
    TGeneralInfo& g = ws.FGeneralInfo;
    int32_t maxSymId = 0;
    LoadSearchIndex(ws.FSearchData, IndexFileNamesOf(r), maxSymId);
    // Has to be stored before LoadXRefFlags runs, which sizes its flags by this number; left at
    // its earlier value, references would be cut off or lost.
    r.MaxSymId = maxSymId;
    g.RemedyCountImage = LoadRemedyCountIndex(r.RemedyCountIndexFileName);
    if (r.NotesAvailable) g.NotesImage = LoadNotesIndex(r.NotesIndexFileName);
    if (!r.CompensationNotAllowed) {
        TRemCatStatsLoad stats = LoadRemCatStats(r.RemCatStatsFileName, ws.ReadQuery);
        g.RemCatStatsImage = std::move(stats.Image);
        g.RemCatStatsSize = stats.Size;
        ws.FRemCatRowLength = stats.RowLength;
        // A damaged statistics file is reported and tolerated; the readers stay inside the image.
        if (!stats.SizeMatches) show(hooks, &result, TRepMessageKind::Error, Msg(MsgId::RemCatStatsDamaged));
    }
    g.SynMMImage = LoadSynMMIndex(r.SynMMFileName);
    LoadXRefFlags(ws);
    if (!r.CompensationNotAllowed) {
        // The working copy in FOptions takes precedence; the settings row serves only when there
        // is no options object.
        int level = ws.FOptions ? ws.FOptions->RepCompensationLevel : ws.FRepSettings.RepCompensationLevel;
        LoadCategoryStatistics(ws.ReadQuery, level, ws.FCategories, hooks.ComputeCategoryCoefficients);
        // Written back so that FOptions holds the level the statistics were loaded with.
        if (ws.FOptions) ws.FOptions->RepCompensationLevel = level;
    }
    EnableAllRemedies(ws);
    if (hooks.ResetEvaluation) hooks.ResetEvaluation();
}

}  // namespace

void ApplyRepertoryWorkingCopies(TWorkspace& ws, const TRepSettings& s) {
    // FOptions may be missing; the colours and the weight model in FGeneralInfo are set in either
    // case.
    if (ws.FOptions) {
        TOptionsItem& o = *ws.FOptions;
        o.AutoWeightModel = s.AutoWeightModel;
        o.RepCompensationLevel = s.RepCompensationLevel;
        for (int g = 1; g <= 4; ++g) {
            o.GradeWeight[g] = s.GradeWeight[g];
            o.GradeColor[g] = s.GradeColor[g];
        }
        o.MaxGrade = s.MaxGrade;
        // Must follow the loop, which has just stored the row's own grade 4 weight. With weights
        // 1, 2, 3, 5 and MaxGrade 3, grade 4 ends up at 3.
        if (s.MaxGrade == 3) o.GradeWeight[4] = o.GradeWeight[3];
    }
    for (int g = 1; g <= 4; ++g) ws.FGeneralInfo.GradeColor[g] = s.GradeColor[g];
    ws.FGeneralInfo.AutoWeightModel = s.AutoWeightModel;
}

// Result and workspace tell the same story at each exit: Found without Opened means the repertory
// is in the catalogue but a check or loader failed, and its messages say which.
TOpenRepertoryResult OpenRepertory(TWorkspace& ws, int repId, const TRepertoryHooks& hooks) {
    TOpenRepertoryResult result;
    // Runs before the new id is looked up, so the old repertory and its case are gone even when
    // the new one turns out not to exist.
    if (ws.FRepInfo) CloseRepertory(ws, hooks);

    ReadRepertorySettings(ws, repId, ws.FRepSettings);
    const TRepSettings& s = ws.FRepSettings;
    if (s.NotFound) {
        show(hooks, &result, TRepMessageKind::Information, Msg(MsgId::RepertoryNotFound));
        return result;
    }
    result.Found = true;

    // Has to precede LoadRepertoryData, which takes the compensation level from FOptions;
    // otherwise the previous repertory's level would be used.
    ApplyRepertoryWorkingCopies(ws, s);

    ws.FRepInfo = std::make_unique<TRepGeneralInfoData>();
    TRepGeneralInfoData& r = *ws.FRepInfo;
    r.Opened = false;
    r.ContainsNonASCIICharacters = s.NonASCII;
    r.MainDatabaseFileName = ResolveRepertoryPath(ws.AppFolder, s.MainFilePath);
    r.TreeDatabaseFileName = ResolveRepertoryPath(ws.AppFolder, s.TreeFilePath);
    r.RepId = repId;
    r.RepertoryName = s.RepName;
    r.SetIndexFileNames();
    // Notes are optional, and the presence of their index file decides. The file name exists only
    // after SetIndexFileNames, and the flag then steers the file check, the loading and the note
    // menu items.
    r.NotesAvailable = QFileInfo(r.NotesIndexFileName).isFile();
    r.CompensationNotAllowed = !s.RepCompensation;
    result.CompensationButtonVisible = s.RepCompensation;
    r.BridgeTable = s.BridgeTable;
    r.TreeTable = s.TreeTable;
    r.TreePKID = s.TreePKID;
    r.TreeParentId = s.TreeParentId;
    r.TreeTextColId = s.TreeTextCol;

    result.PhraseControlsVisible = DescribeTexts(ws, repId);
    // Decrypted before the checks below, since OpenRepertoryDatabase and later OpenTreeDatabase
    // read the password from FRepInfo.
    if (IsStructureRepId(repId))
        r.DatabasePassword = TVexaServices::DecryptString(cp1250::fromUnicode(s.DataPwd), kStructurePasswordKey);

    QString message;
    // Stops at the first failure, so message holds the text of that step. FRepInfo stays in place
    // with Opened false, which lets ReopenCurrentRepertory try the same repertory again.
    if (!CheckRepertoryFiles(ws, hooks, &message) || !OpenRepertoryDatabase(ws, &message) ||
        !CheckStructureTables(ws, &message)) {
        show(hooks, &result, TRepMessageKind::Error, message);
        return result;
    }
    try {
        LoadRepertoryData(ws, hooks, result);
    } catch (const EIndexFile& e) {
        // Nothing half-loaded stays behind: the repertory remains described but not opened.
        FreeRepertoryData(ws);
        show(hooks, &result, TRepMessageKind::Error, MsgFmt(MsgId::RepertoryFileDamaged, {e.FileName()}));
        return result;
    } catch (const std::exception& e) {
        // A database that opened but lacks what the loaders read (tables of another kind of file).
        FreeRepertoryData(ws);
        show(hooks, &result, TRepMessageKind::Error,
             MsgFmt(MsgId::RepertoryDatabaseOpenFailed, {r.MainDatabaseFileName}) + QLatin1Char('\n') +
                 QString::fromUtf8(e.what()));
        return result;
    }
    // Set only once everything is loaded and before AfterOpened, so that IsRepertoryOpen and
    // CheckRepertoryOpen already answer true inside the hook.
    r.Opened = true;
    result.Opened = true;
    ClearRefreshMarks(ws, repId);
    if (hooks.AfterOpened) hooks.AfterOpened();
    result.NoteItemsVisible = r.NotesAvailable;
    result.StatusText = RepertoryStatusText(ws);
    return result;
}

bool IsCurrentRepertory(const TWorkspace& ws, int repId) { return ws.FRepInfo && ws.FRepInfo->RepId == repId; }

TOpenRepertoryResult ReopenCurrentRepertory(TWorkspace& ws, int repId, const TRepertoryHooks& hooks) {
    // For any other id nothing is closed and the default result comes back, with Found false and
    // no messages.
    if (!IsCurrentRepertory(ws, repId)) return {};
    return OpenRepertory(ws, repId, hooks);
}

// Asks whether any repertory is loaded, whichever it is, while IsRepertoryOpen asks for one id.
// The message goes to the hook alone, as there is no result to record it in.
bool CheckRepertoryOpen(const TWorkspace& ws, const TRepertoryHooks& hooks) {
    if (ws.FRepInfo && ws.FRepInfo->Opened) return true;
    if (hooks.ShowMessage) hooks.ShowMessage(TRepMessageKind::Error, Msg(MsgId::RepertoryNotInitialized));
    return false;
}

QString RepertoryStatusText(const TWorkspace& ws) {
    // A repertory that is described but failed to load still gives its name.
    return ws.FRepInfo ? ws.FRepInfo->RepertoryName.trimmed() : QString();
}

}  // namespace galv
