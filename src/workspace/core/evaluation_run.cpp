#include "workspace/core/evaluation_run.h"

#include "workspace/core/desktop_workspace.h"
#include "workspace/core/evaluation_workspace.h"
#include "workspace/core/workspace.h"

namespace galv {

TEvaluationRun::TEvaluationRun(TWorkspace& ws) : FWs(ws) {}

void TEvaluationRun::ResetRemedyScores() {
    FEvaluation.ResetRemedyScores(FWs.FMaxRemId, static_cast<int32_t>(FWs.FCategories.size()));
}

void TEvaluationRun::RefreshCatalogue() {
    // Equal lists that still share the workspace's data compare at once; a reloaded catalogue is read anew.
    if (FMaxRemIdSeen == FWs.FMaxRemId && FAbbrevsSeen == FWs.FRemedyAbbrevs && FNamesSeen == FWs.FRemedyNames &&
        FPolychrestsSeen == FWs.FPolychrestFlags)
        return;
    FCatalogue = MakeEvalCatalogue(FWs);
    FAbbrevsSeen = FWs.FRemedyAbbrevs;
    FNamesSeen = FWs.FRemedyNames;
    FPolychrestsSeen = FWs.FPolychrestFlags;
    FMaxRemIdSeen = FWs.FMaxRemId;
}

TEvaluationGrids TEvaluationRun::Evaluate(TDesktop& desktop, const TEvalSwitches& switches) {
    TEvaluationGrids out;
    RefreshCatalogue();
    const TCompensationData compensation = MakeCompensationData(FWs);
    TEvalDesktop input = ToEvalDesktop(desktop);
    const TEvalInputs inputs = MakeEvalInputs(FWs, FCatalogue, &compensation, FFamilies, switches);
    // Only the compensated evaluation looks categories and statistics up; otherwise the desktop
    // stays as it was, and walking a large desktop twice is not free.
    try {
        out.Outcome = FEvaluation.EvaluateDesktop(input, inputs);
    } catch (...) {
        if (switches.Compensated) StoreEvalDesktop(input, desktop);  // what was looked up stays valid
        throw;
    }
    if (switches.Compensated) StoreEvalDesktop(input, desktop);
    switch (out.Outcome) {
        case TEvalOutcome::NoRubrics:
            return out;
        case TEvalOutcome::NothingLeft:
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
}

TEvaluationGrids ClearedEvaluationGrids(const QString& decimalPoint) {
    TEvaluationGrids out;
    out.ShowGrids = true;
    out.Result = ClearedResultGrid(2);
    out.Analysis = ClearedAnalysisGrid();
    out.Families = FamilyGridContent({}, decimalPoint);
    return out;
}

}  // namespace galv
