// Grid export and printing, and the WordNet look-up: the workbook with its .xls file and the HTML
// page of the analysis grid of a 200-rubric desktop on the 200,000-rubric make-bench repertory and of a
// twelve-rubric case on kent-de (its twelve largest rubrics); that large grid painted to PDF; a
// WordNet look-up that matches 2,000 of 150,000 generated terms, query and tree fill.
#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QGuiApplication>
#include <QPageSize>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <algorithm>
#include <memory>

#include "bench_data.h"
#include "bench_grid.h"
#include "bench_workspace.h"
#include "storage/db/sqlitedb.h"
#include "workspace/core/desktop_workspace.h"
#include "workspace/core/evaluation_workspace.h"
#include "workspace/core/wordnet.h"
#include "workspace/core/workspace.h"
#include "workspace/evaluation/grids.h"
#include "workspace/export/gridexport.h"
#include "workspace/export/htmlwriter.h"
#include "workspace/export/xlswriter.h"
#include "workspace/print/gridprinter.h"

using namespace galv;

namespace {

using Grid = galvbench::TBenchGrid;

// Both grids are static locals, so the first call evaluates both of them, whichever is asked for,
// and later calls only pick one. Callers fetch the grid before their timed loop, which keeps the
// evaluation out of the results.
Grid& BenchGrid(bool kent) {
    static Grid big(false, 200);
    static Grid twelve(true, 12);
    return kent ? twelve : big;
}

// The caller passes the size of the last file it made; rows and columns describe the whole grid,
// even when only some of its columns were printed.
void SetCounters(benchmark::State& state, const Grid& g, size_t bytes) {
    state.counters["rows"] = g.Content.RowCount;
    state.counters["cols"] = g.Content.ColCount;
    state.counters["bytes"] = static_cast<double>(bytes);
}

void BM_WorkbookXls(benchmark::State& state, bool kent) {
    Grid& g = BenchGrid(kent);
    // Ok stays false when the folder, the workspace or the evaluation fails. Content is then empty
    // and Shown doesn't point to it yet, so the benchmark has to leave before it touches either.
    if (!g.Ok) return state.SkipWithError("repertory not available");
    size_t bytes = 0;
    for (auto _ : state) {
        // The workbook is built anew in each pass, so the time covers building it as well as
        // turning it into bytes.
        const QByteArray file = XlsFileBytes(BuildGridWorkbook(g.Shown, true));
        bytes = file.size();
        benchmark::DoNotOptimize(file.data());
    }
    SetCounters(state, g, bytes);
}

void BM_WorkbookHtml(benchmark::State& state, bool kent) {
    Grid& g = BenchGrid(kent);
    if (!g.Ok) return state.SkipWithError("repertory not available");
    size_t bytes = 0;
    for (auto _ : state) {
        const QByteArray file = HtmlFileBytes(BuildGridWorkbook(g.Shown, true));
        bytes = file.size();
        benchmark::DoNotOptimize(file.data());
    }
    SetCounters(state, g, bytes);
}

// The grid printed on A4 as the printer or the preview gets it: the fixed columns with the first n
// remedy columns selected (0: every column, the whole grid).
void BM_PrintPdf(benchmark::State& state, bool kent) {
    Grid& g = BenchGrid(kent);
    if (!g.Ok) return state.SkipWithError("repertory not available");
    std::vector<int> cols;
    // An argument of 20 gives last = 22, that is columns 0 to 21: two fixed ones and 20 remedies.
    // The minimum keeps a grid with fewer columns within its own range.
    const int last = state.range(0) > 0 ? std::min<int>(g.Content.ColCount, 2 + static_cast<int>(state.range(0)))
                                        : g.Content.ColCount;
    for (int c = 0; c < last; ++c) cols.push_back(c);
    // The printout is prepared once, before the loop, so only the PDF writing and painting are
    // timed.
    const TGridPrintout p = AnalysisPrintout(g.Shown, cols);
    int pages = 0;
    size_t bytes = 0;
    for (auto _ : state) {
        QBuffer out;
        out.open(QIODevice::WriteOnly);
        {
            // The writer lives in an inner block so that it is gone before the buffer's size is
            // read, and it never outlives the buffer it writes to.
            QPdfWriter pdf(&out);
            pdf.setPageSize(QPageSize(QPageSize::A4));
            // The resolution is set before painting because the page's size in device pixels
            // follows from it.
            pdf.setResolution(300);
            pages = PaintGridPrintout(pdf, p);
        }
        bytes = out.data().size();
    }
    SetCounters(state, g, bytes);
    state.counters["pages"] = pages;
}

// 150,000 terms, 2,000 of which contain "quartz".
struct Dictionary {
    // Dir is declared before Db, so Db is destroyed first and the folder is removed only after the
    // database object is gone.
    QTemporaryDir Dir;
    std::unique_ptr<TDISQLite3Database> Db;
    Dictionary() {
        Db = std::make_unique<TDISQLite3Database>((Dir.path() + QStringLiteral("/dict.db3")).toStdString());
        Db->CreateDatabase();
        // The transaction opened here runs to the COMMIT after the loop; otherwise SQLite would
        // commit each of the 300,000 inserts on its own. The group and relation tables stay empty.
        Db->Execute(
            "BEGIN; CREATE TABLE terms (term_id INTEGER PRIMARY KEY, term_text VARCHAR(100), term_type_id INTEGER, "
            "desc_id INTEGER, lex_id INTEGER); CREATE TABLE description (desc_id INTEGER PRIMARY KEY, desc_text "
            "VARCHAR(255)); CREATE TABLE group_members (group_member_id INTEGER, group_parent_id INTEGER); CREATE TABLE "
            "relations (rel_parent_id INTEGER, rel_child_id INTEGER, rel_type VARCHAR(2)); CREATE TABLE relation_types "
            "(rel_type_id VARCHAR(2), rel_user_type VARCHAR(50));");
        for (int i = 1; i <= 150000; ++i) {
            const std::string n = std::to_string(i);
            // Every 75th term matches, 150,000 / 75 = 2,000: number 75 becomes "quartz_75" and
            // number 76 "term76_word".
            const std::string text = i % 75 == 0 ? "quartz_" + n : "term" + n + "_word";
            Db->Execute("INSERT INTO description VALUES (" + n + ",'definition of term number " + n + "')");
            // A term shares its number with its description. Types run from 1 to 5, but 75 is a
            // multiple of 5, so each quartz term gets type 1.
            Db->Execute("INSERT INTO terms VALUES (" + n + ",'" + text + "'," + std::to_string(1 + i % 5) + "," + n + ",0)");
        }
        Db->Execute("COMMIT");
    }
};

void BM_WordNetLookup(benchmark::State& state) {
    // Static, so the table is filled once, outside the timing, and outlives the tree that uses its
    // pointer.
    static Dictionary dict;
    TTermTree tree(dict.Db.get());
    for (auto _ : state) {
        tree.Fill(QStringLiteral("quartz"), 0);
        benchmark::DoNotOptimize(tree.Root().Children.size());
    }
    state.counters["terms"] = static_cast<double>(tree.Root().Children.size());
}

}  // namespace

BENCHMARK_CAPTURE(BM_WorkbookXls, make_bench_200, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_WorkbookHtml, make_bench_200, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_WorkbookXls, kent_12, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_WorkbookHtml, kent_12, true)->Unit(benchmark::kMillisecond);
// Runs twice: with the first 20 remedy columns and with all of them.
BENCHMARK_CAPTURE(BM_PrintPdf, make_bench_200, false)->Arg(20)->Arg(0)->ArgName("selected")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PrintPdf, kent_12, true)->Arg(0)->ArgName("selected")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WordNetLookup)->Unit(benchmark::kMillisecond);

// Painting needs a GUI application; without a display it paints offscreen.
int main(int argc, char** argv) {
    // Qt reads this variable while the application object is constructed, so it must be set before
    // that. A platform already chosen by the user is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt is told of the program name only, which leaves the benchmark options in argv for
    // Initialize.
    int qtArgc = 1;
    QGuiApplication app(qtArgc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
