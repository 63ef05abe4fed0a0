/*
 * Draws a strip of tabs, either in one scrolling row or wrapped over several, and reports a new
 * current tab through CurrentChanged. Layout computes all tab rectangles, and painting, clicks,
 * scrolling and the row count rely on it, so they agree on where a tab is. An empty rectangle
 * means that the tab is not shown. FCurrent is the current tab, or -1 for none, and FFirst is the
 * first tab shown in the single row. Changes to the tabs or the mode end in Changed, which renews
 * the height.
 */
#include "materia_medica/ui/mmtabstrip.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace galv::mm {

namespace {
constexpr int kPad = 8;      // each side of a caption
constexpr int kArrows = 36;  // the two scroll arrows of a single row that does not fit
}  // namespace

TMMTabStrip::TMMTabStrip(QWidget* parent) : QWidget(parent) {
    // Without tracking, mouseMoveEvent would come only while a button is held down.
    setMouseTracking(true);
    // The height is fixed to sizeHint(), so it follows the row count when Changed calls
    // updateGeometry().
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setContextMenuPolicy(Qt::CustomContextMenu);
}

// A caption 50 pixels wide gives a tab of 66.
int TMMTabStrip::TabWidth(const QString& text) const { return fontMetrics().horizontalAdvance(text) + 2 * kPad; }

int TMMTabStrip::RowHeight() const { return fontMetrics().height() + 8; }

int TMMTabStrip::addTab(const QString& text) {
    FTabs.push_back({text, QColor(), TabWidth(text)});
    if (FCurrent < 0) FCurrent = 0;
    Changed();
    // The first tab becomes current by itself and is reported; later tabs are added without being
    // selected.
    if (FTabs.size() == 1 && CurrentChanged) CurrentChanged(0);
    return count() - 1;
}

void TMMTabStrip::removeTab(int index) {
    if (index < 0 || index >= count()) return;
    FTabs.erase(FTabs.begin() + index);
    const int before = FCurrent;
    // Keeps the same tab current where possible: with tab 2 of three current, removing tab 0 makes
    // it 1. Removing the last remaining tab gives -1.
    if (FCurrent >= count()) FCurrent = count() - 1;
    else if (index < FCurrent) --FCurrent;
    FFirst = std::clamp(FFirst, 0, std::max(0, count() - 1));
    Changed();
    // Removing the current tab 1 of three leaves the index at 1, but another tab now stands there,
    // so that case is reported as well.
    if ((before != FCurrent || index == before) && CurrentChanged) CurrentChanged(FCurrent);
}

QString TMMTabStrip::tabText(int index) const { return index >= 0 && index < count() ? FTabs[index].Text : QString(); }

void TMMTabStrip::setTabTextColor(int index, const QColor& color) {
    if (index < 0 || index >= count()) return;
    FTabs[index].Color = color;
    update();
}

void TMMTabStrip::setCurrentIndex(int index) {
    // Selecting the current tab again does nothing, so a callback that sets the same index does
    // not loop.
    if (index < -1 || index >= count() || index == FCurrent) return;
    FCurrent = index;
    if (!FMultiRow && FCurrent >= 0) {
        // Scroll the single row so the current tab shows whole.
        if (FCurrent < FFirst) FFirst = FCurrent;
        while (FFirst < FCurrent && TabRect(FCurrent).isEmpty()) ++FFirst;
    }
    update();
    if (CurrentChanged) CurrentChanged(FCurrent);
}

void TMMTabStrip::SetMultiRow(bool on) {
    if (FMultiRow == on) return;
    FMultiRow = on;
    FFirst = 0;
    if (!on && FCurrent >= 0)
        while (FFirst < FCurrent && TabRect(FCurrent).isEmpty()) ++FFirst;
    Changed();
}

// Measures the bare captions, without the padding that Overflows counts, and keeps 40 pixels free:
// a strip 300 wide fits captions of up to 260.
bool TMMTabStrip::CaptionsFit() const {
    int sum = 0;
    for (const TTab& t : FTabs) sum += fontMetrics().horizontalAdvance(t.Text);
    return sum <= width() - 40;
}

bool TMMTabStrip::Overflows() const {
    int sum = 0;
    for (const TTab& t : FTabs) sum += t.Width;
    return sum > width();
}

// Returns one rectangle per tab, at the same index as in FTabs.
std::vector<QRect> TMMTabStrip::Layout(int width) const {
    std::vector<QRect> rects(FTabs.size());
    const int h = RowHeight();
    if (FMultiRow) {
        int x = 0, row = 0;
        for (size_t i = 0; i < FTabs.size(); ++i) {
            const int w = std::min(FTabs[i].Width, std::max(width, 1));
            // At width 100, tabs of 40, 50 and 30 put the third on row 1, since 90 + 30 exceeds
            // 100. The x > 0 test keeps a tab of full width from leaving an empty row above it.
            if (x > 0 && x + w > width) {
                x = 0;
                ++row;
            }
            rects[i] = QRect(x, row * h, w, h);
            x += w;
        }
        return rects;
    }
    const int room = Overflows() ? width - kArrows : width;
    int x = 0;
    for (size_t i = static_cast<size_t>(FFirst); i < FTabs.size(); ++i) {
        // Take width 200, tabs of 60, 80, 70 and 40, and FFirst 1. The arrows leave room for 164,
        // so tabs 1 and 2 end at 150 and tab 3 is left out; tabs 0 and 3 keep empty rectangles.
        if (x + FTabs[i].Width > room && static_cast<int>(i) > FFirst) break;
        rects[i] = QRect(x, 0, FTabs[i].Width, h);
        x += FTabs[i].Width;
    }
    return rects;
}

QRect TMMTabStrip::TabRect(int index) const {
    if (index < 0 || index >= count()) return {};
    return Layout(width())[static_cast<size_t>(index)];
}

int TMMTabStrip::RowCount() const {
    if (!FMultiRow || FTabs.empty()) return 1;
    int rows = 1;
    // bottom() is the last pixel inside: with rows of 20, a tab on the second row ends at 39, and
    // 39 / 20 + 1 is 2.
    for (const QRect& r : Layout(width())) rows = std::max(rows, r.bottom() / RowHeight() + 1);
    return rows;
}

QSize TMMTabStrip::sizeHint() const { return {200, RowCount() * RowHeight() + 2}; }

QSize TMMTabStrip::minimumSizeHint() const { return {40, RowCount() * RowHeight() + 2}; }

void TMMTabStrip::Changed() {
    FLastRows = RowCount();
    updateGeometry();
    update();
}

void TMMTabStrip::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    // Another width can wrap the tabs differently. Changed runs only when the row count differs,
    // so resizing does not keep asking for a new layout.
    if (RowCount() != FLastRows) Changed();
}

void TMMTabStrip::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const std::vector<QRect> rects = Layout(width());
    const QPalette& pal = palette();
    p.fillRect(rect(), pal.window());
    for (size_t i = 0; i < FTabs.size(); ++i) {
        const QRect r = rects[i];
        if (r.isEmpty()) continue;
        const bool current = static_cast<int>(i) == FCurrent;
        // The current tab starts 2 pixels higher than the others. One pixel is taken off right and
        // bottom because drawRect() draws its outline that much further out.
        const QRect box = r.adjusted(0, current ? 0 : 2, -1, -1);
        p.fillRect(box, current ? pal.base() : pal.button());
        p.setPen(pal.color(QPalette::Mid));
        p.drawRect(box);
        p.setPen(FTabs[i].Color.isValid() ? FTabs[i].Color : QColor(Qt::black));
        p.drawText(box, Qt::AlignCenter, FTabs[i].Text);
    }
    if (!FMultiRow && Overflows()) {
        const int h = RowHeight();
        p.setPen(pal.color(QPalette::ButtonText));
        const QRect left(width() - kArrows, 0, kArrows / 2, h), right(width() - kArrows / 2, 0, kArrows / 2, h);
        // Painted after the tabs, so the arrows cover a first tab that is wider than the room.
        p.fillRect(left.united(right), pal.button());
        p.drawText(left, Qt::AlignCenter, QStringLiteral("◀"));
        p.drawText(right, Qt::AlignCenter, QStringLiteral("▶"));
    }
}

void TMMTabStrip::mousePressEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) return QWidget::mousePressEvent(e);
    const QPoint pos = e->position().toPoint();
    // At width 200, x from 164 scrolls left and from 182 scrolls right. The arrows move the view,
    // not the current tab.
    if (!FMultiRow && Overflows() && pos.x() >= width() - kArrows) {
        const bool right = pos.x() >= width() - kArrows / 2;
        const std::vector<QRect> rects = Layout(width());
        // Scrolling right stops once the last tab has a rectangle. An overflowing strip holds at
        // least one tab, so back() is valid.
        if (!right && FFirst > 0) --FFirst;
        else if (right && rects.back().isEmpty()) ++FFirst;
        update();
        return;
    }
    const std::vector<QRect> rects = Layout(width());
    for (size_t i = 0; i < rects.size(); ++i)
        if (!rects[i].isEmpty() && rects[i].contains(pos)) {
            setCurrentIndex(static_cast<int>(i));
            return;
        }
}

void TMMTabStrip::mouseMoveEvent(QMouseEvent* e) {
    if (MouseMoved) MouseMoved();
    QWidget::mouseMoveEvent(e);
}

}  // namespace galv::mm
