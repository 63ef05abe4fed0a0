// The patients tab: browsing, new/modify/save/cancel/delete with the row re-selection, the snap-back of
// the choice buttons, the input filters, the unsaved-edits guard and the search-hit blink.
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "patients/ui/patwindow_fixture.h"

using namespace galv;
using namespace galvtest;

TEST_F(PatWindowTest, NewPersonWithOnlyASurnameIsInsertedAndSelected) {
    Shown();
    const int before = form->PatientModel->rowCount();
    form->NewButtonClick();
    EXPECT_TRUE(form->PersonEditMode);
    EXPECT_FALSE(form->NameEdit->isReadOnly());
    EXPECT_FALSE(form->NewButton->isEnabled());
    EXPECT_TRUE(form->SaveButton->isEnabled());
    EXPECT_FALSE(form->Importdajovzosboru1->isEnabled());
    const QString nasty = QStringLiteral("O'Brien'; DROP TABLE Person; --");
    form->SurnameEdit->setText(nasty);
    form->SaveButtonClick();
    EXPECT_FALSE(form->PersonEditMode);
    EXPECT_TRUE(form->NameEdit->isReadOnly());
    EXPECT_EQ(form->PatientModel->rowCount(), before + 1);
    EXPECT_EQ(SelectedRow(form->PatientGrid), RowOfSurname(nasty));
    EXPECT_EQ(form->SurnameEdit->text(), nasty);
    EXPECT_EQ(form->windowTitle(), Msg(MsgId::PmCaption) + QStringLiteral(" - ") + nasty);
    EXPECT_TRUE(Messages().isEmpty());
}

TEST_F(PatWindowTest, ChangedSurnameSelectsTheChangedPersonAfterSaving) {
    Shown();
    ClickPerson(QStringLiteral("D'Angelo"));
    const int id = form->GetSelectedPersonId();
    form->ModifyButtonClick();
    form->SurnameEdit->setText(QStringLiteral("Zzz"));
    const QString longText(10000, QLatin1Char('x'));
    form->CommentEdit->setText(longText);
    form->SaveButtonClick();
    EXPECT_EQ(form->GetSelectedPersonId(), id);
    EXPECT_EQ(SelectedRow(form->PatientGrid), RowOfSurname(QStringLiteral("Zzz")));
    EXPECT_NE(RowOfSurname(QStringLiteral("Zzz")), 0) << "the person moved away from its old row";
    EXPECT_EQ(form->PatData().ShowPerson(id).Person.Comment, longText);
}

TEST_F(PatWindowTest, DeletingRowsSelectsTheNextOrTheNewLastRow) {
    Shown();
    const int rows = form->PatientModel->rowCount();
    galv::TPatManForm::SelectRow(form->PatientGrid, rows - 1);
    form->PatientGridClick();
    const QString name = form->NameEdit->text() + QLatin1Char(' ') + form->SurnameEdit->text();
    prompt.Answer(TPromptAnswer::Yes);
    form->DeleteButtonClick();
    EXPECT_EQ(Messages(), QStringList{QStringLiteral("Naozaj chcete vymazať pacienta : %1 ?").arg(name)});
    EXPECT_EQ(form->PatientModel->rowCount(), rows - 1);
    EXPECT_EQ(SelectedRow(form->PatientGrid), rows - 2);

    // No to the question deletes nothing; deleting everyone leaves no person to modify or delete.
    prompt.Answer(TPromptAnswer::No);
    form->DeleteButtonClick();
    EXPECT_EQ(form->PatientModel->rowCount(), rows - 1);
    while (form->GetSelectedPersonId() >= 0) {
        prompt.Answer(TPromptAnswer::Yes);
        form->DeleteButtonClick();
    }
    EXPECT_FALSE(form->ModifyButton->isEnabled());
    EXPECT_FALSE(form->DeleteButton->isEnabled());
    EXPECT_TRUE(form->NewButton->isEnabled());
    EXPECT_TRUE(form->SurnameEdit->text().isEmpty());
}

TEST_F(PatWindowTest, BrowseModeSnapsChoicesBackAndEditModeTakesThem) {
    Shown();
    ClickPerson(QStringLiteral("D'Angelo"));  // a man born in the north and east
    ASSERT_TRUE(form->ManRadio->isChecked());
    const std::pair<QRadioButton*, QRadioButton*> rows[] = {
        {form->WomanRadio, form->ManRadio}, {form->SouthButton, form->NorthButton}, {form->WestButton, form->EastButton}};
    for (const auto& [clicked, stays] : rows) {
        clicked->click();
        EXPECT_TRUE(stays->isChecked()) << clicked->objectName().toStdString();
    }
    form->ModifyButtonClick();
    for (const auto& [clicked, stays] : rows) {
        clicked->click();
        EXPECT_TRUE(clicked->isChecked());
        EXPECT_FALSE(stays->isChecked());
    }
}

TEST_F(PatWindowTest, InputFiltersForQuotesAndNumbers) {
    Shown();
    form->NewButtonClick();
    struct Row {
        QLineEdit* edit;
        const char* typed;
        const char* shown;
    };
    const Row rows[] = {
        {form->NameEdit, "Jo\"e", "Jo'e"},      {form->SurnameEdit, "\"X\"", "'X'"},
        {form->TimeZoneEdit, "1a-25", "12"},    {form->Longitude1Edit, "1234", "123"},
        {form->Longitude2Edit, "9x99", "99"},  {form->Longitude3Edit, "5.7", "57"},
        {form->Latitude1Edit, "-48", "48"},    {form->Latitude2Edit, "100", "10"},
    };
    for (const Row& r : rows) {
        r.edit->clear();
        QTest::keyClicks(r.edit, QString::fromUtf8(r.typed));
        EXPECT_EQ(r.edit->text(), QString::fromUtf8(r.shown)) << r.edit->objectName().toStdString();
    }
    // The arrows keep the time zone within -24 to 24.
    form->TimeZoneEdit->setText(QStringLiteral("23"));
    for (int i = 0; i < 3; ++i) form->TimeZoneUp->click();
    EXPECT_EQ(form->TimeZoneEdit->text(), QStringLiteral("24"));
    form->TimeZoneEdit->setText(QStringLiteral("-23"));
    for (int i = 0; i < 3; ++i) form->TimeZoneDown->click();
    EXPECT_EQ(form->TimeZoneEdit->text(), QStringLiteral("-24"));
}

TEST_F(PatWindowTest, EmptyNumericEditsCountZero) {
    Shown();
    form->NewButtonClick();
    form->SurnameEdit->setText(QStringLiteral("Prázdna"));
    for (QLineEdit* e : {form->TimeZoneEdit, form->Longitude1Edit, form->Longitude2Edit, form->Longitude3Edit,
                         form->Latitude1Edit, form->Latitude2Edit})
        e->clear();
    form->SaveButtonClick();
    EXPECT_TRUE(Messages().isEmpty()) << Messages().join('|').toStdString();
    EXPECT_FALSE(form->PersonEditMode);
    const TPersonFields f = form->PatData().ShowPerson(form->GetSelectedPersonId());
    EXPECT_EQ(f.Person.Surname, QStringLiteral("Prázdna"));
    EXPECT_EQ(f.Person.TimeZone, 0);
    EXPECT_EQ(f.Person.Longitude, 0);
}

TEST_F(PatWindowTest, FailedSaveKeepsTheEditAndTheGuardRefuses) {
    Shown();
    ClickPerson(QStringLiteral("D'Angelo"));
    form->ModifyButtonClick();
    form->NameEdit->setText(QStringLiteral("Nové meno"));
    form->PatData().BeforeStatement = [](const std::string& sql) {
        if (sql.rfind("UPDATE PERSON", 0) == 0) throw std::runtime_error("disk full");
    };
    form->SaveButtonClick();
    EXPECT_EQ(Messages(), QStringList{QStringLiteral("disk full")});
    EXPECT_TRUE(form->PersonEditMode) << "the edit stays";
    EXPECT_EQ(form->NameEdit->text(), QStringLiteral("Nové meno"));
    EXPECT_FALSE(form->NameEdit->isReadOnly());
    prompt.Clear();
    prompt.Answer(TPromptAnswer::Yes);
    EXPECT_FALSE(form->SwitchTab(TPatManForm::HistoryTab)) << "a refused save refuses the switch";
    EXPECT_EQ(form->ActiveTab(), TPatManForm::PatientsTab);
    form->PatData().BeforeStatement = nullptr;
    form->SaveButtonClick();
    EXPECT_FALSE(form->PersonEditMode);
    EXPECT_EQ(form->PatData().ShowPerson(form->GetSelectedPersonId()).Person.Name, QStringLiteral("Nové meno"));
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
        const int id = form->GetSelectedPersonId();
        form->ModifyButtonClick();
        const QString before = form->NameEdit->text();
        form->NameEdit->setText(QStringLiteral("Iný"));
        form->SurnameEdit->setText(QString::fromUtf8(r.surname));
        prompt.Clear();
        prompt.Answer(r.answer);
        form->DiagnosisButtonClick();
        EXPECT_EQ(form->ActiveTab(), r.switched ? TPatManForm::DiagnosisTab : TPatManForm::PatientsTab);
        EXPECT_EQ(form->PersonEditMode, r.stillEditing);
        EXPECT_EQ(form->PatData().ShowPerson(id).Person.Name, r.saved ? QStringLiteral("Iný") : before);
        ASSERT_EQ(static_cast<int>(prompt.History().size()), r.messages);
        EXPECT_EQ(prompt.History()[0].text, Msg(MsgId::PmAskSaveEdits));
        EXPECT_EQ(prompt.History()[0].buttons, TPromptButtons::YesNoCancel);
        if (r.messages > 1) { EXPECT_EQ(prompt.History()[1].text, Msg(MsgId::PmSurnameRequired)); }
        form.reset();
    }
}

TEST_F(PatWindowTest, TabClicksPassTheGuardAndNeedAPerson) {
    Shown();
    form->ModifyButtonClick();
    auto* bar = form->findChild<QTabBar*>("PageControl1");
    prompt.Answer(TPromptAnswer::Cancel);
    bar->setCurrentIndex(TPatManForm::HistoryTab);
    EXPECT_EQ(bar->currentIndex(), TPatManForm::PatientsTab) << "the refused switch puts the bar back";
    EXPECT_EQ(form->ActiveTab(), TPatManForm::PatientsTab);
    prompt.Answer(TPromptAnswer::No);
    bar->setCurrentIndex(TPatManForm::HistoryTab);
    EXPECT_EQ(form->ActiveTab(), TPatManForm::HistoryTab);
    EXPECT_GT(form->HistoryModel->rowCount(), 0);

    // With no patient at all the diagnosis tab sends the user back.
    while (form->GetSelectedPersonId() >= 0) form->PatData().DeletePerson(form->GetSelectedPersonId()), form->SwitchTab(0);
    prompt.Clear();
    form->SwitchTab(TPatManForm::DiagnosisTab);
    EXPECT_EQ(Messages(), QStringList{Msg(MsgId::PmNoPerson)});
    EXPECT_EQ(form->ActiveTab(), TPatManForm::PatientsTab);
}

TEST_F(PatWindowTest, SortingKeepsTheSelectedPerson) {
    Shown();
    ClickPerson(QStringLiteral("Kováčová"));
    const int id = form->GetSelectedPersonId();
    for (int col : {2, 2, 1}) {
        form->PatientGridClickSort(col);
        EXPECT_EQ(form->GetSelectedPersonId(), id);
        EXPECT_EQ(form->SurnameEdit->text(), QStringLiteral("Kováčová"));
    }
    const QStringList names = Column(form->PatientGrid, 2);
    form->PatientGridClickSort(2);
    QStringList sorted = Column(form->PatientGrid, 2);
    EXPECT_NE(sorted, names);
    EXPECT_EQ(sorted.size(), names.size());
}

TEST_F(PatWindowTest, SearchHitBlinksRedThenFadesAndClears) {
    Shown();
    ClickPerson(QStringLiteral("D'Angelo"));
    form->SurnameEdit->setProperty("match", 1);
    form->StartMatchHighlight();
    EXPECT_EQ(form->Timer1->interval(), 2000);
    struct Step {
        int paintedPhase;  // -1: cleared
        int interval;
    };
    // Red for a second, then phases 4, 3, 2, 1 after 1000, 200, 100 and 100 ms.
    const Step steps[] = {{5, 1000}, {4, 200}, {3, 100}, {2, 100}, {1, 100}};
    for (const Step& s : steps) {
        form->Timer1Timer();
        EXPECT_EQ(form->SurnameEdit->palette().color(QPalette::Base), form->MatchColors[s.paintedPhase]);
        EXPECT_EQ(form->SurnameEdit->palette().color(QPalette::Text), QColor(Qt::white));
        EXPECT_EQ(form->NameEdit->palette().color(QPalette::Base), QColor(Qt::white));
        EXPECT_EQ(form->Timer1->interval(), s.interval) << s.paintedPhase;
        EXPECT_TRUE(form->Timer1->isActive());
    }
    form->Timer1Timer();  // phase 0: the marks go
    EXPECT_FALSE(form->Timer1->isActive());
    EXPECT_EQ(form->SurnameEdit->property("match").toInt(), 0);
    EXPECT_EQ(form->SurnameEdit->palette().color(QPalette::Base), QColor(Qt::white));
    EXPECT_EQ(form->SurnameEdit->palette().color(QPalette::Text), QColor(Qt::black));
    EXPECT_EQ(form->MatchColors[5], QColor(0xFF, 0, 0));
    EXPECT_EQ(form->MatchColors[1], QColor(0xFE, 0xBC, 0xBE));

    // A user action clears the marks at once.
    form->SurnameEdit->setProperty("match", 1);
    form->StartMatchHighlight();
    form->Timer1Timer();
    form->PatientGridClick();
    EXPECT_FALSE(form->Timer1->isActive());
    EXPECT_EQ(form->SurnameEdit->property("match").toInt(), 0);
}
