#pragma once
// TTermForm, "Terms": the WordNet terms matching a word with their definitions; each term opens into
// its synonyms and its relations to other terms, loaded when first opened. Double click or Enter on
// a related term walks to it. The window stays on top and is made on first use.
#include <QAbstractItemModel>
#include <QMainWindow>
#include <QTreeView>

#include "toolkit/incremental_tree_view.h"
#include "workspace/core/wordnet.h"

class QLabel;
class QStatusBar;

namespace galv {

// The term tree as a model: column 0 the text with the term type's picture, column 1 the definition
// of terms; headers and relation nodes bold. Children come from the tree when a node is expanded.
class TTermTreeModel : public QAbstractItemModel {
    Q_OBJECT
public:
    explicit TTermTreeModel(TTermTree& tree, QObject* parent = nullptr);
    TTermTree& Tree() { return FTree; }
    TTermNode* Node(const QModelIndex& index) const;
    // Loads the node's children in place of its placeholders (no query when already loaded).
    void ExpandNode(const QModelIndex& index);
    void Reset(const std::function<void()>& change);

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    TTermTree& FTree;
};

class TTermForm : public QMainWindow {
    Q_OBJECT
public:
    explicit TTermForm(TDISQLite3Database* dictionary, QWidget* parent = nullptr);

    // FillTermTree: the look-up of a word in case mode 0 ... 2; shows the window.
    void FillTermTree(const QString& word, int mode);
    TTermTree& Tree() { return FTree; }
    TTermTreeModel* Model() const { return FModel; }

    TIncrementalTreeView* ListTermsTree;  // typing searches the visible terms
    QLabel* StatusLabel;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void WalkFocused();

    TTermTree FTree;
    TTermTreeModel* FModel;
};

}  // namespace galv
