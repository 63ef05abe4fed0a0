// Opening a repertory (reading and checking all its index files) and rebuilding its nine index files,
// on kent-de (68,742 rubrics) and on the synthetic 200,000-rubric repertory of galvtool make-bench.
// The folders are made once per run in a temporary folder, or taken from GALV_BENCH_KENT_DIR and
// GALV_BENCH_DIR (a folder written by make-bench / import-text-repertory, repertory 1000).
#include <benchmark/benchmark.h>

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdlib>
#include <iostream>
#include <memory>

#include "bench_data.h"
#include "workspace/core/workspace.h"
#include "workspace/repertory/index_aux.h"
#include "workspace/repertory/index_rebuild.h"
#include "workspace/repertory/repdb_databases.h"
#include "workspace/repertory/repertory_open.h"
#include "workspace/repertory/searchdata.h"

using namespace galv;

namespace {

constexpr int kRepId = 1000;

QString folder(bool kent) { return galvbench::BenchFolder(kent); }

struct TRepFiles {
    TIndexFileNames Names;
    QString MainFile;
    bool Compensation = false;
};

bool describe(const QString& dir, TRepFiles& f) {
    TWorkspace ws;
    ws.AppFolder = dir;
    OpenWorkspaceDatabases(ws);
    ReadRepertorySettings(ws, kRepId, ws.FRepSettings);
    if (ws.FRepSettings.NotFound) return false;
    f.MainFile = ResolveRepertoryPath(dir, ws.FRepSettings.MainFilePath);
    f.Names = MakeIndexFileNames(QFileInfo(f.MainFile).absolutePath(), kRepId);
    f.Compensation = ws.FRepSettings.RepCompensation;
    return true;
}

void openDatabase(const QString& dir, const TRepFiles& f, TDISQLite3Database& db) {
    db.DatabaseName = f.MainFile.toUtf8().toStdString();
    db.Password = GetRepertoryPassword(kRepId);
    db.Open();
    db.Execute(AttachPlainDatabaseSql(dir + "/base.db3", "GalvBaseData"));
}

// Every index load of an opening: word index, remedy counts, notes, category statistics, synthetic
// materia medica rows. The database stays open outside the timing.
void BM_LoadIndexes(benchmark::State& state, bool kent) {
    const QString dir = folder(kent);
    TRepFiles f;
    if (dir.isEmpty() || !describe(dir, f)) {
        state.SkipWithError("no data");
        return;
    }
    TDISQLite3Database db;
    openDatabase(dir, f, db);
    TDISqlite3UniDirQuery q(&db);
    const bool notes = QFile::exists(f.Names.NotesIndex);
    int64_t bytes = 0;
    for (auto _ : state) {
        std::unique_ptr<TRepSearchData> data;
        int32_t maxSymId = 0;
        LoadSearchIndex(data, f.Names, maxSymId);
        std::string counts = LoadRemedyCountIndex(f.Names.RemedyCount);
        std::string notesImage = notes ? LoadNotesIndex(f.Names.NotesIndex) : std::string();
        TRemCatStatsLoad cats;
        if (f.Compensation) cats = LoadRemCatStats(f.Names.RemCatStats, q);
        std::string synmm = LoadSynMMIndex(f.Names.SynMM);
        bytes = data->WordListSize * 2 + data->SymptomTextSize + int64_t(data->RowCount) * 12 +
                int64_t(data->WordCount) * 4 + int64_t(counts.size() + notesImage.size() + cats.Image.size() + synmm.size());
        state.counters["rubrics"] = data->MaxSymId;
        benchmark::DoNotOptimize(data);
    }
    state.counters["MB"] = bytes / 1e6;
    state.SetBytesProcessed(state.iterations() * bytes);
}

// The whole opening of the workspace: catalogue row, file check, encrypted database with the base
// attached, all index loads, cross-reference flags and category statistics.
void BM_OpenRepertory(benchmark::State& state, bool kent) {
    const QString dir = folder(kent);
    if (dir.isEmpty()) {
        state.SkipWithError("no data");
        return;
    }
    TWorkspace ws;
    ws.AppFolder = dir;
    OpenWorkspaceDatabases(ws);
    for (auto _ : state) {
        TOpenRepertoryResult r = OpenRepertory(ws, kRepId);
        if (!r.Opened) {
            state.SkipWithError("the repertory did not open");
            break;
        }
    }
}

// The nine index files from the repertory database.
void BM_RebuildIndexes(benchmark::State& state, bool kent) {
    const QString dir = folder(kent);
    TRepFiles f;
    if (dir.isEmpty() || !describe(dir, f)) {
        state.SkipWithError("no data");
        return;
    }
    TDISQLite3Database db;
    openDatabase(dir, f, db);
    TRebuildOptions options;
    options.Compensation = f.Compensation;
    options.Notes = QFile::exists(f.Names.NotesIndex);
    for (auto _ : state) RebuildRepertoryIndexes(db, TRubricSource::ForRepertory(!kent), f.Names, options);
}

BENCHMARK_CAPTURE(BM_LoadIndexes, kent, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LoadIndexes, bench200k, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_OpenRepertory, kent, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_OpenRepertory, bench200k, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_RebuildIndexes, kent, true)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(BM_RebuildIndexes, bench200k, false)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace

BENCHMARK_MAIN();
