// The case through the main window: rubrics on two desktops saved under a chosen name, a new case,
// the recently used list bringing it back, the autosave and the recovery at the next start.
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QTimer>

#include "ground/messages/messages.h"
#include "storage/base/codepage.h"
#include "windows/mainform_fixture.h"
#include "workspace/desktop/desktops.h"
#include "workspace/windows/desktop_panel.h"

using namespace galv;
using namespace galvtest;

namespace {

// Names are kept as UTF-8 literals; Add() converts them to code page 1250, the form in which the
// desktops take them.
struct Rubric {
    int32_t symId;
    const char* name;
};
constexpr Rubric kCough{934, "Kašeľ, dráždivý"};
constexpr Rubric kCoughMorning{936, "Kašeľ, dráždivý, dopoludnia"};

// A failed ASSERT leaves only this helper: the failure is recorded, but the calling test runs on.
void Add(TDesktops& d, const Rubric& r) {
    ASSERT_EQ(d.AddRubricToDesktop(cp1250::fromUnicode(QString::fromUtf8(r.name)), r.symId), TAddRubricResult::Added);
}

}  // namespace

// The case is pictured once before saving, and that picture is compared again after New has
// emptied the desktops and the recent list has reopened the file, so a loss in either writing or
// reading shows.
TEST_F(MainFormTest, CaseSavedNewAndOpenedAgainFromTheRecentList) {
    WriteSettings("[Options]\r\nRunMaximized=False\r\n");
    auto form = MakeRealForm();
    ShowAndSettle(*form);
    TDesktops& d = form->Desktops();
    Add(d, kCough);
    form->DesktopPanel->AddDesktopCommand();
    // Desktops count from 0, so this selects the second one, and the next rubric lands there and
    // not beside kCough.
    d.SelectDesktop(1);
    Add(d, kCoughMorning);
    d.Desktop(1)->Rubric(0)->Data.Weight = 7;
    const QStringList picture = CasePicture(d);
    ASSERT_EQ(picture.size(), 4);
    EXPECT_TRUE(form->Workspace().FCaseModified);
    EXPECT_EQ(form->JvOutlookBar1->count(), 2);

    const QString file = Path("pacient.gvc");
    // The hook takes the place of the save dialog and must be set before the action that asks for
    // a name.
    d.Hooks.ChooseSaveFile = [&] { return file; };
    form->findChild<QAction*>("Uloi1")->trigger();
    EXPECT_TRUE(QFile::exists(file));
    EXPECT_FALSE(form->Workspace().FCaseModified);
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Galvorine - ") + file);
    EXPECT_EQ(form->MRUItems[0]->text(), file);

    form->findChild<QAction*>("Nov1")->trigger();
    EXPECT_TRUE(prompt.History().empty()) << "a saved case is dropped without a question";
    EXPECT_EQ(d.Count(), 1);
    EXPECT_EQ(d.Desktop(0)->RubricCount(), 0);
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Galvorine"));

    form->MRUItems[0]->trigger();
    EXPECT_EQ(CasePicture(d), picture);
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Galvorine - ") + file);
    EXPECT_EQ(form->JvOutlookBar1->count(), 2);

    // A changed case asks before New; Cancel keeps it.
    Add(d, kCoughMorning);
    // No answer is queued by this test. Two rubrics remain on the first desktop, kCough from the
    // file and kCoughMorning just added; had New gone through, the count would be 0, as it was
    // above.
    form->findChild<QAction*>("Nov1")->trigger();
    ASSERT_EQ(prompt.History().size(), 1u);
    EXPECT_EQ(prompt.History()[0].text, Msg(MsgId::AskSaveCase));
    EXPECT_EQ(d.Desktop(0)->RubricCount(), 2);
}

// The first form lives in its own block and leaves only the autosave file behind; the second form
// then starts in the same directory and has to offer it for recovery.
TEST_F(MainFormTest, AutosavedCaseIsRecoveredAtTheNextStart) {
    WriteSettings("[Options]\r\nRunMaximized=False\r\n");
    QStringList picture;
    {
        auto form = MakeRealForm();
        ShowAndSettle(*form);
        TDesktops& d = form->Desktops();
        Add(d, kCough);
        Add(d, kCoughMorning);
        d.Desktop(0)->Rubric(1)->Data.Weight = 3;
        picture = CasePicture(d);
        ASSERT_TRUE(form->SaveTimer->isActive());
        // The shortened interval, 20 ms, lets the real timer do the autosave within the wait
        // instead of at its normal pace.
        form->SaveTimer->setInterval(20);
        ASSERT_TRUE(WaitFor([&] { return QFile::exists(Path("temp.gvc")); }));
        EXPECT_TRUE(form->Workspace().FCaseModified) << "temp.gvc is no file of the user's";
        // The program dies here: no close, no normal end, so temp.gvc stays.
        QFile::copy(Path("temp.gvc"), Path("left.gvc"));
    }
    // The copy was taken while the form still lived, so whatever its destruction does to temp.gvc,
    // the next start finds the autosaved content. The remove comes first because QFile::rename
    // does not overwrite an existing file.
    QFile::remove(Path("temp.gvc"));
    QFile::rename(Path("left.gvc"), Path("temp.gvc"));

    // The recovery question comes up during start, so its answer has to be queued before the form
    // is made and shown.
    prompt.Answer(TPromptAnswer::Yes);
    auto form = MakeRealForm();
    ShowAndSettle(*form);
    ASSERT_EQ(prompt.History().size(), 1u);
    EXPECT_EQ(prompt.History()[0].text, Msg(MsgId::AskRecoverCase));
    EXPECT_EQ(CasePicture(form->Desktops()), picture);
    EXPECT_TRUE(form->Workspace().FCaseModified) << "a recovered case is not saved anywhere yet";
    EXPECT_TRUE(form->Workspace().FCaseFileName.isEmpty());
    EXPECT_TRUE(form->SaveTimer->isActive());
}

// Each round changes the case, answers the save question, and then lets the open fail, by a
// cancelled dialog or a refused file. The case must stay on screen, and its modified mark must
// depend only on whether it was saved.
TEST_F(MainFormTest, ChangesDroppedForAnOpenThatDoesNotHappenStayMarked) {
    WriteSettings("[Options]\r\nRunMaximized=False\r\n");
    auto form = MakeRealForm();
    ShowAndSettle(*form);
    TDesktops& d = form->Desktops();
    const QString refused = Path("refused.gvc");
    // The file exists but does not hold a case, so opening it ends in the unknown format message
    // and not in a missing file.
    WriteFile(refused, "<Something />\r\n");
    form->AddToMRU(refused);
    d.Hooks.ChooseSaveFile = [&] { return Path("saved.gvc"); };
    struct Case {
        const char* what;
        TPromptAnswer answer;
        bool fromRecentList;  // else the open dialog, cancelled
        // True after No, since the changes are still unsaved; false after Yes, since they were
        // written even though the open then failed.
        bool modifiedAfter;
    };
    const Case cases[] = {
        {"No, dialog cancelled", TPromptAnswer::No, false, true},
        {"No, recent file refused", TPromptAnswer::No, true, true},
        {"Yes, saved, dialog cancelled", TPromptAnswer::Yes, false, false},
        {"Yes, saved, recent file refused", TPromptAnswer::Yes, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Add(d, kCough);
        const QStringList picture = CasePicture(d);
        d.Hooks.ChooseOpenFile = [] { return QString(); };
        // Clearing the history makes the indexes below count from this round's first question.
        prompt.Clear();
        prompt.Answer(c.answer);
        // The refused file's place in the list depends on earlier saves. In round two it is alone,
        // at index 0; round three saves saved.gvc, which goes in front, so in round four it is at
        // index 1.
        if (c.fromRecentList)
            form->MRUItems[c.answer == TPromptAnswer::Yes ? 1 : 0]->trigger();
        else
            form->findChild<QAction*>("Otvori1")->trigger();
        Drain();
        ASSERT_GE(prompt.History().size(), 1u);
        EXPECT_EQ(prompt.History()[0].text, Msg(MsgId::AskSaveCase));
        if (c.fromRecentList) {
            ASSERT_EQ(prompt.History().size(), 2u);
            EXPECT_EQ(prompt.History()[1].text, Msg(MsgId::CaseUnknownFormat));
        }
        EXPECT_EQ(CasePicture(d), picture) << "the case stays on screen";
        EXPECT_EQ(form->Workspace().FCaseModified, c.modifiedAfter);

        // The next New asks again exactly when the changes were not saved.
        prompt.Clear();
        // The answer is queued in each round, but only a case still marked as modified brings up
        // the question that uses it.
        prompt.Answer(TPromptAnswer::No);
        form->findChild<QAction*>("Nov1")->trigger();
        EXPECT_EQ(prompt.History().size(), c.modifiedAfter ? 1u : 0u);
        EXPECT_EQ(d.Desktop(0)->RubricCount(), 0);
        QFile::remove(Path("saved.gvc"));
        // Without a file name and without saved.gvc, the next round again starts from an unnamed
        // case and an empty desktop.
        form->Workspace().FCaseFileName.clear();
    }
}

// Choosing a recent file can first save the current case, which changes the list while the choice
// is being carried out. The file opened must be the one the user picked, not whatever has moved
// into its slot.
TEST_F(MainFormTest, ARecentFileOpensEvenWhenSavingTheCaseReordersTheList) {
    WriteSettings("[Options]\r\nRunMaximized=False\r\n");
    auto form = MakeRealForm();
    ShowAndSettle(*form);
    TDesktops& d = form->Desktops();
    Add(d, kCough);
    const QString recent = Path("recent.gvc");
    d.SaveCaseFile(recent, nullptr, false);
    const QStringList recentPicture = CasePicture(d);
    form->AddToMRU(recent);

    // The case on screen has a name of its own that is not in the list yet.
    form->findChild<QAction*>("Nov1")->trigger();
    Add(d, kCoughMorning);
    // With a name already set, Yes saves straight to mine.gvc, so no save dialog hook is needed
    // here.
    form->Workspace().FCaseFileName = Path("mine.gvc");
    prompt.Answer(TPromptAnswer::Yes);
    ASSERT_EQ(form->MRUItems[0]->text(), recent);
    // The list goes from recent to mine, recent when the save adds its file in front, then to
    // recent, mine when the chosen file is opened. Reading slot 0 again after the save would open
    // mine.gvc.
    form->MRUItems[0]->trigger();
    EXPECT_TRUE(QFile::exists(Path("mine.gvc"))) << "saved in the question";
    EXPECT_EQ(form->Workspace().FCaseFileName, recent);
    EXPECT_EQ(CasePicture(d), recentPicture);
    EXPECT_EQ(form->MRUItems[0]->text(), recent);
    EXPECT_EQ(form->MRUItems[1]->text(), Path("mine.gvc"));
}
