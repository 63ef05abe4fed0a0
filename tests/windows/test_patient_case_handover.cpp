// A case stored in the patient records goes to the main window and back: the demo's stored case is
// handed over, loaded, changed and saved into its object; with another patient file open the main
// window's save writes nothing there and says so once. Opened from the patient window's viewers, the
// main window first asks to save its own modified case (Cancel: nothing is loaded).
#include <QAction>
#include <QFile>
#include <QStandardItemModel>
#include <QTreeWidget>

#include "app/messages/messages.h"
#include "patients/core/patdata.h"
#include "patients/demo/patdemo.h"
#include "storage/services/services.h"
#include "windows/mainform_fixture.h"
#include "workspace/desktop/desktops.h"
#include "patients/ui/patmanform.h"
#include "patients/ui/diagnosisobjects.h"
#include "patients/ui/objectviewers.h"

using namespace galv;
using namespace galvtest;

namespace {
std::string storedCase(TPatData& data, int id) {
    std::string bytes;
    data.Query("SELECT ResData FROM StateResources WHERE StateResId = " + QString::number(id),
               [&](TDISqlite3UniDirQuery& q) { bytes = q.AsBlob(0); });
    return bytes;
}

class PatientCaseTest : public MainFormTest {
protected:
    // The demo patient file in the program folder and the real main window shown.
    void Start() {
        WriteSettings("[Options]\r\nRunMaximized=False\r\n");
        demo = MakeDemoPatientFile(dir.path());
        ASSERT_GE(demo.CaseObjectId, 0);
        form = MakeRealForm();
        ShowAndSettle(*form);
        ASSERT_NE(form->PatManForm, nullptr);
    }
    void TearDown() override {
        form.reset();
        MainFormTest::TearDown();
    }
    TPatDemoSummary demo;
    std::unique_ptr<TMainForm> form;
};

}  // namespace

TEST_F(PatientCaseTest, StoredCaseIsEditedInTheMainWindowAndSavedBackIntoItsObject) {
    ASSERT_NO_FATAL_FAILURE(Start());
    TPatData& data = form->PatManForm->PatData();
    ASSERT_TRUE(data.IsOpen()) << "the patient manager opens the program folder's patdata.db3";
    const std::string before = storedCase(data, demo.CaseObjectId);

    const QString handOver = data.ExtractObjectToTemp(demo.CaseObjectId);
    ASSERT_EQ(handOver, Path(QStringLiteral("~$ID%1.gvc").arg(demo.CaseObjectId)));
    TDesktops& d = form->Desktops();
    ASSERT_TRUE(d.LoadCaseFile(handOver, nullptr, false, false));
    ASSERT_EQ(d.Desktop(0)->RubricCount(), 3);
    EXPECT_EQ(form->Workspace().FCaseFileName, handOver);
    d.Desktop(0)->Rubric(1)->Data.Weight = 9;
    form->Workspace().FCaseModified = true;
    if (d.Hooks.DesktopChanged) d.Hooks.DesktopChanged(0);
    Drain();
    Screenshot(*form, QStringLiteral("patient_case_handover.png"));

    form->findChild<QAction*>("Uloi1")->trigger();
    const std::string after = storedCase(data, demo.CaseObjectId);
    EXPECT_NE(after, before);
    EXPECT_EQ(after, d.SaveCaseText(nullptr)) << "the object holds the new case";
    EXPECT_FALSE(QFile::exists(handOver));
    EXPECT_FALSE(form->Workspace().FCaseModified);
    EXPECT_TRUE(prompt.History().empty());

    // The same hand-over name while another patient file is open: nothing is written there or here.
    const QString again = data.ExtractObjectToTemp(demo.CaseObjectId);
    ASSERT_TRUE(d.LoadCaseFile(again, nullptr, false, false));
    ASSERT_TRUE(data.CreateDatabase(Path("ina.db3")));
    data.Open(Path("ina.db3"));
    d.Desktop(0)->Rubric(0)->Data.Weight = 2;
    form->Workspace().FCaseModified = true;
    form->findChild<QAction*>("Uloi1")->trigger();
    d.AutosaveCase();  // the next autosave does not repeat the message
    ASSERT_EQ(prompt.History().size(), 1u);
    EXPECT_EQ(prompt.History()[0].text, MsgFmt(MsgId::PatCaseNotStored, {QFileInfo(again).fileName()}));
    EXPECT_TRUE(QFile::exists(again)) << "the file stays until the patient window closes";
    EXPECT_TRUE(form->Workspace().FCaseModified) << "the case is in no record yet";
    TPatData original;
    original.Open(Path("patdata.db3"));
    EXPECT_EQ(storedCase(original, demo.CaseObjectId), after);
    int cases = 0;
    data.Query(QStringLiteral("SELECT COUNT(*) FROM StateResources"), [&](TDISqlite3UniDirQuery& q) { cases = q.AsInteger(0); });
    EXPECT_EQ(cases, 0);

    // A forged hand-over name for an object this store never handed out is refused as well.
    original.Close();
    data.Open(Path("patdata.db3"));
    const QString forged = Path("~$ID0.gvc");
    d.SaveCaseFile(forged, nullptr, false);
    EXPECT_TRUE(QFile::exists(forged));
    EXPECT_NE(storedCase(data, 0).substr(0, 10), std::string("<Galvorine"));
}

TEST_F(PatientCaseTest, StoredCaseOpensOnlyAfterTheMainWindowsSaveQuestion) {
    ASSERT_NO_FATAL_FAILURE(Start());
    TPatData& data = form->PatManForm->PatData();
    TDesktops& d = form->Desktops();
    TObjectNodeRec entry;
    entry.StateResId = demo.CaseObjectId;
    entry.FormatId = patformat::Case;
    const QString handOver = Path(QStringLiteral("~$ID%1.gvc").arg(demo.CaseObjectId));

    // The user's own case is modified: Cancel keeps it, nothing is loaded and no viewer shows.
    const QString ownCase = form->Workspace().FCaseFileName;
    form->Workspace().FCaseModified = true;
    prompt.Answer(TPromptAnswer::Cancel);
    EXPECT_EQ(OpenObjectEntry(form->PatManForm->ObjectViewers(), data, entry), nullptr);
    ASSERT_EQ(prompt.History().size(), 1u);
    EXPECT_EQ(prompt.History()[0].text, Msg(MsgId::AskSaveCase));
    EXPECT_EQ(form->Workspace().FCaseFileName, ownCase);
    EXPECT_TRUE(form->Workspace().FCaseModified);
    EXPECT_TRUE(form->PatManForm->ObjectViewers().Viewers.empty());

    // No: the stored case, opened by a double click in the diagnosis's object list, is loaded under
    // its hand-over name.
    prompt.Clear();
    prompt.Answer(TPromptAnswer::No);
    TPatManForm& pat = *form->PatManForm;
    pat.AccessPending = false;
    pat.show();
    Drain();
    const QStringList surnames = [&] {
        QStringList out;
        for (int r = 0; r < pat.PatientModel->rowCount(); ++r) out << pat.PatientModel->item(r, 1)->text();
        return out;
    }();
    TPatManForm::SelectRow(pat.PatientGrid, int(surnames.indexOf(QStringLiteral("D'Angelo"))));
    pat.PatientGridClick();
    ASSERT_TRUE(pat.SwitchTab(TPatManForm::DiagnosisTab));
    int caseRow = -1;
    for (int r = 0; r < pat.StatesModel->rowCount() && caseRow < 0; ++r) {
        TPatManForm::SelectRow(pat.StatesGrid, r);
        pat.StatesGridClick();
        for (int i = 0; i < int(pat.StateObjectList.size()); ++i)
            if (pat.StateObjectList[size_t(i)].StateResId == demo.CaseObjectId) caseRow = i;
    }
    ASSERT_GE(caseRow, 0);
    pat.ObjectTree->setCurrentItem(pat.ObjectTree->topLevelItem(caseRow));
    pat.ObjectTreeDblClick();
    EXPECT_EQ(prompt.History().size(), 1u);
    EXPECT_EQ(form->Workspace().FCaseFileName, handOver);
    ASSERT_EQ(d.Desktop(0)->RubricCount(), 3);
    EXPECT_FALSE(form->Workspace().FCaseModified);

    // Changed and saved: the object holds the new case.
    d.Desktop(0)->Rubric(0)->Data.Weight = 7;
    form->Workspace().FCaseModified = true;
    form->findChild<QAction*>("Uloi1")->trigger();
    std::string stored;
    data.Query("SELECT ResData FROM StateResources WHERE StateResId = " + QString::number(demo.CaseObjectId),
               [&](TDISqlite3UniDirQuery& q) { stored = q.AsBlob(0); });
    EXPECT_EQ(stored, d.SaveCaseText(nullptr));
    EXPECT_FALSE(form->Workspace().FCaseModified);

    // An unmodified case is replaced without a question.
    prompt.Clear();
    EXPECT_EQ(OpenObjectEntry(form->PatManForm->ObjectViewers(), data, entry), nullptr);
    EXPECT_TRUE(prompt.History().empty());
    EXPECT_EQ(form->Workspace().FCaseFileName, handOver);
}
