#pragma once
// The new-structure dialog: a new structure with its table, or an existing table registered as a
// structure, written as a new row of the structure catalogue.
#include <QDialog>
#include <vector>

#include "storage/db/sqlitedb.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace galv {

struct TNewStructure;

class TNewStrucForm : public QDialog {
    Q_OBJECT
public:
    // editors: the catalogue the row goes into; appFolder: the program folder.
    TNewStrucForm(TDISQLite3Database& editors, const QString& appFolder, QWidget* parent = nullptr);
    ~TNewStrucForm() override;

    QComboBox* StrucCombo = nullptr;
    QComboBox* OperCombo = nullptr;
    QLineEdit* StrucNameEdit = nullptr;
    QLineEdit* StrucNoteEdit = nullptr;
    QLineEdit* DatabaseEdit = nullptr;
    QPushButton* DatabaseButton = nullptr;
    QLineEdit* DataPasswordEdit = nullptr;
    QWidget* AdvancedPanel = nullptr;
    QComboBox* TableCombo = nullptr;
    QComboBox* PKCombo = nullptr;
    QLabel* ParentLabel = nullptr;
    QComboBox* ParentCombo = nullptr;
    QLabel* SortLabel = nullptr;
    QComboBox* SortCombo = nullptr;
    QComboBox* TextCombo = nullptr;
    QComboBox* CustomDataCombo = nullptr;
    QCheckBox* CustomDataRequiredCheckBox = nullptr;
    QLabel* BridgeLabel = nullptr;
    QComboBox* BridgeCombo = nullptr;
    QLabel* BridgeDimLabel = nullptr;
    QComboBox* BridgeDimCombo = nullptr;
    QGroupBox* SortingGroup = nullptr;
    QRadioButton* SortingAuto = nullptr;
    QRadioButton* SortingManual = nullptr;
    QPushButton* AdvancedButton = nullptr;
    QPushButton* OkButton = nullptr;
    QPushButton* CancelButton = nullptr;

    void AdvancedButtonClick();
    void OperComboChange();
    void SortingGroupClick();
    void DatabaseEditChange();
    bool ValidateNewStructure();
    void SaveNewStructure();
    void OkButtonClick();
    bool DetailsShown() const;
    QString BridgeLabelText() const;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FillTables(QComboBox* combo);
    void FillColumns(QComboBox* combo);
    void FillDimensions();
    bool OpenNewStrucDatabase();
    void ShowDetails(bool shown);
    TNewStructure Fields() const;
    QString DatabaseFile() const;

    TDISQLite3Database& FEditors;
    QString FAppFolder;
    TDISQLite3Database NewStrucDatabase;
    std::vector<int> FBridgeDimIds;  // ids of the structures listed in BridgeDimCombo
};

}  // namespace galv
