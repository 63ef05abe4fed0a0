#pragma once
// The look of the desktop bar (OutlookBarCustomDraw): large buttons with their image above the
// caption on the navigation style's blue gradient; the current desktop's button is drawn pressed, in a
// dark blue frame, a button under the mouse in a black frame with a white one inside.
#include <QStyledItemDelegate>

class QListWidget;

namespace galv {

class TOutlookBarDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    static constexpr int kImageSize = 32;
};

// Gives the bar its background, its delegate and the image size.
void InstallOutlookBarLook(QListWidget* bar);

}  // namespace galv
