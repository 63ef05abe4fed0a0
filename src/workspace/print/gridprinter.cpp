/*
 * Lays a shown grid out on pages and paints them on a paged device. AnalysisPrintout and
 * FamilyPrintout copy the grid and list the rows and columns to print. TGridPages measures these
 * once for the device, in its constructor, and cuts them into runs that fit a page; Paint then
 * draws the crossing of one row run and one column run. PaintGridPrintout takes the pages in
 * order. Row and column numbers stay those of the shown grid throughout, and cells are found
 * through ContentRow and the slot table.
 */
#include "workspace/print/gridprinter.h"

#include <QLocale>
#include <QPagedPaintDevice>
#include <QPainter>
#include <algorithm>

#include "ground/messages/messages.h"

namespace galv {

namespace {

// Red is in the lowest byte: 0x0000FF is pure red, 0xFF0000 pure blue.
QColor Bgr(int v) { return QColor(v & 0xFF, (v >> 8) & 0xFF, (v >> 16) & 0xFF); }

QFont CellFont(const TSheetFont& f) {
    QFont font(f.Name.isEmpty() ? QStringLiteral("Tahoma") : f.Name);
    // QFont does not accept a size of zero or less, so 1 point is the least.
    font.setPointSizeF(std::max(1, f.Size));
    font.setBold(f.Bold);
    font.setItalic(f.Italic);
    return font;
}

// Splits items (column widths or row heights) into runs that fit the room; an item larger than the
// room gets a run of its own.
std::vector<std::pair<size_t, size_t>> Runs(const std::vector<double>& sizes, double room) {
    // Each run is a pair of first index and one past the last. Sizes 40, 40, 40 in a room of 100
    // give (0,2) and (2,3).
    std::vector<std::pair<size_t, size_t>> runs;
    size_t start = 0;
    double used = 0;
    for (size_t i = 0; i < sizes.size(); ++i) {
        // The test i > start keeps a run from being closed while empty, which is how an oversized
        // item comes to stand alone.
        if (i > start && used + sizes[i] > room) {
            runs.emplace_back(start, i);
            start = i;
            used = 0;
        }
        used += sizes[i];
    }
    // An empty list still gives one run, (0,0). Paint divides by the number of row runs, so that
    // number must not be zero.
    if (start < sizes.size() || runs.empty()) runs.emplace_back(start, sizes.size());
    return runs;
}

// The content is copied and the grid's pointer is turned to the copy, so the printout stays valid
// when the grid on the screen changes or goes away. In an analysis of 10 rows with two or more
// footer rows, rows 8 and 9 each get a merge over columns 0 and 1.
TGridPrintout Base(const TShownGrid& grid, bool isAnalysis, const QString& title) {
    TGridPrintout p;
    p.Title = title;
    p.Content = std::make_shared<const TGridContent>(*grid.Content);
    p.Grid = grid;
    p.Grid.Content = p.Content.get();
    p.IsAnalysis = isAnalysis;
    p.RowCount = grid.RowCount();
    p.ColCount = grid.Content->ColCount;
    // The score and percentage footers: their captions span the rubric and weight columns.
    if (isAnalysis && grid.Content->FooterRows >= 2 && p.RowCount >= 3 && p.ColCount >= 2)
        for (int r = p.RowCount - 2; r < p.RowCount; ++r) p.Merges.push_back({r, 0, r, 1});
    for (int c = 0; c < p.ColCount; ++c) p.PixelWidths.push_back(grid.Width(c));
    p.FixedCols = std::min(grid.Content->FixedCols, p.ColCount);
    // Taken once here, so all pages carry the same date and time.
    p.When = QDateTime::currentDateTime();
    return p;
}

// Gives 0 to 3, with Graded as the higher bit. The loop that fills FCells takes its k apart in the
// same way, and the two must agree.
int PlaceIndex(TSheetPlace place) { return (place.Graded ? 2 : 0) + (place.Fixed ? 1 : 0); }

}  // namespace

// Prints every row but only the selected columns. Fixed columns are dropped from the selection
// because Paint puts them on every page anyway: with two fixed columns, the selection 5, 3, 5, 0
// becomes 3, 5.
TGridPrintout AnalysisPrintout(const TShownGrid& grid, std::vector<int> selectedCols) {
    TGridPrintout p = Base(grid, true, Msg(MsgId::PrintTitleAnalysis));
    for (int r = 0; r < p.RowCount; ++r) p.Rows.push_back(r);
    std::sort(selectedCols.begin(), selectedCols.end());
    // unique removes only neighbouring duplicates, so the sort has to come first.
    selectedCols.erase(std::unique(selectedCols.begin(), selectedCols.end()), selectedCols.end());
    for (int c : selectedCols)
        if (c >= p.FixedCols && c < p.ColCount) p.Cols.push_back(c);
    return p;
}

// The reverse of the analysis: all columns, but only the selected rows. Fixed rows lead the row
// list and so print once at the start; unlike fixed columns they are not repeated on later pages.
TGridPrintout FamilyPrintout(const TShownGrid& grid, std::vector<int> selectedRows) {
    TGridPrintout p = Base(grid, false, Msg(MsgId::PrintTitleFamilies));
    const int fixedRows = std::min(grid.Content->FixedRows, p.RowCount);
    for (int r = 0; r < fixedRows; ++r) p.Rows.push_back(r);
    std::sort(selectedRows.begin(), selectedRows.end());
    selectedRows.erase(std::unique(selectedRows.begin(), selectedRows.end()), selectedRows.end());
    for (int r : selectedRows)
        if (r >= fixedRows && r < p.RowCount) p.Rows.push_back(r);
    for (int c = p.FixedCols; c < p.ColCount; ++c) p.Cols.push_back(c);
    return p;
}

// --- pages ---------------------------------------------------------------------------------------

TGridPages::TGridPages(const TGridPrintout& printout, QPaintDevice& device) : P(printout), FDevice(&device) {
    // Most positions share a few cells of the grid: each becomes a sheet cell once per place.
    const TGridContent& g = *P.Content;
    // Four sheet cells for each rich cell, so the variants of slot s lie at s * 4 to s * 4 + 3.
    FCells.reserve(g.Rich.size() * 4);
    for (const TGridCell& src : g.Rich)
        for (int k = 0; k < 4; ++k) FCells.push_back(GridSheetCell(P.Grid, src, TSheetPlace{(k & 2) != 0, (k & 1) != 0}));

    const double dpi = device.logicalDpiX();
    // An inch is 254 tenths of a millimetre, the unit of the margin settings. At 600 dpi a setting
    // of 100, or 10 mm, becomes about 236 device pixels.
    const double tenthMm = dpi / 254.0;
    FPx = dpi / 96.0;  // one screen pixel
    FPageWidth = device.width();
    FPageHeight = device.height();
    const TGridPrintSettings& s = P.Settings;
    FLeft = s.LeftSize * tenthMm;
    FRight = FPageWidth - s.RightSize * tenthMm;
    FHeaderBottom = s.HeaderSize * tenthMm;
    FFooterTop = FPageHeight - s.FooterSize * tenthMm;

    FTitleFont = QFont(QStringLiteral("Tahoma"));
    FTitleFont.setPointSize(12);
    FTitleFont.setBold(true);
    FFootFont = QFont(QStringLiteral("Tahoma"));
    FFootFont.setPointSize(8);
    FTitleHeight = QFontMetricsF(FTitleFont, &device).height();
    // The title starts at the lower edge of the header margin, and the grid follows below it after
    // the set spacing.
    FGridTop = FHeaderBottom + FTitleHeight + s.TitleSpacing * tenthMm;

    // Row heights from the tallest font among the printed cells of the row; widths from the screen.
    std::vector<int> printedCols;
    for (int c = 0; c < P.FixedCols; ++c) printedCols.push_back(c);
    printedCols.insert(printedCols.end(), P.Cols.begin(), P.Cols.end());
    std::vector<double> cellHeight(FCells.size());
    // Measured once per sheet cell rather than per grid position, as many positions share a cell.
    // An unused cell counts as 0 and leaves the row at the plain height.
    for (size_t i = 0; i < FCells.size(); ++i) cellHeight[i] = FCells[i].Used ? Font(FCells[i].Font).Metrics.height() : 0;
    const double plainHeight = Font(TSheetFont{}).Metrics.height();
    FHeights.reserve(P.Rows.size());
    for (int r : P.Rows) {
        double h = plainHeight;
        // The slots are stored row by row, and ContentRow turns the shown row into the row of the
        // content.
        const uint32_t* rowSlots = g.Slot.data() + static_cast<size_t>(P.Grid.ContentRow(r)) * g.ColCount;
        for (int c : printedCols)
            h = std::max(h, cellHeight[rowSlots[c] * 4 + PlaceIndex(GridSheetPlace(P.Grid, P.IsAnalysis, r, c))]);
        // The extra 40 percent is space above and below the text: a font height of 20 gives a row
        // of 28.
        FHeights.push_back(h * 1.4);
    }
    double fixedWidth = 0;
    for (int c = 0; c < P.FixedCols; ++c) fixedWidth += Width(c);
    std::vector<double> widths;
    widths.reserve(P.Cols.size());
    for (int c : P.Cols) widths.push_back(Width(c));
    // Fixed columns are painted on every page, so their width comes off the room first. The floor
    // of 10 screen pixels keeps the room positive when margins or fixed columns use up the page;
    // columns wider than that then get a page run each.
    FColRuns = Runs(widths, std::max(FRight - FLeft - fixedWidth, 10 * FPx));
    FRowRuns = Runs(FHeights, std::max(FFooterTop - FGridTop, 10 * FPx));
}

TGridPages::~TGridPages() = default;

// Fonts are made on first use and kept, with metrics taken for the device so that heights and
// widths are in its pixels. Paint remembers the address of the last entry to see whether the font
// changed, so entries should keep their place as the list grows.
const TGridPages::TFont& TGridPages::Font(const TSheetFont& f) const {
    for (const TFont& e : FFonts)
        if (e.Key == f) return e;
    const QFont font = CellFont(f);
    FFonts.push_back({f, font, QFontMetricsF(font, FDevice)});
    return FFonts.back();
}

// Turns screen pixels into device pixels; a column of zero width still takes one screen pixel.
double TGridPages::Width(int col) const { return std::max(1, P.PixelWidths[col]) * FPx; }

// Both ends of a merge are inclusive. Null means the cell is in no merge.
const TSheetMerge* TGridPages::MergeOf(int r, int c) const {
    for (const TSheetMerge& m : P.Merges)
        if (r >= m.Row && r <= m.LastRow && c >= m.Col && c <= m.LastCol) return &m;
    return nullptr;
}

// Must choose the same variant as the height calculation in the constructor, or a row could be too
// low for the text painted in it.
const TSheetCell& TGridPages::Cell(int row, int col) const {
    const TGridContent& g = *P.Content;
    const uint32_t slot = g.Slot[static_cast<size_t>(P.Grid.ContentRow(row)) * g.ColCount + col];
    return FCells[slot * 4 + PlaceIndex(GridSheetPlace(P.Grid, P.IsAnalysis, row, col))];
}

void TGridPages::Paint(QPainter& painter, int page) const {
    if (page < 0 || page >= Count()) return;
    // Pages go down the rows first and then on to the next columns. With 3 row runs, page 4 shows
    // column run 1 and row run 1, all counted from 0.
    const auto& colRun = FColRuns[static_cast<size_t>(page) / FRowRuns.size()];
    const auto& rowRun = FRowRuns[static_cast<size_t>(page) % FRowRuns.size()];
    const QLocale locale;
    const QString date = locale.toString(P.When.date(), QLocale::ShortFormat);
    const QString time = locale.toString(P.When.time(), QLocale::ShortFormat);

    // Starts as null because the painter holds the title font at first, so the first text sets its
    // own font.
    const TFont* current = nullptr;  // the cell font set on the painter
    painter.setFont(FTitleFont);
    painter.setPen(Qt::black);
    painter.drawText(QRectF(FLeft, FHeaderBottom, FRight - FLeft, FTitleHeight), Qt::AlignHCenter | Qt::AlignTop, P.Title);

    std::vector<int> cols;
    for (int c = 0; c < P.FixedCols; ++c) cols.push_back(c);
    for (size_t k = colRun.first; k < colRun.second; ++k) cols.push_back(P.Cols[k]);
    // Backgrounds and texts cell by cell, then every border in one go: few pen changes keep the
    // printer's and the PDF's page streams short.
    QPen border(Qt::black);
    // Three quarters of a screen pixel, but never thinner than one device pixel.
    border.setWidthF(std::max(1.0, FPx * 0.75));
    std::vector<QRectF> borders;
    painter.setPen(Qt::black);
    double y = FGridTop;
    for (size_t k = rowRun.first; k < rowRun.second; ++k) {
        const int r = P.Rows[k];
        const double h = FHeights[k];
        double x = FLeft;
        for (size_t ci = 0; ci < cols.size(); ++ci) {
            const int c = cols[ci];
            double w = Width(c);
            const TSheetMerge* m = MergeOf(r, c);
            if (m && c != m->Col) {  // covered by the merge's first cell
                x += w;
                continue;
            }
            // A merge spans the following printed columns it covers.
            size_t cj = ci + 1;
            while (m && cj < cols.size() && cols[cj] <= m->LastCol) w += Width(cols[cj++]);
            const QRectF rect(x, y, w, h);
            // Empty cells get a border too, and a merge gets a single one around its whole width.
            borders.push_back(rect);
            const TSheetCell& cell = Cell(r, c);
            if (cell.Used && cell.Background >= 0) painter.fillRect(rect, Bgr(cell.Background));
            if (cell.Used && !cell.Text.isEmpty()) {
                const TFont& font = Font(cell.Font);
                if (current != &font) {
                    painter.setFont(font.Font);
                    current = &font;
                }
                const Qt::Alignment a = cell.Align == TSheetAlign::Centre  ? Qt::AlignHCenter
                                        : cell.Align == TSheetAlign::Right ? Qt::AlignRight
                                                                           : Qt::AlignLeft;
                // Two screen pixels are kept free on each side of the text.
                const double room = std::max(0.0, w - 4 * FPx);
                const double advance = font.Metrics.horizontalAdvance(cell.Text);
                const QString text =
                    advance <= room ? cell.Text : font.Metrics.elidedText(cell.Text, Qt::ElideRight, room);
                // A shortened text is measured again, since centring and right alignment need the
                // width really drawn.
                const double textWidth = advance <= room ? advance : font.Metrics.horizontalAdvance(text);
                // Placed by hand: drawing at a point skips the layout of a text in a rectangle.
                const double tx = a == Qt::AlignHCenter ? rect.left() + (w - textWidth) / 2
                                  : a == Qt::AlignRight ? rect.right() - 2 * FPx - textWidth
                                                        : rect.left() + 2 * FPx;
                // Drawing at a point places the baseline, so the ascent is added to the centred
                // top. With a row of 28, a font height of 20 and an ascent of 16, the baseline
                // lies 20 below the row's top.
                const double ty = rect.top() + (h - font.Metrics.height()) / 2 + font.Metrics.ascent();
                painter.drawText(QPointF(tx, ty), text);
            }
            x += w;
            // Jumps over the columns a merge has taken in; without a merge cj is ci + 1 and
            // nothing changes.
            ci = cj - 1;
        }
        y += h;
    }
    // Drawn after all the backgrounds, so no neighbour's fill covers a border.
    painter.setPen(border);
    painter.setBrush(Qt::NoBrush);
    painter.drawRects(borders.data(), static_cast<int>(borders.size()));

    painter.setFont(FFootFont);
    painter.setPen(Qt::black);
    const QRectF foot(FLeft, FFooterTop, FRight - FLeft, FPageHeight - FFooterTop);
    painter.drawText(foot, Qt::AlignLeft | Qt::AlignTop, date);
    painter.drawText(foot, Qt::AlignHCenter | Qt::AlignTop, time);
    painter.drawText(foot, Qt::AlignRight | Qt::AlignTop, QString::number(page + 1) + QLatin1Char('/') + QString::number(Count()));
}

int PaintGridPrintout(QPagedPaintDevice& device, const TGridPrintout& p) {
    QPainter painter(&device);
    // A device that cannot be painted on gives 0 pages, which tells the caller that nothing was
    // printed.
    if (!painter.isActive()) return 0;
    const TGridPages pages(p, device);
    for (int i = 0; i < pages.Count(); ++i) {
        // The device already stands on its first page when painting begins, so a new one is asked
        // for only between pages.
        if (i > 0) device.newPage();
        pages.Paint(painter, i);
    }
    return pages.Count();
}

}  // namespace galv
