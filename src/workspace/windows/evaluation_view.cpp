/*
 * Runs a desktop's evaluation under the hourglass and hands the resulting grids to the views.
 * Evaluate turns an exception into cleared grids and an error message; EvaluateInto gives the
 * views their catalogue and grade colours before ShowEvaluationGrids moves the contents in. The
 * decimal point has to reach both the run and the cleared grids.
 */
#include "workspace/windows/evaluation_view.h"

#include <QLocale>
#include <exception>

#include "ground/messages/messages.h"
#include "workspace/core/workspace.h"
#include "workspace/windows/grid_views.h"
#include "toolkit/prompt.h"
#include "toolkit/waitcursor.h"

namespace galv {

TEvaluationRunner::TEvaluationRunner(TWorkspace& ws) : FWs(ws), FRun(ws) { SetDecimalPoint(QLocale().decimalPoint()); }

void TEvaluationRunner::SetDecimalPoint(const QString& point) {
    FDecimalPoint = point;
    // The runner's own copy goes into the cleared grids, the run's copy into the results; setting
    // both here keeps them alike.
    FRun.SetDecimalPoint(point);
}

TEvaluationGrids TEvaluationRunner::Evaluate(TDesktop& desktop, const TEvalSwitches& switches) {
    if (!FWs.FRepInfo) return {};  // the caller has shown the "no repertory" error
    QString failure;
    {
        // The hourglass ends with this block, so the error message below comes up after it is
        // gone.
        TWaitCursor wait;
        try {
            return FRun.Evaluate(desktop, switches);
        } catch (const std::exception& e) {
            failure = QString::fromUtf8(e.what());
        } catch (...) {
            failure = Msg(MsgId::UiUnknownError);
        }
    }
    // A half-made evaluation shows nothing: the grids are cleared rather than left with old results.
    TEvaluationGrids out = ClearedEvaluationGrids(FDecimalPoint);
    out.Failed = true;
    Prompt().Error(failure);
    return out;
}

bool TEvaluationRunner::EvaluateInto(TDesktop& desktop, const TEvalSwitches& switches, TResultGridView* result,
                                     TAnalysisGridView* analysis, TFamilyGridView* families) {
    TEvaluationGrids grids = Evaluate(desktop, switches);
    if (result) result->SetCatalogue(&Catalogue());
    if (analysis) {
        analysis->SetCatalogue(&Catalogue());
        analysis->SetGradeColors(FWs.FGeneralInfo.GradeColor);
    }
    ShowEvaluationGrids(grids, result, analysis, families);
    // Only the three contents were moved out, so the flag can still be read.
    return grids.ShowGrids;
}

void ShowEvaluationGrids(TEvaluationGrids& grids, TResultGridView* result, TAnalysisGridView* analysis,
                         TFamilyGridView* families) {
    if (!grids.ShowGrids) return;
    if (result) result->SetContent(std::move(grids.Result));
    if (analysis) analysis->SetContent(std::move(grids.Analysis));
    if (families) families->SetContent(std::move(grids.Families));
}

}  // namespace galv
