/*
 * Builds the frameless splash window: a sunken grey panel that fills the form, the picture inside
 * it, and the waiting text above both. Layouts place the panel and the picture, but the label is
 * placed by hand, so showEvent has to position it. The form centres itself on the primary screen
 * once, in the constructor, from its fixed size.
 */
#include "toolkit/splashform.h"

#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QVBoxLayout>

#include "ground/messages/messages.h"
#include "toolkit/icons.h"

namespace galv {

namespace {
constexpr int kWidth = 402;
constexpr int kHeight = 453;
constexpr int kLabelTop = 380;

// The splash picture of the program's image set.
class TSplashPicture : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        TIcons::PaintSplash(p, QRectF(rect()));
    }
};
}  // namespace

TSplashForm::TSplashForm(QWidget* owner)
    : QWidget(owner, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("SplashForm"));
    setFixedSize(kWidth, kHeight);

    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    Panel1->setLineWidth(1);
    // A child widget does not fill its background by default, so the grey set below would not
    // show.
    Panel1->setAutoFillBackground(true);
    QPalette pal = Panel1->palette();
    pal.setColor(QPalette::Window, QColor(0xC0, 0xC0, 0xC0));
    Panel1->setPalette(pal);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(Panel1);

    auto* inner = new QVBoxLayout(Panel1);
    inner->setContentsMargins(1, 1, 1, 1);
    Image1 = new TSplashPicture(Panel1);
    Image1->setObjectName(QStringLiteral("Image1"));
    inner->addWidget(Image1);

    // A child of the form, above the panel, so that its left edge is in the form's coordinates.
    WaitLabel = new QLabel(this);
    WaitLabel->setObjectName(QStringLiteral("WaitLabel"));
    QFont f(QStringLiteral("Times New Roman"));
    f.setPixelSize(24);
    WaitLabel->setFont(f);
    QPalette lp = WaitLabel->palette();
    lp.setColor(QPalette::WindowText, Qt::black);
    WaitLabel->setPalette(lp);
    WaitLabel->setAttribute(Qt::WA_TranslucentBackground);
    WaitLabel->setAlignment(Qt::AlignCenter);
    WaitLabel->setText(Msg(MsgId::SplashWait));
    WaitLabel->adjustSize();
    WaitLabel->raise();

    // Centred on the screen.
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect r = screen->availableGeometry();
        // With 1920 by 1040 available from the origin, the centre (959, 519) less (201, 226) puts
        // the corner at (758, 293).
        move(r.center() - QPoint(kWidth / 2, kHeight / 2));
    }
}

// Measures the label again, so a text or font changed since construction is still centred. A label
// 200 wide in the form of 402 starts at 201 - 100 = 101.
void TSplashForm::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    WaitLabel->adjustSize();
    WaitLabel->move(width() / 2 - WaitLabel->width() / 2, kLabelTop);
}

}  // namespace galv
