#pragma once
// The page painter of the grid printouts: a grid's cells with their fonts, backgrounds and single
// borders, the title at the top, date, time and "n/N" at the bottom. The fixed columns are repeated
// on every page; a grid wider than a page goes on over further pages, then the next rows follow.
// Draws on any QPagedPaintDevice: the printer, the preview and QPdfWriter.
#include <QDateTime>
#include <QString>
#include <vector>

#include "workspace/export/gridexport.h"

class QPagedPaintDevice;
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
    TWorkbook Sheet;               // texts, fonts, backgrounds and merges, uncut
    std::vector<int> PixelWidths;  // screen widths of the sheet's columns
    int FixedCols = 0;             // repeated at the left of every page
    std::vector<int> Rows;         // sheet rows printed, in order
    std::vector<int> Cols;         // further sheet columns printed, in order (the fixed ones come first)
    QDateTime When;
    TGridPrintSettings Settings;
};

// The printout of a grid as shown. Analysis grid: the fixed columns and the selected ones, every row;
// family grid: the header and the selected rows, every column. With nothing selected, the current
// cell's column or row. Selections are sheet indexes (shown rows, columns).
TGridPrintout AnalysisPrintout(const TShownGrid& grid, std::vector<int> selectedCols);
TGridPrintout FamilyPrintout(const TShownGrid& grid, std::vector<int> selectedRows);

// Paints every page (starting a new page between them) and returns the number of pages.
int PaintGridPrintout(QPagedPaintDevice& device, const TGridPrintout& printout);

}  // namespace galv
