/*
 * Gathers what an evaluation needs from the workspace and opens a program folder without a window.
 * Grade weights come from the settings object when there is one, otherwise from the repertory's
 * own settings. Several results refer back to the workspace or to the caller's objects instead of
 * standing alone, so those must outlive them.
 */
#include "workspace/core/evaluation_workspace.h"

#include <QDir>

#include "storage/base/codepage.h"
#include "workspace/core/workspace.h"
#include "workspace/repertory/remedies.h"
#include "workspace/repertory/repdb_databases.h"
#include "workspace/types/options.h"

namespace galv {

// Texts become cp1250 bytes, and the order is kept so that a position means the same remedy here
// as in the workspace.
TEvalCatalogue MakeEvalCatalogue(const TWorkspace& ws) {
    TEvalCatalogue c;
    c.MaxRemId = ws.FMaxRemId;
    c.Abbrevs.reserve(static_cast<size_t>(ws.FRemedyAbbrevs.size()));
    for (const QString& a : ws.FRemedyAbbrevs) c.Abbrevs.push_back(cp1250::fromUnicode(a));
    c.Names.reserve(static_cast<size_t>(ws.FRemedyNames.size()));
    for (const QString& n : ws.FRemedyNames) c.Names.push_back(cp1250::fromUnicode(n));
    c.PolychrestFlags = ws.FPolychrestFlags;
    return c;
}

TCompensationScale WorkspaceCompensationScale(const TWorkspace& ws) {
    if (!ws.FOptions) return ComputeCompensationScale(ws.FRepSettings.GradeWeight, ws.FRepSettings.MaxGrade);
    return ComputeCompensationScale(ws.FOptions->GradeWeight, ws.FOptions->MaxGrade);
}

std::function<void(TCategoryStatsRec&)> CategoryCoefficientsHook(const TWorkspace& ws) {
    // The workspace is captured by reference and the scale is worked out anew at each call, so
    // weights changed before a load take effect in it.
    return [&ws](TCategoryStatsRec& r) { ComputeCategoryCoefficients(r, WorkspaceCompensationScale(ws)); };
}

TOpenRepertoryResult OpenProgramFolder(TWorkspace& ws, const QString& folder, int repId) {
    ws.AppFolder = QDir(folder).absolutePath();
    // The settings object is made before the repertory opens, because the hook prefers its grade
    // weights when it exists.
    ws.FOptions = std::make_unique<TOptionsItem>();
    OpenWorkspaceDatabases(ws);
    LoadRemedyList(ws);
    TRepertoryHooks hooks;
    hooks.ComputeCategoryCoefficients = CategoryCoefficientsHook(ws);
    return OpenRepertory(ws, repId, hooks);
}

TCompensationData MakeCompensationData(TWorkspace& ws) {
    TCompensationData d;
    d.NotAllowed = !ws.FRepInfo || ws.FRepInfo->CompensationNotAllowed;
    d.Categories = ws.FCategories;
    d.Scale = WorkspaceCompensationScale(ws);
    d.RemCatStatsImage = ws.FGeneralInfo.RemCatStatsImage;
    d.RowLength = ws.FRemCatRowLength;
    // Each look-up runs on the shared ReadQuery, so the evaluation must not be started while
    // another reading from it is under way.
    d.RubricCategory = [&ws](int32_t symId, const std::string& name) {
        return GetRubricCategory(ws.ReadQuery, symId, name);
    };
    return d;
}

void LoadFamilyIndex(TWorkspace& ws, TFamilyIndex& index) {
    std::vector<TFamilyRow> rows;
    std::vector<TFamilyRemedyRow> remedies;
    LoadFamilyRows(ws.BaseQuery, rows, remedies);
    index.Build(rows, remedies, ws.FAbbrevRank);
}

TEvalInputs MakeEvalInputs(const TWorkspace& ws, const TEvalCatalogue& catalogue, const TCompensationData* compensation,
                           const IFamilySource* families, const TEvalSwitches& switches) {
    TEvalInputs in;
    // Only the address is kept: the catalogue must stay in place until the evaluation is done.
    in.Catalogue = &catalogue;
    in.GradeWeight = ws.FOptions ? ws.FOptions->GradeWeight : ws.FRepSettings.GradeWeight;
    in.Switches = switches;
    in.Compensation = compensation;
    in.RubricSortMode = ws.FGeneralInfo.RubricSortMode;
    in.Families = families;
    return in;
}

}  // namespace galv
