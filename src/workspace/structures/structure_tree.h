#pragma once
// An opened structure of the structure editor: its properties from the catalogue, its database,
// the tree of its items (with the items assigned from a bridged structure as children), the edits
// made to that tree, and the save that writes them back in one transaction per database.
#include <QString>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "storage/db/sqlitedb.h"

namespace galv {

struct TStrucTreeNodeRec {
    int32_t Id = -1;         // id column; an assigned item: the bridged item's value; -1: placeholder
    int32_t BridgeRef = -1;  // bridge column value (-1 none)
    QString Text;
    QString SearchText;      // cached search form
    bool New = false;
    bool Changed = false;
    bool Highlight = false;
    QString CustomData;      // user column; assigned remedies: the grade
    int EditInfo = 0;
    bool Assigned = false;
    // The user changed CustomData since loading: only then does an update write the user column.
    bool CustomChanged = false;
    // An assigned item whose bridge row holds no item id (NULL): shown, but no statement could reach
    // its row by id, so it is never changed.
    bool NullId = false;
};

struct TStrucNode {
    TStrucTreeNodeRec Data;
    TStrucNode* Parent = nullptr;  // the invisible root for top-level nodes
    std::vector<std::unique_ptr<TStrucNode>> Children;
    bool Hidden = false;  // deleted or un-assigned: removed from the table at saving
    // Its assigned items could not be read: it keeps its placeholder, and they cannot be changed until
    // the structure is loaded again.
    bool ItemsUnread = false;

    bool IsPlaceholder() const { return Data.Id == -1 && Data.BridgeRef == -1 && !Data.Assigned; }
    int IndexInParent() const;
    TStrucNode* AddChild(const TStrucTreeNodeRec& data);
    // Visible children only.
    TStrucNode* FirstVisibleChild() const;
};

// One row of a structure table as read, before it has its place in the tree.
struct TLoadRow {
    TStrucTreeNodeRec Rec;
    int32_t Parent = 0;  // 0: a top-level row
    TStrucNode* Node = nullptr;
};
// Places the rows under root: resolve follows each row's parent chain (rows in any order), otherwise
// every parent must come before its children. Throws "Not a parent-child hierarchy" (ordered),
// "Not a parent-child hierarchy." and "Cyclic assignment error" (resolving), or EStructureError for
// two rows with one id; the rows placed before stay in the tree.
void PlaceRows(TStrucNode& root, std::vector<TLoadRow>& rows, bool resolve, const QString& dimName);

struct TTreeProperties {
    int DimId = 0;
    QString DimName;
    bool Modified = false;
    bool Editable = false;
    QString DatabasePath;
    int RepId = 0;
    QString TableName, IdColumn, ParentColumn, OrderColumn, TextColumn;
    QString TextCaption, CustomColumn, CustomCaption, EditInfoColumn;
    bool HasCustom = false, CustomRequired = false, HasEditInfo = false;
    // The user column as its table declares it: NOT NULL, and its default (SQL text, empty when none).
    bool CustomNotNull = false;
    std::string CustomDefault;
    int32_t MaxId = 0, MaxBridgeId = 0;
    int RowCount = 0;
    bool ResolveHierarchy = false;
    bool AutoSorted = false;
    QString DataPwd;
    QString BridgeTable, BridgeColumn;
    int BridgeDimId = -1;
    QString BridgedColumn;
    bool HasBridge = false;
    bool IsBridge = false;
    bool IsRepertory() const { return RepId > 0; }
    bool BridgeColumnIsId = false;
    // The structure database; a built-in repertory's bridge table lives in its main database.
    std::unique_ptr<TDISQLite3Database> Database;
    std::unique_ptr<TDISQLite3Database> BridgeDatabase;  // null: Database serves both
    TDISQLite3Database& BridgeDb() { return BridgeDatabase ? *BridgeDatabase : *Database; }
    // The flags that follow from the names: HasBridge, AutoSorted, BridgeColumnIsId.
    void SettleFlags() {
        HasBridge = !BridgeTable.isEmpty() && !BridgeColumn.isEmpty() && !BridgedColumn.isEmpty();
        AutoSorted = OrderColumn == TextColumn;
        BridgeColumnIsId = BridgeColumn == IdColumn;
    }
};

class TStructureTree {
public:
    TTreeProperties P;
    TStrucNode Root;
    std::unique_ptr<TStructureTree> Bridge;  // the bridged structure's tree (right-hand tree)
    std::vector<TStrucNode*> BridgeIndex;    // right-hand tree: its nodes ordered by BridgeRef
    // Until a load completes (and after one failed): what was read stays to be seen, nothing is edited
    // or saved.
    bool LoadIncomplete = true;
    // Statements of a save that the separate bridge database did not commit while the tree database
    // did; the next save runs them first.
    std::vector<std::string> PendingBridgeSql;

    // The assigned items of some node could not be read (that node is read-only); the rest of the
    // tree may change. Cleared by the next load.
    bool ItemsUnread = false;

    // This tree or its bridged structure's tree did not load completely: nothing may change.
    bool ReadOnly() const { return LoadIncomplete || (Bridge && Bridge->LoadIncomplete); }
    // Something of the structure was not read: the whole tree or the items of a node.
    bool LoadFailed() const { return ReadOnly() || ItemsUnread; }

    // Every node (hidden ones included) in tree order.
    template <typename F>
    void ForEach(F&& f, TStrucNode* from = nullptr) {
        TStrucNode* n = from ? from : &Root;
        for (auto& c : n->Children) {
            f(c.get());
            ForEach(f, c.get());
        }
    }
    TStrucNode* BridgeItem(int32_t bridgeRef) const;
    // Texts from the top-level ancestor down to the node, joined by ", ".
    static QString NodePath(const TStrucNode* node);
};

// Reads the catalogue row (EStructureError when there is none, or when a table or column name is
// not a plain identifier) into the properties; asBridge for the bridged structure's record.
void ReadDimensionProperties(TTreeProperties& p, TDISQLite3Database& editors, int dimId, bool asBridge);
// Opens the structure database (and a built-in repertory's main database) with base.db3 attached.
void OpenDimensionDatabase(TTreeProperties& p, const QString& appFolder);
// Opens the structure with its bridged structure and loads both trees.
std::unique_ptr<TStructureTree> OpenDimension(TDISQLite3Database& editors, int dimId, const QString& appFolder);
// Loads (or reloads) the tree; remediesDimId: the built-in remedy list's id. Throws the load's
// exceptions (EStructureError: the database refused the statements with the structure's names, or
// its file is damaged, locked or unreadable); the tree keeps what was loaded and is marked incomplete.
void LoadTree(TStructureTree& tree, const QString& appFolder, std::optional<int> remediesDimId);
// A node's assigned items in place of its placeholder. All of them are read first: when that fails
// the node keeps its placeholder, is marked ItemsUnread and the failure is thrown (as LoadTree's).
void LoadAssignedChildren(TStructureTree& tree, TStrucNode* node);

// The statements the editor runs with a structure's names, loading it and saving every kind of
// change, each once with sample values.
std::vector<std::string> EditorStatements(const TTreeProperties& p);
// Sorts the children of node (all levels when recursive) by text in the user's collation, a node
// with more children first among equal texts.
void SortChildren(TStrucNode* node, bool recursive);

// The edits. Each returns false (with message set when the user is told why) when refused, and
// every one is refused on a tree that is ReadOnly(). The drops only judge whether they would be
// taken when apply is false, and change nothing then.
struct TEditResult {
    TEditResult(bool ok = true, QString message = {}, TStrucNode* node = nullptr, std::vector<TStrucNode*> selected = {})
        : Ok(ok), Message(std::move(message)), Node(node), Selected(std::move(selected)) {}
    bool Ok = true;
    QString Message;
    TStrucNode* Node = nullptr;  // the new or focused node
    std::vector<TStrucNode*> Selected;  // a drop's new nodes, to be selected (Node the first of them)
};
TEditResult AddNode(TStructureTree& t, TStrucNode* focused);
TEditResult AddChildNode(TStructureTree& t, TStrucNode* focused);
TEditResult RenameNode(TStructureTree& t, TStrucNode* node, const QString& text);
// Whether column 1 of the node may be edited: a remedy's grade in a repertory, else the user column.
bool CanEditCustomData(const TStructureTree& t, const TStrucNode* node);
// In a repertory the value must be a whole number from 1 to 4 in digits; it is stored without
// leading zeros.
TEditResult EditCustomData(TStructureTree& t, TStrucNode* node, const QString& value);
// Why the nodes may not be changed: one of them is an assigned item without an id. Empty when they may.
QString ChangeRefused(const TStructureTree& t, const std::vector<TStrucNode*>& nodes);
// Hides the selected nodes; returns the node to focus next (nullptr when none; focused unchanged when
// ChangeRefused refuses them).
TStrucNode* DeleteNodes(TStructureTree& t, const std::vector<TStrucNode*>& selected, TStrucNode* focused);
// Drops of the editor's drag and drop: right-tree items onto a left node, assigned items within the
// left tree, ordinary nodes within the left tree, assigned items back onto the right tree.
TEditResult DropBridgeItems(TStructureTree& t, TStrucNode* target, const std::vector<TStrucNode*>& items,
                            bool apply = true);
TEditResult DropAssignedItems(TStructureTree& t, TStrucNode* target, TStrucNode* dragged,
                              const std::vector<TStrucNode*>& selected, bool apply = true);
TEditResult MoveNodes(TStructureTree& t, TStrucNode* target, TStrucNode* dragged, const std::vector<TStrucNode*>& selected,
                      bool apply = true);
TEditResult UnassignItems(TStructureTree& t, TStrucNode* dragged, const std::vector<TStrucNode*>& selected,
                          bool apply = true);
// The required-column check before the focus leaves a node; empty when it may leave.
QString CheckRequiredCustom(const TStructureTree& t, const TStrucNode* node);
// What was not read, for the line above the tree: the whole structure (nothing changes or is saved
// until it loads again), or else the assigned items of some nodes, one line for each such node named
// by its path (the rest of the structure changes and saves as usual). Empty when everything was read.
QString LoadFailureText(const TStructureTree& t);

// Writes the tree back, rebuilding a repertory's indexes; the in-memory marks change only when both
// databases committed (when only the tree database did, what it holds stays saved and the bridge
// statements wait in PendingBridgeSql). EStructureError for a tree that did not load completely,
// and in place of any database failure.
void SaveTree(TStructureTree& t, TDISQLite3Database& editors);

// The text search: the first node after `after` (or from the first node) whose text matches all
// words of the query; fullBranch lets ancestors match the words the node lacks.
TStrucNode* FindText(TStructureTree& t, const QString& query, bool fullBranch, TStrucNode* after);

}  // namespace galv
