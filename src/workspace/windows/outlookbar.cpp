/*
 * Paints each entry of the bar as a button and sets up the list to use that painting. The delegate
 * takes the look from the item's state: selected means pressed, and pressed wins over the mouse
 * being above it. The size hint and the painting share kImageSize and must be changed together.
 */
#include "workspace/windows/outlookbar.h"

#include <QListWidget>
#include <QPainter>

namespace galv {

void TOutlookBarDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                const QModelIndex& index) const {
    // The view uses one painter for many items, so its state is restored at the end.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, false);
    // drawRect reaches one pixel further right and down, hence the larger insets there: the frame
    // keeps 3 pixels at both sides.
    const QRect r = option.rect.adjusted(3, 2, -4, -3);
    const bool pressed = option.state & QStyle::State_Selected;
    const bool hot = option.state & QStyle::State_MouseOver;
    if (pressed) painter->fillRect(r, QColor(255, 255, 255, 60));

    const QIcon icon = index.data(Qt::DecorationRole).value<QIcon>();
    const int s = kImageSize;
    const QRect imageRect(r.center().x() - s / 2 + (pressed ? 1 : 0), r.top() + 4 + (pressed ? 1 : 0), s, s);
    icon.paint(painter, imageRect);

    QFont f = option.font;
    f.setBold(pressed);
    painter->setFont(f);
    painter->setPen(Qt::white);
    const QRect textRect(r.left() + 2, imageRect.bottom() + 2, r.width() - 4, r.bottom() - imageRect.bottom() - 2);
    // Measured with the font actually drawn, as bold captions are wider.
    const QString text = QFontMetrics(f).elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight,
                                                    textRect.width());
    painter->drawText(textRect, Qt::AlignHCenter | Qt::AlignTop, text);

    if (pressed) {
        painter->setPen(QColor(0x00, 0x00, 0x80));  // dark blue
        painter->drawRect(r);
    } else if (hot) {
        painter->setPen(Qt::black);
        painter->drawRect(r);
        painter->setPen(Qt::white);
        painter->drawRect(r.adjusted(1, 1, -1, -1));
    }
    painter->restore();
}

QSize TOutlookBarDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
    // A font height of 16 gives 32 + 16 + 14 = 62, leaving the caption 19 pixels.
    return QSize(80, kImageSize + option.fontMetrics.height() + 14);
}

void InstallOutlookBarLook(QListWidget* bar) {
    bar->setItemDelegate(new TOutlookBarDelegate(bar));
    bar->setIconSize(QSize(TOutlookBarDelegate::kImageSize, TOutlookBarDelegate::kImageSize));
    bar->setMouseTracking(true);
    bar->setSpacing(2);
    bar->setStyleSheet(QStringLiteral(
        "QListWidget { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #6b93cf, stop:1 #2b5597);"
        " border: 1px solid #1f3f73; }"));
}

}  // namespace galv
