/*
 * Fills the category list from two tables in two passes over the same query object. The first pass
 * brings the averages for one compensation level, the second the counts, after which the optional
 * callback derives the coefficients. Both passes find their record through recordFor, so either
 * one may lengthen the list.
 */
#include "workspace/repertory/catstats.h"

#include <string>

#include "storage/db/sqlitedb.h"

namespace galv {

namespace {
// The record of a category id read from the database, the list grown up to it; null for an id that
// has no place in the list.
TCategoryStatsRec* recordFor(TCategoryList& list, int64_t catId) {
    if (catId < 1 || catId > kMaxCategoryId) return nullptr;
    // Ids skipped on the way get zeroed records: id 5 as the first one makes five records. Growing
    // may move the list, so a returned pointer holds only until the next call.
    if (list.size() < static_cast<size_t>(catId)) list.resize(static_cast<size_t>(catId));
    return &list[static_cast<size_t>(catId - 1)];
}
}  // namespace

void LoadCategoryStatistics(TDISqlite3UniDirQuery& query, int& compensationLevel, TCategoryList& categories,
                            const std::function<void(TCategoryStatsRec&)>& computeCoefficients) {
    FreeCategoryStatistics(categories);
    // The caller's variable is changed too, not just the level used in the query.
    if (compensationLevel == 0) compensationLevel = 1;
    if (query.Active()) query.Close();
    query.Open("SELECT CatId,CatRemAvgSymCount,CatRemAvgPercent, CatRemAvgScore,CatRemStDevScore "
               "FROM CatPercentGroupStats WHERE PercentId=" +
               std::to_string(compensationLevel) + " " + "ORDER By CatId");
    while (!query.Eof()) {
        if (TCategoryStatsRec* r = recordFor(categories, query.AsInt64(0))) {
            r->AvgSymCount100 = query.AsInteger(1) * 100;
            r->AvgPercent = query.AsInteger(2);
            r->AvgScore = query.AsInteger(3);
            r->StDevScore = query.AsInteger(4);
        }
        query.Next();
    }
    query.Close();
    query.Open("SELECT CatId,CatAvgRemCount, CatSymCount FROM CatGroupStats");
    while (!query.Eof()) {
        if (TCategoryStatsRec* r = recordFor(categories, query.AsInt64(0))) {
            r->AvgRemCount = query.AsInteger(1);
            r->SymCount = query.AsInteger(2);
            // Runs in the second pass, when the percent fields are already filled in; they are
            // still 0 for a category without a row at this level.
            if (computeCoefficients) computeCoefficients(*r);
        }
        query.Next();
    }
    query.Close();
}

void FreeCategoryStatistics(TCategoryList& categories) { categories.clear(); }

}  // namespace galv
