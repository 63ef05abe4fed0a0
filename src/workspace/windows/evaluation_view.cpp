#include "workspace/windows/evaluation_view.h"

#include <QLocale>
#include <exception>

#include "workspace/core/desktop_workspace.h"
#include "workspace/core/evaluation_workspace.h"
#include "workspace/core/workspace.h"
#include "workspace/windows/grid_views.h"
#include "workspace/windows/prompt.h"
#include "workspace/windows/waitcursor.h"

namespace galv {

TEvaluationRunner::TEvaluationRunner(TWorkspace& ws) : FWs(ws), FDecimalPoint(QLocale().decimalPoint()) {}

void TEvaluationRunner::ResetRemedyScores() {
    FEvaluation.ResetRemedyScores(FWs.FMaxRemId, static_cast<int32_t>(FWs.FCategories.size()));
}

TEvaluationGrids TEvaluationRunner::Evaluate(TDesktop& desktop, const TEvalSwitches& switches) {
    TEvaluationGrids out;
    if (!FWs.FRepInfo) return out;  // the caller has shown the "no repertory" error
    TWaitCursor wait;
    QString failure;
    try {
        // Read afresh each time: the remedy list may have been reloaded since the last evaluation.
        FCatalogue = MakeEvalCatalogue(FWs);
        const TCompensationData compensation = MakeCompensationData(FWs);
        TEvalDesktop input = ToEvalDesktop(desktop);
        const TEvalInputs inputs = MakeEvalInputs(FWs, FCatalogue, &compensation, FFamilies, switches);
        try {
            out.Outcome = FEvaluation.EvaluateDesktop(input, inputs);
        } catch (...) {
            StoreEvalDesktop(input, desktop);  // what was looked up stays valid
            throw;
        }
        StoreEvalDesktop(input, desktop);
        switch (out.Outcome) {
            case TEvalOutcome::NoRubrics:
                return out;
            case TEvalOutcome::NothingLeft:
                // An earlier evaluation's analysis and families must not stand beside this result.
                out.Result = NoRemedyResultGrid();
                out.Analysis = ClearedAnalysisGrid();
                out.Families = FamilyGridContent({}, FDecimalPoint);
                break;
            case TEvalOutcome::Ranked:
                out.Result = ResultGridContent(FEvaluation, FCatalogue, FDecimalPoint);
                out.Analysis = AnalysisGridContent(FEvaluation, input, FCatalogue, FDecimalPoint);
                out.Families = FamilyGridContent(FEvaluation.FFamilyScores, FDecimalPoint);
                break;
        }
        out.ShowGrids = true;
        return out;
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
    } catch (...) {
        failure = QStringLiteral("Internal error");
    }
    // A half-made evaluation shows nothing: the grids are cleared rather than left with old results.
    out = TEvaluationGrids{};
    out.Failed = true;
    out.ShowGrids = true;
    out.Result = ClearedResultGrid(2);
    out.Analysis = ClearedAnalysisGrid();
    out.Families = FamilyGridContent({}, FDecimalPoint);
    Prompt().Error(failure);
    return out;
}

bool TEvaluationRunner::EvaluateInto(TDesktop& desktop, const TEvalSwitches& switches, TResultGridView* result,
                                     TAnalysisGridView* analysis, TFamilyGridView* families) {
    TEvaluationGrids grids = Evaluate(desktop, switches);
    if (result) result->SetCatalogue(&FCatalogue);
    if (analysis) {
        analysis->SetCatalogue(&FCatalogue);
        analysis->SetGradeColors(FWs.FGeneralInfo.GradeColor);
    }
    ShowEvaluationGrids(grids, result, analysis, families);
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
