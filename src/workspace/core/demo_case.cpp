/*
 * Builds a small case from the open repertory and saves it as a case file. A local workspace opens
 * the program folder, its shared ReadQuery first picks the rubrics and then looks up their names,
 * and the desktops are filled through the repertory adapter. The order matters: both desktops are
 * complete before the save, and the repertory is closed only after it.
 */
#include "workspace/core/demo_case.h"

#include <QDir>
#include <memory>
#include <stdexcept>
#include <vector>

#include "workspace/core/desktop_workspace.h"
#include "workspace/core/evaluation_workspace.h"
#include "workspace/core/workspace.h"
#include "workspace/repertory/remedies.h"
#include "workspace/repertory/repdb_databases.h"
#include "workspace/repertory/repertory_open.h"
#include "workspace/types/options.h"

namespace galv {

QString WriteDemoCase(const QString& folder) {
    TWorkspace ws;
    if (!OpenProgramFolder(ws, folder, kDefaultRepId).Opened) throw std::runtime_error("demo case: repertory 1000 did not open");
    // The rubrics with the most remedies, in a fixed order, so the file is the same on every run.
    std::vector<std::pair<int32_t, std::string>> rubrics;
    // Equal remedy counts are settled by the lower SymId, so ties cannot change which 18 rubrics
    // are taken.
    ws.ReadQuery.Open("SELECT SymId, COUNT(*) AS N FROM " + ws.FRepInfo->BridgeTable +
                      " GROUP BY SymId ORDER BY N DESC, SymId LIMIT 18");
    for (; !ws.ReadQuery.Eof(); ws.ReadQuery.Next()) rubrics.emplace_back(ws.ReadQuery.AsInteger(0), std::string());
    ws.ReadQuery.Close();
    // The names as the Slovak tree shows them (the first phrase), else the rubric table's.
    for (auto& [id, name] : rubrics) {
        // The second query runs only when the first gives no row or an empty name; with neither,
        // rubric 57 would be named "R57".
        for (const char* sql : {"SELECT SymName FROM SymptomsSVK WHERE SymId=%1 ORDER BY PhraseId LIMIT 1",
                                "SELECT SymName FROM Symptoms WHERE SymId=%1"}) {
            ws.ReadQuery.Open(QString::fromLatin1(sql).arg(id).toStdString());
            if (!ws.ReadQuery.Eof()) name = ws.ReadQuery.AsString(0);
            ws.ReadQuery.Close();
            if (!name.empty()) break;
        }
        if (name.empty()) name = "R" + std::to_string(id);
    }
    TWorkspaceDesktopRepertory rep(ws);
    TDesktops desktops(rep, ws.FGeneralInfo, ws.FCaseFileName, ws.FCaseModified);
    desktops.AppFolder = ws.AppFolder;
    for (size_t i = 0; i < rubrics.size() && i < 12; ++i) desktops.AddRubricToDesktop(rubrics[i].second, rubrics[i].first);
    desktops.AddDesktop(QStringLiteral("Akútny stav"));
    desktops.SelectDesktop(desktops.Count() - 1);
    // With 18 rubrics the first desktop gets 0 to 11 and this one 6 to 17, so 6 to 11 stand on
    // both.
    for (size_t i = 6; i < rubrics.size(); ++i) desktops.AddRubricToDesktop(rubrics[i].second, rubrics[i].first);
    desktops.SelectDesktop(0);
    QDir().mkpath(ws.AppFolder + QStringLiteral("/Cases"));
    const QString file = ws.AppFolder + QStringLiteral("/Cases/demo.gvc");
    desktops.SaveCaseFile(file, nullptr, false);
    CloseRepertory(ws);
    return file;
}

}  // namespace galv
