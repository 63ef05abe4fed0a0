/*
 * Shows the sources of all open packs as rows of a flat list, where the row order is the priority
 * and the check mark says whether a source is used. FillList builds the rows from the host's packs
 * and used-source list; from then on the rows themselves hold the state, and ApplyList writes them
 * back. Methods that change many rows raise FRenumbering so that the itemChanged handler stays
 * quiet, then call Renumber once. Accepting and rejecting both end in done, which stores labels
 * and window place and may refuse to close. SetSingleChoice turns the same list into a one-of-many
 * choice and must follow the constructor, which fills the list.
 */
#include "materia_medica/ui/mmoptionsform.h"

#include <QAction>
#include <QColor>
#include <QColorDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QPainter>
#include <QPushButton>
#include <QShortcut>
#include <QShowEvent>
#include <QStyledItemDelegate>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

#include "ground/messages/messages.h"
#include "materia_medica/engine/mmcollation.h"
#include "ground/messages/prompt.h"
#include "toolkit/icons.h"
#include "materia_medica/ui/mmdialogs.h"
#include "materia_medica/ui/mmrender.h"
#include "storage/base/codepage.h"
#include "storage/gui/cp1250input.h"

namespace galv::mm {
namespace {

// A row's data that is not shown as text. All four roles are stored on the author cell, whichever
// column they concern.
enum Role { kSourceId = Qt::UserRole, kPack, kColor, kDisplayable };
// The order must match the header labels and the widths set in the constructor.
enum Column { cAuthor, cMM, cLabel, cOrder, cPack };

// The author cell with the row's colour as a strip at its right edge.
class TColorStripDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        // The base class paints first, or its background and selection would cover the strip.
        QStyledItemDelegate::paint(p, option, index);
        const int c = index.data(kColor).toInt();
        const QRect strip(option.rect.right() - 5, option.rect.top() + 1, 5, option.rect.height() - 2);
        const QColor colour = c == -1 ? QColor(Qt::white) : TMMOptionsForm::ToQColor(c);
        p->fillRect(strip, colour);
        // A row without a colour also gets a white strip, so a white that was really chosen is
        // told apart by a black outline.
        if (colour == QColor(Qt::white) && c != -1) {
            p->setPen(Qt::black);
            // A one-pixel pen draws the right and bottom edges just outside the rectangle's size;
            // the adjustment keeps the outline within the strip.
            p->drawRect(strip.adjusted(0, 0, -1, -1));
        }
    }
};

// The list's drag and drop: the row pressed is the row moved, inserted before the row it is dropped
// on, or after it when that is the last row (or below every row).
class TOptionsList : public QTreeWidget {
public:
    TOptionsList(QWidget* parent, std::function<void()> moved) : QTreeWidget(parent), FMoved(std::move(moved)) {}

protected:
    void mousePressEvent(QMouseEvent* e) override {
        // Remembered before the base class handles the press. The drop moves this one row even
        // when several are selected; it is null when the press was below the rows.
        FPressed = itemAt(e->position().toPoint());
        QTreeWidget::mousePressEvent(e);
    }
    void dragEnterEvent(QDragEnterEvent* e) override {
        if (Ours(e)) e->acceptProposedAction();
        else e->ignore();
    }
    void dragMoveEvent(QDragMoveEvent* e) override {
        if (!Ours(e)) return e->ignore();
        QTreeWidget::dragMoveEvent(e);  // the drop indicator and scrolling
        // Accepted after the base call, because the base class may ignore the event over rows that
        // take no drops themselves.
        e->acceptProposedAction();
    }
    void dropEvent(QDropEvent* e) override {
        // Nothing is moved when the press hit no row, or when the pressed row is no longer in the
        // list.
        if (!Ours(e) || !FPressed || indexOfTopLevelItem(FPressed) < 0) {
            e->ignore();
            return;
        }
        QTreeWidgetItem* target = itemAt(e->position().toPoint());
        const int last = topLevelItemCount() - 1;
        // A drop below every row has no target and counts as a drop on the last row.
        const int on = target ? indexOfTopLevelItem(target) : last;
        QTreeWidgetItem* moved = FPressed;
        if (target != moved) {
            const bool after = on == last;
            const bool wasChecked = moved->checkState(0) == Qt::Checked;
            takeTopLevelItem(indexOfTopLevelItem(moved));
            // The target's index is looked up after the row is taken out, since that may shift it.
            // With A B C D, A dropped on C finds C at 1 and gives B A C D; A dropped on D, the
            // last row, is appended and gives B C D A.
            const int at = after ? topLevelItemCount() : indexOfTopLevelItem(target);
            insertTopLevelItem(at, moved);
            moved->setCheckState(0, wasChecked ? Qt::Checked : Qt::Unchecked);
            setCurrentItem(moved);
            // Tells the form to renumber, as taking and inserting rows does not pass through its
            // itemChanged handler.
            if (FMoved) FMoved();
        }
        // The row is in place already: the view must not remove the dragged rows as after a move.
        e->setDropAction(Qt::IgnoreAction);
        e->ignore();
    }

private:
    // Only rows of this list are moved: its own drag, or rows of a list like it (a drop from another
    // program brings no rows).
    bool Ours(const QDropEvent* e) const {
        // Qt gives no source for a drag begun in another application, so there the row format of
        // the data decides. A drag from another widget of this program has a source other than
        // this list and is refused.
        return e->source() == this ||
               (!e->source() && e->mimeData() && e->mimeData()->hasFormat(model()->mimeTypes().value(0)));
    }
    QTreeWidgetItem* FPressed = nullptr;
    std::function<void()> FMoved;
};

}  // namespace

// Red goes in the lowest byte and blue in the third: red 255, green 128, blue 0 gives 255 + 128 *
// 256 = 33023. Alpha is dropped, and the result is never negative, so it cannot be taken for -1,
// which means no colour.
int TMMOptionsForm::FromQColor(const QColor& c) { return c.red() | (c.green() << 8) | (c.blue() << 16); }
QColor TMMOptionsForm::ToQColor(int color) { return WindowsColor(color); }

// The list, the buttons and the connections are made before FillList runs at the end, because
// filling ends in UpdateButtons, which needs HighlightButton.
TMMOptionsForm::TMMOptionsForm(THost host, QWidget* parent) : QDialog(parent), FHost(std::move(host)) {
    setWindowTitle(Msg(MsgId::MmdOptionsCaption));
    setWindowFlag(Qt::WindowStaysOnTopHint);
    MMList = new TOptionsList(this, [this] { Renumber(); });
    MMList->setColumnCount(5);
    MMList->setHeaderLabels({Msg(MsgId::MmdColAuthor), Msg(MsgId::MmdColMM), Msg(MsgId::MmdColLabel),
                             Msg(MsgId::MmdColOrder), Msg(MsgId::MmdColPack)});
    int widths[] = {150, 300, 150, 80, 120};
    // Never narrower than a column's title; the title column gives up what the others gain, so the
    // list keeps its width.
    int gained = 0;
    for (int i = 0; i < 5; ++i) {
        const int title = MMList->header()->sectionSizeHint(i);
        // The exchange stores the title's width and returns the old one, so gained grows by the
        // difference. An order title needing 95 instead of 80 gains 15, and the title column
        // shrinks from 300 to 285, though not below its own heading.
        if (title > widths[i]) gained += title - std::exchange(widths[i], title);
    }
    widths[1] = std::max(widths[1] - gained, MMList->header()->sectionSizeHint(1));
    for (int i = 0; i < 5; ++i) MMList->setColumnWidth(i, widths[i]);
    MMList->setRootIsDecorated(false);
    MMList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    MMList->setDragDropMode(QAbstractItemView::InternalMove);
    // No click or key opens an editor by itself; editing starts only through Rename.
    MMList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    AcceptCp1250OnlyInEditors(MMList);  // labels are kept in the packs' settings in code page 1250
    MMList->setItemDelegateForColumn(cAuthor, new TColorStripDelegate(MMList));
    // Rows refuse drops on themselves, so the invisible root has to take them for rows to be
    // dropped in the list at all.
    MMList->invisibleRootItem()->setFlags(MMList->invisibleRootItem()->flags() | Qt::ItemIsDropEnabled);

    ToolBar = new QToolBar(this);
    ToolBar->setOrientation(Qt::Vertical);
    // Buttons given a null slot are connected separately below, because they need more than a
    // plain method call.
    auto button = [this](TIcon icon, MsgId hint, void (TMMOptionsForm::*slot)()) {
        auto* b = new QToolButton(ToolBar);
        b->setIcon(TIcons::Icon(icon));
        b->setToolTip(Msg(hint));
        ToolBar->addWidget(b);
        if (slot) connect(b, &QToolButton::clicked, this, [this, slot] { (this->*slot)(); });
        return b;
    };
    MoveTopButton = button(TIcon::ArrowTop, MsgId::MmdMoveTop, &TMMOptionsForm::MoveTop);
    MoveBottomButton = button(TIcon::ArrowBottom, MsgId::MmdMoveBottom, &TMMOptionsForm::MoveBottom);
    IncreasePriorityButton = button(TIcon::ArrowUp, MsgId::MmdIncrease, &TMMOptionsForm::MoveUp);
    DecreasePriorityButton = button(TIcon::ArrowDown, MsgId::MmdDecrease, &TMMOptionsForm::MoveDown);
    SelectAllButton = button(TIcon::SelectAll, MsgId::MmdSelectAll, &TMMOptionsForm::SelectAll);
    UnselectAllButton = button(TIcon::UnselectAll, MsgId::MmdUnselectAll, &TMMOptionsForm::UnselectAll);
    RenameButton = button(TIcon::Rename, MsgId::MmdRename, &TMMOptionsForm::Rename);
    HighlightButton = button(TIcon::Highlight, MsgId::MmdHighlight, nullptr);
    AddRemoveMMButton = button(TIcon::MateriaMedica, MsgId::MmdAddRemovePacks, nullptr);

    auto* menu = new QMenu(this);
    connect(menu->addAction(Msg(MsgId::MmdSetColour)), &QAction::triggered, this, [this] { ChooseSelectedColor(); });
    connect(menu->addAction(Msg(MsgId::MmdNoHighlight)), &QAction::triggered, this, [this] { SetSelectedColor(-1); });
    connect(HighlightButton, &QToolButton::clicked, this,
            [this, menu] { menu->exec(HighlightButton->mapToGlobal(QPoint(0, HighlightButton->height()))); });
    connect(AddRemoveMMButton, &QToolButton::clicked, this, [this] {
        if (FHost.AddRemovePacks && FHost.AddRemovePacks()) {
            // Never reset, so that done applies the list even when the dialog is cancelled
            // afterwards: the packs have already changed by then.
            FPacksChanged = true;
            FillList();
        }
    });
    auto* f2 = new QShortcut(QKeySequence(Qt::Key_F2), this);
    connect(f2, &QShortcut::activated, this, [this] { Rename(); });
    auto* f4 = new QShortcut(QKeySequence(Qt::Key_F4), this);
    connect(f4, &QShortcut::activated, this, [this] {
        // The shortcut goes through the button, so it does nothing without a selection or when the
        // toolbar is hidden in single choice.
        if (HighlightButton->isEnabled() && HighlightButton->isVisible()) HighlightButton->click();
    });

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(Msg(MsgId::MmdOk), QDialogButtonBox::AcceptRole);
    buttons->addButton(Msg(MsgId::MmdCancel), QDialogButtonBox::RejectRole);
    ok->setDefault(true);
    // OK goes through OkClick instead of straight to accept, because the result has to be stored
    // before the dialog closes.
    connect(ok, &QPushButton::clicked, this, [this] { OkClick(); });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* top = new QHBoxLayout;
    top->addWidget(MMList, 1);
    top->addWidget(ToolBar);
    auto* all = new QVBoxLayout(this);
    all->addLayout(top, 1);
    all->addWidget(buttons);
    resize(900, 420);

    connect(MMList, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item, int column) {
        // Renumber and the bulk changes write to the rows too; without this test each such write
        // would come back here and start another renumbering.
        if (FRenumbering) return;
        if (column == cAuthor && item->checkState(cAuthor) == Qt::Unchecked) {
            bool any = false;
            for (int i = 0; i < MMList->topLevelItemCount(); ++i)
                any = any || MMList->topLevelItem(i)->checkState(cAuthor) == Qt::Checked;
            if (!any) {  // the last checked row stays checked
                // Checking the row again raises itemChanged once more, so the flag is up around
                // it.
                FRenumbering = true;
                item->setCheckState(cAuthor, Qt::Checked);
                FRenumbering = false;
            }
        }
        Renumber();
    });
    connect(MMList, &QTreeWidget::itemSelectionChanged, this, [this] { UpdateButtons(); });
    FillList();
}

void TMMOptionsForm::FillList() {
    // Rows are created inside the list and then given their texts and data, so each of those
    // writes would otherwise trigger a renumbering of a half-built list.
    FRenumbering = true;
    MMList->clear();
    const std::vector<TOptionsPack> packs = FHost.Packs ? FHost.Packs() : std::vector<TOptionsPack>{};
    const std::vector<TUsedSourceRec> empty;
    const std::vector<TUsedSourceRec>& list = FHost.UsedSources ? *FHost.UsedSources : empty;
    const QIcon normal = TIcons::Icon(TIcon::Source);
    const QIcon hidden = TIcons::Icon(TIcon::Warning);
    std::vector<bool> added;
    struct TSource {
        const TOptionsPack* Pack;
        const TSourcesInfo* Info;
    };
    // The entries point into packs, a local copy that is not changed while they are in use;
    // growing or replacing it would leave them dangling.
    std::vector<TSource> sources;
    for (const TOptionsPack& pack : packs)
        for (const TSourcesInfo& s : pack.Sources) sources.push_back({&pack, &s});
    // One flag for each source, so a source gets at most one row. If the used-source list names a
    // source twice, the second entry finds the flag set and is passed over; an entry whose pack is
    // not open matches nothing and adds no row.
    added.assign(sources.size(), false);
    auto addRow = [&](size_t k, const TUsedSourceRec* r) {
        const TOptionsPack& pack = *sources[k].Pack;
        const TSourcesInfo& s = *sources[k].Info;
        auto* item = new QTreeWidgetItem(MMList);
        item->setText(cAuthor, cp1250::toUnicode(s.Author));
        item->setText(cMM, cp1250::toUnicode(s.ShortName));
        item->setText(cLabel, cp1250::toUnicode(s.Label));
        item->setText(cPack, pack.PackIndex == -1 ? Msg(MsgId::MmdMainPack) : pack.Name);
        item->setData(cAuthor, kSourceId, s.SourceId);
        item->setData(cAuthor, kPack, pack.PackIndex);
        // A null record means the used-source list does not know this source yet: it starts
        // without colour and checked.
        item->setData(cAuthor, kColor, r ? r->Color : -1);
        item->setData(cAuthor, kDisplayable, s.Displayable);
        // The warning icon marks only main-pack sources that cannot be displayed; such sources in
        // other packs keep the normal icon.
        item->setIcon(cAuthor, pack.PackIndex == -1 && !s.Displayable ? hidden : normal);
        // Rows can be dragged but not dropped into, so none becomes the child of another. The
        // loops throughout this class visit top-level rows only and rely on that.
        item->setFlags((item->flags() | Qt::ItemIsUserCheckable | Qt::ItemIsDragEnabled) & ~Qt::ItemIsDropEnabled);
        item->setCheckState(cAuthor, !r || r->Used ? Qt::Checked : Qt::Unchecked);
        added[k] = true;
    };
    // The rows in the order of the used-source list: the row order is the priority the numbers show, and
    // OK without a move keeps it. A source the list lacks follows at the end, checked.
    for (const TUsedSourceRec& r : list)
        for (size_t k = 0; k < sources.size(); ++k)
            if (!added[k] && sources[k].Pack->PackIndex == r.PackIndex && sources[k].Info->SourceId == r.SourceId) {
                addRow(k, &r);
                break;
            }
    // The sources left over keep the order of the packs and of the sources within each pack.
    for (size_t k = 0; k < sources.size(); ++k)
        if (!added[k]) addRow(k, nullptr);
    FRenumbering = false;
    // The numbers are written only now, when all rows and their check marks are in place.
    Renumber();
    UpdateButtons();
}

// The rows as plain records, from top to bottom. An unchecked row has an empty order text, which
// converts to 0, so a DisplayOrder of 0 means not used.
std::vector<TOptionNodeRec> TMMOptionsForm::Rows() const {
    std::vector<TOptionNodeRec> out;
    for (int i = 0; i < MMList->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* it = MMList->topLevelItem(i);
        // The values are matched to TOptionNodeRec by position, so the order here must follow its
        // fields.
        out.push_back({it->text(cMM), it->data(cAuthor, kSourceId).toInt(), it->text(cAuthor), it->text(cOrder).toInt(),
                       it->text(cLabel), it->data(cAuthor, kColor).toInt(), it->data(cAuthor, kPack).toInt(),
                       it->data(cAuthor, kDisplayable).toBool()});
    }
    return out;
}

// Writes the priority numbers from the row order, counting checked rows only: checked, unchecked,
// checked becomes 1, blank, 2. To be called after any change of order or check marks.
void TMMOptionsForm::Renumber() {
    FRenumbering = true;
    int n = 0;
    for (int i = 0; i < MMList->topLevelItemCount(); ++i) {
        QTreeWidgetItem* it = MMList->topLevelItem(i);
        it->setText(cOrder, it->checkState(cAuthor) == Qt::Checked ? QString::number(++n) : QString());
    }
    // The flag is simply lowered, not restored to its earlier value, so a caller that still needs
    // it must raise it again.
    FRenumbering = false;
}

// selectedItems promises no row order, while the move methods depend on working from the top down
// or the bottom up, hence the sort by index.
std::vector<QTreeWidgetItem*> TMMOptionsForm::SelectedInOrder() const {
    std::vector<QTreeWidgetItem*> out;
    for (QTreeWidgetItem* i : MMList->selectedItems()) out.push_back(i);
    std::sort(out.begin(), out.end(), [this](QTreeWidgetItem* a, QTreeWidgetItem* b) {
        return MMList->indexOfTopLevelItem(a) < MMList->indexOfTopLevelItem(b);
    });
    return out;
}

// Moves the rows one after another. The target function gets a row's present index and the row
// count, and returns the new index, or a negative number to end the whole move. The order of the
// rows given decides the result, so callers choose it to suit their direction.
void TMMOptionsForm::MoveRows(const std::vector<QTreeWidgetItem*>& rows, const std::function<int(int, int)>& target) {
    if (rows.empty()) return;
    FRenumbering = true;
    bool moved = false;
    QTreeWidgetItem* current = MMList->currentItem();
    for (QTreeWidgetItem* it : rows) {
        // Read anew for each row, because the moves before it may have shifted this one.
        const int from = MMList->indexOfTopLevelItem(it);
        const int to = target(from, MMList->topLevelItemCount());
        // With A and C selected in A B C D, moving up stops at A, and C stays where it is too.
        // Rows moved before the stop keep their new places.
        if (to < 0) break;  // a row at the edge stops the move
        if (to == from) continue;
        MMList->takeTopLevelItem(from);
        // The new index counts the list without the row just taken out.
        MMList->insertTopLevelItem(to, it);
        moved = true;
    }
    // Taking a row out of the list drops its selection, and the current row may change with it.
    // Both are put back, so a repeated click moves the same rows on.
    for (QTreeWidgetItem* it : rows) it->setSelected(true);
    // NoUpdate sets the current row without touching the selection just restored.
    if (current) MMList->setCurrentItem(current, 0, QItemSelectionModel::NoUpdate);
    FRenumbering = false;
    if (moved) Renumber();
}

void TMMOptionsForm::MoveUp() {
    // Selection order top down; a selected row already first stops the move.
    MoveRows(SelectedInOrder(), [](int from, int) { return from > 0 ? from - 1 : -1; });
}

void TMMOptionsForm::MoveDown() {
    std::vector<QTreeWidgetItem*> rows = SelectedInOrder();
    // The lowest row goes first, so that selected neighbours do not swap with each other. With A
    // and B selected in A B C D, B moves to give A C B D, then A to give C A B D; from the top
    // down, the two would only change places and end where they began.
    std::reverse(rows.begin(), rows.end());
    MoveRows(rows, [](int from, int count) { return from + 1 < count ? from + 1 : -1; });
}

void TMMOptionsForm::MoveTop() {
    int next = 0;
    // The counter gives the selected rows the places 0, 1, 2 and so on, which keeps their order: B
    // and D in A B C D become B D A C.
    MoveRows(SelectedInOrder(), [&next](int, int) { return next++; });
}

void TMMOptionsForm::MoveBottom() {
    // Each row in turn goes to the very end, so the last one selected ends lowest: A and C in A B
    // C D become B D A C.
    MoveRows(SelectedInOrder(), [](int, int count) { return count - 1; });
}

void TMMOptionsForm::SelectAll() {
    // The handler stays quiet while the marks are set, and the numbers are written once at the end
    // instead of once for each row.
    FRenumbering = true;
    for (int i = 0; i < MMList->topLevelItemCount(); ++i) MMList->topLevelItem(i)->setCheckState(cAuthor, Qt::Checked);
    FRenumbering = false;
    Renumber();
}

void TMMOptionsForm::UnselectAll() {
    // Only the selected rows stay checked (the first row when none is selected), so one always is.
    if (MMList->topLevelItemCount() == 0) return;
    // The selection says which rows to keep and is not itself changed.
    const QList<QTreeWidgetItem*> sel = MMList->selectedItems();
    FRenumbering = true;
    for (int i = 0; i < MMList->topLevelItemCount(); ++i) {
        QTreeWidgetItem* it = MMList->topLevelItem(i);
        const bool keep = sel.isEmpty() ? i == 0 : sel.contains(it);
        it->setCheckState(cAuthor, keep ? Qt::Checked : Qt::Unchecked);
    }
    FRenumbering = false;
    Renumber();
}

void TMMOptionsForm::Rename() {
    if (FSingle) return;
    if (QTreeWidgetItem* it = MMList->currentItem()) {
        // The row is editable only for the moment in which the editor is opened. An editor already
        // open goes on working after the flag is cleared.
        it->setFlags(it->flags() | Qt::ItemIsEditable);
        MMList->editItem(it, cLabel);  // the delegate edits only the label column; the others stay read-only
        it->setFlags(it->flags() & ~Qt::ItemIsEditable);
    }
}

// Changes only the rows' data; the used-source list learns of it in ApplyList. A colour of -1
// removes the highlight.
void TMMOptionsForm::SetSelectedColor(int color) {
    for (QTreeWidgetItem* it : MMList->selectedItems()) it->setData(cAuthor, kColor, color);
    MMList->viewport()->update();
}

void TMMOptionsForm::ChooseSelectedColor() {
    QTreeWidgetItem* cur = MMList->currentItem();
    // The dialog starts from the current row's colour, or from white when it has none, but the
    // choice is then given to all selected rows.
    const QColor initial = cur && cur->data(cAuthor, kColor).toInt() != -1 ? ToQColor(cur->data(cAuthor, kColor).toInt())
                                                                          : QColor(Qt::white);
    std::optional<QColor> c;
    // The host's own colour dialog takes precedence; Qt's is used when none is supplied. Qt
    // reports a cancel as an invalid colour, which here becomes an empty optional, as from the
    // host.
    if (FHost.ChooseColor) {
        c = FHost.ChooseColor(initial);
    } else {
        const QColor chosen = QColorDialog::getColor(initial, this);
        if (chosen.isValid()) c = chosen;
    }
    SetSelectedColor(c ? FromQColor(*c) : -1);  // a cancelled colour dialog removes the colour
}

void TMMOptionsForm::UpdateButtons() { HighlightButton->setEnabled(!MMList->selectedItems().isEmpty()); }

// Turns the filled list into a choice of one source. Setting FSingle also switches off Rename and
// ApplyList, so this mode leaves the used-source list alone.
void TMMOptionsForm::SetSingleChoice() {
    FSingle = true;
    setWindowTitle(Msg(MsgId::MmdOptionsSingleCaption));
    ToolBar->hide();
    MMList->setDragDropMode(QAbstractItemView::NoDragDrop);
    MMList->setSelectionMode(QAbstractItemView::SingleSelection);
    MMList->setColumnHidden(cOrder, true);
    MMList->setColumnHidden(cPack, true);
    MMList->setColumnWidth(cMM, 400);
    FRenumbering = true;
    // Runs from the bottom up, because removing a row shifts those below it. A row taken out
    // belongs to the caller, hence the delete.
    for (int i = MMList->topLevelItemCount() - 1; i >= 0; --i)
        if (!MMList->topLevelItem(i)->data(cAuthor, kDisplayable).toBool()) delete MMList->takeTopLevelItem(i);
    // The rows are out of the tree while they are sorted, and only this vector holds them until
    // they are added back below.
    std::vector<QTreeWidgetItem*> rows;
    while (MMList->topLevelItemCount() > 0) rows.push_back(MMList->takeTopLevelItem(0));
    const TMMCollation collation;
    // Sorted by the short name under the program's collation; the stable sort leaves equal names
    // in their earlier order.
    std::stable_sort(rows.begin(), rows.end(), [&](QTreeWidgetItem* a, QTreeWidgetItem* b) {
        return collation.Compare(a->text(cMM), b->text(cMM)) < 0;
    });
    // Radio behaviour: exactly the browser's single source (same pack too) is checked, else the first row.
    QTreeWidgetItem* chosen = nullptr;
    for (QTreeWidgetItem* it : rows)
        if (it->data(cAuthor, kSourceId).toInt() == FHost.SingleSourceId && it->data(cAuthor, kPack).toInt() == FHost.SingleMMPack)
            chosen = it;
    if (!chosen && !rows.empty()) chosen = rows.front();
    for (QTreeWidgetItem* it : rows) {
        it->setCheckState(cAuthor, it == chosen ? Qt::Checked : Qt::Unchecked);
        MMList->addTopLevelItem(it);
    }
    FRenumbering = false;
    // The constructor's handler keeps the last check mark and renumbers, which does not suit a
    // single choice, so it is removed before the new one is connected.
    disconnect(MMList, &QTreeWidget::itemChanged, this, nullptr);
    connect(MMList, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item, int column) {
        if (FRenumbering || column != cAuthor) return;
        FRenumbering = true;
        for (int i = 0; i < MMList->topLevelItemCount(); ++i) {
            QTreeWidgetItem* it = MMList->topLevelItem(i);
            // The clicked row is always the one left checked. Clicking the row already checked
            // clears it for a moment, and this sets it again, so the choice is never empty.
            it->setCheckState(cAuthor, it == item ? Qt::Checked : Qt::Unchecked);
        }
        FRenumbering = false;
    });
}

void TMMOptionsForm::showEvent(QShowEvent* e) {
    // A restore from the taskbar keeps the place and the row the user left.
    if (e->spontaneous()) return QDialog::showEvent(e);
    // The stored rectangle is applied before the base class handles the event; without settings an
    // empty record is passed instead.
    ApplyWindowRect(this, FHost.Settings ? FHost.Settings->GetWindowRect(kRectOptions) : TWindowRectRec{});
    if (MMList->topLevelItemCount() > 0) {
        QTreeWidgetItem* first = MMList->topLevelItem(0);
        MMList->setCurrentItem(first);
        MMList->scrollToItem(first);
    }
    MMList->setFocus();
    QDialog::showEvent(e);
}

// Replaces the host's list with the rows in their present order. Unchecked rows are written too,
// marked as not used, so their place and colour are there for the next FillList. Nothing is
// written in single choice or when the host gave no list.
void TMMOptionsForm::ApplyList() {
    if (FSingle || !FHost.UsedSources) return;
    std::vector<TUsedSourceRec> list;
    for (int i = 0; i < MMList->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* it = MMList->topLevelItem(i);
        list.push_back({it->data(cAuthor, kSourceId).toInt(), it->checkState(cAuthor) == Qt::Checked,
                        it->data(cAuthor, kColor).toInt(), it->data(cAuthor, kPack).toInt()});
    }
    *FHost.UsedSources = std::move(list);
}

void TMMOptionsForm::OkClick() {
    // Set before accept, because accept calls done, which reads it.
    FOkPressed = true;
    if (FSingle) {
        for (int i = 0; i < MMList->topLevelItemCount(); ++i) {
            const QTreeWidgetItem* it = MMList->topLevelItem(i);
            if (it->checkState(cAuthor) != Qt::Checked) continue;
            // Both the source and its pack are needed, as the number alone is matched together
            // with the pack elsewhere. With no rows, both results stay -1.
            FChosenSourceId = it->data(cAuthor, kSourceId).toInt();
            FChosenPack = it->data(cAuthor, kPack).toInt();
            break;
        }
    } else {
        ApplyList();
    }
    accept();
}

// OK, Cancel and Escape all pass through here. It writes the labels and the window place in every
// case, and returning without the base call keeps the dialog open.
void TMMOptionsForm::done(int r) {
    // After a change of packs the list must fit the packs now open, so it is applied even when OK
    // was not pressed.
    if (FPacksChanged) ApplyList();
    for (int i = 0; i < MMList->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* it = MMList->topLevelItem(i);
        if (FHost.SetSourceLabel)
            FHost.SetSourceLabel(it->data(cAuthor, kPack).toInt(), it->data(cAuthor, kSourceId).toInt(), it->text(cLabel));
    }
    if (FHost.Settings) StoreWindowRect(this, *FHost.Settings, kRectOptions);
    // A plain cancel is not checked, since it applies no list; a cancel after a change of packs
    // is, because that list was applied above.
    if ((FOkPressed || FPacksChanged) && !FSingle) {
        bool anyDisplayable = false, checkedDisplayable = false;
        for (int i = 0; i < MMList->topLevelItemCount(); ++i) {
            const QTreeWidgetItem* it = MMList->topLevelItem(i);
            const bool d = it->data(cAuthor, kDisplayable).toBool();
            // Looks for two things in one pass: whether a displayable source exists at all, and
            // whether one of them is checked.
            anyDisplayable = anyDisplayable || d;
            checkedDisplayable = checkedDisplayable || (d && it->checkState(cAuthor) == Qt::Checked);
        }
        // Refused only when a displayable source exists to choose, so the dialog can always be left.
        if (anyDisplayable && !checkedDisplayable) {
            // Lowered again, so that a later Cancel is not taken for OK and stopped by the same
            // check.
            FOkPressed = false;
            Prompt().Warning(Msg(MsgId::MmdOnlyHidden));
            return;
        }
    }
    QDialog::done(r);
}

}  // namespace galv::mm
