#pragma once
// Finding a word in a read-only text view: a small modeless dialog and its find-next, which the
// browser's Ctrl+F, F3 and Enter in the view use.
#include <QDialog>

class QCheckBox;
class QLineEdit;
class QTextEdit;

namespace galv::mm {

class TMMFindDialog : public QDialog {
public:
    TMMFindDialog(QTextEdit* view, QWidget* parent);

    void SetFindText(const QString& text);
    QString FindText() const;
    // Shows the dialog with its text selected for typing over.
    void Open();
    // Finds the next occurrence after the caret (before it when searching upwards), wrapping once
    // round the text; false and a message when there is none. An empty text finds nothing quietly.
    bool FindNext();

    QLineEdit* FindEdit = nullptr;
    QCheckBox* CaseBox = nullptr;
    QCheckBox* WholeWordsBox = nullptr;
    QCheckBox* BackwardsBox = nullptr;

private:
    QTextEdit* FView;
};

}  // namespace galv::mm
