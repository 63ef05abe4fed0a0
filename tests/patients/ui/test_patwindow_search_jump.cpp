// A search hit chosen while a tab edits: the unsaved-edits question comes before anything moves, then
// the window shows the hit (after Yes or No) or stays with the edit (after Cancel or a refused save).
// During a person's edit the patients grid keeps the edited person's row. Driven through the search
// window with real clicks and keys.
#include <QTreeWidget>

#include "patients/core/patsearch_types.h"
#include "patients/ui/exportdataform.h"
#include "patients/ui/patient_exchange_wiring.h"
#include "patients/ui/patwindow_fixture.h"
#include "patients/ui/searchpmsform.h"

using namespace galv;
using namespace galvtest;

namespace {

// Drives the patients window and the search window together with simulated clicks and keys, and
// checks what a chosen search hit or a grid move does to an edit in progress. Wire connects the
// search and export forms to the window the fixture has shown, so Shown has to come first. Search
// then fills the results tree, FindHit picks an item from it, and a double click on that item
// starts the jump. The outcome is read back from the pages, the store, the recorded messages and
// the match marks. An answer to the unsaved-edits question has to be set before the double click
// that raises it.
class PatSearchJumpTest : public PatWindowTest {
protected:
    // Dereferences form, so the window must exist. A repeated call replaces both forms, which lets
    // each pass of a loop start with a new search window.
    void Wire() {
        exportForm = std::make_unique<TExportDataForm>();
        searchForm = std::make_unique<TSearchPMSForm>();
        WirePatientExchange(*form, *exportForm, *searchForm);
    }
    // The window goes before the two forms it was wired to. Left to the destructors the order
    // would be reversed, since members of this class are destroyed before the inherited form.
    void TearDown() override {
        form.reset();
        searchForm.reset();
        exportForm.reset();
        PatWindowTest::TearDown();
    }
    // Looks the surname up among the grid's rows and reads the id from column 0; -1 when no row
    // has that surname.
    int PersonId(const QString& surname) const {
        const int r = RowOfSurname(surname);
        return r < 0 ? -1 : form->Patients().PatientGrid->CellNumber(r, 0);
    }
    // The word searched in every patient's records from the search window, as the user types it.
    void Search(const QString& word) {
        ClickInto(searchForm->SearchEdit);
        // Selects what an earlier search left in the field, so the typed word replaces it instead
        // of being added to it.
        KeyClick(searchForm->SearchEdit, Qt::Key_A, Qt::ControlModifier);
        TypeKeys(searchForm->SearchEdit, word);
        // Return starts the search. Callers look for the hit straight afterwards, so they count on
        // the tree being filled by then.
        KeyClick(searchForm->SearchEdit, Qt::Key_Return);
    }
    // The hit of a kind that belongs to a person; its tree item through index.
    TSearchResultRec FindHit(TSearchResultRec::TKind kind, int persId, QModelIndex& index) const {
        // Takes the first match in tree order. Without a match it returns a default record and
        // leaves index alone, so callers pass a new QModelIndex and test isValid.
        QTreeWidget* tree = searchForm->ResultsTree;
        for (int i = 0; i < tree->topLevelItemCount(); ++i) {
            // An item carries the position of its record in Outcome().Results under Qt::UserRole;
            // the row in the tree is not used as that position.
            const size_t at = size_t(tree->topLevelItem(i)->data(0, Qt::UserRole).toInt());
            const TSearchResultRec& r = searchForm->Outcome().Results.at(at);
            if (r.Kind == kind && r.PersId == persId) {
                index = tree->model()->index(i, 0);
                return r;
            }
        }
        return {};
    }
    // Both are null until Wire creates them, and they have to outlive form once it is wired to
    // them.
    std::unique_ptr<TExportDataForm> exportForm;
    std::unique_ptr<TSearchPMSForm> searchForm;
};

// What a row of the grid's current record shows in its first cell (the treatment grid: TreatmentId).
int CurrentFirstCell(const TPatGrid* grid) { return grid->CellNumber(grid->CurrentRow(), 0); }

}  // namespace

// Runs 30 combinations: three tabs by three answers by three hits make 27, and the refused save
// adds three on the patients tab. A failed ASSERT leaves the whole test, so the combinations after
// it do not run.
TEST_F(PatSearchJumpTest, TheGuardComesBeforeTheJumpWhicheverTabEditsAndWhateverTheHit) {
    // RefusedSave also answers Yes to the question; it differs in that the surname is emptied
    // first, which makes the save fail.
    enum TAnswer { Yes, No, Cancel, RefusedSave };
    struct Hit {
        const char* name;
        TSearchResultRec::TKind kind;
        const char* word;
    };
    // Each word has to give a hit of its kind for Kováčová in the demo data, or the case stops at
    // "no such hit".
    const Hit hits[] = {{"person hit", TSearchResultRec::Person, "Obchodn"},
                        {"diagnosis hit", TSearchResultRec::Diagnosis, "stabilizovan"},
                        {"treatment hit", TSearchResultRec::Treatment, "Belladonna"}};
    struct Answer {
        const char* name;
        TAnswer answer;
    };
    const Answer answers[] = {{"Áno", Yes}, {"Nie", No}, {"Zrušiť", Cancel}, {"Áno with no surname", RefusedSave}};
    const QString edited = QStringLiteral("Zmenené");
    // The edit belongs to the first person and the hit to the second, so a jump shows as a change
    // of person and a blocked jump as none.
    const QString cierny = QString::fromUtf8("Čierny"), kovacova = QString::fromUtf8("Kováčová");

    for (const int tab : {int(PatientsTab), int(DiagnosisTab), int(TreatmentTab)})
        for (const Answer& a : answers) {
            // Only a person's edit has a surname to leave empty.
            if (a.answer == RefusedSave && tab != PatientsTab) continue;
            for (const Hit& h : hits) {
                SCOPED_TRACE(std::string("editing tab ") + std::to_string(tab) + ", " + a.name + ", " + h.name);
                Shown();
                Wire();
                ClickPerson(cierny);
                const int cId = PersonId(cierny), kId = PersonId(kovacova);
                TPatientsPage& p = form->Patients();
                TDiagnosisPage& d = form->Diagnoses();
                TTreatmentPage& t = form->Treatments();

                // The edit, and the text it changes as the store holds it.
                QLineEdit* field = nullptr;
                // Reads the store rather than the field, which is how a saved text is told from
                // one merely typed. It looks up the edited record by id, so it still works after
                // the window has moved to another person.
                std::function<QString()> stored;
                QPushButton* search = nullptr;
                if (tab == PatientsTab) {
                    Press(p.ModifyButton);
                    field = p.CommentEdit;
                    stored = [&] { return form->PatData().ShowPerson(cId).Person.Comment; };
                    search = p.SearchButton;
                } else {
                    Press(p.DiagnosisButton);
                    ASSERT_EQ(form->ActiveTab(), DiagnosisTab);
                    ClickItem(d.StatesGrid, d.StatesGrid->model()->index(0, 1));  // "Nespavosť", with a treatment
                    const int state = form->SelectedStateId();
                    if (tab == DiagnosisTab) {
                        Press(d.EditStateButton);
                        field = d.StateDescriptionEdit;
                        // state is captured by value because it goes out of scope before stored is
                        // called; the rest outlives the calls and is captured by reference.
                        stored = [&, state] {
                            return form->PatData().ShowState(cId, QString::number(state), {}).State.Comment;
                        };
                        search = d.SearchDiagnosisButton;
                    } else {
                        Press(d.TreatmentButton);
                        ASSERT_EQ(form->ActiveTab(), TreatmentTab);
                        // Without a current treatment there would be nothing to edit, and the
                        // lookup in stored would have no record to read.
                        ASSERT_GE(t.GetSelectedTreatmentId(), 0);
                        const int treatment = t.GetSelectedTreatmentId();
                        Press(t.EditTreatment);
                        field = t.DavkovanieEdit;
                        stored = [&, treatment] { return form->PatData().ShowTreatment(treatment).Dosage; };
                        search = t.SearchTreatment;
                    }
                }
                // Taken before typing, as the value the store must still hold after Nie, Zrušiť or
                // a refused save.
                const QString before = stored();
                TypeOver(field, edited);
                // Empties the surname within the same edit, after the comment was changed, so the
                // refused save has a pending text that must survive.
                if (a.answer == RefusedSave) {
                    ClickInto(p.SurnameEdit);
                    KeyClick(p.SurnameEdit, Qt::Key_A, Qt::ControlModifier);
                    KeyClick(p.SurnameEdit, Qt::Key_Delete);
                }
                // Noted before the search opens, to show later that a blocked jump left the rows
                // of the other grids alone.
                const int stateBefore = form->SelectedStateId();
                const int treatmentBefore = CurrentFirstCell(t.TreatmentGrid);

                Press(search);
                Drain();
                ASSERT_TRUE(searchForm->isVisible());
                Search(QString::fromUtf8(h.word));
                QModelIndex item;
                const TSearchResultRec hit = FindHit(h.kind, kId, item);
                ASSERT_TRUE(item.isValid()) << "no such hit";
                // Cleared only now, so the messages counted below are those the double click
                // causes. The answer has to be ready beforehand because the question comes up
                // during that double click.
                prompt.Clear();
                prompt.Answer(a.answer == Yes || a.answer == RefusedSave ? TPromptAnswer::Yes
                              : a.answer == No                           ? TPromptAnswer::No
                                                                         : TPromptAnswer::Cancel);
                ActivateWindowOf(searchForm->ResultsTree);
                DoubleClickIndex(searchForm->ResultsTree, item);
                Drain();

                // value(0) gives an empty string when no message came, so a missing question fails
                // the comparison instead of reading past the end.
                EXPECT_EQ(Messages().value(0), Msg(MsgId::PmAskSaveEdits)) << "the question comes first";
                if (a.answer == Yes || a.answer == No) {
                    EXPECT_EQ(Messages().size(), 1) << Messages().join(" | ").toStdString();
                    EXPECT_FALSE(p.PersonEditMode || d.StateEditMode || t.TreatmentEditMode);
                    // After Áno the store holds "Zmenené"; after Nie it holds the text read into
                    // before.
                    EXPECT_EQ(stored(), a.answer == Yes ? edited : before) << "saved after Áno, dropped after Nie";
                    EXPECT_EQ(form->SelectedPersonId(), kId);
                    EXPECT_EQ(p.SurnameEdit->text(), kovacova);
                    // Compares the page with the store, which shows that the fields were loaded
                    // for the hit's person and not only that the selection moved.
                    EXPECT_EQ(p.CommentEdit->text(), form->PatData().ShowPerson(kId).Person.Comment);
                    EXPECT_TRUE(form->windowTitle().contains(kovacova)) << form->windowTitle().toStdString();
                    // The checks go as deep as the hit: a person hit ends here, a diagnosis hit
                    // after its state, and a treatment hit runs through to the end.
                    if (h.kind == TSearchResultRec::Person) {
                        EXPECT_EQ(form->ActiveTab(), PatientsTab);
                        EXPECT_GT(TMatchMarks::MarkOf(p.UlicaTrvEdit), 0) << "the street holds the word";
                        EXPECT_EQ(TMatchMarks::MarkOf(p.CommentEdit), 0);
                        continue;
                    }
                    EXPECT_EQ(form->SelectedStateId(), hit.StateId);
                    EXPECT_EQ(d.StateDescriptionEdit->text(),
                              form->PatData().ShowState(kId, QString::number(hit.StateId), {}).State.Comment);
                    if (h.kind == TSearchResultRec::Diagnosis) {
                        EXPECT_EQ(form->ActiveTab(), DiagnosisTab);
                        EXPECT_GT(TMatchMarks::MarkOf(d.StateDescriptionEdit), 0);
                        continue;
                    }
                    EXPECT_EQ(form->ActiveTab(), TreatmentTab);
                    // A treatment hit carries two ids: the grid's first cell is compared with
                    // TreatmentId, while the dosage is looked up by TreatResId. Swapping them
                    // would compare different records.
                    EXPECT_EQ(CurrentFirstCell(t.TreatmentGrid), hit.TreatmentId);
                    EXPECT_EQ(t.DavkovanieEdit->text(), form->PatData().ShowTreatment(hit.TreatResId).Dosage);
                    EXPECT_GT(TMatchMarks::MarkOf(t.NazovLiekuComboBox), 0);
                } else {
                    // Nothing moves: the edit, its tab, its fields, the caption and the grids' rows stay.
                    if (a.answer == RefusedSave) {
                        // The whole list is compared, so the order counts too: first the question,
                        // then the refusal for the missing surname.
                        EXPECT_EQ(Messages(), (QStringList{Msg(MsgId::PmAskSaveEdits), Msg(MsgId::PmSurnameRequired)}));
                    } else {
                        EXPECT_EQ(Messages().size(), 1);
                    }
                    EXPECT_EQ(form->ActiveTab(), tab);
                    EXPECT_TRUE(tab == PatientsTab ? p.PersonEditMode : tab == DiagnosisTab ? d.StateEditMode : t.TreatmentEditMode);
                    EXPECT_EQ(field->text(), edited);
                    // Holds for the refused save as well: although the answer was Yes, the changed
                    // comment must not reach the store without the surname.
                    EXPECT_EQ(stored(), before);
                    EXPECT_EQ(form->SelectedPersonId(), cId);
                    EXPECT_TRUE(form->windowTitle().contains(cierny)) << form->windowTitle().toStdString();
                    // A field the edit did not touch; it would show the other person's number if
                    // the page had been reloaded for the hit.
                    EXPECT_EQ(p.RodneDBEdit->text(), form->PatData().ShowPerson(cId).Person.NumId);
                    EXPECT_EQ(form->SelectedStateId(), stateBefore);
                    EXPECT_EQ(CurrentFirstCell(t.TreatmentGrid), treatmentBefore);
                    // The street is the field a successful person hit marks, so a mark here would
                    // mean the jump had begun despite the answer.
                    for (QWidget* w : {static_cast<QWidget*>(p.NameEdit), static_cast<QWidget*>(p.UlicaTrvEdit)})
                        EXPECT_EQ(TMatchMarks::MarkOf(w), 0) << "no field of the edit is marked";
                }
            }
        }
}

// During a person's edit a click or a key in the patients grid leaves the row with the edit: the
// edited person's row, or for a new one the row that was current before; Zrušiť shows that person.
TEST_F(PatSearchJumpTest, APersonsEditKeepsItsRowInTheGrid) {
    struct Case {
        const char* name;
        bool newPerson;
        bool byKey;  // Down in the grid rather than a click on another row
    };
    const Case cases[] = {{"Oprava, a click", false, false},
                          {"Oprava, the Down key", false, true},
                          {"Nový, a click", true, false},
                          {"Nový, the Down key", true, true}};
    const QString cierny = QString::fromUtf8("Čierny");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Shown();
        TPatientsPage& p = form->Patients();
        TPatGrid* grid = p.PatientGrid;
        ClickPerson(cierny);
        const int row = RowOfSurname(cierny);
        const int id = form->SelectedPersonId();
        // On the last row the Down key could not move anyway, and the case would pass without
        // proving anything.
        ASSERT_LT(row, grid->model()->rowCount() - 1) << "a row below to move to";
        Press(c.newPerson ? p.NewButton : p.ModifyButton);
        TypeOver(p.NameEdit, QStringLiteral("Rozpísané"));
        if (c.byKey) {
            // Brings the key focus from the name field to the grid; otherwise Down would go to the
            // field.
            ClickInto(grid);
            KeyClick(grid, Qt::Key_Down);
        } else {
            // Picks a row other than the edited one: row 0 leads to a click on row 1, and any
            // other row, say 3, to a click on row 0.
            ClickItem(grid, grid->model()->index(row == 0 ? 1 : 0, 1));
        }
        // Lets pending events run first, so a row change that arrives late is caught by the checks
        // below.
        Drain();
        EXPECT_EQ(form->SelectedPersonId(), id);
        // The highlight is checked apart from the selected id, as the grid could highlight one row
        // while the window keeps another person.
        const QModelIndexList selected = grid->selectionModel()->selectedRows();
        ASSERT_EQ(selected.size(), 1);
        EXPECT_EQ(selected[0].row(), row) << "the highlight stays on the edit's row";
        EXPECT_TRUE(p.PersonEditMode);
        EXPECT_EQ(p.NameEdit->text(), QStringLiteral("Rozpísané"));
        Press(p.CancelButton);
        Drain();
        // Applies to a new person too: cancelling brings back the one who was current before Nový
        // was pressed.
        EXPECT_EQ(p.SurnameEdit->text(), cierny);
        EXPECT_EQ(form->SelectedPersonId(), id);
        form.reset();
    }
}

// A treatment hit opened from the search window blinks in the treatment tab, which browses: once the
// blink has ended the drop-downs are disabled and look it (the colours of any disabled control, as
// after arriving by the tabs), and a click on one opens no list. Every field the blink painted has
// its own colours again, the hit's field as well as the others.
TEST_F(PatSearchJumpTest, AfterATreatmentHitsBlinkTheTabBrowsesAndLooksIt) {
    Shown();
    Wire();
    TTreatmentPage& t = form->Treatments();
    const int kId = PersonId(QString::fromUtf8("Kováčová"));
    Press(form->Patients().SearchButton);
    Drain();
    ASSERT_TRUE(searchForm->isVisible());
    Search(QStringLiteral("Belladonna"));
    QModelIndex item;
    // Only the index is needed here, so the returned record is dropped.
    FindHit(TSearchResultRec::Treatment, kId, item);
    ASSERT_TRUE(item.isValid()) << "no treatment hit";
    ActivateWindowOf(searchForm->ResultsTree);
    DoubleClickIndex(searchForm->ResultsTree, item);
    Drain();
    ASSERT_EQ(form->ActiveTab(), TreatmentTab);
    ASSERT_FALSE(t.TreatmentEditMode);
    ASSERT_GT(TMatchMarks::MarkOf(t.NazovLiekuComboBox), 0) << "the remedy's name holds the word";
    // Reads the Disabled colour group because a disabled control is painted from it; red in the
    // Active group alone would not be seen. This has to come before the wait, while the blink is
    // still running.
    ASSERT_EQ(t.NazovLiekuComboBox->palette().color(QPalette::Disabled, QPalette::Button), QColor(0xFF, 0, 0))
        << "the hit blinks though its list is disabled";
    // The colours are compared only after the timer has stopped, since during the blink they are
    // meant to differ. Waiting ends with a failure after 5000 ms.
    ASSERT_TRUE(WaitFor([&] { return !form->Marks().Timer1->isActive(); }, 5000)) << "the blink ends";
    Drain();

    // Four roles in three groups give twelve comparisons per field, so a colour left over in a
    // state not on screen at the moment is found as well.
    const QPalette::ColorRole roles[] = {QPalette::Base, QPalette::Text, QPalette::Button, QPalette::ButtonText};
    const QPalette::ColorGroup groups[] = {QPalette::Active, QPalette::Inactive, QPalette::Disabled};
    for (QWidget* w : form->Marks().Controls()) {
        // Controls() can hold fields outside this page; only those inside the treatment tab are
        // compared.
        if (!t.isAncestorOf(w)) continue;
        SCOPED_TRACE(w->objectName().toStdString());
        EXPECT_EQ(TMatchMarks::MarkOf(w), 0);
        // The application's palette for this kind of widget serves as the reference, so no colours
        // are written into the test and it follows the style in use.
        const QPalette own = QApplication::palette(w);
        for (QPalette::ColorGroup g : groups)
            for (QPalette::ColorRole r : roles)
                EXPECT_EQ(w->palette().color(g, r).name(), own.color(g, r).name()) << "group " << g << ", role " << r;
    }
    for (QComboBox* c : {t.TypLiekuComboBox, t.NazovLiekuComboBox, t.TypPotencieComboBox}) {
        SCOPED_TRACE(c->objectName().toStdString());
        EXPECT_FALSE(c->isEnabled());
        ClickAt(c, c->rect().center());
        Drain();
        EXPECT_FALSE(c->view()->isVisible()) << "a click opened the list";
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
        // Closes a list that opened by mistake, so that one failure does not catch the click meant
        // for the next drop-down.
        if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
    }
}
