#pragma once
// The pick-one question: a prompt, a drop-down of choices, OK, "&Všetky" (the answer for every later
// case, shown on request) and "&Zrušiť".
#include <QDialog>
#include <QStringList>

class QComboBox;
class QLabel;
class QPushButton;

namespace galv {

class TQuestionForm : public QDialog {
    Q_OBJECT
public:
    explicit TQuestionForm(QWidget* owner = nullptr);

    QLabel* Label1 = nullptr;
    QComboBox* ComboBox1 = nullptr;
    QPushButton* OKButton = nullptr;
    QPushButton* AllButton = nullptr;
    QPushButton* CancelButton = nullptr;
    // 0 while shown and after closing otherwise, 1 after OK, -1 after "&Všetky".
    int FResult = 0;

    // Widens the dialog, prompt and list as far as the widest choice needs (at most to the screen's
    // width), so that the closed list shows any choice whole.
    void FitChoices();
};

// Shows the question modally: index + 1 after OK, -(index + 1) after "&Všetky", -1000 when closed otherwise.
int AskChoice(QWidget* owner, const QString& caption, const QString& prompt, bool withAll, const QStringList& choices);

}  // namespace galv
