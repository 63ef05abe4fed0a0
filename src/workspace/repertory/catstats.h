#pragma once
// Per-category statistics of a repertory that allows the compensated evaluation.
#include <cstdint>
#include <functional>
#include <vector>

namespace galv {

class TDISqlite3UniDirQuery;

struct TCategoryStatsRec {
    int32_t AvgSymCount100 = 0;  // CatRemAvgSymCount * 100
    int32_t AvgPercent = 0;
    int32_t AvgRemCount = 0;
    int32_t AvgScore = 0;
    int32_t StDevScore = 0;
    int32_t SymCount = 0;
    // Coefficients of the compensation curves, computed by the evaluation from the grade weights.
    double K1 = 0, K2 = 0, K3 = 0, K4 = 0, K5 = 0, K6 = 0;
};

// Index CatId - 1.
using TCategoryList = std::vector<TCategoryStatsRec>;

// Reloads categories from CatPercentGroupStats (at compensationLevel, which becomes 1 when it is 0)
// and CatGroupStats; computeCoefficients runs on each record that got its CatGroupStats row.
// Category ids below 1 or above kMaxCategoryId are ignored.
void LoadCategoryStatistics(TDISqlite3UniDirQuery& query, int& compensationLevel, TCategoryList& categories,
                            const std::function<void(TCategoryStatsRec&)>& computeCoefficients = {});
void FreeCategoryStatistics(TCategoryList& categories);
constexpr int32_t kMaxCategoryId = 100000;

}  // namespace galv
