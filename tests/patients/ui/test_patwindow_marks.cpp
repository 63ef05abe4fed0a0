// A search hit opened in the patient window: every control holding the hit is marked and blinks, an
// object holding it is selected in the object list, and entering a marked text removes only its mark.
#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <QTextEdit>

#include "patients/ui/patwindow_fixture.h"

using namespace galv;
using namespace galvtest;

namespace {
// Case-sensitive, as a plain substring: the 1-based position of the first occurrence.
TMatchMarks::TMatchCondition Contains(const QString& word) {
    // `indexOf` gives -1 for an absent word, so the added 1 turns "not found" into 0 and a hit at
    // the very start into 1. The word is captured by value, so the condition stays valid after
    // this function's argument is gone.
    return [word](const QString& text) { return int(text.indexOf(word)) + 1; };
}

class PatMarksTest : public PatWindowTest {
protected:
    // Reads the id from column 0 of the surname's row in the patient grid, so the window must be
    // shown first; -1 when no row has that surname.
    int PersonId(const QString& surname) {
        const int r = RowOfSurname(surname);
        return r < 0 ? -1 : form->Patients().PatientGrid->CellNumber(r, 0);
    }
    // The id of a person's diagnosis by its description.
    int StateId(int persId, const QString& description) {
        // The description is compared whole, in column 3, and the id comes from column 0 of the
        // same row; the first match wins.
        for (const QStringList& row : form->PatData().FillStatesGrid(persId).Rows)
            if (row.value(3) == description) return row.value(0).toInt();
        return -1;
    }
};
}  // namespace

TEST_F(PatMarksTest, ATreatmentHitMarksItsFieldsAndListsWhereTheWordStands) {
    Shown();
    const int person = PersonId(QStringLiteral("D'Angelo"));
    const int state = StateId(person, QString::fromUtf8("Senná nádcha"));
    int euphrasia = -1;
    // There is no break, so the last remedy starting with "Euphrasia" would win if the diagnosis
    // had several.
    for (const QStringList& row : form->PatData().FillTreatmentGrid(state).Rows)
        if (row.value(4).startsWith(QStringLiteral("Euphrasia"))) euphrasia = row.value(0).toInt();
    // -1 is what the diagnosis tests pass for "no treatment", so a missing row has to stop the
    // test here.
    ASSERT_GE(euphrasia, 0);
    TTreatmentPage& t = form->Treatments();
    struct Case {
        const char* word;
        QWidget* marked;
    };
    // Case matters for the choice of words: "D" does not match the "d" in "3x denne", so that
    // dosage field must stay unmarked in the third case.
    const Case cases[] = {
        {"Homeopatikum", t.TypLiekuComboBox}, {"Euphrasia", t.NazovLiekuComboBox}, {"D", t.TypPotencieComboBox},
        {"12", t.PotenciaEdit},                {"3x denne", t.DavkovanieEdit},     {"Sledovať", t.TreatmentRichEdit},
    };
    const QList<QWidget*> all = {t.TypLiekuComboBox, t.NazovLiekuComboBox, t.TypPotencieComboBox,
                                 t.PotenciaEdit,     t.DavkovanieEdit,     t.TreatmentRichEdit};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        form->GotoSearchResult(person, state, Contains(QString::fromUtf8(c.word)), euphrasia, -1);
        ASSERT_EQ(form->ActiveTab(), galv::TreatmentTab);
        // Comparing the two booleans checks both directions: the expected control is marked and
        // the other five are not, marks left from the previous round included.
        for (QWidget* w : all) EXPECT_EQ(TMatchMarks::MarkOf(w) > 0, w == c.marked) << w->objectName().toStdString();
        // Red at once: an edit's or a list's face, a text's background.
        const QPalette::ColorRole face = qobject_cast<QComboBox*>(c.marked) ? QPalette::Button : QPalette::Base;
        EXPECT_EQ(c.marked->palette().color(face), QColor(0xFF, 0, 0));
        EXPECT_TRUE(form->Marks().Timer1->isActive());
        // Leaving the tab makes the next round's `ActiveTab` check meaningful, since the jump has
        // to switch to the treatments again.
        ASSERT_TRUE(form->SwitchTab(galv::PatientsTab));
    }
}

TEST_F(PatMarksTest, ADiagnosisHitInAnObjectSelectsItAndTheListBlinks) {
    Shown();
    const int person = PersonId(QString::fromUtf8("Kováčová"));
    const int state = StateId(person, QString::fromUtf8("Migréna"));
    int laboratory = -1;
    for (const TObjectNodeRec& n : form->PatData().StateObjects(state))
        if (n.Description == QString::fromUtf8("Laboratórium")) laboratory = n.StateResId;
    ASSERT_GE(laboratory, 0);
    TDiagnosisPage& d = form->Diagnoses();
    // The last argument names the object holding the hit, the one before it the treatment; -1
    // stands for none.
    form->GotoSearchResult(person, state, Contains(QStringLiteral("ráno")), -1, laboratory);
    ASSERT_EQ(form->ActiveTab(), galv::DiagnosisTab);
    ASSERT_NE(d.ObjectTree->Focused(), nullptr);
    EXPECT_EQ(d.ObjectTree->Focused()->StateResId, laboratory);
    EXPECT_EQ(TMatchMarks::MarkOf(d.ObjectTree), 1);
    EXPECT_EQ(d.ObjectTree->palette().color(QPalette::Base), QColor(0xFF, 0, 0));
    EXPECT_GT(TMatchMarks::MarkOf(d.StateRichEdit), 0) << "the diagnosis text holds the word too";
    // `StateId` found this diagnosis by the exact description "Migréna", which does not contain
    // "ráno".
    EXPECT_EQ(TMatchMarks::MarkOf(d.StateDescriptionEdit), 0);

    // A hit in the diagnosis itself leaves the list alone.
    ASSERT_TRUE(form->SwitchTab(galv::PatientsTab));
    form->GotoSearchResult(person, state, Contains(QString::fromUtf8("Migréna")), -1, -1);
    EXPECT_EQ(TMatchMarks::MarkOf(d.ObjectTree), 0);
    EXPECT_EQ(d.ObjectTree->palette().color(QPalette::Base), QColor(Qt::white));
    // The description is the searched word itself: found at index 0, so the condition returns 1.
    EXPECT_EQ(TMatchMarks::MarkOf(d.StateDescriptionEdit), 1);
}

// Entering the marked text removes its mark alone: the description blinks on and fades as before.
TEST_F(PatMarksTest, EnteringAMarkedTextClearsOnlyItsMark) {
    Shown();
    // A widget reports `hasFocus` only in the active window, so the focus check below depends on
    // this.
    ASSERT_TRUE(galvtest::ActivateWindowOf(form.get()));
    const int person = PersonId(QString::fromUtf8("Kováčová"));
    const int state = StateId(person, QString::fromUtf8("Migréna"));
    TDiagnosisPage& d = form->Diagnoses();
    form->GotoSearchResult(person, state, Contains(QString::fromUtf8("Migréna")), -1, -1);
    // Both marks must exist before the click, or the later 0 would prove nothing.
    ASSERT_GT(TMatchMarks::MarkOf(d.StateRichEdit), 0);
    ASSERT_EQ(TMatchMarks::MarkOf(d.StateDescriptionEdit), 1);
    // A `QTextEdit` receives its mouse events through its viewport, so the click goes there.
    QTest::mouseClick(d.StateRichEdit->viewport(), Qt::LeftButton);
    ASSERT_TRUE(d.StateRichEdit->hasFocus());
    EXPECT_EQ(TMatchMarks::MarkOf(d.StateRichEdit), 0);
    EXPECT_EQ(d.StateRichEdit->palette().color(QPalette::Base), QColor(Qt::white));
    EXPECT_EQ(TMatchMarks::MarkOf(d.StateDescriptionEdit), 1);
    EXPECT_TRUE(form->Marks().Timer1->isActive());
    // One blink step is run by hand, so the colours are checked without waiting for the timer.
    form->Marks().Timer1Timer();
    EXPECT_EQ(d.StateDescriptionEdit->palette().color(QPalette::Base), form->Marks().MatchColors[4]);
    // The step must recolour only controls still marked, so the entered text stays white.
    EXPECT_EQ(d.StateRichEdit->palette().color(QPalette::Base), QColor(Qt::white));
}
