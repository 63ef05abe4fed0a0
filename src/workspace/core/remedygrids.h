#pragma once
// Taking one remedy out of the grids of an evaluation at once (a remedy put into the negative
// filter): its row of the result grid, its column of the analysis grid.
#include <cstdint>

#include "workspace/evaluation/grids.h"

namespace galv {

// Removes the data rows whose first cell names the remedy; at least one (empty) data row stays, as
// in a cleared grid. False when the remedy had no row.
bool RemoveRemedyRow(TGridContent& grid, int32_t remId);
// Removes the remedy columns whose header cell names the remedy. False when it had none.
bool RemoveRemedyColumn(TGridContent& grid, int32_t remId);

}  // namespace galv
