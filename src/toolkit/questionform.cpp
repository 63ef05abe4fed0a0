/*
 * Asks the user to pick one entry of a drop-down list. The constructor places the widgets at fixed
 * coordinates, and its button handlers leave a code in FResult. AskChoice fills a form, widens it,
 * runs it, and joins that code with the list position into one number. FitChoices measures the
 * list's contents, so it has to run after the choices are added.
 */
#include "toolkit/questionform.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <algorithm>

#include "ground/messages/messages.h"
#include "storage/gui/plaintext.h"
#include "toolkit/icons.h"

namespace galv {

TQuestionForm::TQuestionForm(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                         Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("QuestionForm"));
    setFixedSize(390, 119);
    auto* icon = new QLabel(this);
    icon->setObjectName(QStringLiteral("Image1"));
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxQuestion).pixmap(32, 32));
    icon->setGeometry(12, 12, 32, 32);
    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setWordWrap(true);
    ShowPlainText(Label1);  // questions name patients and remedies from the file being read
    Label1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Label1->setGeometry(56, 8, 297, 52);
    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setGeometry(56, 62, 297, 22);
    OKButton = new QPushButton(Msg(MsgId::ExcOk), this);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    OKButton->setDefault(true);
    AllButton = new QPushButton(Msg(MsgId::ExcAll), this);
    AllButton->setObjectName(QStringLiteral("AllButton"));
    CancelButton = new QPushButton(Msg(MsgId::ExcCancel), this);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    OKButton->setGeometry(122, 90, 75, 25);
    AllButton->setGeometry(203, 90, 75, 25);
    CancelButton->setGeometry(284, 90, 75, 25);
    // OK and the all button both accept the dialog, so only FResult tells them apart; cancelling
    // leaves it at 0.
    connect(OKButton, &QPushButton::clicked, this, [this] {
        FResult = 1;
        accept();
    });
    connect(AllButton, &QPushButton::clicked, this, [this] {
        FResult = -1;
        accept();
    });
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

// Adds the same width to form, prompt and list and moves the buttons by it, which keeps the
// right-hand margins. With a size hint of 340 against a list 297 wide, extra is 340 + 4 - 297 =
// 47, and the form grows from 390 to 437.
void TQuestionForm::FitChoices() {
    // The list's own size hint follows its choices; glyphs that overhang their advance (a closing
    // bracket, an italic end) get a few pixels more.
    constexpr int kOverhang = 4;
    ComboBox1->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    int extra = ComboBox1->sizeHint().width() + kOverhang - ComboBox1->width();
    // Keeps 40 pixels of the screen free: with 800 available, a form 390 wide may grow by at most
    // 370.
    if (const QScreen* s = screen()) extra = std::min(extra, s->availableGeometry().width() - 40 - width());
    // The form only grows; short choices leave it at its designed size.
    if (extra <= 0) return;
    setFixedSize(width() + extra, height());
    for (QWidget* w : std::initializer_list<QWidget*>{Label1, ComboBox1}) w->resize(w->width() + extra, w->height());
    for (QWidget* b : std::initializer_list<QWidget*>{OKButton, AllButton, CancelButton}) b->move(b->x() + extra, b->y());
}

int AskChoice(QWidget* owner, const QString& caption, const QString& prompt, bool withAll, const QStringList& choices) {
    TQuestionForm form(owner);
    form.setWindowTitle(caption);
    form.Label1->setText(prompt);
    form.ComboBox1->addItems(choices);
    form.ComboBox1->setCurrentIndex(choices.isEmpty() ? -1 : 0);
    form.FitChoices();
    form.AllButton->setVisible(withAll);
    form.FResult = 0;
    form.exec();
    const int index = form.ComboBox1->currentIndex();
    // Counting from one lets the sign carry the button, which index 0 could not: the first entry
    // gives 1 or -1, the third 3 or -3. An empty list has index -1, so both buttons give 0.
    if (form.FResult == 1) return index + 1;
    if (form.FResult == -1) return -(index + 1);
    return -1000;
}

}  // namespace galv
