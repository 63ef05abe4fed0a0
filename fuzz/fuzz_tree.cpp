// libFuzzer target: the repertory tree over a tree table made from arbitrary bytes (cycles, self
// parents, missing parents, NULL texts, rubrics with and without remedies): loading level by level
// and the path search of every rubric must end, and a rubric found must be the one asked for.
#include <QDir>
#include <algorithm>
#include <QString>
#include <cstdint>
#include <memory>
#include <string>

#include "storage/base/codepage.h"
#include "workspace/core/reptree.h"
#include "workspace/core/workspace.h"

namespace {

galv::TWorkspace& Workspace() {
    static galv::TWorkspace* ws = [] {
        auto* w = new galv::TWorkspace;
        w->FRepInfo = std::make_unique<galv::TRepGeneralInfoData>();
        w->FRepInfo->BridgeTable = "RemSymptoms";
        w->TreeDatabase.DatabaseName =
            (QDir::tempPath() + QStringLiteral("/galv_fuzz_tree_%1.db3").arg(getpid())).toStdString();
        w->TreeDatabase.CreateDatabase();
        // A scratch table rewritten for every input: no journal, no waiting for the disk.
        w->TreeDatabase.Execute("PRAGMA journal_mode=OFF");
        w->TreeDatabase.Execute("PRAGMA synchronous=OFF");
        return w;
    }();
    return *ws;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    galv::TWorkspace& ws = Workspace();
    ws.TreeDatabase.Execute("DROP TABLE IF EXISTS KLEV");
    ws.TreeDatabase.Execute("CREATE TABLE KLEV (LevId INTEGER, ParentId INTEGER, SymPart VARCHAR(255), SymId INTEGER)");
    ws.FGeneralInfo.RemedyCountImage.assign(2 * 40, '\0');
    std::vector<std::pair<int32_t, std::string>> rubrics;
    size_t i = 0;
    while (i + 4 <= size) {
        const int lev = data[i] % 48, parent = data[i + 1] % 50, sym = data[i + 2] % 40;
        const size_t len = std::min<size_t>(data[i + 3] % 16, size - i - 4);
        std::string text(reinterpret_cast<const char*>(data + i + 4), len);
        i += 4 + len;
        // A leading NUL stands for a NULL text; other NULs cannot be in an SQL literal.
        const bool nullText = !text.empty() && text[0] == '\0';
        std::replace(text.begin(), text.end(), '\0', ' ');
        std::string quoted;
        for (char c : galv::cp1250::toUtf8(text)) {
            quoted += c;
            if (c == '\'') quoted += '\'';
        }
        ws.TreeDatabase.Execute("INSERT INTO KLEV VALUES (" + std::to_string(lev) + "," +
                                (parent >= 48 ? std::string("NULL") : std::to_string(parent)) + "," +
                                (nullText ? std::string("NULL") : "'" + quoted + "'") + "," +
                                (sym == 0 ? std::string("-1") : std::to_string(sym)) + ")");
        if (sym > 0) {
            // Odd rubric ids have remedies; even ones do not, so they never show.
            ws.FGeneralInfo.RemedyCountImage[static_cast<size_t>(2 * sym - 1)] = static_cast<char>(sym & 1);
            rubrics.emplace_back(sym, text);
        }
    }
    // Every level the user could open, up to a bound: a cycle expands without end, one level at a time.
    galv::TRepTreeData tree;
    for (int node = 0; node < tree.Count() && tree.Count() < 3000; ++node)
        if (tree.NeedsLoad(node)) tree.Load(ws, node, false);
    for (const auto& [symId, text] : rubrics) {
        std::vector<int32_t> path;
        if (galv::FindRubricPath(ws, symId, text, path) &&
            path.size() > static_cast<size_t>(std::count(text.begin(), text.end(), ',')) + 2)
            __builtin_trap();
        galv::TRepTreeData fresh;
        const int node = galv::FindRubricInRepTree(ws, fresh, symId, text, false);
        if (node >= 0 && fresh.Rec(node).SymId != symId) __builtin_trap();
        if (node >= 0) (void)fresh.NodePath(node);
    }
    return 0;
}
