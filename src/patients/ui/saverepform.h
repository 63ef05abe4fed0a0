#pragma once
// The question whether the main window's current repertorization goes into a new diagnosis.
#include <QDialog>

class QCheckBox;
class QLabel;
class QPushButton;

namespace galv {

class TSaveRepertorizationForm : public QDialog {
    Q_OBJECT
public:
    enum TAnswer { AnswerCancel, AnswerYes, AnswerNo };
    explicit TSaveRepertorizationForm(QWidget* parent = nullptr);

    // Esc and the close box leave it at AnswerCancel.
    TAnswer Answer = AnswerCancel;
    QLabel* Image1;
    QLabel* Label1;
    QCheckBox* CheckBox1;
    QPushButton* Button1;
    QPushButton* Button2;
    void Button1Click();
    void Button2Click();

    // What a title bar needs beside its title: the window's icon and its buttons.
    static constexpr int kTitleBarRoom = 120;
};

}  // namespace galv
