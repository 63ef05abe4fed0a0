/*
 * Turns the rows of the family tables into a tree kept as one flat vector of nodes, and answers
 * lookups and name searches on it. LoadFamilyRows fetches the rows, and Build makes from them the
 * nodes, a list of node indices sorted by FamId and a table from remedy number to families. The
 * lookups read only what Build left behind, so before it they find nothing. For a search,
 * FamilySearchPattern turns typed text into a mask, and FindRemedyFamily tries that mask on the
 * remedy names of the leaves in tree order.
 */
#include "workspace/evaluation/families.h"

#include <algorithm>

#include "storage/db/sqlitedb.h"

namespace galv {

namespace {
const char kFamiliesError[] = "Families evaluation internal error.";
}

// Build leans on both sort orders: the abbreviation order becomes the order of a leaf's remedies,
// and FamOrderId has to list a parent ahead of its children.
void LoadFamilyRows(TDISqlite3UniDirQuery& q, std::vector<TFamilyRow>& families,
                    std::vector<TFamilyRemedyRow>& remedies) {
    families.clear();
    remedies.clear();
    if (q.Active()) q.Close();
    q.Open(
        "SELECT Families.FamId, Remedies.RemId FROM RemFamilies INNER JOIN Remedies ON "
        "(RemFamilies.RemId=Remedies.RemId) INNER JOIN Families ON (RemFamilies.FamId=Families.FamId) "
        "ORDER BY Families.FamId, Remedies.RemAbb");
    for (; !q.Eof(); q.Next()) remedies.push_back({q.AsInteger(0), q.AsInteger(1)});
    q.Close();
    q.Open("SELECT FamId, FamParentId, FamilyName FROM Families ORDER BY FamOrderId");
    for (; !q.Eof(); q.Next()) {
        TFamilyRow row;
        row.FamId = q.AsInteger(0);
        // A null or empty parent marks a top-level family; ParentId then keeps its 0 and must not
        // be read without testing HasParent.
        row.HasParent = !q.IsNull(1) && !q.AsUtf8(1).empty();
        if (row.HasParent) row.ParentId = q.AsInteger(1);
        row.Name = q.AsString(2);
        families.push_back(std::move(row));
    }
    q.Close();
}

void TFamilyIndex::Clear() {
    FNodes.clear();
    FFamilyNodes.clear();
    FRemedyFamilies.clear();
}

// Binary search over node indices, comparing the FamId each one points at. It also works halfway
// through Build, where it sees just the families added so far.
int32_t TFamilyIndex::FindFamily(int32_t famId) const {
    auto it = std::lower_bound(FFamilyNodes.begin(), FFamilyNodes.end(), famId,
                               [&](int32_t node, int32_t id) { return FNodes[node].FamId < id; });
    return it != FFamilyNodes.end() && FNodes[*it].FamId == famId ? *it : -1;
}

int32_t TFamilyIndex::FamilyNode(int32_t famId) const {
    const int32_t n = FindFamily(famId);
    if (n < 0) throw EEvaluation(kFamiliesError);
    return n;
}

// Works in stages: group the remedies, create the nodes, pass leaf remedies up, then index
// remedies to families. When a missing parent raises, the later stages have not run, so inner
// families lack the remedies of their leaves and the remedy index is empty.
void TFamilyIndex::Build(const std::vector<TFamilyRow>& families, const std::vector<TFamilyRemedyRow>& remedies,
                         const std::vector<int>& abbrevRank) {
    Clear();
    // The remedies of each family, grouped by FamId (the rows come in FamId order, but do not rely on it).
    std::vector<std::pair<int32_t, std::vector<int32_t>>> groups;
    // The groups stay sorted by FamId whatever the row order. A row of the same family as the last
    // group is appended at once; others are searched for. With FamIds 2, 2, 5, 2 the last row goes
    // back into the first group.
    for (const TFamilyRemedyRow& row : remedies) {
        if (groups.empty() || groups.back().first != row.FamId) {
            auto it = std::lower_bound(groups.begin(), groups.end(), row.FamId,
                                       [](const auto& g, int32_t id) { return g.first < id; });
            if (it == groups.end() || it->first != row.FamId) it = groups.insert(it, {row.FamId, {}});
            it->second.push_back(row.RemId);
            continue;
        }
        groups.back().second.push_back(row.RemId);
    }
    for (const TFamilyRow& row : families) {
        TFamilyNode node;
        node.FamId = row.FamId;
        node.FamilyName = row.Name;
        if (row.HasParent) {
            // Finds only families read earlier, so a parent's index is lower than its child's.
            // This rules out cycles, and the upward walks below are certain to end.
            node.Parent = FindFamily(row.ParentId);
            if (node.Parent < 0) throw EEvaluation("Not a parent-child hierarchy");
        }
        auto g = std::lower_bound(groups.begin(), groups.end(), row.FamId,
                                  [](const auto& gr, int32_t id) { return gr.first < id; });
        if (g != groups.end() && g->first == row.FamId) {
            node.Remedies = g->second;
            // The join can list a remedy twice; a family holds it once.
            std::vector<int32_t> seen;
            // Keeps the first occurrence, so the abbreviation order survives: 7, 3, 7 becomes 7,
            // 3.
            std::erase_if(node.Remedies, [&](int32_t r) {
                if (std::find(seen.begin(), seen.end(), r) != seen.end()) return true;
                seen.push_back(r);
                return false;
            });
        }
        // Links are indices, not pointers, because the push_back below may move the nodes.
        const int32_t index = static_cast<int32_t>(FNodes.size());
        if (node.Parent >= 0) FNodes[node.Parent].Children.push_back(index);
        FNodes.push_back(std::move(node));
        // Has to follow the push_back and precede the next family, whose parent lookup searches
        // this list.
        auto pos = std::upper_bound(FFamilyNodes.begin(), FFamilyNodes.end(), row.FamId,
                                    [&](int32_t id, int32_t n) { return id < FNodes[n].FamId; });
        FFamilyNodes.insert(pos, index);
    }

    // Every ancestor of a leaf gets the leaf's remedies, in abbreviation order without repeats; the own
    // remedies of an inner family are not passed up.
    std::vector<char> touched(FNodes.size(), 0);
    // Lists grow only on nodes with children, which this test skips, so remedies passed up are not
    // passed up a second time from there.
    for (size_t i = 0; i < FNodes.size(); ++i) {
        if (!FNodes[i].Children.empty() || FNodes[i].Remedies.empty()) continue;
        for (int32_t a = FNodes[i].Parent; a >= 0; a = FNodes[a].Parent) {
            FNodes[a].Remedies.insert(FNodes[a].Remedies.end(), FNodes[i].Remedies.begin(), FNodes[i].Remedies.end());
            touched[a] = 1;
        }
    }
    // Remedies beyond the rank table sort behind the ranked ones: with 100 entries, remedy 100
    // gets 2147483647 + 100, which is why the rank has 64 bits.
    auto rank = [&](int32_t r) -> int64_t {
        return r >= 0 && static_cast<size_t>(r) < abbrevRank.size() ? abbrevRank[r] : INT32_MAX + static_cast<int64_t>(r);
    };
    for (size_t i = 0; i < FNodes.size(); ++i) {
        if (!touched[i]) continue;
        auto& list = FNodes[i].Remedies;
        // Breaking ties by number puts equal remedies side by side; std::unique drops only
        // neighbours.
        std::sort(list.begin(), list.end(), [&](int32_t a, int32_t b) {
            const int64_t ra = rank(a), rb = rank(b);
            return ra != rb ? ra < rb : a < b;
        });
        list.erase(std::unique(list.begin(), list.end()), list.end());
    }

    // Remedy -> families inside the subtree of family 1 (never family 1 itself), in FamId order.
    for (int32_t n : FFamilyNodes) {
        const TFamilyNode& node = FNodes[n];
        if (node.FamId == 1) continue;
        // Climbs to the root of the node's tree; families under another root than family 1 are
        // left out of the index.
        int32_t top = n;
        while (FNodes[top].Parent >= 0) top = FNodes[top].Parent;
        if (FNodes[top].FamId != 1) continue;
        for (int32_t r : node.Remedies) {
            if (r < 0) continue;
            if (static_cast<size_t>(r) >= FRemedyFamilies.size()) FRemedyFamilies.resize(static_cast<size_t>(r) + 1);
            auto& ids = FRemedyFamilies[r];
            // Nodes are visited by ascending FamId, so the ids come out sorted and comparing with
            // the last one is enough to avoid repeats.
            if (ids.empty() || ids.back() != node.FamId) ids.push_back(node.FamId);
        }
    }
}

std::vector<int32_t> TFamilyIndex::TopLevel() const {
    std::vector<int32_t> top;
    for (size_t i = 0; i < FNodes.size(); ++i)
        if (FNodes[i].Parent < 0) top.push_back(static_cast<int32_t>(i));
    return top;
}

std::vector<int32_t> TFamilyIndex::PreOrder() const {
    std::vector<int32_t> order, stack;
    const std::vector<int32_t> top = TopLevel();
    // Siblings are pushed in reverse so that the first is popped first. For A with children B and
    // C, followed by D, the result is A, B, C, D.
    for (auto it = top.rbegin(); it != top.rend(); ++it) stack.push_back(*it);
    while (!stack.empty()) {
        const int32_t n = stack.back();
        stack.pop_back();
        order.push_back(n);
        const auto& ch = FNodes[n].Children;
        for (auto it = ch.rbegin(); it != ch.rend(); ++it) stack.push_back(*it);
    }
    return order;
}

// The caller's list is replaced, not extended; a remedy number outside the table leaves it empty.
void TFamilyIndex::GetFamiliesOfRemedy(int32_t remId, std::vector<int32_t>& famIds) const {
    famIds.clear();
    if (remId >= 0 && static_cast<size_t>(remId) < FRemedyFamilies.size()) famIds = FRemedyFamilies[remId];
}

void TFamilyIndex::GetFamilyInfo(int32_t famId, std::string& name, int32_t& remedyCount) const {
    const TFamilyNode& node = FNodes[FamilyNode(famId)];
    name = node.FamilyName;
    // For an inner family this counts its own remedies and those of the leaves below it, each
    // once.
    remedyCount = static_cast<int32_t>(node.Remedies.size());
}

// --- remedy search -------------------------------------------------------------------------------

QString FamilySearchPattern(const QString& text) {
    QString p = text.trimmed();
    if (p.isEmpty()) return p;
    // Digits, signs and capitals equal their upper case and so add no star: "bell" gives "*bell*",
    // "Bell" gives "Bell*", "b" gives "*b" and "B" stays as it is.
    auto isLowerLetter = [](QChar c) { return c != c.toUpper(); };
    const bool front = isLowerLetter(p.front());
    if (p.size() > 1 && isLowerLetter(p.back())) p += QLatin1Char('*');
    if (front) p.prepend(QLatin1Char('*'));
    return p;
}

// The mask has to cover the whole text, not just a part of it.
bool MatchesMask(const QString& text, const QString& mask) {
    // Iterative wildcard match with the last star as the back-track point.
    const QString t = text.toLower(), m = mask.toLower();
    qsizetype ti = 0, mi = 0, star = -1, mark = 0;
    while (ti < t.size()) {
        if (mi < m.size() && (m[mi] == QLatin1Char('?') || (m[mi] != QLatin1Char('*') && m[mi] == t[ti]))) {
            ++ti;
            ++mi;
        } else if (mi < m.size() && m[mi] == QLatin1Char('*')) {
            // The star first stands for nothing; mark remembers where the text after it began.
            star = mi++;
            mark = ti;
        } else if (star >= 0) {
            // On a mismatch the last star takes one more character and the rest of the mask is
            // tried again. "*bd" on "abbd" fails at the second b, restarts from there and matches.
            mi = star + 1;
            ti = ++mark;
        } else {
            return false;
        }
    }
    while (mi < m.size() && m[mi] == QLatin1Char('*')) ++mi;
    // Mask characters left over other than stars fail: "ab?" does not match "ab".
    return mi == m.size();
}

int32_t FindRemedyFamily(const TFamilyIndex& index, const std::vector<QString>& remedyNames, const QString& pattern,
                         int32_t startNode, bool skipStart) {
    if (pattern.isEmpty()) return -1;
    const std::vector<int32_t> order = index.PreOrder();
    size_t from = 0;
    if (startNode >= 0) {
        auto it = std::find(order.begin(), order.end(), startNode);
        // A start node that is not in the tree ends the search instead of starting it from the
        // top.
        if (it == order.end()) return -1;
        from = static_cast<size_t>(it - order.begin());
    }
    for (size_t k = from; k < order.size(); ++k) {
        const TFamilyNode& node = index.Nodes()[order[k]];
        // Inner families repeat the remedies of their leaves and come first in pre-order, so
        // without this test they would be returned in place of the leaf.
        if (!node.Children.empty()) continue;
        // Only the first position is skipped. The search does not wrap round, so repeating it from
        // each hit ends with -1 after the last leaf.
        if (skipStart && k == from && startNode >= 0) continue;
        for (int32_t r : node.Remedies) {
            if (r < 0 || static_cast<size_t>(r) >= remedyNames.size()) continue;
            if (MatchesMask(remedyNames[r], pattern)) return order[k];
        }
    }
    return -1;
}

}  // namespace galv
