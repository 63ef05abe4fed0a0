/*
 * Rebuilds the open repertory's derived data, the index files and the tree database, and puts the
 * results back into use. Commands take their file names from openRepertory, which also refuses to
 * go on without an open repertory. Most builders read through the workspace's shared ReadQuery, so
 * it is closed before and after them. The word index and the tree reopen the previous data when a
 * build fails and then rethrow; the other commands just let the exception out.
 */
#include "workspace/maintenance/maintenance.h"

#include <QElapsedTimer>
#include <stdexcept>

#include "ground/messages/messages.h"
#include "storage/db/sqlitedb.h"
#include "workspace/core/workspace.h"
#include "workspace/repertory/index_aux.h"
#include "workspace/repertory/index_words.h"
#include "workspace/repertory/repertory_open.h"
#include "workspace/repertory/searchdata.h"
#include "workspace/repertory/symtree.h"

namespace galv {

namespace {

// Throws unless repertory information exists and the main database is connected, so callers may
// use the returned reference without checking again.
TRepGeneralInfoData& openRepertory(TWorkspace& ws) {
    if (!ws.FRepInfo || !ws.MainRepDatabase.Connected())
        throw std::runtime_error(Msg(MsgId::RepertoryNotInitialized).toStdString());
    return *ws.FRepInfo;
}

// The elapsed line is written only when the work returns; after an exception the start line stands
// alone.
template <typename F>
void timingFrame(const TMaintenanceHooks& hooks, F&& work) {
    if (hooks.TimingLine) hooks.TimingLine(1, Msg(MsgId::TimingStart));
    if (hooks.ProcessEvents) hooks.ProcessEvents();
    QElapsedTimer timer;
    timer.start();
    const int64_t start = hooks.Clock ? hooks.Clock() : 0;
    work();
    // With a Clock hook the time is the difference of two readings, so the clock may start from
    // any value.
    const int64_t elapsed = hooks.Clock ? hooks.Clock() - start : timer.elapsed();
    if (hooks.TimingLine) hooks.TimingLine(2, TimingText(elapsed, hooks.DecimalPoint));
}

}  // namespace

QString TimingText(int64_t milliseconds, const QString& decimalPoint) {
    // QString::number always writes a dot, whatever the locale, so the replace finds it: 1250 ms
    // gives "1.25", and "1,25" with a comma as decimal point.
    QString seconds = QString::number(static_cast<double>(milliseconds) / 1000.0, 'f', 2);
    seconds.replace(QLatin1Char('.'), decimalPoint);
    return MsgFmt(MsgId::TimingElapsed, {seconds});
}

void RebuildWordIndex(TWorkspace& ws, const TMaintenanceHooks& hooks) {
    TRepGeneralInfoData& r = openRepertory(ws);
    // The hook runs before the index is freed, while pointers into it are still valid and can be
    // dropped.
    if (hooks.SearchIndexFreeing) hooks.SearchIndexFreeing();
    FreeSearchIndex(ws.FSearchData);
    try {
        timingFrame(hooks, [&] {
            ws.ReadQuery.Close();
            BuildWordIndexFiles(ws.ReadQuery, TRubricSource::From(ws.FGeneralInfo), IndexFileNamesOf(r));
            ws.ReadQuery.Close();
            // Loading inside the frame counts towards the shown time, and a failed load takes the
            // same recovery path as a failed build.
            LoadSearchIndex(ws.FSearchData, r);
        });
    } catch (...) {
        ws.ReadQuery.Close();
        // The builder renames its files into place only when all five are written, so the previous
        // index is still on disk: the search goes on with it.
        try {
            LoadSearchIndex(ws.FSearchData, r);
        } catch (...) {
            // When the old index cannot be loaded either, the search data is left freed. The error
            // rethrown below is still the first one.
            FreeSearchIndex(ws.FSearchData);
        }
        if (hooks.SearchIndexLoaded) hooks.SearchIndexLoaded();
        throw;
    }
    if (hooks.SearchIndexLoaded) hooks.SearchIndexLoaded();
}

void RebuildRemedyCountIndex(TWorkspace& ws, const TMaintenanceHooks& hooks) {
    TRepGeneralInfoData& r = openRepertory(ws);
    timingFrame(hooks, [&] {
        ws.ReadQuery.Close();
        BuildRemedyCountIndex("Symptoms", "RemSymptoms", r.RemedyCountIndexFileName, ws.ReadQuery);
        ws.ReadQuery.Close();
    });
    // Reached only after a successful build; a failed one leaves the image in memory as it was.
    ws.FGeneralInfo.RemedyCountImage = LoadRemedyCountIndex(r.RemedyCountIndexFileName);
}

void RebuildNotesIndex(TWorkspace& ws, const TMaintenanceHooks& hooks) {
    TRepGeneralInfoData& r = openRepertory(ws);
    timingFrame(hooks, [&] {
        ws.ReadQuery.Close();
        BuildNotesIndex(r.NotesIndexFileName, ws.ReadQuery);
        ws.ReadQuery.Close();
    });
}

void RebuildRemCatStatsIndex(TWorkspace& ws, const TMaintenanceHooks&) {
    TRepGeneralInfoData& r = openRepertory(ws);
    ws.ReadQuery.Close();
    BuildRemCatStatsIndex(r.RemCatStatsFileName, ws.ReadQuery);
    ws.ReadQuery.Close();
    // The loader reads through ReadQuery too, hence the second close. The three workspace values
    // are set only after build and load have both succeeded, so image, size and row length change
    // together.
    TRemCatStatsLoad stats = LoadRemCatStats(r.RemCatStatsFileName, ws.ReadQuery);
    ws.ReadQuery.Close();
    ws.FGeneralInfo.RemCatStatsImage = std::move(stats.Image);
    ws.FGeneralInfo.RemCatStatsSize = stats.Size;
    ws.FRemCatRowLength = stats.RowLength;
}

void RebuildSynMMIndex(TWorkspace& ws, const TMaintenanceHooks&) {
    TRepGeneralInfoData& r = openRepertory(ws);
    // The builder takes two queries at once, so it gets two local ones and ReadQuery is left
    // alone.
    TDISqlite3UniDirQuery maxQuery(&ws.MainRepDatabase);
    TDISqlite3UniDirQuery rowQuery(&ws.MainRepDatabase);
    BuildSynMMIndex("RemSymptoms", maxQuery, r.SynMMFileName, rowQuery);
}

void RebuildRemediesPerSymptom(TWorkspace& ws, const TMaintenanceHooks& hooks) {
    openRepertory(ws);
    timingFrame(hooks, [] {});
}

void ReindexAll(TWorkspace& ws, const TMaintenanceHooks& hooks) {
    RebuildWordIndex(ws, hooks);
    RebuildRemedyCountIndex(ws, hooks);
    RebuildRemediesPerSymptom(ws, hooks);
    // FRepInfo is used without a check because RebuildWordIndex has already thrown if it is null.
    // An exception in one step ends the sequence, and the steps before it stay done.
    if (!ws.FRepInfo->CompensationNotAllowed) RebuildRemCatStatsIndex(ws, hooks);
    RebuildSynMMIndex(ws, hooks);
}

void RebuildSymptomTree(TWorkspace& ws, const TMaintenanceHooks& hooks) {
    TRepGeneralInfoData& r = openRepertory(ws);
    // Checked before any query is closed, so a refusal leaves the tree page undisturbed.
    if (IsStructureRepId(r.RepId) || ws.FGeneralInfo.SymptomTable.empty())
        throw std::runtime_error(Msg(MsgId::TreeRebuildBuiltInOnly).toStdString());
    ws.TreeQuery.Close();
    ws.ReadQuery.Close();
    try {
        BuildSymptomTree(ws.TreeDatabase, r.TreeDatabaseFileName, BuiltInRepertoryPassword(), ws.ReadQuery,
                         TRubricSource::From(ws.FGeneralInfo));
        ws.ReadQuery.Close();
    } catch (...) {
        ws.ReadQuery.Close();
        // The previous tree database is still in place: open it again so the tree page keeps working.
        try {
            OpenTreeDatabase(ws);
        } catch (...) {
        }
        if (hooks.ReloadRepTree) hooks.ReloadRepTree();
        throw;
    }
    // Outside the try block: if the new tree database cannot be opened, the error goes straight to
    // the caller and ReloadRepTree is not called.
    OpenTreeDatabase(ws);
    if (hooks.ReloadRepTree) hooks.ReloadRepTree();
}

}  // namespace galv
