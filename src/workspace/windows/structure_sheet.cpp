/*
 * Shows a tree of node records in Qt views and turns the user's keys, menu choices, drags and
 * in-place edits into calls on the structure functions of the galv namespace. The model holds no
 * copy of the tree: its indexes carry raw node pointers, so after the tree changes shape the sheet
 * calls Refresh, which resets the models and restores expansion and focus. An edit runs from
 * AllowEdit through the view to setData, and from there through the NewText callback back to the
 * sheet. A drag carries only the source model's identity; the sheet's Drop takes the nodes from
 * the selection. FRestoring mutes the selection handlers while the sheet itself moves the focus.
 */
#include "workspace/windows/structure_sheet.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QSplitter>
#include <QTimer>
#include <QVBoxLayout>

#include "ground/messages/messages.h"
#include "storage/base/codepage.h"
#include "storage/gui/cp1250input.h"
#include "workspace/repertory/index_chars.h"
#include "toolkit/application.h"
#include "toolkit/prompt.h"
#include "workspace/structures/catalogue.h"
#include "toolkit/incremental_tree_view.h"
#include "workspace/windows/structure_icons.h"
#include "toolkit/waitcursor.h"

namespace galv {

namespace {

// Private drag format; SourceOf turns away data that lacks it, such as text dragged in from
// elsewhere.
const char* const kNodeMime = "application/x-galv-structure-node";

// Children a view shows: not hidden, no placeholder.
std::vector<TStrucNode*> shown(const TStrucNode* parent) {
    // A row number is a position in this filtered list, not in Children. With the first of three
    // children hidden, the second gets row 0. index, IndexOf and rowCount must all count this way,
    // or the views would address the wrong node.
    std::vector<TStrucNode*> out;
    for (const auto& c : parent->Children)
        if (!c->Hidden && !c->IsPlaceholder()) out.push_back(c.get());
    return out;
}

}  // namespace

TStructureTreeModel::TStructureTreeModel(TStructureTree& tree, bool right, QObject* parent)
    : QAbstractItemModel(parent), FTree(tree), FRight(right) {}

// An invalid index gives null here, whereas ParentNode gives the tree's root for it. Code that
// looks for children uses ParentNode; code that acts on a node uses this.
TStrucNode* TStructureTreeModel::Node(const QModelIndex& index) const {
    return index.isValid() ? static_cast<TStrucNode*>(index.internalPointer()) : nullptr;
}

TStrucNode* TStructureTreeModel::ParentNode(const QModelIndex& parent) const {
    return parent.isValid() ? Node(parent) : &FTree.Root;
}

// The root, null, and hidden or placeholder nodes have no row and give an invalid index. For the
// root this is what Qt expects as the parent of top-level rows. The row is searched among the
// siblings on each call.
QModelIndex TStructureTreeModel::IndexOf(TStrucNode* node, int column) const {
    if (!node || node == &FTree.Root || !node->Parent) return {};
    const std::vector<TStrucNode*> siblings = shown(node->Parent);
    const auto it = std::find(siblings.begin(), siblings.end(), node);
    if (it == siblings.end()) return {};
    return createIndex(static_cast<int>(it - siblings.begin()), column, node);
}

// Resetting invalidates the views' indexes, and with them the current node, selection and
// expansion. Refresh therefore notes the expanded nodes before it calls this.
void TStructureTreeModel::Reset() {
    beginResetModel();
    endResetModel();
}

QModelIndex TStructureTreeModel::index(int row, int column, const QModelIndex& parent) const {
    const std::vector<TStrucNode*> children = shown(ParentNode(parent));
    if (row < 0 || row >= static_cast<int>(children.size()) || column < 0 || column >= columnCount()) return {};
    return createIndex(row, column, children[static_cast<size_t>(row)]);
}

// The parent index is in column 0, the only column with children; rowCount and hasChildren answer
// nothing for the others.
QModelIndex TStructureTreeModel::parent(const QModelIndex& child) const {
    TStrucNode* n = Node(child);
    return n ? IndexOf(n->Parent) : QModelIndex();
}

int TStructureTreeModel::rowCount(const QModelIndex& parent) const {
    if (parent.column() > 0) return 0;
    return static_cast<int>(shown(ParentNode(parent)).size());
}

int TStructureTreeModel::columnCount(const QModelIndex&) const {
    // Only the left tree can have the second column, for the user's data; the bridged tree has
    // one.
    return !FRight && (FTree.P.HasCustom || FTree.P.IsRepertory()) ? 2 : 1;
}

// Placeholders count here but not in rowCount. A node holding just a placeholder thus shows an
// arrow with no rows yet, and opening it leads the view to canFetchMore and fetchMore.
bool TStructureTreeModel::hasChildren(const QModelIndex& parent) const {
    if (parent.column() > 0) return false;
    const TStrucNode* n = ParentNode(parent);
    return std::any_of(n->Children.begin(), n->Children.end(), [](const auto& c) { return !c->Hidden; });
}

// A placeholder as first child marks items still to be read. Once a read has failed and
// ItemsUnread is set, the view is told there is nothing to fetch, so it does not repeat the
// attempt by itself.
bool TStructureTreeModel::canFetchMore(const QModelIndex& parent) const {
    const TStrucNode* n = Node(parent);
    return n && !n->ItemsUnread && !n->Children.empty() && n->Children.front()->IsPlaceholder();
}

void TStructureTreeModel::fetchMore(const QModelIndex& parent) {
    TStrucNode* n = Node(parent);
    if (!n) return;
    Guarded([&] {
        TWaitCursor wait;
        LoadAssignedChildren(FTree, n);
    });
    // The flag belongs to the node, the callback to the model. The right model is given no
    // callback, hence the test for an empty one.
    if (n->ItemsUnread && ItemsUnread) ItemsUnread();
    // The placeholder was never a row, so the count goes from 0 to the number of nodes now shown:
    // three items are announced as rows 0 to 2. With none nothing is announced, as Qt does not
    // accept a last row before the first.
    const int rows = static_cast<int>(shown(n).size());
    if (rows > 0) {
        beginInsertRows(parent, 0, rows - 1);
        endInsertRows();
    }
}

QVariant TStructureTreeModel::data(const QModelIndex& index, int role) const {
    const TStrucNode* n = Node(index);
    if (!n) return {};
    switch (role) {
        case Qt::DisplayRole:
        // The editor starts from the same text as is displayed, so an edit confirmed without
        // typing hands back the old text.
        case Qt::EditRole:
            return index.column() == 1 ? n->Data.CustomData : n->Data.Text;
        case Qt::DecorationRole:
            if (index.column() != 0) return {};
            // Being assigned outranks being new or changed: a newly assigned item keeps the item
            // picture.
            return StructureIcon(n->Data.Assigned                     ? TStructureIcon::AssignedItem
                                 : n->Data.New || n->Data.Changed ? TStructureIcon::ChangedNode
                                                                  : TStructureIcon::Node);
        case Qt::FontRole:
            if (n->Data.Highlight) {
                QFont f;
                f.setBold(true);
                return f;
            }
            return {};
        case Qt::ForegroundRole:
            return n->Data.Highlight ? QVariant(QColor(Qt::red)) : QVariant(QColor(Qt::black));
        default:
            return {};
    }
}

QVariant TStructureTreeModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    return section == 1 ? FTree.P.CustomCaption : FTree.P.TextCaption;
}

Qt::ItemFlags TStructureTreeModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags f = Qt::ItemIsDropEnabled;
    TStrucNode* n = Node(index);
    if (!n) return f;
    f |= Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled;
    // Just the one cell named by AllowEdit is editable. Calling edit() on a view without AllowEdit
    // first opens no editor.
    if (n == FEditNode && index.column() == FEditColumn) f |= Qt::ItemIsEditable;
    return f;
}

bool TStructureTreeModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    TStrucNode* n = Node(index);
    if (!n || role != Qt::EditRole) return false;
    // The permission is used up before the callback runs, so a further edit needs a new AllowEdit.
    FEditNode = nullptr;
    FEditColumn = -1;
    if (NewText) NewText(n, index.column(), value.toString());
    // The whole row is announced, not just the edited cell, because an edit in column 1 can also
    // change the icon in column 0.
    emit dataChanged(this->index(index.row(), 0, index.parent()), this->index(index.row(), columnCount() - 1, index.parent()));
    return true;
}

QStringList TStructureTreeModel::mimeTypes() const { return {QString::fromLatin1(kNodeMime)}; }

// The indexes are ignored: Drop reads the dragged nodes from the selection and needs to learn only
// which tree the drag began in.
QMimeData* TStructureTreeModel::mimeData(const QModelIndexList&) const {
    auto* m = new QMimeData;
    // Drags never leave the window: the source model is named by its address.
    m->setData(QString::fromLatin1(kNodeMime), QByteArray::number(reinterpret_cast<quintptr>(this)));
    return m;
}

TStructureTreeModel* TStructureTreeModel::SourceOf(const QMimeData* data) const {
    if (!data || !data->hasFormat(QString::fromLatin1(kNodeMime))) return nullptr;
    // The number is only compared with the addresses of the sheet's own models and never turned
    // into a pointer itself. Text that is no number reads as 0 and matches none of them.
    const quintptr p = data->data(QString::fromLatin1(kNodeMime)).toULongLong();
    // Only the models of this tab's sheet are accepted.
    QObject* owner = QObject::parent();
    for (QObject* o : owner ? owner->findChildren<TStructureTreeModel*>() : QList<TStructureTreeModel*>())
        if (reinterpret_cast<quintptr>(o) == p) return static_cast<TStructureTreeModel*>(o);
    return nullptr;
}

bool TStructureTreeModel::canDropMimeData(const QMimeData* data, Qt::DropAction, int, int,
                                          const QModelIndex& parent) const {
    // A trial run of the drop, with apply false. Row and column are ignored, since a drop goes
    // onto a node, and the empty area below the nodes gives no target.
    TStructureTreeModel* source = SourceOf(data);
    return source && Node(parent) && DropHandler && DropHandler(source, Node(parent), false);
}

bool TStructureTreeModel::dropMimeData(const QMimeData* data, Qt::DropAction, int, int, const QModelIndex& parent) {
    TStructureTreeModel* source = SourceOf(data);
    TStrucNode* target = Node(parent);
    if (!source || !target || !DropHandler) return false;
    bool done = false;
    Guarded([&] { done = DropHandler(source, target, true); });
    // Needed for a refused drop too: Drop refreshes the sheet only on success, so otherwise a
    // failed read of the target's items would not reach the red line.
    if (FTree.ItemsUnread && ItemsUnread) ItemsUnread();
    return done;
}

namespace {
std::string folded(const QString& text) {
    // Lower case comes first, while the text is still Unicode; the folding then works in place on
    // code page bytes. Typed and shown text both go through here, so they compare alike.
    std::string s = cp1250::fromUnicode(text.toLower());
    FoldDiacritics(s);
    return s;
}
}  // namespace

// The tree must not be null, as the models keep references into it. The editors database is held
// by reference and has to outlive the sheet.
TStructureSheet::TStructureSheet(std::unique_ptr<TStructureTree> tree, TDISQLite3Database& editors,
                                 const QString& appFolder, QWidget* parent)
    : QWidget(parent), FTree(std::move(tree)), FEditors(editors), FAppFolder(appFolder) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    PathEdit = new QLineEdit(this);
    PathEdit->setObjectName(QStringLiteral("PathEdit"));
    PathEdit->setReadOnly(true);
    PathEdit->setStyleSheet(QStringLiteral("QLineEdit { background: #DEF3F5; font-weight: bold; }"));
    layout->addWidget(PathEdit);
    LoadFailedLabel = new QLabel(this);
    LoadFailedLabel->setTextFormat(Qt::PlainText);  // names of the structure and its items as the user wrote them
    LoadFailedLabel->setObjectName(QStringLiteral("LoadFailedLabel"));
    LoadFailedLabel->setStyleSheet(QStringLiteral("QLabel { color: #C00000; font-weight: bold; }"));
    LoadFailedLabel->setWordWrap(true);
    LoadFailedLabel->hide();
    layout->addWidget(LoadFailedLabel);
    auto* splitter = new QSplitter(Qt::Horizontal, this);
    splitter->setHandleWidth(3);
    layout->addWidget(splitter, 1);

    auto makeView = [&](TStructureTreeModel* model, const char* name) {
        // The splitter as parent places the views in order of creation, so the structure's own
        // tree comes out left of the bridged one.
        auto* v = new TIncrementalTreeView(splitter);
        // Typed letters match the start of a shown node's text, diacritics folded; the node found is centred.
        v->SearchKey = [](const QString& text) { return cp1250::toUnicode(folded(text)); };
        v->FoundScroll = QAbstractItemView::PositionAtCenter;
        v->setObjectName(QString::fromLatin1(name));
        v->setModel(model);
        // No click or key opens an editor by itself; editing starts from the sheet's commands,
        // which call AllowEdit first.
        v->setEditTriggers(QAbstractItemView::NoEditTriggers);
        v->setSelectionMode(QAbstractItemView::ExtendedSelection);
        v->setDragEnabled(true);
        v->setAcceptDrops(true);
        v->setDropIndicatorShown(true);
        // Overwrite mode aims a drop at a node instead of the gap between two, which suits a model
        // that ignores the drop's row and column.
        v->setDragDropOverwriteMode(true);
        // After a move the view would clear the dragged cells on its own. With copy as the default
        // it leaves them alone, and Drop does the moving.
        v->setDefaultDropAction(Qt::CopyAction);
        v->setDragDropMode(QAbstractItemView::DragDrop);
        v->setStyleSheet(QStringLiteral("QTreeView { selection-background-color: #FFFFC4; selection-color: black; }"));
        v->installEventFilter(this);
        AcceptCp1250OnlyInEditors(v);  // item texts become repertory, remedy and family texts (code page 1250)
        return v;
    };
    Model = new TStructureTreeModel(*FTree, false, this);
    DimTree = makeView(Model, "DimTree");
    DimTree->setHeaderHidden(Model->columnCount() < 2);
    if (Model->columnCount() == 2) {
        DimTree->header()->resizeSection(0, 400);
        DimTree->header()->resizeSection(1, 300);
    }
    if (FTree->Bridge) {
        BridgeModel = new TStructureTreeModel(*FTree->Bridge, true, this);
        BridgeTree = makeView(BridgeModel, "BridgeTree");
        BridgeTree->setHeaderHidden(true);
        // Tab passes over the right tree. A click gives it the focus, and Enter then assigns its
        // selection.
        BridgeTree->setFocusPolicy(Qt::ClickFocus);
    }
    for (TStructureTreeModel* m : {Model, BridgeModel}) {
        if (!m) continue;
        // Each handler captures its own model as the target; the source arrives with the drag.
        m->DropHandler = [this, m](TStructureTreeModel* source, TStrucNode* node, bool apply) {
            return Drop(m, source, node, apply);
        };
    }
    Model->ItemsUnread = [this] { ShowLoadFailure(); };
    Model->NewText = [this](TStrucNode* node, int column, const QString& text) {
        if (column == 1) {
            galv::EditCustomData(*FTree, node, text);
            return;
        }
        // Compared before the rename, which overwrites the old text.
        const bool changed = text != node->Data.Text;
        galv::RenameNode(*FTree, node, text);
        UpdatePath();
        // Sorting waits for the event loop because setData still uses its index after this
        // callback returns, and Resort resets the model, which would make that index stale.
        if (changed && FTree->P.AutoSorted) QTimer::singleShot(0, this, [this] { Resort(); });
    };
    // Connected after makeView, because setModel is what gives the view this selection model.
    connect(DimTree->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current, const QModelIndex& previous) {
                if (FRestoring) return;
                TStrucNode* left = Model->Node(previous);
                const QString message = CheckRequiredCustom(*FTree, left);
                // Moving between the two columns of one node also changes the current index, but
                // does not leave the node, so the user can still reach the cell to fill in.
                if (!message.isEmpty() && left != Model->Node(current)) {
                    // The focus stays until the required value is filled in.
                    FRestoring = true;
                    // Put off until the view has finished changing the selection, which must not
                    // be altered from within its own signal. FRestoring stays set until the focus
                    // is back, so neither the way out nor the way back is checked again.
                    QTimer::singleShot(0, this, [this, left, message] {
                        Prompt().Error(message);
                        Focus(left);
                        FRestoring = false;
                    });
                    return;
                }
                Highlight(Model->Node(current));
                UpdatePath();
            });
    connect(DimTree, &QTreeView::expanded, this, [this](const QModelIndex& index) {
        // A node whose assigned items could not be read shows none of them, so it stays closed, its
        // arrow telling that it holds some: a view lays an open node without rows out with no arrow,
        // as a node without anything below it.
        if (const TStrucNode* n = Model->Node(index); n && n->ItemsUnread) DimTree->collapse(index);
        // Nodes reopened by Refresh must not take the focus; one the user opens becomes the
        // current and only selected node.
        if (FRestoring) return;
        DimTree->setCurrentIndex(index);
        DimTree->selectionModel()->select(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    });
    DimTree->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(DimTree, &QTreeView::customContextMenuRequested, this, [this](const QPoint& pos) {
        if (!Focused()) return;
        QMenu menu(this);
        const bool editable = !FTree->ReadOnly();
        // Each command needs a tree that is not read-only as well as its own condition. Adding a
        // child is offered only where the structure has a parent column.
        auto item = [&](MsgId caption, void (TStructureSheet::*command)(), bool enabled) {
            QAction* a = menu.addAction(Msg(caption));
            a->setEnabled(editable && enabled);
            connect(a, &QAction::triggered, this, [this, command] { Guarded([&] { (this->*command)(); }); });
        };
        item(MsgId::PopupAddNode, &TStructureSheet::AddNode, true);
        item(MsgId::PopupAddChild, &TStructureSheet::AddChildNode, !FTree->P.ParentColumn.isEmpty());
        item(MsgId::PopupRename, &TStructureSheet::RenameNode, true);
        menu.addSeparator();
        item(MsgId::PopupDelete, &TStructureSheet::DeleteNodes, true);
        // The position is relative to the viewport, which begins below the header, so it is mapped
        // from there and not from the tree widget. exec returns when the menu closes, so the menu
        // can be local.
        menu.exec(DimTree->viewport()->mapToGlobal(pos));
    });
    splitter->setStretchFactor(0, 1);
    splitter->setStretchFactor(1, 1);
}

TStructureSheet::~TStructureSheet() = default;

// Null when nothing is current. Both columns of a row carry the same node, so the column does not
// matter.
TStrucNode* TStructureSheet::Focused() const { return Model->Node(DimTree->currentIndex()); }

std::vector<TStrucNode*> TStructureSheet::Selected(QTreeView* view) const {
    auto* model = static_cast<TStructureTreeModel*>(view->model());
    std::vector<TStrucNode*> nodes;
    QModelIndexList rows = view->selectionModel()->selectedRows();
    // Puts siblings in tree order, whatever order they were clicked in.
    std::sort(rows.begin(), rows.end());
    // A selection spans one level: in the left tree the focused node's siblings, in the right tree the
    // nodes as deep as the focused one.
    TStrucNode* focused = model->Node(view->currentIndex());
    // The root has depth 0, a top-level node 1 and its child 2.
    auto depth = [](const TStrucNode* n) {
        int d = 0;
        for (; n && n->Parent; n = n->Parent) ++d;
        return d;
    };
    for (const QModelIndex& i : rows) {
        TStrucNode* n = model->Node(i);
        if (!n) continue;
        // With a top-level node focused in the left tree, a selected child of it is left out. In
        // the right tree, nodes of equal depth stay even under different parents.
        if (focused && (model->IsRight() ? depth(n) != depth(focused) : n->Parent != focused->Parent)) continue;
        nodes.push_back(n);
    }
    // With no usable row selected the focused node stands in for the selection; the result is
    // empty only when there is no focus either.
    if (nodes.empty() && focused) nodes.push_back(focused);
    return nodes;
}

void TStructureSheet::Focus(TStrucNode* node) {
    const QModelIndex index = Model->IndexOf(node);
    // Null or a node that is not shown leaves the tree without focus and selection, and the path
    // is updated to match.
    if (!index.isValid()) {
        DimTree->selectionModel()->clear();
        UpdatePath();
        return;
    }
    for (QModelIndex p = index.parent(); p.isValid(); p = p.parent()) DimTree->expand(p);
    DimTree->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    DimTree->scrollTo(index, QAbstractItemView::PositionAtCenter);
    // Done here as well as in the currentChanged handler, because that handler returns early while
    // FRestoring is set, as it is during Refresh.
    Highlight(node);
    UpdatePath();
}

void TStructureSheet::Highlight(TStrucNode* node) {
    FTree->ForEach([](TStrucNode* n) { n->Data.Highlight = false; });
    FHighlighted = node;
    // Marks the ancestors only: with C focused under A and B, A and B turn bold red and C does
    // not. Old marks are wiped first, so one path stands out at a time.
    for (TStrucNode* a = node ? node->Parent : nullptr; a && a != &FTree->Root; a = a->Parent) a->Data.Highlight = true;
    // The marks live in the nodes and no model signal is sent, so the repaint has to be requested.
    DimTree->viewport()->update();
}

void TStructureSheet::ShowLoadFailure() {
    const QString text = LoadFailureText(*FTree);
    LoadFailedLabel->setText(text);
    LoadFailedLabel->setVisible(!text.isEmpty());
}

void TStructureSheet::UpdatePath() { PathEdit->setText(TStructureTree::NodePath(Focused())); }

// The node passed in must still exist in the tree, or be null for no focus.
void TStructureSheet::Refresh(TStrucNode* focus) {
    FRestoring = true;
    std::set<const TStrucNode*> expanded;
    std::function<void(const QModelIndex&)> collect = [&](const QModelIndex& parent) {
        for (int r = 0; r < Model->rowCount(parent); ++r) {
            const QModelIndex i = Model->index(r, 0, parent);
            // Only open nodes are entered, so a node left open beneath a closed one is not
            // remembered.
            if (DimTree->isExpanded(i)) {
                expanded.insert(Model->Node(i));
                collect(i);
            }
        }
    };
    collect({});
    FHighlighted = nullptr;
    Model->Reset();
    FTree->ForEach([&](TStrucNode* n) {
        if (expanded.count(n)) DimTree->expand(Model->IndexOf(n));
    });
    if (BridgeModel) BridgeModel->Reset();
    // Comes after the reopening, since the reset has dropped the current node; Focus also opens
    // any ancestors that are still closed.
    Focus(focus);
    ShowLoadFailure();
    FRestoring = false;
}

void TStructureSheet::FocusAndSelect(TStrucNode* node, const std::vector<TStrucNode*>& selected) {
    Refresh(node);
    QItemSelection extra;
    for (TStrucNode* n : selected) {
        const QModelIndex i = Model->IndexOf(n);
        if (i.isValid() && n != node) extra.select(i, i);
    }
    // Select without clearing adds to the node Refresh has just selected. Whole rows are needed
    // because Selected asks for selectedRows, which skips rows with an unselected column.
    if (!extra.isEmpty()) DimTree->selectionModel()->select(extra, QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

void TStructureSheet::Resort() {
    if (!FTree->P.AutoSorted) return;
    // Taken before the sort and focused again afterwards, which relies on sorting to reorder the
    // node objects and not replace them.
    TStrucNode* focus = Focused();
    SortChildren(&FTree->Root, true);
    Refresh(focus);
}

void TStructureSheet::AddNode() {
    // The galv:: prefix is required: the member of the same name hides the function that changes
    // the tree.
    const TEditResult r = galv::AddNode(*FTree, Focused());
    if (!r.Ok) {
        if (!r.Message.isEmpty()) Prompt().Error(r.Message);
        return;
    }
    Refresh(r.Node);
    // The order matters: Refresh gives the new node a row, AllowEdit makes its cell editable, and
    // only then can the view open the editor.
    Model->AllowEdit(r.Node, 0);
    DimTree->edit(Model->IndexOf(r.Node));
}

void TStructureSheet::AddChildNode() {
    TStrucNode* focused = Focused();
    if (!focused) return;
    TEditResult r;
    try {
        r = galv::AddChildNode(*FTree, focused);
    } catch (...) {
        Refresh(focused);  // the node's items may have failed to load: the red line
        throw;
    }
    if (!r.Ok) {
        // Unlike AddNode, a refusal refreshes too, since the attempt may have tried to read the
        // node's items. It comes before the message, so the red line already shows behind it.
        Refresh(focused);
        if (!r.Message.isEmpty()) Prompt().Error(r.Message);
        return;
    }
    Refresh(r.Node);
    Model->AllowEdit(r.Node, 0);
    DimTree->edit(Model->IndexOf(r.Node));
}

void TStructureSheet::RenameNode() {
    TStrucNode* n = Focused();
    // Without a focus or in a read-only tree nothing happens and nothing is said; an assigned item
    // is refused with a message.
    if (!n || FTree->ReadOnly()) return;
    if (n->Data.Assigned) {
        Prompt().Error(Msg(MsgId::NoRenameAssigned));
        return;
    }
    Model->AllowEdit(n, 0);
    DimTree->edit(Model->IndexOf(n));
}

bool TStructureSheet::ChangeRefusedToUser(const std::vector<TStrucNode*>& nodes) const {
    if (FTree->ReadOnly()) return false;
    const QString refused = ChangeRefused(*FTree, nodes);
    if (!refused.isEmpty()) Prompt().Error(refused);
    return !refused.isEmpty();
}

void TStructureSheet::EditCustomData() {
    TStrucNode* n = Focused();
    // With nothing focused n is null, and it goes to both checks as it is.
    if (ChangeRefusedToUser({n})) return;
    if (!CanEditCustomData(*FTree, n)) return;
    Model->AllowEdit(n, 1);
    DimTree->edit(Model->IndexOf(n, 1));
}

void TStructureSheet::DeleteNodes() {
    TStrucNode* focused = Focused();
    if (!focused) return;
    const std::vector<TStrucNode*> selected = Selected(DimTree);
    if (ChangeRefusedToUser(selected)) return;
    // The focused node may be among those deleted, so the focus goes to the node the deletion
    // returns.
    TStrucNode* next = galv::DeleteNodes(*FTree, selected, focused);
    Refresh(next);
}

void TStructureSheet::SaveTree() {
    TStrucNode* focused = Focused();
    try {
        galv::SaveTree(*FTree, FEditors);
    } catch (...) {
        // The tree went back to what it was before the save: new node objects.
        Refresh(nullptr);
        throw;
    }
    // After a successful save the earlier pointer is used again; after a failed one it must not
    // be.
    Refresh(focused);
}

void TStructureSheet::Reload() {
    TWaitCursor wait;
    // The user has been asked about the changes: whatever the loading brings, they are gone.
    FTree->P.Modified = false;
    FTree->PendingBridgeSql.clear();
    // Set ahead of the loading, so that the mark already stands if a load throws.
    FTree->LoadIncomplete = true;
    try {
        // The bridged tree loads first. If that throws, the structure's own tree is not loaded,
        // but the views are still refilled before the error goes on.
        if (FTree->Bridge) LoadTree(*FTree->Bridge, FAppFolder, RemediesDimId(FEditors));
        LoadTree(*FTree, FAppFolder, RemediesDimId(FEditors));
    } catch (...) {
        Refresh(nullptr);
        throw;
    }
    Refresh(nullptr);
}

void TStructureSheet::AssignFromBridge() {
    if (!BridgeTree) return;
    TStrucNode* target = Focused();
    if (!target) return;
    TEditResult r;
    try {
        r = DropBridgeItems(*FTree, target, Selected(BridgeTree));
    } catch (...) {
        Refresh(target);  // the target's items may have failed to load: the red line
        throw;
    }
    // A refusal changes nothing on screen and shows no message.
    if (r.Ok) FocusAndSelect(r.Node, r.Selected);
}

bool TStructureSheet::Drop(TStructureTreeModel* target, TStructureTreeModel* source, TStrucNode* node, bool apply) {
    // Judged by the same rules as the drop itself (apply false: nothing changes), so that a drag is
    // offered only where a drop can land.
    TEditResult r{false};
    if (target->IsRight()) {
        // Assigned items dragged back onto the bridged structure are taken away.
        TStrucNode* dragged = source->IsRight() ? nullptr : Focused();
        r = UnassignItems(*FTree, dragged, Selected(DimTree), apply);
        // Null because the focused node is normally among the items taken away.
        if (apply && r.Ok) Refresh(nullptr);
        return r.Ok;
    }
    if (source->IsRight()) {
        // Here node is where the drop landed; what was dragged is the right tree's selection.
        r = DropBridgeItems(*FTree, node, Selected(BridgeTree), apply);
    } else {
        TStrucNode* dragged = Focused();
        if (!dragged) return false;
        // The focused node decides for the whole selection: assigned items and the structure's own
        // nodes are moved by different functions.
        r = dragged->Data.Assigned ? DropAssignedItems(*FTree, node, dragged, Selected(DimTree), apply)
                                   : MoveNodes(*FTree, node, dragged, Selected(DimTree), apply);
    }
    // At once: the views must not paint nodes a move has freed.
    if (apply && r.Ok) FocusAndSelect(r.Node, r.Selected);
    return r.Ok;
}

void TStructureSheet::FindText(const QString& text, bool fullBranch, bool next) {
    // Without next, or with nothing focused, the search gets no starting node.
    TStrucNode* n = galv::FindText(*FTree, text, fullBranch, next ? Focused() : nullptr);
    if (!n) {
        Prompt().Information(Msg(MsgId::NoMatchingNode));
        return;
    }
    Focus(n);
}

bool TStructureSheet::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress) return QWidget::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    if (watched == BridgeTree && enter) {
        Guarded([this] { AssignFromBridge(); });
        // Enter is consumed even if nothing was assigned, so the view does not act on it as well.
        return true;
    }
    // While the current cell is being edited the keys are left to the editor; Delete must then
    // remove text and not nodes.
    if (watched != DimTree || DimTree->isPersistentEditorOpen(DimTree->currentIndex())) return QWidget::eventFilter(watched, event);
    // Masking drops the keypad flag: Ctrl with the keypad's Enter arrives as Control plus Keypad,
    // and the exact comparisons below would otherwise fail.
    const Qt::KeyboardModifiers mods = key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier);
    std::function<void()> command;
    if (key->key() == Qt::Key_Delete && mods == Qt::NoModifier) command = [this] { DeleteNodes(); };
    else if (key->key() == Qt::Key_Insert && mods == Qt::NoModifier) command = [this] { AddNode(); };
    else if (key->key() == Qt::Key_Insert && mods == Qt::ControlModifier) command = [this] { AddChildNode(); };
    else if (enter && mods == Qt::ControlModifier) command = [this] { RenameNode(); };
    else if (enter && mods == Qt::AltModifier) command = [this] { EditCustomData(); };
    // Keys without a command go on to the view, so typed letters still reach its search.
    if (!command) return QWidget::eventFilter(watched, event);
    Guarded(command);
    return true;
}

}  // namespace galv
