// The patient window's export, import and search commands reach the exchange dialogs: the commands
// come on once wired, a search hit chosen in the search window opens in the patient window, an
// import of an exported person adds it to the file, and an enciphered file's password is asked in
// the password dialog's import layout.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>

#include "modal_watch.h"
#include "patients/core/exchange.h"
#include "patients/core/patsearch.h"
#include "patients/ui/loginform.h"
#include "patwindow_fixture.h"
#include "patients/ui/exportdataform.h"
#include "patients/ui/patient_exchange_wiring.h"
#include "patients/ui/searchpmsform.h"

namespace galvtest {
namespace {

using galv::TPatManForm;

class PatExchangeWiringTest : public PatWindowTest {
protected:
    void Wire() {
        exportForm = std::make_unique<galv::TExportDataForm>();
        searchForm = std::make_unique<galv::TSearchPMSForm>();
        galv::WirePatientExchange(*form, *exportForm, *searchForm);
    }
    void TearDown() override {
        searchForm.reset();
        exportForm.reset();
        PatWindowTest::TearDown();
    }
    std::unique_ptr<galv::TExportDataForm> exportForm;
    std::unique_ptr<galv::TSearchPMSForm> searchForm;
};

TEST_F(PatExchangeWiringTest, CommandsComeOnOnceWired) {
    Shown();
    EXPECT_FALSE(form->Exportdajovdosboru1->isEnabled());
    EXPECT_FALSE(form->Importdajovzosboru1->isEnabled());
    Wire();
    EXPECT_TRUE(form->Exportdajovdosboru1->isEnabled());
    EXPECT_TRUE(form->Importdajovzosboru1->isEnabled());
    EXPECT_TRUE(form->Patients().SearchButton->isEnabled());
}

TEST_F(PatExchangeWiringTest, ChosenSearchHitOpensInThePatientWindow) {
    Shown();
    Wire();
    Press(form->Patients().SearchButton);
    Drain();
    EXPECT_TRUE(searchForm->isVisible());

    // The last person in the grid, found by its surname.
    const QStringList surnames = Column(form->Patients().PatientGrid, 1);
    ASSERT_GE(surnames.size(), 2);
    const QString surname = surnames.last();
    galv::TSearchResultRec hit;
    hit.Kind = galv::TSearchResultRec::Person;
    ClickPerson(surname);
    hit.PersId = form->SelectedPersonId();
    ClickPerson(surnames.first());
    ASSERT_NE(form->SelectedPersonId(), hit.PersId);

    const galv::TCondition condition = galv::patsearch::MakeCondition(surname);
    emit searchForm->ResultChosen(hit, condition);
    Drain();
    EXPECT_EQ(form->SelectedPersonId(), hit.PersId);
    EXPECT_GT(form->Patients().SurnameEdit->property("match").toInt(), 0) << "the surname field is marked";
}

TEST_F(PatExchangeWiringTest, ImportOfAnExportedFileAddsThePersons) {
    Shown();
    Wire();
    const int before = static_cast<int>(Column(form->Patients().PatientGrid, 1).size());
    const QString file = Path("vymena.pms");
    const QString written =
        galv::TPatExchange(form->PatData()).ExportPatients({form->SelectedPersonId()}, false, false, QString(), file);
    ASSERT_FALSE(written.isEmpty()) << Messages().join(" | ").toStdString();
    prompt.Clear();
    chooser.Answers.push_back(written);
    // The person exists already: "Uložiť ako nového pacienta".
    prompt.AnswerChoice(1);
    form->Importdajovzosboru1->trigger();
    Drain();
    EXPECT_EQ(chooser.Shown, 1);
    EXPECT_EQ(static_cast<int>(Column(form->Patients().PatientGrid, 1).size()), before + 1) << Messages().join(" | ").toStdString();
}

TEST_F(PatExchangeWiringTest, AnEncipheredFilesPasswordIsAskedInTheImportLayout) {
    Shown();
    Wire();
    const int before = static_cast<int>(Column(form->Patients().PatientGrid, 1).size());
    const QString written = galv::TPatExchange(form->PatData())
                                .ExportPatients({form->SelectedPersonId()}, false, true, QStringLiteral("tajné"),
                                                Path("vymena.pmc"));
    ASSERT_FALSE(written.isEmpty()) << Messages().join(" | ").toStdString();
    struct Case {
        const char* name;
        const char* typed;  // nullptr: the dialog is closed
        QString message;
        int added;
    };
    const Case cases[] = {
        {"closed", nullptr, galv::Msg(galv::MsgId::ExcWrongPassword), 0},
        {"wrong password", "iné", galv::Msg(galv::MsgId::ExcWrongPassword), 0},
        {"right password", "tajné", galv::Msg(galv::MsgId::ExcImportDone), 1},
    };
    int added = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        prompt.Clear();
        chooser.Answers.push_back(written);
        prompt.AnswerChoice(1);  // the person exists: "Uložiť ako nového pacienta"
        bool asked = false;
        // The password dialog answered once it is up; anything else modal fails the test and is closed.
        const TModalWatch watch([&](QWidget* m) {
            auto* d = qobject_cast<galv::TGalvLoginForm*>(m);
            if (!d) return CloseUnexpectedModal(m);
            asked = true;
            EXPECT_EQ(d->Layout(), galv::TLoginLayout::ImportPrompt);
            EXPECT_EQ(d->windowTitle(), QStringLiteral("Heslo"));
            EXPECT_EQ(d->Label1->text(), QStringLiteral("Heslo"));
            EXPECT_EQ(d->PrihlasitButton->text(), QStringLiteral("&OK"));
            EXPECT_FALSE(d->ZmenitHesloButton->isVisible());
            EXPECT_FALSE(d->Heslo2Edit->isVisible());
            EXPECT_TRUE(d->UkazatHesloButton->isVisible());
            EXPECT_EQ(d->Heslo1Edit->echoMode(), QLineEdit::Password);
            Screenshot(*d, "import-password.png");
            if (!c.typed) {
                d->reject();
                return;
            }
            d->Heslo1Edit->setText(QString::fromUtf8(c.typed));
            d->PrihlasitButton->click();
        });
        form->Importdajovzosboru1->trigger();
        Drain();
        EXPECT_TRUE(asked);
        EXPECT_TRUE(Messages().contains(c.message)) << Messages().join(" | ").toStdString();
        added += c.added;
        EXPECT_EQ(static_cast<int>(Column(form->Patients().PatientGrid, 1).size()), before + added);
    }
}

// An import either lists a person before the one shown (added as new) or rewrites the one shown (a
// replace keeps her id and gives her new diagnoses): the shown person stays current, the fields, the
// caption and the other tabs agree with the store, and a new treatment entered straight from the
// patients tab goes to one of her diagnoses.
TEST_F(PatExchangeWiringTest, AnImportKeepsThePersonShownWhereverTheRefillPutsHer) {
    struct Case {
        const char* name;
        const char* shown;  // the person shown while importing; Kováčová is the one in the file
        int choice;         // the answer to "už existuje"
        int rowMoves;       // how far the import moves the shown person's row down
    };
    const Case cases[] = {
        {"added: a second Kováčová is listed before Šťastná", "Šťastná", 1, 1},
        {"replaced: Kováčová herself, her diagnoses new", "Kováčová", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        form.reset();
        galv::MakeDemoPatientFile(dir.path());
        Shown();
        Wire();
        ClickPerson(QString::fromUtf8("Kováčová"));
        const QString written = galv::TPatExchange(form->PatData())
                                    .ExportPatients({form->SelectedPersonId()}, false, false, QString(), Path("vymena.pms"));
        ASSERT_FALSE(written.isEmpty()) << Messages().join(" | ").toStdString();
        const QString shown = QString::fromUtf8(c.shown);
        ClickPerson(shown);
        const int shownId = form->SelectedPersonId();
        const int rowBefore = RowOfSurname(shown);
        prompt.Clear();
        chooser.Answers.push_back(written);
        prompt.AnswerChoice(c.choice);
        ChooseTool(form->Importdajovzosboru1);
        Drain();
        ASSERT_EQ(RowOfSurname(shown), rowBefore + c.rowMoves) << Messages().join(" | ").toStdString();
        EXPECT_EQ(form->SelectedPersonId(), shownId);
        EXPECT_EQ(form->Patients().SurnameEdit->text(), shown);
        EXPECT_TRUE(form->windowTitle().contains(shown)) << form->windowTitle().toStdString();

        // From the patients tab straight to the treatments, as the user clicks the tab.
        auto* tabs = form->findChild<QTabBar*>();
        ASSERT_NE(tabs, nullptr);
        ClickAt(tabs, tabs->tabRect(galv::TreatmentTab).center());
        ASSERT_EQ(form->ActiveTab(), galv::TreatmentTab);
        Press(form->Treatments().NewTreatment);
        ClickInto(form->Treatments().DavkovanieEdit);
        TypeKeys(form->Treatments().DavkovanieEdit, QStringLiteral("2x denne"));
        Press(form->Treatments().SaveTreatmentButton);
        ASSERT_FALSE(form->Treatments().TreatmentEditMode) << Messages().join(" | ").toStdString();
        const int treatment = form->Treatments().GetSelectedTreatmentId();
        // Only a diagnosis that exists names an owner.
        int owner = -1;
        form->PatData().Query("SELECT STATES.PERSID FROM STATES INNER JOIN TREATMENTS ON STATES.STATEID = "
                              "TREATMENTS.STATEID WHERE TREATMENTS.TREATMENTID = " + QString::number(treatment),
                              [&](galv::TDISqlite3UniDirQuery& q) { owner = q.AsInteger(0); });
        int fieldsPerson = -2;
        form->PatData().Query("SELECT PERSID FROM PERSON WHERE SURNAME = " + galv::TPatData::Quote(form->Patients().SurnameEdit->text()) +
                                  " AND NAME = " + galv::TPatData::Quote(form->Patients().NameEdit->text()) +
                                  " AND PERSID = " + QString::number(shownId),
                              [&](galv::TDISqlite3UniDirQuery& q) { fieldsPerson = q.AsInteger(0); });
        EXPECT_EQ(owner, fieldsPerson) << "stored under a diagnosis of the person the fields show";
        EXPECT_EQ(owner, shownId);
    }
}

// The file changed behind the window (another program removed the diagnosis shown): a new treatment
// is refused rather than stored under a diagnosis nothing lists any more, and the window shows the
// diagnoses as stored.
TEST_F(PatExchangeWiringTest, ANewTreatmentNeedsItsDiagnosisInTheStore) {
    Shown();
    ClickPerson(QString::fromUtf8("Šťastná"));
    const int person = form->SelectedPersonId();
    auto* tabs = form->findChild<QTabBar*>();
    ASSERT_NE(tabs, nullptr);
    ClickAt(tabs, tabs->tabRect(galv::TreatmentTab).center());
    ASSERT_EQ(form->ActiveTab(), galv::TreatmentTab);
    const int state = form->SelectedStateId();
    ASSERT_GE(state, 0);
    const auto treatments = [&] {
        int n = 0;
        form->PatData().Query("SELECT COUNT(*) FROM TREATMENTS", [&](galv::TDISqlite3UniDirQuery& q) { n = q.AsInteger(0); });
        return n;
    };
    form->PatData().DeleteState(QString::number(person), QString::number(state));
    const int before = treatments();
    prompt.Clear();
    Press(form->Treatments().NewTreatment);
    ClickInto(form->Treatments().DavkovanieEdit);
    TypeKeys(form->Treatments().DavkovanieEdit, QStringLiteral("ráno"));
    Press(form->Treatments().SaveTreatmentButton);
    EXPECT_EQ(Messages(), QStringList{galv::Msg(galv::MsgId::PatRecordGone)});
    EXPECT_FALSE(form->Treatments().TreatmentEditMode) << "there is nothing left to save into";
    EXPECT_EQ(form->ActiveTab(), galv::DiagnosisTab);
    EXPECT_EQ(treatments(), before);
}

}  // namespace
}  // namespace galvtest
