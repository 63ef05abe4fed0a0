/*
 * Puts a yes/no question with a check box and keeps the reply in Answer. Both buttons close the
 * dialog with accept(), so its result code does not tell yes from no: the caller has to read
 * Answer, which starts at AnswerCancel and is changed here by the two button handlers alone.
 */
#include "patients/ui/saverepform.h"

#include <QCheckBox>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

#include "ground/messages/messages.h"
#include "toolkit/icons.h"

namespace galv {

TSaveRepertorizationForm::TSaveRepertorizationForm(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("SaveRepertorizationForm"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    setWindowTitle(Msg(MsgId::PmAskRepCaption));
    auto* grid = new QGridLayout(this);
    Image1 = new QLabel(this);
    Image1->setPixmap(TIcons::Icon(TIcon::Help).pixmap(32, 32));
    Label1 = new QLabel(Msg(MsgId::PmAskRepQuestion), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setWordWrap(true);
    CheckBox1 = new QCheckBox(Msg(MsgId::PmAskRepDontAsk), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    // Starts ticked. No handler here acts on the box; its state has to be read from the widget.
    CheckBox1->setChecked(true);
    Button1 = new QPushButton(Msg(MsgId::PmAskRepYes), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setDefault(true);
    Button2 = new QPushButton(Msg(MsgId::PmAskRepNo), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    grid->addWidget(Image1, 0, 0, Qt::AlignTop);
    grid->addWidget(Label1, 0, 1);
    grid->addWidget(CheckBox1, 1, 1);
    grid->addLayout(buttons, 2, 0, 1, 2);
    // Wide enough for the whole title beside the title bar's icon and buttons: the word-wrapped
    // question alone made the dialog narrower than its title.
    QFont titleFont = font();
    // Measured in bold so that the width also suffices for a title bar that draws its text bold. A
    // title 300 pixels wide gives a minimum width of 300 + 120 = 420.
    titleFont.setBold(true);
    setMinimumWidth(QFontMetrics(titleFont).horizontalAdvance(windowTitle()) + kTitleBarRoom);
    connect(Button1, &QPushButton::clicked, this, &TSaveRepertorizationForm::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TSaveRepertorizationForm::Button2Click);
}

void TSaveRepertorizationForm::Button1Click() {
    // Stored before accept(), which ends a modal run and emits the dialog's signals.
    Answer = AnswerYes;
    accept();
}

void TSaveRepertorizationForm::Button2Click() {
    Answer = AnswerNo;
    // A no is an answer too, so it accepts; a rejected dialog means that the question was left
    // open.
    accept();
}

}  // namespace galv
