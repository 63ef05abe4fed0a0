#pragma once
// The analysis grid of the n largest rubrics of a bench folder (kent-de or make-bench), evaluated as the
// program does, with the grid as the window shows it.
#include <cstdint>
#include <string>
#include <vector>

#include "bench_data.h"
#include "bench_workspace.h"
#include "workspace/core/desktop_workspace.h"
#include "workspace/core/evaluation_workspace.h"
#include "workspace/core/workspace.h"
#include "workspace/evaluation/grids.h"
#include "workspace/export/gridexport.h"

namespace galvbench {

struct TBenchGrid {
    bool Ok = false;
    galv::TGridContent Content;
    galv::TShownGrid Shown;  // points into Content: the grid is neither copied nor moved

    TBenchGrid(bool kent, int rubrics) {
        using namespace galv;
        const QString dir = BenchFolder(kent);
        if (dir.isEmpty()) return;
        TWorkspace ws;
        if (!OpenBenchWorkspace(ws, dir)) return;
        const std::vector<int32_t> ids = LargestRubrics(ws, rubrics);
        TWorkspaceDesktopRepertory rep(ws);
        TDesktops desktops(rep, ws.FGeneralInfo, ws.FCaseFileName, ws.FCaseModified);
        for (int32_t id : ids) desktops.AddRubricToDesktop("Rubric " + std::to_string(id), id);
        const TEvalCatalogue catalogue = MakeEvalCatalogue(ws);
        TEvalDesktop desk = ToEvalDesktop(*desktops.CurrentDesktop());
        TEvaluation ev;
        if (ev.EvaluateDesktop(desk, MakeEvalInputs(ws, catalogue, nullptr, nullptr, {})) != TEvalOutcome::Ranked) return;
        Content = AnalysisGridContent(ev, desk, catalogue, QStringLiteral(","));
        Shown.Content = &Content;
        Shown.GradeColors = ws.FGeneralInfo.GradeColor;
        Ok = true;
    }
    TBenchGrid(const TBenchGrid&) = delete;
    TBenchGrid& operator=(const TBenchGrid&) = delete;
};

}  // namespace galvbench
