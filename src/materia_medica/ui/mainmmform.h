#pragma once
// The materia medica browser window: the remedy tree, the source tabs with the text view, the query box
// with the hit list, and the highlighting of the found words. Created hidden by the main window.
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

#include "materia_medica/browser/mmbrowser.h"
#include "materia_medica/browser/mmbrowsersettings.h"
#include "materia_medica/browser/mmsession.h"
#include "materia_medica/ui/mmoptionsform.h"

class QAction;
class QComboBox;
class QModelIndex;
class QLabel;
class QMenu;
class QProgressBar;
class QTimer;
class QToolBar;
class QStandardItemModel;
class QTableView;
class QTextEdit;
class QToolButton;
class QTreeView;
class QSplitter;

namespace galv::mm {

class TMMFindDialog;
class TMMOptionsForm;
class TMMTabStrip;

// The text views' font as the program's settings give it.
struct TMMMemoFont {
    QString Name = QStringLiteral("Courier New");
    int Size = 10;
    bool FixedPitch = true;
};
class TAddRemoveMMForm;
class TFoundWordsForm;
class TPreviewForm;
class TSelectRemedyForm;
class TSuggestionsForm;

// What the browser needs from the program. Everything has a default: a browser without the main window
// (tests, tools) still works on its packs.
struct TMMBrowserHooks {
    std::function<bool(int remedyId)> IsPolychrest;
    TCatalogueLookup Catalogue;                              // abbreviation in capitals -> catalogue number
    std::function<std::string(int remedyId)> CatalogueAbbrev;  // the catalogue's abbreviation, empty when unknown
    std::function<TQueryData*()> QueryData;                  // the workspace's current search data
    std::function<void(const QString&)> ShowError;
    std::function<void(const QString&)> ShowInfo;
    std::function<bool(QString& name, bool save)> ChooseResultsFile;  // the result files' dialogs
    // Filled by the dialogs: the search history, the options dialog, the remedy picker, the preview.
    std::function<void(const QString& query)> AddToSearchHistory;
    std::function<bool()> ShowOptions;  // true when confirmed
    std::function<std::string(const std::string& name)> PickRemedy;
    std::function<void(const std::string& remedy, int packIndex, int sourceId)> OpenPreview;
    // Refreshes a visible preview for a newly selected row; false when no preview is visible.
    std::function<bool(const std::string& remedy, int packIndex, int sourceId)> RefreshPreview;
    std::function<TMMMemoFont()> MemoFont;  // the settings' text font; the defaults without it
    // Opens the main pack of the program folder (the engine's own opening unless replaced).
    TMainPackOpener OpenMainPack;
    // The settings are read but not written back at the end (a tool that only looks at the window).
    bool ReadOnlySettings = false;
};

class TMainMMForm : public QWidget {
public:
    // folder: the program folder holding the main pack and galv.cfg with the registered custom packs.
    TMainMMForm(const QString& folder, TMMBrowserHooks hooks, QWidget* owner = nullptr);
    ~TMainMMForm() override;

    // Requests of the main window.
    bool HasMMText(int remedyId);
    void ShowRemedy(int remedyId);
    void FormShow();
    // Gives a text view the settings' font, touching nothing when it has it already.
    void ApplyMemoFont(QTextEdit* memo);

    // Operations of the window, also used by the tests.
    void FillRemedyTree();
    bool SelectRemedyByAbbrev(const std::string& abbrev);
    void SelectFirstRemedy();
    void BuildRemedyTabs(const std::string& abbrev);
    void MainPageControlChange();
    // 0 one row of tabs, 1 as many rows as the captions need, 2 the rows follow the mouse.
    void SetPageControlStyle(int style);
    int PageControlStyle() const { return FSettings.PageControlStyle; }
    void SearchMMtButtonClick();
    void ToggleResultList(bool on);
    void GroupByRemediesToolBarClick();
    // row counts from 1 below the header; a right click also makes the row current.
    void SelectResult(int row, Qt::MouseButton button = Qt::LeftButton);
    // Type-ahead: selects the first row whose remedy begins with prefix.
    void FindResultRow(const QString& prefix);
    void ShowPreviewMenuItemClick();
    void ShowMateriaMedicaMenuItemClick();
    void DeleteResult();
    void SortList(int column);
    void SaveResultsButtonClick();
    void LoadResultsButtonClick();
    void UpdateMMInfoLabel();
    void UpdateCountLabel();
    bool OptionsButtonClick();
    // The search switches of the toolbar: each sets its option for the next search.
    void MatchesOnAllToolBarClick();
    void SynonymButtonClick();
    void DCButtonClick();
    void MMFirstUpperCaseButtonClick();
    // The query box: its text (the first word only unless whole), the text put in, a word replaced.
    QString GetSearchText(bool wholeText);
    QString GetWholeSearchText() { return GetSearchText(true); }
    void SetSearchText(const QString& text);
    void ReplaceInQuery(const std::string& oldWord, const std::string& newWord);
    void SetFirstQueryWord(const std::string& word) { FFirstQueryWord = word; }
    // The catalogue numbers of the selected tree nodes, unknown ones left out (a drop on a desktop).
    std::vector<int32_t> SelectedRemedyIds() const;

    const TMMPacks& Packs() const { return FPacks; }
    const TRemedyTreeList& Tree() const { return FTree; }
    const std::vector<TMMTab>& Tabs() const { return FTabs; }
    const TResultList& Results() const { return FResults; }
    bool ResultsShown() const { return FResultsShown; }
    // The hit list as shown (header row first; an ungrouped row carries its pack and source beyond the
    // columns shown) and whether it is ungrouped.
    const TStringMatrix& HitList() const { return FVisible; }
    bool Ungrouped() const { return FUngrouped; }
    const std::string& CurrentRemedy() const { return FCurrentRemedy; }
    TMMSearchOptions& Options() { return FOptions; }
    // The browser's sections of the program folder's galv.cfg, read when the window is created and
    // written back (with every pack's own settings) when it is destroyed.
    TMMBrowserSettings& Settings() { return FSettings; }

    QTreeView* RemedyTree = nullptr;
    TMMTabStrip* MainPageControl = nullptr;
    QMenu* PageControlPopupMenu = nullptr;
    QTextEdit* MMMemo = nullptr;
    QTableView* StringGrid1 = nullptr;
    // The toolbar "Typ vyhľadávania": the query box with the search history as its list, and the
    // search switches and commands in this order.
    QToolBar* MMToolbar = nullptr;
    QComboBox* SearchComboBox = nullptr;
    QToolButton* SearchMMtButton = nullptr;
    QToolButton* MatchesOnAllToolBar = nullptr;
    QToolButton* SameParagraphToolBar = nullptr;
    QToolButton* SameSentenceToolBar = nullptr;
    QToolButton* ExactMatchButton = nullptr;
    QToolButton* SelectRemediesButton = nullptr;
    QToolButton* GroupByRemediesToolBar = nullptr;
    QToolButton* SaveResultsButton = nullptr;
    QToolButton* LoadResultsButton = nullptr;
    QToolButton* SynonymButton = nullptr;
    QToolButton* DCButton = nullptr;
    QToolButton* MMFirstUpperCaseButton = nullptr;
    QToolButton* MMAllUpperCaseButton = nullptr;
    QToolButton* ResultsHideListButton = nullptr;
    QToolButton* DisplaySingleMMButton = nullptr;
    QToolButton* OptionsButton = nullptr;
    QToolButton* SearchTextButton = nullptr;
    QToolButton* SearchAgainTextButton = nullptr;
    QToolButton* FoundWordsButton = nullptr;
    // Runs the options dialog, true when confirmed; tests replace it so no modal loop blocks them.
    std::function<bool(TMMOptionsForm&)> RunOptionsDialog;
    // Runs the word suggestions of a search (the chosen one is taken when the dialog was accepted);
    // tests script the choice.
    std::function<void(TSuggestionsForm&)> RunSuggestions;
    QMenu* HitListPopupMenu = nullptr;
    TMMFindDialog* FindDialog = nullptr;
    QLabel* MMInfoLabel = nullptr;
    QLabel* SearchInfoLabel = nullptr;
    QLabel* SearchTimeLabel = nullptr;
    QProgressBar* LoadProgressBar = nullptr;

protected:
    void closeEvent(QCloseEvent* e) override;
    void changeEvent(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    class TreeModel;
    class GridModel;
    void SetupHitList();
    void SetupKeys();
    void SetupPageControl();
    // Tab style 2: the rows follow the mouse (several over the tabs, one elsewhere) when captions do not fit.
    void FollowMouseForTabs(QObject* watched, QEvent* e);
    void ToggleResultsByKey();
    bool HitListEvent(QObject* watched, QEvent* e);
    void HitListKeyRelease(int key, const QString& text);
    void TakeSourceOfRow(int row);
    void FocusOrRefreshPreview();
    void ShowResultGrid();
    void LeaveResultsAndSingleMode();
    void MarkHits(const TMMTab& tab);
    void Error(const QString& text);
    void SaveAtExit();
    int TreeRowOfCurrent() const;
    void CreateToolbar();
    // The option buttons as the option record has them (after the settings were read).
    void ShowOptionButtons();
    void ShowDCButton(bool shown);
    // The history as the query box's list, the box's text kept.
    void ShowHistory();
    // The first-use initialisation of every pack's word index, with its progress in the status line.
    void InitIndexes();
    // Leaves single mode (its button released); the tree is not refilled.
    void LeaveSingleMode();
    void ReloadPacks(bool selectFirst);
    void RemedyTreeChange(const QModelIndex& index);
    void SelectNode(int node);
    void ClearCurrentSource();
    // The hidden grids and the tree after the results changed (the counts when there are none).
    void FillResultGrid();
    // After a search or a loaded file: the remedy, its tabs and its hit row in step.
    void ShowNewResults();
    // The first row of remedy (and, given, of that pack and source) becomes the current row; false when none.
    bool SelectGridRow(const std::string& remedy, int packIndex = -2, int sourceId = -1);
    bool GridShown() const;

    TMMBrowserHooks FHooks;
    // The settings and the open packs, read and written as galvtool's session does.
    TMMBrowserSession FSession;
    TMMSearchOptions& FOptions = FSession.Options;
    TMMBrowserSettings& FSettings = FSession.Settings;
    TMMPacks& FPacks = FSession.Packs;
    TMMSearchState FState;
    TMMSearchHost* FHost = nullptr;
    TResultList FResults;
    TResultGrids FGrids;
    TStringMatrix FVisible;
    TRemedyTreeList FTree;
    std::vector<TMMTab> FTabs;
    TQuickParser FParser;
    bool FResultsShown = false;
    bool FUngrouped = true;
    int FSortColumn = 0;
    bool FSortAscending = true;
    bool FShown = false;
    bool FSetupPending = true;  // the tree is built at the first showing
    bool FPreparedByRequest = false;  // first shown on the main window's request for a remedy
    bool FBuilding = false;
    int FLastFocusedNode = -1;
    std::string FCurrentRemedy;
    std::string FCurrentShortName, FCurrentTitle;
    int FCurrentPack = -2, FCurrentSource = -1;
    QString FQueryWithDiacritics;  // the query as it was before the diacritics button folded it
    std::string FFirstQueryWord;
    QAction* FDCAction = nullptr;  // the diacritics button's place in the toolbar
    TreeModel* FTreeModel = nullptr;
    GridModel* FGridModel = nullptr;
    QWidget* FPage = nullptr;
    QSplitter* FSplitter = nullptr;
    QTimer* FTypeAheadTimer = nullptr;
    QString FTypeAhead;
    bool FSkipMouseDown = false;
    bool FEnterPressed = false;  // the hit list received the press of the Enter being released
    int FClickedRow = 0;

    // Custom packs, the preview, the found words and single mode (mainmmform_packs.cpp).
public:
    // The installer's hand-over files of the program folder; the number of packs registered.
    int RunHandOver();
    bool RegisterCustomPack(const QString& name, const QString& path);
    void RemoveCustomPack(int index);
    // The registration dialog of the options dialog; true when packs were added or removed.
    bool AddRemovePacks();
    // Runs the registration dialog; tests replace it so no modal loop blocks them.
    std::function<void(TAddRemoveMMForm&)> RunAddRemoveDialog;
    // After the options dialog confirmed or changed the packs: single mode and results off, the tree anew.
    void ApplyOptions();
    void DropResults();
    // The preview of a hit-list row (from 1); made on first use.
    void OpenPreview(int row);
    TPreviewForm* Preview() const { return FPreview; }
    void GotoPreviousHitRemedy();
    void GotoNextHitRemedy();
    void FoundWordsButtonClick();
    TFoundWordsForm* FoundWords();
    void DisplaySingleMMButtonClick();
    void AddCurrentSearchToHistory();
    // F5 in the query box: picked remedies appended to the query as a bracketed list.
    void SelectRemedies();
    std::function<void(TSelectRemedyForm&)> RunRemedyPicker;  // tests replace the modal loop
    // A picker's list: every remedy and additional text of all packs, whatever the tree shows now
    // (group nodes only when withGroups).
    void FillRemedyPicker(TSelectRemedyForm& picker, bool withGroups);

private:
    void CreatePackControls();
    // The tree and the current remedy's tabs anew after the sources shown changed.
    void ShowChangedSources();
    // The search's registered flag after the registered packs changed.
    void SyncCustomPacks();
    TMMOptionsForm::THost OptionsHost();
    int CurrentGridRow() const;
    void RefreshVisiblePreview(int row);
    // A search or a result file replaced the results: no preview of dropped ones, the found words anew.
    void ResultsReplaced();
    void MarkHitsIn(QTextEdit* memo, const std::string& remedyUpper, int variant, int packIndex, int sourceId);
    TPreviewForm* FPreview = nullptr;
    TFoundWordsForm* FFoundWords = nullptr;
};

}  // namespace galv::mm
