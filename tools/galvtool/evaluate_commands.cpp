// galvtool evaluate: the evaluation of the program on one desktop of a case file.
#include <QDir>
#include <QFileInfo>
#include <cstdio>
#include <memory>

#include "ground/messages/messages.h"
#include "command.h"
#include "evaluate_setup.h"
#include "repfolder.h"
#include "storage/base/codepage.h"
#include "workspace/core/desktop_workspace.h"
#include "workspace/core/evaluation_workspace.h"
#include "workspace/core/workspace.h"
#include "workspace/evaluation/grids.h"
#include "workspace/repertory/remedies.h"
#include "workspace/repertory/repdb_databases.h"
#include "workspace/repertory/repertory_open.h"

using namespace galvtool;

// Evaluates one desktop of a case file and prints its remedy and family rankings. EvaluateCase
// parses the arguments, opens the program folder, loads the case and leaves the result in an
// EvaluatedCase, which RunEvaluate turns into tab-separated rows. Other commands can call
// EvaluateCase too and pass a handler for their own options. Bad arguments throw UsageError, while
// failures on the folder or the case return 1 after which the caller should just pass the code on.
int galvtool::EvaluateCase(const Args& a, EvaluatedCase& out, const std::function<bool(const Args&, size_t&)>& extra) {
    if (a.size() < 3) throw UsageError{"expected DIR REPID CASEFILE"};
    int repId = 0;
    try {
        repId = std::stoi(a[1]);
    } catch (...) {
        throw UsageError{"REPID must be a number"};
    }
    int desktopIndex = -1;
    galv::TEvalSwitches sw;
    for (size_t i = 3; i < a.size(); ++i) {
        if (a[i] == "--desktop" && i + 1 < a.size()) {
            try {
                desktopIndex = std::stoi(a[++i]);
            } catch (...) {
                throw UsageError{"--desktop takes a number"};
            }
        } else if (a[i] == "--equal-weights") {
            sw.UseGradeWeights = false;
        } else if (a[i] == "--no-polychrests") {
            sw.FilterPolychrests = true;
        } else if (a[i] == "--compensated") {
            sw.Compensated = true;
        } else if (!extra || !extra(a, i)) {
            // The handler sees only what the branches above did not take, so it cannot override a
            // shared option. A trailing --desktop without a value also lands here and ends as an
            // unknown option unless the handler accepts it.
            throw UsageError{"unknown option " + a[i]};
        }
    }

    galv::TWorkspace& ws = *out.ws;
    if (!OpenFolderWorkspace(ws, QString::fromStdString(a[0]), repId)) return 1;

    galv::TWorkspaceDesktopRepertory rep(ws);
    galv::TDesktops desktops(rep, ws.FGeneralInfo, ws.FCaseFileName, ws.FCaseModified);
    desktops.AppFolder = ws.AppFolder;
    // Both hooks are set before LoadCaseFile so that they are in place while the case is read. The
    // second one captures sw by reference, and sw goes to MakeEvalInputs only after loading, so a
    // --compensated given on the command line can still be switched off by the load.
    desktops.Hooks.ShowError = [](const QString& text) { std::fprintf(stderr, "%s\n", text.toUtf8().constData()); };
    // A case read with decoding errors (unknown remedies, a cut-off file) is evaluated all the same, as
    // the window does, and uncompensated as the window's raised button leaves it.
    desktops.Hooks.RaiseCompensationButton = [&sw] { sw.Compensated = false; };
    const QString caseFile = QString::fromStdString(a[2]);
    if (!QFileInfo(caseFile).isFile()) {
        std::fprintf(stderr, "no case file %s\n", a[2].c_str());
        return 1;
    }
    if (!desktops.LoadCaseFile(caseFile, nullptr, false, false)) return 1;
    // A negative index means no desktop was chosen, and the case's current one is used. The upper
    // bound can be checked only now, since the count comes from the loaded case: with 3 desktops,
    // 2 is the last valid index and 3 is refused.
    if (desktopIndex < 0) desktopIndex = desktops.CurrentIndex();
    if (desktopIndex >= desktops.Count()) throw UsageError{"the case has " + std::to_string(desktops.Count()) + " desktops"};
    galv::TDesktop& desktop = *desktops.Desktop(desktopIndex);

    out.catalogue = galv::MakeEvalCatalogue(ws);
    const galv::TCompensationData compensation = galv::MakeCompensationData(ws);
    galv::TFamilyIndex families;
    galv::LoadFamilyIndex(ws, families);
    out.desktop = galv::ToEvalDesktop(desktop);
    // The evaluation works on out.desktop, the converted form of the loaded desktop.
    // StoreEvalDesktop then carries that form back into the TDesktop, so it has to follow the
    // evaluation.
    out.outcome = out.ev.EvaluateDesktop(out.desktop, galv::MakeEvalInputs(ws, out.catalogue, &compensation, &families, sw));
    galv::StoreEvalDesktop(out.desktop, desktop);
    out.desktopIndex = desktopIndex;
    return 0;
}

namespace {

int RunEvaluate(const Args& a) {
    EvaluatedCase run;
    // A nonzero code means the reason has already been printed, so it is returned without another
    // message.
    if (const int rc = EvaluateCase(a, run)) return rc;
    const galv::TEvaluation& ev = run.ev;
    const galv::TEvalCatalogue& catalogue = run.catalogue;
    // A desktop without rubrics and one with no remedies left both count as a successful run with
    // exit code 0. They differ in the stream: the first message goes to stderr, the second to
    // stdout.
    if (run.outcome == galv::TEvalOutcome::NoRubrics) {
        std::fprintf(stderr, "desktop %d has no rubrics\n", run.desktopIndex);
        return 0;
    }
    if (run.outcome == galv::TEvalOutcome::NothingLeft) {
        std::printf("%s\n", galv::Msg(galv::MsgId::EvalNoRemedies).toUtf8().constData());
        return 0;
    }
    const QString dp = QStringLiteral(".");
    const galv::TGridContent result = galv::ResultGridContent(ev, catalogue, dp);
    // Row 0 is left out, and the row number doubles as the rank: a RowCount of 4 prints ranks 1 to
    // 3.
    for (int row = 1; row < result.RowCount; ++row)
        std::printf("%d\t%s\t%s\t%d\n", row, result.Cell(row, 0).Text.toUtf8().constData(),
                    result.Cell(row, 1).Text.toUtf8().constData(), result.Cell(row, 2).ProgressValue);
    std::printf("\n");
    const galv::TGridContent fam = galv::FamilyGridContent(ev.FFamilyScores, dp);
    // The bound is the number of family scores and not the grid's RowCount, so with no scores
    // nothing follows the empty line.
    for (int row = 1; row <= static_cast<int>(ev.FFamilyScores.size()); ++row)
        std::printf("%d\t%s\t%s\t%d\n", row, fam.Cell(row, 0).Text.toUtf8().constData(),
                    fam.Cell(row, 1).Text.toUtf8().constData(), fam.Cell(row, 2).ProgressValue);
    return 0;
}

}  // namespace

GALV_COMMAND("evaluate", "DIR REPID CASEFILE [--desktop N] [--equal-weights] [--no-polychrests] [--compensated]",
             "evaluates desktop N (0 the basic one; default the case's current) of a case file on repertory REPID "
             "of program folder DIR: the ranking (rank, abbreviation, score, percent), an empty line, then the "
             "family ranking (rank, family with its count, value, percent). A case read with decoding errors (unknown "
             "remedies, a cut-off file) is ranked after the warning on stderr, uncompensated as the window leaves it",
             RunEvaluate);
