// The desktop bar and tree on the offscreen platform: what they show, selection, keys, in-place
// editing, the clipboard and drops.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QTest>
#include <QVBoxLayout>

#include "gui_keys.h"
#include "windows/qt_testapp.h"
#include "workspace/desktop/rubricclipboard.h"
#include "workspace/desktop_fixture.h"
#include "workspace/windows/desktop_model.h"
#include "workspace/windows/desktop_panel.h"
#include "toolkit/prompt.h"

using namespace galv;
using namespace galv::test;
using galvtest::App;
using galvtest::Drain;

namespace {

// Builds a desktop panel over the case fixture's desktops D in a small window, so that a test can
// act as a user, with clicks and keys, or directly on D, the model or the panel. The tests then
// compare views of the same state: the nodes held by D, the texts the model gives the tree, and
// the bar with its caption. Posted work is let through with Drain before results that depend on it
// are read. Messages and questions go to a scripted prompt, so a refusal can be counted and its
// text checked.
struct PanelFixture : TCaseFixture {
    QApplication& app = App();
    // Parent of the bar, caption and tree panel created below, so it deletes them; they need no
    // delete of their own.
    QWidget window;
    QListWidget* bar = new QListWidget(&window);
    QLabel* caption = new QLabel(&window);
    QWidget* treePanel = new QWidget(&window);
    TScriptedPrompt prompt;
    // Declared after prompt and therefore destroyed before it, so the scope never outlives the
    // prompt it points to.
    TPromptScope scope{&prompt};
    // The last member, so it is destroyed first, while the window and the widgets it was given
    // still exist.
    std::unique_ptr<TDesktopPanel> panel;

    PanelFixture() {
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(bar);
        layout->addWidget(caption);
        layout->addWidget(treePanel);
        // Any StartEditing left by the base fixture is dropped before the prompt hooks are
        // installed and the panel is built.
        D.Hooks.StartEditing = nullptr;
        InstallDesktopPromptHooks(D.Hooks);
        panel = std::make_unique<TDesktopPanel>(D, bar, caption, treePanel, &window);
        window.resize(600, 500);
        window.show();
        Drain();
    }
    // The destructor body runs before any member is destroyed, so events still queued are handled
    // while the panel and its widgets are alive.
    ~PanelFixture() { Drain(); }
    TDesktopTree* tree() const { return panel->Tree(); }
    TDesktopTreeModel* model() const { return panel->Model(); }
    // Without a child the text is that of the rubric's row. With one, the rubric is first looked
    // up in column 0, the column its children hang under, and the column asked for applies to the
    // child: text(0, 1, 0) goes through index(0, 0) to the first remedy's grade, "3".
    QString text(int row, int column, int child = -1) const {
        QModelIndex i = model()->index(row, child < 0 ? column : 0);
        if (child >= 0) i = model()->index(child, column, i);
        return i.data().toString();
    }
};

}  // namespace

TEST(DesktopPanel, TheTreeShowsRubricsWeightsAndGradedRemedies) {
    PanelFixture f;
    f.Add(100);  // Acon. 3, Bell. 1
    f.Rep.Abbrevs.push_back("Zinc.");
    f.D.DropRemediesOnNode(f.Current()->Rubric(0), {7});
    // The dropped remedy is the last child, behind Acon. and Bell., so it is the one at child row
    // 2 below. Its id is overwritten directly on the node, without a command of D, hence the
    // Refresh that follows.
    f.Current()->Rubric(0)->Children.back()->Data.RemId = -1;
    f.model()->Refresh();
    ASSERT_EQ(f.model()->rowCount(), 1);
    EXPECT_EQ(f.text(0, 0), QStringLiteral("R100"));
    EXPECT_EQ(f.text(0, 1), QStringLiteral("10"));
    EXPECT_EQ(f.text(0, 0, 0), QStringLiteral("Acon."));
    EXPECT_EQ(f.text(0, 1, 0), QStringLiteral("3"));
    EXPECT_EQ(f.text(0, 0, 2), QStringLiteral("(neznámy)"));
    const QModelIndex acon = f.model()->index(0, 0, f.model()->index(0, 0));
    // Acon. has grade 3, which is shown in bold without an underline.
    EXPECT_TRUE(acon.data(Qt::FontRole).value<QFont>().bold());
    EXPECT_FALSE(acon.data(Qt::FontRole).value<QFont>().underline());
    EXPECT_EQ(f.model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Rubrika"));
    EXPECT_EQ(f.model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Váha"));
    // No Refresh follows, so the option is read whenever a text is asked for. The count is 3
    // because the remedy with the unknown id counts along with Acon. and Bell.
    f.Info.ShowRemedyCount = true;
    EXPECT_EQ(f.text(0, 0), QStringLiteral("R100  ( 3 )"));
}

TEST(DesktopPanel, SelectionAndDeleteKeyWorkOnTheDesktopNodes) {
    PanelFixture f;
    f.Add(100);
    f.Add(200);
    f.Add(300);
    TDesktopNode* r200 = f.FindRubric(f.Current(), "R200");
    EXPECT_TRUE(f.tree()->selectionModel()->isRowSelected(2, {})) << "the added rubric is selected in the view";
    // A plain click replaces the selection, so R300, selected when it was added, must drop out and
    // R200 remain as the only selected node.
    galvtest::ClickItem(f.tree(), f.model()->IndexOf(r200));
    EXPECT_EQ(f.Current()->SelectedNodes(), std::vector<TDesktopNode*>{r200});
    EXPECT_EQ(f.Current()->FocusedNode, r200);
    galvtest::KeyClick(f.tree(), Qt::Key_Delete);
    EXPECT_EQ(f.Current()->RubricCount(), 2);
    EXPECT_EQ(f.text(1, 0), QStringLiteral("R300"));
    // R300 was in row 2 and moved up to row 1 when R200 went, so the row number of the focus stays
    // the same while its node changes.
    EXPECT_EQ(f.tree()->currentIndex(), f.model()->index(1, 0)) << "the focus moves to the next rubric";
}

TEST(DesktopPanel, ACustomRubricIsNamedInPlace) {
    PanelFixture f;
    f.D.AddCustomRubric();
    // The editor is a child widget of the tree, so finding a visible one shows that adding the
    // rubric started the editing without a further command.
    auto* editor = f.tree()->findChild<QLineEdit*>();
    ASSERT_TRUE(editor && editor->isVisible()) << "the name is being edited";
    EXPECT_EQ(editor->text(), QStringLiteral(" Vlastná rubrika"));
    editor->setText(QStringLiteral("Strach z tmy"));
    galvtest::KeyClick(editor, Qt::Key_Return);
    Drain();
    // The node keeps its name as cp1250 bytes and the model turns it back into Unicode, so both
    // forms are checked.
    EXPECT_EQ(f.Current()->Rubric(0)->Data.SymName, cp1250::fromUnicode(QStringLiteral("Strach z tmy")));
    EXPECT_EQ(f.text(0, 0), QStringLiteral("Strach z tmy"));

    // A weight that is no number is refused with a message and the weight stays.
    TDesktopNode* r = f.Current()->Rubric(0);
    EXPECT_FALSE(f.model()->setData(f.model()->IndexOf(r, 1), QStringLiteral("abc")));
    EXPECT_EQ(r->Data.Weight, 10);
    Drain();  // told once the editor that sent it has closed
    // The count covers the whole test, so it also shows that naming the rubric raised no message.
    ASSERT_EQ(f.prompt.History().size(), 1u);
    EXPECT_TRUE(f.model()->setData(f.model()->IndexOf(r, 1), QStringLiteral("12")));
    EXPECT_EQ(r->Data.Weight, 12);
}

TEST(DesktopPanel, CopyAndPasteThroughTheClipboard) {
    PanelFixture f;
    f.Add(100);
    f.Add(200);
    galvtest::ClickItem(f.tree(), f.model()->index(0, 0));
    galvtest::ClickItem(f.tree(), f.model()->index(1, 0), Qt::ControlModifier);
    // Clicks act on the view's selection, but the Selected flags of the nodes are checked here,
    // since the selection has to reach the desktop too.
    ASSERT_TRUE(f.Current()->Rubric(0)->Selected && f.Current()->Rubric(1)->Selected);
    galvtest::KeyClick(f.tree(), Qt::Key_C, Qt::ControlModifier);
    ASSERT_TRUE(MimeDataHasRubrics(QApplication::clipboard()->mimeData()));

    f.panel->AddDesktopCommand();
    EXPECT_EQ(f.bar->count(), 2);
    EXPECT_EQ(f.bar->item(1)->text(), QStringLiteral("Stratégia 2"));
    // Adding a desktop leaves the current one as it was; it is the paste that makes desktop 1
    // current, which is why the caption and the model's rows change only now.
    f.panel->PasteIntoDesktop(1);
    EXPECT_EQ(f.D.CurrentIndex(), 1);
    EXPECT_EQ(f.caption->text(), QStringLiteral("Stratégia 2"));
    EXPECT_EQ(f.model()->rowCount(), 2);
    EXPECT_EQ(f.text(1, 0), QStringLiteral("R200"));
}

TEST(DesktopPanel, DropsFromTheListsAndBetweenDesktops) {
    PanelFixture f;
    QMimeData rubrics;
    rubrics.setData(QString::fromLatin1(kRubricListMimeType), EncodeRubricList({{300, "R300"}, {100, "R100"}}));
    // Row and column -1 with an invalid parent is how Qt reports a drop on the empty area of the
    // view, not on a node.
    EXPECT_TRUE(f.model()->canDropMimeData(&rubrics, Qt::CopyAction, -1, -1, {}));
    f.model()->dropMimeData(&rubrics, Qt::CopyAction, -1, -1, {});
    EXPECT_EQ(f.model()->rowCount(), 2);

    QMimeData remedies;
    remedies.setData(QString::fromLatin1(kRemedyListMimeType), EncodeRemedyList({5}));
    EXPECT_FALSE(f.model()->canDropMimeData(&remedies, Qt::CopyAction, -1, -1, {})) << "only onto a node";
    const QModelIndex r100 = f.model()->index(0, 0);
    f.model()->dropMimeData(&remedies, Qt::CopyAction, -1, -1, r100);
    EXPECT_EQ(f.Current()->Rubric(0)->ChildCount(), 3);
    // The dropped remedy changes the rubric's own content, and its SymId is 0 afterwards.
    EXPECT_EQ(f.Current()->Rubric(0)->Data.SymId, 0);

    QMimeData browser;
    browser.setData(QString::fromLatin1(kBrowserRemediesMimeType), EncodeRemedyList({1, 2}));
    // Unlike the remedy list above, remedies from the browser may land on the empty area: they
    // become a rubric of their own, so the rows go from 2 to 3.
    f.model()->dropMimeData(&browser, Qt::CopyAction, -1, -1, {});
    EXPECT_EQ(f.model()->rowCount(), 3);

    // Dragging the selected rubrics onto another desktop's button copies them there.
    f.panel->AddDesktopCommand();
    f.Current()->ClearSelection();
    f.FindRubric(f.Current(), "R300")->Selected = true;
    // The index list is empty, so what is dragged comes from the Selected flags of the nodes, here
    // R300 alone. The caller owns the returned data.
    std::unique_ptr<QMimeData> drag(f.model()->mimeData({}));
    ASSERT_TRUE(drag);
    EXPECT_TRUE(f.panel->DropRubricsOnDesktop(1, drag.get()));
    ASSERT_EQ(f.D.Desktop(1)->RubricCount(), 1);
    EXPECT_EQ(f.D.Desktop(1)->Rubric(0)->Data.SymName, "R300");
}

TEST(DesktopPanel, TheBarRenamesStepsAndRefusesTheBasicDesktop) {
    PanelFixture f;
    f.panel->AddDesktopCommand();
    f.panel->AddDesktopCommand();
    // Cleared after the two additions, so that the true value expected further down comes from the
    // renaming.
    f.CaseModified = false;
    f.panel->RenameDesktopCommand(0);
    ASSERT_EQ(f.prompt.History().size(), 1u);
    EXPECT_EQ(f.prompt.History()[0].text, QStringLiteral("Základnú pracovnú plochu nie je možné premenovať."));

    // Changing the item's text is enough to rename the desktop behind it; no command of the panel
    // is called.
    f.bar->item(2)->setText(QStringLiteral("Chronické"));  // as the in-place editor commits
    Drain();
    EXPECT_EQ(f.D.Desktop(2)->Caption, QStringLiteral("Chronické"));
    EXPECT_TRUE(f.CaseModified);

    f.panel->DesktopDownAction->trigger();
    EXPECT_EQ(f.D.CurrentIndex(), 1);
    EXPECT_EQ(f.bar->currentRow(), 1);
    f.panel->DesktopDownAction->trigger();
    // Three steps down from desktop 0 reach only 2, the last one: stepping stops at the end and
    // does not wrap round to the basic desktop.
    f.panel->DesktopDownAction->trigger();
    EXPECT_EQ(f.D.CurrentIndex(), 2);
    EXPECT_EQ(f.caption->text(), QStringLiteral("Chronické"));
    f.panel->DesktopUpAction->trigger();
    EXPECT_EQ(f.D.CurrentIndex(), 1);

    QTest::mouseClick(f.bar->viewport(), Qt::LeftButton, {}, f.bar->visualItemRect(f.bar->item(0)).center());
    EXPECT_EQ(f.D.CurrentIndex(), 0);
}

// The desktop's keys pressed as a keyboard does, from its tree: F6 opens the focused rubric's weight,
// Ctrl+C copies the selected rubrics, Alt+Down and Alt+Up step through the desktops, Ctrl+Alt+R names
// the current one in place and Ctrl+V pastes the rubrics there.
TEST(DesktopPanel, KeysOfTheDesktop) {
    PanelFixture f;
    f.Add(100);
    f.Add(200);
    f.panel->AddDesktopCommand();
    f.D.SelectDesktop(0);
    Drain();
    // Item views put their editors into the viewport, and one may appear only after some events,
    // so this polls for it. The pointer is looked up anew on each poll and is null if no editor
    // was there at the last one.
    auto editorOf = [](QAbstractItemView* view) {
        QLineEdit* e = nullptr;
        galvtest::WaitFor([&] { return (e = view->viewport()->findChild<QLineEdit*>()) && e->isVisible(); });
        return e;
    };
    galvtest::ClickItem(f.tree(), f.model()->index(0, 0));
    galvtest::KeyClick(f.tree(), Qt::Key_F6);
    QLineEdit* weight = editorOf(f.tree());
    ASSERT_TRUE(weight) << "the weight opened for editing";
    // Selecting all first makes the typed 7 replace the old weight instead of being added to its
    // digits.
    galvtest::KeyClick(weight, Qt::Key_A, Qt::ControlModifier);
    galvtest::TypeKeys(weight, QStringLiteral("7"));
    galvtest::KeyClick(weight, Qt::Key_Return);
    Drain();
    EXPECT_EQ(f.Current()->Rubric(0)->Data.Weight, 7);

    galvtest::ClickItem(f.tree(), f.model()->index(0, 0));
    // Copied after the weight was changed and before the desktop is switched: the copy takes the
    // current desktop's selection, and the 7 found after pasting shows that the edited weight
    // travels with the rubric.
    galvtest::KeyClick(f.tree(), Qt::Key_C, Qt::ControlModifier);
    galvtest::KeyClick(f.tree(), Qt::Key_Down, Qt::AltModifier);
    EXPECT_EQ(f.D.CurrentIndex(), 1);
    galvtest::KeyClick(f.tree(), Qt::Key_R, Qt::ControlModifier | Qt::AltModifier);
    QLineEdit* name = editorOf(f.bar);
    ASSERT_TRUE(name) << "the desktop's name opened for editing";
    galvtest::KeyClick(name, Qt::Key_A, Qt::ControlModifier);
    galvtest::TypeKeys(name, QStringLiteral("Akutne"));
    galvtest::KeyClick(name, Qt::Key_Return);
    Drain();
    EXPECT_EQ(f.D.Desktop(1)->Caption, QStringLiteral("Akutne"));
    // The name was typed in the bar's editor, so the tree is clicked again before the paste key is
    // sent to it.
    galvtest::ClickInto(f.tree());
    galvtest::KeyClick(f.tree(), Qt::Key_V, Qt::ControlModifier);
    Drain();
    ASSERT_EQ(f.Current()->RubricCount(), 1);
    EXPECT_EQ(f.Current()->Rubric(0)->Data.Weight, 7);
    galvtest::KeyClick(f.tree(), Qt::Key_Up, Qt::AltModifier);
    EXPECT_EQ(f.D.CurrentIndex(), 0);
}

TEST(DesktopPanel, AnEmptyNameIsRefusedAndTheOldNameStays) {
    PanelFixture f;
    f.panel->AddDesktopCommand();
    ASSERT_TRUE(f.D.RenameDesktop(1, QString::fromUtf8("Akútne")));
    f.D.SelectDesktop(1);
    f.CaseModified = false;
    // The first round commits the field as Delete left it, the second commits three spaces, so a
    // name of blanks must count as empty too.
    for (const char* typed : {"", "   "}) {
        SCOPED_TRACE(std::string("typed '") + typed + "'");
        // The history is emptied in each round, so that exactly one message belongs to each
        // refused name.
        f.prompt.Clear();
        f.panel->RenameDesktopCommand(1);
        auto* editor = f.bar->viewport()->findChild<QLineEdit*>();
        ASSERT_TRUE(editor && editor->isVisible());
        galvtest::KeyClick(editor, Qt::Key_A, Qt::ControlModifier);
        galvtest::KeyClick(editor, Qt::Key_Delete);
        galvtest::TypeKeys(editor, QString::fromLatin1(typed));
        galvtest::KeyClick(editor, Qt::Key_Return);
        Drain();
        ASSERT_EQ(f.prompt.History().size(), 1u);
        EXPECT_EQ(f.prompt.History()[0].text, QString::fromUtf8("Názov pracovnej plochy nemôže byť prázdny."));
        EXPECT_EQ(f.D.Desktop(1)->Caption, QString::fromUtf8("Akútne"));
        // The editor works on the bar's own item, so the old name must be put back there as well
        // as kept in the desktop.
        EXPECT_EQ(f.bar->item(1)->text(), QString::fromUtf8("Akútne"));
        EXPECT_EQ(f.caption->text(), QString::fromUtf8("Akútne"));
        EXPECT_FALSE(f.CaseModified);
    }
    // Saved and read again, the desktop keeps its name (an empty one came back as "Stratégia 2").
    const QString file = f.Dir.filePath(QStringLiteral("pripad.gvc"));
    f.D.SaveCaseFile(file, nullptr, false);
    ASSERT_TRUE(f.D.LoadCaseFile(file, nullptr, false, false));
    // Two desktops existed before loading and two exist after it, so the load replaces them and
    // does not append.
    ASSERT_EQ(f.D.Count(), 2);
    EXPECT_EQ(f.D.Desktop(1)->Caption, QString::fromUtf8("Akútne"));
}

TEST(DesktopPanel, IncrementalSearchMatchesNamesAndAbbreviationsWithinASecond) {
    struct Case {
        const char* what;
        bool foldDiacritics;     // NonASCIITexts of the repertory
        bool expandFirst;        // the remedies of the rubric searched from are visible
        std::vector<const char*> typed;  // one key event each
        int pauseMs;             // between the key presses
        const char* found;       // the focused node's name or abbreviation after typing; null: stays on Zlosť
    };
    // The two pause rows send the same keys. After 600 ms the "a" extends the text to "ka" and
    // finds Kašeľ; after 1150 ms the text starts again as "a" alone and finds Apatia.
    const std::vector<Case> cases = {
        {"prefix of a name", false, false, {"k", "a"}, 0, "Kašeľ"},
        {"upper case typed", false, false, {"K", "A"}, 0, "Kašeľ"},
        {"diacritics needed without folding", false, false, {"c", "i"}, 0, nullptr},
        {"diacritics typed without folding", false, false, {"č", "i"}, 0, "Čierny"},
        {"folded both ways", true, false, {"c", "i"}, 0, "Čierny"},
        {"folded, typed with diacritics", true, false, {"k", "á", "s"}, 0, "Kašeľ"},
        {"the count shown after the name is no part of it", false, false, {"kašeľ  ( 2"}, 0, nullptr},
        {"remedies by abbreviation when visible", false, true, {"c", "a"}, 0, "Calc."},
        {"hidden remedies are not searched", false, false, {"c", "a"}, 0, nullptr},
        {"a pause under a second continues the text", false, false, {"k", "a"}, 600, "Kašeľ"},
        {"a pause over a second starts again", false, false, {"k", "a"}, 1150, "Apatia"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PanelFixture f;
        f.Info.NonASCIITexts = c.foldDiacritics;
        // Switched on for every case so that rubrics are displayed with a count after the name,
        // here 2 for the two remedies dropped on each; the search must ignore that suffix.
        f.Info.ShowRemedyCount = true;
        for (const char* name : {"Zlosť", "Čierny", "Kašeľ", "Apatia"}) {
            TDesktopNode* r = f.D.AddCustomRubric();
            f.D.SetNodeText(r, 0, QString::fromUtf8(name));
            f.D.DropRemediesOnNode(r, {2, 3});  // Bell., Calc.
        }
        f.D.SortDesktop(f.Current());
        f.model()->Refresh();
        Drain();
        // The search starts at the focused node, whatever the collation put first.
        const QModelIndex start = f.model()->IndexOf(f.FindRubric(f.Current(), cp1250::fromUtf8("Zlosť")));
        ASSERT_TRUE(start.isValid());
        // Only the rubric searched from is expanded, so Calc. is visible under Zlosť and stays
        // hidden under the other three.
        if (c.expandFirst) f.tree()->expand(start);
        galvtest::ClickItem(f.tree(), start);
        for (size_t i = 0; i < c.typed.size(); ++i) {
            // The pause comes between keys and not before the first, so a case with two keys waits
            // once.
            if (i > 0 && c.pauseMs) QTest::qWait(c.pauseMs);
            galvtest::TypeText(f.tree(), QString::fromUtf8(c.typed[i]));
        }
        const QModelIndex current = f.tree()->currentIndex();
        const TDesktopNode* n = f.model()->NodeOf(current);
        ASSERT_TRUE(n);
        // A rubric is read through its edit role, which gives the bare name, because its display
        // text also carries the count. A remedy has no such suffix and is read as displayed.
        const QString shown = n->IsRubric() ? current.data(Qt::EditRole).toString() : current.data().toString();
        EXPECT_EQ(shown, QString::fromUtf8(c.found ? c.found : "Zlosť"));
        if (c.found) { EXPECT_TRUE(f.tree()->selectionModel()->isSelected(f.tree()->currentIndex())); }
    }
}

TEST(DesktopPanel, ADesktopMadeCurrentTakesTheFocus) {
    PanelFixture f;
    // Gives the focus a place outside the panel, so that a step which moves it into the tree can
    // be told from one which does not.
    auto* other = new QLineEdit(&f.window);
    f.window.layout()->addWidget(other);
    other->show();
    // hasFocus is true only in the active window, so without activation the focus checks below
    // would mean nothing.
    ASSERT_TRUE(galvtest::ActivateWindowOf(&f.window));
    f.panel->AddDesktopCommand();
    f.panel->AddDesktopCommand();
    struct Step {
        const char* what;
        std::function<void()> run;
        int current;
        bool treeFocused;
    };
    // The steps build on each other and must keep their order: the current desktop goes 0, 2, 1,
    // 2, 2, 0. Only the steps that really change it give the tree the focus; adding a desktop or
    // selecting the current one again leaves the focus where it was.
    const std::vector<Step> steps = {
        {"adding a desktop does not select it", [&] { f.panel->AddDesktopCommand(); }, 0, false},
        {"a button of the bar", [&] {
             QTest::mouseClick(f.bar->viewport(), Qt::LeftButton, {}, f.bar->visualItemRect(f.bar->item(2)).center());
         }, 2, true},
        {"Alt+Up", [&] { f.panel->DesktopUpAction->trigger(); }, 1, true},
        {"Alt+Down", [&] { f.panel->DesktopDownAction->trigger(); }, 2, true},
        {"the current one again", [&] { f.D.SelectDesktop(2); }, 2, false},
        {"deleting the current one selects the basic desktop", [&] {
             // Deleting asks for confirmation, so the Yes is queued before the command runs.
             f.prompt.Answer(TPromptAnswer::Yes);
             f.D.DeleteDesktopCommand(2);
         }, 0, true},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        // The focus is taken back before each step, otherwise a tree focused by an earlier step
        // would pass for the result of this one.
        other->setFocus();
        Drain();
        ASSERT_TRUE(other->hasFocus());
        s.run();
        Drain();
        EXPECT_EQ(f.D.CurrentIndex(), s.current);
        EXPECT_EQ(f.tree()->hasFocus(), s.treeFocused);
    }
}
