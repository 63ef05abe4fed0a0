/*
 * Shows a remedy catalogue as a two-column table that can be searched by typing and dragged from.
 * The model base turns a row into a remedy number through RemIdAt and answers text, icon, font and
 * drag requests from it; the derived list model reads its rows straight from the bound workspace,
 * without a copy. The window filters the view's events for typed text and right clicks and passes
 * popup and balloon requests on as signals. Rows appear only after Bind, and Refill has to follow
 * a change of the workspace's remedy list.
 */
#include "workspace/windows/remedyform.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTreeView>
#include <QVBoxLayout>
#include <set>

#include "ground/messages/messages.h"
#include "storage/gui/formfont.h"
#include "storage/gui/windowplace.h"
#include "workspace/core/workspace.h"
#include "workspace/desktop/rubricclipboard.h"
#include "toolkit/application.h"
#include "toolkit/balloon.h"

namespace galv {

// The timer restarts on each call, so the timeout limits the pause between two keys and not the
// whole word. With 1000 ms, "a", "r" after 600 ms and "s" after another 600 ms give "ars"; a pause
// of 1100 ms before the "s" gives "s" alone.
QString TTypedText::Add(const QString& typed, int timeoutMs) {
    // The timer is invalid until its first start, so that is tested before elapsed() is asked.
    if (!FTyped.isValid() || FTyped.elapsed() > timeoutMs) FBuffer.clear();
    FTyped.restart();
    FBuffer += typed;
    return FBuffer;
}

QString TypedSearchText(const QEvent* event) {
    if (event->type() != QEvent::KeyPress) return {};
    const auto* key = static_cast<const QKeyEvent*>(event);
    const QString text = key->text();
    const bool plain = !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
    // Keys without text and control characters such as Backspace give an empty result and stay
    // with the view; the emptiness test has to precede at(0).
    return plain && !text.isEmpty() && text.at(0).isPrint() && text != QStringLiteral(" ") ? text : QString();
}

void FocusRemedyByName(QTreeView* tree, const TWorkspace& ws, const QString& typed,
                       const std::function<int32_t(int row)>& remIdAt) {
    QAbstractItemModel* model = tree->model();
    const QString key = typed.toLower();
    const int n = model->rowCount();
    // Without a current row, row() is -1; raising it to 0 starts the search at the top and keeps
    // the modulo below from going negative.
    const int start = std::max(0, tree->currentIndex().row());
    for (int k = 0; k < n; ++k) {
        // With 5 rows and the focus on row 3 the order is 3, 4, 0, 1, 2. The focused row comes
        // first, so a growing text stays on its hit while that still matches.
        const int row = (start + k) % n;
        const int32_t remId = remIdAt(row);
        // A number outside the name list gives an empty name, which no typed text can match.
        const QString name = remId >= 0 && remId < ws.FRemedyNames.size() ? ws.FRemedyNames[remId] : QString();
        if (name.toLower().startsWith(key)) {
            // Replaces a multiple selection by this single row.
            tree->selectionModel()->setCurrentIndex(model->index(row, 0),
                                                    QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
            tree->scrollTo(model->index(row, 0));
            return;
        }
    }
}

QTreeView* MakeRemedyListView(QWidget* parent, const char* name, TRemedyTableModel* model) {
    auto* tree = new QTreeView(parent);
    tree->setObjectName(QString::fromLatin1(name));
    tree->setModel(model);
    tree->setRootIsDecorated(false);
    tree->setUniformRowHeights(true);
    tree->setSelectionMode(QAbstractItemView::ExtendedSelection);
    tree->setSelectionBehavior(QAbstractItemView::SelectRows);
    tree->setDragEnabled(true);
    tree->setDragDropMode(QAbstractItemView::DragOnly);
    return tree;
}

// The pointer changes inside a reset, so an attached view drops its old rows and selection with
// it. The workspace is only borrowed; null is allowed and leaves the cells empty.
void TRemedyTableModel::Bind(const TWorkspace* ws) {
    beginResetModel();
    FWs = ws;
    endResetModel();
}

// A valid parent is a cell, and cells have no children in a flat table.
int TRemedyTableModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : 2; }

QVariant TRemedyTableModel::data(const QModelIndex& index, int role) const {
    // An invalid index, a missing workspace and a row out of range all end as -1, so the roles
    // below can rely on FWs and the row.
    const int32_t remId = index.isValid() && FWs ? RemIdAt(index.row()) : -1;
    if (remId < 0) return {};
    switch (role) {
        case Qt::DisplayRole:
            if (index.column() == 1) return SecondColumn(index.row());
            return remId < FWs->FRemedyAbbrevs.size() ? FWs->FRemedyAbbrevs[remId] : QString();
        case Qt::DecorationRole: return index.column() == 0 ? QVariant(RemedyNodeIcon(PolychrestAt(index.row()))) : QVariant();
        case Qt::FontRole:
            if (PolychrestAt(index.row())) {
                QFont f;
                f.setBold(true);
                return f;
            }
            return {};
        case Qt::UserRole: return remId;
        default: return {};
    }
}

Qt::ItemFlags TRemedyTableModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled;
}

QStringList TRemedyTableModel::mimeTypes() const { return {QString::fromLatin1(kRemedyListMimeType)}; }

// A fully selected row arrives as two indexes, one for each column, and the row set lets it
// through once: two selected rows come as four indexes and leave as two numbers. Numbers of 0 and
// below are left out; if nothing remains, the null result makes the view start no drag.
QMimeData* TRemedyTableModel::mimeData(const QModelIndexList& indexes) const {
    std::vector<int32_t> remIds;
    std::set<int> rows;
    for (const QModelIndex& i : indexes)
        if (i.isValid() && rows.insert(i.row()).second && RemIdAt(i.row()) > 0) remIds.push_back(RemIdAt(i.row()));
    if (remIds.empty()) return nullptr;
    auto* data = new QMimeData;
    data->setData(QString::fromLatin1(kRemedyListMimeType), EncodeRemedyList(remIds));
    return data;
}

Qt::DropActions TRemedyTableModel::supportedDragActions() const { return Qt::CopyAction; }

// Rows are read from the workspace on demand, so an empty reset is enough to make the view ask for
// them again.
void TRemedyListModel::Refill() {
    beginResetModel();
    endResetModel();
}

// The row counts into FRemedyNodes, and the number found there is the index into the name and
// abbreviation lists. -1 means no remedy.
int32_t TRemedyListModel::RemIdAt(int row) const {
    if (!FWs || row < 0 || row >= static_cast<int>(FWs->FRemedyNodes.size())) return -1;
    return FWs->FRemedyNodes[static_cast<size_t>(row)].RemId;
}

bool TRemedyListModel::PolychrestAt(int row) const {
    // The RemIdAt test also covers the null workspace and the row range, so it must stand before
    // the array access.
    return RemIdAt(row) >= 0 && FWs->FRemedyNodes[static_cast<size_t>(row)].Polychrest;
}

int TRemedyListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() || !FWs ? 0 : static_cast<int>(FWs->FRemedyNodes.size());
}

QVariant TRemedyListModel::SecondColumn(int row) const {
    const int32_t remId = RemIdAt(row);
    return remId >= 0 && remId < FWs->FRemedyNames.size() ? FWs->FRemedyNames[remId] : QString();
}

QVariant TRemedyListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    return Msg(section == 0 ? MsgId::ColumnAbbrev : MsgId::ColumnName);
}

TRemedyForm::TRemedyForm(QWidget* owner) : QWidget(owner, Qt::Tool | Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("RemedyForm"));
    SetDesktopFont(this);
    setWindowTitle(Msg(MsgId::RemedyFormCaption));
    resize(330, 480);
    CentreOnOwnerWhenFirstShown(this);
    FModel = new TRemedyListModel(this);
    FTree = MakeRemedyListView(this, "RemedyTree", FModel);
    FTree->header()->setSectionsMovable(true);
    // The header has sections only once the view has its model, so widths are set after
    // MakeRemedyListView.
    FTree->header()->resizeSection(0, 75);
    FTree->header()->resizeSection(1, 210);
    QFont headerFont = FTree->header()->font();
    headerFont.setPixelSize(11);
    FTree->header()->setFont(headerFont);
    // Keys and focus changes arrive at the tree, mouse presses at its viewport, so both are
    // filtered.
    FTree->installEventFilter(this);
    FTree->viewport()->installEventFilter(this);
    connect(FTree->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { emit HideBalloonRequested(); });
    // A new current remedy hides the balloon (the view keeps its selection model for its life).
    connect(FTree->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { emit HideBalloonRequested(); });
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(FTree);
}

void TRemedyForm::Bind(TWorkspace* ws) {
    FWs = ws;
    FModel->Bind(ws);
    FitAbbrevColumn();
}

void TRemedyForm::Refill() {
    FModel->Refill();
    FitAbbrevColumn();
}

// The abbreviations' column fits its longest text, 75 pixels at least.
void TRemedyForm::FitAbbrevColumn() {
    FTree->resizeColumnToContents(0);
    if (FTree->columnWidth(0) < 75) FTree->setColumnWidth(0, 75);
}

// Bind and Refill may run while the window is hidden, so the fit is repeated on show; a width set
// by hand is replaced here.
void TRemedyForm::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    FitAbbrevColumn();
}

void TRemedyForm::IncrementalSearch(const QString& typed) {
    if (!FWs) return;
    FocusRemedyByName(FTree, *FWs, FTyped.Add(typed, kIncrementalSearchTimeoutMs),
                      [this](int row) { return FModel->RemIdAt(row); });
}

bool TRemedyForm::eventFilter(QObject* watched, QEvent* event) {
    if (watched == FTree->viewport() && event->type() == QEvent::MouseButtonPress) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::RightButton) {
            const QModelIndex index = FTree->indexAt(mouse->position().toPoint());
            const int32_t remId = FModel->RemIdAt(index.row());
            if (index.isValid() && remId > 0) {
                // The press is in viewport coordinates but the signal promises the window's own,
                // so the point is converted by way of the screen position.
                const QPoint global = mouse->globalPosition().toPoint();
                emit RemedyPopupRequested(remId, mapFromGlobal(global), global);
            }
            // Swallowed even beside a remedy, so a right click does not change the selection.
            return true;
        }
    }
    // No return here: the view still has to handle its own loss of focus.
    if (watched == FTree && event->type() == QEvent::FocusOut) emit HideBalloonRequested();
    if (watched != FTree) return QWidget::eventFilter(watched, event);
    const QString text = TypedSearchText(event);
    if (text.isEmpty()) return false;
    Guarded([&] { IncrementalSearch(text); });
    // The key counts as used even without a match, which keeps the view's built-in keyboard search
    // from running as well.
    return true;
}

}  // namespace galv
