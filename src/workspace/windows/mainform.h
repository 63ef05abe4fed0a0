#pragma once
// The main window: owns the workspace, builds it up in a fixed order when it is created, offers to
// recover an autosaved case when it is shown, asks before closing and writes the settings file.
// The parts of the workspace that other windows and commands fill in later have their named places
// here (the databases, the repertory, the desktops, the evaluation).
#include <QMainWindow>
#include <QStringList>
#include <functional>
#include <memory>

#include "workspace/core/workspace.h"
#include "workspace/search/history.h"

class QAction;
class QActionGroup;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPushButton;
class QTabWidget;
class QTableWidget;
class QTimer;
class QToolBar;
class QTreeView;

namespace galv {

class TAnalysisGridView;
class TBrowseWiring;
class TCaseAutosave;
class TEvaluationRunner;
class TFamilyGridView;
class TGridExportCommands;
class TTermForm;
class TResultGridView;
class TDesktopPanel;
class TDesktops;
class TFamilyForm;
class TIniFile;
namespace mm {
class TMainMMForm;
}
class TMainForm;
class TMateriaForm;
class TPatManForm;
class TRemedyForm;
class TSearchPanel;
class TSymRemForm;
class TWordSearchEngine;
class TWorkspaceDesktopRepertory;
struct TOpenRepertoryResult;
struct TQueryData;
struct TRepertoryHooks;

// The main window's doors to the program's other wings, the materia medica browser and the patient
// manager. The program shell fills them before the first main window is made; a main window made
// without them has neither window, and its commands for them do nothing.
struct TMainFormWings {
    // The browser, owned by the main window.
    std::function<mm::TMainMMForm*(TMainForm& form)> CreateMMBrowser;
    std::function<void(TMainForm& form)> ShowMMBrowser;  // the menu command: shown and in front
    std::function<bool(TMainForm& form, int remId)> HasMMText;
    std::function<void(TMainForm& form, int remId)> DisplayRemMM;  // a remedy's texts, when it has any
    // The patient manager, owned by the main window, with the case hand-over wired both ways.
    std::function<TPatManForm*(TMainForm& form)> CreatePatientManager;
    std::function<void(TMainForm& form)> ShowPatientManager;
    // A patient record being edited is saved or dropped first; false keeps the program running.
    std::function<bool(TMainForm& form)> ConfirmPatientEdits;
};
// The doors of every main window made from now on.
void SetMainFormWings(TMainFormWings wings);

// Work the main window posts to itself, to be done once the current event has been handled.
enum class TDeferredAction {
    Maximize = 1,             // maximise after the first showing (RunMaximized)
    ShowSymptomRemedies = 2,  // refill the symptom-remedy window: the focused rubric may have changed
    ShowTips = 3,             // tip of the day after start (ShowTipsOnStartup)
    RecoverCase = 4,          // offer to reload temp.gvc left by a run that did not end normally
    RepTreeSelection = 5,     // end of a centred jump in the repertory tree
};

class TMainForm : public QMainWindow {
    Q_OBJECT
public:
    // appFolder: the program folder, where galv.cfg, temp.gvc, the databases and Help live.
    explicit TMainForm(const QString& appFolder, QWidget* parent = nullptr);
    ~TMainForm() override;

    TWorkspace& Workspace() { return ws_; }
    const TWorkspace& Workspace() const { return ws_; }
    // The desktops of the current case (FDesktops) and the word search of the open repertory.
    TDesktops& Desktops() { return *FDesktops; }
    TWordSearchEngine& SearchEngine() { return *FSearchEngine; }
    // The last evaluation (FRemedyScores, FFamilyScores) and what runs it.
    TEvaluationRunner& Evaluation() { return *FEvaluation; }
    TSearchHistory& SearchHistory() { return FSearchHistory; }
    QString SettingsFileName() const;  // galv.cfg of the program folder
    QString AutoSaveFileName() const;  // temp.gvc of the program folder

    // The steps of creation, showing and the deferred work in the order they ran.
    const QStringList& StepLog() const { return stepLog_; }

    void PostDeferred(TDeferredAction action);

    // The symptom-remedy window is created by the main block after the main window.
    void SetSymRemForm(TSymRemForm* form);
    // The repertory tree, rubric details, remedy popup and the remedy windows.
    TBrowseWiring* Browse() const { return FBrowse; }

    // Closing: asks to save a modified case, then writes the settings file. False keeps the window open.
    void FormCloseQuery(bool& CanClose);
    // True when the case may be dropped: not modified, saved, or the user chose not to save (then
    // dropped, when given, is set).
    bool AskSaveCase(bool* dropped = nullptr);
    // Shows the "no repertory" error and returns false when no repertory is open.
    bool CheckRepertoryOpen();
    void WriteSettingsFile();
    void AddToMRU(const QString& fileName);
    void UpdateMRUMenu();
    // The search-box mode of the two capital-letter buttons: 1 first letter, 2 all letters, 0 neither.
    int SearchTypeFromButtons() const;
    // The first data cell of the result grid is empty.
    bool ResultGridEmpty() const;
    QList<QToolBar*> Toolbars() const;
    QStringList KeywordItems() const;

    // The repertory menu's command: opens repId unless it is the open one; asks to save a modified case first.
    void RepertoryMenuItemClick(int repId);
    // Opens a repertory (at start and from the menu) and shows its controls and name.
    void OpenRepertory(int repId);
    // File commands.
    void Nov1Click();
    void Otvori1Click();
    void Uloiako1Click();

    // Status bar panels: 0 rubric count, 1 search time, 2 repertory name.
    QLabel* StatusPanel(int index) const;
    void ClearStatusBar();

    // Handlers of menus and toolbar buttons.
    void SwitchMainWindowMenuItemClick();
    void SwitchAnalysisMenuItemClick();
    void SwitchFamMenuItemClick();
    void WindowsMenuItemClick();
    void SettingsMenuItemClick();
    void Nastaveniavyhodnotenia1Click();
    void SortNameMenuItemClick();
    void SortWeightMenuItemClick();
    void RSortNameMenuItemClick();
    void RSortWeightMenuItemClick();
    void MMBrowserMenuClick();
    void MateriaMedica1Click();
    // The patient manager, after the access password once per run.
    void PatientManagementButtonClick();
    // The materia medica browser on the program folder's packs, made through the wings' door.
    mm::TMainMMForm* CreateMMBrowser();
    // Shows a catalogue remedy in the browser (result and analysis grids, the remedy popup).
    void DisplayRemMM(int remId);
    bool HasMMText(int remId);
    // The search data of the repertory open now; none before the word search is made or once it is gone.
    TQueryData* CurrentQueryData();
    // The case hand-over with the patient manager: a stored case handed back in a file is loaded as the
    // current case and the main window comes to the front.
    bool OpenStoredCase(const QString& fileName);
    // The whole case written to a file for the patient records; the case keeps its modified mark
    // (the copy is no save of the user's case). False when nothing was written.
    bool SaveCaseCopy(const QString& fileName);
    void MRU1Click(int tag);
    void Pomoc1Click();
    void OpenHelpPage(const QString& page);
    void Zobrazitipy1Click();
    void GalvorineWebMenuItemClick();
    void ShowToolsActionExecute();

    // Components.
    QTimer* SaveTimer = nullptr;  // the case autosave's timer
    QTabWidget* MainPageControl = nullptr;
    QWidget* MainSearchSheet = nullptr;
    QWidget* mainAnalysisSheet = nullptr;
    QWidget* FamTabSheet = nullptr;
    QTabWidget* SearchPageControl = nullptr;
    QWidget* SearchSheet = nullptr;
    QWidget* RepSheet = nullptr;
    QComboBox* KeywordEdit = nullptr;
    QPushButton* ListSympButton = nullptr;
    QPushButton* AddToSympButton = nullptr;
    QTreeView* ListSymptomTree = nullptr;
    QLineEdit* SymptomEdit = nullptr;
    QTreeView* RepTree = nullptr;
    QPushButton* AddSympRepButton = nullptr;
    QListWidget* JvOutlookBar1 = nullptr;  // the desktop buttons
    QLabel* JvGradientCaption1 = nullptr;  // caption of the current desktop
    QWidget* TreePanel = nullptr;          // holds the desktop trees
    TDesktopPanel* DesktopPanel = nullptr;
    TSearchPanel* SearchPanel = nullptr;
    TResultGridView* ReportGrid = nullptr;
    TAnalysisGridView* AnalysisGrid = nullptr;
    TFamilyGridView* FamGrid = nullptr;
    // The export and print buttons beside the analysis and family grids.
    TGridExportCommands* AnalysisGridExport = nullptr;
    TGridExportCommands* FamGridExport = nullptr;
    QLineEdit* WordNetEdit = nullptr;  // null without dict.db3
    QAction* WordNetButton = nullptr;  // null without dict.db3
    QToolBar* WodNetToolbar = nullptr; // null without dict.db3
    TTermForm* TermForm = nullptr;     // made by the first WordNet look-up
    QMenu* ListSymptomPopupMenu = nullptr;
    QMenu* RecentMenu = nullptr;
    QMenu* LoadRepMenuItem = nullptr;
    QMenu* WindowsMenu = nullptr;    // "&Zobraziť"
    QMenu* SettingsMenu = nullptr;   // "&Nastavenia"
    QMenu* EvaluationMenu = nullptr; // "Vyhodnotenie"
    QMenu* NastrojeMenuItem = nullptr;
    QMenu* HelpMenu = nullptr;
    QAction* ShowToolsAction = nullptr;
    QList<QAction*> MRUItems;  // MRU1 ... MRU5, Tag 0 ... 4 in their data

    // The windows the main window owns.
    TRemedyForm* RemedyForm = nullptr;
    TMateriaForm* MateriaForm = nullptr;
    TFamilyForm* FamilyForm = nullptr;
    mm::TMainMMForm* MainMMForm = nullptr;
    TPatManForm* PatManForm = nullptr;
    TSymRemForm* SymRemForm = nullptr;  // not owned: made by the main block
    TBrowseWiring* FBrowse = nullptr;   // a child of the window

    // Text of the print preview, kept for the grid printing.
    QStringList PreviewCaptions;

    // The page of the Help folder opened by "Web stránka programu Galvorine...".
    static const char* const kWebPage;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

    // The save command ("Uložiť"): without a file name "Uložiť ako...", otherwise the case file is
    // written and goes to the top of the recently used list.
    virtual void Uloi1Click();
    // Reads temp.gvc back as the case, without taking its name.
    virtual void RecoverAutoSavedCase();

private:
    // Creation, in its order.
    void CreateComponents();
    void CreateMenus();
    void CreateToolbars();
    void CreatePages();
    void FormCreate();
    void FormShow();
    void FormDestroy();
    void Step(const QString& name) { stepLog_ << name; }

    // Places of the later parts of the workspace; each is called where it belongs in the order.
    void HideApplicationButton();
    void OpenDatabases();
    void RemoveWordNetControls();
    void BuildRepertoryMenu();
    void SetGeneralInfoDefaults();
    void BuildCharTables();
    void LoadRemedyList();
    // The remedy catalogue was (re)loaded: the remedy list and the synthetic materia medica's remedies follow.
    void RefillRemedyViews();
    void SetSearchDefaults();
    void ResetDesktops();
    void SetupSearchList();
    void LoadSettings();
    void ApplySettings(const TIniFile& ini, bool fileExists);
    void OpenDefaultRepertory(int repId);
    void ClearReportGrid();
    void BuildFamilies();
    void CloseDatabases();
    void SaveCaseAs();
    void SaveCaseFile(const QString& fileName);
    void LoadCaseFile(const QString& fileName);
    void EvaluateDesktop();
    void ResortDesktops();
    void ReloadRepTree();
    // Commands whose windows live in files of their own (mainform_<area>.cpp).
    void Nastavenie1Click();
    void Oprogram1Click();
    void ImportCustRemMenuitemClick();
    void WordNetButtonClick();
    void FillSymptomRemedies();
    void SearchPageControlChange();

    // Handlers of the deferred actions.
    void RunDeferred(TDeferredAction action);
    void WMMaximize();
    void WMShowTips();
    void WMRecoverCase();
    void WMShowSymptomRemedies();
    void WMRepTreeSelection();
    void ShowTips(bool fromStartup);

    void MainPageControlChange(int index);
    void SwitchToAnalysisPage(QWidget* page);
    void SetButtonDown(QAction* button, bool down);  // without running the button's handler

    QAction* act(const char* name) const;

    TRepertoryHooks RepertoryHooks();
    void ApplyRepertoryResult(const TOpenRepertoryResult& result);
    void ClearRepertoryViews();
    void ShowXRefRubrics(int32_t symId);
    void ShowFamilyRemedies(int familyIndex, const QPoint& globalAnchor);
    void InstallDesktopHooks();

    TWorkspace ws_;
    TMainFormWings wings_;
    std::unique_ptr<TWorkspaceDesktopRepertory> FDesktopRepertory;
    std::unique_ptr<TDesktops> FDesktops;
    std::unique_ptr<TCaseAutosave> FAutosave;
    std::unique_ptr<TWordSearchEngine> FSearchEngine;
    std::unique_ptr<TEvaluationRunner> FEvaluation;
    TSearchHistory FSearchHistory;
    QStringList stepLog_;
    bool shown_ = false;
    bool switchingPages_ = false;

    QActionGroup* remedySortGroup_ = nullptr;
    QActionGroup* rubricSortGroup_ = nullptr;
    QActionGroup* weightGroup_ = nullptr;
    QActionGroup* caseGroup_ = nullptr;
    QList<QToolBar*> toolbars_;
    QLabel* statusPanels_[3] = {};
};

}  // namespace galv
