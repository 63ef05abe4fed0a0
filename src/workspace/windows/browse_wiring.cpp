/*
 * Connects the main window's rubric tree, search list, desktop, grids and remedy windows to one
 * shared balloon, one remedy popup and the rubric menus. Most menu commands take the rubric from
 * CurrentRubric, and those that show a balloon place it at NodeAnchor. A change of the focused
 * rubric doesn't fill the rubric remedies window directly but posts a deferred action.
 * WMShowSymptomRemedies does the filling and skips a rubric that FGeneralInfo.SymRemRubric records
 * as shown already. Code that clears that window must therefore set SymRemRubric back to -1 as
 * well.
 */
#include "workspace/windows/browse_wiring.h"

#include <QAbstractButton>
#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeView>

#include "ground/messages/messages.h"
#include "storage/base/codepage.h"
#include "workspace/core/evaluation_run.h"
#include "workspace/core/remedygrids.h"
#include "workspace/core/remedyrelations.h"
#include "workspace/core/rubricdetails.h"
#include "workspace/core/workspace.h"
#include "workspace/desktop/desktopnode.h"
#include "workspace/desktop/desktops.h"
#include "workspace/repertory/repertory_open.h"
#include "workspace/repertory/searchdata.h"
#include "toolkit/application.h"
#include "toolkit/balloon.h"
#include "workspace/windows/desktop_model.h"
#include "workspace/windows/evaluation_view.h"
#include "workspace/windows/desktop_panel.h"
#include "workspace/windows/familyform.h"
#include "workspace/windows/grid_views.h"
#include "workspace/windows/mainform.h"
#include "workspace/windows/materiaform.h"
#include "toolkit/prompt.h"
#include "workspace/windows/remedyform.h"
#include "workspace/windows/remedypopup.h"
#include "workspace/windows/reptree_page.h"
#include "workspace/windows/search_panel.h"
#include "workspace/windows/symremform.h"
#include "storage/gui/windowplace.h"
#include "toolkit/menukeys.h"
#include "toolkit/waitcursor.h"

namespace galv {

namespace {
// Balloon display times in milliseconds: 20000 is 20 seconds.
constexpr int kRemediesBalloonMs = 20000;
constexpr int kNoteBalloonMs = 30000;
constexpr int kOriginalBalloonMs = 10000;
constexpr int kFamilyRemediesBalloonMs = 30000;
}  // namespace

// The form's trees, pages, grids and popup menu must exist already. DesktopPanel, FamilyForm and
// RemedyForm may be null, but they are wired only here, so one created later gets no connections.
// MateriaForm is looked up when a callback runs and may come later.
TBrowseWiring::TBrowseWiring(TMainForm& form) : QObject(&form), F(form) {
    TWorkspace& ws = F.Workspace();
    // Created first because the popup takes it and many connections below name it as their
    // receiver.
    FBalloon = new TBalloonHint(&F);
    FPage = new TRepTreePage(ws, F.RepTree, F.SymptomEdit, F.AddSympRepButton, this);
    FPopup = new TRemedyPopup(ws, FBalloon, &F);

    // The tree page.
    connect(FPage, &TRepTreePage::AddRubricsRequested, this, [this](const std::vector<TDraggedRubric>& rubrics) {
        // One Guarded encloses the whole loop, so an exception at one rubric also drops the
        // rubrics after it, while those before it have already been handed to the desktop.
        Guarded([&] {
            for (const TDraggedRubric& r : rubrics) F.Desktops().AddRubricToDesktop(r.Name, r.SymId);
        });
    });
    connect(FPage, &TRepTreePage::HideBalloonRequested, FBalloon, &TBalloonHint::CancelHint);
    connect(FPage, &TRepTreePage::ShowRemediesRequested, this, [this] { Guarded([this] { DisplayRemediesMenuItemClick(); }); });
    connect(FPage, &TRepTreePage::CentredJumpStarted, this, [this] { F.PostDeferred(TDeferredAction::RepTreeSelection); });
    connect(FPage, &TRepTreePage::FocusedNodeChanged, this, [this] {
        // A bound but hidden window isn't refilled at each move of the focus; its Shown signal
        // posts the same action when it appears.
        if (!FSymRem || FSymRem->isVisible()) F.PostDeferred(TDeferredAction::ShowSymptomRemedies);
    });
    // Esc in the search list and on the desktop hides the balloon too (the tree page turns it into Left
    // as well), and so does every move of their focus or selection, a phrase's as a rubric's.
    F.ListSymptomTree->installEventFilter(this);
    HideBalloonOnChange(F.ListSymptomTree);
    if (F.DesktopPanel) {
        F.DesktopPanel->Tree()->installEventFilter(this);
        HideBalloonOnChange(F.DesktopPanel->Tree());
    }
    connect(F.SearchPanel, &TSearchPanel::FocusedRubricChanged, this, [this] {
        if (FSymRem && FSymRem->isVisible()) F.PostDeferred(TDeferredAction::ShowSymptomRemedies);
    });

    // The search list's and the tree's popup menu.
    QMenu* menu = F.ListSymptomPopupMenu;
    // Creates one command for the popup menu shared by the search list and the tree. A command
    // with a key is also added to both trees, because a shortcut of this context works only while
    // a widget holding the action, or a child of it, has the focus. The handler is called through
    // Guarded.
    auto item = [this, menu](const char* name, MsgId caption, QKeySequence key, void (TBrowseWiring::*handler)()) {
        auto* a = new QAction(Msg(caption), menu);
        a->setObjectName(QString::fromLatin1(name));
        if (!key.isEmpty()) {
            a->setShortcut(key);
            a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
            F.RepTree->addAction(a);
            F.ListSymptomTree->addAction(a);
        }
        menu->addAction(a);
        connect(a, &QAction::triggered, this, [this, handler] { Guarded([&] { (this->*handler)(); }); });
        return a;
    };
    DisplayRemediesMenuItem = item("DisplayRemediesMenuItem", MsgId::MenuDisplayRemedies, QKeySequence(Qt::Key_F1),
                                   &TBrowseWiring::DisplayRemediesMenuItemClick);
    XRefMenuItem = item("XRefMenuItem", MsgId::MenuShowXRefs, QKeySequence(Qt::Key_F2), &TBrowseWiring::XRefMenuItemClick);
    FindRepMenuItem =
        item("FindRepMenuItem", MsgId::MenuFindInTree, QKeySequence(Qt::Key_F3), &TBrowseWiring::FindRepMenuItemClick);
    DisplayNoteMenuItem = item("DisplayNoteMenuItem", MsgId::MenuDisplayNote, QKeySequence(Qt::Key_F4),
                               &TBrowseWiring::DisplayNoteMenuItemClick);
    // No key, so this command is reachable only from the menu.
    CopyTextClipboardMenuItem = item("CopyTextClipboardMenuItem", MsgId::MenuCopyText, QKeySequence(),
                                     &TBrowseWiring::CopyTextClipboardMenuItemClick);
    // Kept in a member because ApplyRepertoryResult hides it together with the command below it.
    N12 = menu->addSeparator();
    N12->setObjectName(QStringLiteral("N12"));
    EnglishOrigMenuItem = item("EnglishOrigMenuItem", MsgId::MenuEnglishOriginal, QKeySequence(),
                               &TBrowseWiring::EnglishOrigMenuItemClick);
    // The items are adapted to the current rubric just before the menu appears.
    connect(menu, &QMenu::aboutToShow, this, &TBrowseWiring::ListSymptomPopupMenuPopup);
    KeepMenuShortcutsLive(menu);

    // The desktop's popup menu gains the note and the copy of the rubric's text.
    if (F.DesktopPanel && F.DesktopPanel->TreePopupMenu) {
        QMenu* desk = F.DesktopPanel->TreePopupMenu;
        desk->addSeparator();
        ActiveTreeDisplayNoteMenuItem = desk->addAction(Msg(MsgId::MenuDisplayNote));
        ActiveTreeDisplayNoteMenuItem->setObjectName(QStringLiteral("ActiveTreeDisplayNoteMenuItem"));
        ActiveTreeDisplayNoteMenuItem->setShortcut(QKeySequence(Qt::Key_F4));
        ActiveTreeDisplayNoteMenuItem->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        // F4 is also the key of DisplayNoteMenuItem. Each action is attached to its own trees and
        // limited to them, so the focus decides which of the two runs.
        F.DesktopPanel->Tree()->addAction(ActiveTreeDisplayNoteMenuItem);
        CopyTextclpMenuItem = desk->addAction(Msg(MsgId::MenuCopyText));
        CopyTextclpMenuItem->setObjectName(QStringLiteral("CopyTextclpMenuItem"));
        connect(ActiveTreeDisplayNoteMenuItem, &QAction::triggered, this,
                [this] { Guarded([this] { ActiveTreeDisplayNoteMenuItemClick(); }); });
        connect(CopyTextclpMenuItem, &QAction::triggered, this, [this] { Guarded([this] { CopyTextclpMenuItemClick(); }); });
        connect(desk, &QMenu::aboutToShow, this, &TBrowseWiring::TreePopupMenuPopup);
        KeepMenuShortcutsLive(desk);
    }

    // The remedy popup, from every window that shows remedies.
    FPopup->AddNegativeFilterRemedy = [this](int32_t remId) { F.Desktops().AddNegativeFilterRemedy(remId); };
    FPopup->HasSynMMRemedy = [this](int32_t remId) { return F.MateriaForm && F.MateriaForm->HasRemedy(remId); };
    // Needs F.MateriaForm to exist; HasSynMMRemedy above answers false when it doesn't.
    FPopup->ShowSynMMRemedy = [this](int32_t remId) {
        F.MateriaForm->ShowRemedy(remId);
        BringForward(F.MateriaForm);
    };
    F.Desktops().Hooks.RemoveRemedyFromGrids = [this](int32_t remId) { RemoveRemedyFromGrids(remId); };
    connect(F.ReportGrid, &TResultGridView::RemedyPopupRequested, this,
            [this](int remId, const QPoint& global) { ShowRemedyPopup(F.ReportGrid, remId, global); });
    connect(F.AnalysisGrid, &TAnalysisGridView::RemedyPopupRequested, this,
            [this](int remId, const QPoint& global) { ShowRemedyPopup(F.AnalysisGrid, remId, global); });
    // A double click on a remedy of the grids and the popup's command show it in the materia medica browser.
    FPopup->HasMMText = [this](int32_t remId) { return F.HasMMText(remId); };
    FPopup->ShowMMRemedy = [this](int32_t remId) { F.DisplayRemMM(remId); };
    connect(F.ReportGrid, &TResultGridView::RemedyActivated, this, [this](int remId) { F.DisplayRemMM(remId); });
    connect(F.AnalysisGrid, &TAnalysisGridView::RemedyActivated, this, [this](int remId) { F.DisplayRemMM(remId); });
    // The casts give the list one element type, which the loop needs to deduce it.
    for (TGridView* grid : {static_cast<TGridView*>(F.ReportGrid), static_cast<TGridView*>(F.AnalysisGrid),
                            static_cast<TGridView*>(F.FamGrid)})
        connect(grid, &TGridView::HideBalloonRequested, FBalloon, &TBalloonHint::CancelHint);
    if (F.FamilyForm) {
        connect(F.FamilyForm, &TFamilyForm::RemedyPopupRequested, this,
                [this](int remId, const QPoint& client, const QPoint& global) {
                    // This window reports the position in both its own and global coordinates; the
                    // grids give only the global one, which ShowRemedyPopup converts.
                    FPopup->Popup(F.FamilyForm, client, remId, global);
                });
        connect(F.FamilyForm, &TFamilyForm::HideBalloonRequested, FBalloon, &TBalloonHint::CancelHint);
    }
    if (F.RemedyForm) {
        F.RemedyForm->Bind(&ws);
        connect(F.RemedyForm, &TRemedyForm::RemedyPopupRequested, this,
                [this](int remId, const QPoint& client, const QPoint& global) {
                    FPopup->Popup(F.RemedyForm, client, remId, global);
                });
        connect(F.RemedyForm, &TRemedyForm::HideBalloonRequested, FBalloon, &TBalloonHint::CancelHint);
    }
    // A new evaluation forgets the remedy of the last popup.
    if (QAction* report = F.findChild<QAction*>(QStringLiteral("ReportButton")))
        connect(report, &QAction::triggered, this, [this] { FPopup->Reset(); });
}

TBrowseWiring::~TBrowseWiring() = default;

bool TBrowseWiring::eventFilter(QObject* watched, QEvent* event) {
    const bool list = watched == F.ListSymptomTree || (F.DesktopPanel && watched == F.DesktopPanel->Tree());
    if (list && event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape)
        FBalloon->CancelHint();
    // The base class returns false, so Esc isn't swallowed and still reaches the tree.
    return QObject::eventFilter(watched, event);
}

// The connections belong to the selection model the view has now. The view must already have its
// model, and a later setModel would bring a new selection model whose changes are not heard here.
void TBrowseWiring::HideBalloonOnChange(QAbstractItemView* view) {
    QItemSelectionModel* selection = view->selectionModel();
    connect(selection, &QItemSelectionModel::currentChanged, FBalloon, &TBalloonHint::CancelHint);
    connect(selection, &QItemSelectionModel::selectionChanged, FBalloon, &TBalloonHint::CancelHint);
}

// Null unbinds the window, and the methods here then leave it out. Each call with a form adds
// another connection to Shown, so a form should be bound once.
void TBrowseWiring::BindSymRemForm(TSymRemForm* form) {
    FSymRem = form;
    if (!form) return;
    form->Bind(&F.Workspace());
    connect(form, &TSymRemForm::Shown, this, [this] { F.PostDeferred(TDeferredAction::ShowSymptomRemedies); });
}

bool TBrowseWiring::OnTreePage() const { return F.SearchPageControl->currentWidget() == F.RepSheet; }

// Loads the tree only when its page is shown and still empty. Opening the database and filling the
// page are tried separately: the first reports the exception's own text, the second names the tree
// file as damaged.
void TBrowseWiring::SearchPageControlChange() {
    if (OnTreePage() && FPage->IsEmpty()) {
        TWaitCursor wait;
        if (!F.CheckRepertoryOpen()) return;
        // The page stays empty and usable; the message names the file.
        try {
            OpenTreeDatabase(F.Workspace());
        } catch (const std::exception& e) {
            Prompt().Error(ExceptionText(e));
            return;
        }
        try {
            FPage->RefreshRepTree();
        } catch (const std::exception&) {
            // Removes what was filled before the failure. The page counts as empty again, so the
            // next switch to it makes another attempt.
            FPage->Clear();
            Prompt().Error(MsgFmt(MsgId::RepertoryFileDamaged, {F.Workspace().FRepInfo->TreeDatabaseFileName}));
        }
    }
    if (OnTreePage()) FPage->FocusFirstNodeIfNone();
    FBalloon->CancelHint();
    if (FSymRem) FSymRem->Clear();
    // Goes with the Clear above. If the old number stayed, focusing the same rubric on the other
    // page would look like no change and the window would remain empty.
    F.Workspace().FGeneralInfo.SymRemRubric = -1;
    if (FSymRem && FSymRem->isVisible()) F.PostDeferred(TDeferredAction::ShowSymptomRemedies);
}

void TBrowseWiring::ReloadRepTree() {
    FBalloon->CancelHint();
    // An empty page needs no reload: SearchPageControlChange fills it when it is shown.
    if (FPage->IsEmpty() || !F.Workspace().FRepInfo) return;
    Guarded([this] { FPage->RefreshRepTree(); });
}

// Works out which rubric the remedies window should show. Outside the search sheet the number
// stays -1, which is passed on so that the window no longer shows a rubric. With nothing focused
// in the tree or the search list it returns early and the window keeps its contents.
void TBrowseWiring::WMShowSymptomRemedies() {
    if (!FSymRem) return;
    int32_t symId = -1;
    if (F.MainPageControl->currentWidget() == F.MainSearchSheet) {
        if (OnTreePage()) {
            bool hasNode = false;
            // hasNode tells a missing focus from a focused node without a rubric; only the missing
            // focus ends the update.
            symId = FPage->FocusedSymId(&hasNode);
            if (!hasNode) return;
        } else {
            symId = F.SearchPanel->FocusedSymId();
            if (symId < 0) return;
        }
    }
    TGeneralInfo& g = F.Workspace().FGeneralInfo;
    // Several posts for one rubric fill the window once: after rubric 120 is shown, a further post
    // for 120 stops here.
    if (symId == g.SymRemRubric) return;
    // Recorded before filling, so a fill that fails isn't repeated by later posts for the same
    // rubric.
    g.SymRemRubric = symId;
    Guarded([&] { FSymRem->FillSymptomRemedies(symId); });
}

// Ends the centred jump; the constructor posts the RepTreeSelection action when the page reports
// that one has started.
void TBrowseWiring::WMRepTreeSelection() { FPage->SetCentredJump(false); }

// Drops everything that shows the closing repertory's rubrics. The emptied page also makes
// SearchPageControlChange read the tree afresh for the next repertory.
void TBrowseWiring::RepertoryClosing() {
    FBalloon->CancelHint();
    FPage->Clear();
    if (FSymRem) FSymRem->Clear();
    F.Workspace().FGeneralInfo.SymRemRubric = -1;
}

// Visibility follows the repertory as a whole, while the popup handlers enable items for the
// single rubric.
void TBrowseWiring::ApplyRepertoryResult(const TOpenRepertoryResult& result) {
    N12->setVisible(result.PhraseControlsVisible);
    EnglishOrigMenuItem->setVisible(result.PhraseControlsVisible);
    DisplayNoteMenuItem->setVisible(result.NoteItemsVisible);
    // Null when there is no desktop panel or the panel has no popup menu.
    if (ActiveTreeDisplayNoteMenuItem) ActiveTreeDisplayNoteMenuItem->setVisible(result.NoteItemsVisible);
}

void TBrowseWiring::RemedyListReloaded() {
    if (F.RemedyForm) F.RemedyForm->Refill();
}

// familyIndex counts from 0 in FFamilyScores: with three families, 0 to 2 are accepted and any
// other number shows nothing.
void TBrowseWiring::ShowFamilyRemedies(int familyIndex, const QPoint& globalAnchor) {
    const std::vector<TRepFamRec>& families = F.Evaluation().Evaluation().FFamilyScores;
    if (familyIndex < 0 || familyIndex >= static_cast<int>(families.size())) return;
    const std::vector<int32_t>& remedies = families[static_cast<size_t>(familyIndex)].Remedies;
    // Moved down by one row height so that the balloon points below the row: with rows of 20
    // pixels, y 100 becomes 120.
    const QPoint at = F.mapFromGlobal(globalAnchor) + QPoint(0, F.FamGrid->verticalHeader()->defaultSectionSize());
    FBalloon->ShowBalloon(&F, at, Msg(MsgId::BalloonRemedies),
                          RemedyListToHtml(std::vector<int32_t>(remedies.begin(), remedies.end()),
                                           F.Workspace().FRemedyAbbrevs),
                          kFamilyRemediesBalloonMs);
}

// The rubric the menu commands act on, or a negative number for none. In the tree, 0 and below
// become -1, so callers need only test the sign.
int32_t TBrowseWiring::CurrentRubric() const {
    if (OnTreePage()) {
        const int32_t symId = FPage->FocusedSymId();
        return symId > 0 ? symId : -1;
    }
    return F.SearchPanel->FocusedSymId();
}

// The point for a balloon, in the main window's coordinates: 5 pixels in from the left edge of the
// visible area and 5 below the top of the current row. A row at y 40 gives (5, 45) within the
// viewport. Without a current row the empty rectangle's top is 0, which gives the viewport's upper
// left corner.
QPoint TBrowseWiring::NodeAnchor() const {
    QTreeView* tree = OnTreePage() ? F.RepTree : F.ListSymptomTree;
    const QModelIndex current = tree->currentIndex();
    const QRect r = current.isValid() ? tree->visualRect(current.siblingAtColumn(0)) : QRect();
    return tree->viewport()->mapTo(&F, QPoint(0, r.top())) + QPoint(5, 5);
}

// Returns bytes in code page 1250, which callers must convert before display; empty when no search
// data is loaded.
std::string TBrowseWiring::RubricText(int32_t symId) const {
    const TWorkspace& ws = F.Workspace();
    return ws.FSearchData ? ws.FSearchData->GetRubricText(symId) : std::string();
}

void TBrowseWiring::ShowRubricRemedies(int32_t symId, QWidget* host, const QPoint& anchor) {
    TWaitCursor wait;
    const QString html = GetRubricRemediesHtml(F.Workspace(), symId, 10);
    FBalloon->ShowBalloon(host, anchor, Msg(MsgId::BalloonRemedies), html, kRemediesBalloonMs);
}

void TBrowseWiring::ShowRubricNote(int32_t symId, QWidget* host, const QPoint& anchor) {
    const std::string note = GetRubricNote(F.Workspace(), symId);
    // A rubric without a note shows no balloon at all.
    if (note.empty()) return;
    // Notes are plain text: shown as they stand, line breaks kept.
    FBalloon->ShowBalloon(host, anchor, Msg(MsgId::BalloonNotes), cp1250::toUnicode(note), kNoteBalloonMs, false);
}

void TBrowseWiring::ShowEnglishOriginal(int32_t symId, QWidget* host, const QPoint& anchor) {
    std::string text;
    {
        // The inner block ends the wait cursor after reading, before the balloon appears.
        TWaitCursor wait;
        text = GetEnglishOriginal(F.Workspace(), symId);
    }
    FBalloon->ShowBalloon(host, anchor, Msg(MsgId::BalloonOriginal), cp1250::toUnicode(text), kOriginalBalloonMs, false);
}

// Serves the menu item, F1 and the tree page's own request alike.
void TBrowseWiring::DisplayRemediesMenuItemClick() {
    const int32_t symId = CurrentRubric();
    if (symId >= 0) ShowRubricRemedies(symId, &F, NodeAnchor());
}

void TBrowseWiring::XRefMenuItemClick() {
    const int32_t symId = CurrentRubric();
    // Checked again here because F2 can start the command without the menu having been opened for
    // this rubric.
    if (symId < 0 || !IsXRefRubric(F.Workspace(), symId)) return;
    // The references are listed on the search page. The rubric was read before the switch, since
    // CurrentRubric would afterwards ask the search list instead of the tree.
    if (OnTreePage()) F.SearchPageControl->setCurrentWidget(F.SearchSheet);
    TWaitCursor wait;
    // Records the history entry, then lists the references.
    if (F.Desktops().Hooks.ShowCrossReference) F.Desktops().Hooks.ShowCrossReference(symId, QString());
}

void TBrowseWiring::FindRepMenuItemClick() {
    if (OnTreePage()) return;
    const int32_t symId = F.SearchPanel->FocusedSymId();
    if (symId < 0) return;
    const QModelIndex current = F.ListSymptomTree->currentIndex();
    // Number and text are both taken from the list before the page changes, and the tree search
    // needs both.
    const std::string text = F.SearchPanel->Model()->TextOf(current.siblingAtColumn(0));
    F.SearchPageControl->setCurrentWidget(F.RepSheet);
    if (FPage->IsEmpty()) return;  // the page said why
    // On failure the tree page stays in front and the focus isn't moved to the tree.
    if (!FPage->FindRubricInRepTree(symId, text)) {
        Prompt().Error(Msg(MsgId::RubricNotInTree));
        return;
    }
    F.RepTree->setFocus();
}

void TBrowseWiring::DisplayNoteMenuItemClick() {
    const int32_t symId = CurrentRubric();
    if (symId >= 0 && HasNote(F.Workspace(), symId)) ShowRubricNote(symId, &F, NodeAnchor());
}

void TBrowseWiring::CopyTextClipboardMenuItemClick() {
    const int32_t symId = CurrentRubric();
    if (symId < 0) return;
    // The conversion matters for accented letters: byte E8 of code page 1250 becomes č.
    QGuiApplication::clipboard()->setText(cp1250::toUnicode(RubricText(symId)));
}

void TBrowseWiring::EnglishOrigMenuItemClick() {
    const int32_t symId = CurrentRubric();
    if (symId >= 0) ShowEnglishOriginal(symId, &F, NodeAnchor());
}

void TBrowseWiring::ListSymptomPopupMenuPopup() {
    const int32_t symId = CurrentRubric();
    // Finding in the tree makes sense only from the search list, so the item disappears on the
    // tree page, as its handler does nothing there.
    FindRepMenuItem->setVisible(!OnTreePage());
    DisplayNoteMenuItem->setEnabled(symId >= 0 && HasNote(F.Workspace(), symId));
    XRefMenuItem->setEnabled(symId >= 0 && IsXRefRubric(F.Workspace(), symId));
}

// The desktop's counterpart of CurrentRubric: -1 without a panel, without a current node, or when
// the node isn't a rubric.
int32_t TBrowseWiring::FocusedDesktopRubric() const {
    if (!F.DesktopPanel) return -1;
    const TDesktopNode* node = TDesktopTreeModel::NodeOf(F.DesktopPanel->Tree()->currentIndex());
    return node && node->IsRubric() ? node->Data.SymId : -1;
}

void TBrowseWiring::ActiveTreeDisplayNoteMenuItemClick() {
    const int32_t symId = FocusedDesktopRubric();
    // Numbers of 0 and below can't have a note here; the menu handler TreePopupMenuPopup applies
    // the same test.
    if (symId <= 0 || !HasNote(F.Workspace(), symId)) return;
    QTreeView* tree = F.DesktopPanel->Tree();
    const QRect r = tree->visualRect(tree->currentIndex());
    // Same offsets as NodeAnchor, but measured from the desktop's own tree.
    ShowRubricNote(symId, &F, tree->viewport()->mapTo(&F, QPoint(0, r.top())) + QPoint(5, 5));
}

void TBrowseWiring::CopyTextclpMenuItemClick() {
    if (!F.DesktopPanel) return;
    QTreeView* tree = F.DesktopPanel->Tree();
    // The selection isn't guaranteed to be in screen order, hence the sort by vertical position.
    // Only the topmost row is used: with rows at y 60 and y 20 selected, the one at 20 is copied,
    // and nothing is copied if that one isn't a rubric.
    QModelIndexList rows = tree->selectionModel()->selectedRows(0);
    std::sort(rows.begin(), rows.end(),
              [tree](const QModelIndex& a, const QModelIndex& b) { return tree->visualRect(a).top() < tree->visualRect(b).top(); });
    if (rows.isEmpty()) return;
    const TDesktopNode* node = TDesktopTreeModel::NodeOf(rows.first());
    if (node && node->IsRubric()) QGuiApplication::clipboard()->setText(cp1250::toUnicode(node->Data.SymName));
}

void TBrowseWiring::TreePopupMenuPopup() {
    const int32_t symId = FocusedDesktopRubric();
    // Needs no null check, because this handler is connected only where the item has been created.
    ActiveTreeDisplayNoteMenuItem->setEnabled(symId > 0 && HasNote(F.Workspace(), symId));
}

void TBrowseWiring::ShowRemedyPopup(QWidget* owner, int remId, const QPoint& globalPos) {
    FPopup->Popup(owner, owner->mapFromGlobal(globalPos), remId, globalPos);
}

// Works on copies of the grids' contents and puts a copy back only if the remedy was found, so a
// grid without it is left untouched. Remedies are rows in the report grid but columns in the
// analysis grid.
void TBrowseWiring::RemoveRemedyFromGrids(int32_t remId) {
    TGridContent result = F.ReportGrid->Content();
    if (RemoveRemedyRow(result, remId)) F.ReportGrid->SetContent(std::move(result));
    TGridContent analysis = F.AnalysisGrid->Content();
    if (RemoveRemedyColumn(analysis, remId)) F.AnalysisGrid->SetContent(std::move(analysis));
}

}  // namespace galv
