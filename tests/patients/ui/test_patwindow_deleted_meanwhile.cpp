// Another running program on the same patient file deletes the record this window edits (or the
// record it belongs to): the save tells the user that the record is gone, writes nothing, ends the
// edit, and the window shows the store as it is now, on the nearest tab whose record is still there.
#include <QTabBar>
#include <QTextEdit>

#include <functional>

#include "gui_keys.h"
#include "patients/ui/patwindow_fixture.h"

using namespace galv;
using namespace galvtest;

namespace {

// The grids are checked against a second store on the same file, so what the window shows is
// compared with what is really stored and not with the window's own copy.
class PatDeletedMeanwhileTest : public PatWindowTest {
protected:
    // An ASSERT in here leaves only this function, not the test that calls it. The test therefore
    // checks for itself that an edit has begun.
    void ClickTab(int tab) {
        auto* tabs = form->findChild<QTabBar*>();
        ASSERT_NE(tabs, nullptr);
        ClickAt(tabs, tabs->tabRect(tab).center());
        ASSERT_EQ(form->ActiveTab(), tab);
    }
    // The ids a grid lists, and those the store lists for it now, as the other program reads them.
    static QStringList Ids(const QTableView* grid, int col) {
        QStringList out;
        // Blank cells are skipped, so a grid that shows an empty row still equals a store list
        // without rows.
        for (const QString& id : Column(grid, col))
            if (!id.isEmpty()) out << id;
        // Both overloads sort the ids as text ("10" comes before "9"), so the comparison is about
        // which records are listed and not about the grid's order.
        out.sort();
        return out;
    }
    static QStringList Ids(const TPatGridContent& g, int col) {
        QStringList out;
        for (const QStringList& row : g.Rows) out << row.value(col);
        out.sort();
        return out;
    }
    // Rows of every table, as the other program counts them.
    static QStringList Counts(TPatData& store) {
        QStringList out;
        // One entry per table, such as "Person 5". Detail, resource and text tables are counted
        // too, so a row added there without its main record also shows.
        for (const char* t : {"Person", "States", "StatesDetail", "StateResources", "StateTexts", "Treatments",
                              "TreatmentDetail", "TreatmentResources", "TreatmentRemedy", "TreatmentTexts"})
            store.Query(QStringLiteral("SELECT COUNT(*) FROM ") + t,
                        [&](TDISqlite3UniDirQuery& q) { out << QString::fromLatin1(t) + ' ' + q.AsQString(0); });
        return out;
    }
};

}  // namespace

TEST_F(PatDeletedMeanwhileTest, ASaveIntoARecordTheOtherProgramDeletedIsRefusedAndTheWindowShowsTheStore) {
    struct Editing {
        int person = -1, state = -1, treatment = -1;
    };
    using Edit = std::function<void()>;
    using Delete = std::function<void(TPatData& other, const Editing& shown)>;
    // The edits reach the form through this when they run, not when they are made here: each case
    // builds a new form, and a pointer taken now would dangle.
    const Edit editPerson = [this] {
        Press(form->Patients().ModifyButton);
        TypeOver(form->Patients().NameEdit, QStringLiteral("Upravené"));
    };
    const auto diagnosis = [this](bool fresh) {
        // fresh is captured by value because the edit runs long after this call has returned.
        return Edit([this, fresh] {
            ClickTab(DiagnosisTab);
            ClickRow(form->Diagnoses().StatesGrid, 0);
            Press(fresh ? form->Diagnoses().NewStateButton : form->Diagnoses().EditStateButton);
            ClickInto(form->Diagnoses().StateRichEdit);
            TypeKeys(form->Diagnoses().StateRichEdit, QStringLiteral("text z A"));
        });
    };
    const auto treatment = [this](bool fresh) {
        return Edit([this, fresh] {
            ClickTab(DiagnosisTab);
            // The diagnosis is chosen before the tab changes, since the treatments listed there
            // are those of the selected diagnosis.
            ClickRow(form->Diagnoses().StatesGrid, 0);
            ClickTab(TreatmentTab);
            ClickRow(form->Treatments().TreatmentGrid, 0);
            Press(fresh ? form->Treatments().NewTreatment : form->Treatments().EditTreatment);
            TypeOver(form->Treatments().DavkovanieEdit, QStringLiteral("večer"));
            ClickInto(form->Treatments().TreatmentRichEdit);
            TypeKeys(form->Treatments().TreatmentRichEdit, QStringLiteral("poznámky z A"));
        });
    };
    const Delete person = [](TPatData& other, const Editing& shown) { other.DeletePerson(shown.person); };
    const Delete state = [](TPatData& other, const Editing& shown) {
        // Both deletes share one transaction, so the window's connection sees the diagnosis and
        // its treatments go together or not at all.
        TPatData::TTransaction t(other);
        other.DeleteStateTreatments(QString::number(shown.state));
        other.DeleteState(QString::number(shown.person), QString::number(shown.state));
        t.Commit();
    };
    const Delete treatmentOnly = [](TPatData& other, const Editing& shown) {
        other.DeleteTreatment(QString::number(shown.treatment));
    };
    struct Case {
        const char* name;
        Edit edit;
        // A plain function pointer is enough because the savers capture nothing; they take the
        // form as an argument and so find the current form's button.
        QAbstractButton* (*save)(TPatManForm&);
        Delete meanwhile;
        int tabAfter;
    };
    const auto savePerson = [](TPatManForm& f) -> QAbstractButton* { return f.Patients().SaveButton; };
    const auto saveState = [](TPatManForm& f) -> QAbstractButton* { return f.Diagnoses().SaveStateButton; };
    const auto saveTreatment = [](TPatManForm& f) -> QAbstractButton* { return f.Treatments().SaveTreatmentButton; };
    // The last column follows from what is left. With a new treatment and its diagnosis deleted,
    // the edit starts on the treatment tab, but only the person remains, so the window ends on
    // DiagnosisTab.
    const Case cases[] = {
        {"person edited, person deleted", editPerson, savePerson, person, PatientsTab},
        {"diagnosis edited, person deleted", diagnosis(false), saveState, person, PatientsTab},
        {"new diagnosis, person deleted", diagnosis(true), saveState, person, PatientsTab},
        {"diagnosis edited, diagnosis deleted", diagnosis(false), saveState, state, DiagnosisTab},
        {"new treatment, diagnosis deleted", treatment(true), saveTreatment, state, DiagnosisTab},
        {"treatment edited, person deleted", treatment(false), saveTreatment, person, PatientsTab},
        {"treatment edited, treatment deleted", treatment(false), saveTreatment, treatmentOnly, TreatmentTab},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The old window goes before the demo file is made anew, so it does not hold the file and
        // each case starts from the same records.
        form.reset();
        MakeDemoPatientFile(dir.path());
        Shown();
        TPatData other;
        other.SetAppFolder(dir.path());
        other.Open(form->PatData().FileName());
        ClickPerson(QString::fromUtf8("Čierny"));
        c.edit();
        // Without this, an edit that never began would also satisfy the later check that no edit
        // is open.
        ASSERT_TRUE(form->Patients().Editing() || form->Diagnoses().Editing() || form->Treatments().Editing());
        // The ids are read before the save, which may move the selection once the record is gone.
        Editing shown;
        shown.person = form->SelectedPersonId();
        shown.state = form->SelectedStateId();
        shown.treatment = form->Treatments().GetSelectedTreatmentId();
        c.meanwhile(other, shown);
        // Counted after the delete, so the rows it removed are not taken for a change made by the
        // save.
        const QStringList stored = Counts(other);
        prompt.Clear();
        Press(c.save(*form));
        // The whole list is compared: exactly one message, with no further question or error
        // beside it.
        EXPECT_EQ(Messages(), QStringList{Msg(MsgId::PatRecordGone)});
        EXPECT_EQ(Counts(other), stored) << "nothing written";
        EXPECT_FALSE(form->Patients().Editing() || form->Diagnoses().Editing() || form->Treatments().Editing());
        EXPECT_FALSE(c.save(*form)->isEnabled());
        ASSERT_EQ(form->ActiveTab(), c.tabAfter);
        // The tab shows what the store holds now.
        const int personNow = form->SelectedPersonId();
        // Each tab has its own proof: the grid equals the store, the deleted record is not listed
        // and the fields are read-only again.
        switch (c.tabAfter) {
            case PatientsTab:
                EXPECT_EQ(Ids(form->Patients().PatientGrid, 0), Ids(other.FillPersonGrid(), 0));
                EXPECT_FALSE(Column(form->Patients().PatientGrid, 1).contains(QString::fromUtf8("Čierny")));
                // Another person may be current now, so the expected surname is looked up by the
                // id selected after the save.
                EXPECT_EQ(form->Patients().SurnameEdit->text(), other.ShowPerson(personNow).Person.Surname);
                EXPECT_TRUE(form->Patients().NameEdit->isReadOnly());
                break;
            case DiagnosisTab:
                EXPECT_EQ(personNow, shown.person);
                EXPECT_EQ(Ids(form->Diagnoses().StatesGrid, 0), Ids(other.FillStatesGrid(shown.person), 0));
                EXPECT_FALSE(Ids(form->Diagnoses().StatesGrid, 0).contains(QString::number(shown.state)));
                EXPECT_TRUE(form->Diagnoses().StateRichEdit->isReadOnly());
                break;
            case TreatmentTab:
                EXPECT_EQ(form->SelectedStateId(), shown.state);
                // Column 1 is the id that ShowTreatment takes; column 0 holds TREATMENTID, which
                // can differ from it.
                EXPECT_EQ(Ids(form->Treatments().TreatmentGrid, 1), Ids(other.FillTreatmentGrid(shown.state), 1));
                EXPECT_FALSE(Ids(form->Treatments().TreatmentGrid, 1).contains(QString::number(shown.treatment)));
                // The dosage typed before the save must not linger in the field.
                EXPECT_NE(form->Treatments().DavkovanieEdit->text(), QStringLiteral("večer"));
                EXPECT_TRUE(form->Treatments().TreatmentRichEdit->isReadOnly());
                break;
        }
    }
}
