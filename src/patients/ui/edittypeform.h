#pragma once
// The list editor of the treatment tab: the remedy types, or the remedy names of one type. Entries
// that treatments use are not deleted: deleting them would hide or empty those treatments.
#include <QDialog>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace galv {

class TPatData;

class TEditTypeForm : public QDialog {
    Q_OBJECT
public:
    explicit TEditTypeForm(TPatData& data, QWidget* parent = nullptr);

    // false: remedy types; true: remedy names of the type TypeId.
    bool NameMode = false;
    int TypeId = -1;
    // -1 browsing, -2 a new entry, else the id being changed.
    int EditId = -1;

    // Refills the grid from the store (types, or the names of TypeId).
    void FillGrid();
    void UpdateButtons();
    int GetSelectedId() const;
    void TypLiekovGridClick();
    void NewButtonClick();
    void EditButtonClick();
    void DeleteButtonClick();
    void SaveButtonClick();
    void CancelButtonClick();

    QGroupBox* GroupBox1;
    QGroupBox* GroupBox2;
    QTableWidget* TypLiekovGrid;
    QLabel* TypLiekuLabel;
    QLineEdit* TypLiekuEdit;
    QPushButton* NewButton;
    QPushButton* EditButton;
    QPushButton* DeleteButton;
    QPushButton* SaveButton;
    QPushButton* CancelButton;

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    TPatData& FData;
};

// How many treatments use a remedy type / a remedy name.
int TreatmentTypeUseCount(TPatData& data, int typeId);
int RemedyUseCount(TPatData& data, int remedyId);

}  // namespace galv
