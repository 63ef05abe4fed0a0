/*
 * Moves repertory settings between the catalogue row, the dialog's value record and the running
 * workspace. Values are limited on the way into the record, but the SQL writes the record as it
 * stands. Saving touches only the database; ApplyOpenRepertorySettings then reads the row back and
 * refreshes the workspace, so it must come after the save.
 */
#include "workspace/core/options_settings.h"

#include <algorithm>
#include <cmath>

#include "workspace/core/evaluation_workspace.h"
#include "workspace/core/workspace.h"
#include "workspace/repertory/catstats.h"
#include "workspace/repertory/repdb_databases.h"
#include "workspace/repertory/repertory_open.h"
#include "workspace/types/options.h"

namespace galv {

TRepOptionValues RepOptionValues(const TRepSettings& s) {
    TRepOptionValues v;
    for (int g = 1; g <= 4; ++g) {
        // A weight of 1.5 becomes 15 and 30.0 is cut to 100; limiting the double before the cast
        // keeps huge values from overflowing int.
        const double tenths = std::round(s.GradeWeight[g] * 10);
        v.WeightTenths[g] = static_cast<int>(std::clamp(tenths, 0.0, 100.0));
        v.Colors[g] = s.GradeColor[g];
    }
    v.AutoWeightModel = std::clamp(s.AutoWeightModel, 0, 5);
    v.CompensationLevel = std::clamp(s.RepCompensationLevel, 1, 99);
    v.MaxGrade = std::clamp(s.MaxGrade, 1, 4);
    return v;
}

// MaxGrade is in the record but is not written. A second grade of 15 tenths gives
// "Grade2Weight=15".
std::string SaveRepertorySettingsSql(int repId, const TRepOptionValues& v) {
    std::string sql = "UPDATE Repertories SET RepCompensationLevel=" + std::to_string(v.CompensationLevel) +
                      ", AutoWeightModel=" + std::to_string(v.AutoWeightModel);
    for (int g = 1; g <= 4; ++g)
        sql += ", Grade" + std::to_string(g) + "Weight=" + std::to_string(v.WeightTenths[g]);
    for (int g = 1; g <= 4; ++g) sql += ", Grade" + std::to_string(g) + "Color=" + std::to_string(v.Colors[g]);
    return sql + " WHERE RepId=" + std::to_string(repId);
}

void SaveRepertorySettings(TWorkspace& ws, int repId, const TRepOptionValues& v) {
    OpenRepertoriesDatabase(ws);
    ws.RepertoriesDatabase.Execute(SaveRepertorySettingsSql(repId, v));
}

bool ApplyOpenRepertorySettings(TWorkspace& ws) {
    if (!ws.FRepInfo || !ws.FRepInfo->Opened) return false;
    ReadRepertorySettings(ws, ws.FRepInfo->RepId, ws.FRepSettings);
    // True here means only that a repertory is open: with no catalogue row, working copies and
    // statistics are left alone.
    if (ws.FRepSettings.NotFound) return true;
    // Must precede the statistics, whose hook reads the grade weights while they load.
    ApplyRepertoryWorkingCopies(ws, ws.FRepSettings);
    if (!ws.FRepInfo->CompensationNotAllowed) {
        int level = ws.FOptions ? ws.FOptions->RepCompensationLevel : ws.FRepSettings.RepCompensationLevel;
        LoadCategoryStatistics(ws.ReadQuery, level, ws.FCategories, CategoryCoefficientsHook(ws));
        if (ws.FOptions) ws.FOptions->RepCompensationLevel = level;
    }
    return true;
}

}  // namespace galv
