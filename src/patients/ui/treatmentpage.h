#pragma once
// The treatment tab: the treatments of the current diagnosis and the one current in the grid, with
// its remedy type, remedy, potency, dosage, start date and notes; new, edit, save, cancel and
// delete, and the list editors of the remedy types and names.
#include "patients/core/patrecords.h"
#include "patients/ui/matchmarks.h"
#include "patients/ui/patpage.h"

class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;
class QTextEdit;
class QToolButton;

namespace galv {

class TPatGrid;
class TRichEditBar;

class TTreatmentPage : public TPatPage {
    Q_OBJECT
public:
    TTreatmentPage(IPatWindow& window, QWidget* parent);

    // The id column holds the treatment's resource id: the window knows a treatment by it.
    TPatGrid* TreatmentGrid;
    QComboBox *TypLiekuComboBox, *NazovLiekuComboBox, *TypPotencieComboBox;
    QLineEdit *PotenciaEdit, *DavkovanieEdit;
    QDateEdit* ZaciatokLiecbyEdit;
    QTextEdit* TreatmentRichEdit;
    TRichEditBar* ToolBar1;
    QPushButton *NewTreatment, *EditTreatment, *DeleteTreatment, *SaveTreatmentButton, *CancelTreatment,
        *SearchTreatment;
    // The list editors, beside the remedy type and the remedy name.
    QToolButton *AddTreatmentTypeButton, *AddRemedyName;

    bool TreatmentEditMode = false;
    // The resource id of the treatment being edited; -1 for a new one or while nothing is edited.
    int CurrentTreatmentId = -1;

    // The current treatment's resource id (the grid's second column).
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
    void AddTreatmentTypeButtonClick();
    void AddRemedyNameClick();
    // With the commands of the window: enabled only while the window has a patient file.
    void EnableCommands(bool open, bool searchHook);

    // The patients tab shows another person: the treatments of his first diagnosis, the fields reset.
    void PersonChanged();
    // A search hit in a treatment (by its TreatmentId): selected and shown, the fields holding the hit marked.
    bool SelectTreatment(int treatmentId);
    void MarkHit(const TMatchMarks::TMatchCondition& match);

    bool Editing() const override { return TreatmentEditMode; }
    void Refresh() override;
    void RowClick() override { TreatmentGridClick(); }
    QTextEdit* FindTarget() const override { return TreatmentRichEdit; }
    void SetCaptions() override;

protected:
    QPushButton* SaveCommand() const override { return SaveTreatmentButton; }
    QPushButton* CancelCommand() const override { return CancelTreatment; }

private:
    void build();
    void editMode();

    // The treatment whose record the fields show (resource id and TreatmentId; -1: none): Edit and
    // Delete act on it.
    int FShownTreatmentId = -1, FShownTreatmentRowId = -1;
    // The TreatmentId of the treatment being edited.
    int FEditTreatmentRowId = -1;
};

}  // namespace galv
