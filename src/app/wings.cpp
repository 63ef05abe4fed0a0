// The main window's doors to the other wings: the materia medica browser as the main window makes and
// asks it (the catalogue, polychrests and search data of the open repertory, the prompt and file
// dialogs), and the patient manager with the case hand-over between the two windows.
#include "app/wings.h"

#include "materia_medica/ui/mainmmform.h"
#include "patients/core/patdata.h"
#include "patients/ui/objectviewers.h"
#include "patients/ui/patmanform.h"
#include "patients/ui/patreports_wiring.h"
#include "storage/base/codepage.h"
#include "storage/gui/windowplace.h"
#include "toolkit/filedialog.h"
#include "toolkit/prompt.h"
#include "workspace/desktop/desktops.h"
#include "workspace/types/options.h"
#include "workspace/windows/mainform.h"

namespace galv {

namespace {

mm::TMainMMForm* createMMBrowser(TMainForm& f) {
    TWorkspace& ws = f.Workspace();
    mm::TMMBrowserHooks hooks;
    hooks.IsPolychrest = [&ws](int remId) { return ws.IsPolychrest(remId); };
    hooks.Catalogue = [&ws](const std::string& upper) {
        const QString key = cp1250::toUnicode(upper);
        for (int i = 1; i < ws.FRemedyAbbrevs.size(); ++i)
            if (ws.FRemedyAbbrevs[i].compare(key, Qt::CaseInsensitive) == 0) return i;
        return -1;
    };
    hooks.CatalogueAbbrev = [&ws](int remId) {
        return remId >= 1 && remId < ws.FRemedyAbbrevs.size() ? cp1250::fromUnicode(ws.FRemedyAbbrevs[remId])
                                                              : std::string();
    };
    // The search data of the repertory open now, never one kept from a closed repertory.
    hooks.QueryData = [&f]() -> TQueryData* { return f.CurrentQueryData(); };
    hooks.ShowError = [](const QString& text) { Prompt().Error(text); };
    hooks.ShowInfo = [](const QString& text) { Prompt().Information(text); };
    hooks.ChooseResultsFile = [&f](QString& name, bool save) {
        TFileDialogRequest r;
        r.Save = save;
        r.Filter = QStringLiteral("Galvorine search results|*.gvs");
        r.DefaultSuffix = QStringLiteral("gvs");
        name = FileDialog().Choose(f.MainMMForm, r);
        return !name.isEmpty();
    };
    hooks.MemoFont = [&ws] {
        mm::TMMMemoFont font;
        if (const TOptionsItem* o = ws.FOptions.get()) font = {o->MMFontName, o->MMFontSize, o->MMFixedPitchFontsOnly};
        return font;
    };
    return new mm::TMainMMForm(ws.AppFolder, std::move(hooks), &f);
}

TPatManForm* createPatientManager(TMainForm& f) {
    auto* patMan = new TPatManForm(f.Workspace().AppFolder, &f);
    new TPatientReportsWiring(*patMan);  // owned by the patient window
    TDesktopHooks& hooks = f.Desktops().Hooks;
    hooks.IsPatientCaseFile = [&f](const QString& file) { return f.PatManForm->PatData().IsHandOverFile(file); };
    hooks.StorePatientCase = [&f](const QString& file, const std::string& bytes, TCaseSaveKind kind) {
        const auto request = kind == TCaseSaveKind::Autosave ? TCaseStoreRequest::Autosave : TCaseStoreRequest::UserSave;
        switch (f.PatManForm->PatData().StorePatientCase(file, bytes, request)) {
            case TCaseStoreResult::Stored: return TPatientCaseResult::Stored;
            case TCaseStoreResult::Deferred: return TPatientCaseResult::Deferred;
            case TCaseStoreResult::Refused: break;
        }
        return TPatientCaseResult::Refused;
    };
    // A case stored with a diagnosis replaces the current one only after its save question, which
    // comes before the stored case is written out (the current case may be saved to that name).
    patMan->ObjectViewers().AskSaveCase = [&f] { return f.AskSaveCase(); };
    patMan->ObjectViewers().OpenCase = [&f](const QString& file) { return f.OpenStoredCase(file); };
    patMan->Hooks.CaseFileName = [&f] { return f.Workspace().FCaseFileName; };
    patMan->Hooks.SaveCaseCopy = [&f](const QString& file) { return f.SaveCaseCopy(file); };
    return patMan;
}

}  // namespace

void InstallProgramWings() {
    TMainFormWings wings;
    wings.CreateMMBrowser = createMMBrowser;
    wings.ShowMMBrowser = [](TMainForm& f) {
        // The showing steps (the packs, the remembered place) belong to the browser coming up; a
        // browser on the screen or on the taskbar only comes forward, where the user left it.
        if (!f.MainMMForm->isVisible()) f.MainMMForm->FormShow();
        BringForward(f.MainMMForm);
    };
    wings.HasMMText = [](TMainForm& f, int remId) { return f.MainMMForm->HasMMText(remId); };
    wings.DisplayRemMM = [](TMainForm& f, int remId) {
        if (!f.MainMMForm->HasMMText(remId)) return;
        f.MainMMForm->ShowRemedy(remId);
        BringForward(f.MainMMForm);
    };
    wings.CreatePatientManager = createPatientManager;
    wings.ShowPatientManager = [](TMainForm& f) { f.PatManForm->ShowFromMainWindow(); };
    wings.ConfirmPatientEdits = [](TMainForm& f) { return f.PatManForm->ConfirmPendingEdits(); };
    SetMainFormWings(std::move(wings));
}

}  // namespace galv
