// Every command that brings a window forward brings it back from the taskbar: the patient manager, the
// materia medica browser, the remedy list, the families, the remedies of the rubric, the synthetic
// materia medica (also from the families window) and the terms window, from their keys, toolbar
// buttons, the grids and the families window's button and popup menu. A
// maximised window comes back maximised, an edit in the patient manager survives Ctrl+P, and the
// browser comes forward where the user left it.
#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QTreeView>
#include <functional>

#include "gui_keys.h"
#include "materia_medica/demo/mmdemo.h"
#include "materia_medica/ui/mainmmform.h"
#include "patients/ui/patientspage.h"
#include "patients/ui/patmanform.h"
#include "windows/mainform_fixture.h"
#include "workspace/windows/familyform.h"
#include "workspace/windows/grid_views.h"
#include "workspace/windows/materiaform.h"
#include "workspace/windows/remedyform.h"
#include "workspace/windows/symremform.h"
#include "workspace/windows/termform.h"

using namespace galv;
using namespace galvtest;

namespace {

class ForwardCommands : public MainFormTest {
protected:
    // The main window on the demo folder with its packs, active; the patient password is no concern here.
    std::unique_ptr<TMainForm> OpenDemo() {
        WriteSettings("[Options]\r\nRunMaximized=False\r\n");
        mm::AddDemoPacks(dir.path());
        auto form = MakeRealForm();
        ShowAndSettle(*form);
        form->PatManForm->AccessPending = false;
        // The program makes the rubric's remedy window beside the main window.
        form->SetSymRemForm(new TSymRemForm(form.get()));
        EXPECT_TRUE(ActivateWindowOf(form.get()));
        return form;
    }
    // A key of the main window, pressed while it is active.
    static void MainKey(TMainForm& form, Qt::Key key, Qt::KeyboardModifiers modifiers) {
        Shortcut(&form, key, modifiers);
        Drain();
    }
    // A click on the toolbar button of a main-window action.
    static void ToolbarClick(TMainForm& form, const char* action) {
        auto* a = form.findChild<QAction*>(QString::fromLatin1(action));
        ASSERT_NE(a, nullptr) << action;
        QToolButton* button = nullptr;
        for (QObject* o : a->associatedObjects())
            if (auto* b = qobject_cast<QToolButton*>(o); b && b->isVisible()) button = b;
        ASSERT_NE(button, nullptr) << action << " shows no button";
        QTest::mouseClick(button, Qt::LeftButton);
        Drain();
    }
    // The families window's "Materia Medica" on the first remedy of the first family: its button, or
    // the item of the popup menu that a right click on the family opens.
    static void FamiliesMateriaMedica(TMainForm& form, bool fromPopup) {
        MainKey(form, Qt::Key_G, Qt::ControlModifier);
        TFamilyForm* families = form.FamilyForm;
        const QModelIndex family = families->FamiliesTree->model()->index(0, 0);
        ClickItem(families->FamiliesTree, family);
        ASSERT_GT(families->RemedyTree->model()->rowCount(), 0);
        ClickItem(families->RemedyTree, families->RemedyTree->model()->index(0, 0));
        if (!fromPopup) {
            ClickAt(families->MMButton, families->MMButton->rect().center());
            Drain();
            return;
        }
        // A right click as the window system delivers it: the popup comes with the press.
        QTreeView* tree = families->FamiliesTree;
        const QPoint at = tree->viewport()->mapTo(families, tree->visualRect(family).center());
        ASSERT_TRUE(ActivateWindowOf(families));
        QTest::mouseClick(families->windowHandle(), Qt::RightButton, {}, at);
        QMenu* menu = families->FamiliesPopupMenu;
        ASSERT_TRUE(WaitFor([menu] { return menu->isVisible(); }));
        QAction* item = nullptr;
        for (QAction* a : menu->actions())
            if (a->text() == QStringLiteral("Materia Medica...")) item = a;
        ASSERT_NE(item, nullptr);
        ClickAt(menu, menu->actionGeometry(item).center());
        Drain();
    }
};

}  // namespace

TEST_F(ForwardCommands, EveryCommandBringsItsMinimisedWindowBack) {
    auto form = OpenDemo();
    TMainForm& f = *form;
    const auto key = [&f](Qt::Key k, Qt::KeyboardModifiers m) { return [&f, k, m] { MainKey(f, k, m); }; };
    const auto button = [&f](const char* action) { return [&f, action] { ToolbarClick(f, action); }; };
    const auto terms = [&f] {
        TypeKeys(ClickAndSelectAll(f.WordNetEdit), QStringLiteral("heart"));
        KeyClick(f.WordNetEdit, Qt::Key_Return);
        Drain();
    };
    struct Case {
        const char* name;
        std::function<void()> command;
        std::function<QWidget*()> window;
        bool maximised;  // maximised before it was minimised
    };
    const Case cases[] = {
        {"patients, Ctrl+P", key(Qt::Key_P, Qt::ControlModifier), [&f] { return f.PatManForm; }, false},
        {"patients, toolbar", button("PatientManagementButton"), [&f] { return f.PatManForm; }, true},
        {"browser, Ctrl+M", key(Qt::Key_M, Qt::ControlModifier), [&f]() -> QWidget* { return f.MainMMForm; }, false},
        {"browser, toolbar", button("AuthorsMMButton"), [&f]() -> QWidget* { return f.MainMMForm; }, true},
        {"remedies, Ctrl+L", key(Qt::Key_L, Qt::ControlModifier), [&f]() -> QWidget* { return f.RemedyForm; }, false},
        {"remedies, toolbar", button("RemedyListButton"), [&f]() -> QWidget* { return f.RemedyForm; }, true},
        {"families, Ctrl+G", key(Qt::Key_G, Qt::ControlModifier), [&f]() -> QWidget* { return f.FamilyForm; }, false},
        {"families, toolbar", button("RemGroupsButton"), [&f]() -> QWidget* { return f.FamilyForm; }, false},
        {"families, family grid", [&f] { emit f.FamGrid->GotoFamilyRequested(5); Drain(); },
         [&f]() -> QWidget* { return f.FamilyForm; }, true},
        {"rubric remedies, Ctrl+K", key(Qt::Key_K, Qt::ControlModifier), [&f]() -> QWidget* { return f.SymRemForm; }, false},
        {"rubric remedies, toolbar", button("SymRemButton"), [&f]() -> QWidget* { return f.SymRemForm; }, false},
        {"synthetic materia medica, Ctrl+Alt+M", key(Qt::Key_M, Qt::ControlModifier | Qt::AltModifier),
         [&f]() -> QWidget* { return f.MateriaForm; }, false},
        {"synthetic materia medica, toolbar", button("MMButton"), [&f]() -> QWidget* { return f.MateriaForm; }, true},
        {"synthetic materia medica, the families' button", [&f] { FamiliesMateriaMedica(f, false); },
         [&f]() -> QWidget* { return f.MateriaForm; }, false},
        {"synthetic materia medica, the families' popup menu", [&f] { FamiliesMateriaMedica(f, true); },
         [&f]() -> QWidget* { return f.MateriaForm; }, true},
        {"terms", terms, [&f]() -> QWidget* { return f.findChild<TTermForm*>(); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.command();
        QWidget* w = c.window();
        ASSERT_NE(w, nullptr);
        ASSERT_TRUE(w->isVisible());
        if (c.maximised) w->showMaximized();
        w->showMinimized();
        Drain();
        ASSERT_TRUE(w->isMinimized());
        c.command();
        EXPECT_FALSE(w->isMinimized()) << "back from the taskbar";
        EXPECT_TRUE(w->isVisible());
        EXPECT_EQ(w->isMaximized(), c.maximised);
        w->showNormal();
        w->hide();
        Drain();
    }
}

// A person being entered in the minimised patient manager: Ctrl+P brings the window back with the
// edit as it was, and Save stores what was typed.
TEST_F(ForwardCommands, CtrlPBringsBackThePatientManagerWithItsEdit) {
    auto form = OpenDemo();
    MainKey(*form, Qt::Key_P, Qt::ControlModifier);
    TPatManForm* pm = form->PatManForm;
    ASSERT_TRUE(pm->isVisible());
    ASSERT_TRUE(ActivateWindowOf(pm));
    QTest::mouseClick(pm->Patients().NewButton, Qt::LeftButton);
    ASSERT_TRUE(pm->Patients().PersonEditMode);
    TypeKeys(ClickAndSelectAll(pm->Patients().SurnameEdit), QStringLiteral("Nováková"));
    pm->showMinimized();
    Drain();
    MainKey(*form, Qt::Key_P, Qt::ControlModifier);
    EXPECT_FALSE(pm->isMinimized());
    EXPECT_TRUE(pm->Patients().PersonEditMode);
    EXPECT_EQ(pm->Patients().SurnameEdit->text(), QStringLiteral("Nováková"));
    EXPECT_TRUE(pm->Patients().SaveButton->isEnabled());
    EXPECT_FALSE(pm->Patients().NewButton->isEnabled());
    QTest::mouseClick(pm->Patients().SaveButton, Qt::LeftButton);
    EXPECT_FALSE(pm->Patients().PersonEditMode);
    int stored = 0;
    pm->PatData().Query(QStringLiteral("SELECT COUNT(*) FROM PERSON WHERE SURNAME = 'Nováková'"),
                        [&](TDISqlite3UniDirQuery& q) { stored = q.AsInteger(0); });
    EXPECT_EQ(stored, 1);
    EXPECT_TRUE(prompt.History().empty());
}

// Ctrl+M on a browser that is up only brings it forward: it stays where the user moved it. A browser
// last closed maximised comes back from the taskbar maximised.
TEST_F(ForwardCommands, CtrlMLeavesTheBrowserWhereTheUserLeftIt) {
    auto form = OpenDemo();
    MainKey(*form, Qt::Key_M, Qt::ControlModifier);
    mm::TMainMMForm* browser = form->MainMMForm;
    ASSERT_NE(browser, nullptr);
    ASSERT_TRUE(browser->isVisible());
    browser->close();  // its place is remembered
    Drain();
    MainKey(*form, Qt::Key_M, Qt::ControlModifier);
    ASSERT_TRUE(browser->isVisible());
    const QPoint moved = browser->pos() + QPoint(37, 23);
    browser->move(moved);
    Drain();
    MainKey(*form, Qt::Key_M, Qt::ControlModifier);
    EXPECT_EQ(browser->pos(), moved);

    browser->showMaximized();
    browser->close();
    Drain();
    MainKey(*form, Qt::Key_M, Qt::ControlModifier);
    ASSERT_TRUE(browser->isMaximized());
    browser->showMinimized();
    Drain();
    MainKey(*form, Qt::Key_M, Qt::ControlModifier);
    EXPECT_FALSE(browser->isMinimized());
    EXPECT_TRUE(browser->isMaximized());
}
