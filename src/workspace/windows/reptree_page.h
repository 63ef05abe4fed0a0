#pragma once
// The tree page of the search area: the repertory as the book is organised, loaded level by level,
// with the path of the focused node above it and, optionally, each rubric's remedies beside it.
// The page binds to the widgets the main window made (RepTree, SymptomEdit, AddSympRepButton); what
// the user asks of a rubric leaves through its signals.
#include <QAbstractItemModel>
#include <QElapsedTimer>
#include <QObject>
#include <vector>

#include "workspace/core/reptree.h"
#include "workspace/desktop/rubricclipboard.h"

class QAbstractButton;
class QLineEdit;
class QTreeView;

namespace galv {

class TWorkspace;

class TRepTreeModel : public QAbstractItemModel {
    Q_OBJECT
public:
    enum TRole {
        SymIdRole = Qt::UserRole + 1,
        StaticTextRole,  // "( n )" with remedy counts shown, " *" for a note
        OnPathRole,
        RemediesRole,  // the remedies markup (column 1)
    };

    explicit TRepTreeModel(TWorkspace& ws, QObject* parent = nullptr);

    // Empties the tree and loads the top level; withRemedies fills the remedies column.
    void Reload(bool withRemedies);
    void Clear();
    bool WithRemedies() const { return FWithRemedies; }
    TRepTreeData& Tree() { return FTree; }
    const TRepTreeData& Tree() const { return FTree; }
    int NodeOf(const QModelIndex& index) const;
    QModelIndex IndexOf(int node, int column = 0) const;
    // Loads the children of a node not loaded yet, announcing them to the views.
    void LoadChildren(int node);
    // Marks the path to the new focused node and repaints what changed.
    void MoveFocus(int oldNode, int newNode);
    std::vector<TDraggedRubric> RubricsOf(const QModelIndexList& indexes) const;

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& index) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    bool hasChildren(const QModelIndex& parent = {}) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    Qt::DropActions supportedDragActions() const override;

private:
    TWorkspace& FWs;
    TRepTreeData FTree;
    bool FWithRemedies = false;
};

class TRepTreePage : public QObject {
    Q_OBJECT
public:
    TRepTreePage(TWorkspace& ws, QTreeView* tree, QLineEdit* pathEdit, QAbstractButton* addButton,
                 QObject* parent = nullptr);

    TRepTreeModel* Model() const { return FModel; }

    // RefreshRepTree: empty, then the top level with the settings of the moment.
    void RefreshRepTree();
    void Clear();
    bool IsEmpty() const { return FModel->rowCount() == 0; }
    // The first node focused and selected when none is.
    void FocusFirstNodeIfNone();
    // The focused node's rubric; -1 for a heading or no node; hasNode tells the two apart.
    int32_t FocusedSymId(bool* hasNode = nullptr) const;
    // Expands the path to the rubric and makes it the only selected, focused node. False when the
    // rubric is not in the tree.
    bool FindRubricInRepTree(int32_t symId, const std::string& text);
    // The rubrics to add: every selected rubric (the focused one when none is selected).
    std::vector<TDraggedRubric> SelectedRubrics() const;
    // Centred scrolling for the incremental search's jump; the deferred action switches it off.
    void SetCentredJump(bool on) { FCentred = on; }

    static constexpr int kIncrementalSearchTimeoutMs = 1000;

signals:
    void AddRubricsRequested(const std::vector<galv::TDraggedRubric>& rubrics);
    void FocusedNodeChanged();
    void ShowRemediesRequested();  // F1
    void HideBalloonRequested();
    void CentredJumpStarted();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CurrentChanged(const QModelIndex& current, const QModelIndex& previous);
    void IncrementalSearch(const QString& typed);
    void AddSelected();
    void SelectOnly(const QModelIndex& index);

    TWorkspace& FWs;
    QTreeView* FTree;
    QLineEdit* FPathEdit;
    QAbstractButton* FAddButton;
    TRepTreeModel* FModel;
    QString FSearchBuffer;
    QElapsedTimer FSearchTyped;
    bool FCentred = false;
};

}  // namespace galv
