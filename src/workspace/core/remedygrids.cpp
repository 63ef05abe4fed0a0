/*
 * Takes every row or column that names one remedy out of a grid held in memory. Both removers
 * first collect the indices that stay and then hand them to one helper, which builds a new grid,
 * so cells, column entries, spans and the sort column are renumbered in one place. The caller's
 * grid is replaced only after a match was found; when false comes back it is unchanged.
 */
#include "workspace/core/remedygrids.h"

#include <vector>

namespace galv {

namespace {

// A copy of the grid with only the kept rows and columns; cells, widths and spans follow them.
TGridContent Keep(const TGridContent& g, const std::vector<int>& rows, const std::vector<int>& cols) {
    TGridContent out = g;
    out.RowCount = static_cast<int>(rows.size());
    out.ColCount = static_cast<int>(cols.size());
    out.Slot.assign(static_cast<size_t>(out.RowCount) * out.ColCount, 0);
    out.Columns.clear();
    for (int c : cols) out.Columns.push_back(g.Columns[static_cast<size_t>(c)]);
    // Maps from old index to new, with -1 for a dropped one: keeping rows 0 and 2 of three gives
    // 0, -1, 1.
    std::vector<int> newRow(static_cast<size_t>(g.RowCount), -1), newCol(static_cast<size_t>(g.ColCount), -1);
    for (size_t r = 0; r < rows.size(); ++r) newRow[static_cast<size_t>(rows[r])] = static_cast<int>(r);
    for (size_t c = 0; c < cols.size(); ++c) newCol[static_cast<size_t>(cols[c])] = static_cast<int>(c);
    for (size_t r = 0; r < rows.size(); ++r)
        for (size_t c = 0; c < cols.size(); ++c)
            out.Slot[r * static_cast<size_t>(out.ColCount) + c] =
                g.Slot[static_cast<size_t>(rows[r]) * g.ColCount + cols[c]];
    out.Spans.clear();
    // A span survives only when the row and column it starts in both stay. The bounds test comes
    // first because the maps have no entry past the old grid.
    for (const TGridSpan& s : g.Spans) {
        if (s.Row >= g.RowCount || s.Col >= g.ColCount) continue;
        const int row = newRow[static_cast<size_t>(s.Row)], col = newCol[static_cast<size_t>(s.Col)];
        if (row >= 0 && col >= 0) out.Spans.push_back({row, col, s.RowSpan, s.ColSpan});
    }
    // A dropped or out-of-range sort column becomes -1; a negative one passes through as it is.
    if (out.SortColumn >= 0) out.SortColumn = out.SortColumn < g.ColCount ? newCol[static_cast<size_t>(out.SortColumn)] : -1;
    return out;
}

std::vector<int> All(int n) {
    std::vector<int> v;
    for (int i = 0; i < n; ++i) v.push_back(i);
    return v;
}

}  // namespace

bool RemoveRemedyRow(TGridContent& grid, int32_t remId) {
    // Cell and Keep index by row and column, so the slot count must match the dimensions first.
    if (remId < 0 || grid.ColCount == 0 || grid.Slot.size() != static_cast<size_t>(grid.RowCount) * grid.ColCount)
        return false;
    std::vector<int> rows;
    bool removed = false;
    for (int r = 0; r < grid.RowCount; ++r) {
        // Header and footer rows stay even if their first cell holds the id: with 6 rows, 1 fixed
        // and 1 footer, only rows 1 to 4 are tested.
        const bool data = r >= grid.FixedRows && r < grid.RowCount - grid.FooterRows;
        if (data && grid.Cell(r, 0).Object == remId) {
            removed = true;
            continue;
        }
        rows.push_back(r);
    }
    if (!removed) return false;
    const int kept = static_cast<int>(rows.size());
    grid = Keep(grid, rows, All(grid.ColCount));
    if (kept <= grid.FixedRows + grid.FooterRows) {
        // The last remedy went: an empty data row, as a cleared grid has.
        TGridContent out = grid;
        out.RowCount = kept + 1;
        out.Slot.assign(static_cast<size_t>(out.RowCount) * out.ColCount, 0);
        for (int r = 0; r < kept; ++r) {
            // Footer rows move down by one to leave the gap. With 1 fixed and 1 footer row, row 0
            // stays, row 1 goes to 2, and the new row 1 keeps its zeros.
            const int to = r < grid.FixedRows ? r : r + 1;
            for (int c = 0; c < grid.ColCount; ++c)
                out.Slot[static_cast<size_t>(to) * out.ColCount + c] = grid.Slot[static_cast<size_t>(r) * grid.ColCount + c];
        }
        grid = out;
    }
    return true;
}

bool RemoveRemedyColumn(TGridContent& grid, int32_t remId) {
    if (remId < 0 || grid.RowCount == 0 || grid.Slot.size() != static_cast<size_t>(grid.RowCount) * grid.ColCount)
        return false;
    std::vector<int> cols;
    bool removed = false;
    for (int c = 0; c < grid.ColCount; ++c) {
        // Columns have no footer counterpart, so only the leading fixed ones are exempt.
        if (c >= grid.FixedCols && grid.Cell(0, c).Object == remId) {
            removed = true;
            continue;
        }
        cols.push_back(c);
    }
    if (!removed) return false;
    grid = Keep(grid, All(grid.RowCount), cols);
    return true;
}

}  // namespace galv
