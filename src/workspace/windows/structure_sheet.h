#pragma once
// A tab of the structure editor: the path box, the structure's tree and, for a bridged structure,
// the bridged structure's tree at the right; the models show the node records of the logic.
#include <QAbstractItemModel>
#include <QTreeView>
#include <QWidget>
#include <functional>
#include <memory>
#include <set>

#include "workspace/structures/structure_tree.h"

class QLabel;
class QLineEdit;
class QSplitter;

namespace galv {

class TStructureTreeModel : public QAbstractItemModel {
    Q_OBJECT
public:
    TStructureTreeModel(TStructureTree& tree, bool right, QObject* parent);

    TStructureTree& Tree() { return FTree; }
    bool IsRight() const { return FRight; }
    TStrucNode* Node(const QModelIndex& index) const;
    QModelIndex IndexOf(TStrucNode* node, int column = 0) const;
    // The tree changed under the model: views are reset (their expanded nodes are kept by the sheet).
    void Reset();
    // Lets the next edit of (node, column) through; the trees are not editable otherwise.
    void AllowEdit(TStrucNode* node, int column) { FEditNode = node; FEditColumn = column; }
    // Drops land here; the sheet decides what a drop does.
    std::function<bool(TStructureTreeModel* source, TStrucNode* target, bool apply)> DropHandler;
    // A rename or user-column edit from the in-place editor.
    std::function<void(TStrucNode* node, int column, const QString& text)> NewText;
    // A node's assigned items could not be read on expanding.
    std::function<void()> ItemsUnread;

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    bool hasChildren(const QModelIndex& parent = {}) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::DropActions supportedDropActions() const override { return Qt::MoveAction | Qt::CopyAction; }
    Qt::DropActions supportedDragActions() const override { return Qt::MoveAction | Qt::CopyAction; }
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    bool canDropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                         const QModelIndex& parent) const override;
    bool dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                      const QModelIndex& parent) override;

private:
    TStrucNode* ParentNode(const QModelIndex& parent) const;
    TStructureTreeModel* SourceOf(const QMimeData* data) const;

    TStructureTree& FTree;
    bool FRight;
    TStrucNode* FEditNode = nullptr;
    int FEditColumn = -1;
};

class TStructureSheet : public QWidget {
    Q_OBJECT
public:
    TStructureSheet(std::unique_ptr<TStructureTree> tree, TDISQLite3Database& editors, const QString& appFolder,
                    QWidget* parent);
    ~TStructureSheet() override;

    TStructureTree& Tree() { return *FTree; }
    QLineEdit* PathEdit = nullptr;
    QLabel* LoadFailedLabel = nullptr;  // shown while something of the structure is not read
    QTreeView* DimTree = nullptr;
    QTreeView* BridgeTree = nullptr;  // null without a bridge
    TStructureTreeModel* Model = nullptr;
    TStructureTreeModel* BridgeModel = nullptr;

    TStrucNode* Focused() const;
    std::vector<TStrucNode*> Selected(QTreeView* view) const;
    void Focus(TStrucNode* node);
    // Focuses node with the other nodes of a drop selected beside it.
    void FocusAndSelect(TStrucNode* node, const std::vector<TStrucNode*>& selected);
    // After a change of the tree: the views are refilled, expanded nodes and the focus kept.
    void Refresh(TStrucNode* focus);
    void Resort();

    // The editor's commands on this structure.
    void AddNode();
    void AddChildNode();
    void RenameNode();
    void EditCustomData();
    void DeleteNodes();
    void SaveTree();
    void Reload();
    // Assigns the right tree's selection to the left tree's focused node (Enter in the right tree).
    void AssignFromBridge();
    void FindText(const QString& text, bool fullBranch, bool next);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool Drop(TStructureTreeModel* target, TStructureTreeModel* source, TStrucNode* node, bool apply);
    // True, the user told why, when the nodes may not be changed (an item without an id); a read-only
    // tree is left to the edit, which refuses it without a word.
    bool ChangeRefusedToUser(const std::vector<TStrucNode*>& nodes) const;
    void UpdatePath();
    // The red line says what was not read, and is hidden when everything was.
    void ShowLoadFailure();
    void Highlight(TStrucNode* node);

    std::unique_ptr<TStructureTree> FTree;
    TDISQLite3Database& FEditors;
    QString FAppFolder;
    TStrucNode* FHighlighted = nullptr;
    bool FRestoring = false;
};

}  // namespace galv
