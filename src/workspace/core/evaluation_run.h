#pragma once
// One evaluation of a desktop as the main window runs it: the workspace's catalogue, grade weights,
// category statistics and families with the switches of the result page, and the contents of the
// result, analysis and family grids that come of it.
#include <QString>
#include <QStringList>
#include <string>

#include "workspace/evaluation/evaluation.h"
#include "workspace/evaluation/grids.h"

namespace galv {

class TDesktop;
class TWorkspace;

// What an evaluation gives the grids. ShowGrids false: nothing was evaluated (the desktop has no
// rubric), and the grids stay as they are.
struct TEvaluationGrids {
    TEvalOutcome Outcome = TEvalOutcome::NoRubrics;
    bool ShowGrids = false;
    bool Failed = false;  // an internal error was reported; the grids come cleared
    TGridContent Result;
    TGridContent Analysis;
    TGridContent Families;
};

class TEvaluationRun {
public:
    explicit TEvaluationRun(TWorkspace& ws);

    // The families of the family analysis; null: none. Not owned.
    void SetFamilies(const IFamilySource* families) { FFamilies = families; }
    void SetDecimalPoint(const QString& point) { FDecimalPoint = point; }

    // Ranks the desktop's remedies, keeps what the compensated evaluation looked up on its nodes, and
    // makes the three grids' contents. When nothing survives, the result grid shows the message and
    // the analysis and family grids come empty: an earlier evaluation must not stand beside this one.
    // Internal errors (EEvaluation) are thrown.
    TEvaluationGrids Evaluate(TDesktop& desktop, const TEvalSwitches& switches);

    TEvaluation& Evaluation() { return FEvaluation; }
    const TEvaluation& Evaluation() const { return FEvaluation; }
    // The catalogue the last evaluation read; it stays at this address.
    const TEvalCatalogue& Catalogue() const { return FCatalogue; }
    void ResetRemedyScores();

private:
    void RefreshCatalogue();

    TWorkspace& FWs;
    const IFamilySource* FFamilies = nullptr;
    QString FDecimalPoint = QStringLiteral(",");
    TEvalCatalogue FCatalogue;
    // The catalogue lists FCatalogue was made from; they share the workspace's data while unchanged.
    QStringList FAbbrevsSeen, FNamesSeen;
    std::string FPolychrestsSeen;
    int FMaxRemIdSeen = -1;
    TEvaluation FEvaluation;
};

// Three cleared grids: what a failed evaluation leaves.
TEvaluationGrids ClearedEvaluationGrids(const QString& decimalPoint);

}  // namespace galv
