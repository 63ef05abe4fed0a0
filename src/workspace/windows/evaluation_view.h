#pragma once
// Runs the evaluation of a desktop for the main window (hourglass meanwhile, internal errors shown
// through the prompt) and shows the result, analysis and family grids that come of it.
#include <QString>

#include "workspace/core/evaluation_run.h"

namespace galv {

class TDesktop;
class TWorkspace;
class TResultGridView;
class TAnalysisGridView;
class TFamilyGridView;

class TEvaluationRunner {
public:
    // The decimal separator of the score texts is the locale's.
    explicit TEvaluationRunner(TWorkspace& ws);

    // The families of the family analysis (TFamilyForm::Families()); null: none. Not owned.
    void SetFamilies(const IFamilySource* families) { FRun.SetFamilies(families); }
    void SetDecimalPoint(const QString& point);

    // EvaluateDesktop after CheckRepertoryOpen: nothing when no repertory is open (ShowGrids false).
    // When nothing survives, the result grid shows the message and the analysis and family grids
    // come empty. An internal error ("Internal sort error", "Families evaluation internal error.")
    // is shown through the prompt and gives three cleared grids (Failed).
    TEvaluationGrids Evaluate(TDesktop& desktop, const TEvalSwitches& switches);
    // The same, shown in the views (any may be null); the views' hints read Catalogue() and the
    // analysis grid takes the workspace's grade colours. Returns ShowGrids.
    bool EvaluateInto(TDesktop& desktop, const TEvalSwitches& switches, TResultGridView* result,
                      TAnalysisGridView* analysis, TFamilyGridView* families);

    // The scores of the last evaluation (FRemedyScores, FFamilyScores, FPopupRemedy, FRubricOrder).
    TEvaluation& Evaluation() { return FRun.Evaluation(); }
    const TEvaluation& Evaluation() const { return FRun.Evaluation(); }
    // The catalogue the last evaluation read; it stays at this address.
    const TEvalCatalogue& Catalogue() const { return FRun.Catalogue(); }
    // ResetRemedyScores after a repertory was opened.
    void ResetRemedyScores() { FRun.ResetRemedyScores(); }

private:
    TWorkspace& FWs;
    TEvaluationRun FRun;
    QString FDecimalPoint;
};

// Puts an evaluation's contents into the views (null views skipped); nothing when ShowGrids is false.
void ShowEvaluationGrids(TEvaluationGrids& grids, TResultGridView* result, TAnalysisGridView* analysis,
                         TFamilyGridView* families);

}  // namespace galv
