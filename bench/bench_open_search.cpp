// From choosing a repertory to the first search answered: the whole opening (catalogue row, file
// check, encrypted database, every index file, statistics), the search's word-to-rubric lists and
// display order, and one two-word query. "before" is the opening without the stored display order
// (every rubric text sorted by the collation at each opening), "after" the program's opening with it.
// On kent-de (68,742 rubrics) and on the 200,000-rubric repertory of galvtool make-bench.
#include <benchmark/benchmark.h>

#include <QFile>
#include <QFileInfo>

#include "bench_data.h"
#include "storage/base/codepage.h"
#include "workspace/core/workspace.h"
#include "workspace/repertory/repdb_databases.h"
#include "workspace/repertory/repertory_open.h"
#include "workspace/repertory/searchdata.h"
#include "workspace/search/wordsearch.h"

using namespace galv;

namespace {

constexpr int kRepId = 1000;

// Moves the stored order aside for the "before" runs and puts it back afterwards.
class TOrderFileAside {
public:
    TOrderFileAside(const QString& file, bool aside) : FFile(file), FAside(aside && QFile::exists(file)) {
        if (FAside) FAside = QFile::rename(FFile, FFile + QStringLiteral(".aside"));
    }
    ~TOrderFileAside() {
        if (FAside) QFile::rename(FFile + QStringLiteral(".aside"), FFile);
    }

private:
    QString FFile;
    bool FAside;
};

void BM_OpenToFirstSearch(benchmark::State& state, bool kent, bool storedOrder) {
    const QString dir = galvbench::BenchFolder(kent);
    if (dir.isEmpty()) {
        state.SkipWithError("no data");
        return;
    }
    TWorkspace ws;
    ws.AppFolder = dir;
    OpenWorkspaceDatabases(ws);
    if (!OpenRepertory(ws, kRepId).Opened) {
        state.SkipWithError("the repertory did not open");
        return;
    }
    const QString orderFile = IndexFileNamesOf(*ws.FRepInfo).SearchOrder;
    const bool hasOrder = QFile::exists(orderFile);
    // Two common words of the repertory: its first two dictionary words on the synthetic one.
    const std::string query = kent ? cp1250::fromUtf8("husten trocken")
                                   : ws.FSearchData->GetIndexWord(0) + " " + ws.FSearchData->GetIndexWord(1);
    CloseRepertory(ws);

    TOrderFileAside aside(orderFile, !storedOrder);
    int32_t hits = 0;
    bool usedStored = false;
    for (auto _ : state) {
        if (!OpenRepertory(ws, kRepId).Opened) {
            state.SkipWithError("the repertory did not open");
            break;
        }
        TWordSearchEngine engine;
        engine.Attach(ws.FSearchData.get());
        hits = engine.Search(query, true, false).Count();
        usedStored = ws.FSearchData->StoredOrder.Valid();
        benchmark::DoNotOptimize(hits);
    }
    state.counters["hits"] = hits;
    state.counters["rubrics"] = ws.FSearchData ? ws.FSearchData->MaxSymId : 0;
    state.counters["stored_order"] = usedStored ? 1 : 0;
    if (storedOrder && !hasOrder) state.SetLabel("no order file: run galvtool reindex");
}

int registerAll() {
    for (bool kent : {true, false}) {
        const std::string set = kent ? "kent" : "bench200k";
        for (bool stored : {false, true})
            benchmark::RegisterBenchmark(("open_to_first_search/" + set + (stored ? "/after" : "/before")).c_str(),
                                         BM_OpenToFirstSearch, kent, stored)
                ->Unit(benchmark::kMillisecond)
                ->Repetitions(3)
                ->ReportAggregatesOnly(true)
                ->MinTime(0.5);
    }
    return 0;
}
const int kRegistered = registerAll();

}  // namespace

BENCHMARK_MAIN();
