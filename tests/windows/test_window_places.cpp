// Under a window manager the patient manager and the materia medica browser open where they were
// closed, start after start. Their settings keep where the window's frame stood; a window placed by
// its client area instead creeps up by the title bar's height at every start. Offscreen windows have
// no frames, so a child process runs the starts on an X server (Xvfb) with the openbox window manager,
// which ./test installs.
#include <QAction>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTextStream>
#include <QWindow>

#include "materia_medica/demo/mmdemo.h"
#include "materia_medica/ui/mainmmform.h"
#include "patients/core/patdata.h"
#include "patients/ui/patmanform.h"
#include "storage/base/inifile.h"
#include "toolkit/prompt.h"
#include "windows/mainform_fixture.h"

using namespace galv;
using namespace galvtest;

namespace {

const char* const kChildDirVar = "GALV_WINDOW_PLACES_DIR";
constexpr int kStarts = 4;

// The window is on the screen with the frame the window manager gave it.
bool Framed(const QWidget* w) {
    return w->isVisible() && w->windowHandle() && w->windowHandle()->isExposed() && w->frameGeometry() != w->geometry();
}

// One run of the program as far as these windows go: the main window made, the patient manager and the
// browser opened from its menu, both closed again, the program ended. The frames' places while open
// are written to report.
void OneStart(const QString& dir, QTextStream& report) {
    TScriptedPrompt prompt;
    const TPromptScope scope(&prompt);
    auto form = std::make_unique<TMainForm>(dir);
    form->show();
    ASSERT_TRUE(WaitFor([&] { return Framed(form.get()); }, 10000)) << "no window manager framed the main window";
    form->PatManForm->AccessPending = false;  // the password is not the concern here
    form->findChild<QAction*>(QStringLiteral("PatientManagementMenuItem"))->trigger();
    form->findChild<QAction*>(QStringLiteral("MMBrowserMenu"))->trigger();
    QWidget* patients = form->PatManForm;
    QWidget* browser = form->MainMMForm;
    ASSERT_NE(browser, nullptr);
    ASSERT_TRUE(WaitFor([&] { return Framed(patients) && Framed(browser); }, 10000));
    // A window placed again once its frame is known settles there in a moment.
    QDeadlineTimer settle(1500);
    while (!settle.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    report << "open " << patients->frameGeometry().x() << ' ' << patients->frameGeometry().y() << ' '
           << browser->frameGeometry().x() << ' ' << browser->frameGeometry().y() << '\n';
    patients->close();
    browser->close();
    Drain();
    form.reset();  // the browser writes its settings as the program ends
    Drain();
    const TIniFile ini(dir + QStringLiteral("/galv.cfg"));
    const QString pms = QStringLiteral("Patient Management System"), mm = QStringLiteral("Window rect0");
    report << "stored " << ini.ReadInteger(pms, QStringLiteral("Left"), -1) << ' '
           << ini.ReadInteger(pms, QStringLiteral("Top"), -1) << ' ' << ini.ReadInteger(mm, QStringLiteral("Left"), -1)
           << ' ' << ini.ReadInteger(mm, QStringLiteral("Top"), -1) << '\n';
}

}  // namespace

TEST(WindowPlaces, ChildStartsUnderAWindowManager) {
    const QString dir = qEnvironmentVariable(kChildDirVar);
    if (dir.isEmpty()) GTEST_SKIP() << "runs only as the child of the window-places test";
    App();
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    QFile out(dir + QStringLiteral("/places.txt"));
    ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Text));
    QTextStream report(&out);
    for (int i = 0; i < kStarts; ++i) {
        OneStart(dir, report);
        report.flush();
        if (HasFatalFailure()) return;
    }
}

TEST(WindowPlaces, PatientManagerAndBrowserOpenWhereTheyWereClosed) {
    App();
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("xvfb-run"));
    const QString openbox = QStandardPaths::findExecutable(QStringLiteral("openbox"));
    ASSERT_FALSE(xvfb.isEmpty() || openbox.isEmpty()) << "xvfb-run and openbox are needed: scripts/deps.sh --test installs them";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    CopyDemoWithPacksTo(dir.path());
    mm::AddDemoPacks(dir.path());
    ASSERT_TRUE(TPatData::CreateEmptyDatabase(dir.filePath("patdata.db3")));
    QFile::remove(dir.filePath("Help/tips.txt"));
    WriteFile(dir.filePath("galv.cfg"), "[Options]\r\nRunMaximized=False\r\nShowTipsOnStartup=False\r\n");

    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(kChildDirVar, dir.path());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    // The window manager runs for the child's life on the child's own X server.
    const QString script = QStringLiteral(
        "openbox >/dev/null 2>&1 & wm=$!; \"$0\" --gtest_filter=WindowPlaces.ChildStartsUnderAWindowManager; "
        "status=$?; kill $wm 2>/dev/null; exit $status");
    child.start(xvfb, {QStringLiteral("-a"), QStringLiteral("-s"), QStringLiteral("-screen 0 1366x768x24"),
                       QStringLiteral("bash"), QStringLiteral("-c"), script, QCoreApplication::applicationFilePath()});
    ASSERT_TRUE(child.waitForStarted());
    ASSERT_TRUE(child.waitForFinished(240000));
    EXPECT_EQ(child.exitCode(), 0);

    QFile in(dir.filePath("places.txt"));
    ASSERT_TRUE(in.open(QIODevice::ReadOnly | QIODevice::Text)) << "the child ran no start";
    QStringList opened, stored;
    for (const QString& line : QString::fromUtf8(in.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        (line.startsWith(QStringLiteral("open ")) ? opened : stored) << line.section(QLatin1Char(' '), 1);
    ASSERT_EQ(stored.size(), kStarts) << stored.join(" | ").toStdString();
    ASSERT_EQ(opened.size(), kStarts);
    // The patient manager's first place is the default one.
    EXPECT_EQ(stored[0].section(QLatin1Char(' '), 0, 1), QStringLiteral("162 121"));
    for (int i = 1; i < kStarts; ++i) {
        SCOPED_TRACE(i + 1);
        EXPECT_EQ(stored[i], stored[0]) << "stored after each start: " << stored.join(" | ").toStdString();
        EXPECT_EQ(opened[i], stored[i - 1]) << "opened where the previous start closed it";
    }
}
