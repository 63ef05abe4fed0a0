// The diagnosis and treatment tabs: new, edit, save, cancel and delete; the scale edits; refused and
// failing saves keep the input; a diagnosis delete is one transaction.
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDateTimeEdit>
#include <QHeaderView>
#include <QLocale>
#include <QPushButton>
#include <QSlider>
#include <QTabBar>
#include <QToolButton>
#include <QTreeView>
#include <QTest>
#include <QTextEdit>

#include "gui_keys.h"
#include "patients/ui/patwindow_fixture.h"
#include "patients/ui/saverepform.h"
#include "storage/db/sqlitedb.h"
#include "time_zone.h"

using namespace galv;
using namespace galvtest;

namespace {
// Drives the patient window through its own widgets and compares what they show with what the
// database holds. The tests pick a patient and a tab through the fixture, press buttons or type,
// and then check edit flags, grid rows, recorded messages and stored rows. An answer is queued on
// the prompt before the action that raises the question, and a failing save or delete comes from a
// BeforeStatement hook that throws when it sees a chosen statement. Tests that open the tab anew
// for each case drop the form at the end of the pass. The enumerators index Scales and ScaleEdits,
// so Energy is entry 3 of the expected values.
enum { Awakening, Mind, Emotions, Energy, Body };

// The callback keeps the first column of the row it is given, so the query should yield one
// number, as SELECT COUNT(*) does. When no row arrives, the result stays 0.
int count(TPatData& data, const QString& sql) {
    int n = 0;
    data.Query(sql, [&](TDISqlite3UniDirQuery& q) { n = q.AsInteger(0); });
    return n;
}

// The helpers return void because ASSERT_TRUE leaves its function with a plain return. A failed
// ASSERT ends only the helper; the calling test goes on after it.
class PatRecordsTest : public PatWindowTest {
protected:
    // The patient's diagnosis tab, browsing.
    void OnDiagnoses(const char* surname) {
        // The window must be up before its grid can be clicked, and the patient must be chosen
        // before the switch, because the diagnosis tab shows the records of the selected patient.
        Shown();
        ClickPerson(QString::fromUtf8(surname));
        ASSERT_TRUE(form->SwitchTab(galv::DiagnosisTab));
    }
    // The treatments of the patient's diagnosis in row stateRow.
    void OnTreatments(const char* surname, int stateRow = 0) {
        // The diagnosis row is clicked before the switch, since that row decides which treatments
        // the next tab lists. Rows count from 0.
        OnDiagnoses(surname);
        ClickRow(form->Diagnoses().StatesGrid, stateRow);
        ASSERT_TRUE(form->SwitchTab(galv::TreatmentTab));
    }
    // Data rows (an empty grid shows one blank row).
    static int Records(const QTableView* grid) {
        // Column 0 carries the record id, which the blank row lacks: ids "7" and "9" give 2, a
        // single empty text gives 0. The model's own row count would give 1 for an empty grid.
        int n = 0;
        for (const QString& id : Column(grid, 0)) n += id.isEmpty() ? 0 : 1;
        return n;
    }
};

}  // namespace

// Follows one new diagnosis from the button to the stored row. The first half checks the state
// right after New, the second half changes some of the fields and checks both the page and the
// database after Save.
TEST_F(PatRecordsTest, NewDiagnosisStartsFromTheLatestScalesAndIsSelectedAfterSaving) {
    OnDiagnoses("Kováčová");
    // Taken before New, so that the count after saving can be compared with exactly one more row.
    const int rows = form->Diagnoses().StatesGrid->Model()->rowCount();
    Press(form->Diagnoses().NewStateButton);
    EXPECT_TRUE(form->Diagnoses().StateEditMode);
    // -1 marks an edit that has no stored row yet; editing an existing diagnosis puts its id here
    // instead.
    EXPECT_EQ(form->Diagnoses().CurrentStateId, -1);
    EXPECT_FALSE(form->Diagnoses().StateDescriptionEdit->isReadOnly());
    EXPECT_FALSE(form->Diagnoses().StateRichEdit->isReadOnly());
    EXPECT_TRUE(form->Diagnoses().Scales[Energy]->isEnabled());
    EXPECT_TRUE(form->Diagnoses().SaveStateButton->isEnabled());
    // With these three locked, no second edit and no deletion can start while this one is open.
    for (QPushButton* b : {form->Diagnoses().NewStateButton, form->Diagnoses().EditStateButton, form->Diagnoses().DeleteStateButton})
        EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
    EXPECT_FALSE(form->Importdajovzosboru1->isEnabled()) << "no import while a diagnosis is edited";
    // The most recent diagnosis (2025-09-02): awakening 60, mind 70, emotions 65, energy 60, body 50.
    const int expected[] = {60, 70, 65, 60, 50};
    // The array follows the order of the enumerators, so i = 3 checks Energy against 60. Slider
    // and edit are two views of one value and must agree.
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(form->Diagnoses().Scales[i]->value(), expected[i]) << i;
        EXPECT_EQ(form->Diagnoses().ScaleEdits[i]->text(), QString::number(expected[i])) << i;
    }
    // Only the scales are carried over from the latest diagnosis; its description and text are
    // not.
    EXPECT_TRUE(form->Diagnoses().StateDescriptionEdit->text().isEmpty());
    EXPECT_TRUE(form->Diagnoses().StateRichEdit->toPlainText().isEmpty());

    // The apostrophes and semicolons have a meaning in SQL. Reading the same text back after the
    // save shows that it was stored as plain data.
    const QString nasty = QStringLiteral("O'Brien'; DROP TABLE States; --");
    form->Diagnoses().StateDescriptionEdit->setText(nasty);
    // A fixed date later than 2025-09-02, the date of the patient's most recent diagnosis.
    form->Diagnoses().StateDateEdit->setDateTime(QDateTime(QDate(2026, 1, 5), QTime(9, 0)));
    // Index 1 is the second type, which the check below expects to read back as "akútny".
    form->Diagnoses().StateTypeCombo->setCurrentIndex(1);
    // Only Energy moves, from 60 to 80. Mind is left alone and must be stored with the proposed
    // 70, which shows that untouched scales are saved too.
    form->Diagnoses().Scales[Energy]->setValue(80);
    form->Diagnoses().StateRichEdit->setPlainText(QStringLiteral("Nový text"));
    Press(form->Diagnoses().SaveStateButton);
    EXPECT_FALSE(form->Diagnoses().StateEditMode);
    EXPECT_TRUE(form->Diagnoses().StateDescriptionEdit->isReadOnly());
    EXPECT_EQ(form->Diagnoses().StatesGrid->Model()->rowCount(), rows + 1);
    // The new id is known only through the selection, so this also checks that the saved row was
    // selected. ShowState below needs a real id, hence the ASSERT.
    const int id = form->SelectedStateId();
    ASSERT_GT(id, 0);
    // Reads the record back from the database instead of the widgets, which could still hold the
    // typed input. The list passed along holds the type names in order.
    const TStateFields f = form->PatData().ShowState(form->SelectedPersonId(), QString::number(id),
                                                     {QStringLiteral("chronický"), QStringLiteral("akútny"),
                                                      QStringLiteral("kontrola")});
    EXPECT_EQ(f.State.Comment, nasty);
    EXPECT_EQ(f.State.Type, QStringLiteral("akútny"));
    EXPECT_EQ(f.State.Scales.Energy, 80);
    EXPECT_EQ(f.State.Scales.Mind, 70);
    EXPECT_EQ(form->Diagnoses().StateRichEdit->toPlainText(), QStringLiteral("Nový text"));
    EXPECT_TRUE(form->Diagnoses().NewStateButton->isEnabled());
    EXPECT_FALSE(form->Diagnoses().SaveStateButton->isEnabled());
    EXPECT_TRUE(Messages().isEmpty()) << Messages().join('|').toStdString();
}

// Every title shows whole, and so does every date: a short column grows to its values.
TEST_F(PatRecordsTest, DiagnosisColumnsShowTheirTitlesAndDatesWhole) {
    OnDiagnoses("Kováčová");
    const QTableView* grid = form->Diagnoses().StatesGrid;
    const QHeaderView* header = grid->horizontalHeader();
    int dateColumn = -1;
    // A hidden column has width 0 in Qt and would fail the comparison, so it is skipped. The
    // section size hint is the width the title needs.
    for (int c = 0; c < grid->model()->columnCount(); ++c) {
        if (grid->isColumnHidden(c)) continue;
        EXPECT_GE(grid->columnWidth(c), header->sectionSizeHint(c)) << c;
        // The date column is found by its title, so the test does not depend on the order of the
        // columns.
        if (grid->model()->headerData(c, Qt::Horizontal).toString() == QString::fromUtf8("Dátum")) dateColumn = c;
    }
    // The column is still -1 when no visible title matched, and must not be used as an index then.
    ASSERT_GE(dateColumn, 0);
    const QStringList dates = Column(grid, dateColumn);
    // With no dates the loop below would pass without checking anything.
    ASSERT_FALSE(dates.isEmpty());
    for (const QString& date : dates)
        EXPECT_LT(grid->fontMetrics().horizontalAdvance(date), grid->columnWidth(dateColumn)) << date.toStdString();
}

// The edit belongs to the id that was open when Edit was pressed, not to the row selected at the
// time of saving. The test moves the selection in between to tell the two apart.
TEST_F(PatRecordsTest, EditUpdatesTheOpenedDiagnosisEvenAfterTheSelectionMoved) {
    OnDiagnoses("Čierny");
    ClickRow(form->Diagnoses().StatesGrid, 0);
    const int opened = form->SelectedStateId();
    // The stored text is read as raw bytes before the edit starts, for the comparison after the
    // save. The lambda runs on the spot, so the result can be const.
    const std::string rtfBefore = [&] {
        std::string r;
        form->PatData().GetStateRtf(QString::number(opened), r);
        return r;
    }();
    Press(form->Diagnoses().EditStateButton);
    EXPECT_EQ(form->Diagnoses().CurrentStateId, opened);
    form->Diagnoses().StateDescriptionEdit->setText(QStringLiteral("Opravené"));
    // The keys move the grid two rows down while the edit goes on.
    TPatGrid* grid = form->Diagnoses().StatesGrid;
    // The click gives the grid the keyboard focus; without it the arrow keys would not reach it.
    // From row 0, two presses of Down lead to row 2.
    ClickInto(grid);
    KeyClick(grid, Qt::Key_Down);
    KeyClick(grid, Qt::Key_Down);
    ASSERT_EQ(SelectedRow(grid), 2);
    // A moved selection must not load the other diagnosis over the open input.
    EXPECT_EQ(form->Diagnoses().StateDescriptionEdit->text(), QStringLiteral("Opravené"));
    Press(form->Diagnoses().SaveStateButton);
    // Saving brings the selection back from row 2 to the diagnosis that was edited.
    EXPECT_EQ(form->SelectedStateId(), opened);
    EXPECT_EQ(form->Diagnoses().StateDescriptionEdit->text(), QStringLiteral("Opravené"));
    std::string rtfAfter;
    form->PatData().GetStateRtf(QString::number(opened), rtfAfter);
    EXPECT_EQ(rtfAfter, rtfBefore) << "an unedited text is written back byte for byte";
}

// The description is noted while browsing and overwritten in the edit. After Cancel the page must
// show the noted text again and be back in browsing, with its edits locked and Edit enabled.
TEST_F(PatRecordsTest, CancelForgetsTheInput) {
    OnDiagnoses("Kováčová");
    const QString before = form->Diagnoses().StateDescriptionEdit->text();
    Press(form->Diagnoses().EditStateButton);
    form->Diagnoses().StateDescriptionEdit->setText(QStringLiteral("zahodiť"));
    Press(form->Diagnoses().CancelStateButton);
    EXPECT_FALSE(form->Diagnoses().StateEditMode);
    EXPECT_EQ(form->Diagnoses().StateDescriptionEdit->text(), before);
    EXPECT_TRUE(form->Diagnoses().StateDescriptionEdit->isReadOnly());
    EXPECT_TRUE(form->Diagnoses().EditStateButton->isEnabled());
}

// Each case goes through three saves: one by the button that fails, one through the tab switch
// that fails as well, and one that succeeds once the hook is gone. The typed text has to survive
// the first two without being entered again.
TEST_F(PatRecordsTest, FailedSavesKeepTheEditOnBothTabs) {
    // The tab decides which page's grid, buttons and text are used; failingStatement is the
    // beginning of the SQL that has to fail.
    struct Case {
        const char* name;
        int tab;
        const char* failingStatement;
    };
    const Case cases[] = {
        {"new diagnosis", galv::DiagnosisTab, "INSERT INTO STATES"},
        {"new treatment", galv::TreatmentTab, "INSERT INTO TREATMENTS"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The prompt is not part of the form, so dropping the form does not empty it. Messages and
        // answers of the previous case are cleared here.
        prompt.Clear();
        c.tab == galv::DiagnosisTab ? OnDiagnoses("Kováčová") : OnTreatments("Kováčová");
        const bool diagnosis = c.tab == galv::DiagnosisTab;
        QTableView* grid = diagnosis ? form->Diagnoses().StatesGrid : form->Treatments().TreatmentGrid;
        // Counted through Records, so that a blank row in an empty grid is not taken for a record.
        const int rows = Records(grid);
        Press(diagnosis ? form->Diagnoses().NewStateButton : form->Treatments().NewTreatment);
        QTextEdit* text = diagnosis ? form->Diagnoses().StateRichEdit : form->Treatments().TreatmentRichEdit;
        text->setPlainText(QStringLiteral("nestratiť"));
        // Held as a std::string that the hook copies, so the hook owns its text for as long as it
        // is installed.
        const std::string failing = c.failingStatement;
        form->PatData().BeforeStatement = [failing](const std::string& sql) {
            // rfind with position 0 can match only at the very start, so this is a prefix test:
            // the INSERT itself throws, while a statement that merely contains the words further
            // on passes.
            if (sql.rfind(failing, 0) == 0) throw std::runtime_error("disk full");
        };
        Press(diagnosis ? form->Diagnoses().SaveStateButton : form->Treatments().SaveTreatmentButton);
        // The user sees the text of the exception, once.
        EXPECT_EQ(Messages(), QStringList{QStringLiteral("disk full")});
        EXPECT_TRUE(diagnosis ? form->Diagnoses().StateEditMode : form->Treatments().TreatmentEditMode) << "the edit stays";
        EXPECT_EQ(text->toPlainText(), QStringLiteral("nestratiť"));
        EXPECT_FALSE(text->isReadOnly());
        EXPECT_EQ(Records(grid), rows);
        prompt.Clear();
        // The hook is still installed, so the Yes that the switch asks for leads to a second
        // failing save.
        prompt.Answer(TPromptAnswer::Yes);
        EXPECT_FALSE(form->SwitchTab(galv::HistoryTab)) << "a refused save refuses the switch";
        EXPECT_EQ(form->ActiveTab(), c.tab);
        // The hook goes but the edit stays as it is, so the next press saves the text from the
        // first attempt.
        form->PatData().BeforeStatement = nullptr;
        Press(diagnosis ? form->Diagnoses().SaveStateButton : form->Treatments().SaveTreatmentButton);
        EXPECT_FALSE(diagnosis ? form->Diagnoses().StateEditMode : form->Treatments().TreatmentEditMode);
        // One more row after three attempts: the two failed ones left no record behind.
        EXPECT_EQ(Records(grid), rows + 1);
        EXPECT_EQ(text->toPlainText(), QStringLiteral("nestratiť"));
        form.reset();
    }
}

// Leaves an open new record by switching tabs and checks each answer on both pages. Yes saves and
// switches, No discards and switches, Cancel stays in the edit.
TEST_F(PatRecordsTest, GuardAnswersForDiagnosisAndTreatmentEdits) {
    // switched is the expected result of SwitchTab, and stored tells whether the table gains a
    // row. The two differ only for No.
    struct Case {
        const char* name;
        int tab;
        TPromptAnswer answer;
        bool switched;
        bool stored;
    };
    const Case cases[] = {
        {"diagnosis, yes", galv::DiagnosisTab, TPromptAnswer::Yes, true, true},
        {"diagnosis, no", galv::DiagnosisTab, TPromptAnswer::No, true, false},
        {"diagnosis, cancel", galv::DiagnosisTab, TPromptAnswer::Cancel, false, false},
        {"treatment, yes", galv::TreatmentTab, TPromptAnswer::Yes, true, true},
        {"treatment, no", galv::TreatmentTab, TPromptAnswer::No, true, false},
        {"treatment, cancel", galv::TreatmentTab, TPromptAnswer::Cancel, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        prompt.Clear();
        const bool diagnosis = c.tab == galv::DiagnosisTab;
        diagnosis ? OnDiagnoses("Šťastná") : OnTreatments("Šťastná");
        const int stateId = form->SelectedStateId();
        const QString table = diagnosis ? QStringLiteral("STATES") : QStringLiteral("TREATMENTS");
        // The whole table is counted, not a grid, because after a switch the page with the grid is
        // no longer the active one.
        const int before = count(form->PatData(), "SELECT COUNT(*) FROM " + table);
        Press(diagnosis ? form->Diagnoses().NewStateButton : form->Treatments().NewTreatment);
        // The question is raised inside SwitchTab, so the answer has to be waiting before the
        // call.
        prompt.Answer(c.answer);
        EXPECT_EQ(form->SwitchTab(galv::HistoryTab), c.switched);
        EXPECT_EQ(form->ActiveTab(), c.switched ? int(galv::HistoryTab) : c.tab);
        // The edit ends with Yes as well as with No, and goes on only when the switch was refused.
        // That makes the expected flag the opposite of switched.
        EXPECT_EQ(diagnosis ? form->Diagnoses().StateEditMode : form->Treatments().TreatmentEditMode, !c.switched);
        EXPECT_EQ(count(form->PatData(), "SELECT COUNT(*) FROM " + table), before + (c.stored ? 1 : 0));
        // Exactly one question is asked, and a save that works adds no message of its own.
        EXPECT_EQ(Messages(), QStringList{Msg(MsgId::PmAskSaveEdits)});
        if (!diagnosis) { EXPECT_GT(stateId, 0); }
        // After Cancel the edit is still open at this point; a new form lets the next case start
        // from browsing.
        form.reset();
    }
}

// Each case checks two moments: the slider while the text is being typed, and the text once the
// edit is left. The final part checks which keys the edit drops.
TEST_F(PatRecordsTest, ScaleEditsFollowTypingAndAreMendedOnLeaving) {
    OnDiagnoses("Kováčová");
    Press(form->Diagnoses().NewStateButton);
    struct Case {
        const char* typed;
        int slider;       // while typing
        const char* left; // after leaving
    };
    // 150 is held at 100. "4.5" gives 0 and not 45, so the point is kept and the text as a whole
    // does not count as a number. "%'" is mended to "0", while an edit left empty stays empty.
    const Case cases[] = {
        {"150", 100, "100"}, {"42", 42, "42"}, {"4.5", 0, "0"}, {"%'", 0, "0"}, {"", 0, ""},
    };
    QLineEdit* edit = form->Diagnoses().ScaleEdits[Energy];
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        edit->clear();
        ClickInto(edit);
        // Runs the change step for the emptied edit, so that slider and text agree before the
        // typing. The last case types nothing at all.
        form->Diagnoses().ScaleEditChange(Energy);
        TypeKeys(edit, QString::fromLatin1(c.typed));
        EXPECT_EQ(form->Diagnoses().Scales[Energy]->value(), c.slider);
        // The leave step is called directly, without moving the focus to another widget.
        form->Diagnoses().ScaleEditExit(Energy);
        EXPECT_EQ(edit->text(), QString::fromLatin1(c.left));
    }
    // Of the five keys a, 1, b, - and 2 only the digits get through, which leaves "12".
    edit->clear();
    TypeKeys(edit, QStringLiteral("a1b-2"));
    EXPECT_EQ(edit->text(), QStringLiteral("12")) << "letters and signs are dropped";
}

// Three rounds on the same diagnosis: a deletion that fails, one answered with No, and one that
// goes through. The row and its treatment must both remain after the first two and both be gone
// after the third.
TEST_F(PatRecordsTest, DeletingADiagnosisRemovesItsTreatmentsInOneTransaction) {
    OnDiagnoses("Kováčová");
    ClickRow(form->Diagnoses().StatesGrid, 0);
    const int id = form->SelectedStateId();
    // Kept as a string because the same count is taken at each stage; it goes from 1 to 1 to 0.
    const QString treatmentsOf = "SELECT COUNT(*) FROM TREATMENTS WHERE STATEID = " + QString::number(id);
    ASSERT_EQ(count(form->PatData(), treatmentsOf), 1);
    const int rows = form->Diagnoses().StatesGrid->Model()->rowCount();

    // The diagnosis itself fails: its treatments stay too.
    form->PatData().BeforeStatement = [](const std::string& sql) {
        // WHERE is part of the prefix, so a statement on a table whose name only begins with
        // STATES would not match.
        if (sql.rfind("DELETE FROM STATES WHERE", 0) == 0) throw std::runtime_error("disk full");
    };
    prompt.Answer(TPromptAnswer::Yes);
    Press(form->Diagnoses().DeleteStateButton);
    // Row 0 is the diagnosis of 15 January 2025. The date is formatted through the default locale,
    // so the expected text follows the settings of the machine that runs the test.
    const QString question = QStringLiteral("Naozaj chcete vymazať diagnózu z : ") +
                             QLocale().toString(QDate(2025, 1, 15), QLocale::ShortFormat) + QStringLiteral(" ?");
    // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
    EXPECT_EQ(Messages(), (QStringList{question, QStringLiteral("disk full")}));
    EXPECT_EQ(count(form->PatData(), treatmentsOf), 1) << "rolled back together";
    EXPECT_EQ(form->Diagnoses().StatesGrid->Model()->rowCount(), rows);

    // From here on the deletes can succeed, so the unchanged count after No is due to the answer
    // alone.
    form->PatData().BeforeStatement = nullptr;
    prompt.Clear();
    prompt.Answer(TPromptAnswer::No);
    Press(form->Diagnoses().DeleteStateButton);
    EXPECT_EQ(form->Diagnoses().StatesGrid->Model()->rowCount(), rows);
    prompt.Answer(TPromptAnswer::Yes);
    Press(form->Diagnoses().DeleteStateButton);
    EXPECT_EQ(count(form->PatData(), treatmentsOf), 0);
    EXPECT_EQ(form->Diagnoses().StatesGrid->Model()->rowCount(), rows - 1);
    EXPECT_EQ(SelectedRow(form->Diagnoses().StatesGrid), 0) << "the next row takes the deleted one's place";
}

TEST_F(PatRecordsTest, DeletingTheLastDiagnosisLeavesOnlyNew) {
    OnDiagnoses("Žilková-Ďuricová");
    // Deletes until no diagnosis is selected, which a negative id signals. The limit of 10 ends
    // the loop if a deletion leaves its row in place, and the check after the loop then reports
    // it.
    for (int i = 0; i < 10 && form->SelectedStateId() >= 0; ++i) {
        // Each deletion asks its own question, so each needs a new answer.
        prompt.Answer(TPromptAnswer::Yes);
        Press(form->Diagnoses().DeleteStateButton);
    }
    EXPECT_LT(form->SelectedStateId(), 0);
    // With nothing selected there is nothing to edit or delete, but a first diagnosis can still be
    // entered.
    EXPECT_TRUE(form->Diagnoses().NewStateButton->isEnabled());
    EXPECT_FALSE(form->Diagnoses().EditStateButton->isEnabled());
    EXPECT_FALSE(form->Diagnoses().DeleteStateButton->isEnabled());
}

// Two saves within one edit: the first is refused for the missing type and must leave the edit
// open, the second has a type but no remedy and must go through.
TEST_F(PatRecordsTest, TreatmentWithoutATypeIsRefusedAndOneWithoutARemedyIsStored) {
    // Row 1 is a diagnosis without treatments, which the count of 0 confirms.
    OnTreatments("Šťastná", 1);
    const int rows = Records(form->Treatments().TreatmentGrid);
    ASSERT_EQ(rows, 0);
    Press(form->Treatments().NewTreatment);
    EXPECT_EQ(form->Treatments().TypLiekuComboBox->currentIndex(), 0) << "the first type is proposed";
    // The first remedy is proposed if the type has any; an empty combo box has the index -1.
    EXPECT_EQ(form->Treatments().NazovLiekuComboBox->currentIndex(), form->Treatments().NazovLiekuComboBox->count() > 0 ? 0 : -1);
    EXPECT_EQ(form->Treatments().ZaciatokLiecbyEdit->date(), QDate::currentDate());
    EXPECT_TRUE(form->Treatments().PotenciaEdit->text().isEmpty());
    EXPECT_TRUE(form->Treatments().DavkovanieEdit->text().isEmpty());

    // Takes the proposed type away again, which is the one thing this save lacks.
    form->Treatments().TypLiekuComboBox->setCurrentIndex(-1);
    Press(form->Treatments().SaveTreatmentButton);
    EXPECT_EQ(Messages(), QStringList{QStringLiteral("Najskôr musíte zvoliť typ lieku")});
    EXPECT_TRUE(form->Treatments().TreatmentEditMode);
    EXPECT_EQ(Records(form->Treatments().TreatmentGrid), rows);

    Pick(form->Treatments().TypLiekuComboBox, QStringLiteral("Homeopatikum"));
    EXPECT_EQ(form->Treatments().NazovLiekuComboBox->currentIndex(), -1) << "a new type selects no remedy";
    form->Treatments().DavkovanieEdit->setText(QStringLiteral("2x denne"));
    // Entered as free text, without choosing an item from the list.
    form->Treatments().TypPotencieComboBox->setEditText(QStringLiteral("Q"));
    form->Treatments().PotenciaEdit->setText(QStringLiteral("3"));
    Press(form->Treatments().SaveTreatmentButton);
    EXPECT_FALSE(form->Treatments().TreatmentEditMode);
    EXPECT_EQ(Records(form->Treatments().TreatmentGrid), rows + 1);
    const int id = form->Treatments().GetSelectedTreatmentId();
    // Read from the database by the id of the row selected after saving, so these checks do not
    // depend on what the page still shows.
    const TTreatmentFields f = form->PatData().ShowTreatment(id);
    EXPECT_TRUE(f.Found);
    EXPECT_EQ(f.Dosage, QStringLiteral("2x denne"));
    // The fields carry the list of types and the index of the chosen one. value() gives an empty
    // text for an index out of range, which fails the comparison without a crash.
    EXPECT_EQ(f.Types.Items.value(f.Types.Selected), QStringLiteral("Homeopatikum"));
    // A chosen remedy is a row of its own, tied to the treatment by TREATRESID, so no remedy means
    // no such row.
    EXPECT_EQ(count(form->PatData(), "SELECT COUNT(*) FROM TREATMENTREMEDY WHERE TREATRESID = " + QString::number(id)), 0)
        << "no remedy stored";
    EXPECT_EQ(form->Treatments().DavkovanieEdit->text(), QStringLiteral("2x denne"));
}

// A treatment recorded without a remedy shows none chosen and stays without one when only its dosage
// is edited; a remedy given as free text (as an import stores it) stays too. The type's own text, which
// stands in for no remedy, follows a change of the type.
TEST_F(PatRecordsTest, ATreatmentWithoutARemedyStaysWithoutOne) {
    struct Case {
        const char* name;
        const char* comment;  // stored before the edit; nullptr: as the treatment was recorded
        const char* type;     // chosen in the edit; nullptr: kept
        const char* stored;   // the remedy text afterwards
    };
    // At first the stored text is the name of the type, "Fytoterapia". Changing the type turns it
    // into "Bachove esencie", but "Vlastná zmes" is nobody's type name and must stay in both of
    // its cases.
    const Case cases[] = {
        {"dosage only", nullptr, nullptr, "Fytoterapia"},
        {"free text, dosage only", "Vlastná zmes", nullptr, "Vlastná zmes"},
        {"type changed", nullptr, "Bachove esencie", "Bachove esencie"},
        {"free text, type changed", "Vlastná zmes", "Bachove esencie", "Vlastná zmes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        galv::MakeDemoPatientFile(dir.path());  // each case on the demo file as it was made
        OnTreatments("D'Angelo");
        // The dosage is typed with real key events below, which need an active window.
        ASSERT_TRUE(ActivateWindowOf(form.get()));
        TTreatmentPage& t = form->Treatments();
        // Found by its text, so the test does not rely on the position of the treatment in the
        // grid. indexOf gives -1 when it is absent, which the ASSERT catches.
        const int row = Column(t.TreatmentGrid, 3).indexOf(QStringLiteral("Fytoterapia"));
        ASSERT_GE(row, 0);
        // Column 1 holds the id that the treatment tables use as TREATRESID.
        const int id = t.TreatmentGrid->CellNumber(row, 1);
        const QString remedyRows = "SELECT COUNT(*) FROM TREATMENTREMEDY WHERE TREATRESID = " + QString::number(id);
        ASSERT_EQ(count(form->PatData(), remedyRows), 0);
        // Written straight to the table, past the page. The row is clicked only afterwards, so the
        // page loads the changed text.
        if (c.comment)
            form->PatData().Exec("UPDATE TREATMENTRESOURCES SET RESCOMMENT = " + TPatData::Quote(QString::fromUtf8(c.comment)) +
                                 " WHERE TREATRESID = " + QString::number(id));
        ClickRow(t.TreatmentGrid, row);
        ASSERT_EQ(t.GetSelectedTreatmentId(), id);
        EXPECT_EQ(t.NazovLiekuComboBox->currentIndex(), -1) << "no remedy shown";
        EXPECT_GT(t.NazovLiekuComboBox->count(), 0) << "the type has remedies to choose from";

        Press(t.EditTreatment);
        if (c.type) Pick(t.TypLiekuComboBox, QString::fromUtf8(c.type));
        ClickInto(t.DavkovanieEdit);
        // The click may put the cursor anywhere in the text. End moves it behind the last
        // character, so that "čaj večer" becomes "čaj večer 2x".
        KeyClick(t.DavkovanieEdit, Qt::Key_End);
        TypeKeys(t.DavkovanieEdit, QStringLiteral(" 2x"));
        Press(t.SaveTreatmentButton);
        ASSERT_FALSE(t.TreatmentEditMode);
        // Saving with an empty choice must not create a remedy row, not even after the type was
        // changed.
        EXPECT_EQ(count(form->PatData(), remedyRows), 0) << "no remedy row appears";
        QString comment, dosage;
        // Reads the raw columns: RESCOMMENT keeps the remedy text and RESKEYWORDS the dosage.
        form->PatData().Query("SELECT RESCOMMENT, RESKEYWORDS FROM TREATMENTRESOURCES WHERE TREATRESID = " + QString::number(id),
                              [&](TDISqlite3UniDirQuery& q) {
                                  comment = q.AsQString(0);
                                  dosage = q.AsQString(1);
                              });
        EXPECT_EQ(comment, QString::fromUtf8(c.stored));
        EXPECT_EQ(dosage, QString::fromUtf8("čaj večer 2x"));
        EXPECT_EQ(t.NazovLiekuComboBox->currentIndex(), -1);
        EXPECT_TRUE(Messages().isEmpty()) << Messages().join('|').toStdString();
        form.reset();
    }
}

// A diagnosis without treatments shows the fields of a new one: the first remedy type with its
// remedies, the first of them chosen.
TEST_F(PatRecordsTest, NoTreatmentShowsTheFieldsOfANewOne) {
    OnTreatments("Šťastná", 1);
    ASSERT_EQ(Records(form->Treatments().TreatmentGrid), 0);
    const TTreatmentFields fresh = form->PatData().ClearTreatmentFields();
    // With no types both sides of the next comparison would be empty texts and agree without
    // proving anything.
    ASSERT_FALSE(fresh.Types.Items.isEmpty());
    TTreatmentPage& t = form->Treatments();
    EXPECT_EQ(t.TypLiekuComboBox->currentText(), fresh.Types.Items.value(fresh.Types.Selected));
    ASSERT_GT(t.NazovLiekuComboBox->count(), 0);
    EXPECT_EQ(t.NazovLiekuComboBox->currentIndex(), 0);
    EXPECT_TRUE(t.DavkovanieEdit->text().isEmpty());
    EXPECT_TRUE(t.TreatmentRichEdit->toPlainText().isEmpty());
    // And so after a patient row click, before any diagnosis is chosen.
    ASSERT_TRUE(form->SwitchTab(galv::PatientsTab));
    // The patient grid is clicked while the patients tab is open, so the treatment fields must be
    // reset although their page is not the active one.
    ClickPerson(QStringLiteral("D'Angelo"));
    EXPECT_EQ(t.TypLiekuComboBox->currentText(), fresh.Types.Items.value(fresh.Types.Selected));
    EXPECT_EQ(t.NazovLiekuComboBox->currentIndex(), 0);
}

// "Liečba" is the diagnosis tab's default button: Enter in a diagnosis edit runs it.
TEST_F(PatRecordsTest, EnterInADiagnosisEditGoesToTheTreatments) {
    // Enter is pressed in two different edits, first while browsing and then in an open edit,
    // where leaving the tab raises the save question.
    for (const bool edit : {false, true}) {
        SCOPED_TRACE(edit ? "editing" : "browsing");
        OnDiagnoses("Kováčová");
        prompt.Clear();
        if (edit) {
            Press(form->Diagnoses().EditStateButton);
            // One answer is enough for two presses of Enter. The first raises the question, and No
            // ends the edit; the second starts from browsing and asks nothing.
            prompt.Answer(TPromptAnswer::No);
        }
        for (QLineEdit* e : {form->Diagnoses().StateDescriptionEdit, form->Diagnoses().ScaleEdits[Energy]}) {
            // The first Enter leads away to the treatments, so the second edit needs the diagnosis
            // tab opened again.
            ASSERT_TRUE(form->SwitchTab(galv::DiagnosisTab));
            ClickInto(e);
            KeyClick(e, Qt::Key_Return);
            EXPECT_EQ(form->ActiveTab(), galv::TreatmentTab) << e->objectName().toStdString();
        }
        // One message in the editing pass, although Enter was pressed twice, and none while
        // browsing.
        EXPECT_EQ(Messages(), edit ? QStringList{Msg(MsgId::PmAskSaveEdits)} : QStringList());
        form.reset();
    }
}

// Edits a treatment, checks that the same id is still selected, and then deletes it. The question
// must name the start date shown on the page.
TEST_F(PatRecordsTest, EditedTreatmentKeepsItsRowAndDeleteAsksWithTheStartDate) {
    OnTreatments("Kováčová");
    const int id = form->Treatments().GetSelectedTreatmentId();
    // No treatment row was clicked: the page selects one by itself when it opens.
    ASSERT_GE(id, 0);
    Press(form->Treatments().EditTreatment);
    EXPECT_FALSE(form->Treatments().DavkovanieEdit->isReadOnly());
    form->Treatments().DavkovanieEdit->setText(QStringLiteral("večer"));
    Press(form->Treatments().SaveTreatmentButton);
    EXPECT_EQ(form->Treatments().GetSelectedTreatmentId(), id);
    EXPECT_EQ(form->PatData().ShowTreatment(id).Dosage, QStringLiteral("večer"));
    EXPECT_TRUE(form->Treatments().DavkovanieEdit->isReadOnly());

    // Taken before the deletion, because the edit shows other values once the treatment is gone.
    const QString date = QLocale().toString(form->Treatments().ZaciatokLiecbyEdit->date(), QLocale::ShortFormat);
    prompt.Answer(TPromptAnswer::Yes);
    Press(form->Treatments().DeleteTreatment);
    EXPECT_EQ(Messages().value(0), QStringLiteral("Naozaj chcete vymazať liečbu z : ") + date + QStringLiteral(" ?"));
    EXPECT_FALSE(form->PatData().ShowTreatment(id).Found);
    // This was the only treatment of the diagnosis, so nothing is left to edit.
    EXPECT_FALSE(form->Treatments().EditTreatment->isEnabled());
}

// Pressing New may ask whether to attach the current repertorization. Each case answers once,
// checks the attached entry and the saved "Ask" key, then cancels and presses New again to see
// whether the question returns.
TEST_F(PatRecordsTest, NewDiagnosisAsksAboutTheCurrentRepertorization) {
    struct Case {
        const char* name;
        const char* caseFile;  // the main window's case file, empty: none
        int answer;            // 0 Esc, 1 Áno, 2 Nie
        // The state in which the box is left before the question is answered.
        bool tick;
        int attached;          // entries appended
        const char* askAfter;  // the "Ask" key afterwards, empty: not written
    };
    const Case cases[] = {
        {"yes, ticked, no case file", "", 1, true, 1, "1"},
        {"yes, unticked, with a case file", "/data/pripad.gvc", 1, false, 1, "0"},
        {"no, ticked", "", 2, true, 0, "1"},
        {"Esc", "", 0, true, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OnDiagnoses("Kováčová");
        // Without the settings file the "Ask" key does not exist, so each case starts with the
        // question enabled.
        QFile::remove(Path("galv.cfg"));
        int copies = 0, questions = 0;
        form->Hooks.CaseFileName = [&] { return QString::fromLatin1(c.caseFile); };
        // Stands in for the main window: it counts its calls and writes a small file, so that a
        // copy really exists under the given name.
        form->Hooks.SaveCaseCopy = [&](const QString& file) {
            ++copies;
            QFile f(file);
            return f.open(QIODevice::WriteOnly) && f.write("<Galvorine Version=\"1.00\"/>") > 0;
        };
        // Replaces showing the dialog. It sets the box and clicks one of the two buttons; for
        // answer 0 it clicks neither and returns, which counts as Esc.
        form->Diagnoses().RunRepertorizationQuestion = [&](TSaveRepertorizationForm& q) {
            ++questions;
            EXPECT_TRUE(q.CheckBox1->isChecked()) << "ticked at first";
            q.CheckBox1->setChecked(c.tick);
            if (c.answer == 1) q.Button1->click();
            if (c.answer == 2) q.Button2->click();
        };
        Press(form->Diagnoses().NewStateButton);
        EXPECT_EQ(questions, 1);
        // An ASSERT, because entry 0 is read next.
        ASSERT_EQ(static_cast<int>(form->Diagnoses().StateObjectList().size()), c.attached);
        if (c.attached) {
            const TObjectNodeRec& e = form->Diagnoses().StateObjectList()[0];
            EXPECT_EQ(e.FormatId, 6);
            EXPECT_EQ(e.Description, QStringLiteral("Repertorizácia"));
            // With a case file the entry points to that file with mode 2 and no copy is made.
            // Without one, a copy is written to a temporary name and the entry has mode 0.
            EXPECT_EQ(e.SaveMode, c.caseFile[0] ? 2 : 0);
            EXPECT_EQ(e.FileName, c.caseFile[0] ? QString::fromLatin1(c.caseFile) : Path("~Temp$$$.gvc"));
            EXPECT_EQ(copies, c.caseFile[0] ? 0 : 1);
        }
        // A missing key is read as the empty default, which is what the Esc case expects: the box
        // was ticked there, but nothing is written.
        EXPECT_EQ(TIniFile(Path("galv.cfg")).ReadString(QStringLiteral("Patient Management System"),
                                                        QStringLiteral("Ask"), QString()),
                  QString::fromLatin1(c.askAfter));
        Press(form->Diagnoses().CancelStateButton);
        EXPECT_TRUE(form->Diagnoses().StateObjectList().empty()) << "cancel forgets the entries";
        Press(form->Diagnoses().NewStateButton);
        // After "1" the second New stays silent and the total remains 1; after "0" or no key it
        // asks again, which makes 2. The std::string compares the characters, where two plain
        // pointers would compare addresses.
        EXPECT_EQ(questions, c.askAfter == std::string("1") ? 1 : 2) << "a ticked box stops the question";
        form.reset();
        // A leftover copy would make the next one take a numbered name, and the expected file name
        // would no longer fit.
        QFile::remove(Path("~Temp$$$.gvc"));
    }
}

// Attaches the current repertorization twice by the button while editing, saves, and reads the
// entries back. At the end a failing copy must add nothing.
TEST_F(PatRecordsTest, RepertorizationButtonAttachesCopiesUnderFreeNamesAndTheSaveStoresThem) {
    OnDiagnoses("Šťastná");
    TIniFile ini(Path("galv.cfg"));
    // The value under which New no longer asks its question.
    ini.WriteBool(QStringLiteral("Patient Management System"), QStringLiteral("Ask"), true);
    ini.UpdateFile();
    // An empty name means that no case file is open, so each attachment needs a copy.
    form->Hooks.CaseFileName = [] { return QString(); };
    form->Hooks.SaveCaseCopy = [](const QString& file) {
        QFile f(file);
        return f.open(QIODevice::WriteOnly) && f.write("<Galvorine Version=\"1.00\"/>") > 0;
    };
    EXPECT_FALSE(form->Diagnoses().AddCurrentRepertorizationButton->isEnabled()) << "browsing";
    Press(form->Diagnoses().EditStateButton);
    // Noted during the edit, so the entries can be looked up under this id after the save.
    const int id = form->Diagnoses().CurrentStateId;
    EXPECT_TRUE(form->Diagnoses().AddCurrentRepertorizationButton->isEnabled());
    // The diagnosis may already have entries, so all later counts and indexes are relative to this
    // number.
    const size_t before = form->Diagnoses().StateObjectList().size();
    Press(form->Diagnoses().AddCurrentRepertorizationButton);
    Press(form->Diagnoses().AddCurrentRepertorizationButton);
    ASSERT_EQ(form->Diagnoses().StateObjectList().size(), before + 2);
    // The first copy takes the plain name. That file then exists, so the second gets a 0 before
    // the extension.
    EXPECT_EQ(form->Diagnoses().StateObjectList()[before].FileName, Path("~Temp$$$.gvc"));
    EXPECT_EQ(form->Diagnoses().StateObjectList()[before + 1].FileName, Path("~Temp$$$0.gvc"));
    Press(form->Diagnoses().SaveStateButton);
    ASSERT_FALSE(form->Diagnoses().StateEditMode);
    EXPECT_EQ(form->PatData().StateObjects(id).size(), before + 2) << "stored with the diagnosis";

    form->Hooks.SaveCaseCopy = [](const QString&) { return false; };
    Press(form->Diagnoses().EditStateButton);
    EXPECT_FALSE(form->Diagnoses().AttachCurrentRepertorization()) << "no copy, no entry";
    // The count is still before + 2: the saved entries came back with the new edit and the failed
    // copy added none.
    EXPECT_EQ(form->Diagnoses().StateObjectList().size(), before + 2);
}

// The right button selects the node under the mouse and opens the menu there; only a click picks the
// node the history comes back to. The menu's items expand, collapse and jump to the picked node.
TEST_F(PatRecordsTest, HistoryMenuFollowsTheNodeUnderTheMouseAndJumps) {
    Shown();
    ClickPerson(QStringLiteral("Čierny"));
    ASSERT_TRUE(form->SwitchTab(galv::HistoryTab));
    ASSERT_GE(form->History().HistoryModel->rowCount(), 2);
    // The size leaves free space below the nodes for the first case. Drain lets the layout finish,
    // so that the rectangles read afterwards are valid.
    form->resize(900, 700);
    Drain();
    THistoryPage& h = form->History();
    QMenu* menu = h.HistoryMenu;
    const QModelIndex second = h.HistoryModel->index(1, 0);
    // The node carries the id of its diagnosis under this role.
    const int stateId = second.data(Qt::UserRole + 1).toInt();
    ASSERT_EQ(h.HistoryStateId, -1) << "nothing picked yet";
    struct Case {
        const char* name;
        QPoint pos;
        bool details;
    };
    const QRect r = h.HistoryTree->visualRect(second);
    // The first point lies just above the lower edge of the view, where no node is. The menu still
    // opens there, but its details item needs a node and is disabled.
    const Case cases[] = {
        {"below every node", QPoint(5, h.HistoryTree->viewport()->height() - 2), false},
        {"on the second diagnosis", r.center(), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RightClick(h.HistoryTree, c.pos);
        ASSERT_TRUE(WaitFor([menu] { return menu->isVisible(); }));
        EXPECT_EQ(h.Zobrazidetaily1->isEnabled(), c.details);
        EXPECT_TRUE(h.Zobrazivetkyinformcie1->isEnabled());
        EXPECT_TRUE(h.Skryvetkyinformcieoliebe1->isEnabled());
        // Closed by hand, so that the next right click opens the menu afresh.
        menu->hide();
    }
    // The current index can be in any column of the row, so it is brought to column 0 before the
    // comparison.
    EXPECT_EQ(h.HistoryTree->currentIndex().siblingAtColumn(0), second) << "the right button selects";
    EXPECT_EQ(h.HistoryStateId, -1) << "and picks nothing";

    // Menu items chosen with the mouse.
    const auto choose = [&](QAction* item, const QPoint& at) {
        RightClick(h.HistoryTree, at);
        ASSERT_TRUE(WaitFor([menu] { return menu->isVisible(); }));
        // The item's rectangle is usable only once the menu is laid out, which is why the lambda
        // waits until it is visible.
        QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, menu->actionGeometry(item).center());
        Drain();
    };
    choose(h.Skryvetkyinformcieoliebe1, r.center());
    EXPECT_FALSE(h.HistoryTree->isExpanded(h.HistoryModel->index(0, 0)));
    // Collapsing moved the second node up, so its rectangle is computed again and r is no longer
    // used.
    choose(h.Zobrazivetkyinformcie1, h.HistoryTree->visualRect(second).center());
    EXPECT_TRUE(h.HistoryTree->isExpanded(h.HistoryModel->index(0, 0)));

    // A click picks the node.
    ClickRow(h.HistoryTree, 1);
    EXPECT_EQ(h.HistoryStateId, stateId);
    // The node is a diagnosis, so no treatment is picked along with it.
    EXPECT_EQ(h.HistoryTreatmentId, -1);
    // The jump goes to the picked diagnosis and leaves the pick as it was, so the history can come
    // back to the same node.
    choose(h.Zobrazidetaily1, h.HistoryTree->visualRect(second).center());
    EXPECT_EQ(form->ActiveTab(), galv::DiagnosisTab);
    EXPECT_EQ(form->SelectedStateId(), stateId);
    EXPECT_EQ(h.HistoryStateId, stateId);
    EXPECT_EQ(h.HistoryTreatmentId, -1);
    EXPECT_TRUE(Messages().isEmpty());
}

// A diagnosis dated on a day the clocks change shows its stored date and time, and an edit saved with
// the mouse writes them back unchanged: an ordinary time, one in the skipped hour and one in the
// repeated hour.
TEST_F(PatRecordsTest, DiagnosisDateOnAClockChangeDayIsSavedBackUnchanged) {
    // The zone is meant to hold while this object lives, so it comes before the window and is
    // named; a temporary would end at once.
    galvtest::TimeZoneScope zone(galvtest::kSummerTimeZone);
    ASSERT_TRUE(galvtest::TimeZoneScope::HasSummerTime()) << "no data for " << galvtest::kSummerTimeZone;
    Shown();
    // Clicks a cell with plain mouse events. Column 1 is used because column 0 holds the id.
    const auto clickRow = [](QTableView* grid, int row) {
        const QRect cell = grid->visualRect(grid->model()->index(row, 1));
        ASSERT_TRUE(cell.isValid());
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    };
    clickRow(form->Patients().PatientGrid, RowOfSurname(QStringLiteral("Kováčová")));
    auto* tabs = form->findChild<QTabBar*>();
    ASSERT_NE(tabs, nullptr);
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(galv::DiagnosisTab).center());
    ASSERT_EQ(form->ActiveTab(), galv::DiagnosisTab);
    const int id = Column(form->Diagnoses().StatesGrid, 0).value(0).toInt();
    // Reads the stored text itself, so no date conversion can hide a shifted hour.
    const auto stored = [&] {
        QString s;
        form->PatData().Query("SELECT StateDate FROM States WHERE StateId = " + QString::number(id),
                              [&](TDISqlite3UniDirQuery& q) { s = q.AsQString(0); });
        return s;
    };
    // 02:30 is skipped on 30 March and occurs twice on 26 October; 10:00 is an ordinary time on
    // both days.
    for (const char* stamp : {"2025-03-30 02:30:00", "2025-03-30 10:00:00", "2025-10-26 02:30:00", "2025-10-26 10:00:00"}) {
        SCOPED_TRACE(stamp);
        form->PatData().Exec(QStringLiteral("UPDATE States SET StateDate = '%1' WHERE StateId = %2").arg(stamp).arg(id));
        // Looked up again by id in each pass, so it does not matter whether the changed date moved
        // the row.
        const int row = Column(form->Diagnoses().StatesGrid, 0).indexOf(QString::number(id));
        ASSERT_GE(row, 0);
        // The click after the UPDATE makes the page load the new date.
        clickRow(form->Diagnoses().StatesGrid, row);
        ASSERT_EQ(form->Diagnoses().GetSelectedStateId(), id);
        // Compared as text, so the displayed clock time counts: a skipped 02:30 shown as 03:30
        // would fail here.
        EXPECT_EQ(form->Diagnoses().StateDateEdit->dateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), QLatin1String(stamp));
        QTest::mouseClick(form->Diagnoses().EditStateButton, Qt::LeftButton);
        ASSERT_TRUE(form->Diagnoses().StateEditMode);
        // Saved without touching a field, so a difference in the stored date could only come from
        // loading and saving.
        QTest::mouseClick(form->Diagnoses().SaveStateButton, Qt::LeftButton);
        ASSERT_FALSE(form->Diagnoses().StateEditMode);
        EXPECT_EQ(stored(), QLatin1String(stamp));
    }
    EXPECT_TRUE(Messages().isEmpty()) << Messages().join('|').toStdString();
}
