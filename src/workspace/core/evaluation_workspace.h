#pragma once
// The evaluation's view of the workspace: the remedy catalogue, the grade weights and switches, the
// category statistics of the open repertory, and the families of the base database.
#include <functional>

#include <QString>

#include "workspace/evaluation/compensation.h"
#include "workspace/evaluation/evaluation.h"
#include "workspace/evaluation/families.h"
#include "workspace/repertory/repertory_open.h"

namespace galv {

class TWorkspace;

// FRemedyAbbrevs, FRemedyNames and FPolychrestFlags as the evaluation reads them.
TEvalCatalogue MakeEvalCatalogue(const TWorkspace& ws);
// The grade weights of the settings object, scaled for the compensation curves.
TCompensationScale WorkspaceCompensationScale(const TWorkspace& ws);
// The hook that computes a category's coefficients while the repertory's statistics load, from the
// grade weights in force at that moment.
std::function<void(TCategoryStatsRec&)> CategoryCoefficientsHook(const TWorkspace& ws);
// A program folder's workspace as the program sets it up at start, without a window: its databases, the
// remedy catalogue and repertory repId, with the category coefficients computed as above.
TOpenRepertoryResult OpenProgramFolder(TWorkspace& ws, const QString& folder, int repId);
// The open repertory's statistics (the image stays the workspace's) and its category look-up on ReadQuery.
TCompensationData MakeCompensationData(TWorkspace& ws);
// The families of base.db3 (BaseQuery), ordered as the remedy catalogue's abbreviation ranks.
void LoadFamilyIndex(TWorkspace& ws, TFamilyIndex& index);
// Grade weights, rubric sort mode and CompensationNotAllowed of the workspace with the given switches.
TEvalInputs MakeEvalInputs(const TWorkspace& ws, const TEvalCatalogue& catalogue, const TCompensationData* compensation,
                           const IFamilySource* families, const TEvalSwitches& switches);

}  // namespace galv
