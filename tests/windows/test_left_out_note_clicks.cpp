// The note that characters outside code page 1250 were left out lets every click through to what lies
// under it. Beside a field at the bottom of a maximised window there is no free place for it, so it
// stands over the controls next to the field; a click aimed at one of them must reach it. Only the X
// server decides which window a click goes to (Qt's widgetAt() and QTest's clicks never ask it), so a
// child process runs the window on Xvfb with openbox and clicks through the server.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QToolBar>
#include <QTreeView>

#include "modal_watch.h"
#include "windows/mainform_fixture.h"
#include "windows/user_text.h"
#include "windows/x_server.h"
#include "workspace/structures/demo_structures.h"
#include "workspace/structures/structure_tree.h"
#include "workspace/windows/repeditform.h"
#include "workspace/windows/structure_sheet.h"

using namespace galv;
using namespace galvtest;

namespace {

const char* const kChildDirVar = "GALV_LEFT_OUT_NOTE_DIR";

QPoint CentreOf(const QWidget* w) { return w->mapToGlobal(w->rect().center()); }
QRect GlobalRect(const QWidget* w) { return QRect(w->mapToGlobal(QPoint(0, 0)), w->size()); }

// The user's work in the structure editor, which the main window shows maximised and modal: the
// structure "Klasifikácia ťažkostí" opened, its node "Akútne" chosen, then a word with a letter outside
// the code page typed into the search box at the bottom, and a click on a control the note covers.
void ClickThroughTheNote(TRepEditForm* editor) {
    ASSERT_TRUE(WaitFor([&] { return editor->isMaximized() && XFrameGeometry(editor).isValid(); }, 10000))
        << "the window manager did not maximise the structure editor";
    EXPECT_TRUE(ActivateWindowOf(editor));
    QTableWidget* grid = editor->DimensionGrid;
    int row = 0;
    while (row < grid->rowCount() && grid->item(row, 0)->text() != QString::fromUtf8("Klasifikácia ťažkostí")) ++row;
    ASSERT_LT(row, grid->rowCount());
    XClick(grid->viewport()->mapToGlobal(grid->visualItemRect(grid->item(row, 0)).center()));
    ASSERT_TRUE(WaitFor([&] { return grid->currentRow() == row; }));
    XClick(CentreOf(editor->DimToolBar->widgetForAction(editor->EditButton)));
    ASSERT_TRUE(WaitFor([&] { return editor->CurrentSheet() != nullptr; }));
    TStructureSheet* sheet = editor->CurrentSheet();
    QModelIndex acute;
    for (int r = 0; r < sheet->Model->rowCount() && !acute.isValid(); ++r)
        if (sheet->Model->index(r, 0).data().toString() == QString::fromUtf8("Akútne")) acute = sheet->Model->index(r, 0);
    ASSERT_TRUE(acute.isValid());
    XClick(sheet->DimTree->viewport()->mapToGlobal(sheet->DimTree->visualRect(acute).center()));
    ASSERT_TRUE(WaitFor([&] { return sheet->Focused() == sheet->Model->Node(acute); }));

    QComboBox* search = editor->SearchTextCombo;
    QSignalSpy searched(editor->FindTextButton, &QPushButton::clicked);
    struct Case {
        const char* what;
        QWidget* control;
        std::function<bool()> reacted;
    };
    const Case cases[] = {
        // The whole tree is searched from the chosen node: the match is the other top node.
        {"the button \"Hľadať text\"", editor->FindTextButton,
         [&] { return searched.count() == 1 && sheet->Focused() && sheet->Focused()->Data.Text == QString::fromUtf8("Chronické"); }},
        {"the check box \"hľadať v celej vetve\"", editor->FullBranchSearchBox,
         [&] { return !editor->FullBranchSearchBox->isChecked(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        XClick(search->lineEdit()->mapToGlobal(search->lineEdit()->rect().center()));
        ASSERT_TRUE(WaitFor([&] { return QApplication::focusWidget() == search; }));
        KeyClick(search, Qt::Key_A, Qt::ControlModifier);
        TypeKeys(search, QString::fromUtf8("Chronñ"));
        EXPECT_EQ(search->currentText(), QStringLiteral("Chron"));
        QLabel* note = LeftOutNote();
        ASSERT_TRUE(note) << "no note that a character was left out";
        ASSERT_TRUE(WaitFor([&] { return note->windowHandle() && note->windowHandle()->isExposed(); }));
        const QRect covered = GlobalRect(note).intersected(GlobalRect(c.control));
        ASSERT_FALSE(covered.isEmpty()) << "the note no longer stands over the control; this test shows nothing";
        XMovePointer(covered.center());
        EXPECT_NE(XWindowUnderPointer(), XWindowOf(note)) << "the server gives the pointer to the note's window";
        EXPECT_EQ(XWindowUnderPointer(), XTopLevelOf(editor));
        XClick(covered.center());
        EXPECT_TRUE(WaitFor(c.reacted)) << "the click on the control under the note did nothing";
        EXPECT_TRUE(note->isVisible()) << "the note went before the click came";
    }
}

}  // namespace

TEST(LeftOutNote, ChildClicksUnderAWindowManager) {
    const QString dir = qEnvironmentVariable(kChildDirVar);
    if (dir.isEmpty()) GTEST_SKIP() << "runs only as the child of the left-out note's click test";
    App();
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    TScriptedPrompt prompt;
    const TPromptScope scope(&prompt);
    TMainForm form(dir);
    form.show();
    ASSERT_TRUE(WaitFor([&] { return XFrameGeometry(&form).isValid(); }, 10000)) << "no window manager framed the main window";
    bool ran = false;
    {
        const TModalWatch watch([&](QWidget* m) {
            auto* editor = qobject_cast<TRepEditForm*>(m);
            if (!editor) {
                ADD_FAILURE() << "a " << m->metaObject()->className() << " came up";
                m->close();
                return;
            }
            ran = true;
            ClickThroughTheNote(editor);
            editor->close();
        });
        Shortcut(&form, Qt::Key_E, Qt::ControlModifier | Qt::AltModifier);
        ASSERT_TRUE(WaitFor([&] { return ran && !QApplication::activeModalWidget(); }, 60000));
    }
    EXPECT_TRUE(prompt.History().empty()) << prompt.History().front().text.toStdString();
}

TEST(LeftOutNote, AClickOnAControlUnderTheNoteReachesIt) {
    App();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    CopyDemoWithPacksTo(dir.path());
    WriteDemoStructures(dir.path());
    ASSERT_TRUE(TPatData::CreateEmptyDatabase(dir.filePath("patdata.db3")));
    WriteChildStartOptions(dir.path());
    TXChild child;
    child.Start(QStringLiteral("LeftOutNote.ChildClicksUnderAWindowManager"),
                {QString::fromLatin1(kChildDirVar) + QLatin1Char('=') + dir.path()});
    if (HasFatalFailure()) return;
    EXPECT_TRUE(child.Passed(120000));
}
