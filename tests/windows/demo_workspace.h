#pragma once
// The demo program folder with repertory 1000 open, made once per test program in a temporary
// folder of its own, and a case of desktops over it.
#include <QTemporaryDir>

#include "demo_folder.h"
#include <memory>
#include <string>
#include <vector>

#include "workspace/core/desktop_workspace.h"
#include "workspace/core/evaluation_workspace.h"
#include "workspace/core/workspace.h"
#include "workspace/repertory/remedies.h"
#include "workspace/repertory/repdb_databases.h"
#include "workspace/repertory/repdb_demo.h"
#include "workspace/repertory/repertory_open.h"
#include "workspace/repertory/searchdata.h"

namespace galvtest {

struct TDemoWorkspace {
    QTemporaryDir Dir;
    galv::TWorkspace Ws;
    bool Opened = false;

    TDemoWorkspace() {
        if (!Dir.isValid()) return;
        CopyDemoTo(Dir.path());
        Opened = OpenWorkspaceAt(Ws, Dir.path());
    }

    int32_t RemId(const QString& abbrev) const {
        return static_cast<int32_t>(Ws.FRemedyAbbrevs.indexOf(abbrev));
    }
    // Ids of the n rubrics of repertory 1000 with the most remedies.
    std::vector<int32_t> LargestRubrics(int n) {
        Ws.ReadQuery.Open("SELECT SymId, COUNT(*) AS N FROM " + Ws.FRepInfo->BridgeTable +
                          " GROUP BY SymId ORDER BY N DESC, SymId LIMIT " + std::to_string(n));
        std::vector<int32_t> ids;
        for (; !Ws.ReadQuery.Eof(); Ws.ReadQuery.Next()) ids.push_back(Ws.ReadQuery.AsInteger(0));
        Ws.ReadQuery.Close();
        return ids;
    }
};

inline TDemoWorkspace& Demo() {
    static TDemoWorkspace demo;
    return demo;
}

// The case's desktops over the demo workspace, with one basic desktop.
struct TDemoCase {
    galv::TWorkspaceDesktopRepertory Rep{Demo().Ws};
    galv::TDesktops Desktops{Rep, Demo().Ws.FGeneralInfo, Demo().Ws.FCaseFileName, Demo().Ws.FCaseModified};
    galv::TDesktop& Current() { return *Desktops.CurrentDesktop(); }
    void AddRubrics(const std::vector<int32_t>& ids) {
        for (int32_t id : ids) {
            const galv::TRepSearchData* d = Demo().Ws.FSearchData.get();
            Desktops.AddRubricToDesktop(d ? d->GetRubricText(id) : "R" + std::to_string(id), id);
        }
    }
};

}  // namespace galvtest
