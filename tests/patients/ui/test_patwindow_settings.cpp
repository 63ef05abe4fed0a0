// The window's settings section, the start-up open loop and the database commands of the tools menu.
#include <QAction>
#include <QFileInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabBar>

#include "patients/ui/patwindow_fixture.h"
#include "storage/base/codepage.h"

using namespace galv;
using namespace galvtest;

namespace {
// Drives the patient window on files in the test folder and checks what it reads from and writes
// to galv.cfg, what it does when the database does not open, and what the commands for opening and
// creating a database leave behind. Answers go into prompt and chooser before the step that uses
// them; afterwards the tests read the messages, the dialog count and the state of the form. Where
// a second run must see what the first one stored, the form is reset and shown again on the same
// folder.
const QString kSection = QStringLiteral("Patient Management System");

// Writes the text in code page 1250, replacing what the file held; the tests also use it for files
// that only pretend to be databases. A failed ASSERT leaves this helper alone, so the calling test
// still runs on.
void writeCfg(const QString& path, const QString& text) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    const std::string bytes = cp1250::fromUnicode(text);
    f.write(bytes.data(), static_cast<qint64>(bytes.size()));
}

// What the person fields show, by control: the texts of the edits and the title, the checked choices.
// The birth date and time (the clock's, with no person) are left out.
QStringList PersonFieldTexts(TPatientsPage& p) {
    QStringList out;
    // The search also finds the edits that Qt puts inside its own controls; these have no name or
    // one starting with "qt_", and they are passed over.
    for (QLineEdit* e : p.findChildren<QLineEdit*>())
        if (!e->objectName().isEmpty() && !e->objectName().startsWith(QLatin1String("qt_")))
            out << e->objectName() + QLatin1Char('=') + e->text();
    // The combo box is read by itself, because an edit inside it has no name of the page's and
    // would be skipped above.
    out << QStringLiteral("TitleCombo=") + p.TitleCombo->currentText();
    for (QRadioButton* r : p.findChildren<QRadioButton*>())
        if (r->isChecked()) out << r->objectName();
    return out;
}
}  // namespace

TEST_F(PatWindowTest, FirstShowingPlacesTheWindowFromTheSettings) {
    struct Row {
        const char* name;
        const char* cfg;  // nullptr: no galv.cfg
        QRect expected;   // empty: maximised
    };
    // The default place is 780 x 584 at (162, 121). It replaces a stored place as a whole: with
    // Left and Top at 90000 the stored 700 x 500 is dropped too. "1e3" does not count as a number,
    // so Top becomes 121 and not 1000.
    const Row rows[] = {
        {"no settings file", nullptr, QRect(162, 121, 780, 584)},
        {"stored place", "[Patient Management System]\r\nLeft=50\r\nWidth=700\r\nTop=40\r\nHeight=500\r\n",
         QRect(50, 40, 700, 500)},
        {"not numbers", "[Patient Management System]\r\nLeft=abc\r\nWidth=\r\nTop=1e3\r\nHeight=-\r\n",
         QRect(162, 121, 780, 584)},
        {"off every screen", "[Patient Management System]\r\nLeft=90000\r\nWidth=700\r\nTop=90000\r\nHeight=500\r\n",
         QRect(162, 121, 780, 584)},
        {"maximised", "[Patient Management System]\r\nMaximized=1\r\nLeft=50\r\nTop=40\r\n", QRect()},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // Each row starts without the settings of the row before, so a row with nullptr really has
        // no file.
        QFile::remove(Path("galv.cfg"));
        if (r.cfg) writeCfg(Path("galv.cfg"), QString::fromUtf8(r.cfg));
        Shown();
        // A default QRect has width and height 0 and so is null, which is how the table marks the
        // maximised row.
        if (r.expected.isNull()) {
            EXPECT_TRUE(form->isMaximized() || (form->windowState() & Qt::WindowMaximized));
        } else {
            // pos() includes the window frame while size() leaves it out, so Left and Top are
            // compared with the corner of the frame.
            EXPECT_EQ(QRect(form->pos(), form->size()), r.expected);
        }
        EXPECT_EQ(form->ActiveTab(), galv::PatientsTab);
        form.reset();
    }
}

TEST_F(PatWindowTest, CloseWritesTheSectionInItsOrderAndCancelWritesNothing) {
    Shown();
    ClickPerson(QStringLiteral("D'Angelo"));
    const int id = form->SelectedPersonId();
    ASSERT_GE(id, 0);
    // A running edit and Cancel to the question: the window stays, nothing is written.
    Press(form->Patients().ModifyButton);
    // The answer must be waiting before close(), which asks its question before it returns.
    prompt.Answer(TPromptAnswer::Cancel);
    EXPECT_FALSE(form->close());
    EXPECT_TRUE(form->isVisible());
    // The settings file did not exist before, so its absence shows that neither the start nor the
    // refused close wrote it.
    EXPECT_FALSE(QFile::exists(Path("galv.cfg")));
    EXPECT_TRUE(form->Patients().PersonEditMode);

    // No gives up the edit, and the close then goes through and writes the settings.
    prompt.Answer(TPromptAnswer::No);
    EXPECT_TRUE(form->close());
    EXPECT_FALSE(form->isVisible());
    EXPECT_FALSE(form->Patients().PersonEditMode);
    const TIniFile ini(Path("galv.cfg"));
    // The lists are compared in order, so a key that moves, is added or goes missing fails here.
    EXPECT_EQ(ini.Keys(kSection), QStringList({"Left", "Width", "Top", "Height", "DB Size", "Maximized",
                                               "Selected patient ID"}));
    // No settings were stored before this run, so the values written are those of the default
    // place.
    EXPECT_EQ(ini.ReadInteger(kSection, "Left"), 162);
    EXPECT_EQ(ini.ReadInteger(kSection, "Width"), 780);
    EXPECT_EQ(ini.ReadInteger(kSection, "DB Size"), QFileInfo(Path("patdata.db3")).size());
    EXPECT_EQ(ini.ReadString(kSection, "Maximized"), QStringLiteral("0"));
    EXPECT_EQ(ini.ReadInteger(kSection, "Selected patient ID"), id);
    form.reset();

    // The next run selects the remembered patient; an unknown one leaves the first row.
    Shown();
    EXPECT_EQ(form->SelectedPersonId(), id);
    EXPECT_EQ(form->Patients().SurnameEdit->text(), QStringLiteral("D'Angelo"));
    EXPECT_TRUE(form->windowTitle().startsWith(Msg(MsgId::PmCaption) + QStringLiteral(" - Tomáš D'Angelo")));
    form.reset();
    // The id is changed in the file between two windows; UpdateFile comes before Shown(), since
    // the new window takes the id from the file.
    TIniFile w(Path("galv.cfg"));
    w.WriteInteger(kSection, "Selected patient ID", 9999);
    w.UpdateFile();
    Shown();
    EXPECT_EQ(SelectedRow(form->Patients().PatientGrid), 0);
}

TEST_F(PatWindowTest, StartUpLoopOffersTheOpenDialogUntilAFileOpens) {
    const QString good = Path("good.db3");
    // The real database gets another name, which frees patdata.db3: QFile::copy below does not
    // overwrite an existing file.
    ASSERT_TRUE(QFile::rename(Path("patdata.db3"), good));
    writeCfg(Path("damaged.db3"), QStringLiteral("SQLite format 3 but not really"));
    QFile::copy(Path("damaged.db3"), Path("patdata.db3"));
    // The answers are used in turn: the damaged file fails, the missing one fails, and the third
    // opens, which makes three dialogs.
    chooser.Answers = {Path("damaged.db3"), Path("missing.db3"), good};
    Make();
    EXPECT_EQ(Messages(), QStringList{QStringLiteral("Nebolo možné otvoriť databázu  %1 . Vyberte inú databázu PMS.")
                                          .arg(Path("patdata.db3"))})
        << "one message; later failures offer the dialog again without one";
    EXPECT_EQ(chooser.Shown, 3);
    EXPECT_TRUE(form->PatData().IsOpen());
    EXPECT_EQ(form->DatabaseFileName, good);
    // The chosen path is in the settings already, although the window has not been closed.
    EXPECT_EQ(TIniFile(Path("galv.cfg")).ReadString(kSection, "File name"), good);
}

TEST_F(PatWindowTest, CancelledStartUpLeavesOnlyTheDatabaseCommands) {
    QFile::remove(Path("patdata.db3"));
    Make();
    // No answer was queued, so the one dialog counts as cancelled and the loop ends instead of
    // asking again.
    EXPECT_EQ(chooser.Shown, 1);
    EXPECT_FALSE(form->PatData().IsOpen());
    EXPECT_FALSE(QFile::exists(Path("patdata.db3"))) << "a missing file is never created empty";
    EXPECT_TRUE(form->ShowFromMainWindow()) << "no password step without a file";
    EXPECT_TRUE(form->AccessPending);
    // These two commands stay enabled because they are the way to get a database into a window
    // that has none.
    EXPECT_TRUE(form->Otvoridatabzu1->isEnabled());
    EXPECT_TRUE(form->Uloidatabzuako1->isEnabled());
    for (QAction* a : {form->Nastaveniehesla1, form->Exportdajovdosboru1, form->Importdajovzosboru1,
                       form->Otvrapospusten1})
        EXPECT_FALSE(a->isEnabled()) << a->text().toStdString();
    for (QPushButton* b : {form->Patients().NewButton, form->Patients().ModifyButton, form->Patients().DeleteButton, form->Patients().DiagnosisButton})
        EXPECT_FALSE(b->isEnabled()) << b->text().toStdString();

    // A new file with empty lookup lists, opened at once.
    chooser.Answers = {Path("new.db3")};
    prompt.Answer(TPromptAnswer::Yes);
    ChooseTool(form->Uloidatabzuako1);
    EXPECT_TRUE(form->PatData().IsOpen());
    EXPECT_EQ(form->DatabaseFileName, Path("new.db3"));
    // The same window recovers without a restart: this button was disabled a few lines above.
    EXPECT_TRUE(form->Patients().NewButton->isEnabled());
}

TEST_F(PatWindowTest, OpeningAnotherDatabase) {
    Shown();
    const QString original = form->PatData().FileName();
    // Without a person in the caption at the start, the last check of this test would prove
    // nothing.
    ASSERT_NE(form->windowTitle(), Msg(MsgId::PmCaption)) << "a person is shown";
    struct Row {
        const char* name;
        QString file;
        const char* password;  // typed into the log-in dialog; nullptr: none shown
        bool switched;
        int messages;
    };
    ASSERT_TRUE(TPatData::CreateEmptyDatabase(Path("other.db3")));
    writeCfg(Path("junk.db3"), QStringLiteral("junk"));
    const Row rows[] = {
        {"not a patient file: the previous file again", Path("junk.db3"), nullptr, false, 1},
        {"a file without password", Path("other.db3"), nullptr, true, 0},
    };
    // The order of the rows matters: the first expects the original file to be open again after
    // the failure, and the second leaves it for good.
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // The history is emptied so that the count below covers this row's messages alone.
        prompt.Clear();
        chooser.Answers = {r.file};
        ChooseTool(form->Otvoridatabzu1);
        EXPECT_TRUE(form->PatData().IsOpen());
        // Both sides are truth values: the name equals the original one exactly when the row
        // expects no switch.
        EXPECT_EQ(form->PatData().FileName() == original, !r.switched);
        EXPECT_EQ(static_cast<int>(prompt.History().size()), r.messages);
        EXPECT_EQ(form->ActiveTab(), galv::PatientsTab);
    }
    EXPECT_EQ(form->DatabaseFileName, Path("other.db3"));
    EXPECT_LT(form->SelectedPersonId(), 0) << "the empty file shows no person";
    EXPECT_EQ(form->windowTitle(), Msg(MsgId::PmCaption)) << "nor names one in the caption";
}

// No person to show in an open file, however the window got there, shows the fields of no person:
// the same on every path, the birth place empty, nothing left of a person shown before. Only a window
// without any file keeps the "Neurčené" it is made with.
TEST_F(PatWindowTest, AFileWithoutPersonsShowsTheSameEmptyFieldsOnEveryPath) {
    ASSERT_TRUE(TPatData::CreateEmptyDatabase(Path("empty.db3")));
    // Puts the empty file in the place of patdata.db3 and shows the window. The old file is
    // removed first because QFile::copy refuses an existing target.
    const auto emptyAtStart = [this] {
        QFile::remove(Path("patdata.db3"));
        ASSERT_TRUE(QFile::copy(Path("empty.db3"), Path("patdata.db3")));
        Shown();
    };
    emptyAtStart();
    const QStringList none = PersonFieldTexts(form->Patients());
    // The list taken here is the measure for every way below, so it is checked itself: the entry
    // must be "PlaceOfBirthEdit=" with nothing after it.
    ASSERT_TRUE(none.contains(QStringLiteral("PlaceOfBirthEdit="))) << none.join(" ").toStdString();

    struct Way {
        const char* name;
        std::function<void()> go;
    };
    const Way ways[] = {
        {"an empty file at start, shown again", [&] {
             emptyAtStart();
             form->hide();
             form->show();
             Drain();
         }},
        {"another, empty file opened over a shown person", [&] {
             // The demo file has to be made again, since the steps before left an empty
             // patdata.db3.
             galv::MakeDemoPatientFile(dir.path());
             Shown();
             // A filled birth place is needed here, or a value left over from the shown person
             // could not be noticed.
             ASSERT_FALSE(form->Patients().PlaceOfBirthEdit->text().isEmpty()) << "the demo person has a birth place";
             chooser.Answers = {Path("empty.db3")};
             ChooseTool(form->Otvoridatabzu1);
             Drain();
         }},
        {"a new file created and opened over a shown person", [&] {
             galv::MakeDemoPatientFile(dir.path());
             Shown();
             QFile::remove(Path("new.db3"));
             chooser.Answers = {Path("new.db3")};
             prompt.Answer(TPromptAnswer::Yes);
             ChooseTool(form->Uloidatabzuako1);
             Drain();
         }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        // The previous window goes before the next way replaces the database it was using.
        form.reset();
        prompt.Clear();
        way.go();
        ASSERT_TRUE(form->PatData().IsOpen());
        ASSERT_LT(form->SelectedPersonId(), 0);
        EXPECT_EQ(PersonFieldTexts(form->Patients()), none);
    }

    // The window is dropped before its file is removed; the next one then starts with no database
    // at all.
    form.reset();
    QFile::remove(Path("patdata.db3"));
    Shown();  // the start-up dialog is cancelled: no file
    ASSERT_FALSE(form->PatData().IsOpen());
    EXPECT_EQ(form->Patients().PlaceOfBirthEdit->text(), QString::fromUtf8("Neurčené"));
}

TEST_F(PatWindowTest, DatabaseCommandsRunTheGuardFirstAndAskBeforeReplacing) {
    Shown();
    Press(form->Patients().ModifyButton);
    form->Patients().NameEdit->setText(QStringLiteral("Zmenené"));
    prompt.Answer(TPromptAnswer::Cancel);
    chooser.Answers = {Path("x.db3")};
    ChooseTool(form->Otvoridatabzu1);
    // The count covers the whole test, so 0 also says that the start needed no dialog.
    EXPECT_EQ(chooser.Shown, 0) << "Cancel to the question stops the command";
    EXPECT_TRUE(form->Patients().PersonEditMode);
    // The second command asks again and needs an answer of its own.
    prompt.Answer(TPromptAnswer::Cancel);
    ChooseTool(form->Uloidatabzuako1);
    EXPECT_EQ(chooser.Shown, 0);
    // Ends the edit, so that the next command reaches the file dialog without the question about
    // unsaved changes.
    Press(form->Patients().CancelButton);

    // An existing file is replaced only after Yes.
    writeCfg(Path("keep.db3"), QStringLiteral("keep me"));
    // Replaces the list, in which x.db3 was never used.
    chooser.Answers = {Path("keep.db3")};
    prompt.Clear();
    prompt.Answer(TPromptAnswer::No);
    ChooseTool(form->Uloidatabzuako1);
    EXPECT_EQ(Messages(), QStringList{Msg(MsgId::PatAskOverwriteFile)});
    QFile keep(Path("keep.db3"));
    ASSERT_TRUE(keep.open(QIODevice::ReadOnly));
    // The message alone would not show that the file survived, so its bytes are compared as well.
    EXPECT_EQ(keep.readAll(), QByteArray("keep me"));
}

TEST_F(PatWindowTest, OpenAtStartStoresTheOpenFile) {
    Shown();
    ChooseTool(form->Otvrapospusten1);
    EXPECT_EQ(Messages(), QStringList{Msg(MsgId::PmOpenAtStartDone)});
    // The path is stored by the command itself, with the window still open.
    EXPECT_EQ(TIniFile(Path("galv.cfg")).ReadString(kSection, "File name"), form->DatabaseFileName);
}

TEST_F(PatWindowTest, TheDefaultSizeShowsEveryFieldAndButtonOfThePatientsTab) {
    Shown();
    // The checks below speak about the default width only, so another width ends the test here.
    ASSERT_EQ(form->width(), 780);
    auto* scroll = form->findChild<QScrollArea*>(QStringLiteral("PersonFields"));
    ASSERT_NE(scroll, nullptr);
    // A scroll bar with maximum 0 has nowhere to go: the fields fit the width of the view.
    EXPECT_EQ(scroll->horizontalScrollBar()->maximum(), 0) << "the fields need no sideways scrolling";
    const QWidget* page = form->Patients().PrintReportButton->parentWidget();
    // geometry() is relative to the parent widget, so the right edge can be compared with the
    // page's own width.
    EXPECT_LE(form->Patients().PrintReportButton->geometry().right(), page->width()) << "the rightmost button is whole";
    // A button narrower than its size hint could cut its caption even if it lies inside the page.
    EXPECT_GE(form->Patients().PrintReportButton->width(), form->Patients().PrintReportButton->sizeHint().width());
}
