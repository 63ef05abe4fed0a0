#pragma once
// The page painter of the grid printouts: a grid's cells with their fonts, backgrounds and single
// borders, the title at the top, date, time and "n/N" at the bottom. The fixed columns are repeated
// on every page; a grid wider than a page goes on over further pages, then the next rows follow.
// Pages are laid out once and painted one at a time, so a preview paints only the page it shows;
// the printout keeps the grid's compact content, not a cell for every position it prints.
// Draws on any QPagedPaintDevice: the printer, the preview and QPdfWriter.
#include <QDateTime>
#include <QFont>
#include <QFontMetricsF>
#include <QString>
#include <deque>
#include <memory>
#include <utility>
#include <vector>

#include "workspace/export/gridexport.h"

class QPagedPaintDevice;
class QPaintDevice;
class QPainter;

namespace galv {

// Page layout in tenths of a millimetre: side margins 200 (2 cm), header and footer 100 (1 cm), and
// 50 between the title and the grid.
struct TGridPrintSettings {
    int LeftSize = 200;
    int RightSize = 200;
    int HeaderSize = 100;
    int FooterSize = 100;
    int TitleSpacing = 50;
};

struct TGridPrintout {
    QString Title;
    std::shared_ptr<const TGridContent> Content;  // a copy of the grid's content, shared by copies
    TShownGrid Grid;                              // the grid as shown, over Content
    bool IsAnalysis = false;
    int RowCount = 0;                  // sheet rows (the grid's shown rows)
    int ColCount = 0;                  // sheet columns
    std::vector<TSheetMerge> Merges;   // the footer captions over the rubric and weight columns
    std::vector<int> PixelWidths;      // screen widths of the sheet's columns
    int FixedCols = 0;                 // repeated at the left of every page
    std::vector<int> Rows;             // sheet rows printed, in order
    std::vector<int> Cols;             // further sheet columns printed, in order (the fixed ones come first)
    QDateTime When;
    TGridPrintSettings Settings;
};

// The printout of a grid as shown. Analysis grid: the fixed columns and the selected ones, every row;
// family grid: the header and the selected rows, every column. With nothing selected, the current
// cell's column or row. Selections are sheet indexes (shown rows, columns).
TGridPrintout AnalysisPrintout(const TShownGrid& grid, std::vector<int> selectedCols);
TGridPrintout FamilyPrintout(const TShownGrid& grid, std::vector<int> selectedRows);

// The pages of a printout laid out for one device (its page size and resolution): which rows and
// columns each page holds. The printout must outlive the pages.
class TGridPages {
public:
    TGridPages(const TGridPrintout& printout, QPaintDevice& device);
    ~TGridPages();
    int Count() const { return static_cast<int>(FColRuns.size() * FRowRuns.size()); }
    // The page in device pixels.
    double PageWidth() const { return FPageWidth; }
    double PageHeight() const { return FPageHeight; }
    // Paints one page (0-based) with the painter's coordinates in the device's pixels. A painter on
    // another device paints it alike when that device has the same resolution.
    void Paint(QPainter& painter, int page) const;
    // The sheet cell printed at a sheet row and column.
    const TSheetCell& Cell(int row, int col) const;

private:
    struct TFont {
        TSheetFont Key;
        QFont Font;
        QFontMetricsF Metrics;
    };
    const TFont& Font(const TSheetFont& f) const;
    double Width(int col) const;
    const TSheetMerge* MergeOf(int row, int col) const;

    const TGridPrintout& P;
    QPaintDevice* FDevice;
    mutable std::deque<TFont> FFonts;  // the few fonts of a printout, each made and measured once; stable addresses
    // Sheet cells by the grid's cell (slot) and its place: four places (graded, fixed) per slot.
    std::vector<TSheetCell> FCells;
    double FPx = 1, FPageWidth = 0, FPageHeight = 0;
    double FLeft = 0, FRight = 0, FHeaderBottom = 0, FFooterTop = 0, FTitleHeight = 0, FGridTop = 0;
    QFont FTitleFont, FFootFont;
    std::vector<double> FHeights;  // of the printed rows
    std::vector<std::pair<size_t, size_t>> FColRuns, FRowRuns;
};

// Paints every page (starting a new page between them) and returns the number of pages.
int PaintGridPrintout(QPagedPaintDevice& device, const TGridPrintout& printout);

}  // namespace galv
