// A case stored in the patient records goes to the main window and back: the demo's stored case is
// handed over, loaded, changed and saved into its object; with another patient file open the main
// window's save writes nothing there and says so once. Opened from the patient window's viewers, the
// main window first asks to save its own modified case (Cancel: nothing is loaded).
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QStandardItemModel>
#include <QTabBar>
#include <QTableView>
#include <QTest>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <QTreeWidget>
#include <functional>

#include "ground/messages/messages.h"
#include "patients/core/patdata.h"
#include "patients/demo/patdemo.h"
#include "storage/services/services.h"
#include "windows/mainform_fixture.h"
#include "workspace/desktop/desktops.h"
#include "patients/ui/diagnosispage.h"
#include "patients/ui/objectlist.h"
#include "patients/ui/patgrid.h"
#include "patients/ui/patientspage.h"
#include "patients/ui/patmanform.h"
#include "patients/ui/diagnosisobjects.h"
#include "patients/ui/filechooser.h"
#include "patients/ui/objectviewers.h"
#include "patients/core/exchange.h"
#include "patients/ui/exportdataform.h"
#include "patients/ui/patient_exchange_wiring.h"
#include "patients/ui/searchpmsform.h"
#include "toolkit/filedialog.h"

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

    // A file named like a hand-over for an object this store never handed out is an ordinary case
    // file: saved there, nothing goes into the records.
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
        for (int r = 0; r < pat.Patients().PatientGrid->Model()->rowCount(); ++r) out << pat.Patients().PatientGrid->Model()->item(r, 1)->text();
        return out;
    }();
    pat.Patients().PatientGrid->SelectRow(int(surnames.indexOf(QStringLiteral("D'Angelo"))));
    pat.Patients().PatientGridClick();
    ASSERT_TRUE(pat.SwitchTab(galv::DiagnosisTab));
    int caseRow = -1;
    for (int r = 0; r < pat.Diagnoses().StatesGrid->Model()->rowCount() && caseRow < 0; ++r) {
        pat.Diagnoses().StatesGrid->SelectRow(r);
        pat.Diagnoses().StatesGridClick();
        for (int i = 0; i < int(pat.Diagnoses().StateObjectList().size()); ++i)
            if (pat.Diagnoses().StateObjectList()[size_t(i)].StateResId == demo.CaseObjectId) caseRow = i;
    }
    ASSERT_GE(caseRow, 0);
    pat.Diagnoses().ObjectTree->setCurrentItem(pat.Diagnoses().ObjectTree->topLevelItem(caseRow));
    pat.Diagnoses().ObjectTreeDblClick();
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

namespace {

// The demo's stored case with its first rubric weighted otherwise: another case under the same id.
std::string otherCase(const std::string& stored) {
    std::string bytes = stored;
    const size_t at = bytes.find("SymWeight=\"");
    if (at == std::string::npos) return bytes + " ";
    const size_t from = at + 11, to = bytes.find('"', from);
    bytes.replace(from, to - from, bytes.substr(from, to - from) == "3" ? "4" : "3");
    return bytes;
}

}  // namespace

// The user opens the stored case in the patient window with the mouse, as a double click on it in the
// diagnosis's object list, after picking the patient and the diagnosis.
class PatientCaseMouseTest : public PatientCaseTest {
protected:
    void SetUp() override {
        PatientCaseTest::SetUp();
        SetPatFileChooser(&chooser);
    }
    void TearDown() override {
        PatientCaseTest::TearDown();
        SetPatFileChooser(nullptr);
    }
    static void Click(QAbstractItemView* view, const QModelIndex& index, bool twice = false) {
        const QRect r = view->visualRect(index);
        ASSERT_TRUE(r.isValid());
        view->scrollTo(index);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, r.center());
        if (twice) QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, r.center());
    }
    void DoubleClickStoredCase() {
        TPatManForm& pat = *form->PatManForm;
        pat.AccessPending = false;
        pat.show();
        Drain();
        int person = -1;
        for (int r = 0; r < pat.Patients().PatientGrid->Model()->rowCount(); ++r)
            if (pat.Patients().PatientGrid->Model()->item(r, 1)->text() == QStringLiteral("D'Angelo")) person = r;
        ASSERT_GE(person, 0);
        ASSERT_NO_FATAL_FAILURE(Click(pat.Patients().PatientGrid, pat.Patients().PatientGrid->Model()->index(person, 1)));
        auto* tabs = pat.findChild<QTabBar*>();
        ASSERT_NE(tabs, nullptr);
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(galv::DiagnosisTab).center());
        ASSERT_EQ(pat.ActiveTab(), galv::DiagnosisTab);
        for (int r = 0; r < pat.Diagnoses().StatesGrid->Model()->rowCount(); ++r) {
            ASSERT_NO_FATAL_FAILURE(Click(pat.Diagnoses().StatesGrid, pat.Diagnoses().StatesGrid->Model()->index(r, 1)));
            for (int i = 0; i < pat.Diagnoses().ObjectTree->topLevelItemCount(); ++i)
                if (pat.Diagnoses().StateObjectList()[size_t(i)].StateResId == demo.CaseObjectId) {
                    Click(pat.Diagnoses().ObjectTree, pat.Diagnoses().ObjectTree->model()->index(i, 0), true);
                    return;
                }
        }
        ADD_FAILURE() << "no diagnosis lists the stored case";
    }
    // The case on screen changed: one rubric weighted otherwise.
    void EditCase() {
        TDesktops& d = form->Desktops();
        d.Desktop(0)->Rubric(0)->Data.Weight = 7;
        form->Workspace().FCaseModified = true;
        if (d.Hooks.DesktopChanged) d.Hooks.DesktopChanged(0);
    }
    TScriptedFileChooser chooser;
};

// A modified case from one patient file, another file opened and its case of the same id chosen, Yes
// to the save question: the save cannot go into the other file, so it says so and writes nothing;
// both records stay as they were and the edited case stays on screen, still modified.
TEST_F(PatientCaseMouseTest, CaseOfAnotherFileUnderTheSameIdLeavesBothRecordsAlone) {
    ASSERT_NO_FATAL_FAILURE(Start());
    TPatData& data = form->PatManForm->PatData();
    const std::string caseA = storedCase(data, demo.CaseObjectId);
    const QString fileB = Path(QStringLiteral("ina.db3"));
    ASSERT_TRUE(QFile::copy(Path(QStringLiteral("patdata.db3")), fileB));
    const std::string caseB = otherCase(caseA);
    {
        TPatData b;
        b.Open(fileB);
        b.Exec(QStringLiteral("DELETE FROM DataPassword"));  // no access password to type
        b.Exec("UPDATE StateResources SET ResData = " + TPatData::Blob(caseB) +
               " WHERE StateResId = " + QString::number(demo.CaseObjectId));
    }
    ASSERT_NO_FATAL_FAILURE(DoubleClickStoredCase());
    const QString handOver = Path(QStringLiteral("~$ID%1.gvc").arg(demo.CaseObjectId));
    ASSERT_EQ(form->Workspace().FCaseFileName, handOver);
    EditCase();
    TDesktops& d = form->Desktops();
    const std::string edited = d.SaveCaseText(nullptr);

    chooser.Answers.push_back(fileB);
    form->PatManForm->Otvoridatabzu1->trigger();
    ASSERT_EQ(data.FileName(), fileB);
    prompt.Clear();
    prompt.Answer(TPromptAnswer::Yes);
    ASSERT_NO_FATAL_FAILURE(DoubleClickStoredCase());

    ASSERT_EQ(prompt.History().size(), 2u);
    EXPECT_EQ(prompt.History()[0].text, Msg(MsgId::AskSaveCase));
    EXPECT_EQ(prompt.History()[1].text, MsgFmt(MsgId::PatCaseNotStored, {QFileInfo(handOver).fileName()}));
    EXPECT_EQ(storedCase(data, demo.CaseObjectId), caseB) << "the other file's case is untouched";
    TPatData a;
    a.Open(Path(QStringLiteral("patdata.db3")));
    EXPECT_EQ(storedCase(a, demo.CaseObjectId), caseA) << "the first file's case is untouched";
    EXPECT_EQ(d.SaveCaseText(nullptr), edited) << "the edited case stays on screen";
    EXPECT_TRUE(form->Workspace().FCaseModified);
    EXPECT_EQ(form->Workspace().FCaseFileName, handOver);
    EXPECT_EQ(VexaServices.LoadFileToString(handOver), edited) << "kept until the patient window closes";
}

// The same modified case opened again and Yes answered: it is saved into its record first, then read
// back from there, so the edited case is on screen and in the record.
TEST_F(PatientCaseMouseTest, ReopeningTheModifiedCaseSavesItAndShowsIt) {
    ASSERT_NO_FATAL_FAILURE(Start());
    TPatData& data = form->PatManForm->PatData();
    ASSERT_NO_FATAL_FAILURE(DoubleClickStoredCase());
    EditCase();
    TDesktops& d = form->Desktops();
    const std::string edited = d.SaveCaseText(nullptr);
    prompt.Clear();
    prompt.Answer(TPromptAnswer::Yes);
    ASSERT_NO_FATAL_FAILURE(DoubleClickStoredCase());
    ASSERT_EQ(prompt.History().size(), 1u);
    EXPECT_EQ(prompt.History()[0].text, Msg(MsgId::AskSaveCase));
    EXPECT_EQ(storedCase(data, demo.CaseObjectId), edited);
    EXPECT_EQ(d.SaveCaseText(nullptr), edited) << "the edited case, read back, is on screen";
    EXPECT_FALSE(form->Workspace().FCaseModified);
    EXPECT_EQ(form->Workspace().FCaseFileName, Path(QStringLiteral("~$ID%1.gvc").arg(demo.CaseObjectId)));
}

// Ctrl+S on a case opened from a patient record stores it back and removes its hand-over file; the case
// attached to a new diagnosis goes as a copy (its hand-over file comes and goes with every save); after
// a normal end no temporary case file of the program is left in its folder.
TEST_F(PatientCaseMouseTest, CtrlSStoresTheCaseAndNoTemporaryCaseFileOutlivesTheProgram) {
    ASSERT_NO_FATAL_FAILURE(Start());
    TPatData& data = form->PatManForm->PatData();
    ASSERT_NO_FATAL_FAILURE(DoubleClickStoredCase());
    const QString handOver = Path(QStringLiteral("~$ID%1.gvc").arg(demo.CaseObjectId));
    ASSERT_TRUE(QFile::exists(handOver));
    EditCase();
    const std::string edited = form->Desktops().SaveCaseText(nullptr);
    // The main window comes to the front with the case (activation is asynchronous).
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == form.get(); }));
    Shortcut(form.get(), Qt::Key_S, Qt::ControlModifier);
    Drain();
    EXPECT_EQ(storedCase(data, demo.CaseObjectId), edited);
    EXPECT_FALSE(form->Workspace().FCaseModified);
    EXPECT_FALSE(QFile::exists(handOver));
    // The autosave writes the case back again meanwhile, and a copy of it goes with a new diagnosis.
    form->Desktops().AutosaveCase();
    TObjectNodeRec entry;
    ASSERT_TRUE(MakeRepertorizationEntry(data, form->Workspace().FCaseFileName,
                                         form->PatManForm->Hooks.SaveCaseCopy, entry));
    EXPECT_EQ(entry.SaveMode, 0) << "a copy: the hand-over file is no file of the user's to link to";
    ASSERT_TRUE(QFile::exists(entry.FileName));
    // The normal end: the window closes and goes.
    form->close();
    form.reset();
    const QStringList left = QDir(dir.path()).entryList({QStringLiteral("~$ID*"), QStringLiteral("~Temp$$$*")},
                                                        QDir::Files | QDir::Hidden | QDir::System);
    EXPECT_TRUE(left.isEmpty()) << left.join(' ').toStdString();
    EXPECT_TRUE(prompt.History().empty());
}

// The main window's saves of a case that came from a patient record, with the autosave timer firing
// where it fires in the running program: inside a question another window asks. A save that comes
// during an import waits for it; a refused save says so whenever the user asked for it; a case file
// that only carries a hand-over name is an ordinary case file; a stored case read with losses is
// never written back over its record.

namespace {

// Answers as the scripted prompt does, after running BeforeAnswer while the box or choice is "up", as
// a timer runs inside a real modal box.
class TWaitingPrompt : public TScriptedPrompt {
public:
    std::function<void(const QString& text)> BeforeAnswer;
    TPromptAnswer Ask(TPromptKind kind, const QString& text, TPromptButtons buttons) override {
        if (BeforeAnswer) BeforeAnswer(text);
        return TScriptedPrompt::Ask(kind, text, buttons);
    }
    int AskChoice(const QString& caption, const QString& text, const QStringList& choices) override {
        if (BeforeAnswer) BeforeAnswer(text);
        return TScriptedPrompt::AskChoice(caption, text, choices);
    }
};

class PatientCaseSaveTest : public PatientCaseTest {
protected:
    // The main window with the demo patient file, and the patient window's exchange commands wired
    // as the program wires them.
    void Start() {
        ASSERT_NO_FATAL_FAILURE(PatientCaseTest::Start());
        exportForm = std::make_unique<TExportDataForm>();
        searchForm = std::make_unique<TSearchPMSForm>();
        WirePatientExchange(*form->PatManForm, *exportForm, *searchForm);
        SetPatFileChooser(&chooser);
        SetFileDialog(&files);
    }
    void TearDown() override {
        SetFileDialog(nullptr);
        SetPatFileChooser(nullptr);
        PatientCaseTest::TearDown();
        searchForm.reset();
        exportForm.reset();
    }
    TPatData& Data() { return form->PatManForm->PatData(); }
    std::string Record(int id) { return storedCase(Data(), id); }
    // The stored case opened from the patient records, as the object viewers open it.
    void OpenCaseObject(int id) {
        TObjectNodeRec entry;
        entry.StateResId = id;
        entry.FormatId = patformat::Case;
        OpenObjectEntry(form->PatManForm->ObjectViewers(), Data(), entry);
    }
    // The case on screen changed: one rubric weighted otherwise.
    void EditCase() {
        TDesktops& d = form->Desktops();
        ASSERT_GT(d.Desktop(0)->RubricCount(), 0);
        d.Desktop(0)->Rubric(0)->Data.Weight = 7;
        form->Workspace().FCaseModified = true;
        if (d.Hooks.DesktopChanged) d.Hooks.DesktopChanged(0);
    }
    // The autosave timer fires once, from the event loop.
    void RunAutosave() {
        int ticks = 0;
        const auto counted = QObject::connect(form->SaveTimer, &QTimer::timeout, [&] { ++ticks; });
        const int interval = form->SaveTimer->interval();
        form->SaveTimer->start(1);
        EXPECT_TRUE(QTest::qWaitFor([&] { return ticks > 0; }));
        form->SaveTimer->stop();
        form->SaveTimer->setInterval(interval);
        QObject::disconnect(counted);
    }
    void PressCtrlS() {
        Shortcut(form.get(), Qt::Key_S, Qt::ControlModifier);
        Drain();
    }
    void ImportWithAnAutosaveInsideItsQuestion(int answer);
    // The stored case opened and edited in the main window; then its record is deleted, so every save
    // of it is refused.
    void OpenEditedCaseWhoseRecordIsThenDeleted() {
        ASSERT_NO_FATAL_FAILURE(Start());
        OpenCaseObject(demo.CaseObjectId);
        ASSERT_EQ(form->Workspace().FCaseFileName, HandOver());
        ASSERT_NO_FATAL_FAILURE(EditCase());
        Data().DeleteStateResource(demo.CaseObjectId);
    }
    QString HandOver() const { return Path(QStringLiteral("~$ID%1.gvc").arg(demo.CaseObjectId)); }
    QString Refusal() const { return MsgFmt(MsgId::PatCaseNotStored, {QFileInfo(HandOver()).fileName()}); }
    QStringList Texts(const TScriptedPrompt& p) const {
        QStringList out;
        for (const auto& s : p.History()) out << s.text;
        return out;
    }

    std::unique_ptr<TExportDataForm> exportForm;
    std::unique_ptr<TSearchPMSForm> searchForm;
    TScriptedFileChooser chooser;
    TScriptedFileDialog files;
};

}  // namespace

// The autosave fires while the import asks which treatment type an unknown one is, and the user then
// gives answer (-1 cancels the import). The save waits for the import: nothing goes into the record
// meanwhile, the case stays modified and on screen; the next autosave stores it.
void PatientCaseSaveTest::ImportWithAnAutosaveInsideItsQuestion(int answer) {
    const std::string before = Record(demo.CaseObjectId);
    OpenCaseObject(demo.CaseObjectId);
    ASSERT_EQ(form->Workspace().FCaseFileName, HandOver());
    ASSERT_NO_FATAL_FAILURE(EditCase());
    const std::string edited = form->Desktops().SaveCaseText(nullptr);

    // A person with a treatment type this file does not know, in an exchange file.
    const QString source = Path(QStringLiteral("zdroj.db3"));
    ASSERT_TRUE(TPatData::CreateEmptyDatabase(source));
    QString exchangeFile;
    {
        TPatData src;
        src.SetAppFolder(dir.path());
        src.Open(source);
        src.InsertTreatmentType(QStringLiteral("Bylinky"));
        TPersonRec p;
        p.Surname = QStringLiteral("Dovezená");
        p.Name = QStringLiteral("Eva");
        const int persId = src.InsertPerson(p);
        TStateRec s;
        s.Date = QDateTime(QDate(2025, 2, 3), QTime(0, 0));
        std::vector<TObjectNodeRec> none;
        const int stateId = src.InsertState(persId, s, TRichText::FromRtf("{\\rtf1 x}"), none);
        src.InsertTreatment(stateId, QStringLiteral("Bylinky"), TRichText::FromRtf("{\\rtf1 y}"), {}, {}, {}, {},
                            QDateTime(QDate(2025, 2, 3), QTime()));
        exchangeFile = TPatExchange(src).ExportPatients({persId}, false, false, {}, Path(QStringLiteral("e.pms")));
    }
    ASSERT_FALSE(exchangeFile.isEmpty());

    TWaitingPrompt waiting;
    TPromptScope scope(&waiting);
    int autosavesInside = 0;
    waiting.BeforeAnswer = [&](const QString& text) {
        if (!text.startsWith(Msg(MsgId::ExcTypePrompt1))) return;
        ++autosavesInside;
        RunAutosave();
    };
    waiting.AnswerChoice(answer);
    chooser.Answers.push_back(exchangeFile);
    form->PatManForm->Importdajovzosboru1->trigger();
    Drain();

    EXPECT_EQ(autosavesInside, 1);
    EXPECT_FALSE(Texts(waiting).contains(Refusal())) << Texts(waiting).join('\n').toStdString();
    EXPECT_EQ(Record(demo.CaseObjectId), before) << "nothing went into the record during the import";
    EXPECT_TRUE(form->Workspace().FCaseModified);
    EXPECT_EQ(form->Desktops().SaveCaseText(nullptr), edited);
    EXPECT_EQ(VexaServices.LoadFileToString(HandOver()), edited);

    RunAutosave();
    EXPECT_EQ(Record(demo.CaseObjectId), edited);
    EXPECT_FALSE(form->Workspace().FCaseModified);
    EXPECT_FALSE(QFile::exists(HandOver()));
    EXPECT_FALSE(Texts(waiting).contains(Refusal()));
}

TEST_F(PatientCaseSaveTest, AnAutosaveInsideTheQuestionOfACancelledImportWaitsForIt) {
    ASSERT_NO_FATAL_FAILURE(Start());
    ImportWithAnAutosaveInsideItsQuestion(-1);
}

TEST_F(PatientCaseSaveTest, AnAutosaveInsideTheQuestionOfAnImportThatGoesOnWaitsForIt) {
    ASSERT_NO_FATAL_FAILURE(Start());
    ImportWithAnAutosaveInsideItsQuestion(0);
}

// The record of the case on screen is deleted. The autosave says once that the case can no longer go
// back; Ctrl+S and Yes at closing say it again each time, and closing stays possible by answering No.
TEST_F(PatientCaseSaveTest, ARefusedSaveSaysSoWheneverTheUserAskedForIt) {
    ASSERT_NO_FATAL_FAILURE(OpenEditedCaseWhoseRecordIsThenDeleted());
    prompt.Clear();

    RunAutosave();
    RunAutosave();
    EXPECT_EQ(Texts(prompt), QStringList{Refusal()}) << "the autosave says it once";
    ASSERT_NO_FATAL_FAILURE(PressCtrlS());
    EXPECT_EQ(Texts(prompt), (QStringList{Refusal(), Refusal()}));

    prompt.Answer(TPromptAnswer::Yes);
    EXPECT_FALSE(form->close());
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(Texts(prompt), (QStringList{Refusal(), Refusal(), Msg(MsgId::AskSaveCase), Refusal()}));
    EXPECT_TRUE(form->Workspace().FCaseModified);

    prompt.Answer(TPromptAnswer::No);
    EXPECT_TRUE(form->close());
    EXPECT_EQ(Texts(prompt).size(), 5);
    EXPECT_EQ(Texts(prompt).last(), Msg(MsgId::AskSaveCase));
}

// The patient window stays on top and lies over the main window: the refusal that Ctrl+S in the main
// window brings opens in front of it, not behind it, where it would block the program unseen; so does
// the one after Yes at closing, which comes when the question has gone and the window system has not
// made another window active yet.
TEST_F(PatientCaseSaveTest, ARefusalOpensInFrontOfThePatientWindow) {
    ASSERT_NO_FATAL_FAILURE(OpenEditedCaseWhoseRecordIsThenDeleted());
    TPatManForm& pat = *form->PatManForm;
    pat.AccessPending = false;
    pat.show();
    pat.setGeometry(form->geometry().adjusted(40, 40, -40, -40));
    Drain();

    TPromptScope boxes(nullptr);  // the program's message boxes
    QPointer<QWidget> owner;
    QString shown;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible()) return;
        if (box->text() == Msg(MsgId::AskSaveCase)) {
            QApplication::setActiveWindow(nullptr);  // the focus is still on its way
            box->button(QMessageBox::Yes)->click();
            return;
        }
        owner = box->parentWidget();
        shown = box->text();
        box->done(QMessageBox::Ok);
    });
    watch.start(10);
    ASSERT_NO_FATAL_FAILURE(PressCtrlS());
    EXPECT_EQ(shown, Refusal());
    EXPECT_EQ(owner.data(), &pat);

    owner = nullptr;
    shown.clear();
    ASSERT_TRUE(form->Workspace().FCaseModified);
    EXPECT_FALSE(form->close());
    EXPECT_EQ(shown, Refusal());
    EXPECT_EQ(owner.data(), &pat);
}

// A case object copied into FILES whose file name begins with "~$ID" (an imported object may be named
// so) opens as the case file it is; Ctrl+S saves it there without a word.
TEST_F(PatientCaseSaveTest, ACaseFileThatOnlyCarriesAHandOverNameIsSavedAsAnyOther) {
    ASSERT_NO_FATAL_FAILURE(Start());
    TPersonRec p;
    p.Surname = QStringLiteral("Kópia");
    const int persId = Data().InsertPerson(p);
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("prinesene")));
    std::vector<TObjectNodeRec> objects(1);
    objects[0].FileName = Path(QStringLiteral("prinesene/~$ID900.gvc"));
    VexaServices.SaveStringToFile(objects[0].FileName, Record(demo.CaseObjectId));
    objects[0].FormatId = patformat::Case;
    objects[0].SaveMode = 1;
    TStateRec s;
    s.Date = QDateTime(QDate(2025, 2, 3), QTime(0, 0));
    Data().InsertState(persId, s, TRichText::FromRtf("{\\rtf1 x}"), objects);
    const QString copy = Data().FilesFolder() + QStringLiteral("/~$ID900.gvc");
    ASSERT_TRUE(QFile::exists(copy));

    OpenCaseObject(objects[0].StateResId);
    ASSERT_EQ(form->Workspace().FCaseFileName, copy);
    ASSERT_NO_FATAL_FAILURE(EditCase());
    ASSERT_NO_FATAL_FAILURE(PressCtrlS());
    EXPECT_TRUE(prompt.History().empty()) << Texts(prompt).join('\n').toStdString();
    EXPECT_FALSE(form->Workspace().FCaseModified);
    EXPECT_EQ(VexaServices.LoadFileToString(copy), form->Desktops().SaveCaseText(nullptr));
}

// A stored case holding a remedy this installation does not know: it loads without it, and the
// autosave that fires while the decoding message is up, and the next one, leave the record and the
// hand-over file whole. Ctrl+S asks where to save.
TEST_F(PatientCaseSaveTest, AStoredCaseReadWithLossesIsNotWrittenBack) {
    ASSERT_NO_FATAL_FAILURE(Start());
    std::string whole = Record(demo.CaseObjectId);
    const size_t rsn = whole.find("RSN=\"");
    ASSERT_NE(rsn, std::string::npos);
    whole.replace(rsn + 5, whole.find('"', rsn + 5) - rsn - 5, "Neznamy.");
    Data().Exec("UPDATE StateResources SET ResData = " + TPatData::Blob(whole) +
                " WHERE StateResId = " + QString::number(demo.CaseObjectId));

    TWaitingPrompt waiting;
    TPromptScope scope(&waiting);
    const QString decodeMessage = Msg(MsgId::CaseDecodeErrors);
    waiting.BeforeAnswer = [&](const QString& text) {
        if (text == decodeMessage) RunAutosave();
    };
    OpenCaseObject(demo.CaseObjectId);
    EXPECT_EQ(Texts(waiting), QStringList{decodeMessage});
    RunAutosave();
    EXPECT_EQ(Record(demo.CaseObjectId), whole);
    EXPECT_EQ(VexaServices.LoadFileToString(HandOver()), whole);
    EXPECT_TRUE(form->Workspace().FCaseFileName.isEmpty());
    EXPECT_TRUE(form->Workspace().FCaseModified);
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Galvorine"));

    files.Answer(QString());  // the save dialog, cancelled
    ASSERT_NO_FATAL_FAILURE(PressCtrlS());
    ASSERT_EQ(files.Requests().size(), 1u);
    EXPECT_TRUE(files.Requests()[0].Save);
    EXPECT_EQ(Record(demo.CaseObjectId), whole);
    EXPECT_TRUE(form->Workspace().FCaseModified);
}
