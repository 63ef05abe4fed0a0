#pragma once
// What the options dialog reads from and writes to the repertory catalogue, and what OK changes in
// the running workspace, apart from the dialog's controls.
#include <array>
#include <string>

#include "workspace/types/repinfo.h"

namespace galv {

class TWorkspace;

// One repertory's values as the dialog's controls hold them, each in its control's range: weights in
// tenths 0 ... 100, colours, model 0 ... 5, compensation level 1 ... 99, MaxGrade 1 ... 4.
struct TRepOptionValues {
    std::array<int, 5> WeightTenths{0, 0, 0, 0, 0};  // entries 1 ... 4
    std::array<int, 5> Colors{0, 0, 0, 0, 0};
    int AutoWeightModel = 0;
    int CompensationLevel = 1;
    int MaxGrade = 4;
};

// The catalogue's values brought into the controls' ranges (a weight of -5 shows as 0, 300 as 10.0).
TRepOptionValues RepOptionValues(const TRepSettings& settings);

// "UPDATE Repertories SET RepCompensationLevel=..., ... WHERE RepId=..." with weights in tenths.
std::string SaveRepertorySettingsSql(int repId, const TRepOptionValues& values);

// SaveRepertorySettings: the catalogue row is updated. The settings object is left alone: it holds the
// open repertory's working copies (real weights, not tenths), which the running evaluation reads, and a
// cancelled dialog must leave them as they were; OK sets them anew.
void SaveRepertorySettings(TWorkspace& ws, int repId, const TRepOptionValues& values);

// After OK with a repertory open: every working copy is the open repertory's again (from the catalogue
// as it now stands), and the category statistics are reloaded at its compensation level when it allows
// compensation. Returns false, changing nothing, when no repertory is open.
bool ApplyOpenRepertorySettings(TWorkspace& ws);

}  // namespace galv
