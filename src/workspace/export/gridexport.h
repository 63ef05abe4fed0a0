#pragma once
// The analysis and family grids as a workbook, saved as an .xls file or an HTML page. The grid is
// taken as the user sees it: rows in their current order, columns at their current widths.
#include <QString>
#include <array>
#include <stdexcept>
#include <string>
#include <vector>

#include "workspace/evaluation/grids.h"
#include "workspace/export/workbook.h"

namespace galv {

struct TShownGrid {
    const TGridContent* Content = nullptr;
    std::vector<int> Rows;    // content row shown at each row, header first; empty: the content's order
    std::vector<int> Widths;  // pixels per column; empty: the content's widths
    QString FontName = QStringLiteral("Tahoma");
    int FontSize = 8;
    std::array<int, 5> GradeColors{};  // Grade1Color ... Grade4Color as entries 1 ... 4
    QString DecimalPoint = QStringLiteral(",");

    int RowCount() const { return Rows.empty() ? Content->RowCount : static_cast<int>(Rows.size()); }
    int ContentRow(int row) const { return Rows.empty() ? row : Rows[row]; }
    int Width(int col) const { return Widths.empty() ? Content->Columns[col].Width : Widths[col]; }
};

// The sheet format's limits on what is copied.
constexpr int kSheetMaxCols = 255;
constexpr int kSheetMaxRows = 65535;
constexpr int kSilver = 0xC0C0C0;

// Outputs of ExportGrid (a third form of the original writer is used by no command).
enum class TExportFormat { Xls = 0, Html = 1 };

// A failed export, with the Slovak text to show.
class EExportError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Where a sheet cell stands: among the analysis grid's rubric rows right of the weight column (its
// grade colours it), or in a fixed row, column or footer row (silver).
struct TSheetPlace {
    bool Graded = false;
    bool Fixed = false;
};
TSheetPlace GridSheetPlace(const TShownGrid& grid, bool isAnalysis, int row, int col);
// The sheet cell a grid cell becomes at such a place: value, font, alignment, background.
TSheetCell GridSheetCell(const TShownGrid& grid, const TGridCell& src, TSheetPlace place);

TWorkbook BuildGridWorkbook(const TShownGrid& grid, bool isAnalysis);
// The same without the sheet format's limits (for printing).
TWorkbook BuildGridWorkbook(const TShownGrid& grid, bool isAnalysis, int maxRows, int maxCols);
// The text as the sheet receives it: trimmed, and a number when it reads as one in the grid's
// decimal separator. A text of digits and separators that is no number ("," or "1,2,3") stays text.
void SetSheetValue(TSheetCell& cell, const QString& text, const QString& decimalPoint);
// Builds and saves through a temporary file renamed over fileName, so a failure keeps an older file.
// Throws EExportError naming the file.
void ExportGrid(const TShownGrid& grid, const QString& fileName, TExportFormat format, bool isAnalysis);

}  // namespace galv
