// The main window's requests to the materia medica browser on the demo folder: a double click on a
// remedy of the result grid and the remedy popup's command show the remedy, leaving results mode.
#include <QComboBox>
#include <QMenu>
#include <QMimeData>
#include <QTableView>
#include <QTextEdit>
#include <QToolButton>
#include <QTreeView>
#include <QtTest>
#include <algorithm>

#include "storage/base/codepage.h"
#include "workspace/desktop/desktopnode.h"
#include "workspace/desktop/desktops.h"

#include "materia_medica/demo/mmdemo.h"
#include "materia_medica/ui/mainmmform.h"
#include "materia_medica/ui/mmpreviewform.h"
#include "materia_medica/ui/mmtabstrip.h"
#include "windows/mainform_fixture.h"
#include "workspace/windows/browse_wiring.h"
#include "workspace/windows/grid_views.h"
#include "workspace/windows/remedypopup.h"

using namespace galv;
using namespace galvtest;

namespace {

// The main window shown on the demo folder with its materia medica packs.
class MMBrowserRequests : public MainFormTest {
protected:
    auto OpenDemo() {
        WriteSettings("[Options]\r\nRunMaximized=False\r\n");
        mm::AddDemoPacks(dir.path());
        auto form = MakeRealForm();
        ShowAndSettle(*form);
        return form;
    }
};

}  // namespace

TEST_F(MMBrowserRequests, GridDoubleClickAndPopupShowTheRemedyInTheBrowser) {
    auto form = OpenDemo();
    mm::TMainMMForm* browser = form->MainMMForm;
    ASSERT_NE(browser, nullptr);
    ASSERT_NE(browser->Packs().Main, nullptr) << "the demo folder has a main pack";
    EXPECT_TRUE(form->findChild<QAction*>(QStringLiteral("AuthorsMMButton"))->isEnabled());
    browser->SearchComboBox->setEditText(QStringLiteral("strach"));
    browser->SearchMMtButtonClick();
    ASSERT_TRUE(browser->ResultsShown());

    const QStringList& abbrevs = form->Workspace().FRemedyAbbrevs;
    int bell = -1;
    for (int i = 1; i < abbrevs.size(); ++i)
        if (abbrevs[i] == QStringLiteral("Bell.")) bell = i;
    ASSERT_GT(bell, 0);
    emit form->ReportGrid->RemedyActivated(bell);
    Drain();
    EXPECT_TRUE(browser->isVisible());
    EXPECT_FALSE(browser->ResultsShown());
    EXPECT_EQ(browser->CurrentRemedy(), "Bell.");
    EXPECT_GT(browser->Tabs().size(), 0u);
    browser->hide();

    // The popup's command is on for a remedy with texts and shows it.
    TRemedyPopup* popup = form->Browse()->RemedyPopup();
    ASSERT_TRUE(popup->HasMMText && popup->ShowMMRemedy);
    EXPECT_TRUE(popup->HasMMText(bell));
    EXPECT_FALSE(popup->HasMMText(99999));
    popup->ShowMMRemedy(bell);
    EXPECT_TRUE(browser->isVisible());
    // The browser's tree drags catalogue numbers: Bell. selected gives Bell.'s number.
    EXPECT_EQ(browser->SelectedRemedyIds(), std::vector<int32_t>{bell});
}

// Two remedies of the browser's tree dropped on the desktop become one new rubric holding both.
TEST_F(MMBrowserRequests, BrowserNodesDroppedOnADesktopMakeACustomRubric) {
    auto form = OpenDemo();
    mm::TMainMMForm* browser = form->MainMMForm;
    ASSERT_NE(browser, nullptr);
    browser->FormShow();
    QAbstractItemModel* tree = browser->RemedyTree->model();
    QItemSelectionModel* sel = browser->RemedyTree->selectionModel();
    sel->clearSelection();
    QModelIndexList picked;
    for (int r = 0; r < tree->rowCount() && picked.size() < 2; ++r)
        if (!tree->hasChildren(tree->index(r, 0))) picked << tree->index(r, 0);
    ASSERT_EQ(picked.size(), 2);
    for (const QModelIndex& i : picked) sel->select(i, QItemSelectionModel::Select);
    std::unique_ptr<QMimeData> drag(tree->mimeData(picked));
    const std::vector<int32_t> dragged = browser->SelectedRemedyIds();
    ASSERT_EQ(dragged.size(), 2u);

    auto* desktop = form->findChild<QTreeView*>(QStringLiteral("DesktopTree"));
    ASSERT_NE(desktop, nullptr);
    TDesktop* current = form->Desktops().CurrentDesktop();
    ASSERT_NE(current, nullptr);
    const int before = current->RubricCount();
    ASSERT_TRUE(desktop->model()->canDropMimeData(drag.get(), Qt::CopyAction, -1, -1, {}));
    desktop->model()->dropMimeData(drag.get(), Qt::CopyAction, -1, -1, {});
    ASSERT_EQ(current->RubricCount(), before + 1);
    const TDesktopNode* made = nullptr;
    for (int i = 0; i < current->RubricCount(); ++i)
        if (current->Rubric(i)->Data.SymName == cp1250::fromUnicode(QString::fromUtf8(" Vlastná rubrika"))) made = current->Rubric(i);
    ASSERT_NE(made, nullptr);
    std::vector<int32_t> held;
    for (int i = 0; i < made->ChildCount(); ++i) held.push_back(made->Child(i)->Data.RemId);
    std::vector<int32_t> expected = dragged;
    std::sort(held.begin(), held.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(held, expected);
}

// Ctrl+M in the main window on the demo shows the browser with a remedy read; a search, grouping and
// a clicked row follow as a new user would go (with GALV_SCREENSHOT_DIR each step is saved).
TEST_F(MMBrowserRequests, CtrlMShowsTheBrowserAndASearchWalk) {
    auto form = OpenDemo();
    Shortcut(form.get(), Qt::Key_M, Qt::ControlModifier);
    Drain();
    mm::TMainMMForm* browser = form->MainMMForm;
    ASSERT_NE(browser, nullptr);
    ASSERT_TRUE(browser->isVisible());
    EXPECT_FALSE(browser->MMMemo->toPlainText().isEmpty());
    const QString shots = qEnvironmentVariable("GALV_SCREENSHOT_DIR");
    auto shot = [&](const char* name) {
        Drain();
        if (!shots.isEmpty()) browser->grab().save(shots + "/" + name);
    };
    shot("mm_walk_1_read.png");
    // Typed into the query box and Enter pressed there, as the keyboard delivers them.
    ClickInto(browser->SearchComboBox);
    TypeKeys(browser->SearchComboBox, QStringLiteral("hlava"));
    KeyClick(browser->SearchComboBox, Qt::Key_Return);
    ASSERT_TRUE(browser->ResultsShown());
    EXPECT_EQ(QApplication::focusWidget(), browser->StringGrid1);
    EXPECT_TRUE(browser->Preview() == nullptr || !browser->Preview()->isVisible()) << "Enter searched, it opened nothing";
    shot("mm_walk_2_hits.png");
    browser->GroupByRemediesToolBar->click();
    EXPECT_EQ(browser->StringGrid1->model()->columnCount(), 2);
    shot("mm_walk_3_grouped.png");
    QTableView* grid = browser->StringGrid1;
    const int last = grid->model()->rowCount() - 1;
    ASSERT_GE(last, 1);
    ClickItem(grid, grid->model()->index(last, 0));
    EXPECT_EQ(QString::fromStdString(browser->CurrentRemedy()), grid->model()->index(last, 0).data().toString());
    browser->MainPageControl->setCurrentIndex(1);
    shot("mm_walk_4_row_text.png");
}
