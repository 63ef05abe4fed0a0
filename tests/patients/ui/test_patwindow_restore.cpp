// An edit on any tab survives what happens around it: keys in the grid, the window minimised
// and brought back from the taskbar. Save stores the typed value in the record whose edit began (or in
// one new record), Cancel stores nothing and shows the grid's current row; the commands stay those of
// the edit until then.
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "gui_keys.h"
#include "patients/ui/patwindow_fixture.h"

using namespace galv;
using namespace galvtest;

namespace {

// What the test needs of one editing tab: its grid, commands and the field it types into, and where
// the store keeps that field.
struct TEditTab {
    TPatGrid* grid;
    QPushButton *newButton, *editButton, *deleteButton, *saveButton, *cancelButton;
    QLineEdit* field;
    bool editing;
    QString table, idColumn, column, scope;  // scope: the SQL condition of the grid's records
};

class PatRestoreTest : public PatWindowTest {
protected:
    // The tab shown with the record of row 0 current; the grid holds at least two records.
    TEditTab Open(int tab) {
        // Each case on the demo file as it was made.
        form.reset();
        galv::MakeDemoPatientFile(dir.path());
        Shown();
        EXPECT_TRUE(ActivateWindowOf(form.get()));
        if (tab == galv::PatientsTab) ClickRow(form->Patients().PatientGrid, 0);
        if (tab != galv::PatientsTab) {
            ClickPerson(QStringLiteral("Žilková-Ďuricová"));  // three diagnoses, the first with two treatments
            EXPECT_TRUE(form->SwitchTab(galv::DiagnosisTab));
            ClickRow(form->Diagnoses().StatesGrid, 0);
        }
        if (tab == galv::TreatmentTab) {
            EXPECT_TRUE(form->SwitchTab(galv::TreatmentTab));
            ClickRow(form->Treatments().TreatmentGrid, 0);
        }
        return Tab(tab);
    }
    TEditTab Tab(int tab) const {
        if (tab == galv::PatientsTab) {
            TPatientsPage& p = form->Patients();
            return {p.PatientGrid,  p.NewButton,   p.ModifyButton, p.DeleteButton,        p.SaveButton,
                    p.CancelButton, p.SurnameEdit, p.Editing(),    QStringLiteral("PERSON"), QStringLiteral("PERSID"),
                    QStringLiteral("SURNAME"), QStringLiteral("1 = 1")};
        }
        if (tab == galv::DiagnosisTab) {
            TDiagnosisPage& d = form->Diagnoses();
            return {d.StatesGrid,
                    d.NewStateButton,
                    d.EditStateButton,
                    d.DeleteStateButton,
                    d.SaveStateButton,
                    d.CancelStateButton,
                    d.StateDescriptionEdit,
                    d.Editing(),
                    QStringLiteral("STATES"),
                    QStringLiteral("STATEID"),
                    QStringLiteral("STATECOMMENT"),
                    "PERSID = " + QString::number(form->SelectedPersonId())};
        }
        TTreatmentPage& t = form->Treatments();
        return {t.TreatmentGrid,
                t.NewTreatment,
                t.EditTreatment,
                t.DeleteTreatment,
                t.SaveTreatmentButton,
                t.CancelTreatment,
                t.DavkovanieEdit,
                t.Editing(),
                QStringLiteral("TREATMENTRESOURCES"),
                QStringLiteral("TREATRESID"),
                QStringLiteral("RESKEYWORDS"),
                "TREATRESID IN (SELECT TREATRESID FROM TREATMENTDETAIL WHERE TREATMENTID IN (SELECT TREATMENTID FROM "
                "TREATMENTS WHERE STATEID = " +
                    QString::number(form->SelectedStateId()) + "))"};
    }
    QString Stored(const TEditTab& t, int id) {
        QString v;
        form->PatData().Query("SELECT " + t.column + " FROM " + t.table + " WHERE " + t.idColumn + " = " + QString::number(id),
                              [&](TDISqlite3UniDirQuery& q) { v = q.AsQString(0); });
        return v;
    }
    int Count(const TEditTab& t, const QString& where) {
        int n = 0;
        form->PatData().Query("SELECT COUNT(*) FROM " + t.table + " WHERE " + t.scope + " AND " + where,
                              [&](TDISqlite3UniDirQuery& q) { n = q.AsInteger(0); });
        return n;
    }
    // The commands of an edit: Save and Cancel, nothing else.
    static void ExpectEditCommands(const TEditTab& t, const char* when) {
        SCOPED_TRACE(when);
        EXPECT_TRUE(t.saveButton->isEnabled());
        EXPECT_TRUE(t.cancelButton->isEnabled());
        EXPECT_FALSE(t.newButton->isEnabled());
        EXPECT_FALSE(t.editButton->isEnabled());
        EXPECT_FALSE(t.deleteButton->isEnabled());
    }
};

}  // namespace

TEST_F(PatRestoreTest, AnEditSurvivesAMinimiseAndRestoreOnEveryTab) {
    struct Case {
        const char* name;
        int tab;
        bool newRecord;
        bool save;
    };
    const Case cases[] = {
        {"person, modify, save", galv::PatientsTab, false, true},
        {"person, new, save", galv::PatientsTab, true, true},
        {"person, modify, cancel", galv::PatientsTab, false, false},
        {"diagnosis, edit, save", galv::DiagnosisTab, false, true},
        {"diagnosis, new, save", galv::DiagnosisTab, true, true},
        {"diagnosis, edit, cancel", galv::DiagnosisTab, false, false},
        {"treatment, edit, save", galv::TreatmentTab, false, true},
        {"treatment, new, save", galv::TreatmentTab, true, true},
        {"treatment, new, cancel", galv::TreatmentTab, true, false},
    };
    const QString typed = QStringLiteral("Zadane pocas upravy");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        prompt.Clear();
        TEditTab t = Open(c.tab);
        ASSERT_GE(t.grid->Model()->rowCount(), 2) << "the grid can move";
        const int edited = t.grid->SelectedId();
        const int other = t.grid->CellNumber(1, t.grid->IdColumn());
        const QString otherBefore = Stored(t, other), editedBefore = Stored(t, edited);
        const int records = Count(t, "1 = 1");

        // A person's edit keeps its row in the grid; the other grids move with the keys.
        const int keptRow = c.tab == galv::PatientsTab ? t.grid->CurrentRow() : 1;
        Press(c.newRecord ? t.newButton : t.editButton);
        TypeKeys(ClickAndSelectAll(t.field), typed);
        // The keys move the grid to the next record, while the edit goes on.
        ClickRow(t.grid, 0);
        KeyClick(t.grid, Qt::Key_Down);
        Drain();
        ASSERT_EQ(t.grid->CurrentRow(), keptRow);

        form->showMinimized();
        Drain();
        ExpectEditCommands(t, "minimised");
        form->showNormal();
        Drain();
        ASSERT_FALSE(form->isMinimized());
        t = Tab(c.tab);
        EXPECT_TRUE(t.editing) << "still editing after the restore";
        EXPECT_EQ(t.field->text(), typed) << "the typed value stays in its field";
        EXPECT_EQ(t.grid->CurrentRow(), keptRow) << "the grid stays where the edit left it";
        ExpectEditCommands(t, "restored");

        Press(c.save ? t.saveButton : t.cancelButton);
        t = Tab(c.tab);
        EXPECT_FALSE(t.editing);
        EXPECT_EQ(Stored(t, other), otherBefore) << "the record the grid moved to is untouched";
        if (c.save && c.newRecord) {
            EXPECT_EQ(Count(t, "1 = 1"), records + 1);
            EXPECT_EQ(Count(t, t.column + " = " + TPatData::Quote(typed)), 1) << "one new record with the typed value";
            EXPECT_EQ(Stored(t, edited), editedBefore);
        } else if (c.save) {
            EXPECT_EQ(Count(t, "1 = 1"), records);
            EXPECT_EQ(Stored(t, edited), typed) << "stored in the record whose edit began";
        } else {
            EXPECT_EQ(Count(t, "1 = 1"), records);
            EXPECT_EQ(Stored(t, edited), editedBefore);
            EXPECT_EQ(t.field->text(), Stored(t, t.grid->SelectedId())) << "Cancel shows the grid's current row";
            EXPECT_EQ(t.grid->CurrentRow(), keptRow);
        }
        EXPECT_TRUE(Messages().isEmpty()) << Messages().join('|').toStdString();
        form.reset();
        Drain();
    }
}
