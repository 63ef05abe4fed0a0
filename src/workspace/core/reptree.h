#pragma once
// The repertory tree as the book is organised: chapters, headings and rubrics read level by level
// from the repertory's tree table only when a level is opened. The nodes live here, apart from any
// view, so the tree page, galvtool and the tests share one loader and one path search.
#include <QString>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace galv {

class TWorkspace;

// One node of the repertory tree.
struct TRepTreeNodeRec {
    int32_t NodeId = -1;   // key of the row
    int32_t SymId = -1;    // rubric id, -1 for a heading
    std::string Text;      // code page 1250
    int32_t Level = 0;     // depth of a heading (1 at the top); 0 for a rubric
    bool OnPath = false;   // an ancestor of the focused node
    QString RemediesHtml;  // the rubric's remedies, ten per line (empty for headings)
};

// Remedies of one rubric's text: ten per line in the tree.
constexpr int kRepTreeRemediesPerLine = 10;

// The tree table's statements. A user structure names its own table and columns; they were checked
// as plain identifiers when the repertory was opened.
struct TRepTreeTable {
    std::string Table = "KLEV";
    std::string Key = "LevId";
    std::string Parent = "ParentId";
    std::string Text = "SymPart";
    // The names of the open repertory.
    static TRepTreeTable Of(const TWorkspace& ws);
    // "SELECT key,text,SymId FROM table WHERE parent IS NULL" for the top (parentKey < 0 with top set).
    std::string ChildrenSql(bool top, int32_t parentKey) const;
};

// The children of a node as they are shown: headings always (they expand later), rubrics only when
// they have remedies, sorted by the user's collation of their texts. withRemedies fills RemediesHtml.
// Reads TreeDatabase (opened when closed) and, for the remedies, the repertory database.
std::vector<TRepTreeNodeRec> LoadRepTreeChildren(TWorkspace& ws, const TRepTreeNodeRec* parent, bool withRemedies);

// The loaded part of the tree. Node 0 is the invisible root; every other node keeps its index until
// Clear, so views can hold node numbers.
class TRepTreeData {
public:
    TRepTreeData() { Clear(); }
    void Clear();

    static constexpr int kRoot = 0;
    int Count() const { return static_cast<int>(FNodes.size()); }
    bool Valid(int node) const { return node > kRoot && node < Count(); }
    const TRepTreeNodeRec& Rec(int node) const { return FNodes[static_cast<size_t>(node)].Rec; }
    int Parent(int node) const { return FNodes[static_cast<size_t>(node)].Parent; }
    const std::vector<int>& Children(int node) const { return FNodes[static_cast<size_t>(node)].Children; }
    // A heading not opened yet: it still holds its placeholder.
    bool NeedsLoad(int node) const;
    // Children exist or may exist (a heading not opened yet).
    bool HasChildren(int node) const;
    // Loads the children of a heading (or the top level for the root) once; returns how many it got.
    int Load(TWorkspace& ws, int node, bool withRemedies);
    // Takes loaded children (the loader's or a test's); node must not have been loaded yet.
    void SetChildren(int node, std::vector<TRepTreeNodeRec> children);
    // The child of node whose NodeId is nodeId (and whose SymId is symId, when one is given); -1 when
    // none. A damaged table may repeat a key: the rubric's own row is the one with its SymId.
    int FindChild(int node, int32_t nodeId, std::optional<int32_t> symId = std::nullopt) const;
    int Row(int node) const;  // position among its parent's children

    // The texts of the node and its ancestors from the top down, joined by ", " (code page 1250).
    std::string NodePath(int node) const;
    // Moves the focus: ancestors of the old node lose OnPath, ancestors of the new one get it (the
    // node itself is not marked). Returns every node whose mark changed.
    std::vector<int> MoveFocus(int oldNode, int newNode);

private:
    struct TNode {
        TRepTreeNodeRec Rec;
        int Parent = -1;
        bool Loaded = false;
        std::vector<int> Children;
    };
    std::vector<TNode> FNodes;
};

// The keys from the top of the tree down to the rubric, as read from the tree table: at most as many
// levels above the rubric as its text (the search list's) has commas, so a damaged table with a
// cycle ends. False when the rubric is not in the table.
bool FindRubricPath(TWorkspace& ws, int32_t symId, const std::string& text, std::vector<int32_t>& path);

// The whole search: the path, then the nodes along it in tree, loading each heading on the way.
// Returns the rubric's node, or -1 (the caller shows MsgId::RubricNotInTree).
int FindRubricInRepTree(TWorkspace& ws, TRepTreeData& tree, int32_t symId, const std::string& text,
                        bool withRemedies);

// The incremental search's test: the lower-cased typed text (code page 1250) stands at the start of
// the node's lower-cased text, both diacritics-folded when fold is set.
bool RepTreeTextMatches(const std::string& nodeText, const std::string& typed, bool fold);

}  // namespace galv
