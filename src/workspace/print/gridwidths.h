#pragma once
// The result, analysis and family grids as their windows lay them out: the grids' font, each cell's
// font, and the column widths, auto-sized columns fitted to their widest text. The window, its export
// and printout, and galvtool's export all size the columns here.
#include <QFont>
#include <vector>

#include "workspace/evaluation/grids.h"

namespace galv {

// Tahoma, 8 points.
QFont GridFont();
// A cell's font: the grid's, with the cell's own name, size and bold type.
QFont GridCellFont(const QFont& base, const TGridCell& cell);
// Pixel widths of the columns: a column's Width, or for an auto-sized one (every one with
// measureAll) its widest text plus the cell margins, bounded by MinWidth and MaxWidth.
std::vector<int> GridColumnWidths(const TGridContent& g, const QFont& base, bool measureAll = false);

}  // namespace galv
