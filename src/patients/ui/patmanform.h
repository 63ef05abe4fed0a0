#pragma once
// The patient manager: four tabs (patients, diagnoses, treatments, history) over the patient store it
// owns. Created hidden by the main window at start-up (which opens the patient file) and shown on
// request after the access password. Every switch of tab, by a click or in code, passes the guard
// against unsaved edits and then refreshes the new tab.
#include <QColor>
#include <QWidget>
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "patients/core/patrecords.h"

class QTabBar;
class QStackedWidget;
class QTableView;
class QStandardItemModel;
class QLineEdit;
class QComboBox;
class QRadioButton;
class QPushButton;
class QToolButton;
class QDateEdit;
class QTimeEdit;
class QDateTimeEdit;
class QMenu;
class QAction;
class QTimer;
class QSlider;
class QTextEdit;
class QTreeView;
class QLabel;
class QTreeWidget;

namespace galv {

class TPatData;
class TObjectViewers;
class TObjectPopupMenu;
class TSaveObjectForm;
class TRichEditBar;
class TFindTextDialog;
class TSaveRepertorizationForm;
enum class MsgId : int;

class TPatManForm : public QWidget {
    Q_OBJECT
public:
    enum TTab { PatientsTab = 0, DiagnosisTab = 1, TreatmentTab = 2, HistoryTab = 3 };

    // Opens the patient file named in the settings; a file that does not open leads through the
    // open dialog until one opens or the user cancels.
    explicit TPatManForm(const QString& appFolder, QWidget* owner = nullptr);
    ~TPatManForm() override;

    TPatData& PatData() { return *FPatData; }
    // A case the main window saved under a hand-over name: true when the store wrote it back.
    bool StorePatientCase(const QString& fileName, const std::string& bytes);

    // The main window's entry: the access password once per run (none while no file is open), then
    // the window is shown. False when the user was not let in.
    bool ShowFromMainWindow();

    // Commands of other windows, wired by their owners; their menu items stay disabled while unset.
    struct THooks {
        std::function<void()> Export;
        std::function<void()> Import;  // the active tab is refreshed afterwards
        std::function<void()> Search;
        std::function<void()> PrintReports;
        // The main window's current case: its file name (empty when it has none) and a copy of it
        // written to a file, the case's modified mark untouched (false: nothing written).
        std::function<QString()> CaseFileName;
        std::function<bool(const QString& fileName)> SaveCaseCopy;
    } Hooks;
    void UpdateHookCommands();

    // --- state ---
    QString DatabaseFileName;
    int CurrentPersonId = -1;
    int CurrentStateId = -1;
    int CurrentTreatmentId = -1;
    bool PersonEditMode = false;
    bool StateEditMode = false;
    bool TreatmentEditMode = false;
    int SortKeyId = -1;
    bool AccessPending = true;
    bool FirstShow = true;
    int HistoryStateId = -1;
    int HistoryTreatmentId = -1;
    std::array<QColor, 6> MatchColors;
    int MatchPhase = -1;

    // --- the window ---
    int ActiveTab() const;
    // Guard, switch and refresh; false when the guard refused (the current tab stays).
    bool SwitchTab(int tab);
    bool PageControl1Changing();
    void PageControl1Change();
    // The close query: the guard, then the settings; false keeps the window open.
    bool FormCloseQuery();
    // The guard alone, for the program's exit while a tab edits.
    bool ConfirmPendingEdits() { return PageControl1Changing(); }
    void ReadWindowSettings();
    void WriteWindowSettings();
    QString SettingsFile() const;

    // Search-hit marks (a control's mark is its "match" property) and their blink.
    void StartMatchHighlight();
    void Timer1Timer();
    void ClearMatchHighlights();
    void ShowMatchHighlights(int phase);
    QTimer* Timer1;

    // Opens a search hit: the person, then (when given) the diagnosis and the treatment on their tabs,
    // each through the guard; the fields the condition matches are marked and blink. match gives the
    // 1-based position of the accepted occurrence in a text, 0 when there is none.
    using TMatchCondition = std::function<int(const QString& text)>;
    void GotoSearchResult(int personId, int stateId, const TMatchCondition& match, int treatmentId, int objectId);
    static void MarkEditMatch(const TMatchCondition& match, QLineEdit* edit);
    static void MarkRichEditMatch(const TMatchCondition& match, QTextEdit* edit);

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

    // --- patients tab ---
    QTableView* PatientGrid;
    QStandardItemModel* PatientModel;
    QLineEdit *NameEdit, *SurnameEdit, *RodneDBEdit, *UlicaTrvEdit, *MestoTrvEdit, *PSCTrvDBEdit, *CommentEdit,
        *MobilDBEdit, *TelefonDomovEdit, *TelefonPracaEdit, *EmailEdit, *PlaceOfBirthEdit, *TimeZoneEdit,
        *Longitude1Edit, *Longitude2Edit, *Longitude3Edit, *Latitude1Edit, *Latitude2Edit;
    QComboBox* TitleCombo;
    QRadioButton *ManRadio, *WomanRadio, *EastButton, *WestButton, *NorthButton, *SouthButton;
    QToolButton *TimeZoneUp, *TimeZoneDown;
    QDateEdit* DateEdit;
    QTimeEdit* TimeEdit;
    QPushButton *DiagnosisButton, *SearchButton, *NewButton, *ModifyButton, *DeleteButton, *SaveButton, *CancelButton,
        *HesloButton, *PrintReportButton;

    int GetSelectedPersonId() const;
    void PatientGridClick();
    void ClearPersonFields();
    void ShowSelectedPerson();
    void SetPersonReadOnly();
    void UpdatePersonButtons();
    // False (after the message) when the store refused the write; the input stays.
    bool SavePerson();
    void UpdateCaption();
    QString GetTitleText() const;
    void NewButtonClick();
    void ModifyButtonClick();
    void SaveButtonClick();
    void CancelButtonClick();
    void DeleteButtonClick();
    void DiagnosisButtonClick();
    void PatientGridClickSort(int column);

    // --- diagnosis tab ---
    QTableView* StatesGrid;
    QStandardItemModel* StatesModel;
    QDateTimeEdit* StateDateEdit;
    QComboBox* StateTypeCombo;
    QLineEdit* StateDescriptionEdit;
    // In the order awakening, mind, emotions, energy, body: each track bar with its edit.
    std::array<QSlider*, 5> Scales{};
    std::array<QLineEdit*, 5> ScaleEdits{};
    QTextEdit* StateRichEdit;
    TRichEditBar* StandardToolBar;
    QPushButton *NewStateButton, *EditStateButton, *DeleteStateButton, *SaveStateButton, *CancelStateButton,
        *TreatmentButton, *SearchDiagnosisButton;
    // The objects of the diagnosis shown or edited. SaveState hands this list to the store, which
    // writes added objects and removes dropped ones in the same transaction as the diagnosis.
    std::vector<TObjectNodeRec> StateObjectList;
    int GetSelectedStateId() const;
    void StatesGridClick();
    void ShowStateFields(const TStateFields& f);
    QString GetStateTypeText() const;
    void UpdateStateButtons();
    void SetStateReadOnly();
    // False (after the message) when the store refused the write; the input stays.
    bool SaveState();
    void NewStateButtonClick();
    void EditStateButtonClick();
    void SaveStateButtonClick();
    void CancelStateButtonClick();
    void DeleteStateButtonClick();
    void TreatmentButtonClick();
    // The repertorization question of a new diagnosis; tests answer it here (unset: shown modally).
    std::function<void(TSaveRepertorizationForm& form)> RunRepertorizationQuestion;
    // "Ask" of the settings: true when a new diagnosis asks nothing.
    bool GetAskInsertRepertorization() const;
    void SetAskInsertRepertorization(bool value);
    QToolButton* AddCurrentRepertorizationButton;
    // Appends the main window's current case to the diagnosis's objects: a link to its file, else a
    // copy in the program folder. False (nothing appended) when no copy could be made.
    bool AttachCurrentRepertorization();
    void AddCurrentRepertorizationButtonClick();
    // The scale edits: typing moves the track bar; leaving caps at 100, a non-number becomes 0.
    void ScaleEditChange(int scale);
    void ScaleEditExit(int scale);

    // --- treatment tab ---
    QTableView* TreatmentGrid;
    QStandardItemModel* TreatmentModel;
    QComboBox *TypLiekuComboBox, *NazovLiekuComboBox, *TypPotencieComboBox;
    QLineEdit *PotenciaEdit, *DavkovanieEdit;
    QDateEdit* ZaciatokLiecbyEdit;
    QTextEdit* TreatmentRichEdit;
    TRichEditBar* ToolBar1;
    QPushButton *NewTreatment, *EditTreatment, *DeleteTreatment, *SaveTreatmentButton, *CancelTreatment,
        *SearchTreatment;
    // The selected treatment's resource id (the grid's second column).
    int GetSelectedTreatmentId() const;
    void TreatmentGridClick();
    void ShowTreatmentFields(const TTreatmentFields& f);
    QString GetRemedyTypeText() const;
    void UpdateTreatmentButtons();
    void SetTreatmentReadOnly();
    // False (after the message) when refused: no remedy type, or the store's failure.
    bool SaveTreatment();
    void NewTreatmentClick();
    void EditTreatmentClick();
    void SaveTreatmentClick();
    void CancelTreatmentClick();
    void DeleteTreatmentClick();
    void TypLiekuComboBoxClick();

    // --- history tab ---
    QTreeView* HistoryTree;
    QStandardItemModel* HistoryModel;
    QTextEdit* HistoryText;
    QAction* FindHistoryText;
    void FillHistory();
    void HistoryTreeClick();
    // Double click: the node's diagnosis or treatment on its own tab.
    void GotoHistoryItem();
    QMenu* HistoryMenu;
    QAction *Zobrazidetaily1, *Zobrazivetkyinformcie1, *Skryvetkyinformcieoliebe1;
    // Right button: the node under pos (if any) is selected; the menu's items follow; the menu opens
    // there unless popup is false (tests).
    void HistoryTreeMouseDown(const QPoint& pos, bool popup = true);
    void SetAllHistoryExpanded(bool expanded);

    // --- finding in the rich texts ---
    TFindTextDialog* FindDialog1;
    int FindPosition = 0;
    // Opens the find dialog from the start of the text.
    void FindTextButtonClick();
    // Finds the next hit in the active tab's text (the diagnosis, the treatment notes, else the history).
    void FindDialog1Find();

    // Selects a grid's data row (0-based) without running its click.
    static void SelectRow(QTableView* view, int row);

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void buildWindow();
    QWidget* buildPatientsTab();
    QWidget* buildDiagnosisTab();
    QWidget* buildTreatmentTab();
    QWidget* buildHistoryTab();
    void setCaptions();
    void openAtStart();
    // Opens a file in place of the open one; on failure the message and the previous file again.
    bool openOther(const QString& fileName);
    void clearAllTabs();
    void updateDataCommands();
    void refillPersonGrid();
    void refillStatesGrid();
    void refillTreatmentGrid();
    void FormShow();
    void showHistoryNode();
    void setTab(int tab);
    // A tab that needs a selected record: false after the message and the switch to fallbackTab.
    bool requireSelection(int id, MsgId message, int fallbackTab);
    QList<QWidget*> markableControls() const;
    // Loads a rich text and remembers its bytes: a save writes them back unless the user edited it.
    void showRtf(QTextEdit* edit, const std::string& rtf, std::string& shown, bool& edited);

    std::unique_ptr<TPatData> FPatData;
    QString FAppFolder;
    QTabBar* FTabBar;
    QStackedWidget* FPages;
    // The stored gender and hemispheres the browse mode snaps back to.
    int FShownGender = 0;
    bool FShownNorth = true;
    bool FShownWest = false;
    bool FFilling = false;
    // The treatment row being edited (TreatmentId; CurrentTreatmentId holds its resource id).
    int FEditTreatmentRowId = -1;
    // The rich texts as read: written back unchanged unless the user edited them (a damaged text
    // is never rewritten by a save of other fields).
    std::string FStateRtf, FTreatmentRtf;
    bool FStateTextEdited = false, FTreatmentTextEdited = false, FLoadingText = false;

    // --- objects and list editors (patmanform_objects.cpp) ---
public:
    // The pool of object viewers, made with the window: whether an audio output exists is decided then.
    TObjectViewers& ObjectViewers() { return *FObjectViewers; }

    // The lists of StateObjectList and of the diagnosis picked in the history (HistoryObjectNodes);
    // an item's data is its index in the vector.
    QTreeWidget* ObjectTree = nullptr;
    QTreeWidget* HistoryTreeView = nullptr;
    std::vector<TObjectNodeRec> HistoryObjectNodes;
    QToolButton *AddObjectButton = nullptr, *DeleteObjectButton = nullptr, *EditObjectButton = nullptr,
                *SaveObjectToFileButon = nullptr;
    TObjectPopupMenu* ObjectPopupMenu = nullptr;
    TSaveObjectForm& SaveObjectForm();
    void ShowHistoryObjects(const std::vector<TObjectNodeRec>& objects);
    void AddObjectNode(const TObjectNodeRec& entry);
    void UpdateObjectButtons();
    void AddObjectButtonClick();
    void EditObjectButtonClick();
    void DeleteObjectButtonClick();
    void SaveObjectToFileButonClick();
    void Zobraziobjekt1Click();
    void ObjectTreeDblClick();
    void HistoryTreeViewDblClick();
    void ObjectTreeMouseDown(const QPoint& pos);
    void HistoryTreeViewMouseDown(const QPoint& pos);
    // The list editors of the treatment tab, beside the remedy type and the remedy name.
    QToolButton *AddTreatmentTypeButton = nullptr, *AddRemedyName = nullptr;
    void AddTreatmentTypeButtonClick();
    void AddRemedyNameClick();

private:
    void MakeObjectViewers();
    void buildObjectLists();
    void buildListEditorButtons();
    // StateObjectList was replaced or edit mode changed: the object list and its buttons follow.
    void stateObjectsChanged();
    void fillObjectList(QTreeWidget* list, const std::vector<TObjectNodeRec>& nodes);
    // The focused entry of a list, null when there is none.
    TObjectNodeRec* focusedObject(QTreeWidget* list);
    void openObject(QTreeWidget* list);
    void saveObjectToFile(QTreeWidget* list);
    std::unique_ptr<TObjectViewers> FObjectViewers;
    TSaveObjectForm* FSaveObjectForm = nullptr;
};

}  // namespace galv
