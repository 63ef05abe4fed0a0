#pragma once
// The object dialog of the diagnosis tab: file, save mode, comment and description of an attached
// object. One instance, kept by the patient window and reused.
#include <QDialog>
#include <functional>

class QLineEdit;
class QLabel;
class QPushButton;
class QRadioButton;
class QGroupBox;

namespace galv {

class TSaveObjectForm : public QDialog {
    Q_OBJECT
public:
    explicit TSaveObjectForm(QWidget* parent = nullptr);

    bool Accepted = false;
    // OK asks before storing a file over 1,500,000 bytes in the database.
    bool SizeCheck = true;
    // The entry is not stored yet: OK then refuses a file name that names no file (modes 0 and 1).
    bool NewEntry = true;

    int SaveMode() const;
    void SetSaveMode(int mode);
    // Runs the file chooser; returns the description proposed (the name up to its first full stop)
    // when the description was empty, else empty; empty when cancelled.
    QString ChooseFile();
    bool CheckFileSize() const;
    void BitBtn1Click();
    // Shows the dialog modally; true when it was accepted.
    bool Execute();

    // The chooser: (filter, start file) -> the file chosen, empty when cancelled.
    std::function<QString(const QString& filter, const QString& start)> AskOpenFileName;
    // The filter of the chooser in the form the platform's dialog takes.
    static QString FileFilter();
    // "desc|patterns|desc|patterns" to Qt's "desc (patterns);;..." (patterns split at ';').
    static QString QtFilter(const QString& barFilter);

    QLabel* Label1;
    QLineEdit* FileNameEdit;
    QPushButton* FileButton;
    QGroupBox* SaveTypeRadioGroup;
    QRadioButton* ModeButtons[3];
    QLineEdit* CommentEdit;
    QLineEdit* KeyWordsEdit;
    QPushButton* BitBtn1;
    QPushButton* BitBtn2;

protected:
    void showEvent(QShowEvent* e) override;
};

}  // namespace galv
