// galvtool export-grid and version: a desktop's analysis or family grid written as the program
// exports and prints it, and the version text of the About window.
#include <QGuiApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <cstdio>

#include "command.h"
#include "evaluate_setup.h"
#include "workspace/evaluation/grids.h"
#include "workspace/export/gridexport.h"
#include "workspace/print/gridprinter.h"
#include "workspace/print/gridwidths.h"
#include "workspace/types/version.h"

using namespace galvtool;

namespace {

// Painting the printout and measuring the columns' texts need a GUI application; without a display it
// works offscreen.
QCoreApplication* MakeApplication(int& argc, char** argv, const Args& a) {
    // Here a[0] is the command's name, unlike in RunExportGrid, whose arguments start with DIR.
    // Null means that this maker has no application for the command.
    if (a.empty() || a[0] != "export-grid") return nullptr;
    // Qt picks its platform plugin while the application object is constructed, so the variable
    // has to be set first. A value already in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    return new QGuiApplication(argc, argv);
}

// The initialiser runs for its side effect of registering the maker during static initialisation;
// the comma expression gives the constant its value.
const bool kMakerAdded = (applicationMakers().push_back(&MakeApplication), true);

int RunExportGrid(const Args& all) {
    if (all.size() < 5) throw UsageError{"expected DIR REPID CASEFILE OUT --grid analysis|family"};
    // OUT is no argument of the evaluation.
    Args a = all;
    // EvaluateCase expects options from index 3 on. DIR 1000 CASE OUT --grid family becomes DIR
    // 1000 CASE --grid family.
    a.erase(a.begin() + 3);
    const QString out = QString::fromStdString(all[3]);
    std::string grid, format = "xls";
    QString dp = QStringLiteral(",");
    EvaluatedCase run;
    // Handles the options EvaluateCase does not know. All three take a value, so one without a
    // following argument is refused at once and reported as unknown; otherwise ++i moves the
    // caller's index past the value.
    auto extra = [&](const Args& args, size_t& i) {
        if (i + 1 >= args.size()) return false;
        if (args[i] == "--grid") {
            grid = args[++i];
        } else if (args[i] == "--format") {
            format = args[++i];
        } else if (args[i] == "--decimal") {
            dp = QString::fromStdString(args[++i]);
        } else {
            return false;
        }
        return true;
    };
    if (const int r = EvaluateCase(a, run, extra)) return r;
    // These values are collected while EvaluateCase runs, so they can be checked only after it. A
    // missing --grid leaves grid blank and is caught here as well.
    if (grid != "analysis" && grid != "family") throw UsageError{"--grid takes analysis or family"};
    if (format != "xls" && format != "html" && format != "pdf") throw UsageError{"--format takes xls, html or pdf"};
    if (dp.size() != 1) throw UsageError{"--decimal takes one character"};
    const bool analysis = grid == "analysis";
    galv::TGridContent content;
    // Without a ranking a file is still written: the cleared analysis grid, or a family grid built
    // from no scores.
    if (run.outcome != galv::TEvalOutcome::Ranked)
        content = analysis ? galv::ClearedAnalysisGrid() : galv::FamilyGridContent({}, dp);
    else
        content = analysis ? galv::AnalysisGridContent(run.ev, run.desktop, run.catalogue, dp)
                           : galv::FamilyGridContent(run.ev.FFamilyScores, dp);
    galv::TShownGrid shown;
    // shown keeps only a pointer, so content must outlive it and the printing or export below.
    shown.Content = &content;
    shown.DecimalPoint = dp;
    shown.GradeColors = run.ws->FGeneralInfo.GradeColor;
    // The columns as the window shows them: auto-sized ones fitted to their texts in the grid's font.
    const QFont font = galv::GridFont();
    shown.Widths = galv::GridColumnWidths(content, font);
    shown.FontName = font.family();
    shown.FontSize = font.pointSize();
    int rows = 0, cols = 0;
    if (format == "pdf") {
        galv::TGridPrintout p;
        if (analysis) {
            // The printouts take a selection, columns for the analysis and rows for the family
            // grid. Listing every index prints the whole grid.
            std::vector<int> all;
            for (int c = 0; c < content.ColCount; ++c) all.push_back(c);
            p = galv::AnalysisPrintout(shown, all);
        } else {
            std::vector<int> all;
            for (int r = 0; r < content.RowCount; ++r) all.push_back(r);
            p = galv::FamilyPrintout(shown, all);
        }
        QPdfWriter pdf(out);
        // Page size, margins and resolution are set before painting starts, since the layout is
        // worked out from them.
        pdf.setPageSize(QPageSize(QPageSize::A4));
        pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
        pdf.setResolution(300);
        const int pages = galv::PaintGridPrintout(pdf, p);
        // No painted page is taken as a failure to write the file.
        if (pages == 0) {
            std::fprintf(stderr, "cannot write %s\n", all[3].c_str());
            return 1;
        }
        rows = static_cast<int>(p.Rows.size());
        cols = p.FixedCols + static_cast<int>(p.Cols.size());
    } else {
        galv::ExportGrid(shown, out, format == "xls" ? galv::TExportFormat::Xls : galv::TExportFormat::Html, analysis);
        // The counts stop at the sheet limits, so a larger grid is reported only up to them.
        rows = std::min(content.RowCount, galv::kSheetMaxRows);
        cols = std::min(content.ColCount, galv::kSheetMaxCols);
    }
    std::printf("%d\t%d\n", rows, cols);
    return 0;
}

int RunVersion(const Args&) {
    std::printf("%s\n", galv::ProgramVersionText().toUtf8().constData());
    return 0;
}

}  // namespace

GALV_COMMAND("export-grid",
             "DIR REPID CASEFILE OUT --grid analysis|family [--format xls|html|pdf] [--desktop N] [--equal-weights] "
             "[--no-polychrests] [--compensated] [--decimal SEP]",
             "evaluates a desktop as evaluate does and writes its analysis or family grid as the program exports "
             "(xls, html) or prints it (pdf: the whole grid on A4); prints ROWS<TAB>COLS written",
             RunExportGrid);
GALV_COMMAND("version", "", "the version text of the About window", RunVersion);
