#pragma once
// TImportRemForm: copies the user remedies of an older base.db3 into the current one. The file is
// typed or chosen through the file dialog; every refusal and the outcome come as a message box.
#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QTextEdit;
class QToolButton;

namespace galv {

class TWorkspace;

class TImportRemForm : public QDialog {
    Q_OBJECT
public:
    TImportRemForm(TWorkspace& ws, QWidget* parent = nullptr);

    QLabel* Label1;
    QLineEdit* DatabaseEdit;
    QToolButton* BrowseButton;
    QTextEdit* ImportMemo;
    QPushButton* ImportButton;

    void ImportButtonClick();

private:
    TWorkspace& FWs;
};

}  // namespace galv
