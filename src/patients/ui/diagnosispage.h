#pragma once
// The diagnosis tab: the diagnoses of the current patient and the one current in the grid, with its
// date, type, description, five scales, formatted text and attached objects; new, edit, save, cancel
// and delete, the question whether the current repertorization goes into a new diagnosis, and the
// object list with its buttons and menu (edited in memory, written with the diagnosis).
#include <array>
#include <functional>
#include <vector>

#include "patients/core/patrecords.h"
#include "patients/ui/matchmarks.h"
#include "patients/ui/patpage.h"

class QComboBox;
class QDateTimeEdit;
class QLineEdit;
class QPushButton;
class QSlider;
class QTextEdit;
class QToolButton;

namespace galv {

class TObjectList;
class TObjectPopupMenu;
class TPatGrid;
class TRichEditBar;
class TSaveObjectForm;
class TSaveRepertorizationForm;

class TDiagnosisPage : public TPatPage {
    Q_OBJECT
public:
    TDiagnosisPage(IPatWindow& window, QWidget* parent);

    TPatGrid* StatesGrid;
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
    QToolButton *AddObjectButton, *DeleteObjectButton, *EditObjectButton, *SaveObjectToFileButon,
        *AddCurrentRepertorizationButton;
    // The objects of the diagnosis shown or edited. The save hands them to the store, which writes
    // added objects and removes dropped ones in the same transaction as the diagnosis.
    TObjectList* ObjectTree;
    TObjectPopupMenu* ObjectPopupMenu;
    std::vector<TObjectNodeRec>& StateObjectList();

    bool StateEditMode = false;
    // The diagnosis being edited; -1 for a new one or while nothing is edited.
    int CurrentStateId = -1;

    int GetSelectedStateId() const;
    void StatesGridClick();
    // The fields of a diagnosis as the store read them (stateId: the diagnosis they are, -1: none).
    void ShowStateFields(const TStateFields& f, int stateId = -1);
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
    // The scale edits: typing moves the track bar; leaving caps at 100, a non-number becomes 0.
    void ScaleEditChange(int scale);
    void ScaleEditExit(int scale);
    // With the commands of the window: enabled only while the window has a patient file.
    void EnableCommands(bool open, bool searchHook);

    // The repertorization question of a new diagnosis; tests answer it here (unset: shown modally).
    std::function<void(TSaveRepertorizationForm& form)> RunRepertorizationQuestion;
    // "Ask" of the settings: true when a new diagnosis asks nothing.
    bool GetAskInsertRepertorization() const;
    void SetAskInsertRepertorization(bool value);
    // Appends the main window's current case to the objects: a link to its file, else a copy in the
    // program folder. False (nothing appended) when no copy could be made.
    bool AttachCurrentRepertorization();
    void AddCurrentRepertorizationButtonClick();

    // The object list.
    TSaveObjectForm& SaveObjectForm();
    void UpdateObjectButtons();
    void AddObjectButtonClick();
    void EditObjectButtonClick();
    void DeleteObjectButtonClick();
    void SaveObjectToFileButonClick();
    void Zobraziobjekt1Click();
    void ObjectTreeDblClick();
    // Right button: the entry under pos (if any) is selected; the menu's items follow; the menu opens
    // there unless popup is false (tests).
    void ObjectTreeMouseDown(const QPoint& pos, bool popup = true);

    // The patients tab shows another person: his diagnoses, the first row current, the fields empty.
    void PersonChanged();
    // A search hit in a diagnosis: it is selected and shown, the fields holding the hit are marked, and
    // the object holding it (when one does) is selected in the list.
    bool SelectState(int stateId);
    void MarkHit(const TMatchMarks::TMatchCondition& match, int objectId);
    // The date of the diagnosis shown, for the print titles.
    QDate StateDate() const;

    bool Editing() const override { return StateEditMode; }
    void Refresh() override;
    void RowClick() override { StatesGridClick(); }
    QTextEdit* FindTarget() const override { return StateRichEdit; }
    void SetCaptions() override;

protected:
    QPushButton* SaveCommand() const override { return SaveStateButton; }
    QPushButton* CancelCommand() const override { return CancelStateButton; }

private:
    void build();
    void buildObjectPanel();
    void editMode();

    // The diagnosis whose record the fields show (-1: none): Edit and Delete act on it.
    int FShownStateId = -1;
    TSaveObjectForm* FSaveObjectForm = nullptr;
};

// The types a diagnosis can have, in the order of the type list.
QStringList StateTypes();

}  // namespace galv
