/*
 * Works out column widths in pixels from the text of a grid's cells. GridColumnWidths walks the
 * slot table row by row and keeps the widest text of the measured columns, then turns those maxima
 * into widths. The cells' fonts come from GridCellFont, which lays a cell's own name, size and
 * bold type over the base font passed in.
 */
#include "workspace/print/gridwidths.h"

#include <QFontMetrics>
#include <algorithm>

namespace galv {

namespace {
// Room beside a cell's text: the delegate's and the header's margins.
constexpr int kTextMargin = 10;
}  // namespace

QFont GridFont() {
    QFont f(QStringLiteral("Tahoma"));
    f.setPointSize(8);
    return f;
}

QFont GridCellFont(const QFont& base, const TGridCell& cell) {
    QFont f = base;
    if (!cell.FontName.isEmpty()) f.setFamily(cell.FontName);
    if (cell.FontSize > 0) f.setPointSize(cell.FontSize);
    f.setBold(cell.Bold);
    return f;
}

std::vector<int> GridColumnWidths(const TGridContent& g, const QFont& base, bool measureAll) {
    auto measured = [&](int col) { return measureAll || g.Columns[static_cast<size_t>(col)].AutoSize; };
    // Each distinct cell is measured once, as most positions share a few cells.
    std::vector<int> cellWidth(g.Rich.size(), -1);
    // Parallel lists: metrics[k] belongs to fonts[k], so both must grow together.
    std::vector<QFont> fonts;
    std::vector<QFontMetrics> metrics;
    auto measure = [&](uint32_t slot) {
        int& w = cellWidth[slot];
        if (w < 0) {
            const TGridCell& cell = g.Rich[slot];
            w = 0;
            if (!cell.Text.isEmpty()) {
                const QFont f = GridCellFont(base, cell);
                size_t k = 0;
                while (k < fonts.size() && fonts[k] != f) ++k;
                if (k == fonts.size()) {
                    fonts.push_back(f);
                    metrics.emplace_back(f);
                }
                w = metrics[k].horizontalAdvance(cell.Text);
            }
        }
        return w;
    };
    std::vector<int> widest(static_cast<size_t>(g.ColCount), 0);
    for (int row = 0; row < g.RowCount; ++row) {
        // Slots lie row after row, ColCount to a row; a position with slot 0 adds no width.
        const uint32_t* rowSlots = g.Slot.data() + static_cast<size_t>(row) * g.ColCount;
        for (int col = 0; col < g.ColCount; ++col)
            if (rowSlots[col] != 0 && measured(col))
                widest[static_cast<size_t>(col)] = std::max(widest[static_cast<size_t>(col)], measure(rowSlots[col]));
    }
    std::vector<int> widths(static_cast<size_t>(g.ColCount));
    for (int col = 0; col < g.ColCount; ++col) {
        const TGridColumn& c = g.Columns[static_cast<size_t>(col)];
        int w = c.Width;
        if (measured(col)) {
            // A widest text of 85 gives 95, and a MaxWidth of 80 cuts that to 80. MaxWidth is
            // applied last, so it wins over a larger MinWidth; a limit of 0 or less means none.
            w = widest[static_cast<size_t>(col)] + kTextMargin;
            if (c.MinWidth > 0) w = std::max(w, c.MinWidth);
            if (c.MaxWidth > 0) w = std::min(w, c.MaxWidth);
        }
        widths[static_cast<size_t>(col)] = w;
    }
    return widths;
}

}  // namespace galv
