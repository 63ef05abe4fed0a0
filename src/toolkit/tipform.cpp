/*
 * Shows tips one at a time, beginning with a random one, and reports the state of its start-up
 * box. LoadTips reads a file into the kind of list the constructor takes. showTip alone changes
 * current_ and the label's text, which keeps the two in step. Nothing here stores the start-up
 * choice: ShowOnStartup only reads the box, so it has to be asked while the form still exists.
 */
#include "toolkit/tipform.h"

#include <QCheckBox>
#include <QFile>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRandomGenerator>
#include <QVBoxLayout>

#include "ground/messages/messages.h"
#include "storage/base/codepage.h"
#include "storage/gui/plaintext.h"

namespace galv {

TTipForm::TTipForm(const QStringList& tips, bool showOnStartup, QWidget* parent) : QDialog(parent), tips_(tips) {
    setObjectName(QStringLiteral("JvTip"));
    setWindowTitle(Msg(MsgId::TipTitle));
    setModal(true);
    resize(440, 260);

    auto* frame = new QFrame(this);
    frame->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    // Without this the frame, being a child widget, would not paint the palette's window colour.
    frame->setAutoFillBackground(true);
    QPalette pal = frame->palette();
    pal.setColor(QPalette::Window, QColor(0xFF, 0xFF, 0xE8));
    frame->setPalette(pal);

    HeaderLabel = new QLabel(Msg(MsgId::TipHeader), frame);
    HeaderLabel->setObjectName(QStringLiteral("HeaderLabel"));
    QFont hf = HeaderLabel->font();
    hf.setBold(true);
    hf.setPointSizeF(hf.pointSizeF() * 1.4);
    HeaderLabel->setFont(hf);
    TipLabel = new QLabel(frame);
    TipLabel->setObjectName(QStringLiteral("TipLabel"));
    TipLabel->setWordWrap(true);
    ShowPlainText(TipLabel);  // tips.txt is plain text
    TipLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    auto* fl = new QVBoxLayout(frame);
    fl->addWidget(HeaderLabel);
    // The stretch gives the tip all the height left over when the dialog is enlarged.
    fl->addWidget(TipLabel, 1);

    ShowOnStartupCheck = new QCheckBox(Msg(MsgId::TipShowOnStartup), this);
    ShowOnStartupCheck->setObjectName(QStringLiteral("ShowOnStartupCheck"));
    ShowOnStartupCheck->setChecked(showOnStartup);
    NextButton = new QPushButton(Msg(MsgId::TipNext), this);
    NextButton->setObjectName(QStringLiteral("NextButton"));
    CloseButton = new QPushButton(Msg(MsgId::TipClose), this);
    CloseButton->setObjectName(QStringLiteral("CloseButton"));
    CloseButton->setDefault(true);
    // With a single tip the next one would be the same again.
    NextButton->setEnabled(tips_.size() > 1);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(ShowOnStartupCheck);
    buttons->addStretch(1);
    buttons->addWidget(NextButton);
    buttons->addWidget(CloseButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(frame, 1);
    layout->addLayout(buttons);

    // May ask for one past the last tip; showTip wraps it.
    connect(NextButton, &QPushButton::clicked, this, [this] { showTip(current_ + 1); });
    connect(CloseButton, &QPushButton::clicked, this, &QDialog::accept);

    // bounded(n) yields 0 to n - 1 and needs n above zero, hence the test for an empty list. This
    // comes last because showTip writes to the label created above.
    showTip(tips_.isEmpty() ? 0 : static_cast<int>(QRandomGenerator::global()->bounded(tips_.size())));
}

bool TTipForm::ShowOnStartup() const { return ShowOnStartupCheck->isChecked(); }

void TTipForm::showTip(int index) {
    if (tips_.isEmpty()) {
        current_ = 0;
        TipLabel->clear();
        return;
    }
    // Wraps to the beginning: with 5 tips, index 5 shows tip 0. Callers pass no negative index,
    // which the remainder would leave negative.
    current_ = index % tips_.size();
    TipLabel->setText(tips_[current_]);
}

QStringList TTipForm::LoadTips(const QString& fileName) {
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly)) return {};
    const QByteArray bytes = f.readAll();
    // The whole file is decoded before it is split, so one encoding holds for all its lines.
    const QString text = cp1250::textFileToUnicode(std::string_view(bytes.constData(), size_t(bytes.size())));
    QStringList tips;
    for (QString line : text.split(QLatin1Char('\n'))) {
        // Also drops the carriage return left by a file with CRLF line ends.
        line = line.trimmed();
        if (!line.isEmpty()) tips << line;
    }
    return tips;
}

}  // namespace galv
