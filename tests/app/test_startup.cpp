// The main block: the splash window is up while the first windows are made in their fixed order,
// then it is gone, and the main window is shown only by the event loop's start.
#include <gtest/gtest.h>

#include <QFile>
#include <QLabel>
#include <QTimer>
#include <QTemporaryDir>
#include <cstdlib>

#include "patients/core/patdata.h"
#include "ground/messages/messages.h"
#include "demo_folder.h"
#include "windows/qt_testapp.h"
#include "patients/ui/exportdataform.h"
#include "workspace/windows/mainform.h"
#include "app/program.h"
#include "toolkit/prompt.h"
#include "patients/ui/searchpmsform.h"
#include "toolkit/splashform.h"
#include "workspace/windows/symremform.h"

using namespace galv;

TEST(Startup, MainBlockMakesTheFirstWindowsInOrderBehindTheSplash) {
    galvtest::App();
    TScriptedPrompt prompt;
    TPromptScope scope(&prompt);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    galvtest::CopyDemoWithPacksTo(dir.path());
    ASSERT_TRUE(galv::TPatData::CreateEmptyDatabase(dir.filePath("patdata.db3")));  // the patient manager opens it
    QFile::remove(dir.filePath("Help/tips.txt"));

    TProgram program(dir.path());
    EXPECT_EQ(program.StepLog(), QStringList({"TSplashForm.Show", "TMainForm", "TSymRemForm", "TSearchPMSForm",
                                              "TExportDataForm", "TSplashForm.Hide"}));
    // The splash window was freed; nothing is on screen until the event loop starts.
    for (QWidget* w : QApplication::topLevelWidgets()) {
        EXPECT_EQ(qobject_cast<TSplashForm*>(w), nullptr);
        EXPECT_FALSE(w->isVisible()) << w->objectName().toStdString();
    }
    // The later windows belong to the main window, which knows the symptom-remedy window.
    TMainForm* main = program.MainForm();
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(program.SymRemForm()->parentWidget(), main);
    EXPECT_EQ(program.SearchPMSForm()->parentWidget(), main);
    EXPECT_EQ(program.ExportDataForm()->parentWidget(), main);
    EXPECT_EQ(main->SymRemForm, program.SymRemForm());
    EXPECT_TRUE(main->StepLog().endsWith("BuildFamilies"));
    EXPECT_TRUE(prompt.History().empty());
}

TEST(Startup, SplashWindowSaysWait) {
    galvtest::App();
    TSplashForm splash;
    splash.show();
    galvtest::Screenshot(splash, "splash.png");
    EXPECT_EQ(splash.size(), QSize(402, 453));
    EXPECT_EQ(splash.WaitLabel->text(), QString::fromUtf8("Čakajte prosím"));
    EXPECT_EQ(splash.WaitLabel->font().pixelSize(), 24);
    // Centred across the window.
    EXPECT_LE(std::abs(splash.WaitLabel->x() + splash.WaitLabel->width() / 2 - splash.width() / 2), 1);
    EXPECT_TRUE(splash.windowFlags() & Qt::FramelessWindowHint);
}

TEST(Startup, RunUntilTheMainWindowClosesThenANormalEnd) {
    galvtest::App();
    TScriptedPrompt prompt;
    TPromptScope scope(&prompt);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    galvtest::CopyDemoWithPacksTo(dir.path());
    ASSERT_TRUE(galv::TPatData::CreateEmptyDatabase(dir.filePath("patdata.db3")));  // the patient manager opens it
    // The previous run ended abnormally.
    galvtest::WriteFile(dir.filePath("temp.gvc"), "<Galvorine Version=\"1.00\"/>");
    galvtest::WriteFile(dir.filePath("galv.cfg"), "[Options]\r\nRunMaximized=False\r\n");
    prompt.Answer(TPromptAnswer::No);

    int exitCode = -1;
    {
        TProgram program(dir.path());
        TMainForm* main = program.MainForm();
        // The user closes the main window once the program is up; a stuck loop ends the test instead.
        QTimer::singleShot(200, main, [main] { main->close(); });
        QTimer guard;
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(99); });
        guard.start(10000);
        exitCode = program.Run();
        ASSERT_EQ(prompt.History().size(), 1u);
        EXPECT_EQ(prompt.History()[0].text, Msg(MsgId::AskRecoverCase));
        EXPECT_TRUE(QFile::exists(dir.filePath("temp.gvc"))) << "kept until the main window is destroyed";
    }
    EXPECT_EQ(exitCode, 0);
    EXPECT_TRUE(galvtest::ReadFile(dir.filePath("galv.cfg")).contains("[ToolbarsSearchToolbar]"));
    EXPECT_FALSE(QFile::exists(dir.filePath("temp.gvc")));
}
