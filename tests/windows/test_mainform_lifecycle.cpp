// The main window's life: the order of its start-up, what showing it does, the close question and
// what closing writes, and what its end leaves behind.
#include <QComboBox>
#include <QFile>
#include <QMenu>
#include <QTimer>
#include <QToolBar>

#include "ground/messages/messages.h"
#include "storage/base/inifile.h"
#include "windows/mainform_fixture.h"

using namespace galv;
using namespace galvtest;

namespace {

// The creation of the main window, step by step, then the first showing and the work it posts.
const QStringList kStartupSteps = {
    "SetDesktopFont",
    "HideApplicationButton",
    "OpenDatabases",
    "AllocateGeneralInfo",
    "CreateRemedyLists",
    "HideMaintenanceMenu",
    "SetPreviewCaptions",
    "BuildRepertoryMenu",
    "SetGeneralInfoDefaults",
    "AssignSymptomPopupMenu",
    "SetTipTexts",
    "AllocateDecodeScratch",
    "CreateToolWindows",
    "BuildCharTables",
    "LoadRemedyList",
    "CreateWorkLists",
    "SetSearchDefaults",
    "ResetDesktops",
    "SetupSearchList",
    "LoadSettings",
    "OpenDefaultRepertory(1000)",
    "ResetCaseState",
    "CreateRelationLists",
    "SetupHints",
    "CreateMateriaMedicaBrowser",
    "CreatePatientManager",
    "BuildFamilies",
};

}  // namespace

// The step log is compared three times: after the creation, straight after show(), and after the
// posted work has run. The lists must be equal item by item, so a step that is added, dropped or
// moved in the start-up has to be changed in kStartupSteps too.
TEST_F(MainFormTest, StartsUpInItsOrderAndDefersTheWorkOfTheFirstShowing) {
    // The autosave lies there before the window is made, so a recovery question asked too early,
    // during the creation or inside show(), would turn up in the prompt history.
    WriteFile(Path("temp.gvc"), "<Galvorine Version=\"1.00\"/>");
    auto form = MakeForm();
    EXPECT_EQ(form->StepLog(), kStartupSteps);
    // Nothing of the showing ran yet, and the window is not maximised before it is shown.
    EXPECT_FALSE(form->isMaximized());

    form->show();
    // The log keeps growing over the life of the window, so the expected list is extended rather
    // than started anew. This also catches a start-up step that runs a second time.
    QStringList expected = kStartupSteps;
    expected << "FormShow";
    EXPECT_EQ(form->StepLog(), expected) << "the deferred work must wait for the current event";
    EXPECT_TRUE(prompt.History().empty());

    // Draining runs the posted work. Before this call the last three steps cannot be in the log.
    Drain();
    // Posted in this order: the tips by the settings reader, maximising and the recovery offer by the showing.
    expected << "WMShowTips" << "WMMaximize" << "WMRecoverCase";
    EXPECT_EQ(form->StepLog(), expected);
    EXPECT_TRUE(form->isMaximized());
}

TEST_F(MainFormTest, SettingsAreReadBeforeTheDefaultRepertoryIsOpened) {
    // 1234 differs from the built-in 1000, so the logged step proves which value was used. Had the
    // settings been read later, the log would hold OpenDefaultRepertory(1000).
    WriteSettings("[Options]\r\nDefaultRepertory=1234\r\nRunMaximized=False\r\n");
    auto form = MakeForm();
    EXPECT_TRUE(form->StepLog().contains("OpenDefaultRepertory(1234)"));
    ShowAndSettle(*form);
    EXPECT_FALSE(form->isMaximized());
    // With RunMaximized=False the step itself is missing from the log; it is not a step that runs
    // and does nothing.
    EXPECT_FALSE(form->StepLog().contains("WMMaximize"));
}

// Every answer goes through the same path: showing stops the timer, the posted work asks, and the
// timer runs again afterwards. Only Yes leads to a recovery; No and Cancel differ in nothing that
// is checked here.
TEST_F(MainFormTest, AutosaveLeftBehindIsOfferedAfterShowingWithTheSaveTimerOff) {
    struct Case {
        TPromptAnswer answer;
        int recoveries;
    } cases[] = {{TPromptAnswer::Yes, 1}, {TPromptAnswer::No, 0}, {TPromptAnswer::Cancel, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.answer));
        // The history is checked for exactly one entry, so the question of the previous pass has
        // to go first.
        prompt.Clear();
        // The file is written again in each pass because the window of the previous pass deletes
        // the autosave at its end.
        WriteFile(Path("temp.gvc"), "<Galvorine Version=\"1.00\"/>");
        auto form = MakeForm();
        form->SaveTimer->start();  // as if a repertory had been opened during the creation
        prompt.Answer(c.answer);
        form->show();
        EXPECT_FALSE(form->SaveTimer->isActive()) << "the timer must not overwrite temp.gvc before the question";
        EXPECT_TRUE(prompt.History().empty());
        Drain();
        ASSERT_EQ(prompt.History().size(), 1u);
        EXPECT_EQ(prompt.History()[0].text, Msg(MsgId::AskRecoverCase));
        EXPECT_EQ(prompt.History()[0].buttons, TPromptButtons::YesNoCancel);
        EXPECT_EQ(form->recoveries, c.recoveries);
        EXPECT_TRUE(form->SaveTimer->isActive());
        // The interval is in milliseconds, so the autosave runs once a minute, whichever answer
        // was given.
        EXPECT_EQ(form->SaveTimer->interval(), 60000);
    }
}

TEST_F(MainFormTest, NoAutosaveNoQuestion) {
    auto form = MakeForm();
    ShowAndSettle(*form);
    EXPECT_TRUE(prompt.History().empty());
    EXPECT_TRUE(form->SaveTimer->isActive()) << "the open repertory's autosave runs";
    EXPECT_EQ(form->recoveries, 0);
}

// Each row sets the modified mark, the answer and the outcome of the save, then checks the
// question, the window, the save count and the settings file together.
TEST_F(MainFormTest, CloseQuestionAnswers) {
    struct Case {
        const char* what;
        bool modified;
        TPromptAnswer answer;
        // Stands for the outcome of the save: a save that leaves the modified mark set counts as
        // cancelled, and the window must then stay open.
        bool saveClearsMark;
        // The last column tells whether a save was started, not whether it succeeded: the
        // cancelled save in the last row is expected to count as one too.
        bool asked, closes, saved;
    } cases[] = {
        {"unchanged case closes without a question", false, TPromptAnswer::Cancel, false, false, true, false},
        {"Cancel keeps the program running", true, TPromptAnswer::Cancel, false, true, false, false},
        {"No closes without saving", true, TPromptAnswer::No, false, true, true, false},
        {"Yes saves, then closes", true, TPromptAnswer::Yes, true, true, true, true},
        {"Yes with a cancelled save stays open", true, TPromptAnswer::Yes, false, true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        prompt.Clear();
        // The first row closes and so writes galv.cfg. Left in place, that file would make the
        // Cancel row look as if it had written its settings.
        QFile::remove(Path("galv.cfg"));
        auto form = MakeForm();
        ShowAndSettle(*form);
        form->Workspace().FCaseModified = c.modified;
        form->saveClearsMark = c.saveClearsMark;
        prompt.Answer(c.answer);

        // close() returns false when the window refuses the close event, and the window then stays
        // visible.
        const bool closed = form->close();
        EXPECT_EQ(closed, c.closes);
        EXPECT_EQ(form->isVisible(), !c.closes);
        EXPECT_EQ(form->saves, c.saved ? 1 : 0);
        if (c.asked) {
            ASSERT_EQ(prompt.History().size(), 1u);
            EXPECT_EQ(prompt.History()[0].text, QString::fromUtf8("Aktuálny prípad bol upravovaný. Uložiť zmeny?"));
            EXPECT_EQ(prompt.History()[0].buttons, TPromptButtons::YesNoCancel);
        } else {
            EXPECT_TRUE(prompt.History().empty());
        }
        // The settings file is written exactly when the window closes.
        EXPECT_EQ(QFile::exists(Path("galv.cfg")), c.closes);
        if (c.closes) {
            TIniFile ini(Path("galv.cfg"));
            EXPECT_TRUE(ini.SectionExists("Options"));
            EXPECT_TRUE(ini.SectionExists("ToolbarsSearchToolbar"));
            // The mark is clear after any accepted close, also after No, where nothing was saved.
            EXPECT_FALSE(form->Workspace().FCaseModified);
        }
    }
}

// Closing has to merge its own sections into the file as it is on the disk at that moment. Two
// things are at stake: the text that was there before the start, and a section added while the
// window was open.
TEST_F(MainFormTest, ClosingKeepsTheSectionsOfOtherWindows) {
    // Kept as one run of bytes so that a single comparison covers the values, the order of the
    // keys and the line ends.
    const QByteArray theirs =
        "[Search options]\r\nPage control style=2\r\n"
        "[Window rect0]\r\nLeft=10\r\nTop=20\r\nRight=640\r\nBottom=480\r\nMaximized=0\r\n";
    // The window's own Options section stands between foreign ones, so rewriting it must disturb
    // neither what comes before nor what comes after.
    WriteSettings(QString::fromLatin1("; written by hand\r\n" + theirs +
                  "[Options]\r\nDefaultRepertory=1001\r\nRunMaximized=False\r\n"
                  "[Patient Management System]\r\nDatabase=D:\\pacienti\\patdata.db3\r\n"));
    auto form = MakeForm();
    ShowAndSettle(*form);
    // Another window writes its sections while the program runs.
    {
        // This section reaches the file after the main window has read its settings. Writing back
        // a copy taken at the start-up would lose it.
        TIniFile ini(Path("galv.cfg"));
        ini.WriteString("Custom Materia Medicae - names", "0", QString::fromUtf8("Moja MM č. 1"));
        ini.UpdateFile();
    }
    ASSERT_TRUE(form->close());

    const QByteArray written = ReadFile(Path("galv.cfg"));
    EXPECT_TRUE(written.startsWith("; written by hand\r\n" + theirs)) << written.toStdString();
    EXPECT_TRUE(written.contains("[Patient Management System]\r\nDatabase=D:\\pacienti\\patdata.db3\r\n"));
    TIniFile ini(Path("galv.cfg"));
    EXPECT_EQ(ini.ReadString("Custom Materia Medicae - names", "0"), QString::fromUtf8("Moja MM č. 1"));
    EXPECT_EQ(ini.ReadInteger("Options", "DefaultRepertory"), 1001);
    // The settings written above have no toolbar section, so this one can only come from the
    // closing.
    EXPECT_TRUE(ini.SectionExists("ToolbarsFileToolbar"));
}

// The settings go one way, from the file into the buttons, the workspace and the search box, and
// then the other way, from the changed controls back into the file.
TEST_F(MainFormTest, SettingsDriveTheButtonsAndComeBackFromThem) {
    WriteSettings(QString::fromUtf8(
        // The English repertory: the Slovak one switches the automatic weights on when it opens.
        "[Options]\r\nRunMaximized=False\r\nDefaultRepertory=1001\r\nDefaultSortMethod=0\r\nDefaultRubricSortMethod=1\r\n"
        "EvaluationMethod=1\r\nCompensatedRepertory=False\r\nAutoWeights=False\r\nSearchType=2\r\n"
        "ShowRemedyinRepView=False\r\nShowRemedyCount=False\r\n"
        "SearchHistory1=hlava bolesť\r\nSearchHistory2=\r\nSearchHistory3=kašeľ\r\n"));
    auto form = MakeForm();
    // findChild() gives null for an unknown name and the result is used at once, so pass only
    // names of actions the window has.
    auto down = [&](const char* name) { return form->findChild<QAction*>(name)->isChecked(); };
    EXPECT_TRUE(down("SortNameButton"));
    EXPECT_FALSE(down("SortGradeButton"));
    EXPECT_FALSE(down("RSortNameButton"));
    EXPECT_TRUE(down("RSortWeightButton"));
    EXPECT_TRUE(down("EqualWeightsButton"));
    EXPECT_FALSE(down("WeightButton"));
    EXPECT_FALSE(down("PowerSmallRemButton"));
    EXPECT_FALSE(down("AutoWeightsButton"));
    EXPECT_FALSE(down("FirstUpperCaseButton"));
    EXPECT_TRUE(down("AllUpperCaseButton"));
    EXPECT_FALSE(down("ShowHideRepRemButton"));
    // This button and the next have no key in the settings above, so their defaults are checked.
    EXPECT_TRUE(down("SynonymButton"));
    EXPECT_FALSE(down("DCButton"));
    EXPECT_EQ(form->Workspace().FGeneralInfo.RemedySortMode, 0);
    EXPECT_EQ(form->Workspace().FGeneralInfo.RubricSortMode, 1);
    EXPECT_FALSE(form->Workspace().FGeneralInfo.AutoWeights);
    // The empty SearchHistory2 is skipped and the list closes up: three keys give two items, and
    // the third search lands at index 1.
    ASSERT_EQ(form->KeywordEdit->count(), 2);
    EXPECT_EQ(form->KeywordEdit->itemText(0), QString::fromUtf8("hlava bolesť"));
    EXPECT_EQ(form->KeywordEdit->itemText(1), QString::fromUtf8("kašeľ"));

    // The user switches to first-letter capitals and searches once more; closing stores both.
    form->findChild<QAction*>("FirstUpperCaseButton")->trigger();
    EXPECT_FALSE(down("AllUpperCaseButton")) << "the two capital-letter buttons are one group";
    // The entry is put straight into the box in place of a real search. The box now holds three
    // items, with the new one at index 0.
    form->KeywordEdit->insertItem(0, QString::fromUtf8("Žalúdok"));
    ShowAndSettle(*form);
    ASSERT_TRUE(form->close());
    TIniFile ini(Path("galv.cfg"));
    // SearchType went from 2 to 1 with the button. Item 0 is stored as SearchHistory1, so the old
    // second item, now at index 2, comes back as SearchHistory3.
    EXPECT_EQ(ini.ReadInteger("Options", "SearchType"), 1);
    EXPECT_EQ(ini.ReadString("Options", "SearchHistory1"), QString::fromUtf8("Žalúdok"));
    EXPECT_EQ(ini.ReadString("Options", "SearchHistory3"), QString::fromUtf8("kašeľ"));
}

// The first window lives in its own block, so it is closed and destroyed before the second one
// reads the places from galv.cfg.
TEST_F(MainFormTest, ToolbarPlacesSurviveARestart) {
    WriteSettings("[Options]\r\nRunMaximized=False\r\n");
    {
        auto form = MakeForm();
        ShowAndSettle(*form);
        auto* sortBar = form->findChild<QToolBar*>("SortToolbar");
        auto* fileBar = form->findChild<QToolBar*>("FileToolbar");
        ASSERT_TRUE(sortBar && fileBar);
        // For a toolbar the window already has, addToolBar() only moves it to the given edge.
        form->addToolBar(Qt::LeftToolBarArea, sortBar);
        fileBar->hide();
        Drain();
        ASSERT_TRUE(form->close());
    }
    TIniFile ini(Path("galv.cfg"));
    EXPECT_EQ(ini.ReadString("ToolbarsSortToolbar", "DockedTo"), "Left");
    // The fallback is the opposite of the expected value here and in the next line, so a missing
    // key fails the test instead of passing by default.
    EXPECT_FALSE(ini.ReadBool("ToolbarsFileToolbar", "Visible", true));
    EXPECT_TRUE(ini.ReadBool("ToolbarsEvaluationToolbar", "Visible", false));

    auto form = MakeForm();
    ShowAndSettle(*form);
    auto* sortBar = form->findChild<QToolBar*>("SortToolbar");
    auto* evalBar = form->findChild<QToolBar*>("EvaluationToolbar");
    auto* searchBar = form->findChild<QToolBar*>("SearchToolbar");
    EXPECT_EQ(form->toolBarArea(sortBar), Qt::LeftToolBarArea);
    EXPECT_TRUE(form->findChild<QToolBar*>("FileToolbar")->isHidden());
    EXPECT_TRUE(evalBar->isVisible());
    // The second line of the top edge stays the second line.
    EXPECT_EQ(form->toolBarArea(evalBar), Qt::TopToolBarArea);
    EXPECT_GT(evalBar->y(), searchBar->y());
}

TEST_F(MainFormTest, NormalEndDeletesTheAutosave) {
    auto form = MakeForm();
    // Both files are written after the creation, so what happens to them is the work of the
    // window's end alone.
    WriteFile(Path("temp.gvc"), "<Galvorine Version=\"1.00\"/>");
    WriteFile(Path("galv.tmp"), "x");
    // The window is destroyed without close(), so the deletion must not depend on the close
    // question or on writing the settings.
    form.reset();
    EXPECT_FALSE(QFile::exists(Path("temp.gvc")));
    EXPECT_TRUE(QFile::exists(Path("galv.tmp"))) << "only the autosave goes";
}

// The controls are decided when the window is made, so each state of the file gets a window of its
// own.
TEST_F(MainFormTest, WordNetControlsOnlyWithTheDictionary) {
    QFile::remove(Path("dict.db3"));
    {
        auto form = MakeForm();
        EXPECT_EQ(form->findChild<QToolBar*>("WodNetToolbar"), nullptr);
        EXPECT_EQ(form->findChild<QWidget*>("WordNetEdit"), nullptr);
        EXPECT_EQ(form->findChild<QAction*>("WordNetButton"), nullptr);
        // The list leaves a missing toolbar out instead of holding null for it, so code that walks
        // it can use its entries directly.
        EXPECT_FALSE(form->Toolbars().contains(nullptr));
        ASSERT_TRUE(form->close());
        EXPECT_FALSE(TIniFile(Path("galv.cfg")).SectionExists("ToolbarsWodNetToolbar"));
    }
    // An empty file is enough: its presence decides, not its content.
    WriteFile(Path("dict.db3"), "");
    auto form = MakeForm();
    EXPECT_NE(form->findChild<QToolBar*>("WodNetToolbar"), nullptr);
    EXPECT_NE(form->findChild<QWidget*>("WordNetEdit"), nullptr);
}

TEST_F(MainFormTest, RecentCasesMenuShowsTheCasesThatStillExist) {
    WriteFile(Path("prvy.gvc"), "<Galvorine Version=\"1.00\"/>");
    WriteFile(Path("druhy.gvc"), "<Galvorine Version=\"1.00\"/>");
    // MRU2 names a file that was never created. The menu drops it and closes the gap, so MRU3
    // shows as the second item.
    WriteSettings(QString("[Options]\r\nRunMaximized=False\r\nMRU1=%1\r\nMRU2=%2\r\nMRU3=%3\r\n")
                      .arg(Path("prvy.gvc"), Path("zmazany.gvc"), Path("druhy.gvc")));
    auto form = MakeForm();
    EXPECT_TRUE(form->RecentMenu->isEnabled());
    ASSERT_EQ(form->MRUItems.size(), 5);
    EXPECT_EQ(form->MRUItems[0]->text(), Path("prvy.gvc"));
    EXPECT_EQ(form->MRUItems[1]->text(), Path("druhy.gvc"));
    // The five menu items exist all the time; those without a case are hidden, here the ones from
    // index 2 on.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(form->MRUItems[i]->isVisible(), i < 2) << i;

    // A case saved under a known name moves to the top.
    form->AddToMRU(Path("druhy.gvc"));
    // The known name is moved, not added twice: first and second item change places.
    EXPECT_EQ(form->MRUItems[0]->text(), Path("druhy.gvc"));
    EXPECT_EQ(form->MRUItems[1]->text(), Path("prvy.gvc"));
}

TEST_F(MainFormTest, AFailingStartUpStepIsReportedAndTheWindowStillComesUp) {
    // A settings file that cannot be read as a file: the start-up goes on with the defaults.
    QDir(dir.path()).mkdir("galv.cfg");
    auto form = MakeForm();
    // Reaching the last step shows that the failure did not cut the start-up short.
    EXPECT_TRUE(form->StepLog().endsWith("BuildFamilies"));
    // The next line reads through this pointer, so the test stops here when there are no options.
    ASSERT_NE(form->Workspace().FOptions, nullptr);
    EXPECT_EQ(form->Workspace().FOptions->DefaultRepertory, 1000);
}
