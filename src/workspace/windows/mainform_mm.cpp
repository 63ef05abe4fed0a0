// The materia medica browser as the main window makes and asks it: the catalogue, polychrests and search
// data of the open repertory, the prompt and file dialogs.
#include <QDir>

#include "materia_medica/ui/mainmmform.h"
#include "storage/base/codepage.h"
#include "workspace/search/wordsearch.h"
#include "workspace/types/options.h"
#include "toolkit/filedialog.h"
#include "workspace/windows/mainform.h"
#include "toolkit/prompt.h"
#include "toolkit/waitcursor.h"

namespace galv {

// Builds the materia medica browser with a set of callbacks and shows remedy texts in it. The
// callbacks hold the main window and read its workspace when called, so they follow later changes
// of the catalogue or options. CreateMMBrowser only returns the new browser; HasMMText and
// DisplayRemMM store it in MainMMForm on first need and reuse it afterwards.
mm::TMainMMForm* TMainForm::CreateMMBrowser() {
    mm::TMMBrowserHooks hooks;
    hooks.IsPolychrest = [this](int remId) { return ws_.IsPolychrest(remId); };
    hooks.Catalogue = [this](const std::string& upper) {
        const QString key = cp1250::toUnicode(upper);
        // Index 0 is skipped, so a match gives an id from 1 up; with duplicate abbreviations the
        // lowest id wins.
        for (int i = 1; i < ws_.FRemedyAbbrevs.size(); ++i)
            if (ws_.FRemedyAbbrevs[i].compare(key, Qt::CaseInsensitive) == 0) return i;
        return -1;
    };
    hooks.CatalogueAbbrev = [this](int remId) {
        // With a list of size 3, ids 1 and 2 give an abbreviation; 0, 3 and negative ids give an
        // empty string.
        return remId >= 1 && remId < ws_.FRemedyAbbrevs.size() ? cp1250::fromUnicode(ws_.FRemedyAbbrevs[remId])
                                                               : std::string();
    };
    // The search data of the repertory open now, never one kept from a closed repertory.
    hooks.QueryData = [this]() -> TQueryData* { return FSearchEngine ? &FSearchEngine->QueryData() : nullptr; };
    hooks.ShowError = [](const QString& text) { Prompt().Error(text); };
    hooks.ShowInfo = [](const QString& text) { Prompt().Information(text); };
    hooks.ChooseResultsFile = [this](QString& name, bool save) {
        TFileDialogRequest r;
        r.Save = save;
        r.Filter = QStringLiteral("Galvorine search results|*.gvs");
        r.DefaultSuffix = QStringLiteral("gvs");
        // MainMMForm is read when the dialog opens, so whoever calls CreateMMBrowser has to have
        // stored its result there by then.
        name = FileDialog().Choose(MainMMForm, r);
        return !name.isEmpty();
    };
    hooks.MemoFont = [this] {
        mm::TMMMemoFont font;
        // Without loaded options the default-constructed font goes back unchanged.
        if (const TOptionsItem* o = ws_.FOptions.get()) font = {o->MMFontName, o->MMFontSize, o->MMFixedPitchFontsOnly};
        return font;
    };
    return new mm::TMainMMForm(ws_.AppFolder, std::move(hooks), this);
}

bool TMainForm::HasMMText(int remId) {
    if (!MainMMForm) MainMMForm = CreateMMBrowser();
    return MainMMForm->HasMMText(remId);
}

void TMainForm::DisplayRemMM(int remId) {
    if (!MainMMForm) MainMMForm = CreateMMBrowser();
    TWaitCursor wait;
    // A remedy without texts ends here, before show, so a browser made just above stays hidden.
    if (!MainMMForm->HasMMText(remId)) return;
    MainMMForm->ShowRemedy(remId);
    MainMMForm->show();
    MainMMForm->raise();
}

}  // namespace galv
