/*
 * Builds the About window and paints its background. The constructor creates all the labels and
 * buttons, including some that stay hidden, and lays them out. The version text is kept in the
 * hidden OutLabelNumber, and showEvent copies it to the visible JvVersionLabel each time the
 * window appears. The link does nothing by itself but call the function given to the constructor.
 */
#include "workspace/windows/aboutform.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "ground/messages/messages.h"
#include "storage/gui/formfont.h"
#include "workspace/types/version.h"
#include "toolkit/icons.h"
#include "toolkit/application.h"

namespace galv {

// Paints the picture on white, then covers it with white at an opacity of 190 out of 255, about 75
// percent. A black point of the picture ends up as grey 190.
QPixmap AboutBackgroundPicture(const QSize& size) {
    QPixmap pixmap(size);
    // A new pixmap has undefined contents, so it is filled before anything is drawn on it.
    pixmap.fill(Qt::white);
    QPainter p(&pixmap);
    TIcons::PaintSplash(p, QRectF(QPointF(0, 0), QSizeF(size)));
    // A light veil keeps the texts over the picture readable.
    p.fillRect(pixmap.rect(), QColor(255, 255, 255, 190));
    return pixmap;
}

TAboutForm::TAboutForm(std::function<void()> openWebPage, QWidget* parent)
    : QDialog(parent), FOpenWebPage(std::move(openWebPage)) {
    setObjectName(QStringLiteral("AboutForm"));
    SetDesktopFont(this);
    setWindowTitle(Msg(MsgId::AboutTitle));
    setFixedSize(440, 300);

    ProductLabel = new QLabel(Msg(MsgId::AboutProduct), this);
    ProductLabel->setObjectName(QStringLiteral("ProductLabel"));
    QFont big = ProductLabel->font();
    // Relative to the desktop font set above: 9 points become 18.
    big.setPointSize(big.pointSize() * 2);
    big.setBold(true);
    ProductLabel->setFont(big);
    auto* subtitle = new QLabel(Msg(MsgId::AboutSubtitle), this);
    OutLabelNumber = new QLabel(ProgramVersionText(), this);
    OutLabelNumber->setObjectName(QStringLiteral("OutLabelNumber"));
    // A child hidden explicitly stays hidden when the window is shown, and the layout gives it no
    // room.
    OutLabelNumber->hide();
    JvVersionLabel = new QLabel(this);
    JvVersionLabel->setObjectName(QStringLiteral("JvVersionLabel"));
    CreditLabel = new QLabel(Msg(MsgId::AboutCredits), this);
    DataCreditLabel = new QLabel(Msg(MsgId::AboutDataCredits), this);
    DataCreditLabel->setObjectName(QStringLiteral("DataCreditLabel"));
    DataCreditLabel->hide();
    // The target "page" is only a placeholder that makes the text a link; the handler ignores it.
    // The caption is escaped because the label reads its text as HTML.
    WebLinkLabel = new QLabel(QStringLiteral("<a href=\"page\">%1</a>").arg(Msg(MsgId::AboutWebLink).toHtmlEscaped()), this);
    WebLinkLabel->setObjectName(QStringLiteral("WebLinkLabel"));
    WebLinkLabel->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    // With true, Qt would try to open "page" itself and not emit linkActivated.
    WebLinkLabel->setOpenExternalLinks(false);
    connect(WebLinkLabel, &QLabel::linkActivated, this, [this] {
        // An empty function is allowed: the link then has no effect.
        if (FOpenWebPage) Guarded(FOpenWebPage);
    });

    CheckUpdateButton = new QPushButton(Msg(MsgId::AboutCheckUpdate), this);
    CheckUpdateButton->setObjectName(QStringLiteral("CheckUpdateButton"));
    CancelUpdateButton = new QPushButton(Msg(MsgId::AboutCancelUpdate), this);
    CancelUpdateButton->setObjectName(QStringLiteral("CancelUpdateButton"));
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    CheckUpdateButton->hide();
    CancelUpdateButton->hide();
    ProgressBar1->hide();
    OKButton = new QPushButton(QStringLiteral("OK"), this);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    // Enter presses this button.
    OKButton->setDefault(true);
    connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 16);
    layout->addWidget(ProductLabel);
    layout->addWidget(subtitle);
    layout->addSpacing(10);
    layout->addWidget(JvVersionLabel);
    layout->addWidget(OutLabelNumber);
    layout->addStretch(1);
    layout->addWidget(CreditLabel);
    layout->addWidget(DataCreditLabel);
    layout->addWidget(WebLinkLabel);
    layout->addWidget(ProgressBar1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(CheckUpdateButton);
    buttons->addWidget(CancelUpdateButton);
    buttons->addStretch(1);
    buttons->addWidget(OKButton);
    layout->addLayout(buttons);
}

void TAboutForm::showEvent(QShowEvent* event) {
    // Copied before the base class handles the event, so the label has its text when the window
    // appears.
    JvVersionLabel->setText(OutLabelNumber->text());
    QDialog::showEvent(event);
}

void TAboutForm::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // The picture is made anew at the window's size on each paint; the child widgets draw over it.
    p.drawPixmap(rect(), AboutBackgroundPicture(size()));
}

}  // namespace galv
