/*
 * Loads the repertory tree level by level from the tree database, keeps the loaded nodes in one
 * flat vector, and finds a rubric's node by its id. A load reads the child rows, filters and sorts
 * them, and appends them as nodes whose indices remain fixed until Clear. The search works the
 * other way round: it climbs from the rubric's row to the top through parent keys, then walks down
 * the in-memory tree and loads headings as it goes. All tree statements share the workspace's
 * TreeQuery, so each use closes it before setting new SQL.
 */
#include "workspace/core/reptree.h"

#include <algorithm>

#include "storage/base/codepage.h"
#include "workspace/core/rubricdetails.h"
#include "workspace/core/workspace.h"
#include "workspace/repertory/index_aux.h"
#include "workspace/repertory/index_chars.h"
#include "workspace/repertory/repertory_open.h"
#include "workspace/search/collation.h"

namespace galv {

TRepTreeTable TRepTreeTable::Of(const TWorkspace& ws) {
    TRepTreeTable t;
    // Each name falls back to its default on its own, so a repertory may override only some of
    // them.
    if (!ws.FRepInfo) return t;
    const TRepGeneralInfoData& r = *ws.FRepInfo;
    if (!r.TreeTable.empty()) t.Table = r.TreeTable;
    if (!r.TreePKID.empty()) t.Key = r.TreePKID;
    if (!r.TreeParentId.empty()) t.Parent = r.TreeParentId;
    if (!r.TreeTextColId.empty()) t.Text = r.TreeTextColId;
    return t;
}

std::string TRepTreeTable::ChildrenSql(bool top, int32_t parentKey) const {
    // Top rows need IS NULL, since a comparison with = is never true for NULL in SQL.
    if (top) return "SELECT " + Key + "," + Text + ",SymId FROM " + Table + " WHERE " + Parent + " IS NULL";
    return "SELECT " + Key + "," + Text + ",SymId FROM " + Table + " WHERE " + Parent + "=" + std::to_string(parentKey) +
           " ";
}

namespace {

void EnsureTreeDatabase(TWorkspace& ws) {
    if (!ws.TreeDatabase.Connected()) OpenTreeDatabase(ws);
}

const TRubricCollation& Collation() {
    // Built on the first call and reused by later sorts.
    static const TRubricCollation collation;
    return collation;
}

}  // namespace

std::vector<TRepTreeNodeRec> LoadRepTreeChildren(TWorkspace& ws, const TRepTreeNodeRec* parent, bool withRemedies) {
    std::vector<TRepTreeNodeRec> children;
    if (!ws.FRepInfo) return children;
    // Headings count from 1 at the top: the children of a level 2 heading get level 3. Rubrics get
    // 0 further down.
    const int32_t level = parent ? parent->Level + 1 : 1;
    EnsureTreeDatabase(ws);
    const TRepTreeTable table = TRepTreeTable::Of(ws);
    // The rows first: the remedies texts read the other database, and the tree query stays short.
    struct TRow {
        int32_t Key;
        std::string Text;
        int32_t SymId;
    };
    std::vector<TRow> rows;
    {
        TDISqlite3UniDirQuery& q = ws.TreeQuery;
        q.Close();
        q.SelectSQL = table.ChildrenSql(parent == nullptr, parent ? parent->NodeId : -1);
        for (q.Open(); !q.Eof(); q.Next()) {
            if (q.IsNull(0)) continue;  // a row without a key cannot be expanded or found
            // A NULL text becomes empty, and a NULL SymId becomes -1, which marks the row as a
            // heading from here on.
            rows.push_back({static_cast<int32_t>(q.AsInt64(0)), q.IsNull(1) ? std::string() : q.AsString(1),
                            q.IsNull(2) ? -1 : static_cast<int32_t>(q.AsInt64(2))});
        }
        q.Close();
    }
    const std::string& counts = ws.FGeneralInfo.RemedyCountImage;
    for (TRow& row : rows) {
        TRepTreeNodeRec rec;
        rec.NodeId = row.Key;
        rec.Text = std::move(row.Text);
        if (row.SymId == -1) {
            rec.Level = level;
        } else {
            // Rubrics without remedies are not shown at all. Every child loads, however many
            // remedies it has.
            if (GetRemedyCount(counts, row.SymId) <= 0) continue;
            rec.SymId = row.SymId;
            rec.Level = 0;
            // This runs a query for each rubric kept, so withRemedies makes opening a large
            // heading dearer.
            if (withRemedies) rec.RemediesHtml = GetRubricRemediesHtml(ws, row.SymId, kRepTreeRemediesPerLine);
        }
        children.push_back(std::move(rec));
    }
    const TRubricCollation& collation = Collation();
    // Stable, so that children whose texts compare equal stay in the order the query gave them.
    std::stable_sort(children.begin(), children.end(), [&](const TRepTreeNodeRec& a, const TRepTreeNodeRec& b) {
        return collation.Compare(a.Text, b.Text) < 0;
    });
    return children;
}

void TRepTreeData::Clear() {
    // The root is put back at once: NeedsLoad reads FNodes[0] without a check, and new nodes must
    // start at index 1.
    FNodes.clear();
    TNode root;
    root.Rec.Level = 0;
    FNodes.push_back(std::move(root));
}

bool TRepTreeData::NeedsLoad(int node) const {
    // The root needs its own test because Valid rejects index 0.
    if (node == kRoot) return !FNodes[0].Loaded;
    return Valid(node) && Rec(node).SymId == -1 && !FNodes[static_cast<size_t>(node)].Loaded;
}

bool TRepTreeData::HasChildren(int node) const {
    // An unopened heading counts as having children; once loaded and found empty, it no longer
    // does.
    return NeedsLoad(node) || (node >= 0 && node < Count() && !Children(node).empty());
}

int TRepTreeData::Load(TWorkspace& ws, int node, bool withRemedies) {
    if (!NeedsLoad(node)) return 0;
    // The loader gets a pointer into FNodes. It is done with it before SetChildren appends nodes,
    // which may move the vector's storage.
    std::vector<TRepTreeNodeRec> children = LoadRepTreeChildren(ws, node == kRoot ? nullptr : &Rec(node), withRemedies);
    const int n = static_cast<int>(children.size());
    SetChildren(node, std::move(children));
    return n;
}

void TRepTreeData::SetChildren(int node, std::vector<TRepTreeNodeRec> children) {
    // Nodes are addressed by index throughout, as a reference to the parent would dangle once
    // push_back reallocates.
    FNodes[static_cast<size_t>(node)].Loaded = true;
    std::vector<int> ids;
    ids.reserve(children.size());
    for (TRepTreeNodeRec& rec : children) {
        TNode n;
        n.Rec = std::move(rec);
        n.Parent = node;
        // A rubric never expands; it needs no loading.
        n.Loaded = n.Rec.SymId != -1;
        // Count() before the append is the index the new node will get: with 5 nodes present,
        // three children become 5, 6 and 7.
        ids.push_back(Count());
        FNodes.push_back(std::move(n));
    }
    FNodes[static_cast<size_t>(node)].Children = std::move(ids);
}

int TRepTreeData::FindChild(int node, int32_t nodeId, std::optional<int32_t> symId) const {
    // Not Valid() here, because the root must be accepted as a starting point.
    if (node < 0 || node >= Count()) return -1;
    for (int c : Children(node))
        if (Rec(c).NodeId == nodeId && (!symId || Rec(c).SymId == *symId)) return c;
    return -1;
}

int TRepTreeData::Row(int node) const {
    if (!Valid(node)) return -1;
    const std::vector<int>& siblings = Children(Parent(node));
    const auto it = std::find(siblings.begin(), siblings.end(), node);
    return it == siblings.end() ? -1 : static_cast<int>(it - siblings.begin());
}

std::string TRepTreeData::NodePath(int node) const {
    std::vector<const std::string*> parts;
    // Climbs until the root, which Valid rejects, so its empty text never enters the path.
    for (int n = node; Valid(n); n = Parent(n)) parts.push_back(&Rec(n).Text);
    std::string path;
    for (auto it = parts.rbegin(); it != parts.rend(); ++it) {
        if (!path.empty()) path += ", ";
        path += **it;
    }
    return path;
}

std::vector<int> TRepTreeData::MoveFocus(int oldNode, int newNode) {
    std::vector<int> changed;
    // Starts at the parent, so the focused node itself is not marked; for an invalid node it does
    // nothing.
    auto mark = [&](int node, bool on) {
        for (int n = Valid(node) ? Parent(node) : -1; Valid(n); n = Parent(n)) {
            TRepTreeNodeRec& rec = FNodes[static_cast<size_t>(n)].Rec;
            if (rec.OnPath == on) continue;
            rec.OnPath = on;
            if (std::find(changed.begin(), changed.end(), n) == changed.end()) changed.push_back(n);
        }
    };
    // Clearing must come before marking, or ancestors common to both nodes would end up unmarked.
    // Such ancestors are switched off and on again and still appear once in the result.
    mark(oldNode, false);
    mark(newNode, true);
    return changed;
}

bool FindRubricPath(TWorkspace& ws, int32_t symId, const std::string& text, std::vector<int32_t>& path) {
    path.clear();
    if (!ws.FRepInfo) return false;
    EnsureTreeDatabase(ws);
    const TRepTreeTable t = TRepTreeTable::Of(ws);
    // The text "A, b, c" gives 3 levels. The number bounds both the lookup attempts and the climb
    // below.
    const int levels = static_cast<int>(std::count(text.begin(), text.end(), ',')) + 1;
    TDISqlite3UniDirQuery& q = ws.TreeQuery;
    bool found = false;
    bool hasParent = false;
    int32_t key = 0, parent = 0;
    // Repeats until the row is found or the attempts run out. An exception counts as a failed
    // attempt, and the query is closed before the next one.
    for (int attempt = 0; attempt < levels && !found; ++attempt) {
        try {
            q.Close();
            q.SelectSQL = "SELECT " + t.Key + "," + t.Parent + " FROM " + t.Table + " " + "WHERE SymId=" +
                          std::to_string(symId);
            q.Open();
            if (!q.Eof() && !q.IsNull(0)) {
                found = true;
                key = static_cast<int32_t>(q.AsInt64(0));
                // A top row's parent is NULL: no parent, as -1 is.
                hasParent = !q.IsNull(1) && q.AsInt64(1) != -1;
                if (hasParent) parent = static_cast<int32_t>(q.AsInt64(1));
            }
            q.Close();
        } catch (const std::exception&) {
            q.Close();
        }
    }
    if (!found) return false;
    path.push_back(key);
    if (!hasParent) return true;
    path.insert(path.begin(), parent);
    int32_t current = parent;
    // Each round reads the row of current and puts its parent in front of the path. A missing row,
    // a NULL parent or a parent of -1 ends the climb.
    for (int level = 1; level < levels; ++level) {
        q.Close();
        q.SelectSQL = "SELECT " + t.Parent + ", " + t.Text + " FROM " + t.Table + " " + "WHERE " + t.Key + "=" +
                      std::to_string(current);
        q.Open();
        const bool row = !q.Eof();
        const bool top = !row || q.IsNull(0) || q.AsInt64(0) == -1;
        const bool nullText = row && q.IsNull(1);
        const int32_t next = top ? 0 : static_cast<int32_t>(q.AsInt64(0));
        q.Close();
        if (top) break;
        if (nullText && !path.empty()) path.erase(path.begin());
        current = next;
        path.insert(path.begin(), current);
    }
    return true;
}

int FindRubricInRepTree(TWorkspace& ws, TRepTreeData& tree, int32_t symId, const std::string& text,
                        bool withRemedies) {
    std::vector<int32_t> path;
    if (!FindRubricPath(ws, symId, text, path)) return -1;
    tree.Load(ws, TRepTreeData::kRoot, withRemedies);
    int node = TRepTreeData::kRoot;
    for (size_t i = 0; i < path.size(); ++i) {
        const bool last = i + 1 == path.size();
        // Headings are matched by key alone, the last step by key and SymId. A rubric without
        // remedies ends in -1 even though its path was found, because the loader leaves it out of
        // the tree.
        node = tree.FindChild(node, path[i], last ? std::optional<int32_t>(symId) : std::nullopt);
        if (node < 0) return -1;
        // Does nothing for a heading that is already loaded, so repeated searches reuse the nodes.
        if (!last) tree.Load(ws, node, withRemedies);
    }
    return node;
}

bool RepTreeTextMatches(const std::string& nodeText, const std::string& typed, bool fold) {
    std::string key = cp1250::toLower(typed);
    std::string text = cp1250::toLower(nodeText);
    if (fold) {
        FoldDiacritics(key);
        FoldDiacritics(text);
    }
    // Compares only the first key.size() characters: empty typed text matches every node, and a
    // node text shorter than the key never matches.
    return text.compare(0, key.size(), key) == 0;
}

}  // namespace galv
