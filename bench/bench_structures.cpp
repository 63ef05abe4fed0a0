// The tree-table rebuild of the maintenance menu and the structure editor on a full repertory:
// kent-de (68,742 rubrics) and the synthetic 200,000-rubric repertory side by side.
#include <benchmark/benchmark.h>

#include <QFile>

#include "bench_data.h"
#include "storage/db/sqlitedb.h"
#include "workspace/core/evaluation_workspace.h"
#include "workspace/core/workspace.h"
#include "workspace/maintenance/maintenance.h"
#include "workspace/repertory/remedies.h"
#include "workspace/repertory/repdb_databases.h"
#include "workspace/repertory/repertory_open.h"
#include "workspace/structures/catalogue.h"
#include "workspace/structures/structure_tree.h"

namespace {

// The structure of repertory 1000 in the folder's catalogue.
int RepertoryDimId(galv::TDISQLite3Database& editors) {
    galv::TDISqlite3UniDirQuery q(&editors);
    // With no row for repertory 1000 the result is -1, which Open below reports as false; with
    // several rows the first one returned counts.
    q.Open("SELECT DimId FROM Dimensions WHERE RepId=1000");
    return q.Eof() ? -1 : static_cast<int>(q.AsInt64(0));
}

// Keeps the catalogue open for a whole benchmark, since both OpenDimension and SaveTree work
// through Editors. DimId is usable only after Open has returned true.
struct TEditorData {
    galv::TDISQLite3Database Editors;
    int DimId = -1;
    bool Open(const QString& dir) {
        // An empty folder name would otherwise turn into the path /editors.db3 at the root of the
        // file system.
        if (dir.isEmpty()) return false;
        Editors.DatabaseName = (dir + "/editors.db3").toStdString();
        Editors.Open();
        DimId = RepertoryDimId(Editors);
        return DimId >= 0;
    }
};

void BM_BuildSymptomTree(benchmark::State& state, bool kent) {
    const QString dir = galvbench::BenchFolder(kent);
    galv::TWorkspace ws;
    ws.AppFolder = dir;
    ws.FOptions = std::make_unique<galv::TOptionsItem>();
    if (dir.isEmpty()) return state.SkipWithError("no data");
    galv::OpenWorkspaceDatabases(ws);
    galv::LoadRemedyList(ws);
    // The databases, the remedies and the repertory are set up before the loop, so only the
    // rebuild is timed. Returning here keeps the rebuild from running on a repertory that is not
    // open.
    if (!galv::OpenRepertory(ws, 1000).Opened) return state.SkipWithError("repertory did not open");
    galv::TMaintenanceHooks hooks;
    for (auto _ : state) galv::RebuildSymptomTree(ws, hooks);
}

void BM_LoadRepertoryIntoEditor(benchmark::State& state, bool kent) {
    TEditorData d;
    if (!d.Open(galvbench::BenchFolder(kent))) return state.SkipWithError("no structure of repertory 1000");
    const QString dir = galvbench::BenchFolder(kent);
    for (auto _ : state) {
        // The tree belongs to one pass: reading it, sorting it from the root down and letting go
        // of it at the end of the pass all count in the time.
        auto t = galv::OpenDimension(d.Editors, d.DimId, dir);
        galv::SortChildren(&t->Root, true);
        benchmark::DoNotOptimize(t.get());
    }
}

void BM_EditorTextSearchWithoutHit(benchmark::State& state, bool kent) {
    TEditorData d;
    if (!d.Open(galvbench::BenchFolder(kent))) return state.SkipWithError("no structure of repertory 1000");
    auto t = galv::OpenDimension(d.Editors, d.DimId, galvbench::BenchFolder(kent));
    // The text is meant to match nothing, so the search cannot end early at a hit. The tree is
    // loaded once, outside the timing.
    for (auto _ : state) benchmark::DoNotOptimize(galv::FindText(*t, QStringLiteral("xqzw Vvqq"), true, nullptr));
}

void BM_SaveOneRenamedRubric(benchmark::State& state, bool kent) {
    TEditorData d;
    if (!d.Open(galvbench::BenchFolder(kent))) return state.SkipWithError("no structure of repertory 1000");
    auto t = galv::OpenDimension(d.Editors, d.DimId, galvbench::BenchFolder(kent));
    galv::TStrucNode* leaf = nullptr;
    t->ForEach([&](galv::TStrucNode* n) {
        // ForEach goes on after a match, so the test on leaf keeps the first suitable node instead
        // of the last.
        if (!leaf && n->Data.BridgeRef > 0 && !n->Data.Assigned && !n->IsPlaceholder()) leaf = n;
    });
    if (!leaf) return state.SkipWithError("no rubric");
    int i = 0;
    for (auto _ : state) {
        // The counter gives each pass a new name (rubric 1, rubric 2, rubric 3), so SaveTree has a
        // real change to write every time. The rename itself is timed too.
        galv::RenameNode(*t, leaf, QStringLiteral("rubric %1").arg(++i));
        galv::SaveTree(*t, d.Editors);
    }
}

}  // namespace

// The last argument picks the data set, true for kent-de. A fixed iteration count replaces the
// library's own choice, which would repeat these long runs more often; the text search below
// leaves the choice to the library.
BENCHMARK_CAPTURE(BM_BuildSymptomTree, kent, true)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK_CAPTURE(BM_BuildSymptomTree, bench200k, false)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(BM_LoadRepertoryIntoEditor, kent, true)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(BM_LoadRepertoryIntoEditor, bench200k, false)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK_CAPTURE(BM_EditorTextSearchWithoutHit, kent, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_EditorTextSearchWithoutHit, bench200k, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SaveOneRenamedRubric, kent, true)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(BM_SaveOneRenamedRubric, bench200k, false)->Unit(benchmark::kMillisecond)->Iterations(2);

BENCHMARK_MAIN();
