#pragma once
// The workspace of a bench folder as the program sets it up at start, for the benchmarks that go on
// from the open repertory 1000.
#include <QString>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "workspace/core/evaluation_workspace.h"
#include "workspace/core/workspace.h"
#include "workspace/repertory/remedies.h"
#include "workspace/repertory/repdb_databases.h"
#include "workspace/repertory/repertory_open.h"
#include "workspace/types/options.h"

namespace galvbench {

// Catalogue, remedies and repertory 1000 (compensation coefficients computed as the program does).
// False when the repertory did not open.
inline bool OpenBenchWorkspace(galv::TWorkspace& ws, const QString& dir) {
    ws.AppFolder = dir;
    ws.FOptions = std::make_unique<galv::TOptionsItem>();
    galv::OpenWorkspaceDatabases(ws);
    galv::LoadRemedyList(ws);
    galv::TRepertoryHooks hooks;
    hooks.ComputeCategoryCoefficients = galv::CategoryCoefficientsHook(ws);
    return galv::OpenRepertory(ws, 1000, hooks).Opened;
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
