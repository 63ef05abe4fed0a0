/*
 * Presents the repertory as a two-column tree that reads its levels on demand, and turns
 * selection, keys and clicks on it into signals. The model stores the tree data's node number as
 * the internal id of its indexes, so indexes, tree data and the delegate's size cache all speak of
 * the same node. Rows enter through LoadChildren, whether a reload, an expansion, the view's
 * fetching or a search for a rubric asks for them. A change of the current row runs through
 * CurrentChanged, which marks the path, adjusts the scrolling, fills the path box and then tells
 * the listeners.
 */
#include "workspace/windows/reptree_page.h"

#include <QAbstractButton>
#include <QApplication>
#include <QHash>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTextDocument>
#include <QTreeView>
#include <algorithm>
#include <set>

#include "ground/messages/messages.h"
#include "storage/base/codepage.h"
#include "workspace/core/rubricdetails.h"
#include "workspace/core/workspace.h"
#include "workspace/repertory/index_aux.h"
#include "workspace/search/query.h"
#include "toolkit/application.h"
#include "toolkit/balloon.h"
#include "toolkit/waitcursor.h"

namespace galv {

// ---------------------------------------------------------------------------------------------------
// The model

TRepTreeModel::TRepTreeModel(TWorkspace& ws, QObject* parent) : QAbstractItemModel(parent), FWs(ws) {}

// The reset is closed on the empty tree before anything is read, so the top level arrives as
// ordinary inserted rows. FWithRemedies has to be set before that, because LoadChildren passes it
// on to the loader. With no repertory information the tree simply stays empty.
void TRepTreeModel::Reload(bool withRemedies) {
    beginResetModel();
    FTree.Clear();
    FWithRemedies = withRemedies;
    endResetModel();
    if (!FWs.FRepInfo) return;
    LoadChildren(TRepTreeData::kRoot);
}

void TRepTreeModel::Clear() {
    beginResetModel();
    FTree.Clear();
    endResetModel();
}

// An invalid index means the root here, as Qt's models use it for the top level, while an index
// with an outdated node number gives -1. A caller that takes an invalid index for "no node" must
// therefore test the index itself, as CurrentChanged and FocusedSymId do.
int TRepTreeModel::NodeOf(const QModelIndex& index) const {
    if (!index.isValid()) return TRepTreeData::kRoot;
    const int node = static_cast<int>(index.internalId());
    return FTree.Valid(node) ? node : -1;
}

// Built from the node number alone, so two requests for the same node and column give equal
// indexes. A number the tree does not know gives an invalid index.
QModelIndex TRepTreeModel::IndexOf(int node, int column) const {
    if (!FTree.Valid(node)) return {};
    return createIndex(FTree.Row(node), column, static_cast<quintptr>(node));
}

// Does nothing for -1 or for a node that needs no loading, so callers need not check first; the
// expanded handler and fetchMore can both ask for the same node.
void TRepTreeModel::LoadChildren(int node) {
    if (node < 0 || !FTree.NeedsLoad(node)) return;
    TWaitCursor wait;
    std::vector<TRepTreeNodeRec> children =
        LoadRepTreeChildren(FWs, node == TRepTreeData::kRoot ? nullptr : &FTree.Rec(node), FWithRemedies);
    const QModelIndex parent = IndexOf(node);
    // No children would make the inserted range 0 to -1, which Qt does not accept, so the empty
    // list is stored without announcing rows.
    if (children.empty()) {
        FTree.SetChildren(node, {});
        // The placeholder is gone: the heading has nothing to expand.
        if (parent.isValid()) emit dataChanged(parent, parent);
        return;
    }
    // Three children are announced as rows 0 to 2. The tree may change only between the two calls,
    // and the size is read before the vector is moved away.
    beginInsertRows(parent, 0, static_cast<int>(children.size()) - 1);
    FTree.SetChildren(node, std::move(children));
    endInsertRows();
}

// The tree data switches the path marks and returns the nodes it touched. Both columns of those
// nodes are reported, and -1 stands for no old or no new node.
void TRepTreeModel::MoveFocus(int oldNode, int newNode) {
    for (int n : FTree.MoveFocus(oldNode, newNode)) {
        const QModelIndex i = IndexOf(n);
        emit dataChanged(i, i.siblingAtColumn(1));
    }
}

// Keeps the order of the given indexes and drops headings, whose id is below 1. Whole-row
// selection delivers a node once per column, so a row selected in both columns still gives one
// entry. Repeats are recognised by node and not by rubric: the same rubric under two nodes stays
// in twice.
std::vector<TDraggedRubric> TRepTreeModel::RubricsOf(const QModelIndexList& indexes) const {
    std::vector<TDraggedRubric> out;
    std::set<int> seen;
    for (const QModelIndex& i : indexes) {
        const int node = NodeOf(i);
        if (!FTree.Valid(node) || FTree.Rec(node).SymId < 1 || !seen.insert(node).second) continue;
        out.push_back({FTree.Rec(node).SymId, FTree.NodePath(node)});
    }
    return out;
}

QModelIndex TRepTreeModel::index(int row, int column, const QModelIndex& parent) const {
    const int node = NodeOf(parent);
    // Only column 0 carries children, so a parent in the remedies column has none; rowCount and
    // hasChildren keep to the same rule.
    if (node < 0 || column < 0 || column > 1 || (parent.isValid() && parent.column() != 0)) return {};
    const std::vector<int>& children = FTree.Children(node);
    if (row < 0 || row >= static_cast<int>(children.size())) return {};
    return createIndex(row, column, static_cast<quintptr>(children[static_cast<size_t>(row)]));
}

QModelIndex TRepTreeModel::parent(const QModelIndex& index) const {
    const int node = NodeOf(index);
    if (!FTree.Valid(node)) return {};
    return IndexOf(FTree.Parent(node));
}

int TRepTreeModel::rowCount(const QModelIndex& parent) const {
    if (parent.isValid() && parent.column() != 0) return 0;
    const int node = NodeOf(parent);
    return node < 0 ? 0 : static_cast<int>(FTree.Children(node).size());
}

int TRepTreeModel::columnCount(const QModelIndex&) const { return 2; }

bool TRepTreeModel::hasChildren(const QModelIndex& parent) const {
    if (parent.isValid() && parent.column() != 0) return false;
    const int node = NodeOf(parent);
    return node >= 0 && FTree.HasChildren(node);
}

bool TRepTreeModel::canFetchMore(const QModelIndex& parent) const {
    const int node = NodeOf(parent);
    // The top level comes only from Reload, when the page is opened with the settings of the moment.
    return parent.isValid() && node >= 0 && FTree.NeedsLoad(node);
}

void TRepTreeModel::fetchMore(const QModelIndex& parent) {
    Guarded([&] { LoadChildren(NodeOf(parent)); });
}

QVariant TRepTreeModel::data(const QModelIndex& index, int role) const {
    const int node = NodeOf(index);
    if (!FTree.Valid(node)) return {};
    const TRepTreeNodeRec& rec = FTree.Rec(node);
    switch (role) {
        case Qt::DisplayRole: return index.column() == 0 ? cp1250::toUnicode(rec.Text) : QVariant();
        case Qt::DecorationRole:
            if (index.column() != 0) return {};
            // A heading (rubric id -1) takes picture 0, a cross-reference rubric picture 2 and
            // other rubrics picture 1.
            return RepTreeNodeIcon(rec.SymId == -1 ? 0 : IsXRefRubric(FWs, rec.SymId) ? 2 : 1);
        case SymIdRole: return rec.SymId;
        case OnPathRole: return rec.OnPath;
        // Stays empty when the tree was loaded without remedies, which makes the delegate leave
        // the second column blank and give it no extra height.
        case RemediesRole: return index.column() == 1 && FWithRemedies ? rec.RemediesHtml : QString();
        case StaticTextRole: {
            if (rec.SymId == -1 || index.column() != 0) return QString();
            // A rubric with 12 remedies and a note yields "( 12 ) *". With counts switched on a
            // count of 0 is written out too, and with them off a note alone yields " *".
            QString text;
            if (FWs.FGeneralInfo.ShowRemedyCount)
                text = QStringLiteral("( %1 )").arg(GetRemedyCount(FWs.FGeneralInfo.RemedyCountImage, rec.SymId));
            if (HasNote(FWs, rec.SymId)) text += QStringLiteral(" *");
            return text;
        }
        default: return {};
    }
}

QVariant TRepTreeModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    return Msg(section == 0 ? MsgId::ColumnRubric : MsgId::ColumnRemedies);
}

Qt::ItemFlags TRepTreeModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled;
}

QStringList TRepTreeModel::mimeTypes() const { return {QString::fromLatin1(kRubricListMimeType)}; }

QMimeData* TRepTreeModel::mimeData(const QModelIndexList& indexes) const {
    const std::vector<TDraggedRubric> rubrics = RubricsOf(indexes);
    // A null result keeps the view from starting a drag, so headings alone cannot be dragged.
    // Otherwise the caller takes over the new object.
    if (rubrics.empty()) return nullptr;
    auto* data = new QMimeData;
    data->setData(QString::fromLatin1(kRubricListMimeType), EncodeRubricList(rubrics));
    return data;
}

Qt::DropActions TRepTreeModel::supportedDragActions() const { return Qt::CopyAction; }

// ---------------------------------------------------------------------------------------------------
// Painting: the text with its bold static text, the path to the focused node bold and red, the
// remedies as coloured markup in the second column.

namespace {

// Lets the style draw background, selection and picture with the text emptied, then draws the text
// itself. It keeps the laid-out sizes of the remedies by node number, and they hold only as long
// as the tree is not reset.
class TRepTreeDelegate : public QStyledItemDelegate {
public:
    TRepTreeDelegate(QTreeView* view) : QStyledItemDelegate(view), FView(view) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        QStyle* style = opt.widget ? opt.widget->style() : QApplication::style();
        if (index.column() == 1) {
            // The style would print the plain text as well, so it gets an empty one and leaves the
            // area to the markup.
            opt.text.clear();
            style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, opt.widget);
            const QString html = index.data(TRepTreeModel::RemediesRole).toString();
            if (html.isEmpty()) return;
            QTextDocument doc;
            // Margin and font must match those used in sizeHint, otherwise the markup no longer
            // fits the height measured for the row.
            doc.setDocumentMargin(0);
            doc.setDefaultFont(opt.font);
            doc.setHtml(DisplayMarkup(html));
            painter->save();
            // The document draws from its own origin, so the painter is moved to the cell, one
            // pixel in. The height lost here is the 2 that sizeHint adds.
            painter->translate(opt.rect.topLeft() + QPoint(1, 1));
            doc.drawContents(painter, QRectF(0, 0, opt.rect.width() - 2, opt.rect.height() - 2));
            painter->restore();
            return;
        }
        // Rows grow with their remedies: the picture and the text stay on the first line.
        opt.decorationAlignment = Qt::AlignHCenter | Qt::AlignTop;
        // The current index may lie in either column, so it is brought to column 0 before
        // comparing; column 1 has already returned above.
        const bool focused = FView->currentIndex().siblingAtColumn(0) == index;
        const bool onPath = index.data(TRepTreeModel::OnPathRole).toBool();
        const QString extra = index.data(TRepTreeModel::StaticTextRole).toString();
        const QString text = opt.text;
        opt.text.clear();
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, opt.widget);
        QRect r = style->subElementRect(QStyle::SE_ItemViewItemText, &opt, opt.widget).adjusted(2, 0, -2, 0);
        painter->save();
        QFont font = opt.font;
        QColor colour = opt.palette.color(QPalette::Text);
        // Ancestors on the path stay red even while selected. The focused node is left out, so it
        // keeps the ordinary selection colours.
        if (onPath && !focused) {
            font.setBold(true);
            colour = Qt::red;
        } else if (opt.state & QStyle::State_Selected) {
            colour = opt.palette.color(QPalette::HighlightedText);
        }
        painter->setFont(font);
        painter->setPen(colour);
        const QFontMetrics fm(font);
        // Centres the text on the first line instead of on the whole row. In a row 60 high with a
        // picture of 16 and a font of 13, the line box is 16 and the text starts (16 - 13) / 2 = 1
        // pixel below the top. The outer maximum keeps the start from rising above a row lower
        // than the font.
        const int top = r.top() + std::max(0, (std::min(r.height(), std::max(fm.height(), opt.decorationSize.height())) - fm.height()) / 2);
        const QRect line(r.left(), top, r.width(), fm.height());
        painter->drawText(line, Qt::AlignLeft | Qt::AlignVCenter, fm.elidedText(text, Qt::ElideRight, r.width()));
        // The offset is measured with the font the text was drawn in, so the static text moves
        // right when a path node turns bold.
        if (!extra.isEmpty()) {
            QFont bold = opt.font;
            bold.setBold(true);
            painter->setFont(bold);
            painter->drawText(line.adjusted(fm.horizontalAdvance(text) + 4, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                              extra);
        }
        painter->restore();
    }

    // The tree gives a row the height of its tallest cell, so the remedies in column 1 decide how
    // high a rubric's row becomes. Column 0 only adds width for the bold static text and for the
    // bold text of path nodes.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        if (index.column() == 0) {
            const QString extra = index.data(TRepTreeModel::StaticTextRole).toString();
            QFont bold = option.font;
            bold.setBold(true);
            if (!extra.isEmpty()) size.rwidth() += QFontMetrics(bold).horizontalAdvance(extra) + 6;
            if (index.data(TRepTreeModel::OnPathRole).toBool())
                size.setWidth(std::max(size.width(), QFontMetrics(bold).horizontalAdvance(index.data().toString()) + 40));
            return size;
        }
        const QString html = index.data(TRepTreeModel::RemediesRole).toString();
        if (html.isEmpty()) return size;
        // Laying out markup is slow and a row's text never changes until the tree reloads.
        const quintptr node = index.internalId();
        auto it = FSizes.constFind(node);
        if (it == FSizes.constEnd()) {
            QTextDocument doc;
            doc.setDocumentMargin(0);
            doc.setDefaultFont(option.font);
            doc.setHtml(DisplayMarkup(html));
            const QSizeF docSize = doc.size();
            // Fractions are cut off before the spare pixels are added: a layout of 120.5 by 40.2
            // is kept as 124 by 42.
            it = FSizes.insert(node, QSize(static_cast<int>(docSize.width()) + 4, static_cast<int>(docSize.height()) + 2));
        }
        return QSize(it->width(), std::max(size.height(), it->height()));
    }

    // Must run before a new tree is shown, because the cache knows nodes by number and a reloaded
    // tree may give the same number to another node.
    void Forget() { FSizes.clear(); }

private:
    QTreeView* FView;
    mutable QHash<quintptr, QSize> FSizes;
};

}  // namespace

// ---------------------------------------------------------------------------------------------------
// The page

TRepTreePage::TRepTreePage(TWorkspace& ws, QTreeView* tree, QLineEdit* pathEdit, QAbstractButton* addButton,
                           QObject* parent)
    : QObject(parent), FWs(ws), FTree(tree), FPathEdit(pathEdit), FAddButton(addButton) {
    FModel = new TRepTreeModel(ws, this);
    FTree->setModel(FModel);
    auto* delegate = new TRepTreeDelegate(FTree);
    FTree->setItemDelegate(delegate);
    // Tied to the start of the reset, so no size of the old tree is left when the view measures
    // the new rows.
    connect(FModel, &QAbstractItemModel::modelAboutToBeReset, delegate, &TRepTreeDelegate::Forget);
    FTree->setHeaderHidden(false);
    FTree->header()->setStretchLastSection(false);
    FTree->header()->resizeSection(0, 300);
    // With stretching off, the remedies column keeps this width whatever the size of the window,
    // and long remedies are reached by scrolling sideways.
    FTree->header()->resizeSection(1, 10000);
    FTree->setSelectionMode(QAbstractItemView::ExtendedSelection);
    FTree->setSelectionBehavior(QAbstractItemView::SelectRows);
    FTree->setDragEnabled(true);
    FTree->setDragDropMode(QAbstractItemView::DragOnly);
    // Uniform heights would let the view measure one row and use it for all, cutting off the
    // remedies of taller ones.
    FTree->setUniformRowHeights(false);
    FTree->setAllColumnsShowFocus(true);
    // The focused selection in light yellow, as the rubric lists of the program show it.
    QPalette p = FTree->palette();
    p.setColor(QPalette::Highlight, QColor(0xFF, 0xFF, 0xA4));
    p.setColor(QPalette::HighlightedText, Qt::black);
    FTree->setPalette(p);
    // The filter sees a key before the tree does, which is what lets eventFilter replace the
    // tree's own handling.
    FTree->installEventFilter(this);
    // Connected after setModel, which gives the view a new selection model; a connection made
    // earlier would hang on the old one.
    connect(FTree->selectionModel(), &QItemSelectionModel::currentChanged, this, &TRepTreePage::CurrentChanged);
    connect(FTree->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { emit HideBalloonRequested(); });
    // Expanding a node also makes it the current one. This runs for expansions made in code too,
    // so FindRubricInRepTree passes through its ancestors before it selects the target.
    connect(FTree, &QTreeView::expanded, this, [this](const QModelIndex& index) {
        Guarded([&] {
            FModel->LoadChildren(FModel->NodeOf(index));
            SelectOnly(index);
        });
    });
    connect(FTree, &QTreeView::doubleClicked, this, [this](const QModelIndex& index) {
        // A heading has no positive rubric id, so a double-click on it leaves only the view's own
        // expanding and collapsing.
        if (FModel->data(index, TRepTreeModel::SymIdRole).toInt() > 0) AddSelected();
    });
    if (FAddButton) connect(FAddButton, &QAbstractButton::clicked, this, &TRepTreePage::AddSelected);
    // A reset drops the current index without a currentChanged signal, so the path box has to be
    // emptied here.
    connect(FModel, &QAbstractItemModel::modelReset, this, [this] {
        if (FPathEdit) FPathEdit->clear();
    });
}

// Closes the tree query before the tree is read anew. The remedies option is looked up at each
// refresh, and missing options count as off.
void TRepTreePage::RefreshRepTree() {
    TWaitCursor wait;
    FWs.TreeQuery.Close();
    const bool remedies = FWs.FOptions && FWs.FOptions->ShowRemedyinRepView;
    FTree->setColumnHidden(1, false);
    FModel->Reload(remedies);
}

void TRepTreePage::Clear() { FModel->Clear(); }

void TRepTreePage::FocusFirstNodeIfNone() {
    if (FTree->currentIndex().isValid()) return;
    const QModelIndex first = FModel->index(0, 0);
    if (first.isValid()) SelectOnly(first);
}

int32_t TRepTreePage::FocusedSymId(bool* hasNode) const {
    const int node = FModel->NodeOf(FTree->currentIndex());
    // Without the test of the index itself, a missing current row would pass as the root node.
    const bool valid = FTree->currentIndex().isValid() && FModel->Tree().Valid(node);
    if (hasNode) *hasNode = valid;
    return valid ? FModel->Tree().Rec(node).SymId : -1;
}

// Moves the current row and replaces the selection in one call. CurrentChanged runs inside it, so
// path box and signals are up to date on return.
void TRepTreePage::SelectOnly(const QModelIndex& index) {
    if (!index.isValid()) return;
    FTree->selectionModel()->setCurrentIndex(index.siblingAtColumn(0),
                                             QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

// Walks down the path found by FindRubricPath, one level per step. For a path of three steps the
// first two nodes are loaded and expanded, and the third is only looked up. A failure halfway
// leaves the ancestors opened so far expanded.
bool TRepTreePage::FindRubricInRepTree(int32_t symId, const std::string& text) {
    TWaitCursor wait;
    std::vector<int32_t> path;
    if (!FindRubricPath(FWs, symId, text, path)) return false;
    if (FModel->Tree().NeedsLoad(TRepTreeData::kRoot)) FModel->LoadChildren(TRepTreeData::kRoot);
    int node = TRepTreeData::kRoot;
    for (size_t i = 0; i < path.size(); ++i) {
        const bool last = i + 1 == path.size();
        // Only the last step must also carry the wanted rubric id; the steps above are matched by
        // their path entry alone.
        node = FModel->Tree().FindChild(node, path[i], last ? std::optional<int32_t>(symId) : std::nullopt);
        if (node < 0) return false;
        if (!last) {
            // Loaded explicitly, because the next step searches the children of this node and must
            // not depend on the view having fetched them.
            FModel->LoadChildren(node);
            FTree->expand(FModel->IndexOf(node));
        }
    }
    const QModelIndex target = FModel->IndexOf(node);
    SelectOnly(target);
    // Comes after the selection, because CurrentChanged may scroll too and the centred position
    // has to be the final one.
    FTree->scrollTo(target, QAbstractItemView::PositionAtCenter);
    return true;
}

std::vector<TDraggedRubric> TRepTreePage::SelectedRubrics() const {
    QModelIndexList rows = FTree->selectionModel()->selectedRows(0);
    if (rows.isEmpty() && FTree->currentIndex().isValid()) rows << FTree->currentIndex().siblingAtColumn(0);
    // The selection model lists rows in the order of selecting; sorting by vertical position makes
    // the rubrics leave in the order seen on the screen.
    std::sort(rows.begin(), rows.end(), [this](const QModelIndex& a, const QModelIndex& b) {
        return FTree->visualRect(a).top() < FTree->visualRect(b).top();
    });
    return FModel->RubricsOf(rows);
}

void TRepTreePage::AddSelected() {
    const std::vector<TDraggedRubric> rubrics = SelectedRubrics();
    if (!rubrics.empty()) emit AddRubricsRequested(rubrics);
}

void TRepTreePage::CurrentChanged(const QModelIndex& current, const QModelIndex& previous) {
    const int oldNode = previous.isValid() ? FModel->NodeOf(previous) : -1;
    const int newNode = current.isValid() ? FModel->NodeOf(current) : -1;
    FModel->MoveFocus(oldNode, newNode);
    // The delegate colours a row by whether it is the current one, so the row just left needs
    // repainting even if its path mark did not change.
    if (previous.isValid()) FTree->viewport()->update(FTree->visualRect(previous.siblingAtColumn(0)));
    // The view scrolls by whole nodes and takes the nodes that follow a node taller than itself for
    // visible: the node reached (Down from such a node) is brought in until its first line shows.
    if (current.isValid() && FTree->isVisible()) {
        const QRect area = FTree->viewport()->rect();
        const QRect node = FTree->visualRect(current.siblingAtColumn(0));
        // Tests whether the first line fits. In a view 400 high the bottom is 399: with lines of
        // 15, a node at 390 ends at 405, beyond 400, and is scrolled in, while one at 385 ends at
        // exactly 400 and stays.
        if (node.top() + std::min(node.height(), FTree->fontMetrics().height()) > area.bottom() + 1)
            FTree->scrollTo(current, QAbstractItemView::PositionAtBottom);
    }
    if (FPathEdit)
        FPathEdit->setText(FModel->Tree().Valid(newNode) ? cp1250::toUnicode(FModel->Tree().NodePath(newNode)) : QString());
    emit HideBalloonRequested();
    emit FocusedNodeChanged();
}

// Keys typed within the timeout add up: "a" and then "b" after 300 ms look for "ab", after 1500 ms
// for "b" alone. The search begins at the current node itself, so a longer text can stay on the
// hit it already has. It follows the visible rows, so nodes under a collapsed heading are not
// found.
void TRepTreePage::IncrementalSearch(const QString& typed) {
    if (!FSearchTyped.isValid() || FSearchTyped.elapsed() > kIncrementalSearchTimeoutMs) FSearchBuffer.clear();
    FSearchTyped.restart();
    FSearchBuffer += typed;
    const std::string key = QueryFromText(FSearchBuffer);
    const bool fold = FWs.FGeneralInfo.NonASCIITexts;
    const QModelIndex first = FModel->index(0, 0);
    QModelIndex start = FTree->currentIndex().siblingAtColumn(0);
    if (!start.isValid()) start = first;
    if (!start.isValid()) return;
    QModelIndex i = start;
    do {
        const int node = FModel->NodeOf(i);
        if (FModel->Tree().Valid(node) && RepTreeTextMatches(FModel->Tree().Rec(node).Text, key, fold)) {
            // The hit goes to the middle of the view; the posted action switches that off again.
            FCentred = true;
            emit CentredJumpStarted();
            SelectOnly(i);
            // FCentred is read again here, since the handlers of the signals sent just before may
            // have switched it off.
            FTree->scrollTo(i, FCentred ? QAbstractItemView::PositionAtCenter : QAbstractItemView::EnsureVisible);
            return;
        }
        i = FTree->indexBelow(i);
        // Past the last visible row the search goes on from the top, until it is back at its
        // start.
        if (!i.isValid()) i = first;
    } while (i != start);
}

bool TRepTreePage::eventFilter(QObject* watched, QEvent* event) {
    if (watched != FTree || event->type() != QEvent::KeyPress) return QObject::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    const QModelIndex current = FTree->currentIndex().siblingAtColumn(0);
    switch (key->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (!current.isValid()) return true;
            // Enter opens or closes a node that has children; a node without any is handed over
            // for adding.
            if (FModel->hasChildren(current)) {
                FTree->setExpanded(current, !FTree->isExpanded(current));
            } else {
                AddSelected();
            }
            return true;
        case Qt::Key_F1:
            emit ShowRemediesRequested();
            return true;
        case Qt::Key_Escape: {
            emit HideBalloonRequested();
            // Escape acts as the Left key, with which the tree collapses a node or goes to its
            // parent. The sent event passes this filter again, matches no case, has no text and so
            // reaches the tree.
            QKeyEvent left(QEvent::KeyPress, Qt::Key_Left, Qt::NoModifier);
            QApplication::sendEvent(FTree, &left);
            return true;
        }
        default: break;
    }
    const QString text = key->text();
    // Shift is not excluded, so capitals can be typed into the search, while Ctrl and Alt
    // combinations stay with the tree.
    const bool plain = !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
    // A blank belongs to the search only while one is running, as in a text of two words;
    // otherwise the tree gets it.
    const bool searching = FSearchTyped.isValid() && FSearchTyped.elapsed() <= kIncrementalSearchTimeoutMs;
    if (plain && !text.isEmpty() && text.at(0).isPrint() && (text != QStringLiteral(" ") || searching)) {
        Guarded([&] { IncrementalSearch(text); });
        return true;
    }
    return false;
}

}  // namespace galv
