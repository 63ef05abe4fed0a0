#pragma once
// The patient manager: four tab pages (patients, diagnoses, treatments, history) over the patient
// store it owns. Created hidden by the main window at start-up (which opens the patient file) and
// shown on request after the access password. The window holds what the tabs share: the tab bar
// with its guard against unsaved edits, the settings, the tools menu and database switching, the
// viewer pool, the search-hit marks, the find dialog and the jumps of the search window.
#include <QWidget>
#include <functional>
#include <memory>
#include <string>

#include "patients/ui/matchmarks.h"
#include "patients/ui/patpage.h"

class QAction;
class QMenu;
class QStackedWidget;
class QTabBar;

namespace galv {

class TDiagnosisPage;
class TFindTextDialog;
class THistoryPage;
class TObjectViewers;
class TPatData;
class TPatientsPage;
class TTreatmentPage;
enum class MsgId : int;

class TPatManForm : public QWidget, public IPatWindow {
    Q_OBJECT
public:
    using TTab = TPatTab;

    // Opens the patient file named in the settings; a file that does not open leads through the
    // open dialog until one opens or the user cancels.
    explicit TPatManForm(const QString& appFolder, QWidget* owner = nullptr);
    ~TPatManForm() override;

    TPatData& PatData() override { return *FPatData; }

    // The main window's entry: the access password once per run (none while no file is open), then
    // the window is shown. False when the user was not let in.
    bool ShowFromMainWindow();

    // Commands of other windows, wired by their owners; their buttons and menu items stay disabled while unset.
    struct THooks {
        std::function<void()> Export;
        // False when no file was chosen (nothing read). Afterwards the person shown is shown anew and
        // the active tab refreshed.
        std::function<bool()> Import;
        std::function<void()> Search;
        // The report menu, opened at the print button.
        std::function<void(QWidget* button)> PrintReports;
        // The main window's current case: its file name (empty when it has none) and a copy of it
        // written to a file, the case's modified mark untouched (false: nothing written).
        std::function<QString()> CaseFileName;
        std::function<bool(const QString& fileName)> SaveCaseCopy;
    } Hooks;
    void UpdateHookCommands();

    TPatientsPage& Patients() const { return *FPatients; }
    TDiagnosisPage& Diagnoses() const { return *FDiagnoses; }
    TTreatmentPage& Treatments() const { return *FTreatments; }
    THistoryPage& History() const { return *FHistory; }

    QString DatabaseFileName;
    // True until the main window has let the user in once.
    bool AccessPending = true;
    bool FirstShow = true;

    // --- the window ---
    int ActiveTab() const;
    // Guard, switch and refresh; false when the guard refused (the current tab stays).
    bool SwitchTab(int tab) override;
    bool PageControl1Changing();
    void PageControl1Change();
    // The close query: the guard, then the settings; false keeps the window open.
    bool FormCloseQuery();
    // The guard alone, for the program's exit while a tab edits.
    bool ConfirmPendingEdits() { return PageControl1Changing(); }
    void ReadWindowSettings();
    void WriteWindowSettings();
    QString SettingsFile() const override;
    // "Správa údajov o pacientoch", with the patient shown.
    void UpdateCaption() override;

    // The search-hit marks and their blink.
    TMatchMarks& Marks() override { return *FMarks; }
    // Opens a search hit: the person, then (when given) the diagnosis and the treatment on their tabs,
    // each through the guard; the fields the condition matches are marked and blink.
    using TMatchCondition = TMatchMarks::TMatchCondition;
    void GotoSearchResult(int personId, int stateId, const TMatchCondition& match, int treatmentId, int objectId);

    // --- the tools menu ---
    QMenu* SettingsMenu;
    QAction *Nastaveniehesla1, *Exportdajovdosboru1, *Importdajovzosboru1, *Uloidatabzuako1, *Otvoridatabzu1,
        *Otvrapospusten1;
    void ChangePassword();
    void CreateDatabaseClick();
    void OpenDatabaseClick();
    void OpenAtStartClick();
    void ImportClick();
    void ExportClick();

    // --- finding in the rich texts ---
    TFindTextDialog* FindDialog1;
    int FindPosition = 0;
    // Opens the find dialog from the start of the text.
    void FindTextButtonClick() override;
    // Finds the next hit in the active tab's text (the diagnosis, the treatment notes, else the history).
    void FindDialog1Find();

    // --- what the tabs share ---
    int SelectedPersonId() const override;
    int SelectedStateId() const override;
    TObjectViewers& ObjectViewers() override { return *FObjectViewers; }
    void PersonChanged() override;
    void RecordGone() override;
    void ForgetHistoryPick() override;
    bool ShowDiagnosis(int stateId) override;
    bool ShowTreatment(int treatmentId) override;
    void CommandsChanged() override;
    void SearchClick() override;
    void ToolsMenuClick(QWidget* button) override;
    void PrintMenuClick(QWidget* button) override;
    QString CaseFileName() const override;
    bool SaveCaseCopy(const QString& fileName) override;

    // What the printouts of the two texts show: their titles and the texts as RTF.
    QString DiagnosisPrintTitle() const;
    QString TreatmentPrintTitle() const;
    std::string DiagnosisRtf() const;
    std::string TreatmentRtf() const;

signals:
    // The print buttons of the diagnosis text and the treatment notes.
    void PrintDiagnosisRequested();
    void PrintTreatmentRequested();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void buildWindow();
    void setCaptions();
    void openAtStart();
    // Opens a file in place of the open one; on failure the message and the previous file again.
    bool openOther(const QString& fileName);
    // Another file is open: every tab starts empty on the patients tab.
    void showOtherDatabase();
    void FormShow();
    void setTab(int tab);
    TPatPage* page(int tab) const;
    // A tab that needs a selected record: false after the message and the switch to fallbackTab.
    bool requireSelection(int id, MsgId message, int fallbackTab);

    std::unique_ptr<TPatData> FPatData;
    QString FAppFolder;
    TMatchMarks* FMarks;
    std::unique_ptr<TObjectViewers> FObjectViewers;
    QTabBar* FTabBar;
    QStackedWidget* FPages;
    TPatientsPage* FPatients;
    TDiagnosisPage* FDiagnoses;
    TTreatmentPage* FTreatments;
    THistoryPage* FHistory;
    bool FFilling = false;
};

}  // namespace galv
