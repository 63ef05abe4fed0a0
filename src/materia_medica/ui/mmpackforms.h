#pragma once
// Registering and removing custom packs: the pack list dialog and the new-pack dialog.
#include <QDialog>
#include <QString>

#include <functional>

#include "materia_medica/browser/mmpacks.h"

class QLineEdit;
class QPushButton;
class QToolButton;
class QTreeWidget;

namespace galv::mm {

class TNewMMForm : public QDialog {
public:
    explicit TNewMMForm(QWidget* parent = nullptr);
    bool Confirmed() const { return FConfirmed; }
    // The file chosen in the open dialog as the user would have chosen it.
    void ChooseFile(const QString& path);
    void OKButtonClick();

    // The open dialog: the chosen file, empty when cancelled (tests replace it).
    std::function<QString()> OpenFile;

    QLineEdit* Edit1;  // name
    QLineEdit* Edit2;  // folder or descriptor
    QToolButton* SpeedButton1;
    QPushButton* OKButton;
    QPushButton* CancelButton;

private:
    bool FConfirmed = false;
};

class TAddRemoveMMForm : public QDialog {
public:
    struct THost {
        std::vector<TCustomMMPackData>* Data = nullptr;
        std::function<bool(const QString& name, const QString& path)> Register;  // shows its own error
        std::function<void(int index)> Remove;
        // The new-pack dialog and the removal question (tests replace them).
        std::function<bool(QString& name, QString& path)> AskNewPack;
        std::function<bool()> ConfirmRemove;
    };
    explicit TAddRemoveMMForm(THost host, QWidget* parent = nullptr);
    bool Changed() const { return FChanged; }
    void FillPackTree();
    void AddMMButtonClick();
    void RemoveMMButtonClick();

    QTreeWidget* MMTree;
    QToolButton* AddMMButton;
    QToolButton* RemoveMMButton;
    QToolButton* EditMMButton;
    QPushButton* OKButton;

private:
    THost FHost;
    bool FChanged = false;
};

}  // namespace galv::mm
