/*
 * Fills, sizes and places one reusable tooltip-type frame, and supplies the pictures and markup
 * that go with it. ShowBalloon sets the labels, measures the text, fits the frame to the screen,
 * shows it and starts a single-shot timer. The timeout and a mouse press both end in CancelHint,
 * which stops the timer and hides the frame without destroying it.
 */
#include "toolkit/balloon.h"

#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QScreen>
#include <QStyle>
#include <QTextDocument>
#include <QTimer>

#include "toolkit/icons.h"

namespace galv {

QIcon RepTreeNodeIcon(int kind) {
    switch (kind) {
        case 0: return TIcons::Icon(TIcon::TreeFolder);
        case 2: return TIcons::Icon(TIcon::RubricXRef);
        // Kind 1 and unexpected values land here, so the caller gets a picture whatever the
        // number.
        default: return TIcons::Icon(TIcon::TreeRubric);
    }
}

QIcon RemedyNodeIcon(bool polychrest) { return TIcons::RemedyImages().Image(polychrest ? 1 : 0); }

QIcon BalloonInfoIcon() { return TIcons::Icon(TIcon::Info); }

QString DisplayMarkup(const QString& markup) {
    QString out = markup;
    // The match is case-sensitive and takes in the COLOR= before the name, so the word clBlack in
    // running text stays untouched; other colour names pass through unchanged.
    out.replace(QStringLiteral("COLOR=clBlack>"), QStringLiteral("COLOR=black>"));
    out.replace(QStringLiteral("COLOR=clBlue>"), QStringLiteral("COLOR=blue>"));
    out.replace(QStringLiteral("COLOR=clGreen>"), QStringLiteral("COLOR=green>"));
    out.replace(QStringLiteral("COLOR=clRed>"), QStringLiteral("COLOR=red>"));
    return out;
}

TBalloonHint::TBalloonHint(QWidget* parent)
    : QFrame(parent, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus) {
    setObjectName(QStringLiteral("JvBalloonHint1"));
    setFrameShape(QFrame::Box);
    // Together with the no-focus window flag this leaves the keyboard with the window the user is
    // working in.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAutoFillBackground(true);
    QPalette p = palette();
    // Background and text colour are set as a pair; a dark theme's light text would be hard to
    // read on this pale yellow.
    p.setColor(QPalette::Window, QColor(0xFF, 0xFF, 0xE1));
    p.setColor(QPalette::WindowText, Qt::black);
    setPalette(p);
    auto* icon = new QLabel(this);
    icon->setPixmap(BalloonInfoIcon().pixmap(20, 20));
    FHeader = new QLabel(this);
    FHeader->setObjectName(QStringLiteral("BalloonHeader"));
    FHeader->setTextFormat(Qt::PlainText);
    QFont bold = FHeader->font();
    bold.setBold(true);
    FHeader->setFont(bold);
    FText = new QLabel(this);
    FText->setObjectName(QStringLiteral("BalloonText"));
    FText->setWordWrap(false);
    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(8, 6, 8, 8);
    layout->addWidget(icon, 0, 0);
    layout->addWidget(FHeader, 0, 1);
    layout->addWidget(FText, 1, 0, 1, 2);
    layout->setColumnStretch(1, 1);
    FTimer = new QTimer(this);
    FTimer->setSingleShot(true);
    connect(FTimer, &QTimer::timeout, this, &TBalloonHint::CancelHint);
}

void TBalloonHint::ShowBalloon(QWidget* owner, const QPoint& at, const QString& header, const QString& text,
                               int milliseconds, bool richText) {
    FOwner = owner;
    FHeader->setText(header);
    FText->setTextFormat(richText ? Qt::RichText : Qt::PlainText);
    FText->setText(richText ? DisplayMarkup(text) : text);
    // As wide as its longest line: a label guesses a narrower width for rich text and cuts lines off.
    QTextDocument doc;
    // The measuring document needs the label's own font, or idealWidth would belong to other
    // letters. The cast below drops the fraction (120.7 becomes 120) and the 4 added pixels make
    // up for it.
    doc.setDefaultFont(FText->font());
    if (richText) doc.setHtml(DisplayMarkup(text));
    else doc.setPlainText(text);
    FText->setMinimumWidth(static_cast<int>(doc.idealWidth()) + 4);
    // Must come before the placing below, which reads width() and height().
    adjustSize();
    QPoint pos = owner ? owner->mapToGlobal(at) : at;
    // Kept on the screen: a balloon beside the last rows of a list would otherwise be cut off.
    if (QScreen* screen = owner ? owner->screen() : QApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        // With an area from 0 to 1919 and a balloon 300 wide, x = 1800 becomes 1619. The left
        // limit is applied last, so a balloon wider than the screen keeps its beginning visible.
        pos.setX(std::max(area.left(), std::min(pos.x(), area.right() - width())));
        // Too low, it flips above the anchor with a gap of 10: bottom 1039, y = 1000 and height 80
        // give 910.
        if (pos.y() + height() > area.bottom()) pos.setY(std::max(area.top(), pos.y() - height() - 10));
    }
    move(pos);
    show();
    raise();
    // Starting a running timer restarts it, so the time left from an earlier balloon cannot cut
    // this one short.
    FTimer->start(milliseconds);
}

void TBalloonHint::CancelHint() {
    FTimer->stop();
    hide();
}

QString TBalloonHint::Header() const { return FHeader->text(); }
// For rich text this is the markup after DisplayMarkup, not the string the caller passed.
QString TBalloonHint::Text() const { return FText->text(); }

void TBalloonHint::mousePressEvent(QMouseEvent*) { CancelHint(); }

}  // namespace galv
