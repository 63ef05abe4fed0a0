#include "workspace/print/gridprinter.h"

#include <QFontMetricsF>
#include <QLocale>
#include <QPagedPaintDevice>
#include <QPainter>
#include <algorithm>
#include <deque>

#include "ground/messages/messages.h"

namespace galv {

namespace {

QColor Bgr(int v) { return QColor(v & 0xFF, (v >> 8) & 0xFF, (v >> 16) & 0xFF); }

QFont CellFont(const TSheetFont& f) {
    QFont font(f.Name.isEmpty() ? QStringLiteral("Tahoma") : f.Name);
    font.setPointSizeF(std::max(1, f.Size));
    font.setBold(f.Bold);
    font.setItalic(f.Italic);
    return font;
}

// Splits items (column widths or row heights) into runs that fit the room; an item larger than the
// room gets a run of its own.
std::vector<std::pair<size_t, size_t>> Runs(const std::vector<double>& sizes, double room) {
    std::vector<std::pair<size_t, size_t>> runs;
    size_t start = 0;
    double used = 0;
    for (size_t i = 0; i < sizes.size(); ++i) {
        if (i > start && used + sizes[i] > room) {
            runs.emplace_back(start, i);
            start = i;
            used = 0;
        }
        used += sizes[i];
    }
    if (start < sizes.size() || runs.empty()) runs.emplace_back(start, sizes.size());
    return runs;
}

TGridPrintout Base(const TShownGrid& grid, bool isAnalysis, const QString& title) {
    TGridPrintout p;
    p.Title = title;
    p.Sheet = BuildGridWorkbook(grid, isAnalysis, 1 << 30, 1 << 30);
    for (int c = 0; c < p.Sheet.ColCount; ++c) p.PixelWidths.push_back(grid.Width(c));
    p.FixedCols = std::min(grid.Content->FixedCols, p.Sheet.ColCount);
    p.When = QDateTime::currentDateTime();
    return p;
}

}  // namespace

TGridPrintout AnalysisPrintout(const TShownGrid& grid, std::vector<int> selectedCols) {
    TGridPrintout p = Base(grid, true, Msg(MsgId::PrintTitleAnalysis));
    for (int r = 0; r < p.Sheet.RowCount; ++r) p.Rows.push_back(r);
    std::sort(selectedCols.begin(), selectedCols.end());
    selectedCols.erase(std::unique(selectedCols.begin(), selectedCols.end()), selectedCols.end());
    for (int c : selectedCols)
        if (c >= p.FixedCols && c < p.Sheet.ColCount) p.Cols.push_back(c);
    return p;
}

TGridPrintout FamilyPrintout(const TShownGrid& grid, std::vector<int> selectedRows) {
    TGridPrintout p = Base(grid, false, Msg(MsgId::PrintTitleFamilies));
    const int fixedRows = std::min(grid.Content->FixedRows, p.Sheet.RowCount);
    for (int r = 0; r < fixedRows; ++r) p.Rows.push_back(r);
    std::sort(selectedRows.begin(), selectedRows.end());
    selectedRows.erase(std::unique(selectedRows.begin(), selectedRows.end()), selectedRows.end());
    for (int r : selectedRows)
        if (r >= fixedRows && r < p.Sheet.RowCount) p.Rows.push_back(r);
    for (int c = p.FixedCols; c < p.Sheet.ColCount; ++c) p.Cols.push_back(c);
    return p;
}

namespace {

// The few fonts of a printout, each made and measured once.
class TFontCache {
public:
    explicit TFontCache(QPaintDevice* device) : FDevice(device) {}
    struct Entry {
        TSheetFont Key;
        QFont Font;
        QFontMetricsF Metrics;
    };
    const Entry& Get(const TSheetFont& f) {
        for (const Entry& e : FEntries)
            if (e.Key == f) return e;
        const QFont font = CellFont(f);
        FEntries.push_back({f, font, QFontMetricsF(font, FDevice)});
        return FEntries.back();
    }

private:
    QPaintDevice* FDevice;
    std::deque<Entry> FEntries;  // stable addresses
};

}  // namespace

int PaintGridPrintout(QPagedPaintDevice& device, const TGridPrintout& p) {
    QPainter painter(&device);
    TFontCache fonts(&device);
    if (!painter.isActive()) return 0;
    const double dpi = device.logicalDpiX();
    const double tenthMm = dpi / 254.0;
    const double px = dpi / 96.0;  // one screen pixel
    const QRectF page(0, 0, device.width(), device.height());
    const TGridPrintSettings& s = p.Settings;
    const double left = s.LeftSize * tenthMm, right = page.width() - s.RightSize * tenthMm;
    const double headerBottom = s.HeaderSize * tenthMm, footerTop = page.height() - s.FooterSize * tenthMm;

    QFont titleFont(QStringLiteral("Tahoma"));
    titleFont.setPointSize(12);
    titleFont.setBold(true);
    QFont footFont(QStringLiteral("Tahoma"));
    footFont.setPointSize(8);
    const double titleHeight = QFontMetricsF(titleFont, &device).height();
    const double gridTop = headerBottom + titleHeight + s.TitleSpacing * tenthMm;
    const double gridBottom = footerTop;

    // Row heights from the tallest font among the printed cells of the row; widths from the screen.
    std::vector<int> printedCols;
    for (int c = 0; c < p.FixedCols; ++c) printedCols.push_back(c);
    printedCols.insert(printedCols.end(), p.Cols.begin(), p.Cols.end());
    const double plainHeight = fonts.Get(TSheetFont{}).Metrics.height();
    std::vector<double> heights;
    for (int r : p.Rows) {
        double h = plainHeight;
        for (int c : printedCols) {
            const TSheetCell& cell = p.Sheet.At(r, c);
            if (cell.Used) h = std::max(h, fonts.Get(cell.Font).Metrics.height());
        }
        heights.push_back(h * 1.4);
    }
    auto width = [&](int c) { return std::max(1, p.PixelWidths[c]) * px; };
    double fixedWidth = 0;
    for (int c = 0; c < p.FixedCols; ++c) fixedWidth += width(c);
    std::vector<double> widths;
    for (int c : p.Cols) widths.push_back(width(c));
    const auto colRuns = Runs(widths, std::max(right - left - fixedWidth, 10 * px));
    const auto rowRuns = Runs(heights, std::max(gridBottom - gridTop, 10 * px));
    const int pages = static_cast<int>(colRuns.size() * rowRuns.size());

    // Merged cells: the first cell of a merge spans the columns it covers.
    auto mergeOf = [&](int r, int c) -> const TSheetMerge* {
        for (const TSheetMerge& m : p.Sheet.Merges)
            if (r >= m.Row && r <= m.LastRow && c >= m.Col && c <= m.LastCol) return &m;
        return nullptr;
    };

    const QLocale locale;
    const QString date = locale.toString(p.When.date(), QLocale::ShortFormat);
    const QString time = locale.toString(p.When.time(), QLocale::ShortFormat);
    int pageNo = 0;
    for (const auto& colRun : colRuns)
        for (const auto& rowRun : rowRuns) {
            if (pageNo > 0) device.newPage();
            ++pageNo;
            const TFontCache::Entry* current = nullptr;  // the cell font set on the painter
            painter.setFont(titleFont);
            painter.setPen(Qt::black);
            painter.drawText(QRectF(left, headerBottom, right - left, titleHeight), Qt::AlignHCenter | Qt::AlignTop,
                             p.Title);

            std::vector<int> cols;
            for (int c = 0; c < p.FixedCols; ++c) cols.push_back(c);
            for (size_t k = colRun.first; k < colRun.second; ++k) cols.push_back(p.Cols[k]);
            // Backgrounds and texts cell by cell, then every border in one go: few pen changes keep the
            // printer's and the PDF's page streams short.
            QPen border(Qt::black);
            border.setWidthF(std::max(1.0, px * 0.75));
            std::vector<QRectF> borders;
            painter.setPen(Qt::black);
            double y = gridTop;
            for (size_t k = rowRun.first; k < rowRun.second; ++k) {
                const int r = p.Rows[k];
                const double h = heights[k];
                double x = left;
                for (size_t ci = 0; ci < cols.size(); ++ci) {
                    const int c = cols[ci];
                    double w = width(c);
                    const TSheetMerge* m = mergeOf(r, c);
                    if (m && c != m->Col) {  // covered by the merge's first cell
                        x += w;
                        continue;
                    }
                    // A merge spans the following printed columns it covers.
                    size_t cj = ci + 1;
                    while (m && cj < cols.size() && cols[cj] <= m->LastCol) w += width(cols[cj++]);
                    const QRectF rect(x, y, w, h);
                    borders.push_back(rect);
                    const TSheetCell& cell = p.Sheet.At(r, c);
                    if (cell.Used && cell.Background >= 0) painter.fillRect(rect, Bgr(cell.Background));
                    if (cell.Used && !cell.Text.isEmpty()) {
                        const TFontCache::Entry& font = fonts.Get(cell.Font);
                        if (current != &font) {
                            painter.setFont(font.Font);
                            current = &font;
                        }
                        const Qt::Alignment a = cell.Align == TSheetAlign::Centre  ? Qt::AlignHCenter
                                                : cell.Align == TSheetAlign::Right ? Qt::AlignRight
                                                                                   : Qt::AlignLeft;
                        const double room = std::max(0.0, w - 4 * px);
                        const double advance = font.Metrics.horizontalAdvance(cell.Text);
                        const QString text =
                            advance <= room ? cell.Text : font.Metrics.elidedText(cell.Text, Qt::ElideRight, room);
                        const double textWidth = advance <= room ? advance : font.Metrics.horizontalAdvance(text);
                        // Placed by hand: drawing at a point skips the layout of a text in a rectangle.
                        const double tx = a == Qt::AlignHCenter ? rect.left() + (w - textWidth) / 2
                                          : a == Qt::AlignRight ? rect.right() - 2 * px - textWidth
                                                                : rect.left() + 2 * px;
                        const double ty = rect.top() + (h - font.Metrics.height()) / 2 + font.Metrics.ascent();
                        painter.drawText(QPointF(tx, ty), text);
                    }
                    x += w;
                    ci = cj - 1;
                }
                y += h;
            }
            painter.setPen(border);
            painter.setBrush(Qt::NoBrush);
            painter.drawRects(borders.data(), static_cast<int>(borders.size()));

            painter.setFont(footFont);
            painter.setPen(Qt::black);
            const QRectF foot(left, footerTop, right - left, page.height() - footerTop);
            painter.drawText(foot, Qt::AlignLeft | Qt::AlignTop, date);
            painter.drawText(foot, Qt::AlignHCenter | Qt::AlignTop, time);
            painter.drawText(foot, Qt::AlignRight | Qt::AlignTop,
                             QString::number(pageNo) + QLatin1Char('/') + QString::number(pages));
        }
    return pages;
}

}  // namespace galv
