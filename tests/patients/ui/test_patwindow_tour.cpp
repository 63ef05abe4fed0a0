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
// Takes the window through its four tabs on the demo patients and checks captions, history
// colours, jumps from the history and from a search, and the toolbars in edit mode. Each test
// first picks a person in the grid, since the other tabs show the records of that person. The
// pictures are a by-product: without GALV_SCREENSHOT_DIR the helper returns at once, and no check
// depends on it.
void screenshot(QWidget& w, const QString& name) {
    const QString dir = qEnvironmentVariable("GALV_SCREENSHOT_DIR");
    if (dir.isEmpty()) return;
    Drain();
    // The result of save() is not looked at, so a folder that does not exist costs the picture but
    // not the test.
    w.grab().save(dir + QLatin1Char('/') + name);
}
}  // namespace

TEST_F(PatWindowTest, EveryTabShowsTheDemoPatientsWithSlovakCaptions) {
    Shown();
    ClickPerson(QStringLiteral("Kováčová"));
    // Only labels whose name ends in "Label" must have a text; unnamed ones and those with other
    // names may be empty.
    for (QLabel* l : form->findChildren<QLabel*>())
        if (!l->objectName().isEmpty() && l->objectName().endsWith("Label")) {
            EXPECT_FALSE(l->text().isEmpty()) << l->objectName().toStdString();
        }
    // Of all the buttons only push buttons are checked; a tool button or a radio button without
    // text passes.
    for (QAbstractButton* b : form->findChildren<QAbstractButton*>())
        if (qobject_cast<QPushButton*>(b)) { EXPECT_FALSE(b->text().isEmpty()) << b->objectName().toStdString(); }
    for (QGroupBox* g : form->findChildren<QGroupBox*>())
        if (g->objectName() != "PlaceGroup") { EXPECT_FALSE(g->title().isEmpty()) << g->objectName().toStdString(); }
    EXPECT_EQ(form->Patients().TitleCombo->currentText(), QStringLiteral("Ing."));
    EXPECT_EQ(form->Patients().Latitude1Edit->text(), QStringLiteral("48"));
    EXPECT_TRUE(form->Patients().NorthButton->isChecked());
    screenshot(*form, QStringLiteral("patients_tab.png"));

    ASSERT_TRUE(form->SwitchTab(galv::DiagnosisTab));
    EXPECT_GT(form->SelectedStateId(), 0);
    // Entering the tab picks the last row: with three diagnoses that is row 2.
    EXPECT_EQ(form->Diagnoses().StatesGrid->currentIndex().row(), form->Diagnoses().StatesGrid->Model()->rowCount() - 1) << "the latest diagnosis";
    screenshot(*form, QStringLiteral("diagnosis_tab.png"));
    ASSERT_TRUE(form->SwitchTab(galv::TreatmentTab));
    screenshot(*form, QStringLiteral("treatment_tab.png"));
    ASSERT_TRUE(form->SwitchTab(galv::HistoryTab));
    EXPECT_GT(form->History().HistoryModel->rowCount(), 0);
    ClickRow(form->History().HistoryTree, 0);
    EXPECT_FALSE(form->History().HistoryRichEdit->toPlainText().isEmpty());
    // The node's text and its find button make the pane " Detaily ", as on the diagnosis tab.
    const auto* details = qobject_cast<QGroupBox*>(form->History().HistoryRichEdit->parentWidget());
    ASSERT_TRUE(details);
    EXPECT_EQ(details->title(), Msg(MsgId::PmGroupDetails));
    // The find command is an action, so it has no place of its own; the widgets it is attached to
    // are searched for one that lies inside the pane.
    bool findInside = false;
    for (QObject* o : form->History().FindHistoryText->associatedObjects())
        if (auto* w = qobject_cast<QWidget*>(o); w && details->isAncestorOf(w)) findInside = true;
    EXPECT_TRUE(findInside) << "the find button is in the pane";
    screenshot(*form, QStringLiteral("history_tab.png"));
    EXPECT_TRUE(Messages().isEmpty()) << Messages().join('|').toStdString();

    ASSERT_TRUE(form->SwitchTab(galv::PatientsTab));
    EXPECT_EQ(form->Patients().SurnameEdit->text(), QStringLiteral("Kováčová")) << "the fields show the selected row's person";
    // The edit and the grid are read separately, so a selection that moved without refilling the
    // fields would show.
    EXPECT_EQ(Column(form->Patients().PatientGrid, 1).at(SelectedRow(form->Patients().PatientGrid)), QStringLiteral("Kováčová"));
    // Marks two fields by hand as a search would. The marks must be set before the highlight
    // starts, and the direct call of the timer's handler gives one blink step without waiting.
    form->Patients().SurnameEdit->setProperty("match", 1);
    form->Patients().CommentEdit->setProperty("match", 1);
    form->Marks().StartMatchHighlight();
    form->Marks().Timer1Timer();
    screenshot(*form, QStringLiteral("search_hit_blink.png"));
}

TEST_F(PatWindowTest, HistoryColoursTheScalesByTheirChangeAndJumpsToTheNode) {
    Shown();
    ClickPerson(QStringLiteral("Kováčová"));
    ASSERT_TRUE(form->SwitchTab(galv::HistoryTab));
    // The same records are read straight from the database, so the colours are checked against the
    // stored changes and not against the view.
    const std::vector<THistoryNodeRec> nodes = form->PatData().FillHistoryTree(form->SelectedPersonId());
    ASSERT_EQ(form->History().HistoryModel->rowCount(), static_cast<int>(nodes.size()));
    ASSERT_GE(nodes.size(), 2u);
    EXPECT_EQ(form->History().HistoryModel->horizontalHeaderItem(0)->text(), QStringLiteral("Popis"));
    EXPECT_EQ(form->History().HistoryModel->horizontalHeaderItem(7)->text(), QStringLiteral("Prebudenie"));
    for (int r = 0; r < static_cast<int>(nodes.size()); ++r) {
        const THistoryNodeRec& n = nodes[r];
        const int changes[] = {n.EnergyChange, n.MindChange, n.EmotionsChange, n.BodyChange, n.AwakeningChange};
        // The five scales are in columns 3 to 7 and their changes in an array from 0, so column 3
        // takes changes[0] and column 7 takes changes[4].
        for (int c = 3; c < 8; ++c) {
            QStandardItem* it = form->History().HistoryModel->item(r, c);
            const int change = changes[c - 3];
            // A fall is red, a rise green and no change black: -10 gives red, 10 green, 0 black.
            const QColor expected = change < 0 ? QColor(Qt::red) : change > 0 ? QColor(Qt::green) : QColor(Qt::black);
            EXPECT_EQ(it->foreground().color(), expected) << r << "," << c;
            EXPECT_TRUE(it->font().bold());
        }
    }
    // A treatment node opens its treatment on the treatment tab.
    QStandardItem* diag = form->History().HistoryModel->item(0, 0);
    // The first diagnosis needs a treatment below it, because its first child is used next.
    ASSERT_GT(diag->rowCount(), 0);
    // The id is read from the node before the double click, so the later checks need no item of
    // the tree.
    const int treatmentId = diag->child(0, 0)->data(Qt::UserRole + 2).toInt();
    DoubleClickIndex(form->History().HistoryTree, diag->child(0, 0)->index());
    EXPECT_EQ(form->ActiveTab(), galv::TreatmentTab);
    // Column 0 of the treatment grid holds the id as text, hence the conversion of the number.
    EXPECT_EQ(Column(form->Treatments().TreatmentGrid, 0).at(SelectedRow(form->Treatments().TreatmentGrid)), QString::number(treatmentId));
    EXPECT_EQ(form->History().HistoryTreatmentId, treatmentId);

    // Back in the history the picked node is selected again.
    ASSERT_TRUE(form->SwitchTab(galv::HistoryTab));
    // The id is kept in column 0 of a row, so that cell is read whichever column is current.
    EXPECT_EQ(form->History().HistoryTree->currentIndex().siblingAtColumn(0).data(Qt::UserRole + 2).toInt(), treatmentId);
}

TEST_F(PatWindowTest, SearchJumpOpensTheHitMarksTheMatchingFieldsAndBlinks) {
    Shown();
    // A condition returns the place of the hit counted from 1, and 0 for none: indexOf gives -1
    // for no hit and 0 for one at the start, which become 0 and 1. The outer function is called at
    // once, and the inner one keeps its own copy of the word.
    const TPatManForm::TMatchCondition word = [](const QString& w) {
        return [w](const QString& text) { return static_cast<int>(text.indexOf(w, 0, Qt::CaseInsensitive)) + 1; };
    }(QStringLiteral("bratislava"));
    ClickPerson(QStringLiteral("Kováčová"));
    const int maria = form->SelectedPersonId();
    ClickRow(form->Patients().PatientGrid, 0);

    // With -1 in place of a diagnosis id the jump stays with the person, and the condition is
    // tried on the person's fields.
    form->GotoSearchResult(maria, -1, word, -1, -1);
    EXPECT_EQ(form->SelectedPersonId(), maria);
    // The mark is the condition's result: 1 means that the city begins with the word.
    EXPECT_EQ(form->Patients().MestoTrvEdit->property("match").toInt(), 1);
    EXPECT_EQ(form->Patients().SurnameEdit->property("match").toInt(), 0);
    EXPECT_EQ(form->Patients().MestoTrvEdit->palette().color(QPalette::Base), QColor(0xFF, 0, 0)) << "red at once";
    EXPECT_EQ(form->Patients().SurnameEdit->palette().color(QPalette::Base), QColor(Qt::white));
    EXPECT_EQ(form->Marks().Timer1->interval(), 1000);
    // The timer ticks once a second, so the blink has about four ticks in which to stop.
    EXPECT_TRUE(WaitFor([&] { return !form->Marks().Timer1->isActive(); }, 4000)) << "the blink ends by itself";
    EXPECT_EQ(form->Patients().MestoTrvEdit->palette().color(QPalette::Base), QColor(Qt::white));

    // A diagnosis hit: the diagnosis tab with the hit's row and the caret at the word in its text.
    const TPatGridContent states = form->PatData().FillStatesGrid(maria);
    ASSERT_FALSE(states.Rows.empty());
    // Column 0 of the content holds the diagnosis id, which the jump needs.
    const int stateId = states.Rows.front().at(0).toInt();
    const TPatManForm::TMatchCondition migraine = [](const QString& text) {
        return static_cast<int>(text.indexOf(QStringLiteral("ťažkosti"))) + 1;
    };
    form->GotoSearchResult(maria, stateId, migraine, -1, -1);
    EXPECT_EQ(form->ActiveTab(), galv::DiagnosisTab);
    EXPECT_EQ(form->SelectedStateId(), stateId);
    const int mark = form->Diagnoses().StateRichEdit->property("match").toInt();
    ASSERT_GT(mark, 0);
    // The mark counts from 1 and the caret from 0: a word at index 10 gives mark 11 and caret
    // position 10.
    EXPECT_EQ(form->Diagnoses().StateRichEdit->textCursor().position(), mark - 1);
    EXPECT_EQ(form->Diagnoses().StateRichEdit->palette().color(QPalette::Base), QColor(0xFF, 0, 0));

    // A running patient edit: the guard's Cancel keeps the user where they are.
    form->SwitchTab(galv::PatientsTab);
    Press(form->Patients().ModifyButton);
    // The same jump as before now meets an unfinished edit, so the tab and the edit mode must both
    // stay as they are.
    prompt.Answer(TPromptAnswer::Cancel);
    form->GotoSearchResult(maria, stateId, migraine, -1, -1);
    EXPECT_EQ(form->ActiveTab(), galv::PatientsTab);
    EXPECT_TRUE(form->Patients().PersonEditMode);
}

TEST_F(PatWindowTest, EditModeEnablesTheToolbarsOnTheDiagnosisAndTreatmentTabs) {
    Shown();
    ClickPerson(QStringLiteral("Kováčová"));
    ASSERT_TRUE(form->SwitchTab(galv::DiagnosisTab));
    ClickRow(form->Diagnoses().StatesGrid, 0);
    Press(form->Diagnoses().EditStateButton);
    for (const char* name : {"BoldButton", "FontButton", "BulletsButton", "SaveTextToFileButton"}) {
        auto* a = form->findChild<QAction*>(QString::fromLatin1(name));
        // A missing action ends the test here, before the pointer is used.
        ASSERT_NE(a, nullptr) << name;
        EXPECT_TRUE(a->isEnabled()) << name;
        EXPECT_FALSE(a->icon().isNull()) << name;
    }
    screenshot(*form, QStringLiteral("diagnosis_tab_edit.png"));
    // The edit is ended before the tab changes; left open, it would bring up the question about
    // unsaved changes, for which no answer is queued.
    Press(form->Diagnoses().CancelStateButton);
    ASSERT_TRUE(form->SwitchTab(galv::TreatmentTab));
    Press(form->Treatments().EditTreatment);
    for (const char* name : {"TrCutButton", "TrBoldButton", "TrBulletButton"})
        EXPECT_TRUE(form->findChild<QAction*>(QString::fromLatin1(name))->isEnabled()) << name;
    screenshot(*form, QStringLiteral("treatment_tab_edit.png"));
    Press(form->Treatments().CancelTreatment);
    ASSERT_TRUE(form->SwitchTab(galv::PatientsTab));
    Press(form->Patients().ModifyButton);
    screenshot(*form, QStringLiteral("patients_tab_edit.png"));
    Press(form->Patients().CancelButton);
    // Three edits were begun and cancelled without a change, and none of them may have raised a
    // message.
    EXPECT_TRUE(Messages().isEmpty()) << Messages().join('|').toStdString();
}
