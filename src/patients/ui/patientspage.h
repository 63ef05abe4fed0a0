#pragma once
// The patients tab: the list of all patients and the fields of the one current in it, with browsing,
// a new patient, changes, saving, cancelling and deleting. In browse mode the fields follow the
// grid's current row; in edit mode they stay with the person being edited.
#include <functional>

#include "patients/ui/matchmarks.h"
#include "patients/ui/patpage.h"

class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTimeEdit;
class QToolButton;

namespace galv {

class TPatGrid;

class TPatientsPage : public TPatPage {
    Q_OBJECT
public:
    TPatientsPage(IPatWindow& window, QWidget* parent);

    TPatGrid* PatientGrid;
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

    bool PersonEditMode = false;
    // The person being edited; -1 for a new one or while nothing is edited.
    int CurrentPersonId = -1;

    int GetSelectedPersonId() const;
    void PatientGridClick();
    void ClearPersonFields();
    void ShowSelectedPerson();
    void SetPersonReadOnly();
    void UpdatePersonButtons();
    // False (after the message) when the store refused the write; the input stays.
    bool SavePerson();
    QString GetTitleText() const;
    // The window caption's part after "Správa údajov o pacientoch": " - " and the person, or empty.
    QString CaptionSuffix() const;
    // With the commands of the window: enabled only while the window has a patient file.
    void EnableCommands(bool open, bool searchHook, bool printHook);

    void NewButtonClick();
    void ModifyButtonClick();
    void SaveButtonClick();
    void CancelButtonClick();
    void DeleteButtonClick();
    void DiagnosisButtonClick();

    // Makes the person current in the grid, quietly (the row click is the caller's); false when he is not listed.
    bool SelectPersonById(int persId);
    // No person listed or shown: the grid empty, the fields cleared.
    void ClearPersons();
    // The names of the person shown, as the print titles give them.
    QString Surname() const;
    QString FirstName() const;

    // A search hit in a person: the person selected and shown, the fields holding the hit marked.
    bool SelectPerson(int persId);
    void MarkHit(const TMatchMarks::TMatchCondition& match);

    bool Editing() const override { return PersonEditMode; }
    bool GuardSave() override;
    void Refresh() override;
    void RowClick() override { PatientGridClick(); }
    void SetCaptions() override;

protected:
    QPushButton* SaveCommand() const override { return SaveButton; }
    QPushButton* CancelCommand() const override { return CancelButton; }

private:
    void build();
    void editMode();
    // The time zone held within -24 to 24, typed or stepped.
    void stepTimeZone(int delta);
    // During an edit the grid's row goes back to the edited person (for a new one, the row current before).
    void keepEditRow();

    // The person whose record the fields show (-1: none): Modify and Delete act on it.
    int FShownPersonId = -1;
    // The person whose row stays current while the fields are edited (-1: the first row).
    int FEditRowId = -1;
    // The stored gender and hemispheres the browse mode snaps back to.
    int FShownGender = 0;
    bool FShownNorth = true;
    bool FShownWest = false;
};

}  // namespace galv
