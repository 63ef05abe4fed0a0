// Crash recovery end to end: a child process runs the program, builds a case through its windows
// (search, add, a second desktop, a weight typed in place) and is killed with SIGKILL once the
// autosave has written it; the next start offers the autosaved case and brings every rubric and
// weight back. With GALV_SCREENSHOT_DIR set, the child also leaves pictures of its window there.
#include <QAbstractItemView>
#include <QComboBox>
#include <QDateTime>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTreeView>

#include "patients/core/patdata.h"
#include "ground/messages/messages.h"
#include "windows/mainform_fixture.h"
#include "workspace/windows/desktop_model.h"
#include "workspace/windows/desktop_panel.h"
#include "app/program.h"
#include "gui_keys.h"

using namespace galv;
using namespace galvtest;

namespace {

const char* const kRecoveryDirVar = "GALV_CRASH_CHILD_DIR";

// Types a query into the search box and runs it, as the user does.
void SearchFor(TMainForm& form, const QString& query) {
    galvtest::ClickInto(form.KeywordEdit);
    galvtest::KeyClick(form.KeywordEdit, Qt::Key_A, Qt::ControlModifier);
    galvtest::TypeKeys(form.KeywordEdit, query);
    galvtest::KeyClick(form.KeywordEdit, Qt::Key_Return);
    Drain();
}

// Clicks the first row, Ctrl+clicks the others.
void SelectListRows(QTreeView* list, std::initializer_list<int> rows) {
    bool first = true;
    for (int row : rows) {
        galvtest::ClickItem(list, list->model()->index(row, 0), first ? Qt::NoModifier : Qt::ControlModifier);
        first = false;
    }
}

void Click(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton); }

// The child: builds the case through the windows, says what it built, then waits to be killed.
void BuildCaseAndWait(const QString& dir) {
    TProgram program(dir);
    TMainForm& form = *program.MainForm();
    form.show();
    Drain();

    SearchFor(form, QString::fromUtf8("kašeľ"));
    SelectListRows(form.ListSymptomTree, {0, 1});
    Click(form.AddToSympButton);

    form.findChild<QAction*>("AddDesktopButton")->trigger();
    QListWidget* bar = form.JvOutlookBar1;
    QTest::mouseClick(bar->viewport(), Qt::LeftButton, {}, bar->visualItemRect(bar->item(1)).center());
    SearchFor(form, QString::fromUtf8("strach"));
    SelectListRows(form.ListSymptomTree, {0});
    galvtest::KeyClick(form.ListSymptomTree, Qt::Key_Return);
    SearchFor(form, QString::fromUtf8("hlava bolesť"));
    SelectListRows(form.ListSymptomTree, {0});
    // A double-click: a click, then the second press that the system reports as a double-click.
    const QPoint at = form.ListSymptomTree->visualRect(form.ListSymptomTree->model()->index(0, 0)).center();
    QTest::mouseClick(form.ListSymptomTree->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(form.ListSymptomTree->viewport(), Qt::LeftButton, {}, at);
    Drain();

    // The weight of the focused rubric typed in place.
    TDesktopTree* tree = form.DesktopPanel->Tree();
    galvtest::ClickItem(tree, tree->model()->index(0, 0));
    form.findChild<QAction*>("ChangeValButton")->trigger();
    Drain();
    if (auto* editor = tree->findChild<QLineEdit*>(); editor && editor->isVisible()) {
        galvtest::KeyClick(editor, Qt::Key_A, Qt::ControlModifier);
        galvtest::TypeKeys(editor, QStringLiteral("7"));
        galvtest::KeyClick(editor, Qt::Key_Return);
    }
    Drain();
    form.findChild<QAction*>("ReportButton")->trigger();
    Drain();
    Screenshot(form, "desktops.png");
    form.MainPageControl->setCurrentIndex(1);
    Drain();
    Screenshot(form, "analysis.png");
    form.MainPageControl->setCurrentIndex(2);
    Drain();
    Screenshot(form, "families.png");
    form.MainPageControl->setCurrentIndex(0);

    WriteFile(dir + "/built.txt", CasePicture(form.Desktops()).join('\n').toUtf8());
    QCoreApplication::exec();  // until the parent kills us
}

}  // namespace

TEST(CrashRecovery, ChildBuildsACase) {
    const QString dir = qEnvironmentVariable(kRecoveryDirVar);
    if (dir.isEmpty()) GTEST_SKIP() << "runs only as the child of the recovery test";
    App();
    BuildCaseAndWait(dir);
}

TEST(CrashRecovery, AKilledRunIsOfferedBackWithEveryRubricAndWeight) {
    App();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    CopyDemoWithPacksTo(dir.path());
    ASSERT_TRUE(galv::TPatData::CreateEmptyDatabase(dir.filePath("patdata.db3")));  // the patient manager opens it
    QFile::remove(dir.filePath("Help/tips.txt"));
    WriteFile(dir.filePath("galv.cfg"), "[Options]\r\nRunMaximized=False\r\nShowTipsOnStartup=False\r\n");

    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(kRecoveryDirVar, dir.path());
    env.insert("GALV_AUTOSAVE_MS", "300");
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {"--gtest_filter=CrashRecovery.ChildBuildsACase", "--gtest_also_run_disabled_tests"});
    ASSERT_TRUE(child.waitForStarted());

    // The case is built; then an autosave after that must have reached the disk.
    const QString built = dir.filePath("built.txt");
    const QString temp = dir.filePath("temp.gvc");
    ASSERT_TRUE(WaitFor([&] { return QFile::exists(built) || child.state() == QProcess::NotRunning; }, 60000));
    ASSERT_EQ(child.state(), QProcess::Running) << "the child ended before it built the case";
    const QDateTime builtAt = QFileInfo(built).lastModified();
    ASSERT_TRUE(WaitFor([&] { return QFileInfo(temp).exists() && QFileInfo(temp).lastModified() > builtAt.addMSecs(400); },
                        20000));
    child.kill();  // SIGKILL: no close, no normal end
    ASSERT_TRUE(child.waitForFinished(10000));
    EXPECT_EQ(child.exitStatus(), QProcess::CrashExit);
    ASSERT_TRUE(QFile::exists(temp)) << "a killed run leaves its autosave";

    const QStringList expected = QString::fromUtf8(ReadFile(built)).split('\n');
    ASSERT_EQ(expected.size(), 6) << expected.join('\n').toStdString();
    EXPECT_EQ(expected[0], QStringLiteral("Základná"));
    EXPECT_TRUE(expected.filter(" | 7 | ").size() == 1) << "the typed weight";

    TScriptedPrompt prompt;
    TPromptScope scope(&prompt);
    prompt.Answer(TPromptAnswer::Yes);
    TMainForm form(dir.path());
    form.show();
    Drain();
    ASSERT_EQ(prompt.History().size(), 1u);
    EXPECT_EQ(prompt.History()[0].text, Msg(MsgId::AskRecoverCase));
    EXPECT_EQ(CasePicture(form.Desktops()), expected);
    EXPECT_TRUE(form.Workspace().FCaseModified);
    EXPECT_EQ(form.JvOutlookBar1->count(), 2);
}
