#pragma once
// Automatic rubric weights and the category compensation of the evaluation.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "workspace/evaluation/evalinput.h"
#include "workspace/repertory/catstats.h"

namespace galv {

class TDISqlite3UniDirQuery;
struct TRepRemedyRec;

// Weight of a new rubric with n remedies under model 0 ... 5 (a one-remedy rubric gets 50, 40, 30, 20,
// 15 or 10); 0 for n <= 0 and for any other model.
int32_t AutoWeight(int32_t remedyCount, int32_t model);

// The grade weights scaled to at least 100, as the compensation curves use them. They depend only on
// the grade weights, so one value serves every category.
struct TCompensationScale {
    int32_t Scale = 1;        // power of ten the grade weights were multiplied by
    double LowWeight = 100;   // lowest positive grade weight x Scale
    double HighWeight = 100;  // highest grade weight x Scale
};
TCompensationScale ComputeCompensationScale(const TGradeWeights& gradeWeights, int32_t maxGrade);

// Fills K1 ... K6 of a category record from its averages; run once per record when the statistics are
// loaded. Statistics that would divide by zero leave the coefficients of that curve at 0.
void ComputeCategoryCoefficients(TCategoryStatsRec& r, const TCompensationScale& scale);

// Everything the compensated evaluation reads besides the desktop.
struct TCompensationData {
    bool NotAllowed = false;  // CompensationNotAllowed of the open repertory
    TCategoryList Categories;  // index CatId - 1, coefficients computed
    TCompensationScale Scale;  // from the grade weights in force when the statistics were loaded
    std::string_view RemCatStatsImage;  // ht_remcats
    int32_t RowLength = 0;              // N of ht_remcats
    // Category id of a rubric (0 when none): GetRubricCategory on the repertory database.
    std::function<int32_t(int32_t symId, const std::string& rubricName)> RubricCategory;

    int32_t CategoryCount() const { return static_cast<int32_t>(Categories.size()); }
    bool HasCategory(int32_t catId) const { return catId >= 1 && catId <= CategoryCount(); }
};

// "SELECT CatId FROM SymCategory WHERE SymId=..." for a repertory rubric, else the category named by
// the rubric name's part before its first comma; 0 when there is none.
int32_t GetRubricCategory(TDISqlite3UniDirQuery& query, int32_t symId, const std::string& rubricName);

struct TCategoryRemedyStats {
    int32_t Count = -1;
    int32_t Percent = -1;
};
// (-1, -1) when the category or the remedy lies outside the statistics.
TCategoryRemedyStats GetCategoryRemedyStats(const TCompensationData& data, int32_t remId, int32_t catId);

// The compensated grade weight of a remedy with (count, percent) in category catId; 0 when it has none.
double CategoryCompensationWeight(const TCompensationData& data, int32_t catId, int32_t count, int32_t percent);

// Score share of a remedy of the category that a rubric with remedyCount remedies lacks; x is the
// remedy's remaining count in the category x 100. 0 when the category is unknown.
double CategoryAbsenceWeight(const TCompensationData& data, int32_t catId, int64_t x, int32_t remedyCount);
// The same split in the part that depends on the rubric alone and the part that depends on the remedy,
// so that the evaluation computes the power once per rubric.
struct TAbsenceCurve {
    const TCategoryStatsRec* R = nullptr;  // null: the category is unknown, every weight is 0
    double D = 0;
    double Weight(int64_t x) const;
};
TAbsenceCurve CategoryAbsenceCurve(const TCompensationData& data, int32_t catId, int32_t remedyCount);

// Looks up the categories of the rubrics and the statistics of their remedies (cached on the desktop),
// computes every remedy node's compensated grade weight, and marks the score records (InCategory,
// CategoryHits). A rubric whose category has no statistics record counts as one without a category.
void ComputeCompensationWeights(TEvalDesktop& desktop, std::vector<TRepRemedyRec>& scores,
                                const TCompensationData& data);

}  // namespace galv
