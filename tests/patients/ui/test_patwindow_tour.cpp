// A look at every tab of the demo patient file: each tab shows its records and every caption is set
// (pictures of the tabs and of a blinking search hit go to GALV_SCREENSHOT_DIR when it is set).
#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QRadioButton>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTextEdit>
#include <QTreeView>
#include <QTimer>
#include <QTableView>

#include "patients/ui/patwindow_fixture.h"

using namespace galv;
using namespace galvtest;

namespace {
void screenshot(QWidget& w, const QString& name) {
    const QString dir = qEnvironmentVariable("GALV_SCREENSHOT_DIR");
    if (dir.isEmpty()) return;
    Drain();
    w.grab().save(dir + QLatin1Char('/') + name);
}
}  // namespace

TEST_F(PatWindowTest, EveryTabShowsTheDemoPatientsWithSlovakCaptions) {
    Shown();
    ClickPerson(QStringLiteral("Kováčová"));
    for (QLabel* l : form->findChildren<QLabel*>())
        if (!l->objectName().isEmpty() && l->objectName().endsWith("Label")) {
            EXPECT_FALSE(l->text().isEmpty()) << l->objectName().toStdString();
        }
    for (QAbstractButton* b : form->findChildren<QAbstractButton*>())
        if (qobject_cast<QPushButton*>(b)) { EXPECT_FALSE(b->text().isEmpty()) << b->objectName().toStdString(); }
    for (QGroupBox* g : form->findChildren<QGroupBox*>())
        if (g->objectName() != "PlaceGroup") { EXPECT_FALSE(g->title().isEmpty()) << g->objectName().toStdString(); }
    EXPECT_EQ(form->TitleCombo->currentText(), QStringLiteral("Ing."));
    EXPECT_EQ(form->Latitude1Edit->text(), QStringLiteral("48"));
    EXPECT_TRUE(form->NorthButton->isChecked());
    screenshot(*form, QStringLiteral("patients_tab.png"));

    ASSERT_TRUE(form->SwitchTab(TPatManForm::DiagnosisTab));
    EXPECT_GT(form->GetSelectedStateId(), 0);
    EXPECT_EQ(form->StatesGrid->currentIndex().row(), form->StatesModel->rowCount() - 1) << "the latest diagnosis";
    screenshot(*form, QStringLiteral("diagnosis_tab.png"));
    ASSERT_TRUE(form->SwitchTab(TPatManForm::TreatmentTab));
    screenshot(*form, QStringLiteral("treatment_tab.png"));
    ASSERT_TRUE(form->SwitchTab(TPatManForm::HistoryTab));
    EXPECT_GT(form->HistoryModel->rowCount(), 0);
    form->HistoryTree->setCurrentIndex(form->HistoryModel->index(0, 0));
    form->HistoryTreeClick();
    EXPECT_FALSE(form->HistoryText->toPlainText().isEmpty());
    screenshot(*form, QStringLiteral("history_tab.png"));
    EXPECT_TRUE(Messages().isEmpty()) << Messages().join('|').toStdString();

    ASSERT_TRUE(form->SwitchTab(TPatManForm::PatientsTab));
    EXPECT_EQ(form->SurnameEdit->text(), QStringLiteral("Kováčová")) << "the fields show the selected row's person";
    EXPECT_EQ(Column(form->PatientGrid, 1).at(SelectedRow(form->PatientGrid)), QStringLiteral("Kováčová"));
    form->SurnameEdit->setProperty("match", 1);
    form->CommentEdit->setProperty("match", 1);
    form->StartMatchHighlight();
    form->Timer1Timer();
    screenshot(*form, QStringLiteral("search_hit_blink.png"));
}

TEST_F(PatWindowTest, HistoryColoursTheScalesByTheirChangeAndJumpsToTheNode) {
    Shown();
    ClickPerson(QStringLiteral("Kováčová"));
    ASSERT_TRUE(form->SwitchTab(TPatManForm::HistoryTab));
    const std::vector<THistoryNodeRec> nodes = form->PatData().FillHistoryTree(form->GetSelectedPersonId());
    ASSERT_EQ(form->HistoryModel->rowCount(), static_cast<int>(nodes.size()));
    ASSERT_GE(nodes.size(), 2u);
    EXPECT_EQ(form->HistoryModel->horizontalHeaderItem(0)->text(), QStringLiteral("Popis"));
    EXPECT_EQ(form->HistoryModel->horizontalHeaderItem(7)->text(), QStringLiteral("Prebudenie"));
    for (int r = 0; r < static_cast<int>(nodes.size()); ++r) {
        const THistoryNodeRec& n = nodes[r];
        const int changes[] = {n.EnergyChange, n.MindChange, n.EmotionsChange, n.BodyChange, n.AwakeningChange};
        for (int c = 3; c < 8; ++c) {
            QStandardItem* it = form->HistoryModel->item(r, c);
            const int change = changes[c - 3];
            const QColor expected = change < 0 ? QColor(Qt::red) : change > 0 ? QColor(Qt::green) : QColor(Qt::black);
            EXPECT_EQ(it->foreground().color(), expected) << r << "," << c;
            EXPECT_TRUE(it->font().bold());
        }
    }
    // A treatment node opens its treatment on the treatment tab.
    QStandardItem* diag = form->HistoryModel->item(0, 0);
    ASSERT_GT(diag->rowCount(), 0);
    const int treatmentId = diag->child(0, 0)->data(Qt::UserRole + 2).toInt();
    form->HistoryTree->setCurrentIndex(diag->child(0, 0)->index());
    form->GotoHistoryItem();
    EXPECT_EQ(form->ActiveTab(), TPatManForm::TreatmentTab);
    EXPECT_EQ(Column(form->TreatmentGrid, 0).at(SelectedRow(form->TreatmentGrid)), QString::number(treatmentId));
    EXPECT_EQ(form->HistoryTreatmentId, treatmentId);

    // Back in the history the picked node is selected again.
    ASSERT_TRUE(form->SwitchTab(TPatManForm::HistoryTab));
    EXPECT_EQ(form->HistoryTree->currentIndex().siblingAtColumn(0).data(Qt::UserRole + 2).toInt(), treatmentId);
}

TEST_F(PatWindowTest, SearchJumpOpensTheHitMarksTheMatchingFieldsAndBlinks) {
    Shown();
    const TPatManForm::TMatchCondition word = [](const QString& w) {
        return [w](const QString& text) { return static_cast<int>(text.indexOf(w, 0, Qt::CaseInsensitive)) + 1; };
    }(QStringLiteral("bratislava"));
    ClickPerson(QStringLiteral("Kováčová"));
    const int maria = form->GetSelectedPersonId();
    galv::TPatManForm::SelectRow(form->PatientGrid, 0);
    form->PatientGridClick();

    form->GotoSearchResult(maria, -1, word, -1, -1);
    EXPECT_EQ(form->GetSelectedPersonId(), maria);
    EXPECT_EQ(form->MestoTrvEdit->property("match").toInt(), 1);
    EXPECT_EQ(form->SurnameEdit->property("match").toInt(), 0);
    EXPECT_EQ(form->MestoTrvEdit->palette().color(QPalette::Base), QColor(0xFF, 0, 0)) << "red at once";
    EXPECT_EQ(form->SurnameEdit->palette().color(QPalette::Base), QColor(Qt::white));
    EXPECT_EQ(form->Timer1->interval(), 1000);
    EXPECT_TRUE(WaitFor([&] { return !form->Timer1->isActive(); }, 4000)) << "the blink ends by itself";
    EXPECT_EQ(form->MestoTrvEdit->palette().color(QPalette::Base), QColor(Qt::white));

    // A diagnosis hit: the diagnosis tab with the hit's row and the caret at the word in its text.
    const TPatGridContent states = form->PatData().FillStatesGrid(maria);
    ASSERT_FALSE(states.Rows.empty());
    const int stateId = states.Rows.front().at(0).toInt();
    const TPatManForm::TMatchCondition migraine = [](const QString& text) {
        return static_cast<int>(text.indexOf(QStringLiteral("ťažkosti"))) + 1;
    };
    form->GotoSearchResult(maria, stateId, migraine, -1, -1);
    EXPECT_EQ(form->ActiveTab(), TPatManForm::DiagnosisTab);
    EXPECT_EQ(form->GetSelectedStateId(), stateId);
    const int mark = form->StateRichEdit->property("match").toInt();
    ASSERT_GT(mark, 0);
    EXPECT_EQ(form->StateRichEdit->textCursor().position(), mark - 1);
    EXPECT_EQ(form->StateRichEdit->palette().color(QPalette::Base), QColor(0xFF, 0, 0));

    // A running patient edit: the guard's Cancel keeps the user where they are.
    form->SwitchTab(TPatManForm::PatientsTab);
    form->ModifyButtonClick();
    prompt.Answer(TPromptAnswer::Cancel);
    form->GotoSearchResult(maria, stateId, migraine, -1, -1);
    EXPECT_EQ(form->ActiveTab(), TPatManForm::PatientsTab);
    EXPECT_TRUE(form->PersonEditMode);
}

TEST_F(PatWindowTest, EditModeEnablesTheToolbarsOnTheDiagnosisAndTreatmentTabs) {
    Shown();
    ClickPerson(QStringLiteral("Kováčová"));
    ASSERT_TRUE(form->SwitchTab(TPatManForm::DiagnosisTab));
    galv::TPatManForm::SelectRow(form->StatesGrid, 0);
    form->StatesGridClick();
    form->EditStateButtonClick();
    for (const char* name : {"BoldButton", "FontButton", "BulletsButton", "SaveTextToFileButton"}) {
        auto* a = form->findChild<QAction*>(QString::fromLatin1(name));
        ASSERT_NE(a, nullptr) << name;
        EXPECT_TRUE(a->isEnabled()) << name;
        EXPECT_FALSE(a->icon().isNull()) << name;
    }
    screenshot(*form, QStringLiteral("diagnosis_tab_edit.png"));
    form->CancelStateButtonClick();
    ASSERT_TRUE(form->SwitchTab(TPatManForm::TreatmentTab));
    form->EditTreatmentClick();
    for (const char* name : {"TrCutButton", "TrBoldButton", "TrBulletButton"})
        EXPECT_TRUE(form->findChild<QAction*>(QString::fromLatin1(name))->isEnabled()) << name;
    screenshot(*form, QStringLiteral("treatment_tab_edit.png"));
    form->CancelTreatment->click();
    ASSERT_TRUE(form->SwitchTab(TPatManForm::PatientsTab));
    form->ModifyButtonClick();
    screenshot(*form, QStringLiteral("patients_tab_edit.png"));
    form->CancelButtonClick();
    EXPECT_TRUE(Messages().isEmpty()) << Messages().join('|').toStdString();
}
