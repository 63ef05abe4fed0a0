#pragma once
// The workspace of a bench folder as the program sets it up at start, for the benchmarks that go on
// from the open repertory 1000.
#include <QString>
#include <cstdint>
#include <string>
#include <vector>

#include "workspace/core/evaluation_workspace.h"
#include "workspace/core/workspace.h"
#include "workspace/repertory/repertory_open.h"

namespace galvbench {

// Catalogue, remedies and repertory 1000 (compensation coefficients computed as the program does).
// False when the repertory did not open.
inline bool OpenBenchWorkspace(galv::TWorkspace& ws, const QString& dir) {
    return galv::OpenProgramFolder(ws, dir, 1000).Opened;
}

// The n rubrics with the most remedies, largest first (ties by SymId).
inline std::vector<int32_t> LargestRubrics(galv::TWorkspace& ws, int n) {
    std::vector<int32_t> ids;
    ws.ReadQuery.Open("SELECT SymId, COUNT(*) AS N FROM " + ws.FRepInfo->BridgeTable +
                      " GROUP BY SymId ORDER BY N DESC, SymId LIMIT " + std::to_string(n));
    for (; !ws.ReadQuery.Eof(); ws.ReadQuery.Next()) ids.push_back(ws.ReadQuery.AsInteger(0));
    ws.ReadQuery.Close();
    return ids;
}

}  // namespace galvbench
