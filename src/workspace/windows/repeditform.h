#pragma once
// The structure editor window "Editory": the catalogue of structures in a grid with its commands,
// and below it a tab for every structure opened for editing.
#include <QDialog>

#include "storage/db/sqlitedb.h"

class QAction;
class QCheckBox;
class QComboBox;
class QPushButton;
class QSplitter;
class QTabWidget;
class QTableWidget;
class QToolBar;

namespace galv {

class TStructureSheet;

class TRepEditForm : public QDialog {
    Q_OBJECT
public:
    explicit TRepEditForm(const QString& appFolder, QWidget* parent = nullptr);
    ~TRepEditForm() override;

    QTableWidget* DimensionGrid = nullptr;
    QToolBar* DimToolBar = nullptr;
    QAction* EditButton = nullptr;
    QAction* AddDimButton = nullptr;
    QAction* MoveUpButton = nullptr;
    QAction* MoveDownButton = nullptr;
    QAction* DeleteButton = nullptr;
    QTabWidget* PageControl1 = nullptr;
    QToolBar* TreeToolBar = nullptr;
    QAction* AddNodeButton = nullptr;
    QAction* AddChildButton = nullptr;
    QAction* RenameNodeButton = nullptr;
    QAction* CustomEditButton = nullptr;
    QAction* DeleteNodeButton = nullptr;
    QAction* SaveTreeButton = nullptr;
    QAction* RefreshButton = nullptr;
    QAction* CloseSheetButton = nullptr;
    QComboBox* SearchTextCombo = nullptr;
    QCheckBox* FullBranchSearchBox = nullptr;
    QPushButton* FindTextButton = nullptr;
    QPushButton* FindNextButton = nullptr;

    // The sheet of the active tab (nullptr when none).
    TStructureSheet* CurrentSheet() const;
    void SaveTreeButtonClick();
    void RefreshButtonClick();
    void CloseSheetButtonClick();
    void FindTextButtonClick(bool next);
    // Asks about every modified structure from the active tab on; false keeps the window open.
    bool FormCloseQuery();

    void LoadDimensions();
    void EditButtonClick();
    void AddDimButtonClick();
    void DeleteButtonClick();
    void MoveUpButtonClick();
    void MoveDownButtonClick();
    // The structure of the current grid row; -1 when the row holds none.
    int CurrentDimId() const;
    // Opens the structure in a tab of its own (or activates its tab); overridden by the tree editor.
    virtual void OpenDimension(int dimId);

    TDISQLite3Database& Editors() { return FEditors; }
    const QString& AppFolder() const { return FAppFolder; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;
    // A new-structure dialog of the window; tests answer it.
    virtual int ExecNewStrucForm();

private:
    void Move(int delta);
    void UpdateCurrentSheet();
    // The question about unsaved changes; false when the user cancelled or the save failed.
    bool AskToSave(TStructureSheet* sheet);
    int RowDimId(int row) const;

    QString FAppFolder;
    TDISQLite3Database FEditors;
    int FRemediesDimId = -1;
};

}  // namespace galv
