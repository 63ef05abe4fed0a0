// The patients tab: browsing, new/modify/save/cancel/delete with the row re-selection, the snap-back of
// the choice buttons, the input filters, the unsaved-edits guard and the search-hit blink.
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <QTimeEdit>
#include <QToolButton>

#include "patients/ui/patwindow_fixture.h"
#include "storage/services/services.h"

using namespace galv;
using namespace galvtest;

// Pressing New opens edit mode: the edits become writable, Save is enabled, and New and the import
// entry are disabled until the edit ends. Saving with nothing but a surname must leave edit mode,
// add exactly one row and select it, with the surname edit and the window caption showing the new
// person.
TEST_F(PatWindowTest, NewPersonWithOnlyASurnameIsInsertedAndSelected) {
    Shown();
    const int before = form->Patients().PatientGrid->Model()->rowCount();
    Press(form->Patients().NewButton);
    EXPECT_TRUE(form->Patients().PersonEditMode);
    EXPECT_FALSE(form->Patients().NameEdit->isReadOnly());
    EXPECT_FALSE(form->Patients().NewButton->isEnabled());
    EXPECT_TRUE(form->Patients().SaveButton->isEnabled());
    EXPECT_FALSE(form->Importdajovzosboru1->isEnabled());
    // The quote would end an SQL string literal if the surname were pasted into a statement.
    // Getting the same text back in the grid, the edit and the caption shows that it was stored as
    // plain data.
    const QString nasty = QStringLiteral("O'Brien'; DROP TABLE Person; --");
    form->Patients().SurnameEdit->setText(nasty);
    Press(form->Patients().SaveButton);
    EXPECT_FALSE(form->Patients().PersonEditMode);
    EXPECT_TRUE(form->Patients().NameEdit->isReadOnly());
    EXPECT_EQ(form->Patients().PatientGrid->Model()->rowCount(), before + 1);
    EXPECT_EQ(SelectedRow(form->Patients().PatientGrid), RowOfSurname(nasty));
    EXPECT_EQ(form->Patients().SurnameEdit->text(), nasty);
    EXPECT_EQ(form->windowTitle(), Msg(MsgId::PmCaption) + QStringLiteral(" - ") + nasty);
    // No message may appear, since a surname alone is enough to save a person.
    EXPECT_TRUE(Messages().isEmpty());
}

// The selection has to follow the person's id and not the row number, because renaming to "Zzz"
// moves the person to another row when the grid is filled again.
TEST_F(PatWindowTest, ChangedSurnameSelectsTheChangedPersonAfterSaving) {
    Shown();
    ClickPerson(QStringLiteral("D'Angelo"));
    const int id = form->SelectedPersonId();
    Press(form->Patients().ModifyButton);
    form->Patients().SurnameEdit->setText(QStringLiteral("Zzz"));
    // The long comment is read back through ShowPerson and not from the edit, so a text cut short
    // on its way into the database would be noticed.
    const QString longText(10000, QLatin1Char('x'));
    form->Patients().CommentEdit->setText(longText);
    Press(form->Patients().SaveButton);
    EXPECT_EQ(form->SelectedPersonId(), id);
    EXPECT_EQ(SelectedRow(form->Patients().PatientGrid), RowOfSurname(QStringLiteral("Zzz")));
    EXPECT_NE(RowOfSurname(QStringLiteral("Zzz")), 0) << "the person moved away from its old row";
    EXPECT_EQ(form->PatData().ShowPerson(id).Person.Comment, longText);
}

TEST_F(PatWindowTest, DeletingRowsSelectsTheNextOrTheNewLastRow) {
    Shown();
    const int rows = form->Patients().PatientGrid->Model()->rowCount();
    // Deleting the last row leaves no next row to select, so the selection must fall on the new
    // last one. With 5 rows, row 4 is deleted, 4 rows remain and row 3 becomes selected, which is
    // rows - 2.
    ClickRow(form->Patients().PatientGrid, rows - 1);
    // The name is put together before the delete, because afterwards the edits show the person
    // selected next.
    const QString name = form->Patients().NameEdit->text() + QLatin1Char(' ') + form->Patients().SurnameEdit->text();
    prompt.Answer(TPromptAnswer::Yes);
    Press(form->Patients().DeleteButton);
    EXPECT_EQ(Messages(), QStringList{QStringLiteral("Naozaj chcete vymazať pacienta : %1 ?").arg(name)});
    EXPECT_EQ(form->Patients().PatientGrid->Model()->rowCount(), rows - 1);
    EXPECT_EQ(SelectedRow(form->Patients().PatientGrid), rows - 2);

    // No to the question deletes nothing; deleting everyone leaves no person to modify or delete.
    prompt.Answer(TPromptAnswer::No);
    Press(form->Patients().DeleteButton);
    EXPECT_EQ(form->Patients().PatientGrid->Model()->rowCount(), rows - 1);
    // SelectedPersonId turns negative once nobody is left, which ends the loop. Each pass supplies
    // one Yes for the one question its delete asks, and it relies on every delete succeeding, as a
    // person who stayed would keep the loop running.
    while (form->SelectedPersonId() >= 0) {
        prompt.Answer(TPromptAnswer::Yes);
        Press(form->Patients().DeleteButton);
    }
    EXPECT_FALSE(form->Patients().ModifyButton->isEnabled());
    EXPECT_FALSE(form->Patients().DeleteButton->isEnabled());
    EXPECT_TRUE(form->Patients().NewButton->isEnabled());
    EXPECT_TRUE(form->Patients().SurnameEdit->text().isEmpty());
}

TEST_F(PatWindowTest, BrowseModeSnapsChoicesBackAndEditModeTakesThem) {
    Shown();
    ClickPerson(QStringLiteral("D'Angelo"));  // a man born in the north and east
    ASSERT_TRUE(form->Patients().ManRadio->isChecked());
    // Each pair holds the button to click and the one the demo person has checked. The second loop
    // reuses the pairs, so it depends on the first one leaving the person's choices as they were.
    const std::pair<QRadioButton*, QRadioButton*> rows[] = {
        {form->Patients().WomanRadio, form->Patients().ManRadio}, {form->Patients().SouthButton, form->Patients().NorthButton}, {form->Patients().WestButton, form->Patients().EastButton}};
    for (const auto& [clicked, stays] : rows) {
        // A clicked radio button checks itself and unchecks its partner, so outside edit mode the
        // form has to restore the stored choice after the click.
        clicked->click();
        EXPECT_TRUE(stays->isChecked()) << clicked->objectName().toStdString();
    }
    Press(form->Patients().ModifyButton);
    for (const auto& [clicked, stays] : rows) {
        clicked->click();
        EXPECT_TRUE(clicked->isChecked());
        EXPECT_FALSE(stays->isChecked());
    }
}

TEST_F(PatWindowTest, InputFiltersForQuotesAndNumbers) {
    Shown();
    Press(form->Patients().NewButton);
    // The edit is held as a plain QWidget because the table mixes line edits with a combo box; the
    // loop casts it to find out which one it has.
    struct Row {
        QWidget* edit;
        const char* typed;
        const char* shown;
    };
    // The filters act while typing. For "1a-25" the letter and the minus after a digit are
    // dropped, and the 5 no longer gets in after "12"; "30" is pulled down to 24. Longitude1Edit
    // stops at three digits, so "1234" leaves "123", and Latitude2Edit stops at two, so "100"
    // leaves "10". A double quote becomes a single one in the text fields.
    const Row rows[] = {
        {form->Patients().NameEdit, "Jo\"e", "Jo'e"},      {form->Patients().SurnameEdit, "\"X\"", "'X'"},
        {form->Patients().TitleCombo, "Dr\"", "Dr'"},
        {form->Patients().TimeZoneEdit, "1a-25", "12"}, {form->Patients().TimeZoneEdit, "30", "24"},    {form->Patients().Longitude1Edit, "1234", "123"},
        {form->Patients().Longitude2Edit, "9x99", "99"},  {form->Patients().Longitude3Edit, "5.7", "57"},
        {form->Patients().Latitude1Edit, "-48", "48"},    {form->Patients().Latitude2Edit, "100", "10"},
    };
    for (const Row& r : rows) {
        auto* line = qobject_cast<QLineEdit*>(r.edit);
        auto* box = qobject_cast<QComboBox*>(r.edit);
        // The field must be empty before typing: TimeZoneEdit appears in two rows, and the "12"
        // left by the first would run into the "30" of the second.
        if (line) line->clear();
        if (box) box->setEditText(QString());
        ClickInto(r.edit);
        TypeKeys(r.edit, QString::fromUtf8(r.typed));
        EXPECT_EQ(line ? line->text() : box->currentText(), QString::fromUtf8(r.shown)) << r.edit->objectName().toStdString();
    }
    // The arrows keep the time zone within -24 to 24, as typing does.
    form->Patients().TimeZoneEdit->setText(QStringLiteral("23"));
    // From 23 there is room for one step up to 24, so the remaining clicks must change nothing;
    // the same holds from -23 down to -24.
    for (int i = 0; i < 3; ++i) form->Patients().TimeZoneUp->click();
    EXPECT_EQ(form->Patients().TimeZoneEdit->text(), QStringLiteral("24"));
    form->Patients().TimeZoneEdit->setText(QStringLiteral("-23"));
    for (int i = 0; i < 3; ++i) form->Patients().TimeZoneDown->click();
    EXPECT_EQ(form->Patients().TimeZoneEdit->text(), QStringLiteral("-24"));
}

TEST_F(PatWindowTest, EmptyNumericEditsCountZero) {
    Shown();
    Press(form->Patients().NewButton);
    form->Patients().SurnameEdit->setText(QStringLiteral("Prázdna"));
    for (QLineEdit* e : {form->Patients().TimeZoneEdit, form->Patients().Longitude1Edit, form->Patients().Longitude2Edit, form->Patients().Longitude3Edit,
                         form->Patients().Latitude1Edit, form->Patients().Latitude2Edit})
        e->clear();
    // The edits are now truly empty, whatever New had put in them, so the save has to turn empty
    // strings into numbers without a message.
    Press(form->Patients().SaveButton);
    EXPECT_TRUE(Messages().isEmpty()) << Messages().join('|').toStdString();
    EXPECT_FALSE(form->Patients().PersonEditMode);
    // Saving selects the new person, so SelectedPersonId gives the id under which the stored
    // record is read back.
    const TPersonFields f = form->PatData().ShowPerson(form->SelectedPersonId());
    EXPECT_EQ(f.Person.Surname, QStringLiteral("Prázdna"));
    EXPECT_EQ(f.Person.TimeZone, 0);
    EXPECT_EQ(f.Person.Longitude, 0);
}

TEST_F(PatWindowTest, FailedSaveKeepsTheEditAndTheGuardRefuses) {
    Shown();
    ClickPerson(QStringLiteral("D'Angelo"));
    Press(form->Patients().ModifyButton);
    form->Patients().NameEdit->setText(QStringLiteral("Nové meno"));
    // The hook sees each statement before it runs. The rfind call with position 0 is a "starts
    // with" test, so just the update of the person fails and reading goes on working.
    form->PatData().BeforeStatement = [](const std::string& sql) {
        if (sql.rfind("UPDATE PERSON", 0) == 0) throw std::runtime_error("disk full");
    };
    Press(form->Patients().SaveButton);
    EXPECT_EQ(Messages(), QStringList{QStringLiteral("disk full")});
    EXPECT_TRUE(form->Patients().PersonEditMode) << "the edit stays";
    EXPECT_EQ(form->Patients().NameEdit->text(), QStringLiteral("Nové meno"));
    EXPECT_FALSE(form->Patients().NameEdit->isReadOnly());
    prompt.Clear();
    // Yes makes the guard save first. The hook is still in place, so that save fails again and the
    // switch must be refused, or the edit would be lost.
    prompt.Answer(TPromptAnswer::Yes);
    EXPECT_FALSE(form->SwitchTab(galv::HistoryTab)) << "a refused save refuses the switch";
    EXPECT_EQ(form->ActiveTab(), galv::PatientsTab);
    // With the hook gone the same edit is saved without being typed again, which shows that the
    // failures left it intact.
    form->PatData().BeforeStatement = nullptr;
    Press(form->Patients().SaveButton);
    EXPECT_FALSE(form->Patients().PersonEditMode);
    EXPECT_EQ(form->PatData().ShowPerson(form->SelectedPersonId()).Person.Name, QStringLiteral("Nové meno"));
}

TEST_F(PatWindowTest, GuardAnswersPerCase) {
    struct Row {
        const char* name;
        const char* surname;
        TPromptAnswer answer;
        bool switched;
        bool stillEditing;
        bool saved;
        int messages;
    };
    // The last four columns say whether the tab switches, whether the edit stays open, whether the
    // new name is stored, and how many messages appear. The empty surname gives two: the guard's
    // question, then the refusal of the save it led to.
    const Row rows[] = {
        {"no cancels the edit", "D'Angelo", TPromptAnswer::No, true, false, false, 1},
        {"cancel stays", "D'Angelo", TPromptAnswer::Cancel, false, true, false, 1},
        {"yes with an empty surname", "", TPromptAnswer::Yes, false, true, false, 2},
        {"yes saves", "D'Angelo", TPromptAnswer::Yes, true, false, true, 1},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        Shown();
        ClickPerson(QStringLiteral("D'Angelo"));
        const int id = form->SelectedPersonId();
        Press(form->Patients().ModifyButton);
        // The stored name is taken in each round, so the check for an unsaved edit does not depend
        // on what the demo data holds.
        const QString before = form->Patients().NameEdit->text();
        form->Patients().NameEdit->setText(QStringLiteral("Iný"));
        form->Patients().SurnameEdit->setText(QString::fromUtf8(r.surname));
        prompt.Clear();
        prompt.Answer(r.answer);
        Press(form->Patients().DiagnosisButton);
        EXPECT_EQ(form->ActiveTab(), r.switched ? galv::DiagnosisTab : galv::PatientsTab);
        EXPECT_EQ(form->Patients().PersonEditMode, r.stillEditing);
        EXPECT_EQ(form->PatData().ShowPerson(id).Person.Name, r.saved ? QStringLiteral("Iný") : before);
        // This has to be an ASSERT, as the lines below index into the history and would read past
        // its end if no message had come.
        ASSERT_EQ(static_cast<int>(prompt.History().size()), r.messages);
        EXPECT_EQ(prompt.History()[0].text, Msg(MsgId::PmAskSaveEdits));
        EXPECT_EQ(prompt.History()[0].buttons, TPromptButtons::YesNoCancel);
        if (r.messages > 1) { EXPECT_EQ(prompt.History()[1].text, Msg(MsgId::PmSurnameRequired)); }
        // Dropping the window gives the next row a fresh one, even where this row ended with an
        // edit still open.
        form.reset();
    }
}

TEST_F(PatWindowTest, TabClicksPassTheGuardAndNeedAPerson) {
    Shown();
    Press(form->Patients().ModifyButton);
    auto* bar = form->findChild<QTabBar*>("PageControl1");
    prompt.Answer(TPromptAnswer::Cancel);
    // The tab bar moves to the new index before the guard has asked, so after Cancel the form must
    // set it back as well as keep its own tab.
    bar->setCurrentIndex(galv::HistoryTab);
    EXPECT_EQ(bar->currentIndex(), galv::PatientsTab) << "the refused switch puts the bar back";
    EXPECT_EQ(form->ActiveTab(), galv::PatientsTab);
    prompt.Answer(TPromptAnswer::No);
    bar->setCurrentIndex(galv::HistoryTab);
    EXPECT_EQ(form->ActiveTab(), galv::HistoryTab);
    EXPECT_GT(form->History().HistoryModel->rowCount(), 0);

    // With no patient at all the diagnosis tab sends the user back.
    while (form->SelectedPersonId() >= 0) form->PatData().DeletePerson(form->SelectedPersonId()), form->SwitchTab(0);
    // Questions asked earlier are removed, so the list below holds just the message about the
    // missing person.
    prompt.Clear();
    form->SwitchTab(galv::DiagnosisTab);
    EXPECT_EQ(Messages(), QStringList{Msg(MsgId::PmNoPerson)});
    EXPECT_EQ(form->ActiveTab(), galv::PatientsTab);
}

TEST_F(PatWindowTest, SortingKeepsTheSelectedPerson) {
    Shown();
    ClickPerson(QStringLiteral("Kováčová"));
    const int id = form->SelectedPersonId();
    // Column 2 comes twice to cover sorting again by the current column, and column 1 then covers
    // a change of column. The rows move each time, so the selection must be tied to the id.
    for (int col : {2, 2, 1}) {
        form->Patients().PatientGrid->SortByColumn(col);
        EXPECT_EQ(form->SelectedPersonId(), id);
        EXPECT_EQ(form->Patients().SurnameEdit->text(), QStringLiteral("Kováčová"));
    }
    // At this point the grid is sorted by column 1. Sorting by column 2 must change the order of
    // these names but not their number.
    const QStringList names = Column(form->Patients().PatientGrid, 2);
    form->Patients().PatientGrid->SortByColumn(2);
    QStringList sorted = Column(form->Patients().PatientGrid, 2);
    EXPECT_NE(sorted, names);
    EXPECT_EQ(sorted.size(), names.size());
}

TEST_F(PatWindowTest, SearchHitBlinksRedThenFadesAndClears) {
    Shown();
    ClickPerson(QStringLiteral("D'Angelo"));
    // The "match" property marks an edit as a search hit; the highlight paints the marked edits
    // and leaves others, such as NameEdit, white.
    form->Patients().SurnameEdit->setProperty("match", 1);
    form->Marks().StartMatchHighlight();
    EXPECT_EQ(form->Marks().Timer1->interval(), 2000);
    struct Step {
        int paintedPhase;  // -1: cleared
        int interval;
    };
    // Red for a second, then phases 4, 3, 2, 1 after 1000, 200, 100 and 100 ms.
    const Step steps[] = {{5, 1000}, {4, 200}, {3, 100}, {2, 100}, {1, 100}};
    // The timer's handler is called directly, so the test does not wait. Each call paints one
    // phase and sets the delay until the next: the first paints phase 5 and sets 1000 ms, the
    // second paints phase 4 and sets 200 ms.
    for (const Step& s : steps) {
        form->Marks().Timer1Timer();
        EXPECT_EQ(form->Patients().SurnameEdit->palette().color(QPalette::Base), form->Marks().MatchColors[s.paintedPhase]);
        EXPECT_EQ(form->Patients().SurnameEdit->palette().color(QPalette::Text), QColor(Qt::white));
        EXPECT_EQ(form->Patients().NameEdit->palette().color(QPalette::Base), QColor(Qt::white));
        EXPECT_EQ(form->Marks().Timer1->interval(), s.interval) << s.paintedPhase;
        EXPECT_TRUE(form->Marks().Timer1->isActive());
    }
    form->Marks().Timer1Timer();  // phase 0: the marks go
    EXPECT_FALSE(form->Marks().Timer1->isActive());
    EXPECT_EQ(form->Patients().SurnameEdit->property("match").toInt(), 0);
    EXPECT_EQ(form->Patients().SurnameEdit->palette().color(QPalette::Base), QColor(Qt::white));
    EXPECT_EQ(form->Patients().SurnameEdit->palette().color(QPalette::Text), QColor(Qt::black));
    EXPECT_EQ(form->Marks().MatchColors[5], QColor(0xFF, 0, 0));
    EXPECT_EQ(form->Marks().MatchColors[1], QColor(0xFE, 0xBC, 0xBE));

    // A user action clears the marks at once.
    form->Patients().SurnameEdit->setProperty("match", 1);
    form->Marks().StartMatchHighlight();
    form->Marks().Timer1Timer();
    // The row clicked is the one already selected, so the marks must go because of the click
    // itself and not because another person is loaded.
    ClickRow(form->Patients().PatientGrid, SelectedRow(form->Patients().PatientGrid));
    EXPECT_FALSE(form->Marks().Timer1->isActive());
    EXPECT_EQ(form->Patients().SurnameEdit->property("match").toInt(), 0);
}

// A person saved from the window keeps the birth time as a time of day alone (on the day the stamps
// count from, 30 December 1899) and the birth date as a day alone.
TEST_F(PatWindowTest, BirthTimeIsStoredAsATimeOfDayAlone) {
    Shown();
    ClickPerson(QStringLiteral("D'Angelo"));
    const int id = form->SelectedPersonId();
    const QDate date = form->Patients().DateEdit->date();
    const QTime time = form->Patients().TimeEdit->time();
    // A birth time of midnight would look the same as a lost one, so the checks below would prove
    // nothing.
    ASSERT_NE(time, QTime(0, 0)) << "the demo person has a birth time";
    // Nothing is changed between Modify and Save, so the stamps written must come from the values
    // the edits already show.
    Press(form->Patients().ModifyButton);
    Press(form->Patients().SaveButton);
    ASSERT_FALSE(form->Patients().PersonEditMode);
    QString timeStamp, dateStamp;
    // The raw columns are read because the edits show just their own half of a stamp: a wrong day
    // stored with the time would not be seen in TimeEdit.
    form->PatData().Query("SELECT ASTROTIMEBIRTH, ASTRODATEBIRTH FROM PERSON WHERE PERSID = " + QString::number(id),
                          [&](TDISqlite3UniDirQuery& q) {
                              timeStamp = q.AsQString(0);
                              dateStamp = q.AsQString(1);
                          });
    EXPECT_EQ(timeStamp, TPatData::Stamp(TVexaServices::WallClock(QDate(1899, 12, 30), time)));
    EXPECT_TRUE(timeStamp.startsWith(QStringLiteral("1899-12-30 "))) << timeStamp.toStdString();
    // The date is stored with midnight as its time, so the birth time must not leak into this
    // column.
    EXPECT_EQ(dateStamp, TPatData::Stamp(TVexaServices::WallClock(date, QTime(0, 0))));
    EXPECT_EQ(form->Patients().TimeEdit->time(), time);
    EXPECT_EQ(form->Patients().DateEdit->date(), date);
}
