// The main window's shortcuts pressed as a keyboard does, from the controls a user types in (the search
// box, the search list, the desktop): the page switches, the windows they show, the evaluation, the
// steps through the search history and the new case.
#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTest>
#include <QTreeView>

#include "mainform_fixture.h"
#include "workspace/core/workspace.h"
#include "workspace/desktop/desktops.h"
#include "workspace/repertory/searchdata.h"
#include "workspace/windows/desktop_panel.h"
#include "workspace/windows/familyform.h"
#include "workspace/windows/materiaform.h"
#include "workspace/windows/remedyform.h"
#include "workspace/windows/search_panel.h"
#include "workspace/windows/symremform.h"

using namespace galv;
using namespace galvtest;

namespace {

class MainFormKeys : public MainFormTest {
protected:
    void SetUp() override {
        MainFormTest::SetUp();
        WriteSettings("[Options]\r\nRunMaximized=False\r\n");
        form = ShowWithSymptomRemedies(symRem);
        ASSERT_TRUE(form->Workspace().FRepInfo && form->Workspace().FRepInfo->Opened);
    }
    // The query in the search box, then a click into it and Enter there.
    void Search(const QString& query) {
        form->KeywordEdit->setEditText(query);
        ClickInto(form->KeywordEdit);
        KeyClick(form->KeywordEdit, Qt::Key_Return);
        Drain();
    }
    // The control the keys start from, clicked into.
    QWidget* Focus(const char* where) {
        const std::string w = where;
        if (w == "search box") {
            ClickInto(form->KeywordEdit);
            return form->KeywordEdit;
        }
        if (w == "search list") {
            ClickItem(form->ListSymptomTree, form->ListSymptomTree->model()->index(0, 0));
            return form->ListSymptomTree;
        }
        QTreeView* desk = form->DesktopPanel->Tree();
        ClickItem(desk, desk->model()->index(0, 0));
        return desk;
    }

    std::unique_ptr<TMainForm> form;
    TSymRemForm* symRem = nullptr;
};

TEST_F(MainFormKeys, ShortcutsWorkFromTheControlsATypistIsIn) {
    Search(QString::fromUtf8("bolesť"));
    ASSERT_GT(form->SearchPanel->Model()->rowCount(), 2);
    TDesktops& d = form->Desktops();
    for (int32_t symId : {1, 2}) d.AddRubricToDesktop(form->Workspace().FSearchData->GetRubricText(symId), symId);
    Drain();
    // F9 evaluates the desktop (before any page switch has done it).
    ASSERT_TRUE(form->ResultGridEmpty());
    KeyClick(Focus("search box"), Qt::Key_F9);
    Drain();
    EXPECT_FALSE(form->ResultGridEmpty());
    struct Case {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        std::function<bool()> done;    // what the shortcut brought about
        std::function<void()> undo;    // back to the search page with no window shown
    };
    auto page = [&](QWidget* p) { return form->MainPageControl->currentWidget() == p; };
    auto back = [&] {
        for (QWidget* w : std::initializer_list<QWidget*>{form->RemedyForm, form->FamilyForm, form->MateriaForm, symRem})
            if (w && w->isVisible()) w->close();
        form->MainPageControl->setCurrentWidget(form->MainSearchSheet);
        form->SearchPageControl->setCurrentWidget(form->SearchSheet);
        Drain();
    };
    const std::vector<Case> cases = {
        {"F8 the repertory tree", Qt::Key_F8, Qt::NoModifier, [&] { return form->SearchPageControl->currentWidget() == form->RepSheet; }, back},
        {"F12 the remedy analysis", Qt::Key_F12, Qt::NoModifier, [&] { return page(form->mainAnalysisSheet); }, back},
        {"F11 the family analysis", Qt::Key_F11, Qt::NoModifier, [&] { return page(form->FamTabSheet); }, back},
        {"Ctrl+L the remedy list", Qt::Key_L, Qt::ControlModifier, [&] { return form->RemedyForm->isVisible(); }, back},
        {"Ctrl+G the families", Qt::Key_G, Qt::ControlModifier, [&] { return form->FamilyForm->isVisible(); }, back},
        {"Ctrl+K the rubric's remedies", Qt::Key_K, Qt::ControlModifier, [&] { return symRem->isVisible(); }, back},
        {"Ctrl+Alt+M the synthetic materia medica", Qt::Key_M, Qt::ControlModifier | Qt::AltModifier,
         [&] { return form->MateriaForm->isVisible(); }, back},
    };
    for (const char* where : {"search box", "search list", "desktop"}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " from the " + where);
            QWidget* from = Focus(where);
            ASSERT_FALSE(c.done());
            KeyClick(from, c.key, c.modifiers);
            Drain();
            EXPECT_TRUE(c.done());
            c.undo();
        }
    }
}

// Alt+Left and Alt+Right step through the searches from the search box; Ctrl+N starts a new case.
TEST_F(MainFormKeys, HistoryStepsAndANewCase) {
    Search(QString::fromUtf8("bolesť"));
    Search(QString::fromUtf8("hlava"));
    ClickInto(form->KeywordEdit);
    KeyClick(form->KeywordEdit, Qt::Key_Left, Qt::AltModifier);
    Drain();
    EXPECT_EQ(form->KeywordEdit->currentText(), QString::fromUtf8("bolesť"));
    // The list of the search gone back to has the focus now; the step forward is pressed there.
    KeyClick(form->ListSymptomTree, Qt::Key_Right, Qt::AltModifier);
    Drain();
    EXPECT_EQ(form->KeywordEdit->currentText(), QString::fromUtf8("hlava"));

    form->Desktops().AddRubricToDesktop(form->Workspace().FSearchData->GetRubricText(1), 1);
    Drain();
    ASSERT_EQ(form->Desktops().CurrentDesktop()->RubricCount(), 1);
    prompt.Answer(TPromptAnswer::No);  // the changed case is not saved
    KeyClick(Focus("search box"), Qt::Key_N, Qt::ControlModifier);
    Drain();
    EXPECT_EQ(form->Desktops().CurrentDesktop()->RubricCount(), 0);
}

}  // namespace
