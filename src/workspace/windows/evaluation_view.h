#pragma once
// Runs the evaluation of a desktop for the main window: the catalogue, grade weights, category
// statistics and families of the workspace with the switches of the result page, and the contents
// of the result, analysis and family grids that come of it.
#include <QString>

#include "workspace/evaluation/evaluation.h"
#include "workspace/evaluation/grids.h"

namespace galv {

class TDesktop;
class TWorkspace;
class TResultGridView;
class TAnalysisGridView;
class TFamilyGridView;

// What an evaluation gives the grids. Nothing is to be shown (ShowGrids false) when no repertory is
// open or the desktop has no rubric: the grids then stay as they are.
struct TEvaluationGrids {
    TEvalOutcome Outcome = TEvalOutcome::NoRubrics;
    bool ShowGrids = false;
    bool Failed = false;  // an internal error was reported; the grids are to be cleared
    TGridContent Result;
    TGridContent Analysis;
    TGridContent Families;
};

class TEvaluationRunner {
public:
    explicit TEvaluationRunner(TWorkspace& ws);

    // The families of the family analysis (the families window's index); null: none. Not owned.
    void SetFamilies(const IFamilySource* families) { FFamilies = families; }
    // The decimal separator of the score texts; the locale's by default.
    void SetDecimalPoint(const QString& point) { FDecimalPoint = point; }

    // EvaluateDesktop: ranks the desktop's remedies (hourglass meanwhile), keeps the looked-up
    // categories and statistics on its nodes, and makes the three grids' contents. When nothing
    // survives, the result grid shows the message and the analysis and family grids come empty.
    // An internal error ("Internal sort error", "Families evaluation internal error.") is shown
    // through the prompt and gives three cleared grids.
    TEvaluationGrids Evaluate(TDesktop& desktop, const TEvalSwitches& switches);
    // The same, shown in the views (any of them may be null). Returns the outcome's ShowGrids.
    bool EvaluateInto(TDesktop& desktop, const TEvalSwitches& switches, TResultGridView* result,
                      TAnalysisGridView* analysis, TFamilyGridView* families);

    // The scores of the last evaluation (FRemedyScores, FFamilyScores, FPopupRemedy).
    TEvaluation& Evaluation() { return FEvaluation; }
    const TEvaluation& Evaluation() const { return FEvaluation; }
    // The catalogue the last evaluation read; the grids' hints read it. It stays at this address.
    const TEvalCatalogue& Catalogue() const { return FCatalogue; }
    // ResetRemedyScores after a repertory was opened: one empty record per remedy number.
    void ResetRemedyScores();

private:
    TWorkspace& FWs;
    const IFamilySource* FFamilies = nullptr;
    QString FDecimalPoint;
    TEvalCatalogue FCatalogue;
    TEvaluation FEvaluation;
};

// Puts an evaluation's contents into the views (null views skipped); nothing when ShowGrids is false.
void ShowEvaluationGrids(TEvaluationGrids& grids, TResultGridView* result, TAnalysisGridView* analysis,
                         TFamilyGridView* families);

}  // namespace galv
