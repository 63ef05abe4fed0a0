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
    ASSERT_FALSE(XCovered(at, others)) << "the other windows cover the WordNet field";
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
    ASSERT_TRUE(WaitFor([&] { return XFramed(&form); }, 10000)) << "no window manager framed the main window";

    // First every window is opened in turn, then each is brought forward again from under all the others.
    std::vector<QWidget*> shown;
    QStringList faults;
    for (int round = 0; round < 2; ++round) {
        for (const TCommand& c : kCommands) {
            SCOPED_TRACE(c.what);
            XClickMainWindow(form, shown);
            if (HasFatalFailure()) return;
            c.run(form, shown);
            if (HasFatalFailure()) return;
            QWidget* w = nullptr;
            ASSERT_TRUE(WaitFor([&] { return (w = c.window(form)) && XFramed(w); }, 10000)) << "no window came up";
            if (std::find(shown.begin(), shown.end(), w) == shown.end()) shown.push_back(w);
            if (!WaitFor([&] { return XTopmost(shown) == w; }, 3000))
                faults << QStringLiteral("%1%2: %3 stays under %4")
                              .arg(round ? QString() : QStringLiteral("opening: "), QString::fromUtf8(c.what), Title(w),
                                   Title(XTopmost(shown)));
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
