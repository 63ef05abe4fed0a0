#pragma once
// The rebuild commands of the maintenance menu on the open repertory: the word index, the auxiliary
// index files and the tree table, each reloaded where the program uses it. The questions and the
// result grid belong to the window; the timing lines reach it through the hooks.
#include <QString>
#include <cstdint>
#include <functional>

namespace galv {

class TWorkspace;

struct TMaintenanceHooks {
    // The timing frame: row 1 "Štart" (the grid cleared first), row 2 the elapsed time.
    std::function<void(int row, const QString& text)> TimingLine;
    // Let pending events run after the start line, so it is seen before the work begins.
    std::function<void()> ProcessEvents;
    // The word index is about to be freed / was loaded again (views must not keep pointers into it).
    std::function<void()> SearchIndexFreeing;
    std::function<void()> SearchIndexLoaded;
    // The tree database was reopened: show the top level of the repertory tree again.
    std::function<void()> ReloadRepTree;
    // Elapsed milliseconds since the start of the frame (tests replace the clock).
    std::function<int64_t()> Clock;
    QString DecimalPoint = QStringLiteral(".");
};

// "Čas: 1.25 sek." for 1250 ms with the given decimal point.
QString TimingText(int64_t milliseconds, const QString& decimalPoint);

// Preindexova1: frees the word index, rebuilds its five files in a timing frame and loads them.
// A failed build keeps the previous files, loads them again and rethrows.
void RebuildWordIndex(TWorkspace& ws, const TMaintenanceHooks& hooks);
void RebuildRemedyCountIndex(TWorkspace& ws, const TMaintenanceHooks& hooks);
void RebuildNotesIndex(TWorkspace& ws, const TMaintenanceHooks& hooks);
void RebuildRemCatStatsIndex(TWorkspace& ws, const TMaintenanceHooks& hooks);
void RebuildSynMMIndex(TWorkspace& ws, const TMaintenanceHooks& hooks);
// A timing frame with no work in it.
void RebuildRemediesPerSymptom(TWorkspace& ws, const TMaintenanceHooks& hooks);
// ReindexAll: everything above but the notes, category statistics only when compensation is allowed.
void ReindexAll(TWorkspace& ws, const TMaintenanceHooks& hooks);
// Rebuilds the tree table KLEV of a built-in repertory and reopens the tree database under the
// repertory's own password; after a failure the previous tree database is reopened (the tree page
// keeps working) and the error rethrown. A user structure has no rubric table to build it from:
// refused with a Slovak message.
void RebuildSymptomTree(TWorkspace& ws, const TMaintenanceHooks& hooks);

}  // namespace galv
