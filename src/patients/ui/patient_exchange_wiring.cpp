/*
 * Fills the patient window's export, import and search hooks and moves that window to a result
 * chosen in the search. The hooks keep plain pointers to the three windows, so these must live as
 * long as a hook can run.
 */
#include "patients/ui/patient_exchange_wiring.h"

#include "ground/messages/messages.h"
#include "patients/core/exchange.h"
#include "patients/core/patsearch.h"
#include "patients/ui/filechooser.h"
#include "patients/ui/loginform.h"
#include "patients/ui/patmanform.h"
#include "storage/base/codepage.h"
#include "toolkit/dialogowner.h"
#include "patients/ui/exportdataform.h"
#include "patients/ui/searchpmsform.h"
#include "storage/gui/windowplace.h"
#include "toolkit/waitcursor.h"

namespace galv {

void WirePatientExchange(TPatManForm& patMan, TExportDataForm& exportForm, TSearchPMSForm& searchForm) {
    TPatManForm* pm = &patMan;
    TExportDataForm* ex = &exportForm;
    TSearchPMSForm* sf = &searchForm;

    pm->Hooks.Export = [pm, ex] { ex->ShowExport(pm->PatData(), pm->SelectedPersonId(), DialogOwner(pm)); };
    pm->Hooks.Import = [pm] {
        const QString file = PatFileChooser().OpenFile(pm, Msg(MsgId::ExcFilterImport), QStringLiteral("pms"));
        // False tells the caller that nothing was chosen. True means the import came to its end;
        // an exception from it passes through to the caller.
        if (file.isEmpty()) return false;
        TWaitCursor wait;
        TPatExchange exchange(pm->PatData());
        exchange.PasswordSource = [pm](QString& password) {
            // The user types: the ordinary cursor while the dialog is up.
            QGuiApplication::setOverrideCursor(Qt::ArrowCursor);
            const bool given = AskImportPassword(DialogOwner(pm), password);
            QGuiApplication::restoreOverrideCursor();
            return given;
        };
        exchange.ImportPatients(file);
        return true;
    };
    pm->Hooks.Search = [pm, sf] {
        // The person is handed over as a function, so each call reads the grid's row at that
        // moment.
        sf->SetData(&pm->PatData(), [pm] { return pm->SelectedPersonId(); });
        BringForward(sf);
    };
    QObject::connect(sf, &TSearchPMSForm::ResultChosen, pm,
                     [pm](const TSearchResultRec& hit, const TCondition& condition) {
                         // The condition is copied into the matcher, which can then outlive the
                         // signal's arguments.
                         const auto match = [condition](const QString& text) {
                             return patsearch::MatchCondition(condition, cp1250::fromUnicode(text));
                         };
                         pm->GotoSearchResult(hit.PersId, hit.StateId, match, hit.TreatmentId, hit.StateResId);
                     });
    // Comes last, when all three hooks are set.
    pm->UpdateHookCommands();
}

}  // namespace galv
