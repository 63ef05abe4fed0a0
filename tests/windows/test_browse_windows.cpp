// Browsing the demo repertory in the main window: the tree page, F3 from a search hit, the
// symptom-remedy window following the focus, the remedy popup's relations from the result grid and a
// remedy dragged from the remedy list onto a rubric. With GALV_SCREENSHOT_DIR set, pictures go there.
#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QTest>
#include <QTreeView>

#include "loose_text.h"
#include "mainform_fixture.h"
#include "workspace/core/remedyrelations.h"
#include "workspace/core/rubricdetails.h"
#include "workspace/core/workspace.h"
#include "workspace/repertory/searchdata.h"
#include "toolkit/balloon.h"
#include "workspace/windows/browse_wiring.h"
#include "workspace/windows/desktop_model.h"
#include "workspace/windows/desktop_panel.h"
#include "workspace/windows/evaluation_view.h"
#include "workspace/windows/familyform.h"
#include "workspace/windows/grid_views.h"
#include "workspace/windows/remedyform.h"
#include "materia_medica/ui/mainmmform.h"
#include "workspace/windows/remedypopup.h"
#include "workspace/windows/reptree_page.h"
#include "workspace/windows/search_panel.h"
#include "workspace/windows/symremform.h"
#include "workspace/windows/termform.h"

using namespace galv;
using galvtest::Drain;
using galvtest::Loose;
using galvtest::Screenshot;
using galvtest::ClickInto;
using galvtest::ClickItem;
using galvtest::KeyClick;
using galvtest::TypeKeys;

namespace {

class BrowseTest : public galvtest::MainFormTest {
protected:
    void Open() {
        form = ShowWithSymptomRemedies(symRem);
        ASSERT_TRUE(form->Workspace().FRepInfo && form->Workspace().FRepInfo->Opened);
        page = form->Browse()->Page();
    }
    void ShowTreePage() {
        form->SearchPageControl->setCurrentWidget(form->RepSheet);
        // The first node is focused when the page opens.
        EXPECT_TRUE(form->RepTree->currentIndex().isValid());
        Drain();
        // The remedies column on, as the settings may have it off.
        if (!page->Model()->WithRemedies()) Act("ShowRemedyinRepViewMenuItem")->trigger();
        Drain();
    }
    QModelIndex TopLevel(const QString& text, bool heading) {
        TRepTreeModel* m = page->Model();
        for (int r = 0; r < m->rowCount(); ++r) {
            const QModelIndex i = m->index(r, 0);
            if (i.data().toString() == text && (m->data(i, TRepTreeModel::SymIdRole).toInt() == -1) == heading) return i;
        }
        return {};
    }
    QAction* Act(const char* name) { return form->findChild<QAction*>(QString::fromLatin1(name)); }
    int32_t SymRemCachedRubric() const { return form->Workspace().FGeneralInfo.SymRemRubric; }
    std::vector<int32_t> SymRemRows() const {
        std::vector<int32_t> ids;
        for (const TSymRemNodeRec& r : symRem->Model()->Rows()) ids.push_back(r.RemId);
        return ids;
    }

    std::unique_ptr<TMainForm> form;
    TSymRemForm* symRem = nullptr;
    TRepTreePage* page = nullptr;
};

}  // namespace

TEST_F(BrowseTest, TreePageExpandsHeadingsAndMarksThePath) {
    Open();
    EXPECT_EQ(page->Model()->rowCount(), 0);  // nothing is read before the page opens
    ShowTreePage();
    TRepTreeModel* m = page->Model();
    ASSERT_GT(m->rowCount(), 10);
    EXPECT_EQ(m->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Rubrika"));
    EXPECT_EQ(m->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Lieky"));

    // The chapter rubric at the top and its heading beside it.
    const QModelIndex rubric = TopLevel(QStringLiteral("Závrat"), false);
    const QModelIndex heading = TopLevel(QStringLiteral("Závrat"), true);
    ASSERT_TRUE(rubric.isValid());
    ASSERT_TRUE(heading.isValid());
    EXPECT_TRUE(m->WithRemedies());
    EXPECT_TRUE(m->data(rubric.siblingAtColumn(1), TRepTreeModel::RemediesRole).toString().contains(QStringLiteral("<br>")))
        << m->data(rubric.siblingAtColumn(1), TRepTreeModel::RemediesRole).toString().toStdString();
    EXPECT_TRUE(m->data(rubric, TRepTreeModel::StaticTextRole).toString().endsWith(QStringLiteral(" *")));  // its note

    // Expanding a heading loads it and makes it the focused node.
    form->RepTree->expand(heading);
    Drain();
    ASSERT_GT(m->rowCount(heading), 0);
    EXPECT_EQ(form->RepTree->currentIndex().siblingAtColumn(0), heading);
    const QModelIndex child = m->index(0, 0, heading);
    form->RepTree->setCurrentIndex(child);
    EXPECT_TRUE(m->data(heading, TRepTreeModel::OnPathRole).toBool());
    EXPECT_FALSE(m->data(child, TRepTreeModel::OnPathRole).toBool());
    EXPECT_EQ(form->SymptomEdit->text(), QStringLiteral("Závrat, ") + child.data().toString());

    // A heading whose rubrics have no remedies expands to nothing.
    const QModelIndex teeth = TopLevel(QStringLiteral("Zuby"), true);
    ASSERT_TRUE(teeth.isValid());
    EXPECT_TRUE(m->hasChildren(teeth));
    form->RepTree->expand(teeth);
    Drain();
    EXPECT_EQ(m->rowCount(teeth), 0);
    EXPECT_FALSE(m->hasChildren(teeth));

    form->RepTree->setCurrentIndex(child);
    form->RepTree->scrollTo(child);
    Drain();
    // The search area wide enough for the remedies column in the picture.
    if (auto* splitter = form->findChild<QSplitter*>(QStringLiteral("Splitter1"))) splitter->setSizes({900, 300});
    Drain();
    Screenshot(*form, QStringLiteral("reptree_remedies_path.png"));

    // Typing jumps to the next node whose text begins with the letters, centred; F1 shows its
    // remedies in the balloon, Esc hides it again.
    ClickItem(form->RepTree, m->index(0, 0));
    TypeKeys(form->RepTree, QStringLiteral("kon"));
    EXPECT_EQ(form->RepTree->currentIndex().data().toString(), QStringLiteral("Končatiny"));
    ClickItem(form->RepTree, rubric);
    KeyClick(form->RepTree, Qt::Key_F1);
    TBalloonHint* balloon = form->Browse()->Balloon();
    ASSERT_TRUE(balloon->Showing());
    EXPECT_EQ(balloon->Header(), QStringLiteral("Lieky"));
    KeyClick(form->RepTree, Qt::Key_Escape);
    EXPECT_FALSE(balloon->Showing());

    // Without the remedies column the tree reloads from the top.
    Act("ShowRemedyinRepViewMenuItem")->trigger();
    Drain();
    EXPECT_FALSE(m->WithRemedies());
    EXPECT_FALSE(form->RepTree->currentIndex().parent().isValid());

    // Enter on a rubric adds it to the current desktop, named by its path.
    const QModelIndex top = TopLevel(QStringLiteral("Závrat"), false);
    ClickItem(form->RepTree, top);
    KeyClick(form->RepTree, Qt::Key_Return);
    Drain();
    ASSERT_EQ(form->Desktops().CurrentDesktop()->RubricCount(), 1);
    EXPECT_EQ(cp1250::toUnicode(form->Desktops().CurrentDesktop()->Rubrics[0]->Data.SymName), QStringLiteral("Závrat"));
}

TEST_F(BrowseTest, F3FromASearchHitAndF2OnTheTreePage) {
    Open();
    ASSERT_GT(form->SearchPanel->SearchRubrics(QStringLiteral("závrat"), true, false), 3);
    TSearchListModel* list = form->SearchPanel->Model();
    // A hit inside a heading: F3 opens the tree at it.
    int row = -1;
    for (int r = 0; r < list->RubricCount() && row < 0; ++r)
        if (cp1250::toUnicode(list->TextOf(list->index(r, 0))).count(QLatin1Char(',')) >= 2) row = r;
    ASSERT_GE(row, 0);
    const int32_t symId = list->SymIdOf(list->index(row, 0));
    ClickItem(form->ListSymptomTree, list->index(row, 0));
    KeyClick(form->ListSymptomTree, Qt::Key_F3);
    Drain();
    EXPECT_EQ(form->SearchPageControl->currentWidget(), form->RepSheet);
    bool hasNode = false;
    EXPECT_EQ(page->FocusedSymId(&hasNode), symId);
    EXPECT_EQ(Loose(form->SymptomEdit->text()), Loose(cp1250::toUnicode(list->TextOf(list->index(row, 0)))));
    EXPECT_TRUE(prompt.History().empty());

    // A rubric without remedies is not in the tree: the message.
    form->SearchPageControl->setCurrentWidget(form->SearchSheet);
    ASSERT_EQ(form->SearchPanel->SearchRubrics(QStringLiteral("kazy"), true, false), 1);
    ClickItem(form->ListSymptomTree, list->index(0, 0));
    KeyClick(form->ListSymptomTree, Qt::Key_F3);
    Drain();
    ASSERT_EQ(prompt.History().size(), 1u);
    EXPECT_EQ(prompt.History()[0].text, QStringLiteral("Nepodarilo sa nájsť rubriku v strome repertória."));

    // F2 on a cross-reference rubric of the tree lists its references on the search page.
    TWorkspace& ws = form->Workspace();
    int32_t xref = -1;
    for (int32_t s = 1; s <= ws.FRepInfo->MaxSymId && xref < 0; ++s)
        if (IsXRefRubric(ws, s) && !ReadRubricRemedies(ws, s).empty()) xref = s;
    ASSERT_GT(xref, 0);
    ShowTreePage();
    ASSERT_TRUE(page->FindRubricInRepTree(xref, ws.FSearchData->GetRubricText(xref)));
    form->Browse()->ListSymptomPopupMenuPopup();
    EXPECT_FALSE(form->Browse()->FindRepMenuItem->isVisible());
    EXPECT_TRUE(form->Browse()->XRefMenuItem->isEnabled());
    ClickItem(form->RepTree, form->RepTree->currentIndex());
    KeyClick(form->RepTree, Qt::Key_F2);
    Drain();
    EXPECT_EQ(form->SearchPageControl->currentWidget(), form->SearchSheet);
    EXPECT_EQ(list->RubricCount(), static_cast<int>(GetXRefTargets(ws, xref).size()));
}

TEST_F(BrowseTest, SymptomRemedyWindowFollowsTheFocusThroughItsCache) {
    Open();
    ShowTreePage();
    form->findChild<QAction*>("Zobraziliekyksymptmom1")->trigger();
    Drain();
    ASSERT_TRUE(symRem->isVisible());
    EXPECT_EQ(symRem->windowTitle(), QStringLiteral("Lieky symptómu"));
    TRepTreeModel* m = page->Model();
    const QModelIndex heading = TopLevel(QStringLiteral("Závrat"), true);
    form->RepTree->expand(heading);
    Drain();
    ClickItem(form->RepTree, m->index(0, 0, heading));
    Drain();
    // Arrow keys drive the window: each rubric's remedies in grade order.
    bool shot = false;
    QPersistentModelIndex withRemedies;
    for (int step = 0; step < 3; ++step) {
        KeyClick(form->RepTree, Qt::Key_Down);
        Drain();
        const int32_t symId = page->FocusedSymId();
        if (symId < 0) continue;
        withRemedies = form->RepTree->currentIndex();
        EXPECT_EQ(SymRemCachedRubric(), symId);
        std::vector<int32_t> expected;
        for (const TSymRemNodeRec& r : ReadSymptomRemedies(form->Workspace(), symId)) expected.push_back(r.RemId);
        EXPECT_EQ(SymRemRows(), expected);
        ASSERT_FALSE(expected.empty());
        if (!shot) {
            shot = true;
            Screenshot(*symRem, QStringLiteral("symrem_window.png"));
        }
    }

    // Typing in the window finds a remedy by the start of its full name.
    ASSERT_TRUE(withRemedies.isValid());
    ClickItem(form->RepTree, withRemedies);
    Drain();
    QTreeView* remedies = symRem->findChild<QTreeView*>();
    ASSERT_TRUE(remedies);
    const std::vector<int32_t> rows = SymRemRows();
    ASSERT_GE(rows.size(), 2u);
    const QString prefix = form->Workspace().FRemedyNames[rows.back()].left(3).toLower();
    ClickInto(remedies);
    TypeKeys(remedies, prefix);
    const int at = remedies->currentIndex().row();
    ASSERT_GE(at, 0);
    EXPECT_TRUE(form->Workspace().FRemedyNames[rows[static_cast<size_t>(at)]].toLower().startsWith(prefix));

    // The same rubric again: no refill.
    int resets = 0;
    QObject::connect(symRem->Model(), &QAbstractItemModel::modelReset, [&] { ++resets; });
    form->PostDeferred(TDeferredAction::ShowSymptomRemedies);
    Drain();
    EXPECT_EQ(resets, 0);

    // On the search page a phrase child leaves the window as it is, and so does its rubric again.
    form->SearchPageControl->setCurrentWidget(form->SearchSheet);
    ASSERT_GT(form->SearchPanel->SearchRubrics(QStringLiteral("bolesť"), true, false), 0);
    TSearchListModel* list = form->SearchPanel->Model();
    QModelIndex withPhrases;
    for (int r = 0; r < list->RubricCount() && !withPhrases.isValid(); ++r)
        if (list->hasChildren(list->index(r, 0))) withPhrases = list->index(r, 0);
    ASSERT_TRUE(withPhrases.isValid());
    form->ListSymptomTree->setCurrentIndex(withPhrases);
    Drain();
    const int32_t rubric = list->SymIdOf(withPhrases);
    EXPECT_EQ(SymRemCachedRubric(), rubric);
    resets = 0;
    form->ListSymptomTree->expand(withPhrases);
    Drain();
    form->ListSymptomTree->setCurrentIndex(list->index(0, 0, withPhrases));
    Drain();
    form->ListSymptomTree->setCurrentIndex(withPhrases);
    Drain();
    EXPECT_EQ(resets, 0);
    EXPECT_EQ(SymRemCachedRubric(), rubric);

    // A sort command refills it in the other order.
    const bool byGrade = form->Workspace().FGeneralInfo.RemedySortMode == 1;
    Act(byGrade ? "SortNameMenuItem" : "SortWeightMenuItem")->trigger();
    Drain();
    EXPECT_EQ(resets, 1);
    std::vector<int32_t> resorted;
    for (const TSymRemNodeRec& r : ReadSymptomRemedies(form->Workspace(), rubric)) resorted.push_back(r.RemId);
    EXPECT_EQ(SymRemRows(), resorted);
    EXPECT_EQ(form->Workspace().FGeneralInfo.RemedySortMode, byGrade ? 0 : 1);
}

TEST_F(BrowseTest, RemedyPopupRelationsAndNegativeFilterFromTheResultGrid) {
    Open();
    TDesktops& d = form->Desktops();
    for (int32_t symId : {1, 2, 3}) d.AddRubricToDesktop(form->Workspace().FSearchData->GetRubricText(symId), symId);
    Act("ReportButton")->trigger();
    Drain();
    ASSERT_FALSE(form->ResultGridEmpty());
    const int32_t remId = form->ReportGrid->Content().Cell(1, 0).Object;
    ASSERT_GT(remId, 0);
    const QString name = form->Workspace().FRemedyNames[remId];

    TRemedyPopup* popup = form->Browse()->RemedyPopup();
    popup->BuildRemedyPopup(form->ReportGrid, QPoint(30, 40), remId);
    EXPECT_EQ(popup->AddToNegativeFilterMenuItem->text(),
              QStringLiteral("Odstrániť %1 (pridať do negatívneho filtra)").arg(name));
    // The materia medica command is on exactly when the browser has texts of the remedy.
    EXPECT_EQ(popup->DisplayRemMMMenuItem->isEnabled(), form->MainMMForm->HasMMText(remId));
    EXPECT_TRUE(popup->DisplayRemSynMMMenuItem->isEnabled());
    EXPECT_EQ(popup->RelationItems[3]->text(), QStringLiteral("Po %1 dobre nasleduje...").arg(name));

    popup->AllRelationsMenuItem->trigger();
    TBalloonHint* balloon = form->Browse()->Balloon();
    ASSERT_TRUE(balloon->Showing());
    EXPECT_EQ(balloon->Header(), QStringLiteral("%1 - všetky vzťahy").arg(name));
    for (int k = 0; k < kRemedyRelationKinds; ++k)
        EXPECT_TRUE(balloon->Text().contains(RelationCaption(k, name))) << k;
    EXPECT_EQ(balloon->Owner(), form->ReportGrid);
    Screenshot(*form, QStringLiteral("relations_balloon_main.png"));
    Screenshot(*balloon, QStringLiteral("relations_balloon.png"));
    // A click into the grid hides it.
    QTest::mouseClick(form->ReportGrid->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_FALSE(balloon->Showing());

    // The family grid's remedies balloon uses the same list text.
    const auto& families = form->Evaluation().Evaluation().FFamilyScores;
    ASSERT_FALSE(families.empty());
    {
        form->Browse()->ShowFamilyRemedies(0, form->FamGrid->mapToGlobal(QPoint(20, 30)));
        ASSERT_TRUE(balloon->Showing());
        EXPECT_EQ(balloon->Header(), QStringLiteral("Lieky"));
        const std::vector<int32_t> members(families[0].Remedies.begin(), families[0].Remedies.end());
        EXPECT_EQ(balloon->Text(), DisplayMarkup(RemedyListToHtml(members, form->Workspace().FRemedyAbbrevs)));
        form->Browse()->ShowFamilyRemedies(static_cast<int>(families.size()), QPoint());  // beyond the last: nothing new
        balloon->CancelHint();
    }

    // Into the negative filter: the remedy's row leaves the result grid at once.
    popup->AddToNegativeFilterMenuItem->trigger();
    Drain();
    for (int r = 1; r < form->ReportGrid->Content().RowCount; ++r)
        EXPECT_NE(form->ReportGrid->Content().Cell(r, 0).Object, remId);
    EXPECT_TRUE(d.CurrentDesktop()->Rubrics.size() == 4u);
}

TEST_F(BrowseTest, RemedyListSearchesNamesAndDropsRemediesOnARubric) {
    Open();
    TRemedyForm* list = form->RemedyForm;
    Act("DisplayRemedyListMenu")->trigger();
    Drain();
    ASSERT_TRUE(list->isVisible());
    TWorkspace& ws = form->Workspace();
    EXPECT_EQ(list->Model()->rowCount(), static_cast<int>(ws.FRemedyNodes.size()));
    EXPECT_EQ(list->Model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Názov"));

    // Moving to another remedy (no scrolling) hides the balloon.
    list->RemedyTree()->setCurrentIndex(list->Model()->index(0, 0));
    int hides = 0;
    QObject::connect(list, &TRemedyForm::HideBalloonRequested, list, [&] { ++hides; });
    list->RemedyTree()->setCurrentIndex(list->Model()->index(1, 0));
    EXPECT_EQ(hides, 1);

    // Typing a name's first letters finds it by its name, not its abbreviation.
    ClickInto(list->RemedyTree());
    TypeKeys(list->RemedyTree(), QStringLiteral("sulph"));
    const int32_t found = list->Model()->RemIdAt(list->RemedyTree()->currentIndex().row());
    ASSERT_GT(found, 0);
    EXPECT_TRUE(ws.FRemedyNames[found].startsWith(QStringLiteral("Sulph")));
    Screenshot(*list, QStringLiteral("remedy_list.png"));

    // Dragged onto a desktop rubric: the rubric gains the remedy.
    TDesktops& d = form->Desktops();
    int32_t symId = 1;
    auto lacks = [&](int32_t s) {
        for (const TRemedyGradeRow& r : ReadRubricRemedies(ws, s))
            if (r.RemId == found) return false;
        return !ReadRubricRemedies(ws, s).empty();
    };
    while (!lacks(symId)) ++symId;
    d.AddRubricToDesktop(ws.FSearchData->GetRubricText(symId), symId);
    Drain();
    TDesktopNode* rubric = d.CurrentDesktop()->Rubrics[0].get();
    ASSERT_FALSE(rubric->HasRemedy(found));
    std::unique_ptr<QMimeData> data(list->Model()->mimeData({list->RemedyTree()->currentIndex()}));
    ASSERT_TRUE(data);
    TDesktopTreeModel* desk = form->DesktopPanel->Model();
    // The drop copies: the model answers false so the source keeps its rows.
    desk->dropMimeData(data.get(), Qt::CopyAction, -1, -1, desk->IndexOf(rubric));
    EXPECT_TRUE(rubric->HasRemedy(found));

    // The right button opens the remedy popup for that remedy.
    const QRect r = list->RemedyTree()->visualRect(list->RemedyTree()->currentIndex());
    QTest::mousePress(list->RemedyTree()->viewport(), Qt::RightButton, {}, r.center());
    Drain();
    EXPECT_EQ(form->Browse()->RemedyPopup()->PopupRemedy(), found);
    form->Browse()->RemedyPopup()->NegativeFilterPopupMenu->hide();
}

TEST_F(BrowseTest, DesktopPopupShowsTheNoteAndCopiesTheRubric) {
    Open();
    TWorkspace& ws = form->Workspace();
    // The demo's chapter rubric at the top of the tree carries a long note.
    int32_t noted = -1;
    for (int32_t s = ws.FRepInfo->MaxSymId; s >= 1 && noted < 0; --s)
        if (HasNote(ws, s) && GetRubricNote(ws, s).size() > 120) noted = s;
    ASSERT_GT(noted, 0);
    TDesktops& d = form->Desktops();
    d.AddRubricToDesktop(ws.FSearchData->GetRubricText(noted), noted);
    Drain();
    QTreeView* desk = form->DesktopPanel->Tree();
    desk->setCurrentIndex(form->DesktopPanel->Model()->IndexOf(d.CurrentDesktop()->Rubrics[0].get()));
    desk->selectionModel()->select(desk->currentIndex(), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    TBrowseWiring* b = form->Browse();
    // The desktop's menu opened at the rubric; Esc closes it.
    QMenu* menu = form->DesktopPanel->TreePopupMenu;
    auto openMenu = [&] {
        menu->popup(desk->viewport()->mapToGlobal(desk->visualRect(desk->currentIndex()).center()));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
    };
    openMenu();
    ASSERT_TRUE(b->ActiveTreeDisplayNoteMenuItem->isEnabled());
    b->ActiveTreeDisplayNoteMenuItem->trigger();
    menu->close();
    TBalloonHint* balloon = b->Balloon();
    ASSERT_TRUE(balloon->Showing());
    EXPECT_EQ(balloon->Header(), QStringLiteral("Poznámky"));
    // Plain text with its line break kept.
    EXPECT_TRUE(balloon->Text().contains(QStringLiteral("\r\n")));
    EXPECT_EQ(balloon->Text(), cp1250::toUnicode(GetRubricNote(ws, noted)));
    b->CopyTextclpMenuItem->trigger();
    EXPECT_EQ(QApplication::clipboard()->text(), cp1250::toUnicode(ws.FSearchData->GetRubricText(noted)));

    // A rubric without a note: the item is disabled.
    int32_t plain = 1;
    while (HasNote(ws, plain)) ++plain;
    d.AddRubricToDesktop(ws.FSearchData->GetRubricText(plain), plain);
    Drain();
    for (const auto& r : d.CurrentDesktop()->Rubrics)
        if (r->Data.SymId == plain) desk->setCurrentIndex(form->DesktopPanel->Model()->IndexOf(r.get()));
    openMenu();
    EXPECT_FALSE(b->ActiveTreeDisplayNoteMenuItem->isEnabled());
    KeyClick(menu, Qt::Key_Escape);
    ASSERT_FALSE(menu->isVisible());
    balloon->CancelHint();

    // F4 pressed on the noted rubric shows its note, whatever the menu last showed.
    for (const auto& r : d.CurrentDesktop()->Rubrics)
        if (r->Data.SymId == noted) ClickItem(desk, form->DesktopPanel->Model()->IndexOf(r.get()));
    ASSERT_FALSE(balloon->Showing());
    KeyClick(desk, Qt::Key_F4);
    ASSERT_TRUE(balloon->Showing());
    EXPECT_EQ(balloon->Header(), QStringLiteral("Poznámky"));
}

// Every move in the desktop and the search list hides the balloon (a phrase below a rubric is a
// move too), and so does Esc in either.
TEST_F(BrowseTest, TheBalloonGoesWhenTheDesktopOrTheSearchListMovesOrOnEsc) {
    Open();
    TWorkspace& ws = form->Workspace();
    TBrowseWiring* b = form->Browse();
    TBalloonHint* balloon = b->Balloon();
    TDesktops& d = form->Desktops();
    for (int32_t symId : {1, 2}) d.AddRubricToDesktop(ws.FSearchData->GetRubricText(symId), symId);
    Drain();
    QTreeView* desk = form->DesktopPanel->Tree();
    ClickItem(desk, form->DesktopPanel->Model()->IndexOf(d.CurrentDesktop()->Rubrics[0].get()));
    auto show = [&](QWidget* host) {
        b->ShowRubricRemedies(1, host, QPoint(5, 5));
        ASSERT_TRUE(balloon->Showing());
    };
    show(desk);
    KeyClick(desk, Qt::Key_Down);
    EXPECT_FALSE(balloon->Showing()) << "desktop moved";
    show(desk);
    KeyClick(desk, Qt::Key_Escape);
    EXPECT_FALSE(balloon->Showing()) << "Esc on the desktop";

    // A rubric of the search list with phrases of its own: the move onto its first phrase.
    ASSERT_GT(form->SearchPanel->SearchRubrics(QStringLiteral("bolesť"), true, false), 0);
    TSearchListModel* list = form->SearchPanel->Model();
    QModelIndex withPhrases;
    for (int r = 0; r < list->rowCount() && !withPhrases.isValid(); ++r)
        if (list->hasChildren(list->index(r, 0))) withPhrases = list->index(r, 0);
    ASSERT_TRUE(withPhrases.isValid());
    ClickItem(form->ListSymptomTree, withPhrases);
    form->ListSymptomTree->expand(withPhrases);
    Drain();
    ASSERT_GT(list->rowCount(withPhrases), 0);
    show(form->ListSymptomTree);
    KeyClick(form->ListSymptomTree, Qt::Key_Down);
    ASSERT_EQ(form->ListSymptomTree->currentIndex().parent(), withPhrases);
    EXPECT_FALSE(balloon->Showing()) << "onto a phrase";
}

TEST_F(BrowseTest, ADamagedTreeDatabaseLeavesThePageEmptyAndUsable) {
    Open();
    const QString treeFile = form->Workspace().FRepInfo->TreeDatabaseFileName;
    form->Workspace().TreeDatabase.Close();
    galvtest::WriteFile(treeFile, QByteArray(8192, 'x'));
    form->SearchPageControl->setCurrentWidget(form->RepSheet);
    Drain();
    ASSERT_EQ(prompt.History().size(), 1u);
    EXPECT_TRUE(prompt.History()[0].text.contains(treeFile)) << prompt.History()[0].text.toStdString();
    EXPECT_EQ(page->Model()->rowCount(), 0);
    form->AddSympRepButton->click();
    ClickInto(form->RepTree);
    KeyClick(form->RepTree, Qt::Key_Return);
    form->Browse()->DisplayRemediesMenuItemClick();
    EXPECT_EQ(form->Desktops().CurrentDesktop()->RubricCount(), 0);
    // Back on the search page everything works as before.
    form->SearchPageControl->setCurrentWidget(form->SearchSheet);
    EXPECT_GT(form->SearchPanel->SearchRubrics(QStringLiteral("závrat"), true, false), 0);
}

TEST_F(BrowseTest, SearchListPopupFollowsTheRepertoryAndShowsTheEnglishWording) {
    Open();
    TBrowseWiring* b = form->Browse();
    ASSERT_GT(form->SearchPanel->SearchRubrics(QStringLiteral("závrat"), true, false), 0);
    TSearchListModel* list = form->SearchPanel->Model();
    form->ListSymptomTree->setCurrentIndex(list->index(0, 0));
    const int32_t symId = list->SymIdOf(list->index(0, 0));
    // The Slovak repertory: the English wording and the notes are offered.
    EXPECT_TRUE(b->EnglishOrigMenuItem->isVisible());
    EXPECT_TRUE(b->N12->isVisible());
    EXPECT_TRUE(b->DisplayNoteMenuItem->isVisible());
    b->ListSymptomPopupMenuPopup();
    EXPECT_TRUE(b->FindRepMenuItem->isVisible());
    EXPECT_EQ(b->DisplayNoteMenuItem->isEnabled(), HasNote(form->Workspace(), symId));
    b->EnglishOrigMenuItem->trigger();
    ASSERT_TRUE(b->Balloon()->Showing());
    EXPECT_EQ(b->Balloon()->Header(), QStringLiteral("Originál"));
    EXPECT_EQ(b->Balloon()->Text(), cp1250::toUnicode(GetEnglishOriginal(form->Workspace(), symId)));
    EXPECT_FALSE(b->Balloon()->Text().isEmpty());
    b->CopyTextClipboardMenuItem->trigger();
    EXPECT_EQ(QApplication::clipboard()->text(), cp1250::toUnicode(form->Workspace().FSearchData->GetRubricText(symId)));

    // The English repertory has neither; the tree and the symptom-remedy list of the other go.
    form->SearchPageControl->setCurrentWidget(form->RepSheet);
    Drain();
    ASSERT_GT(page->Model()->rowCount(), 0);
    form->RepertoryMenuItemClick(1001);
    Drain();
    ASSERT_EQ(form->Workspace().FRepInfo->RepId, 1001);
    EXPECT_FALSE(b->EnglishOrigMenuItem->isVisible());
    EXPECT_FALSE(b->N12->isVisible());
    EXPECT_FALSE(b->DisplayNoteMenuItem->isVisible());
    EXPECT_FALSE(b->Balloon()->Showing());
    // The tree page shows the new repertory's tree.
    EXPECT_GT(page->Model()->rowCount(), 0);
    EXPECT_EQ(SymRemCachedRubric(), -1);
}

TEST_F(BrowseTest, ToolWindowsOpenOverTheMainWindowAndTheSearchAreaHasRoomForTheTreesRemedies) {
    Open();
    // The tree page: the rubrics' 300 pixels, and the search area starts with 45 % of the width, which
    // on a screen of 1366 pixels leaves the remedies some 300 beside them (the user tour looks at it
    // under a window system; the offscreen screen is narrower than that).
    ShowTreePage();
    EXPECT_EQ(form->RepTree->header()->sectionSize(0), 300);
    const QList<int> panes = form->findChild<QSplitter*>(QStringLiteral("Splitter1"))->sizes();
    ASSERT_EQ(panes.size(), 2);
    EXPECT_GE(panes[0] * 100 / (panes[0] + panes[1]), 44);

    // The remedy list, the families and the WordNet terms open centred on the main window (kept on the
    // screen), the first time; then where the user left them.
    form->setGeometry(0, 0, 800, 600);  // the offscreen screen
    Drain();
    struct Case {
        const char* command;
        std::function<QWidget*()> window;
    };
    const std::vector<Case> cases = {
        {"DisplayRemedyListMenu", [&]() -> QWidget* { return form->RemedyForm; }},
        {"Zobraziskupinyliekov1", [&]() -> QWidget* { return form->FamilyForm; }},
        {"WordNetButton", [&]() -> QWidget* { return form->TermForm; }},
    };
    form->WordNetEdit->setText(QStringLiteral("heart"));
    const QRect screen = form->screen()->availableGeometry();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        Act(c.command)->trigger();
        Drain();
        QWidget* w = c.window();
        ASSERT_TRUE(w && w->isVisible());
        const QRect g = w->frameGeometry();
        EXPECT_TRUE(screen.contains(g) || g.width() > screen.width()) << "on the screen";
        if (g.width() <= screen.width()) {
            EXPECT_LE(std::abs(g.center().x() - form->frameGeometry().center().x()), 1);
        }
        EXPECT_LE(std::abs(g.center().y() - form->frameGeometry().center().y()), 1);
        w->move(g.topLeft() + QPoint(7, 5));
        w->close();
        Act(c.command)->trigger();
        Drain();
        EXPECT_EQ(w->frameGeometry().topLeft(), g.topLeft() + QPoint(7, 5)) << "where the user left it";
        w->close();
    }
}

// A node whose remedies make it taller than the view: Down from it brings the next node into sight,
// Up from that one the tall node's first line.
TEST_F(BrowseTest, KeysFromANodeTallerThanTheViewKeepTheFocusedNodeInSight) {
    Open();
    ShowTreePage();
    QTreeView* tree = form->RepTree;
    TRepTreeModel* m = page->Model();
    // Every heading opened; the tallest node with a node after it.
    for (int r = 0; r < m->rowCount(); ++r)
        if (m->hasChildren(m->index(r, 0))) tree->expand(m->index(r, 0));
    Drain();
    QModelIndex tall;
    for (QModelIndex i = m->index(0, 0); i.isValid() && tree->indexBelow(i).isValid(); i = tree->indexBelow(i))
        if (!tall.isValid() || tree->visualRect(i).height() > tree->visualRect(tall).height()) tall = i;
    ASSERT_TRUE(tall.isValid());
    // Only its heading stays open: the nodes at the end of the tree are ordinary ones, so that the
    // view, which reckons by whole nodes, takes more than one node below the tall one for visible.
    for (int r = 0; r < m->rowCount(); ++r)
        if (m->index(r, 0) != tall.parent()) tree->collapse(m->index(r, 0));
    Drain();
    const int tallHeight = tree->visualRect(tall).height();
    const QModelIndex next = tree->indexBelow(tall);
    ASSERT_TRUE(next.isValid());
    // The window made low, until the tree's view is a little shorter than that node (a large
    // repertory's nodes of hundreds of remedies are taller than any window); it still holds more than
    // one ordinary node.
    const int target = tallHeight - 6;
    for (int n = 0; n < 60 && tree->viewport()->height() != target; ++n) {
        form->resize(form->width(), form->height() - (tree->viewport()->height() - target));
        Drain();
    }
    ASSERT_LT(tree->viewport()->height(), tallHeight) << "the window cannot be made low enough";
    ASSERT_GE(tree->viewport()->height(), 2 * tree->visualRect(next).height());

    // The first line of a node is in sight.
    auto inSight = [&](const QModelIndex& i) {
        const QRect r = tree->visualRect(i);
        return r.top() >= 0 && r.top() + tree->fontMetrics().height() <= tree->viewport()->height();
    };
    ClickItem(tree, tall);
    ASSERT_EQ(tree->currentIndex().siblingAtColumn(0), tall);
    ASSERT_TRUE(inSight(tall));
    struct Step {
        Qt::Key key;
        QModelIndex reached;
    } steps[] = {{Qt::Key_Down, next}, {Qt::Key_Up, tall}, {Qt::Key_Down, next}};
    for (const Step& s : steps) {
        SCOPED_TRACE(QKeySequence(s.key).toString().toStdString());
        KeyClick(tree, s.key);
        Drain();
        EXPECT_EQ(tree->currentIndex().siblingAtColumn(0), s.reached);
        EXPECT_TRUE(inSight(s.reached)) << "node at " << tree->visualRect(s.reached).top() << ", view "
                                        << tree->viewport()->height() << " high";
    }
    Screenshot(*form, QStringLiteral("reptree_tall_node_down.png"));
}
