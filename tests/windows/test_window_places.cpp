// Under a window manager the patient manager and the materia medica browser open where they were
// closed, start after start. Their settings keep where the window's frame stood; a window placed by
// its client area instead creeps up by the title bar's height at every start. Offscreen windows have
// no frames, so child processes run the starts on X servers (Xvfb) with the openbox window manager,
// which ./test installs, and the frames' places are read from the X server: Qt's own view of a frame
// may miss where the window manager put it.
//
// The patient file is the demo's, with its access password: the first Ctrl+P of a run opens the
// patient manager right after the password dialog closes, while the window manager is still busy with
// the dialog and the focus, and only some starts show what that does to the place (the frame may be
// told after the window is on the screen). So many starts run, in several children at once (the load
// of a busy machine is part of it), keys and clicks going through the X server as a user's do.
#include <QAction>
#include <QFile>
#include <QLineEdit>
#include <QTextStream>
#include <QWindow>

#include "materia_medica/demo/mmdemo.h"
#include "materia_medica/ui/mainmmform.h"
#include "modal_watch.h"
#include "patients/demo/patdemo.h"
#include "patients/ui/loginform.h"
#include "patients/ui/patmanform.h"
#include "storage/base/inifile.h"
#include "toolkit/prompt.h"
#include "windows/mainform_fixture.h"
#include "windows/x_server.h"

using namespace galv;
using namespace galvtest;

namespace {

const char* const kChildDirVar = "GALV_WINDOW_PLACES_DIR";
const QString kAccessPassword = QString::fromLatin1(kDemoAccessPassword);
// A fault that shows in one start of twelve passes 64 starts about once in 260 runs.
constexpr int kChildren = 4;
constexpr int kStarts = 16;  // in each child

QString PlaceOf(const QRect& frame) { return QStringLiteral("%1 %2").arg(frame.x()).arg(frame.y()); }

// The user types the password into the log-in dialog and presses Enter, all through the X server.
void LogIn(QWidget* dialog) {
    auto* login = qobject_cast<TGalvLoginForm*>(dialog);
    if (!login) {
        ADD_FAILURE() << "a " << dialog->metaObject()->className() << " came before the patient manager";
        if (auto* d = qobject_cast<QDialog*>(dialog)) d->reject();
        return;
    }
    EXPECT_TRUE(ActivateWindowOf(login));
    XClick(login->Heslo1Edit->mapToGlobal(login->Heslo1Edit->rect().center()));
    EXPECT_TRUE(WaitFor([&] { return QApplication::focusWidget() == login->Heslo1Edit; }));
    TypeKeys(login->Heslo1Edit, kAccessPassword);
    // The key ends the dialog's loop once it arrives; the window opens from there.
    XKeys({kReturn});
}

// One run of the program as far as these windows go: the main window made, the patient manager opened
// with Ctrl+P through the password dialog, the browser opened, both closed again, the program ended.
// The frames' places while open, as the X server has them, and the stored ones are written to report.
void OneStart(const QString& dir, QTextStream& report) {
    TScriptedPrompt prompt;
    const TPromptScope scope(&prompt);
    auto stored = [&] {
        const TIniFile ini(dir + QStringLiteral("/galv.cfg"));
        const QString pms = QStringLiteral("Patient Management System"), mm = QStringLiteral("Window rect0");
        return QStringLiteral("%1 %2 %3 %4")
            .arg(ini.ReadInteger(pms, QStringLiteral("Left"), -1))
            .arg(ini.ReadInteger(pms, QStringLiteral("Top"), -1))
            .arg(ini.ReadInteger(mm, QStringLiteral("Left"), -1))
            .arg(ini.ReadInteger(mm, QStringLiteral("Top"), -1));
    };
    QString closedAt = stored().section(QLatin1Char(' '), 0, 1);
    if (closedAt == QStringLiteral("-1 -1")) closedAt = QStringLiteral("162 121");  // the default place
    auto form = std::make_unique<TMainForm>(dir);
    form->show();
    ASSERT_TRUE(WaitFor([&] { return XFramed(form.get()); }, 10000)) << "no window manager framed the main window";
    QWidget* patients = form->PatManForm;
    ASSERT_TRUE(form->PatManForm->AccessPending);
    {
        const TModalWatch watch(LogIn);
        ASSERT_TRUE(ActivateWindowOf(form.get()));
        XKeys({kControl, 'p'});
        ASSERT_TRUE(WaitFor([&] { return patients->isVisible(); }, 15000)) << "the patient manager did not open";
    }
    form->findChild<QAction*>(QStringLiteral("MMBrowserMenu"))->trigger();
    QWidget* browser = form->MainMMForm;
    ASSERT_NE(browser, nullptr);
    ASSERT_TRUE(WaitFor([&] { return XFramed(patients) && XFramed(browser); }, 10000));
    // A window placed again once its frame is known gets there in a moment; one that does not, stays.
    WaitFor([&] { return PlaceOf(XFrameGeometry(patients)) == closedAt; }, 2500);
    QDeadlineTimer settle(300);
    while (!settle.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    report << "open " << PlaceOf(XFrameGeometry(patients)) << ' ' << PlaceOf(XFrameGeometry(browser)) << '\n';
    patients->close();
    browser->close();
    Drain();
    form.reset();  // the browser writes its settings as the program ends
    Drain();
    report << "stored " << stored() << '\n';
}

}  // namespace

TEST(WindowPlaces, ChildStartsUnderAWindowManager) {
    const QString dir = qEnvironmentVariable(kChildDirVar);
    if (dir.isEmpty()) GTEST_SKIP() << "runs only as a child of the window-places test";
    App();
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    QFile out(dir + QStringLiteral("/places.txt"));
    ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Text));
    QTextStream report(&out);
    ASSERT_TRUE(WaitFor(XWindowManagerRunning, 10000)) << "openbox did not come up";
    for (int i = 0; i < kStarts; ++i) {
        OneStart(dir, report);
        report.flush();
        if (HasFatalFailure()) return;
    }
}

TEST(WindowPlaces, PatientManagerAndBrowserOpenWhereTheyWereClosed) {
    App();
    std::vector<std::unique_ptr<QTemporaryDir>> dirs;
    std::vector<std::unique_ptr<TXChild>> children;
    for (int c = 0; c < kChildren; ++c) {
        auto& dir = *dirs.emplace_back(std::make_unique<QTemporaryDir>());
        ASSERT_TRUE(dir.isValid());
        CopyDemoWithPacksTo(dir.path());
        mm::AddDemoPacks(dir.path());
        MakeDemoPatientFile(dir.path());
        WriteChildStartOptions(dir.path());
        auto& child = *children.emplace_back(std::make_unique<TXChild>());
        child.Start(QStringLiteral("WindowPlaces.ChildStartsUnderAWindowManager"),
                    {QString::fromLatin1(kChildDirVar) + QLatin1Char('=') + dir.path()});
        if (HasFatalFailure()) return;
    }
    for (int c = 0; c < kChildren; ++c) {
        SCOPED_TRACE("child " + std::to_string(c + 1));
        EXPECT_TRUE(children[size_t(c)]->Passed(240000));
        QFile in(dirs[size_t(c)]->filePath("places.txt"));
        ASSERT_TRUE(in.open(QIODevice::ReadOnly | QIODevice::Text)) << "the child ran no start";
        QStringList opened, stored;
        for (const QString& line : QString::fromUtf8(in.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            (line.startsWith(QStringLiteral("open ")) ? opened : stored) << line.section(QLatin1Char(' '), 1);
        ASSERT_EQ(stored.size(), kStarts) << stored.join(" | ").toStdString();
        ASSERT_EQ(opened.size(), kStarts);
        // The patient manager's first place is the default one; the browser has none of its own.
        EXPECT_EQ(opened[0].section(QLatin1Char(' '), 0, 1), QStringLiteral("162 121"));
        QStringList faults;
        for (int i = 0; i < kStarts; ++i) {
            if (i > 0 && opened[i] != stored[i - 1])
                faults << QStringLiteral("start %1 opened at %2, closed before at %3").arg(i + 1).arg(opened[i], stored[i - 1]);
            if (stored[i] != opened[i])
                faults << QStringLiteral("start %1 stood at %2, stored %3").arg(i + 1).arg(opened[i], stored[i]);
        }
        EXPECT_TRUE(faults.isEmpty()) << faults.size() << " faults in " << kStarts
                                      << " starts (places of the patient manager, then the browser):\n"
                                      << faults.join('\n').toStdString();
    }
}
