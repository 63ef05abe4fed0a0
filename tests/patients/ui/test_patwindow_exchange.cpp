// The patient window's export, import and search commands reach the exchange dialogs: the commands
// come on once wired, a search hit chosen in the search window opens in the patient window, and an
// import of an exported person adds it to the file.
#include <QAction>
#include <QFileInfo>
#include <QPushButton>

#include "patients/core/exchange.h"
#include "patients/core/patsearch.h"
#include "patwindow_fixture.h"
#include "workspace/windows/exportdataform.h"
#include "workspace/windows/patient_exchange_wiring.h"
#include "workspace/windows/searchpmsform.h"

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
    EXPECT_TRUE(form->SearchButton->isEnabled());
}

TEST_F(PatExchangeWiringTest, ChosenSearchHitOpensInThePatientWindow) {
    Shown();
    Wire();
    form->SearchButton->click();
    Drain();
    EXPECT_TRUE(searchForm->isVisible());

    // The last person in the grid, found by its surname.
    const QStringList surnames = Column(form->PatientGrid, 1);
    ASSERT_GE(surnames.size(), 2);
    const QString surname = surnames.last();
    galv::TSearchResultRec hit;
    hit.Kind = galv::TSearchResultRec::Person;
    ClickPerson(surname);
    hit.PersId = form->GetSelectedPersonId();
    ClickPerson(surnames.first());
    ASSERT_NE(form->GetSelectedPersonId(), hit.PersId);

    const galv::TCondition condition = galv::patsearch::MakeCondition(surname);
    emit searchForm->ResultChosen(hit, condition);
    Drain();
    EXPECT_EQ(form->GetSelectedPersonId(), hit.PersId);
    EXPECT_GT(form->SurnameEdit->property("match").toInt(), 0) << "the surname field is marked";
}

TEST_F(PatExchangeWiringTest, ImportOfAnExportedFileAddsThePersons) {
    Shown();
    Wire();
    const int before = static_cast<int>(Column(form->PatientGrid, 1).size());
    const QString file = Path("vymena.pms");
    const QString written =
        galv::TPatExchange(form->PatData()).ExportPatients({form->GetSelectedPersonId()}, false, false, QString(), file);
    ASSERT_FALSE(written.isEmpty()) << Messages().join(" | ").toStdString();
    prompt.Clear();
    chooser.Answers.push_back(written);
    // The person exists already: "Uložiť ako nového pacienta".
    prompt.AnswerChoice(1);
    form->Importdajovzosboru1->trigger();
    Drain();
    EXPECT_EQ(chooser.Shown, 1);
    EXPECT_EQ(static_cast<int>(Column(form->PatientGrid, 1).size()), before + 1) << Messages().join(" | ").toStdString();
}

}  // namespace
}  // namespace galvtest
