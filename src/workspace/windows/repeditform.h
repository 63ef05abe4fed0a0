#pragma once
// The structure editor window "Editory": the catalogue of structures in a grid with its commands,
// and below it a tab for every structure opened for editing.
#include <QDialog>

#include "storage/db/sqlitedb.h"

class QAction;
class QSplitter;
class QTabWidget;
class QTableWidget;
class QToolBar;

namespace galv {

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
    // A new-structure dialog of the window; tests answer it.
    virtual int ExecNewStrucForm();

private:
    void Move(int delta);
    int RowDimId(int row) const;

    QString FAppFolder;
    TDISQLite3Database FEditors;
    int FRemediesDimId = -1;
};

}  // namespace galv
