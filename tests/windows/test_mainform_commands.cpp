// The main window's own commands: help pages through the shell, the tip of the day, the hidden
// maintenance menu, page switching and the commands that need an open repertory.
#include <QAbstractButton>
#include <QCheckBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include "ground/messages/messages.h"
#include "storage/base/inifile.h"
#include "windows/mainform_fixture.h"
#include "windows/user_text.h"
#include "materia_medica/ui/mainmmform.h"
#include "patients/ui/patmanform.h"
#include "toolkit/tipform.h"

using namespace galv;
using namespace galvtest;

// The form starts without settings written by the test, so the captions and the disabled recent
// list are those of a first start.
TEST_F(MainFormTest, MenusCarryTheirSlovakCaptions) {
    auto form = MakeForm();
    QStringList top;
    // Hidden entries are skipped, so the list holds only what a user sees in the bar; a
    // maintenance menu showing by mistake would add a sixth caption.
    for (QAction* a : form->menuBar()->actions())
        if (a->isVisible()) top << a->text();
    EXPECT_EQ(top, QStringList({QString::fromUtf8("&Súbor"), QString::fromUtf8("&Zobraziť"),
                                QString::fromUtf8("&Nastavenia"), QString::fromUtf8("Vyhodnotenie"),
                                QString::fromUtf8("&Pomoc")}));
    EXPECT_EQ(form->windowTitle(), "Galvorine");
    EXPECT_EQ(form->RecentMenu->title(), QString::fromUtf8("Otvoriť posledné"));
    EXPECT_FALSE(form->RecentMenu->isEnabled()) << "no recently used case at a first start";
    EXPECT_EQ(form->MainPageControl->tabText(0), QString::fromUtf8("Repertorizácia"));

    // Opening "&Zobraziť" names the switches after the pages that are showing now.
    auto caption = [&](const char* n) { return form->findChild<QAction*>(n)->text(); };
    // The handler is called directly, without popping the menu up, because the captions read below
    // are set when this menu opens. Each caption names the page the switch leads to, not the one
    // showing: with the search page in front, it offers the repertory tree.
    form->WindowsMenuItemClick();
    EXPECT_EQ(caption("SwitchMainWindowMenuItem"), QString::fromUtf8("Prepnúť na okno - Stromová štruktúra repertória"));
    EXPECT_EQ(caption("SwitchAnalysisMenuItem"), QString::fromUtf8("Prepnúť na záložku - Analýza liekov"));
    form->SwitchMainWindowMenuItemClick();
    form->SwitchAnalysisMenuItemClick();
    // Both switches have changed pages, so the handler runs again before the captions are read.
    // The two used switches now offer the way back, while the family switch, whose page is not in
    // front, still names its own page.
    form->WindowsMenuItemClick();
    EXPECT_EQ(form->SearchPageControl->currentWidget(), form->RepSheet);
    EXPECT_EQ(caption("SwitchMainWindowMenuItem"), QString::fromUtf8("Prepnúť na okno - Vyhľadávanie v repertóriu"));
    EXPECT_EQ(caption("SwitchAnalysisMenuItem"), QString::fromUtf8("Prepnúť na záložku - Repertorizácia"));
    EXPECT_EQ(caption("SwitchFamMenuItem"), QString::fromUtf8("Prepnúť na záložku - Analýza skupín"));
    // The same switch again goes back to the repertorisation page.
    form->SwitchAnalysisMenuItemClick();
    EXPECT_EQ(form->MainPageControl->currentWidget(), form->MainSearchSheet);
}

TEST_F(MainFormTest, HelpItemsOpenTheirPagesOfTheHelpFolder) {
    // Each row pairs an action's object name with the page it must open and whether the menu shows
    // it. The numbers in the names do not follow those of the pages, and Tutorial4MenuItem and
    // Tutorial9MenuItem share video8.htm, so a page cannot be worked out from its item.
    struct Case {
        const char* item;
        const char* page;
        bool visible;
    } cases[] = {
        {"Pomoc1", "index.html", true},          {"Tutorial1MenuItem", "video3.htm", true},
        {"Tutorial2MenuItem", "video5.htm", true}, {"Tutorial3MenuItem", "video7.htm", true},
        {"Tutorial4MenuItem", "video8.htm", true}, {"Tutorial5MenuItem", "video4.htm", true},
        {"Tutorial6MenuItem", "video2.htm", true}, {"Tutorial7MenuItem", "video1.htm", true},
        {"Tutorial8MenuItem", "video6.htm", true}, {"Tutorial9MenuItem", "video8.htm", false},
        {"Tutorial10MenuItem", "video9.htm", false}, {"Tutorial11MenuItem", "video10.htm", false},
        {"Tutorial12MenuItem", "video11.htm", false}, {"Tutorial13MenuItem", "video12.htm", false},
        {"Tutorial14MenuItem", "video14.htm", false}, {"Tutorial15MenuItem", "video15.htm", false},
        {"Tutorial16MenuItem", "pms001.html", true}, {"Tutorial17MenuItem", "pms002.html", true},
        {"Tutorial18MenuItem", "pms003.html", true}, {"Tutorial19MenuItem", "pms004.html", true},
        {"Tutorial20MenuItem", "pms005.html", true}, {"Tutorial21MenuItem", "mmeditor01.html", true},
        {"Tutorial22MenuItem", "editors.html", true},
    };
    auto form = MakeForm();
    // The pages are written before the first command runs, so each command finds its file in
    // place.
    for (const Case& c : cases) WriteFile(Path(QStringLiteral("Help/") + c.page), "<html></html>");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        QAction* a = form->findChild<QAction*>(c.item);
        // A renamed or missing action ends the test here, because the pointer is used right below.
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->isVisible(), c.visible);
        // Cleared for each item, so the count of one further down belongs to this trigger alone.
        shell.opened.clear();
        // Hidden items are triggered too: being out of the menu must not break the command behind
        // them.
        a->trigger();
        ASSERT_EQ(shell.opened.size(), 1);
        EXPECT_EQ(shell.opened[0], QUrl::fromLocalFile(dir.path() + "/Help/" + c.page));
    }
    shell.opened.clear();
    form->findChild<QAction*>("GalvorineWebMenuItem")->trigger();
    ASSERT_EQ(shell.opened.size(), 1);
    EXPECT_EQ(shell.opened[0], QUrl::fromLocalFile(dir.path() + "/Help/index.html")) << "the program's page is local";
    // Checked once at the end, it covers all the commands above: none of them may raise a message.
    EXPECT_TRUE(prompt.History().empty());
}

TEST_F(MainFormTest, MaintenanceMenuAppearsOnlyWithItsShortcut) {
    auto form = MakeForm();
    // Qt delivers shortcuts to the active window, so the form has to be up before keys are sent.
    ShowAndSettle(*form);
    QAction* menu = form->NastrojeMenuItem->menuAction();
    EXPECT_FALSE(menu->isVisible());
    // The near miss, without Shift, has to come first; once the full combination has shown the
    // menu, this check could no longer tell the two apart.
    Shortcut(form.get(), Qt::Key_F8, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_FALSE(menu->isVisible()) << "Ctrl+Alt+F8 alone is not the shortcut";
    Shortcut(form.get(), Qt::Key_F8, Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier);
    EXPECT_TRUE(menu->isVisible());
    EXPECT_EQ(form->NastrojeMenuItem->title(), QString::fromUtf8("&Nástroje"));
}

TEST_F(MainFormTest, MateriaMedicaBrowserNeedsAnOpenRepertory) {
    // The catalogue has no repertory 1234, so the window comes up with none open, which is the
    // state the browser command must refuse.
    WriteSettings("[Options]\r\nDefaultRepertory=1234\r\nRunMaximized=False\r\n");
    auto form = MakeForm();
    ShowAndSettle(*form);
    prompt.Clear();  // the unknown repertory was reported at start
    form->MMBrowserMenuClick();
    // The history was emptied after the start, so the single entry is the command's own refusal.
    // The assertion also guards the reads of element 0.
    ASSERT_EQ(prompt.History().size(), 1u);
    EXPECT_EQ(prompt.History()[0].kind, TPromptKind::Error);
    EXPECT_EQ(prompt.History()[0].text, QString::fromUtf8("Repertórium nie je inicializované. Funkcia nie je dostupná."));
    EXPECT_FALSE(form->MainMMForm->isVisible());
    // The browser and the patient manager exist from the start, hidden, owned by the main window.
    ASSERT_NE(form->PatManForm, nullptr);
    EXPECT_FALSE(form->PatManForm->isVisible());
    EXPECT_EQ(form->MainMMForm->parentWidget(), form.get());
}

namespace {
// Answers the tip window when it comes up: reports the state of its box, then sets it and closes.
struct TTipAnswer {
    bool shown = false;
    bool boxWasTicked = false;
    bool tick = false;
    void Arm() {
        auto* timer = new QTimer;
        QObject::connect(timer, &QTimer::timeout, [this, timer] {
            // The cast gives null when no modal window is up and also when it is some other
            // window; either way the next tick, 10 ms later, tries again.
            auto* tip = qobject_cast<TTipForm*>(QApplication::activeModalWidget());
            if (!tip) return;
            shown = true;
            // Read before the box is set on the next line, otherwise the test would see its own
            // value.
            boxWasTicked = tip->ShowOnStartupCheck->isChecked();
            tip->ShowOnStartupCheck->setChecked(tick);
            tip->CloseButton->click();
            // The timer is still inside its own signal here, so it is deleted later from the event
            // loop and not at once.
            timer->deleteLater();
        });
        timer->start(10);
    }
};
}  // namespace

TEST_F(MainFormTest, TipOfTheDayAtStartAndItsBox) {
    QDir(dir.path()).mkpath("Help");
    WriteFile(Path("Help/tips.txt"), "Prvý tip.\r\n\r\nDruhý tip: kláves F8.\r\n");
    // ShowTipsOnStartup is left out on purpose: the tip that comes up shows that the option counts
    // as on when nothing is stored.
    WriteSettings("[Options]\r\nRunMaximized=False\r\n");
    auto form = MakeForm();
    TTipAnswer answer;
    answer.tick = false;
    // Armed before the window is shown, because the tip may already come up while the window
    // settles.
    answer.Arm();
    ShowAndSettle(*form);
    ASSERT_TRUE(WaitFor([&] { return answer.shown; }));
    EXPECT_TRUE(answer.boxWasTicked) << "shown at start, so its box starts ticked";
    EXPECT_FALSE(form->Workspace().FOptions->ShowTipsOnStartup);
    ASSERT_TRUE(form->close());
    // The fallback is true, so a key that was never written would fail this check; only a stored
    // False passes.
    EXPECT_FALSE(TIniFile(Path("galv.cfg")).ReadBool("Options", "ShowTipsOnStartup", true));

    // Next start: no tip; the menu command still shows one, with the box as the setting stands.
    auto again = MakeForm();
    ShowAndSettle(*again);
    // A window that does not come up cannot be waited for, so the log of start steps is asked
    // instead.
    EXPECT_FALSE(again->StepLog().contains("WMShowTips"));
    TTipAnswer fromMenu;
    fromMenu.tick = true;
    fromMenu.Arm();
    again->findChild<QAction*>("Zobrazitipy1")->trigger();
    // Read without waiting: the command is expected to return only after the tip window has been
    // answered and closed.
    EXPECT_TRUE(fromMenu.shown);
    EXPECT_FALSE(fromMenu.boxWasTicked);
    EXPECT_TRUE(again->Workspace().FOptions->ShowTipsOnStartup);
}

TEST(TipForm, TipsFileReading) {
    // This test has no fixture, so it asks for the application object itself.
    galvtest::App();
    QTemporaryDir dir;
    // The first row expects the byte order mark, the blank line and the spaces around a tip to be
    // dropped, leaving two tips. The bytes of the second are not valid UTF-8, so they must be read
    // as code page 1250. Its literal is split after \x8A because the following "a" would otherwise
    // be taken as another hex digit.
    struct Case {
        const char* what;
        QByteArray bytes;
        QStringList tips;
    } cases[] = {
        {"UTF-8 with blank lines", "\xEF\xBB\xBFPrv\xC3\xBD tip.\r\n\r\n  Druh\xC3\xBD.  \n", {QString::fromUtf8("Prvý tip."), QString::fromUtf8("Druhý.")}},
        {"code page 1250", "\x8A" "al\xE8\xEEk\r\n", {QString::fromUtf8("Šalčîk")}},
        {"empty", "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteFile(dir.filePath("tips.txt"), c.bytes);
        EXPECT_EQ(TTipForm::LoadTips(dir.filePath("tips.txt")), c.tips);
    }
    // A missing file gives an empty list, just as an empty one does.
    EXPECT_TRUE(TTipForm::LoadTips(dir.filePath("missing.txt")).isEmpty());
}

TEST_F(MainFormTest, RepertoryMenuOpensTheChosenRepertory) {
    WriteSettings("[Options]\r\nRunMaximized=False\r\n");
    // A name with an ampersand and markup: the menu and the status bar show it as it stands.
    const QString english = QStringLiteral("Boericke & <b>Repertory</b> (EN)");
    {
        // The name is changed before the form exists, and the block ends the database object's
        // life before the form reads the same catalogue.
        TDISQLite3Database catalogue(Path("repertories.db3").toStdString());
        catalogue.Open();
        catalogue.Execute("UPDATE Repertories SET RepName='" + english.toStdString() + "' WHERE RepId=1001");
    }
    auto form = MakeForm();
    ShowAndSettle(*form);
    QStringList captions;
    // In an action's text a single ampersand marks the mnemonic, so the raw text cannot be
    // compared with the name directly.
    for (QAction* a : form->LoadRepMenuItem->actions()) captions << ShownCaption(a->text());
    EXPECT_EQ(captions, QStringList({QString::fromUtf8("Repertórium homeopatickej materia medica (SK)"), english}));
    // With no DefaultRepertory in the settings, the first entry of the menu is the one opened.
    EXPECT_EQ(form->StatusPanel(2)->text(), captions[0]);
    EXPECT_TRUE(form->findChild<QAction*>("DCButton")->isVisible()) << "Slovak texts: exact diacritics offered";

    // The open repertory again: nothing happens, not even the question about the modified case.
    form->Workspace().FCaseModified = true;
    form->LoadRepMenuItem->actions()[0]->trigger();
    EXPECT_TRUE(prompt.History().empty());

    // Another one: the modified case is asked about first; Cancel keeps everything.
    form->LoadRepMenuItem->actions()[1]->trigger();
    ASSERT_EQ(prompt.History().size(), 1u);
    EXPECT_EQ(prompt.History()[0].text, Msg(MsgId::AskSaveCase));
    EXPECT_EQ(form->Workspace().FRepInfo->RepId, 1000);

    // With No the case is given up and the switch goes ahead: RepId turns from 1000 to 1001 and
    // the modified mark is gone afterwards.
    prompt.Answer(TPromptAnswer::No);
    form->LoadRepMenuItem->actions()[1]->trigger();
    ASSERT_TRUE(form->Workspace().FRepInfo && form->Workspace().FRepInfo->Opened);
    EXPECT_EQ(form->Workspace().FRepInfo->RepId, 1001);
    EXPECT_EQ(ShownText(form->StatusPanel(2)), english);
    EXPECT_FALSE(form->findChild<QAction*>("DCButton")->isVisible());
    EXPECT_FALSE(form->findChild<QAction*>("PowerSmallRemButton")->isVisible()) << "no compensation in 1001";
    EXPECT_FALSE(form->Workspace().FCaseModified);
}

TEST_F(MainFormTest, MissingCatalogueIsReportedAndTheWindowComesUpWithoutARepertory) {
    QFile::remove(Path("repertories.db3"));
    WriteSettings("[Options]\r\nRunMaximized=False\r\n");
    auto form = MakeForm();
    // The report is expected from MakeForm itself, before the window is shown.
    ASSERT_EQ(prompt.History().size(), 1u);
    EXPECT_TRUE(prompt.History()[0].text.contains("repertories.db3"));
    // SQLite by default creates a missing file when opening it, and an empty catalogue left behind
    // would hide the loss at the next start.
    EXPECT_FALSE(QFile::exists(Path("repertories.db3"))) << "never created empty";
    EXPECT_TRUE(form->LoadRepMenuItem->actions().isEmpty());
    EXPECT_EQ(form->Workspace().FRepInfo, nullptr);
    // BuildFamilies as the last logged step shows that the start went on after the failure and did
    // not stop at the catalogue.
    EXPECT_TRUE(form->StepLog().endsWith("BuildFamilies"));
}
