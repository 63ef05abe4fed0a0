/*
 * Runs long rebuilds of the repertory's indexes from menu clicks. A click goes through Run, which
 * asks, checks that a repertory is open and does the work under the hourglass; the rebuild reports
 * back through the hooks, which write into the result grid and call the views. The two translation
 * commands use Run as well but pass no hooks, and one command stops at its question.
 */
#include "workspace/windows/maintenance_menu.h"

#include <QCoreApplication>
#include <QLocale>
#include <QMenu>

#include "ground/messages/messages.h"
#include "workspace/core/workspace.h"
#include "workspace/maintenance/maintenance.h"
#include "workspace/maintenance/translation.h"
#include "toolkit/application.h"
#include "workspace/windows/grid_views.h"
#include "toolkit/prompt.h"
#include "toolkit/waitcursor.h"

namespace galv {

// Items are looked up among the menu's direct actions, submenus not included; a name without an
// action is passed over silently, and an action not in the table keeps its state.
TMaintenanceMenu::TMaintenanceMenu(TWorkspace& ws, QMenu* menu, TViews views, QObject* parent)
    : QObject(parent), FWs(ws), FViews(std::move(views)) {
    const std::pair<const char*, void (TMaintenanceMenu::*)()> items[] = {
        {"ReindexAll", &TMaintenanceMenu::ReindexAllClick},
        {"Preindexova1", &TMaintenanceMenu::Preindexova1Click},
        {"Aktualizovaindexpotuliekov1", &TMaintenanceMenu::Aktualizovaindexpotuliekov1Click},
        {"Aktualizovatindexpoznamok1", &TMaintenanceMenu::Aktualizovatindexpoznamok1Click},
        {"VychrstniRemCatStatsnadisk1", &TMaintenanceMenu::VychrstniRemCatStatsnadisk1Click},
        {"VychrstniSyntMateriaMedica1", &TMaintenanceMenu::VychrstniSyntMateriaMedica1Click},
        {"Aktualizovatzoznamliekovksymptomom1", &TMaintenanceMenu::Aktualizovatzoznamliekovksymptomom1Click},
        {"Aktualizovaindexstromusymptmov1", &TMaintenanceMenu::Aktualizovaindexstromusymptmov1Click},
        {"Naplnittabulkuslovceskypreklad1", &TMaintenanceMenu::Naplnittabulkuslovceskypreklad1Click},
        {"Naondiaeskprekladdodatabzy1", &TMaintenanceMenu::Naondiaeskprekladdodatabzy1Click},
        {"Rozdelitprekladnafrazy1", &TMaintenanceMenu::Rozdelitprekladnafrazy1Click},
    };
    for (const auto& [name, handler] : items) {
        for (QAction* a : menu->actions()) {
            if (a->objectName() != QLatin1String(name)) continue;
            a->setEnabled(true);
            connect(a, &QAction::triggered, this, handler);
        }
    }
}

TMaintenanceHooks TMaintenanceMenu::Hooks() const {
    TMaintenanceHooks h;
    TResultGridView* grid = FViews.ResultGrid;
    // Row 1 opens a new run: the grid is cleared first, with at least 3 rows, so a grid of 1 row
    // gets 3 and one of 40 keeps 40. The content is copied, edited and set back; a row outside the
    // grid is dropped.
    h.TimingLine = [grid](int row, const QString& text) {
        if (!grid) return;
        if (row == 1) grid->SetContent(ClearedResultGrid(std::max(grid->Content().RowCount, 3)));
        TGridContent c = grid->Content();
        if (!c.Valid(row, 0)) return;
        c.Edit(row, 0).Text = text;
        grid->SetContent(std::move(c));
    };
    h.ProcessEvents = [] { QCoreApplication::processEvents(); };
    h.SearchIndexFreeing = FViews.SearchIndexFreeing;
    h.SearchIndexLoaded = FViews.SearchIndexLoaded;
    h.ReloadRepTree = FViews.ReloadRepTree;
    h.DecimalPoint = QLocale().decimalPoint();
    return h;
}

// The repertory check comes after a Yes, so a No or Cancel brings no error; an empty
// CheckRepertoryOpen lets the work run.
void TMaintenanceMenu::Run(int questionId, bool withCancel, const std::function<void()>& work) {
    const TPromptAnswer answer = Prompt().Confirm(Msg(static_cast<MsgId>(questionId)),
                                                  withCancel ? TPromptButtons::YesNoCancel : TPromptButtons::YesNo);
    if (answer != TPromptAnswer::Yes) return;
    if (FViews.CheckRepertoryOpen && !FViews.CheckRepertoryOpen()) return;
    // The wait cursor lives inside the guarded lambda, so unwinding restores the pointer before
    // the error is dealt with.
    Guarded([&] {
        TWaitCursor wait;
        work();
    });
}

// The hooks are built anew at each click, so the decimal point is that of the default locale at
// that moment.
#define GALV_MAINTENANCE(handler, question, cancel, call)                                       \
    void TMaintenanceMenu::handler() {                                                         \
        Run(static_cast<int>(MsgId::question), cancel, [this] { call(FWs, Hooks()); });        \
    }

GALV_MAINTENANCE(ReindexAllClick, ReindexAllQuestion, false, ReindexAll)
GALV_MAINTENANCE(Preindexova1Click, WordIndexQuestion, true, RebuildWordIndex)
GALV_MAINTENANCE(Aktualizovaindexpotuliekov1Click, RemedyCountQuestion, true, RebuildRemedyCountIndex)
GALV_MAINTENANCE(Aktualizovatindexpoznamok1Click, NotesIndexQuestion, true, RebuildNotesIndex)
GALV_MAINTENANCE(VychrstniRemCatStatsnadisk1Click, RemCatStatsQuestion, true, RebuildRemCatStatsIndex)
GALV_MAINTENANCE(VychrstniSyntMateriaMedica1Click, SynMMQuestion, true, RebuildSynMMIndex)
GALV_MAINTENANCE(Aktualizovatzoznamliekovksymptomom1Click, RemediesPerSymptomQuestion, true, RebuildRemediesPerSymptom)
GALV_MAINTENANCE(Aktualizovaindexstromusymptmov1Click, SymptomTreeQuestion, true, RebuildSymptomTree)

#undef GALV_MAINTENANCE

// The hidden item only asks.
void TMaintenanceMenu::Naplnittabulkuslovceskypreklad1Click() {
    Prompt().Confirm(Msg(MsgId::FillWordTableQuestion), TPromptButtons::YesNoCancel);
}

void TMaintenanceMenu::Naondiaeskprekladdodatabzy1Click() {
    QStringList missing;
    // Run returns only when the work is over, so missing can be captured by reference. After a No
    // the list stays empty and no message follows.
    Run(static_cast<int>(MsgId::TranslateQuestion), true,
        [&] { missing = TranslateSymptoms(FWs.MainRepDatabase, FWs.AppFolder).MissingWords; });
    if (!missing.isEmpty()) Prompt().Information(missing.join(QLatin1Char('\n')) + QLatin1Char('\n'));
}

void TMaintenanceMenu::Rozdelitprekladnafrazy1Click() {
    Run(static_cast<int>(MsgId::SplitPhrasesQuestion), true,
        [this] { SplitTranslationPhrases(FWs.MainRepDatabase, FWs.AppFolder); });
}

}  // namespace galv
