#pragma once
// The evaluation of one desktop of a case file as `galvtool evaluate` runs it, for the commands that
// go on to show or export its grids.
#include <functional>
#include <memory>

#include "command.h"
#include "workspace/core/desktop_workspace.h"
#include "workspace/core/evaluation_workspace.h"
#include "workspace/core/workspace.h"
#include "workspace/evaluation/families.h"

namespace galvtool {

struct EvaluatedCase {
    std::unique_ptr<galv::TWorkspace> ws = std::make_unique<galv::TWorkspace>();
    galv::TEvalCatalogue catalogue;
    galv::TEvalDesktop desktop;
    galv::TEvaluation ev;
    galv::TEvalOutcome outcome = galv::TEvalOutcome::NoRubrics;
    int desktopIndex = -1;
};

// Reads DIR REPID CASEFILE and the evaluation options from a (--desktop N, --equal-weights,
// --no-polychrests, --compensated); other options go to extra, which returns false for an unknown
// one and may take its value by advancing the index. Returns 0 when evaluated, else the exit code
// (messages already printed).
int EvaluateCase(const Args& a, EvaluatedCase& out, const std::function<bool(const Args&, size_t&)>& extra = {});

}  // namespace galvtool
