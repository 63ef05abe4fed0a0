// The print preview of the analysis grid of a 4,441-rubric case on kent-de (its 4,441 largest rubrics)
// with every remedy column selected: the time until the first page is on the screen, and the memory
// the program holds while the preview is open and after it has closed. Memory is counted as the
// C library's bytes in use (mallinfo2), not as the process size: freed memory that the library keeps
// for later is not held.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPixmap>
#include <malloc.h>

#include "bench_data.h"
#include "bench_grid.h"
#include "bench_workspace.h"
#include "workspace/core/desktop_workspace.h"
#include "workspace/core/evaluation_workspace.h"
#include "workspace/core/workspace.h"
#include "workspace/evaluation/grids.h"
#include "workspace/print/gridprinter.h"
#include "workspace/print/gridwidths.h"
#include "workspace/windows/gridpreview.h"

using namespace galv;

namespace {

double InUseMB() {
    const struct mallinfo2 m = mallinfo2();
    return static_cast<double>(m.uordblks + m.hblkhd) / 1e6;
}

using Grid = galvbench::TBenchGrid;

void BM_GridPreviewAllColumns(benchmark::State& state) {
    static Grid g(true, 4441);
    if (!g.Ok) return state.SkipWithError("kent-de not available");
    if (g.Shown.Widths.empty()) g.Shown.Widths = GridColumnWidths(g.Content, GridFont());
    std::vector<int> all;
    for (int c = 0; c < g.Content.ColCount; ++c) all.push_back(c);
    const QStringList captions{QStringLiteral("Preview"), QStringLiteral("Previous"), QStringLiteral("Next"),
                               QStringLiteral("Print"), QStringLiteral("Close - zavriet")};
    const double before = InUseMB();
    double open = 0, after = 0;
    int pages = 0;
    for (auto _ : state) {
        auto* dialog = new TGridPreviewDialog(AnalysisPrintout(g.Shown, all), captions);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->show();
        QCoreApplication::processEvents();
        const QPixmap first = dialog->grab();
        benchmark::DoNotOptimize(first.cacheKey());
        state.PauseTiming();
        pages = dialog->PageCount();
        open = InUseMB();
        dialog->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        after = InUseMB();
        state.ResumeTiming();
    }
    state.counters["rows"] = g.Content.RowCount;
    state.counters["cols"] = g.Content.ColCount;
    state.counters["pages"] = pages;
    state.counters["open_MB"] = open - before;
    state.counters["after_close_MB"] = after - before;
}

}  // namespace

BENCHMARK(BM_GridPreviewAllColumns)->Unit(benchmark::kMillisecond)->Iterations(1);

// The preview is a window: offscreen without a display.
int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    int qtArgc = 1;
    QApplication app(qtArgc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
