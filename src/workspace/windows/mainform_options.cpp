// "Nastavenie...": the options dialog and what its OK changes in the running workspace.
#include <QAbstractItemView>
#include <QTreeView>

#include "ground/messages/messages.h"
#include "workspace/core/options_settings.h"
#include "workspace/types/options.h"
#include "workspace/windows/mainform.h"
#include "toolkit/modal.h"
#include "workspace/windows/optionsform.h"
#include "toolkit/waitcursor.h"

namespace galv {

void TMainForm::Nastavenie1Click() {
    if (!ws_.FOptions) return;
    TOptionsItem& o = *ws_.FOptions;
    TOptionsForm dialog(ws_, this);
    const bool showGrades = o.ShowRemedyGrades;
    dialog.LoadFromOptions(o);
    ExecModal(dialog);
    if (!dialog.GetResult()) return;
    dialog.SaveToOptions(o);
    ws_.FGeneralInfo.AutoWeightModel = o.AutoWeightModel;
    {
        // Every working copy becomes the open repertory's again, whichever repertory the dialog showed
        // last; the category statistics follow its compensation level.
        TWaitCursor wait;
        if (CheckRepertoryOpen()) ApplyOpenRepertorySettings(ws_);
    }
    if (o.ShowRemedyGrades != showGrades) ReloadRepTree();
    if (o.DefaultSortMethod != ws_.FGeneralInfo.RemedySortMode) {
        if (o.DefaultSortMethod == 1) SortWeightMenuItemClick(); else SortNameMenuItemClick();
    }
    if (o.DefaultRubricSortMethod != ws_.FGeneralInfo.RubricSortMode) {
        if (o.DefaultRubricSortMethod == 1) RSortWeightMenuItemClick(); else RSortNameMenuItemClick();
    }
    SetButtonDown(act(o.EvaluationMethod != 0 ? "EqualWeightsButton" : "WeightButton"), true);
    if (o.ShowRemedyCount != ws_.FGeneralInfo.ShowRemedyCount) {
        ws_.FGeneralInfo.ShowRemedyCount = o.ShowRemedyCount;
        act("DisplayNumberOfRemediesMenuItem")->setChecked(o.ShowRemedyCount);
        if (ListSymptomTree) ListSymptomTree->viewport()->update();
        if (RepTree) RepTree->viewport()->update();
        for (QAbstractItemView* v : TreePanel->findChildren<QAbstractItemView*>()) v->viewport()->update();
    }
}

}  // namespace galv
