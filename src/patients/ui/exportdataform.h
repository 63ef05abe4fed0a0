#pragma once
// The patient export dialog: settings (objects, compression, password), the patients with check
// boxes, and a progress panel while the exchange file is written. Created by the main block last;
// the patient window shows it for its file and selected person with ShowExport.
#include <QDialog>
#include <functional>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QProgressBar;
class QPushButton;
class QTreeWidget;
class QWidget;

namespace galv {

class TPatData;

class TExportDataForm : public QDialog {
    Q_OBJECT
public:
    explicit TExportDataForm(QWidget* owner = nullptr);

    // Fills the tree from the store with only persId ticked and shows the dialog modally, over owner
    // when one is given.
    int ShowExport(TPatData& data, int persId, QWidget* owner = nullptr);
    // Every person in surname order, only persId ticked.
    void FillExportTree(TPatData& data, int persId);
    // The file the last export wrote; empty when none.
    QString LastExported() const { return lastExported_; }
    // The save dialog; tests answer it. Gets whether compressing, returns the name (empty: cancelled).
    std::function<QString(bool compress)> ChooseFileName;

    QGroupBox* SettingsGroup = nullptr;
    QCheckBox* ObjectCheckbox = nullptr;
    QCheckBox* CompressCheckBox = nullptr;
    QCheckBox* PasswordCheckbox = nullptr;
    QLabel* Label1 = nullptr;
    QLineEdit* Heslo1Edit = nullptr;
    QLabel* Label2 = nullptr;
    QLineEdit* Heslo2Edit = nullptr;
    QPushButton* ExportButton = nullptr;
    QPushButton* CancelButton = nullptr;
    QTreeWidget* PatientTree = nullptr;
    QMenu* ExportPopupMenu = nullptr;
    QWidget* BottomPanel = nullptr;
    QLabel* Label3 = nullptr;
    QProgressBar* ExportProgressBar = nullptr;

    void ExportButtonClick();
    void SetAllTicks(bool ticked);

private:
    void passwordCheckboxClick();
    TPatData* data_ = nullptr;
    QString lastExported_;
};

}  // namespace galv
