/*
 * Paints the text cut to the present width and shows the whole of it on hovering. ShownText works
 * the cut out afresh for both painting and the tooltip test, so no stored copy can go stale when
 * the text, font or width changes.
 */
#include "toolkit/elidedlabel.h"

#include <QHelpEvent>
#include <QPainter>
#include <QStyle>
#include <QToolTip>

#include "storage/gui/plaintext.h"

namespace galv {

TElidedLabel::TElidedLabel(QWidget* parent) : QLabel(parent) {
    setTextFormat(Qt::PlainText);
    setWordWrap(false);
}

QSize TElidedLabel::sizeHint() const {
    // The height of one line of text; the width of the ellipsis alone, whatever the text.
    const QMargins m = contentsMargins();
    const QFontMetrics fm = fontMetrics();
    return QSize(fm.horizontalAdvance(QStringLiteral("\u2026")) + m.left() + m.right() + 2 * frameWidth(),
                 fm.height() + m.top() + m.bottom() + 2 * frameWidth());
}

// QLabel's own minimum depends on the text and would stop a layout from making the label narrower.
QSize TElidedLabel::minimumSizeHint() const { return sizeHint(); }

QString TElidedLabel::ShownText() const {
    return fontMetrics().elidedText(text(), Qt::ElideRight, contentsRect().width());
}

bool TElidedLabel::event(QEvent* event) {
    // A tooltip set by the caller takes precedence and goes the usual way through QLabel.
    if (event->type() == QEvent::ToolTip && toolTip().isEmpty()) {
        auto* help = static_cast<QHelpEvent*>(event);
        if (ShownText() != text())
            QToolTip::showText(help->globalPos(), PlainToolTip(text()), this);
        else
            QToolTip::hideText();
        return true;
    }
    return QLabel::event(event);
}

// QLabel's painting is not called, as it would draw the uncut text; the frame therefore has to be
// drawn here.
void TElidedLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    drawFrame(&painter);
    style()->drawItemText(&painter, contentsRect(), QStyle::visualAlignment(layoutDirection(), alignment()), palette(),
                          isEnabled(), ShownText(), foregroundRole());
}

}  // namespace galv
