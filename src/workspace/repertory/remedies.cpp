/*
 * Loads the remedy catalogue into the workspace's parallel lists. LoadRemedyList finds the highest
 * remedy number, empties the old lists, fills them from the table and then has RankEntries compute
 * the sort positions. Abbreviations, names, enabled marks and ranks are indexed directly by remedy
 * number, whereas the nodes keep the name order of the query.
 */
#include "workspace/repertory/remedies.h"

#include <QFileInfo>
#include <algorithm>
#include <numeric>

#include "ground/messages/messages.h"
#include "workspace/core/workspace.h"
#include "workspace/repertory/repdb_databases.h"

namespace galv {

// Sorts the index numbers instead of the texts, then inverts the result. For "", "C", "A", "B" the
// sorted order is 0, 2, 3, 1, which gives the ranks 0, 3, 1, 2.
std::vector<int> RankEntries(const QStringList& entries, const QCollator& collator) {
    std::vector<int> order(static_cast<size_t>(entries.size()));
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        const QString& x = entries[a];
        const QString& y = entries[b];
        // Two empty entries must compare as equal, since the sort needs a consistent ordering;
        // hence the test that y is not empty.
        if (x.isEmpty() || y.isEmpty()) return x.isEmpty() && !y.isEmpty();
        return collator.compare(x, y) < 0;
    });
    std::vector<int> rank(order.size(), 0);
    for (size_t i = 0; i < order.size(); ++i) rank[static_cast<size_t>(order[i])] = static_cast<int>(i);
    return rank;
}

void LoadRemedyList(TWorkspace& ws) {
    // The handle would report "unable to open database file"; say which file is missing.
    if (!ws.BaseDatabase.Connected() && !QFileInfo(QString::fromStdString(ws.BaseDatabase.DatabaseName)).isFile())
        throw EWorkspaceDatabase(
            MsgFmt(MsgId::WorkspaceDatabaseMissing, {QString::fromStdString(ws.BaseDatabase.DatabaseName)})
                .toUtf8()
                .toStdString());

    auto& q = ws.BaseQuery;
    ws.FMaxRemId = 0;
    q.Close();
    q.Open("SELECT MAX(RemId) FROM Remedies");
    // MAX over an empty table still returns one row, holding NULL, so Eof alone would not detect
    // it.
    int maxRemId = (!q.Eof() && !q.IsNull(0)) ? q.AsInteger(0) : 0;
    q.Close();
    if (maxRemId < 0) maxRemId = 0;
    // Every list below is as long as the highest number; a number no catalogue can hold means a
    // damaged file, not a reason to allocate gigabytes.
    if (maxRemId > kMaxRemedyNumber)
        throw EWorkspaceDatabase(
            MsgFmt(MsgId::WorkspaceDatabaseDamaged, {QString::fromStdString(ws.BaseDatabase.DatabaseName)})
                .toUtf8()
                .toStdString());

    ws.FPolychrestFlags.clear();
    ws.FRemedyAbbrevs.clear();
    ws.FRemedyNames.clear();
    ws.FRemedyEnabled.clear();
    ws.FAbbrevRank.clear();
    ws.FNameRank.clear();
    ws.FRemedyNodes.clear();

    ws.FMaxRemId = maxRemId;
    ws.FPolychrestFlags.assign(static_cast<size_t>(maxRemId), '0');
    q.Open("SELECT Remedies.RemId, Remedies.RemName, Remedies.RemAbb, Remedies.Poly  FROM Remedies ORDER BY "
           "Remedies.RemName");
    while (!q.Eof()) {
        int n = q.AsInteger(0);
        // Numbers outside 1..MAX(RemId) cannot come from this table; a negative one would index nothing.
        if (n >= 0 && n <= maxRemId) {
            // Rows arrive in name order, so the numbers jump about and the lists grow as needed up
            // to entry n. Numbers without a remedy keep empty texts and zeros.
            while (ws.FRemedyAbbrevs.size() < n + 1) {
                ws.FRemedyAbbrevs.append(QString());
                ws.FRemedyNames.append(QString());
                ws.FRemedyEnabled.push_back(0);
                ws.FAbbrevRank.push_back(0);
                ws.FNameRank.push_back(0);
            }
            ws.FRemedyAbbrevs[n] = q.AsQString(2);
            ws.FRemedyNames[n] = q.AsQString(1);
            bool poly = q.AsUtf8(3) == "1";
            ws.FRemedyNodes.push_back({n, poly});
            // The flag string has no place for number 0: remedy n is at position n - 1, so remedy
            // 1 is the first character.
            if (poly && n >= 1) ws.FPolychrestFlags[static_cast<size_t>(n - 1)] = '1';
        }
        q.Next();
    }
    q.Close();

    QCollator collator;  // the user's locale
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // Ranking has to wait until all the texts are loaded; it replaces the zeros put in above.
    ws.FAbbrevRank = RankEntries(ws.FRemedyAbbrevs, collator);
    ws.FNameRank = RankEntries(ws.FRemedyNames, collator);
}

void ReloadRemedyList(TWorkspace& ws) { LoadRemedyList(ws); }

// Loading leaves every entry at 0, so this has to be called after a load, not before it.
void EnableAllRemedies(TWorkspace& ws) { std::fill(ws.FRemedyEnabled.begin(), ws.FRemedyEnabled.end(), 1); }

}  // namespace galv
