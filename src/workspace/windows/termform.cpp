/*
 * Looks up a word and shows the result as a two-column tree whose branches are read when first
 * expanded. TTermForm owns the term tree, while the model only refers to it and keeps raw node
 * pointers in its indexes. Changes to the nodes therefore run inside Reset or between the row
 * signals of ExpandNode, so that the view drops its old indexes in time. FillTermTree replaces the
 * content for a new word; WalkFocused does so from the current row.
 */
#include "workspace/windows/termform.h"

#include <QDateTime>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QStatusBar>

#include "ground/messages/messages.h"
#include "storage/gui/plaintext.h"
#include "storage/gui/windowplace.h"
#include "toolkit/application.h"
#include "toolkit/icons.h"
#include "toolkit/waitcursor.h"

namespace galv {

namespace {

// The pictures of the term types (images 0 to 3), from the program's icon set.
QIcon TermTypeIcon(int image) {
    // The position is the image number, so the order matters: 2 gives TIcon::Rubric. Numbers
    // outside 0 to 3 give an empty icon.
    static const TIcon kIcons[] = {TIcon::Text, TIcon::Edit, TIcon::Rubric, TIcon::TreeHeading};
    return image >= 0 && image < 4 ? TIcons::Icon(kIcons[image]) : QIcon();
}

}  // namespace

TTermTreeModel::TTermTreeModel(TTermTree& tree, QObject* parent) : QAbstractItemModel(parent), FTree(tree) {}

TTermNode* TTermTreeModel::Node(const QModelIndex& index) const {
    // An invalid index stands for the hidden root, as Qt uses it for the top level. Callers that
    // need a real row must test the index themselves.
    return index.isValid() ? static_cast<TTermNode*>(index.internalPointer()) : &FTree.Root();
}

void TTermTreeModel::Reset(const std::function<void()>& change) {
    beginResetModel();
    try {
        change();
    } catch (...) {
        // The reset has to be closed on failure too, or the views would wait for its end; the
        // exception then goes on to the caller.
        endResetModel();
        throw;
    }
    endResetModel();
}

void TTermTreeModel::ExpandNode(const QModelIndex& index) {
    TTermNode* node = Node(index);
    // A node already loaded stops here, so closing and reopening it costs no query.
    if (!index.isValid() || !node || !TTermTree::NeedsLoading(*node)) return;
    std::vector<std::unique_ptr<TTermNode>> loaded;
    {
        TWaitCursor wait;
        // Loaded into a local list before any row signal: if this throws, the placeholders are
        // still in place and the model is unchanged.
        loaded = FTree.LoadChildren(*node);
    }
    // Only column 0 has children (see rowCount), so the row signals must name that cell as the
    // parent.
    const QModelIndex col0 = index.sibling(index.row(), 0);
    // The last row is inclusive: one placeholder gives the range 0 to 0. The range is valid only
    // while the node has at least one child.
    beginRemoveRows(col0, 0, static_cast<int>(node->Children.size()) - 1);
    node->Children.clear();
    endRemoveRows();
    // An empty result is skipped, as it would announce the invalid range 0 to -1.
    if (!loaded.empty()) {
        beginInsertRows(col0, 0, static_cast<int>(loaded.size()) - 1);
        // Moving the list moves the owning pointers, not the nodes, so node addresses stay the
        // same.
        node->Children = std::move(loaded);
        endInsertRows();
    }
    // The row signals cover only the children; the node's own two cells are announced here.
    emit dataChanged(col0, col0.sibling(col0.row(), 1));
}

QModelIndex TTermTreeModel::index(int row, int column, const QModelIndex& parent) const {
    TTermNode* p = Node(parent);
    if (!p || row < 0 || column < 0 || column > 1 || row >= static_cast<int>(p->Children.size())) return {};
    return createIndex(row, column, p->Children[row].get());
}

QModelIndex TTermTreeModel::parent(const QModelIndex& child) const {
    if (!child.isValid()) return {};
    TTermNode* p = Node(child)->Parent;
    // Top-level nodes hang from the hidden root, which is reported as an invalid index, the
    // reverse of what Node does.
    if (!p || p == &FTree.Root()) return {};
    return createIndex(p->Row(), 0, p);
}

int TTermTreeModel::rowCount(const QModelIndex& parent) const {
    if (parent.isValid() && parent.column() != 0) return 0;
    const TTermNode* p = Node(parent);
    return p ? static_cast<int>(p->Children.size()) : 0;
}

int TTermTreeModel::columnCount(const QModelIndex&) const { return 2; }

QVariant TTermTreeModel::data(const QModelIndex& index, int role) const {
    const TTermNode* n = Node(index);
    if (!index.isValid() || !n) return {};
    // An Id above 0 marks a term. Rows with 0 or less get no definition, picture or tooltip, and
    // are bold.
    const TTermNodeRec& r = n->Rec;
    switch (role) {
        case Qt::DisplayRole:
            if (index.column() == 0) return r.Text;
            return r.Id > 0 ? r.Desc : QString();
        case Qt::DecorationRole:
            if (index.column() == 0 && r.Id > 0) return TermTypeIcon(TermImageIndex(r.TermType));
            return {};
        case Qt::FontRole:
            if (r.Id < 1) {
                QFont f;
                f.setBold(true);
                return f;
            }
            return {};
        case Qt::ToolTipRole:
            return index.column() == 1 && r.Id > 0 ? QVariant(PlainToolTip(r.Desc)) : QVariant();
        default:
            return {};
    }
}

QVariant TTermTreeModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    return section == 0 ? Msg(MsgId::WordNetColTerm) : Msg(MsgId::WordNetColDefinition);
}

TTermForm::TTermForm(TDISQLite3Database* dictionary, QWidget* parent)
    : QMainWindow(parent, Qt::Window | Qt::WindowStaysOnTopHint), FTree(dictionary) {
    setObjectName(QStringLiteral("TermForm"));
    setWindowTitle(Msg(MsgId::WordNetTitle));
    FModel = new TTermTreeModel(FTree, this);
    ListTermsTree = new TIncrementalTreeView(this);
    ListTermsTree->setObjectName(QStringLiteral("ListTermsTree"));
    ListTermsTree->setModel(FModel);
    ListTermsTree->setSelectionBehavior(QAbstractItemView::SelectRows);
    ListTermsTree->setAllColumnsShowFocus(true);
    // The selection and its border light yellow, the text black.
    ListTermsTree->setStyleSheet(QStringLiteral(
        "QTreeView::item:selected { background: #FFFFA4; color: black; border: 1px solid #FFFFA4; }"));
    ListTermsTree->header()->resizeSection(0, 200);
    ListTermsTree->header()->setStretchLastSection(true);
    ListTermsTree->installEventFilter(this);
    setCentralWidget(ListTermsTree);
    StatusLabel = new QLabel(Msg(MsgId::WordNetStatus), this);
    statusBar()->addWidget(StatusLabel, 1);
    resize(1000, 500);
    CentreOnOwnerWhenFirstShown(this);

    connect(ListTermsTree, &QTreeView::expanded, this,
            [this](const QModelIndex& index) { Guarded([&] { FModel->ExpandNode(index); }); });
    // The index sent with the signal is not used: the mouse press has already made the row
    // current, so double click and Enter share one path.
    connect(ListTermsTree, &QTreeView::doubleClicked, this, [this] { Guarded([&] { WalkFocused(); }); });
}

void TTermForm::FillTermTree(const QString& word, int mode) {
    // An empty word leaves the tree and the window as they are.
    if (word.isEmpty()) return;
    {
        TWaitCursor wait;
        FModel->Reset([&] { FTree.Fill(word, mode); });
    }
    BringForward(this);
}

void TTermForm::WalkFocused() {
    const TTermNode* node = FModel->Node(ListTermsTree->currentIndex());
    // The index is tested as well as the node, because without a current row Node returns the
    // root.
    if (!ListTermsTree->currentIndex().isValid() || !node) return;
    const TTermNodeRec rec = node->Rec;
    bool walked = false;
    FModel->Reset([&] { walked = FTree.Walk(*node); });
    // The reset leaves the view without a current row; making the first one current lets the
    // keyboard go on from there.
    if (walked) ListTermsTree->setCurrentIndex(FModel->index(0, 0));
}

bool TTermForm::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ListTermsTree && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Qt reports the main Enter key and the one on the keypad as two different keys.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            Guarded([&] { WalkFocused(); });
            return true;  // Enter in the tree goes no further
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

}  // namespace galv
