// The export, question and patient-search dialogs on the demo patient file. With GALV_SCREENSHOT_DIR
// set, pictures of the three dialogs are left there to be looked at.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <QCheckBox>

#include <deque>
#include <functional>

#include "ground/messages/messages.h"
#include "patients/core/exchange.h"
#include "patients/core/patdata.h"
#include "patients/demo/patdemo.h"
#include "demo_folder.h"
#include "gui_keys.h"
#include "modal_watch.h"
#include "qt_testapp.h"
#include "patients/ui/exportdataform.h"
#include "toolkit/prompt.h"
#include "toolkit/questionform.h"
#include "patients/ui/searchpmsform.h"

namespace {

using namespace galv;

// Drives three dialogs over a patient file in a temporary folder, by working their widgets or
// calling their handlers and then comparing messages, result records and files. DemoFixture gives
// its tests their own folder and routes prompts through a TPromptScope into a TRecordingPrompt, so
// message texts are read from a list instead of the screen. Question dialogs still open as real
// modal windows, which is why AnswerQuestions sets its watch before running the command that
// blocks. The export test feeds its own output back into an import, and later steps of a test
// build on the widget states and message counts left by earlier ones.
void screenshot(QWidget* w, const char* name) {
    const QString dir = qEnvironmentVariable("GALV_SCREENSHOT_DIR");
    if (!dir.isEmpty()) w->grab().save(dir + QLatin1Char('/') + QLatin1String(name));
}

// Runs command, which asks in the question dialog; act answers each question once it is up. A question
// act leaves open, or another modal window, fails the test and is closed, so that command returns.
void AnswerQuestions(const std::function<void(TQuestionForm*)>& act, const std::function<void()>& command) {
    // The watch must exist before command runs, because command does not return while a modal
    // window is open. It goes away when this function ends, so holding act by reference is enough.
    const galvtest::TModalWatch watch([&act](QWidget* m) {
        auto* q = qobject_cast<TQuestionForm*>(m);
        if (!q) return galvtest::CloseUnexpectedModal(m);
        act(q);
        // ADD_FAILURE does not stop the test, so the reject that follows still runs and lets the
        // blocked command return.
        if (q->isVisible()) {
            ADD_FAILURE() << "the question stayed open";
            q->reject();
        }
    });
    command();
}

// Message boxes are recorded, not shown; choices go through the real question dialog.
class TRecordingPrompt : public TMessageBoxPrompt {
public:
    // Text and kind are stored together before an answer is picked, so shown[i] and kinds[i]
    // describe the same prompt as long as a test clears both lists or neither.
    TPromptAnswer Ask(TPromptKind kind, const QString& text, TPromptButtons buttons) override {
        shown.push_back(text);
        kinds.push_back(kind);
        if (!answers.empty()) {
            const TPromptAnswer a = answers.front();
            answers.pop_front();
            return a;
        }
        return DefaultAnswer(buttons);
    }
    // Scripted answers, used up from the front, one per prompt. Once the queue is empty, the reply
    // is the default for the buttons offered.
    std::deque<TPromptAnswer> answers;
    std::vector<TPromptKind> kinds;
    QStringList shown;
};

// The order of the members matters: scope takes a pointer to prompt, so prompt is built before it
// and destroyed after it, and data is destroyed before dir removes the folder with the database in
// it.
struct DemoFixture : ::testing::Test {
    QTemporaryDir dir;
    TRecordingPrompt prompt;
    TPromptScope scope{&prompt};
    TPatData data;
    void SetUp() override {
        galvtest::App();
        galvtest::CopyDemoTo(dir.path());
        // The demo file is generated only when the copy step has left no patdata.db3 in the
        // folder. Either way the file is there before Open is called.
        if (!QFileInfo::exists(dir.filePath(QStringLiteral("patdata.db3")))) MakeDemoPatientFile(dir.path());
        data.SetAppFolder(dir.path());
        data.Open(dir.filePath(QStringLiteral("patdata.db3")));
    }
};

// This test has no fixture, so it calls App itself: a widget cannot be created before the
// application object exists.
TEST(QuestionForm, LayoutAndAnswers) {
    galvtest::App();
    TQuestionForm form;
    EXPECT_EQ(form.size(), QSize(390, 119));
    EXPECT_EQ(form.Label1->width(), 297);
    EXPECT_TRUE(form.Label1->wordWrap());
    EXPECT_EQ(form.ComboBox1->width(), 297);
    EXPECT_EQ(form.AllButton->text(), QStringLiteral("&Všetky"));
    // The answer is the zero-based pick plus one, negated when the button for all was used, and
    // -1000 when the dialog is dismissed. So pick 1 with OK gives 2, and pick 2 with the all
    // button gives -3.
    struct Case {
        bool withAll;
        int pick;
        const char* button;  // nullptr: closed otherwise
        int expected;
    } cases[] = {{true, 1, "OKButton", 2}, {true, 2, "AllButton", -3}, {true, 0, nullptr, -1000}, {false, 0, "OKButton", 1}};
    for (const Case& c : cases) {
        bool allVisible = false;
        int answer = 0;
        AnswerQuestions(
            [&](TQuestionForm* q) {
                // The button is looked at while the question is up, and the result is kept for the
                // check after AskChoice has returned.
                allVisible = q->AllButton->isVisible();
                EXPECT_EQ(q->ComboBox1->currentIndex(), 0);
                q->ComboBox1->setCurrentIndex(c.pick);
                if (c.button) q->findChild<QPushButton*>(QLatin1String(c.button))->click();
                else q->reject();
            },
            [&] { answer = AskChoice(nullptr, "Otázka", "Vyberte", c.withAll, {"a", "b", "c"}); });
        EXPECT_EQ(answer, c.expected);
        EXPECT_EQ(allVisible, c.withAll);
    }
}

TEST_F(DemoFixture, ExportDialog) {
    TExportDataForm form;
    form.FillExportTree(data, 0);
    ASSERT_EQ(form.PatientTree->topLevelItemCount(), 5);
    int ticked = 0;
    for (int i = 0; i < 5; ++i) ticked += form.PatientTree->topLevelItem(i)->checkState(0) == Qt::Checked;
    EXPECT_EQ(ticked, 1);
    // No patient ticked.
    form.SetAllTicks(false);
    // The refusals are tested in the order no patient, passwords differ, password empty. Each
    // refused click adds one message, which is why indexes 0, 1 and 2 of shown line up with the
    // clicks. value() gives an empty string for a missing entry, so a silent click fails the
    // comparison instead of crashing.
    form.ExportButtonClick();
    EXPECT_EQ(prompt.shown.value(0), Msg(MsgId::ExcNoPatients));
    form.PatientTree->topLevelItem(0)->setCheckState(0, Qt::Checked);
    form.PatientTree->topLevelItem(2)->setCheckState(0, Qt::Checked);
    // The password edits follow their check box; unticking empties them.
    EXPECT_FALSE(form.Heslo1Edit->isEnabled());
    form.PasswordCheckbox->setChecked(true);
    EXPECT_TRUE(form.Heslo1Edit->isEnabled() && form.Label2->isEnabled());
    form.Heslo1Edit->setText("abc");
    form.Heslo2Edit->setText("abd");
    form.ExportButtonClick();
    EXPECT_EQ(prompt.shown.value(1), Msg(MsgId::ExcPasswordsDiffer));
    // Both edits are emptied, so they match each other and the click gets past the comparison to
    // the message for an empty password.
    form.Heslo2Edit->clear();
    form.Heslo1Edit->clear();
    form.ExportButtonClick();
    EXPECT_EQ(prompt.shown.value(2), Msg(MsgId::ExcPasswordEmpty));
    form.Heslo1Edit->setText("abc");
    form.PasswordCheckbox->setChecked(false);
    EXPECT_TRUE(form.Heslo1Edit->text().isEmpty());
    form.PasswordCheckbox->setChecked(true);
    form.Heslo1Edit->setText("tajne");
    form.Heslo2Edit->setText("tajne");
    form.CompressCheckBox->setChecked(true);
    form.ObjectCheckbox->setChecked(true);
    // A window that was never shown also reports itself as not visible, so the form has to be open
    // here for the closing checks below to mean anything.
    form.show();
    galvtest::Drain();
    screenshot(&form, "export-dialog.png");
    bool askedCompressed = false;
    // Stands in for the file dialog. It hands back a .pms name although compression is on, and the
    // export is expected to change the ending to .pmc.
    form.ChooseFileName = [&](bool compress) {
        askedCompressed = compress;
        return dir.filePath("vymena.pms");
    };
    form.ExportButtonClick();
    EXPECT_TRUE(askedCompressed);
    EXPECT_EQ(form.LastExported(), dir.filePath("vymena.pmc"));
    EXPECT_EQ(prompt.shown.last(), Msg(MsgId::ExcExportDone));
    EXPECT_FALSE(form.BottomPanel->isVisible());
    EXPECT_FALSE(form.isVisible());

    // Imported back into the demo file: the duplicate is answered in the question dialog.
    prompt.shown.clear();
    int questions = 0;
    // Counted before the import, so that the last check can tell that skipping both patients added
    // no one.
    const int before = static_cast<int>(TPatExchange(data).FillExportTree(-1).size());
    TPatExchange importer(data);
    // Supplies the password typed into the export dialog above. Returning true hands it to the
    // import as entered.
    importer.PasswordSource = [](QString& p) {
        p = QStringLiteral("tajne");
        return true;
    };
    TPatExchange::TImportResult r;
    AnswerQuestions(
        [&](TQuestionForm* q) {
            ++questions;
            screenshot(q, "question-dialog.png");
            EXPECT_EQ(q->windowTitle(), Msg(MsgId::ExcQuestion));
            EXPECT_TRUE(q->Label1->text().startsWith(Msg(MsgId::ExcDupPrompt1)));
            q->ComboBox1->setCurrentIndex(2);  // skip this patient, and every later one
            q->AllButton->click();
        },
        [&] { r = importer.ImportPatients(form.LastExported()); });
    EXPECT_TRUE(r.Ok);
    // Two patients were ticked, yet only one question may appear, because the answer given with
    // the all button also covers the second duplicate.
    EXPECT_EQ(questions, 1);
    ASSERT_EQ(r.Persons.size(), 2u);
    EXPECT_EQ(r.Persons[0].Outcome, "skipped");
    EXPECT_EQ(r.Persons[1].Outcome, "skipped");
    EXPECT_EQ(static_cast<int>(TPatExchange(data).FillExportTree(-1).size()), before);
}

// A patient whose text the exchange file cannot hold: the Export button asks once, naming the patient
// and the field; No writes nothing, Yes writes the file.
TEST_F(DemoFixture, ExportAsksAboutTextsOutsideTheCodePage) {
    const std::vector<TExportNodeRec> persons = TPatExchange(data).FillExportTree(-1);
    ASSERT_FALSE(persons.empty());
    const TExportNodeRec& first = persons.front();
    data.Exec("UPDATE Person SET Comment = 'Alergia: Ω-3' WHERE PersID = " + QString::number(first.PersId));
    TExportDataForm form;
    // The test sets no tick itself, so it relies on this patient being ticked when the tree is
    // filled; the expected warning carries that patient's name.
    form.FillExportTree(data, first.PersId);
    form.show();
    galvtest::Drain();
    const QString file = dir.filePath("znaky.pms");
    form.ChooseFileName = [&](bool) { return file; };
    const QString warning = MsgFmt(MsgId::ExcUnwritableText, {first.NameText, Msg(MsgId::ExcFieldComment)});
    // No has to come first: both cases use the same file name, and a file written by Yes would
    // still exist when No is checked.
    struct Case {
        TPromptAnswer answer;
        bool written;
    } cases[] = {{TPromptAnswer::No, false}, {TPromptAnswer::Yes, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.written);
        prompt.shown.clear();
        prompt.kinds.clear();
        prompt.answers = {c.answer};
        // A finished export closes the form and a mouse click needs a visible button, so the form
        // is shown at the start of each round. On a form that is already open this changes
        // nothing.
        form.show();
        galvtest::Drain();
        QTest::mouseClick(form.ExportButton, Qt::LeftButton);
        ASSERT_FALSE(prompt.shown.isEmpty());
        EXPECT_EQ(prompt.shown[0], warning);
        EXPECT_EQ(prompt.kinds[0], TPromptKind::Warning);
        EXPECT_EQ(QFileInfo::exists(file), c.written);
        EXPECT_EQ(form.LastExported().isEmpty(), !c.written);
        // No ends with the warning alone. Yes adds a second message after the file has been
        // written, as in the plain export.
        EXPECT_EQ(prompt.shown.size(), c.written ? 2 : 1) << prompt.shown.join('|').toStdString();
    }
    if (!qEnvironmentVariable("GALV_SCREENSHOT_DIR").isEmpty()) {
        // The warning as the user sees it, answered No with Esc once it is up.
        const galvtest::TModalWatch watch([](QWidget* box) {
            if (!qobject_cast<QMessageBox*>(box)) return galvtest::CloseUnexpectedModal(box);
            screenshot(box, "export-warning.png");
            galvtest::Shortcut(box, Qt::Key_Escape);
            if (box->isVisible()) {
                ADD_FAILURE() << "Esc left the warning open";
                static_cast<QMessageBox*>(box)->done(QDialog::Rejected);
            }
        });
        // A fresh TMessageBoxPrompt is asked directly, going round the recording prompt the
        // fixture installed, so that a real message box appears.
        EXPECT_EQ(TMessageBoxPrompt().Ask(TPromptKind::Warning, warning, TPromptButtons::YesNo), TPromptAnswer::No);
    }
}

TEST_F(DemoFixture, SearchDialog) {
    TSearchPMSForm form;
    int selected = -1;
    // The callback reads selected at the time it is called, so changing the variable later in the
    // test changes the patient without another SetData.
    form.SetData(&data, [&] { return selected; });
    EXPECT_EQ(form.windowTitle(), Msg(MsgId::SrcCaption));
    EXPECT_EQ(form.DiagnosisCheckList->item(4)->checkState(), Qt::Unchecked);
    EXPECT_EQ(form.DiagnosisCheckList->item(3)->checkState(), Qt::Checked);
    // "all patients" only matters while diagnoses or treatments are searched.
    form.DiagnosisCheckBox->setChecked(false);
    // Treatments are still ticked at this point, so the option stays enabled. It goes off only
    // when the second box is cleared as well.
    EXPECT_TRUE(form.AllPatientsCheckBox->isEnabled());
    form.TreatmentCheckBox->setChecked(false);
    EXPECT_FALSE(form.AllPatientsCheckBox->isEnabled());
    form.DiagnosisCheckBox->setChecked(true);
    form.TreatmentCheckBox->setChecked(true);
    form.show();
    galvtest::Drain();
    EXPECT_FALSE(form.SearchProgressBar->isVisible());
    // Typed into the search box, Enter searches.
    auto search = [&](const QString& typed) {
        galvtest::ClickAndSelectAll(form.SearchEdit);
        galvtest::KeyClick(form.SearchEdit, Qt::Key_Delete);
        galvtest::TypeKeys(form.SearchEdit, typed);
        galvtest::KeyClick(form.SearchEdit, Qt::Key_Return);
    };
    // Blanks are trimmed from both ends before searching, so three spaces become an empty text and
    // end in the message for no hits, while "  a " becomes "a".
    search("   ");
    EXPECT_TRUE(form.SearchEdit->text().isEmpty());
    EXPECT_TRUE(prompt.shown.value(0).startsWith(Msg(MsgId::SrcNoHits1)));
    search("  a ");
    // Kept as a copy, because the next search replaces the form's outcome and the person count is
    // compared with this one afterwards.
    const TSearchOutcome all = form.Outcome();
    EXPECT_EQ(form.SearchEdit->text(), "a");
    EXPECT_GT(all.Persons + all.Diagnoses + all.Treatments, 3);
    EXPECT_EQ(form.ResultsTree->topLevelItemCount(), static_cast<int>(all.Results.size()));
    EXPECT_EQ(form.Label2->text(), Msg(MsgId::SrcTotal) + QStringLiteral(" (%1 - %2 - %3)").arg(all.Persons).arg(all.Diagnoses).arg(all.Treatments));
    screenshot(&form, "search-dialog.png");
    // Only the selected patient's diagnoses and treatments.
    selected = 0;
    form.AllPatientsCheckBox->setChecked(false);
    form.SearchButtonClick();
    for (const TSearchResultRec& h : form.Outcome().Results)
        if (h.Kind != TSearchResultRec::Person) { EXPECT_EQ(h.PersId, 0); }
    // Limiting the search to one patient narrows diagnoses and treatments only, so the number of
    // person hits must stay the same.
    EXPECT_EQ(form.Outcome().Persons, all.Persons);
    // A double click hands the hit over and closes the dialog.
    ASSERT_GT(form.ResultsTree->topLevelItemCount(), 0);
    TSearchResultRec chosen;
    TCondition condition;
    QObject::connect(&form, &TSearchPMSForm::ResultChosen, [&](const TSearchResultRec& h, const TCondition& c) {
        chosen = h;
        condition = c;
    });
    // Rows stand in the same order as Results, so the last row has to deliver the same numbers as
    // Results.back().
    QTreeWidgetItem* last = form.ResultsTree->topLevelItem(form.ResultsTree->topLevelItemCount() - 1);
    form.ResultsTreeDblClick(last);
    EXPECT_EQ(chosen.PersId, form.Outcome().Results.back().PersId);
    EXPECT_EQ(chosen.TreatResId, form.Outcome().Results.back().TreatResId);
    EXPECT_EQ(condition.Word, "a");
    EXPECT_EQ(condition.CaseClass, 1);
    EXPECT_FALSE(form.isVisible());
}

}  // namespace
