// The synthetic materia medica window on the demo: remedies chosen in the list generate grade columns in
// list order, the filter buttons and keywords hide rubrics, rubric commands reach the balloon and the
// desktop, and the remedy popup and the families window open it for their remedies. With
// GALV_SCREENSHOT_DIR set, a picture of the coloured grade columns goes there.
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <QTreeView>

#include "gui_keys.h"
#include "mainform_fixture.h"
#include "storage/base/codepage.h"
#include "workspace/core/workspace.h"
#include "workspace/desktop/desktopnode.h"
#include "workspace/desktop/desktops.h"
#include "workspace/desktop/rubricclipboard.h"
#include "workspace/repertory/searchdata.h"
#include "workspace/search/collation.h"
#include "workspace/search/wordsearch.h"
#include "workspace/core/rubricdetails.h"
#include "toolkit/balloon.h"
#include "workspace/windows/desktop_model.h"
#include "workspace/windows/desktop_panel.h"
#include "workspace/windows/browse_wiring.h"
#include "workspace/windows/familyform.h"
#include "workspace/windows/grid_views.h"
#include "workspace/windows/materiaform.h"
#include "workspace/windows/remedypopup.h"

using namespace galv;
using galvtest::Drain;
using galvtest::Screenshot;

namespace {

class MateriaFormTest : public galvtest::MainFormTest {
protected:
    void Open() {
        form = MakeRealForm();
        form->resize(1200, 800);
        ShowAndSettle(*form);
        ASSERT_TRUE(form->Workspace().FRepInfo && form->Workspace().FRepInfo->Opened);
        mm = form->MateriaForm;
        form->findChild<QAction*>("MateriaMedica1")->trigger();
        Drain();
        ASSERT_TRUE(mm->isVisible());
    }
    int RemId(const char* abbrev) const { return form->Workspace().FRemedyAbbrevs.indexOf(QString::fromLatin1(abbrev)); }
    // Selects the remedies one after another: a click on the first, Ctrl+clicks on the others.
    void Pick(std::initializer_list<const char*> abbrevs) {
        bool first = true;
        for (const char* a : abbrevs) {
            const QModelIndex i = mm->RemedyModel->index(mm->RemedyModel->RowOf(RemId(a)), 0);
            galvtest::ClickItem(mm->RemedyTree, i, first ? Qt::NoModifier : Qt::ControlModifier);
            first = false;
        }
    }
    // The keywords in the box (as its history's completion would leave them), then a click into the box
    // and Enter there.
    void FilterByKeywords(const QString& text) {
        mm->KeywordEdit->setEditText(text);
        galvtest::ClickInto(mm->KeywordEdit);
        galvtest::KeyClick(mm->KeywordEdit, Qt::Key_Return);
    }
    QStringList Header() const {
        QStringList h;
        for (int c = 0; c < mm->MMModel->columnCount(); ++c) h << mm->MMModel->headerData(c, Qt::Horizontal).toString();
        return h;
    }
    int Shown() const { return mm->MMModel->rowCount(); }
    QString Panel(int i) const { return mm->StatusPanel[i]->text(); }
    // The rubric count the filters give on the list as generated, computed apart from the window.
    int Expected(bool same, bool diff, bool unique, int minGrade, int limit, const char* keywords = nullptr) {
        TSynMMList copy = mm->List();
        TMMFilterState state;
        state.MinGrade = minGrade;
        state.UniqueLimit = limit;
        TMMKeywords k;
        if (keywords) ParseMMKeywords(QString::fromUtf8(keywords), true, k);
        TSynMMSource source;
        source.RemedyCountImage = form->Workspace().FGeneralInfo.RemedyCountImage;
        return ApplyMMFilters(copy, source, same, diff, true, keywords != nullptr, unique, state, k);
    }

    std::unique_ptr<TMainForm> form;
    TMateriaForm* mm = nullptr;
};

TEST_F(MateriaFormTest, GeneratesColumnsInListOrderAndFilters) {
    Open();
    EXPECT_EQ(mm->windowTitle(), QString::fromUtf8("Syntetická Materia medica"));
    EXPECT_EQ(Panel(0), QString::fromUtf8("%1 liekov").arg(form->Workspace().FRemedyNodes.size()));

    // Nothing chosen: only the rubric column.
    mm->RemedyTree->clearSelection();
    mm->ReportButtonClick();
    EXPECT_EQ(Header(), QStringList{"Rubrika"});
    EXPECT_EQ(Shown(), 0);

    // Picked Bry., Acon., Bell.: the columns follow the list (Aconitum, Belladonna, Bryonia).
    Pick({"Bry.", "Acon.", "Bell."});
    galvtest::KeyClick(mm->RemedyTree, Qt::Key_Return);
    EXPECT_EQ(Header(), (QStringList{"Rubrika", "Acon.", "Bell.", "Bry."}));
    EXPECT_EQ(mm->MMModel->headerData(1, Qt::Horizontal, Qt::ToolTipRole).toString(), "Aconitum napellus");
    const int all = Shown();
    EXPECT_GT(all, 30);
    EXPECT_EQ(Panel(1), QString::fromUtf8("%1 rubrík").arg(all));
    EXPECT_TRUE(mm->MMTree->hasFocus() || !mm->isActiveWindow());
    EXPECT_EQ(mm->MMTree->selectionModel()->selectedRows().size(), 1);
    EXPECT_EQ(mm->MMTree->horizontalHeader()->sectionSize(0), 400);
    EXPECT_EQ(mm->MMTree->horizontalHeader()->sectionSize(2), 60);

    // Rows in the collation's order; grade cells in their grade's colour, '0' empty and unfilled.
    const TRubricCollation& coll = form->SearchEngine().Collation();
    for (int r = 1; r < Shown(); ++r)
        ASSERT_LE(coll.Compare(mm->MMModel->NodeAt(r - 1)->Text, mm->MMModel->NodeAt(r)->Text), 0) << r;
    int rowOf333 = -1;
    for (int r = 0; r < Shown(); ++r)
        if (mm->MMModel->NodeAt(r)->Grades == "333") rowOf333 = r;
    ASSERT_GE(rowOf333, 0);
    const QModelIndex cell = mm->MMModel->index(rowOf333, 2);
    EXPECT_EQ(cell.data().toString(), "3");
    const int bgr = form->Workspace().FGeneralInfo.GradeColor[3];
    EXPECT_EQ(cell.data(Qt::BackgroundRole).value<QColor>(), QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, bgr >> 16));
    for (int r = 0; r < Shown(); ++r)
        if (mm->MMModel->NodeAt(r)->Grades[0] == '0') {
            EXPECT_EQ(mm->MMModel->index(r, 1).data().toString(), QString());
            EXPECT_FALSE(mm->MMModel->index(r, 1).data(Qt::BackgroundRole).isValid());
            break;
        }
    mm->MMTree->scrollTo(cell);
    Screenshot(*mm, QStringLiteral("synmm_grades.png"));

    // Same, then Diff (Same goes up), then Unique with its menu.
    mm->SameSymptomsButton->click();
    EXPECT_EQ(Shown(), Expected(true, false, false, 1, 1));
    EXPECT_LT(Shown(), all);
    mm->DiffSymptomsButton->click();
    EXPECT_FALSE(mm->SameSymptomsButton->isChecked());
    EXPECT_EQ(Shown(), Expected(false, true, false, 1, 1));
    mm->UniqueSymptomsButton->click();
    EXPECT_FALSE(mm->DiffSymptomsButton->isChecked());
    EXPECT_TRUE(mm->UniquePopupMenu->isVisible());
    EXPECT_EQ(mm->UniqueSymptomsButton->toolTip(), QString::fromUtf8("Zobraziť unikátne symptómy"));
    EXPECT_EQ(Shown(), Expected(false, false, true, 1, 1));
    mm->UniquePopupMenu->actions()[4]->trigger();
    mm->UniquePopupMenu->hide();
    EXPECT_EQ(mm->FilterState().UniqueLimit, 5);
    EXPECT_EQ(mm->UniqueSymptomsButton->toolTip(), QString::fromUtf8("Zobraziť symptómy obsahujúce najviac 5 liekov"));
    EXPECT_EQ(Shown(), Expected(false, false, true, 1, 5));
    mm->UniqueSymptomsButton->click();
    EXPECT_EQ(Shown(), all);

    // Keywords with diacritics, then the active grade button changes nothing, another one drops them.
    FilterByKeywords(QString::fromUtf8("tazoba -mäse"));
    EXPECT_EQ(Shown(), Expected(false, false, false, 1, 1, "tazoba -mäse"));
    EXPECT_GT(Shown(), 0);
    const int keyworded = Shown();
    EXPECT_EQ(mm->KeywordEdit->itemText(0), QString::fromUtf8("tazoba -mäse"));
    mm->WeightFilterButton[0]->click();
    EXPECT_EQ(Shown(), keyworded);
    EXPECT_EQ(mm->KeywordEdit->currentText(), QString::fromUtf8("tazoba -mäse"));
    mm->WeightFilterButton[3]->click();
    EXPECT_EQ(Shown(), Expected(false, false, false, 4, 1));
    EXPECT_TRUE(mm->KeywordEdit->currentText().isEmpty());
    mm->WeightFilterButton[0]->click();
    EXPECT_EQ(Shown(), all);

    // The keyword history as the search box keeps it: trimmed, newest first, no text twice whatever its
    // case, ten at most.
    auto filter = [&](const QString& text) { FilterByKeywords(text); };
    filter(QString::fromUtf8("  Mäso  "));
    EXPECT_EQ(mm->KeywordEdit->itemText(0), QString::fromUtf8("Mäso"));
    const int count = mm->KeywordEdit->count();
    filter(QString::fromUtf8("mäso"));
    filter(QString::fromUtf8(" MÄSO"));
    EXPECT_EQ(mm->KeywordEdit->count(), count);
    for (int i = 0; i < 12; ++i) filter(QString::number(i % 11));
    EXPECT_EQ(mm->KeywordEdit->count(), 10);
    EXPECT_EQ(mm->KeywordEdit->itemText(0), "0");
    EXPECT_EQ(mm->KeywordEdit->itemText(1), "10");

    // Typing finds a rubric by the start of its text, and a remedy by the start of its full name.
    FilterByKeywords(QString());
    ASSERT_GT(Shown(), 5);
    const QString rubric = cp1250::toUnicode(mm->MMModel->NodeAt(Shown() - 1)->Text).left(4).toLower();
    galvtest::ClickItem(mm->MMTree, mm->MMModel->index(0, 0));
    galvtest::TypeKeys(mm->MMTree, rubric);
    const QString found = cp1250::toUnicode(mm->MMModel->NodeAt(mm->MMTree->currentIndex().row())->Text).toLower();
    EXPECT_TRUE(found.startsWith(rubric)) << found.toStdString();
    galvtest::ClickInto(mm->RemedyTree);
    galvtest::TypeKeys(mm->RemedyTree, QStringLiteral("bryo"));
    EXPECT_EQ(mm->RemedyModel->RemIdAt(mm->RemedyTree->currentIndex().row()), RemId("Bry."));
}

TEST_F(MateriaFormTest, DiffCountsTheColumnsShownNotTheRemediesClickedSince) {
    Open();
    Pick({"Acon.", "Bell.", "Bry."});
    mm->DiffSymptomsButton->setChecked(true);
    mm->ReportButtonClick();
    const int diff = Shown();
    EXPECT_EQ(diff, Expected(false, true, false, 1, 1));
    // The user clicks a single remedy, then a grade button: the list still has three columns.
    Pick({"Bell."});
    mm->WeightFilterButton[1]->click();
    EXPECT_EQ(Shown(), Expected(false, true, false, 2, 1));
    EXPECT_LT(Shown(), Expected(false, false, false, 2, 1));
}

TEST_F(MateriaFormTest, RubricCommandsBalloonDesktopAndDrag) {
    Open();
    Pick({"Acon.", "Bell.", "Bry."});
    mm->ReportButtonClick();
    ASSERT_GT(Shown(), 0);
    galvtest::ClickItem(mm->MMTree, mm->MMModel->index(1, 0));
    const TMMNode node = *mm->MMModel->NodeAt(1);

    TBalloonHint* balloon = form->Browse()->Balloon();
    galvtest::KeyClick(mm->MMTree, Qt::Key_F1);
    ASSERT_TRUE(balloon->Showing());
    EXPECT_EQ(balloon->Owner(), mm);
    EXPECT_EQ(balloon->Header(), "Lieky");
    EXPECT_TRUE(balloon->Text().contains("Acon") || balloon->Text().contains("Bell") || balloon->Text().contains("Bry"));
    // Esc in the list hides the balloon and leaves the window open.
    galvtest::KeyClick(mm->MMTree, Qt::Key_Escape);
    EXPECT_FALSE(balloon->Showing());
    EXPECT_TRUE(mm->isVisible());

    mm->MMPopupMenuPopup();
    EXPECT_EQ(mm->ShowNoteMenuItem->isEnabled(), HasNote(form->Workspace(), node.SymId));
    // Rubrics with a note are marked, and F4 shows it in a balloon of this window.
    int noted = -1;
    for (int r = 0; r < Shown() && noted < 0; ++r)
        if (HasNote(form->Workspace(), mm->MMModel->NodeAt(r)->SymId)) noted = r;
    ASSERT_GE(noted, 0);
    EXPECT_TRUE(mm->MMModel->index(noted, 0).data(TMMListModel::NoteRole).toBool());
    EXPECT_FALSE(mm->MMModel->index(noted, 1).data(TMMListModel::NoteRole).toBool());
    galvtest::ClickItem(mm->MMTree, mm->MMModel->index(noted, 0));
    mm->MMPopupMenuPopup();
    EXPECT_TRUE(mm->ShowNoteMenuItem->isEnabled());
    galvtest::KeyClick(mm->MMTree, Qt::Key_F4);
    EXPECT_TRUE(balloon->Showing());
    EXPECT_EQ(balloon->Header(), "Poznámky");
    balloon->CancelHint();
    galvtest::ClickItem(mm->MMTree, mm->MMModel->index(1, 0));

    // Enter puts the rubric on the current desktop.
    galvtest::KeyClick(mm->MMTree, Qt::Key_Return);
    EXPECT_TRUE(form->Desktops().RubricOnDesktop(node.SymId, form->Desktops().CurrentDesktop()));

    // Dragging selected rubrics carries them in the rubric-list format.
    std::unique_ptr<QMimeData> data(mm->MMModel->mimeData({mm->MMModel->index(0, 0), mm->MMModel->index(0, 2),
                                                           mm->MMModel->index(1, 0)}));
    ASSERT_TRUE(data);
    const std::vector<TDraggedRubric> dragged = DecodeRubricList(data->data(kRubricListMimeType));
    ASSERT_EQ(dragged.size(), 2u);
    EXPECT_EQ(dragged[1].SymId, node.SymId);
    EXPECT_EQ(dragged[1].Name, node.Text);

    // Esc on the window hides it.
    galvtest::ClickInto(mm->RemedyTree);
    galvtest::KeyClick(mm->RemedyTree, Qt::Key_Escape);
    EXPECT_FALSE(mm->isVisible());
}

TEST_F(MateriaFormTest, RemedyPopupAndFamiliesOpenTheWindowForTheirRemedies) {
    Open();
    mm->hide();
    const int bell = RemId("Bell.");
    TRemedyPopup* popup = form->Browse()->RemedyPopup();
    popup->BuildRemedyPopup(form->ReportGrid, QPoint(10, 10), bell);
    ASSERT_TRUE(popup->DisplayRemSynMMMenuItem->isEnabled());
    EXPECT_EQ(popup->DisplayRemSynMMMenuItem->text(),
              QString::fromUtf8("Zobraziť %1 v syntetickej Matérii Medice...").arg(form->Workspace().FRemedyNames[bell]));
    popup->DisplayRemSynMMMenuItem->trigger();
    Drain();
    EXPECT_TRUE(mm->isVisible());
    EXPECT_EQ(mm->List().Chosen, std::vector<int32_t>{bell});
    EXPECT_GT(Shown(), 0);
    EXPECT_EQ(mm->RemedyTree->selectionModel()->selectedRows().size(), 1);
    EXPECT_FALSE(mm->HasRemedy(99999));

    mm->hide();
    const int acon = RemId("Acon."), bry = RemId("Bry.");
    emit form->FamilyForm->MateriaMedicaRequested({bry, acon});
    Drain();
    EXPECT_TRUE(mm->isVisible());
    EXPECT_EQ(mm->List().Chosen, (std::vector<int32_t>{acon, bry}));

    // Closing the repertory empties the list.
    mm->ClearMateriaMedica();
    EXPECT_EQ(Shown(), 0);
    EXPECT_EQ(Panel(1), QString::fromUtf8("0 rubrík"));
}

// The way a user goes: from a remedy of the result grid to its synthetic materia medica, two more
// remedies, Same and a keyword, the remedies balloon and a rubric dragged onto the desktop.
TEST_F(MateriaFormTest, TourFromTheResultGrid) {
    Open();
    mm->hide();
    TDesktops& d = form->Desktops();
    for (int32_t symId : {1, 2, 3}) d.AddRubricToDesktop(form->Workspace().FSearchData->GetRubricText(symId), symId);
    form->findChild<QAction*>("ReportButton")->trigger();
    Drain();
    ASSERT_FALSE(form->ResultGridEmpty());
    const int32_t remId = form->ReportGrid->Content().Cell(1, 0).Object;
    ASSERT_GT(remId, 0);
    TRemedyPopup* popup = form->Browse()->RemedyPopup();
    popup->BuildRemedyPopup(form->ReportGrid, QPoint(30, 40), remId);
    popup->DisplayRemSynMMMenuItem->trigger();
    Drain();
    ASSERT_TRUE(mm->isVisible());
    EXPECT_EQ(mm->List().Chosen, std::vector<int32_t>{remId});
    EXPECT_EQ(Header().size(), 2);

    // Two more remedies with Ctrl+click, then Enter generates.
    for (const char* a : {"Acon.", "Bry."}) {
        if (RemId(a) == remId) continue;
        const QModelIndex i = mm->RemedyModel->index(mm->RemedyModel->RowOf(RemId(a)), 0);
        galvtest::ClickItem(mm->RemedyTree, i, Qt::ControlModifier);
    }
    galvtest::KeyClick(mm->RemedyTree, Qt::Key_Return);
    ASSERT_GE(mm->List().Chosen.size(), 2u);
    const int all = Shown();
    QTest::mouseClick(mm->SameSymptomsButton, Qt::LeftButton);
    EXPECT_EQ(Shown(), Expected(true, false, false, 1, 1));
    EXPECT_LT(Shown(), all);
    QTest::mouseClick(mm->SameSymptomsButton, Qt::LeftButton);
    mm->KeywordEdit->setEditText(QString::fromUtf8("bolesť"));
    QTest::mouseClick(mm->FilterSympButton, Qt::LeftButton);
    EXPECT_EQ(Shown(), Expected(false, false, false, 1, 1, "bolesť"));
    ASSERT_GT(Shown(), 0);
    Screenshot(*mm, QStringLiteral("synmm_tour_keyword.png"));

    // F1 on the focused rubric.
    galvtest::ClickItem(mm->MMTree, mm->MMModel->index(0, 0));
    galvtest::KeyClick(mm->MMTree, Qt::Key_F1);
    TBalloonHint* balloon = form->Browse()->Balloon();
    EXPECT_TRUE(balloon->Showing());
    EXPECT_EQ(balloon->Owner(), mm);
    Screenshot(*mm, QStringLiteral("synmm_tour_balloon.png"));
    balloon->CancelHint();

    // The rubric dragged onto the desktop lands there.
    int row = 0;
    while (row < Shown() && d.RubricOnDesktop(mm->MMModel->NodeAt(row)->SymId, d.CurrentDesktop())) ++row;
    ASSERT_LT(row, Shown());
    const TMMNode node = *mm->MMModel->NodeAt(row);
    std::unique_ptr<QMimeData> data(mm->MMModel->mimeData({mm->MMModel->index(row, 0)}));
    ASSERT_TRUE(data);
    TDesktopTreeModel* desk = form->DesktopPanel->Model();
    ASSERT_TRUE(desk->canDropMimeData(data.get(), Qt::CopyAction, -1, -1, {}));
    desk->dropMimeData(data.get(), Qt::CopyAction, -1, -1, {});  // false: copied, the list keeps its rubrics
    EXPECT_TRUE(d.RubricOnDesktop(node.SymId, d.CurrentDesktop()));
}

}  // namespace
