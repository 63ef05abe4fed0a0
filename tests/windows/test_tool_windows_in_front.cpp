// The command of a window the main window owns brings it to the front of the others: the remedy list
// (Ctrl+L), the families (Ctrl+G), the synthetic materia medica (Ctrl+Alt+M), the remedies of the rubric
// (Ctrl+K), the terms (a word and Enter in the WordNet field), the materia medica browser (Ctrl+M) and
// the patient manager (Ctrl+P). Which window lies on top is the window manager's to decide, and it keeps
// windows that stay on top above all others, so a child process runs the windows on an X server of its
// own (Xvfb) with openbox, presses the keys through the server and asks it how the frames are stacked.
#include <QLineEdit>
#include <QMenuBar>
#include <QWindow>

#include "materia_medica/demo/mmdemo.h"
#include "materia_medica/ui/mainmmform.h"
#include "patients/ui/patmanform.h"
#include "toolkit/prompt.h"
#include "windows/mainform_fixture.h"
#include "windows/x_server.h"
#include "workspace/windows/familyform.h"
#include "workspace/windows/materiaform.h"
#include "workspace/windows/remedyform.h"
#include "workspace/windows/symremform.h"
#include "workspace/windows/termform.h"

using namespace galv;
using namespace galvtest;

namespace {

const char* const kChildDirVar = "GALV_TOOL_WINDOWS_IN_FRONT_DIR";

bool Framed(const QWidget* w) {
    return w && w->isVisible() && w->windowHandle() && w->windowHandle()->isExposed() && XFrameGeometry(w).isValid();
}

// The shown one of windows whose frame the X server stacks highest (null when none is shown).
QWidget* Topmost(const std::vector<QWidget*>& windows) {
    xcb_connection_t* c = XConnection();
    const auto tree = XReply(xcb_query_tree_reply(c, xcb_query_tree(c, XRoot()), nullptr));
    if (!tree) return nullptr;
    const xcb_window_t* frames = xcb_query_tree_children(tree.get());
    const int count = xcb_query_tree_children_length(tree.get());
    QWidget* top = nullptr;
    int topAt = -1;
    for (QWidget* w : windows) {
        if (!Framed(w)) continue;
        const xcb_window_t frame = XTopLevelOf(w);
        for (int i = 0; i < count; ++i)  // bottom first
            if (frames[i] == frame && i > topAt) {
                top = w;
                topAt = i;
            }
    }
    return top;
}

bool Covered(QPoint at, const std::vector<QWidget*>& windows) {
    return std::any_of(windows.begin(), windows.end(),
                       [&](const QWidget* w) { return Framed(w) && XFrameGeometry(w).contains(at); });
}

// The user comes back to the main window with a click on a free part of its menu bar (right of the
// menus, where a click opens nothing), and the window manager makes it the active window.
void ClickMainWindow(TMainForm& form, const std::vector<QWidget*>& others) {
    QMenuBar* bar = form.menuBar();
    const QList<QAction*> menus = bar->actions();
    const int freeFrom = menus.isEmpty() ? 0 : bar->actionGeometry(menus.back()).right() + 20;
    QPoint at;
    for (int x = freeFrom; x < bar->width() - 10 && at.isNull(); x += 25) {
        const QPoint p = bar->mapToGlobal(QPoint(x, bar->height() / 2));
        if (!Covered(p, others)) at = p;
    }
    ASSERT_FALSE(at.isNull()) << "the other windows cover the main window's menu bar";
    XClick(at);
    ASSERT_TRUE(WaitFor([&] { return QApplication::activeWindow() == &form; }, 5000))
        << "the click did not make the main window active";
}

struct TCommand {
    const char* what;
    std::function<QWidget*(TMainForm&)> window;
    std::function<void(TMainForm&, const std::vector<QWidget*>&)> run;
};

// The WordNet look-up: a click into its field on the main window's toolbar, the word (typed once), Enter.
void LookUpWord(TMainForm& form, const std::vector<QWidget*>& others) {
    QLineEdit* edit = form.WordNetEdit;
    ASSERT_NE(edit, nullptr) << "the demo folder has no dict.db3";
    const QPoint at = edit->mapToGlobal(edit->rect().center());
    ASSERT_FALSE(Covered(at, others)) << "the other windows cover the WordNet field";
    XClick(at);
    ASSERT_TRUE(WaitFor([&] { return QApplication::focusWidget() == edit; }, 5000))
        << "the click did not reach the field";
    if (edit->text().isEmpty())
        for (char c : std::string("heart")) XKeys({uint32_t(c)});
    XKeys({kReturn});
}

const TCommand kCommands[] = {
    {"Ctrl+L, the remedy list", [](TMainForm& f) -> QWidget* { return f.RemedyForm; },
     [](TMainForm&, const std::vector<QWidget*>&) { XKeys({kControl, 'l'}); }},
    {"Ctrl+G, the families", [](TMainForm& f) -> QWidget* { return f.FamilyForm; },
     [](TMainForm&, const std::vector<QWidget*>&) { XKeys({kControl, 'g'}); }},
    {"Ctrl+Alt+M, the synthetic materia medica", [](TMainForm& f) -> QWidget* { return f.MateriaForm; },
     [](TMainForm&, const std::vector<QWidget*>&) { XKeys({kControl, kAlt, 'm'}); }},
    {"Ctrl+K, the remedies of the rubric", [](TMainForm& f) -> QWidget* { return f.SymRemForm; },
     [](TMainForm&, const std::vector<QWidget*>&) { XKeys({kControl, 'k'}); }},
    {"a WordNet look-up, the terms", [](TMainForm& f) -> QWidget* { return f.TermForm; }, LookUpWord},
    {"Ctrl+M, the materia medica browser", [](TMainForm& f) -> QWidget* { return f.MainMMForm; },
     [](TMainForm&, const std::vector<QWidget*>&) { XKeys({kControl, 'm'}); }},
    {"Ctrl+P, the patient manager", [](TMainForm& f) -> QWidget* { return f.PatManForm; },
     [](TMainForm&, const std::vector<QWidget*>&) { XKeys({kControl, 'p'}); }},
};

QString Title(const QWidget* w) { return w ? QStringLiteral("\"%1\"").arg(w->windowTitle()) : QStringLiteral("none"); }

}  // namespace

TEST(ToolWindowsInFront, ChildCommandsUnderAWindowManager) {
    const QString dir = qEnvironmentVariable(kChildDirVar);
    if (dir.isEmpty()) GTEST_SKIP() << "runs only as the child of the tool windows' stacking test";
    App();
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    ASSERT_TRUE(WaitFor(XWindowManagerRunning, 10000)) << "openbox did not come up";
    TScriptedPrompt prompt;
    const TPromptScope scope(&prompt);
    TMainForm form(dir);
    // The program makes the rubric's remedy window beside the main window; the patient password is no
    // concern here.
    form.SetSymRemForm(new TSymRemForm(&form));
    form.PatManForm->AccessPending = false;
    form.show();
    ASSERT_TRUE(WaitFor([&] { return Framed(&form); }, 10000)) << "no window manager framed the main window";

    // First every window is opened in turn, then each is brought forward again from under all the others.
    std::vector<QWidget*> shown;
    QStringList faults;
    for (int round = 0; round < 2; ++round) {
        for (const TCommand& c : kCommands) {
            SCOPED_TRACE(c.what);
            ClickMainWindow(form, shown);
            if (HasFatalFailure()) return;
            c.run(form, shown);
            if (HasFatalFailure()) return;
            QWidget* w = nullptr;
            ASSERT_TRUE(WaitFor([&] { return (w = c.window(form)) && Framed(w); }, 10000)) << "no window came up";
            if (std::find(shown.begin(), shown.end(), w) == shown.end()) shown.push_back(w);
            if (!WaitFor([&] { return Topmost(shown) == w; }, 3000))
                faults << QStringLiteral("%1%2: %3 stays under %4")
                              .arg(round ? QString() : QStringLiteral("opening: "), QString::fromUtf8(c.what), Title(w),
                                   Title(Topmost(shown)));
        }
    }
    EXPECT_TRUE(faults.isEmpty()) << faults.join('\n').toStdString();
    EXPECT_TRUE(prompt.History().empty()) << prompt.History().front().text.toStdString();
}

TEST(ToolWindowsInFront, EachCommandBringsItsWindowOverTheOthers) {
    App();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    CopyDemoWithPacksTo(dir.path());
    mm::AddDemoPacks(dir.path());
    ASSERT_TRUE(TPatData::CreateEmptyDatabase(dir.filePath("patdata.db3")));
    WriteChildStartOptions(dir.path());
    TXChild child;
    child.Start(QStringLiteral("ToolWindowsInFront.ChildCommandsUnderAWindowManager"),
                {QString::fromLatin1(kChildDirVar) + QLatin1Char('=') + dir.path()});
    if (HasFatalFailure()) return;
    EXPECT_TRUE(child.Passed(120000));
}
