/*
 * Shows prepared grid contents as Qt tables, with one base view and three variants for results,
 * analysis and families. Content passes through SetContent into the model, after which ApplyLayout
 * applies the spans, column widths and sort indicator, and the first cell becomes current. Two row
 * numberings run side by side: content rows count the fixed header rows, model rows do not and
 * follow the sort, and FRowOrder links them. Anything that looks up a remedy or family from a view
 * position must therefore go through ContentRow first. The analysis view lays three further tables
 * over itself, sharing its model and selection, to keep the left columns and footer rows in sight.
 * User actions leave the views as signals carrying ids, row indexes or screen positions.
 */
#include "workspace/windows/grid_views.h"

#include <QContextMenuEvent>
#include <QFontMetrics>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>
#include <limits>
#include <numeric>

#include "ground/messages/messages.h"
#include "storage/gui/plaintext.h"
#include "workspace/print/gridwidths.h"

namespace galv {

namespace {

// Height of the header and of ordinary rows; the result grid also uses it as the limit above which
// a wrapped message gets a taller row.
constexpr int kRowHeight = 21;
constexpr int kDefaultColumnWidth = 75;
// Room the delegate keeps around a wrapped text (its margins on both sides, with some to spare).
constexpr int kWrapMargin = 8;

// Hints in the hint colour ($AEFFFF) of the grids.
const char kHintStyle[] = "QToolTip { background-color: #FFFFAE; color: black; border: 1px solid #808080; }";

// Number of a cell for the numeric sort: the bar's value, else the text with either decimal
// separator; cells without a number go below every number.
double SortNumber(const TGridCell& cell) {
    if (cell.Progress) return cell.ProgressValue;
    QString t = cell.Text.trimmed();
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double v = t.toDouble(&ok);
    // Minus infinity, rather than 0, keeps blank cells apart from real zeros. "3,5" sorts as 3.5,
    // while an empty cell comes last in descending order and first in ascending order.
    return ok ? v : -std::numeric_limits<double>::infinity();
}

}  // namespace

// The lowest byte is red and the third is blue, the reverse of the usual RRGGBB notation: 0xAEFFFF
// gives red 0xFF, green 0xFF and blue 0xAE, which a style sheet writes as #FFFFAE.
QColor WinColor(int bgr) { return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF); }

// --- model ---------------------------------------------------------------------------------------

TGridModel::TGridModel(QObject* parent) : QAbstractTableModel(parent) { SetBaseFont(GridFont()); }

// Emits no change signal, so a view already showing content is not repainted by this call alone.
void TGridModel::SetBaseFont(const QFont& font) { FBaseFont = font; }

QFont TGridModel::CellFont(const TGridCell& cell) const { return GridCellFont(FBaseFont, cell); }

// Replaces the content and discards any earlier sort. FRowOrder lists the content rows below the
// header: with RowCount 5 and FixedRows 1 it becomes 1, 2, 3, 4, so model row 0 is content row 1.
// The change must stay inside the reset pair, because indexes and selections made for the old
// content do not survive it.
void TGridModel::SetContent(TGridContent content) {
    beginResetModel();
    FContent = std::move(content);
    FRowOrder.resize(static_cast<size_t>(std::max(FContent.RowCount - FContent.FixedRows, 0)));
    std::iota(FRowOrder.begin(), FRowOrder.end(), FContent.FixedRows);
    endResetModel();
}

// Translates a displayed row to its place in the content, or -1 when it is out of range. Callers
// rely on that -1 instead of checking the row themselves.
int TGridModel::ContentRow(int modelRow) const {
    return modelRow >= 0 && static_cast<size_t>(modelRow) < FRowOrder.size() ? FRowOrder[modelRow] : -1;
}

// The reverse lookup, by linear search. Fixed header rows are not in FRowOrder, so they give -1.
int TGridModel::ModelRow(int contentRow) const {
    const auto it = std::find(FRowOrder.begin(), FRowOrder.end(), contentRow);
    return it == FRowOrder.end() ? -1 : static_cast<int>(it - FRowOrder.begin());
}

int TGridModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(FRowOrder.size());
}

int TGridModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : FContent.ColCount; }

// Takes a content row, not a model row, so that data() and headerData() can share it: data()
// translates the row first, while headerData() passes the header row directly. A position that
// Valid refuses gives an empty variant.
QVariant TGridModel::cellData(int row, int col, int role) const {
    if (!FContent.Valid(row, col)) return {};
    const TGridCell& cell = FContent.Cell(row, col);
    switch (role) {
        case Qt::DisplayRole:
        case Qt::EditRole:
            return cell.Text;
        case Qt::FontRole:
            return CellFont(cell);
        case Qt::TextAlignmentRole:
            return QVariant::fromValue(cell.Centred ? Qt::Alignment(Qt::AlignCenter)
                                                    : Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter));
        case Qt::BackgroundRole:
            if (FColor) {
                const int c = FColor(FContent, row, col);
                // The window colour counts as no colour at all: returning nothing leaves the
                // background to the view's own palette.
                if (c != kWindowColor) return QBrush(WinColor(c));
            }
            return {};
        case Qt::ToolTipRole:
            if (FHint) {
                const QString hint = FHint(FContent, row, col);
                if (!hint.isEmpty()) return PlainToolTip(hint);
            }
            return {};
        case GridObjectRole:
            return cell.Object;
        case GridProgressRole:
            return cell.Progress ? QVariant(cell.ProgressValue) : QVariant();
        default:
            return {};
    }
}

QVariant TGridModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    return cellData(ContentRow(index.row()), index.column(), role);
}

QVariant TGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // Content row 0 supplies the column titles. Without a fixed row, or for the vertical header,
    // Qt's default numbering applies.
    if (orientation != Qt::Horizontal || FContent.FixedRows < 1) return QAbstractTableModel::headerData(section, orientation, role);
    // The colour function also answers for row 0, but its result must not reach the header, so the
    // role is stopped here before cellData can ask for it.
    if (role == Qt::BackgroundRole) return {};
    // A first click sorts names from A and numbers from the highest.
    if (role == Qt::InitialSortOrderRole) return static_cast<int>(section == 0 ? Qt::AscendingOrder : Qt::DescendingOrder);
    return cellData(0, section, role);
}

// Reorders FRowOrder only; the cells stay where they are in the content. Column 0 compares as text
// without regard to case, the others as numbers through SortNumber. A column out of range, such as
// the -1 Qt uses for no sort column, leaves the present order alone.
void TGridModel::sort(int column, Qt::SortOrder order) {
    const int first = 0;
    // FirstFooterRow counts content rows, hence the subtraction. With FixedRows 1 and
    // FirstFooterRow 8, last is 7: model rows 0 to 6 are sorted and the footer rows from 7 on keep
    // their places.
    const int last = FirstFooterRow() - FContent.FixedRows;  // model rows [first, last) move
    if (column < 0 || column >= FContent.ColCount || last - first < 2) return;
    // Must come before the order changes, so that attached views can store their state in terms of
    // the old rows.
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QModelIndexList persistent = persistentIndexList();
    std::vector<int> oldOrder = FRowOrder;
    auto begin = FRowOrder.begin() + first, end = FRowOrder.begin() + last;
    const bool descending = order == Qt::DescendingOrder;
    if (column == 0) {
        std::stable_sort(begin, end, [&](int a, int b) {
            const int c = FContent.Cell(a, 0).Text.compare(FContent.Cell(b, 0).Text, Qt::CaseInsensitive);
            // Descending order turns the comparison round instead of reversing the result, so rows
            // with equal keys keep their present order in both directions. Sorting by one column
            // and then another therefore leaves the first as the tie-breaker.
            return descending ? c > 0 : c < 0;
        });
    } else {
        std::stable_sort(begin, end, [&](int a, int b) {
            const double x = SortNumber(FContent.Cell(a, column)), y = SortNumber(FContent.Cell(b, column));
            return descending ? x > y : x < y;
        });
    }
    // Persistent indexes, which hold the selection and the current cell, must follow their content
    // row. If the order goes from 1, 2, 3 to 3, 1, 2, an index at model row 0 stands for content
    // row 1; newRowOf[1] is 1, so it moves to model row 1. Without this step the selection would
    // stay at the same position and mark a different row.
    std::vector<int> newRowOf(static_cast<size_t>(FContent.RowCount), -1);
    for (size_t i = 0; i < FRowOrder.size(); ++i) newRowOf[FRowOrder[i]] = static_cast<int>(i);
    QModelIndexList to;
    to.reserve(persistent.size());
    for (const QModelIndex& i : persistent) to << index(newRowOf[oldOrder[i.row()]], i.column());
    changePersistentIndexList(persistent, to);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

// --- progress bars -------------------------------------------------------------------------------

void TProgressBarDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const QVariant v = index.data(GridProgressRole);
    if (!v.isValid()) {
        // A text spanning several columns (a message in place of the rows) wraps within them.
        const auto* view = qobject_cast<const QTableView*>(option.widget);
        if (view && view->columnSpan(index.row(), index.column()) > 1) {
            QStyleOptionViewItem wrapped = option;
            // The views switch word wrap off, so the option arrives without this flag and a long
            // message would be cut to one line.
            wrapped.features |= QStyleOptionViewItem::WrapText;
            QStyledItemDelegate::paint(painter, wrapped, index);
            return;
        }
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    // Clamped for drawing only: a value of 130 shows as a full bar labelled 100, while sorting
    // still uses the stored value.
    const int value = std::clamp(v.toInt(), 0, 100);
    painter->save();
    painter->fillRect(opt.rect, opt.palette.brush(QPalette::Base));
    const QRect frame = opt.rect.adjusted(2, 3, -3, -3);
    QRect bar = frame;
    // Integer share of the frame: a frame 80 pixels wide with value 35 gives a bar of 28 pixels.
    bar.setWidth(frame.width() * value / 100);
    painter->fillRect(bar, WinColor(kBarColor));
    painter->setPen(opt.palette.color(QPalette::Mid));
    painter->drawRect(frame);
    painter->setPen(opt.palette.color(QPalette::Text));
    painter->setFont(opt.font);
    painter->drawText(frame, Qt::AlignCenter, QString::number(value));
    // This branch paints the whole cell itself and bypasses the style's selection background. A
    // translucent highlight goes on last, so the bar and its number stay readable underneath.
    if (opt.state & QStyle::State_Selected) {
        QColor sel = opt.palette.color(QPalette::Highlight);
        sel.setAlpha(70);
        painter->fillRect(opt.rect, sel);
    }
    painter->restore();
}

// --- common view ---------------------------------------------------------------------------------

TGridView::TGridView(QWidget* parent) : QTableView(parent), FModel(new TGridModel(this)) {
    // setModel also creates the selection model, which the analysis view later hands to its
    // overlays, so it has to happen before any of them is made.
    setModel(FModel);
    setItemDelegate(new TProgressBarDelegate(this));
    const QFont f = GridFont();
    setFont(f);
    FModel->SetBaseFont(f);
    verticalHeader()->hide();
    verticalHeader()->setMinimumSectionSize(8);
    verticalHeader()->setDefaultSectionSize(kRowHeight);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setDefaultSectionSize(kDefaultColumnWidth);
    horizontalHeader()->setMinimumSectionSize(8);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    horizontalHeader()->setFixedHeight(kRowHeight);
    setWordWrap(false);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // Scrolling by pixels, here and below, makes scroll bar values equal pixel distances. The
    // analysis view's scrollTo adds and subtracts cell coordinates on that basis.
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setStyleSheet(QString::fromLatin1(kHintStyle));
}

int TGridView::ContentRowOf(const QModelIndex& index) const {
    return index.isValid() ? FModel->ContentRow(index.row()) : -1;
}

// Measures the whole grid and returns one column's width, or 0 for a column outside the content.
int TGridView::AutoColumnWidth(int col) const {
    const TGridContent& g = Content();
    if (col < 0 || col >= g.ColCount) return 0;
    return GridColumnWidths(g, FModel->BaseFont(), true)[static_cast<size_t>(col)];
}

// Expects the model to hold the new content already, in unsorted order: span rows are converted by
// subtracting FixedRows, without consulting FRowOrder. Spans in the header rows are skipped
// because the table body has no such rows, and 1 by 1 spans because setSpan has nothing to join.
void TGridView::ApplyLayout() {
    const TGridContent& g = Content();
    clearSpans();
    for (const TGridSpan& s : g.Spans)
        if (s.Row >= g.FixedRows && (s.RowSpan > 1 || s.ColSpan > 1))
            setSpan(s.Row - g.FixedRows, s.Col, s.RowSpan, s.ColSpan);

    const std::vector<int> widths = GridColumnWidths(g, FModel->BaseFont());
    for (int col = 0; col < g.ColCount; ++col) setColumnWidth(col, widths[static_cast<size_t>(col)]);
    if (isSortingEnabled()) {
        // Showing new content sorts nothing: the indicator only says how the content came.
        QHeaderView* h = horizontalHeader();
        // setSortIndicator emits sortIndicatorChanged, which a view with sorting enabled answers
        // by sorting the model. Blocking the header's signals keeps the rows in the order they
        // came in, and the earlier blocking state is restored afterwards.
        const bool blocked = h->blockSignals(true);
        if (g.SortColumn >= 0)
            h->setSortIndicator(g.SortColumn, g.SortDescending ? Qt::DescendingOrder : Qt::AscendingOrder);
        else
            h->setSortIndicator(-1, Qt::DescendingOrder);
        h->blockSignals(blocked);
        h->viewport()->update();
    }
}

// The order matters: the model first, since ApplyLayout reads the content back from it, then the
// layout, then the current cell. ApplyLayout is the step the derived views extend, so their
// additions run before a cell is selected.
void TGridView::SetContent(TGridContent content) {
    FModel->SetContent(std::move(content));
    ApplyLayout();
    const TGridContent& g = Content();
    // The first cell is current, as in any grid; a cleared grid shows no selection on its empty row.
    if (FModel->rowCount() > 0 && g.ColCount > g.FixedCols) {
        const QModelIndex first = FModel->index(0, g.FixedCols);
        if (first.data().toString().isEmpty())
            selectionModel()->clear();
        else
            selectionModel()->setCurrentIndex(first, QItemSelectionModel::ClearAndSelect);
    }
    // Done last, because making a cell current can itself scroll the view.
    horizontalScrollBar()->setValue(0);
    verticalScrollBar()->setValue(0);
}

void TGridView::focusOutEvent(QFocusEvent* event) {
    emit HideBalloonRequested();
    QTableView::focusOutEvent(event);
}

void TGridView::mousePressEvent(QMouseEvent* event) {
    emit HideBalloonRequested();
    QTableView::mousePressEvent(event);
}

// Scrolling by wheel, keyboard or program passes through here, so the balloon is dismissed
// whatever caused the movement.
void TGridView::scrollContentsBy(int dx, int dy) {
    QTableView::scrollContentsBy(dx, dy);
    emit HideBalloonRequested();
}

// --- result grid ---------------------------------------------------------------------------------

TResultGridView::TResultGridView(QWidget* parent) : TGridView(parent) {
    setObjectName(QStringLiteral("ReportGrid"));
    // The function reads FCatalogue when a hint is asked for, not now, so a catalogue set later
    // takes effect without installing it again. Until then hints are empty.
    FModel->SetHintFunction([this](const TGridContent& g, int row, int col) {
        return FCatalogue ? ResultGridHint(g, row, col, *FCatalogue) : QString();
    });
    horizontalHeader()->setContextMenuPolicy(Qt::PreventContextMenu);
    // Enabling sorting makes Qt sort at once by the current indicator, which is harmless while the
    // model is still empty. It has to precede SetContent, because ApplyLayout sets the indicator
    // only when sorting is on.
    setSortingEnabled(true);
    SetContent(ClearedResultGrid(2));
}

// Runs the base layout first, since the wrapped height depends on the final column widths.
// FTallRows remembers which model rows were enlarged, so only those are put back next time.
void TResultGridView::ApplyLayout() {
    TGridView::ApplyLayout();
    // A row-wide message gets the height its wrapped lines need; the rows made taller for earlier
    // content go back to the default height (the header keeps section sizes across contents).
    for (int row : FTallRows)
        if (row < FModel->rowCount()) setRowHeight(row, kRowHeight);
    FTallRows.clear();
    const TGridContent& g = Content();
    for (const TGridSpan& s : g.Spans) {
        const int row = FModel->ModelRow(s.Row);
        // Only messages on a single row across several columns are measured. A row that ModelRow
        // cannot find, such as a header row, is skipped.
        if (row < 0 || s.ColSpan < 2 || s.RowSpan != 1) continue;
        int width = 0;
        for (int c = s.Col; c < std::min(s.Col + s.ColSpan, g.ColCount); ++c) width += columnWidth(c);
        const TGridCell& cell = g.Cell(s.Row, s.Col);
        const QFontMetrics fm(FModel->CellFont(cell));
        // The width is what the columns offer less the margin: three columns of 75 give 225 - 8 =
        // 217 pixels. The large height puts no practical limit on the number of lines.
        const QRect text = fm.boundingRect(QRect(0, 0, std::max(1, width - kWrapMargin), 1 << 16),
                                           Qt::AlignLeft | Qt::TextWordWrap, cell.Text);
        // A text 13 pixels high needs 13 + 8 = 21 and keeps the default row; one of 40 pixels gets
        // a row of 48.
        if (text.height() + kWrapMargin > kRowHeight) {
            setRowHeight(row, text.height() + kWrapMargin);
            FTallRows.push_back(row);
        }
    }
}

// Asks for as many rows as before, but at least two, so the header always has a row beneath it.
void TResultGridView::Clear() { SetContent(ClearedResultGrid(std::max(Content().RowCount, 2))); }

// The row count alone does not tell, because Clear keeps rows. The text in column 0 of the top
// displayed row decides, and ContentRow finds that row even after a sort.
bool TResultGridView::IsEmpty() const {
    const TGridContent& g = Content();
    return g.RowCount < 2 || g.Cell(FModel->ContentRow(0), 0).Text.isEmpty();
}

// The menu key works on the current cell and opens at its centre; a right click works on the cell
// under the pointer, which need not be the current one. Nothing opens where the row yields no
// remedy.
void TResultGridView::contextMenuEvent(QContextMenuEvent* event) {
    const QModelIndex index =
        event->reason() == QContextMenuEvent::Keyboard ? currentIndex() : indexAt(event->pos());
    const int32_t remId = ResultGridRemedy(Content(), ContentRowOf(index));
    if (remId < 0) return;
    const QPoint at = event->reason() == QContextMenuEvent::Keyboard
                          ? viewport()->mapToGlobal(visualRect(index).center())
                          : event->globalPos();
    emit RemedyPopupRequested(remId, at);
}

void TResultGridView::mouseDoubleClickEvent(QMouseEvent* event) {
    const QModelIndex index = indexAt(event->position().toPoint());
    TGridView::mouseDoubleClickEvent(event);
    // Only the first column activates a remedy; a double click on other columns gets just the base
    // handling.
    if (index.isValid() && index.column() == 0) {
        const int32_t remId = ResultGridRemedy(Content(), ContentRowOf(index));
        if (remId >= 0) emit RemedyActivated(remId);
    }
}

// --- analysis grid -------------------------------------------------------------------------------

TAnalysisGridView::TAnalysisGridView(QWidget* parent) : TGridView(parent) {
    setObjectName(QStringLiteral("AnalysisGrid"));
    // Set before the overlays are made, because MakeOverlay copies the selection mode at that
    // moment.
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    FModel->SetHintFunction([this](const TGridContent& g, int row, int col) {
        return FCatalogue ? AnalysisGridHint(g, row, col, *FCatalogue) : QString();
    });
    FModel->SetColorFunction(
        [this](const TGridContent& g, int row, int col) { return AnalysisCellColor(g, row, col, FGradeColors); });
    FLeft = MakeOverlay();
    FBottom = MakeOverlay();
    FCorner = MakeOverlay();
    FBottom->horizontalHeader()->hide();
    FCorner->horizontalHeader()->hide();
    // Above the main view's viewport, the corner above both.
    FLeft->raise();
    FBottom->raise();
    FCorner->raise();
    // The frozen columns never move sideways and the footer never moves up or down.
    for (QScrollBar* bar : {FLeft->horizontalScrollBar(), FCorner->horizontalScrollBar(), FBottom->verticalScrollBar(),
                            FCorner->verticalScrollBar()})
        connect(bar, &QScrollBar::valueChanged, bar, [bar](int value) {
            // Setting 0 calls this handler once more with 0, where it stops.
            if (value != 0) bar->setValue(0);
        });

    // Linked both ways, so a wheel turn over the frozen columns moves the main view too. The loop
    // ends by itself because a scroll bar emits valueChanged only when its value really changes.
    connect(verticalScrollBar(), &QScrollBar::valueChanged, FLeft->verticalScrollBar(), &QScrollBar::setValue);
    connect(FLeft->verticalScrollBar(), &QScrollBar::valueChanged, verticalScrollBar(), &QScrollBar::setValue);
    // A value set while the overlay still has its old range would be clamped to it, so the main
    // position is taken again once the range changes. The horizontal pair below does the same.
    connect(FLeft->verticalScrollBar(), &QScrollBar::rangeChanged, this,
            [this] { FLeft->verticalScrollBar()->setValue(verticalScrollBar()->value()); });
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, FBottom->horizontalScrollBar(), &QScrollBar::setValue);
    connect(FBottom->horizontalScrollBar(), &QScrollBar::valueChanged, horizontalScrollBar(), &QScrollBar::setValue);
    connect(FBottom->horizontalScrollBar(), &QScrollBar::rangeChanged, this,
            [this] { FBottom->horizontalScrollBar()->setValue(horizontalScrollBar()->value()); });
    // Keeps the overlays aligned when a column is dragged or resized by the layout. The geometry
    // follows because the frozen width is the sum of these columns.
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this](int col, int, int width) {
        for (QTableView* v : {FLeft, FBottom, FCorner}) v->setColumnWidth(col, width);
        UpdateOverlayGeometry();
    });

    horizontalHeader()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(horizontalHeader(), &QHeaderView::customContextMenuRequested, this, &TAnalysisGridView::HeaderMenu);
    connect(horizontalHeader(), &QHeaderView::sectionDoubleClicked, this, &TAnalysisGridView::HeaderDoubleClicked);
    // This header lies on top of the main one. Without the setting, a right click on it would be
    // passed on to the parent view.
    FLeft->horizontalHeader()->setContextMenuPolicy(Qt::PreventContextMenu);
    // Comes last, since laying out the content also fills and places the overlays.
    SetContent(ClearedAnalysisGrid());
}

QTableView* TAnalysisGridView::MakeOverlay() {
    auto* v = new QTableView(this);
    v->setModel(FModel);
    // Must follow setModel, which installs a selection model of its own. Sharing the main view's
    // makes a selection made in any of the four tables appear in all of them.
    v->setSelectionModel(selectionModel());
    v->setItemDelegate(new TProgressBarDelegate(v));
    v->setFont(font());
    // Keyboard focus stays with the main view, so keys are handled in one place even after a click
    // on a frozen cell.
    v->setFocusPolicy(Qt::NoFocus);
    v->setFrameShape(QFrame::NoFrame);
    v->verticalHeader()->hide();
    v->verticalHeader()->setMinimumSectionSize(8);
    v->verticalHeader()->setDefaultSectionSize(kRowHeight);
    v->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    v->horizontalHeader()->setMinimumSectionSize(8);
    v->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    v->horizontalHeader()->setHighlightSections(false);
    v->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    v->horizontalHeader()->setFixedHeight(kRowHeight);
    v->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    v->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    v->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    v->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    v->setEditTriggers(QAbstractItemView::NoEditTriggers);
    v->setSelectionBehavior(selectionBehavior());
    v->setSelectionMode(selectionMode());
    v->setWordWrap(false);
    // The main view scrolls to the current cell; the overlays follow its scroll bars only.
    v->setAutoScroll(false);
    return v;
}

void TAnalysisGridView::SetGradeColors(const std::array<int, 5>& colors) {
    FGradeColors = colors;
    // The colour function reads FGradeColors during painting, so repainting the four viewports is
    // enough and the model needs no change signal.
    viewport()->update();
    for (QTableView* v : {FLeft, FBottom, FCorner})
        if (v) v->viewport()->update();
}

void TAnalysisGridView::SetContent(TGridContent content) {
    TGridView::SetContent(std::move(content));
    // Placed again because the base call resets the scroll bars after ApplyLayout has already
    // positioned the overlays.
    UpdateOverlayGeometry();
}

void TAnalysisGridView::ApplyLayout() {
    TGridView::ApplyLayout();
    // FCorner is created last, so once it is set the other two overlays exist as well.
    if (!FCorner) return;
    const TGridContent& g = Content();
    const int footerFirst = FModel->FirstFooterRow() - g.FixedRows;  // model row
    const int rows = FModel->rowCount();
    for (QTableView* v : {FLeft, FBottom, FCorner}) {
        v->clearSpans();
        for (const TGridSpan& s : g.Spans)
            if (s.Row >= g.FixedRows && (s.RowSpan > 1 || s.ColSpan > 1))
                v->setSpan(s.Row - g.FixedRows, s.Col, s.RowSpan, s.ColSpan);
        // The frozen views never scroll sideways: only the columns they show need their widths.
        const int cols = v == FBottom ? g.ColCount : std::min(g.ColCount, g.FixedCols + 1);
        for (int c = 0; c < cols; ++c) v->setColumnWidth(c, columnWidth(c));
    }
    // Hiding the rows above the footer lets these two tables show it at scroll position 0. The
    // loop covers every row, not only those to hide, so rows hidden for earlier content become
    // visible again if they now belong to the footer.
    for (QTableView* v : {FBottom, FCorner})
        for (int r = 0; r < rows; ++r) v->setRowHidden(r, r < footerFirst);
    UpdateOverlayGeometry();
}

int TAnalysisGridView::FrozenWidth() const {
    int w = 0;
    for (int c = 0; c < std::min(Content().FixedCols, Content().ColCount); ++c) w += columnWidth(c);
    return w;
}

int TAnalysisGridView::FooterHeight() const {
    int h = 0;
    const int first = FModel->FirstFooterRow() - Content().FixedRows;
    for (int r = std::max(first, 0); r < FModel->rowCount(); ++r) h += rowHeight(r);
    return h;
}

// Places the overlays in this widget's coordinates, limiting them to the viewport when the frozen
// part is larger. It reads the scroll range and column widths, so it has to run again whenever
// either changes.
void TAnalysisGridView::UpdateOverlayGeometry() {
    if (!FCorner) return;  // not made yet
    const QRect vp = viewport()->geometry();
    const int hh = horizontalHeader()->isHidden() ? 0 : horizontalHeader()->height();
    const int fw = std::min(FrozenWidth(), vp.width());
    const int fh = std::min(FooterHeight(), vp.height());
    const TGridContent& g = Content();
    // While every row fits, the footer rows stand in their place below the last rubric.
    const bool footer = g.FooterRows > 0 && verticalScrollBar()->maximum() > 0;
    FLeft->setVisible(g.FixedCols > 0);
    FBottom->setVisible(footer);
    FCorner->setVisible(footer && g.FixedCols > 0);
    FLeft->horizontalHeader()->setFixedHeight(hh);
    // Starts one header height above the viewport so that the frozen titles are covered too. With
    // the viewport at top 22, height 300 and a header of 21, the overlay begins at 1 and is 321
    // high.
    FLeft->setGeometry(vp.left(), vp.top() - hh, fw, vp.height() + hh);
    // QRect::bottom() is top + height - 1, hence the + 1. For a top of 22, height 300 and footer
    // of 42, bottom() is 321 and the overlay starts at 322 - 42 = 280.
    FBottom->setGeometry(vp.left(), vp.bottom() + 1 - fh, vp.width(), fh);
    FCorner->setGeometry(vp.left(), vp.bottom() + 1 - fh, fw, fh);
    FLeft->verticalScrollBar()->setValue(verticalScrollBar()->value());
    FBottom->horizontalScrollBar()->setValue(horizontalScrollBar()->value());
}

void TAnalysisGridView::resizeEvent(QResizeEvent* event) {
    TGridView::resizeEvent(event);
    UpdateOverlayGeometry();
}

void TAnalysisGridView::updateGeometries() {
    // The base call comes first because it recalculates the scroll ranges, and the footer overlay
    // is shown or hidden according to the vertical maximum.
    TGridView::updateGeometries();
    UpdateOverlayGeometry();
}

// The base class does not know that overlays cover part of its viewport, so its result is
// corrected afterwards. The old positions are kept to undo movement along a direction in which the
// cell is frozen anyway.
void TAnalysisGridView::scrollTo(const QModelIndex& index, ScrollHint hint) {
    if (!index.isValid()) return;
    const TGridContent& g = Content();
    const int h = horizontalScrollBar()->value(), v = verticalScrollBar()->value();
    TGridView::scrollTo(index, hint);
    const bool frozenColumn = index.column() < g.FixedCols;
    const bool footerRow = ContentRowOf(index) >= FModel->FirstFooterRow();
    // Cells of the frozen parts are always in view; the others must not hide under them.
    if (frozenColumn) {
        horizontalScrollBar()->setValue(h);
    } else {
        const int left = visualRect(index).left(), fw = FrozenWidth();
        // With a frozen width of 150 and a cell starting at 100, the view scrolls back by 50,
        // which brings the cell's left edge to 150.
        if (left < fw) horizontalScrollBar()->setValue(horizontalScrollBar()->value() - (fw - left));
    }
    if (footerRow) {
        verticalScrollBar()->setValue(v);
    } else {
        const int bottom = visualRect(index).bottom() + 1, limit = viewport()->height() - FooterHeight();
        // With a viewport of 300 and a footer of 42 the limit is 258, so a cell ending at 280
        // scrolls the view on by 22. When all rows fit, the scroll maximum is 0 and this has no
        // effect.
        if (bottom > limit) verticalScrollBar()->setValue(verticalScrollBar()->value() + (bottom - limit));
    }
}

// Remedies stand in the columns here, so the header section together with content row 0 identifies
// one. A section that yields no remedy opens nothing.
void TAnalysisGridView::HeaderMenu(const QPoint& pos) {
    const int section = horizontalHeader()->logicalIndexAt(pos);
    const int32_t remId = AnalysisGridRemedy(Content(), 0, section);
    if (remId >= 0) emit RemedyPopupRequested(remId, horizontalHeader()->mapToGlobal(pos));
}

void TAnalysisGridView::HeaderDoubleClicked(int section) {
    const int32_t remId = AnalysisGridRemedy(Content(), 0, section);
    if (remId >= 0) emit RemedyActivated(remId);
}

// --- family grid ---------------------------------------------------------------------------------

TFamilyGridView::TFamilyGridView(QWidget* parent) : TGridView(parent) {
    setObjectName(QStringLiteral("FamGrid"));
    FamGridPopupMenu = new QMenu(this);
    FamGridPopupMenu->setObjectName(QStringLiteral("FamGridPopupMenu"));
    GotoFamMenuItem = FamGridPopupMenu->addAction(Msg(MsgId::EvalGotoFamily));
    GotoFamMenuItem->setObjectName(QStringLiteral("GotoFamMenuItem"));
    ShowRemFamMenuItem = FamGridPopupMenu->addAction(Msg(MsgId::EvalShowFamilyRemedies));
    ShowRemFamMenuItem->setObjectName(QStringLiteral("ShowRemFamMenuItem"));
    ShowRemFamMenuItem->setShortcut(QKeySequence(Qt::Key_F1));
    ShowRemFamMenuItem->setShortcutContext(Qt::WidgetShortcut);  // F1 itself is handled by the grid
    connect(GotoFamMenuItem, &QAction::triggered, this, [this] {
        if (FMenuFamily >= 0) emit GotoFamilyRequested(FMenuFamily);
    });
    connect(ShowRemFamMenuItem, &QAction::triggered, this, [this] { ShowRemediesOfRow(FMenuRow); });
    horizontalHeader()->setContextMenuPolicy(Qt::PreventContextMenu);
    setSortingEnabled(true);
    SetContent(FamilyGridContent({}, QStringLiteral(",")));
}

// The family id is kept in the Object of column 0. Rows out of range come back from ContentRow as
// -1, which is below FixedRows, so one test covers them and the header rows.
int TFamilyGridView::FamilyAt(int modelRow) const {
    const int row = FModel->ContentRow(modelRow);
    if (row < Content().FixedRows) return -1;
    return Content().Cell(row, 0).Object;
}

// Gives the position in the unsorted content, not on screen: with FixedRows 1, a top row showing
// content row 4 after a sort yields 3. Receivers can thus use it whatever the sort order.
int TFamilyGridView::FamilyIndexAt(int modelRow) const {
    return FamilyAt(modelRow) < 0 ? -1 : FModel->ContentRow(modelRow) - Content().FixedRows;
}

void TFamilyGridView::ShowRemediesOfRow(int modelRow) {
    const int index = FamilyIndexAt(modelRow);
    if (index < 0) return;
    const QRect r = visualRect(FModel->index(modelRow, 0));
    // The point lies 20 pixels from the left and one row height below the row's middle. A row at
    // top 42 with height 21 gives 42 + 10 + 21 = 73, the middle of the next row, leaving the
    // chosen one uncovered.
    const QPoint anchor(20, r.top() + r.height() / 2 + rowHeight(modelRow));
    emit ShowFamilyRemediesRequested(index, viewport()->mapToGlobal(anchor));
}

void TFamilyGridView::contextMenuEvent(QContextMenuEvent* event) {
    const bool keyboard = event->reason() == QContextMenuEvent::Keyboard;
    const QModelIndex index = keyboard ? currentIndex() : indexAt(event->pos());
    const int famId = index.isValid() ? FamilyAt(index.row()) : -1;
    if (famId < 0) return;
    // popup() returns at once and the action fires later, so the family and row are stored for the
    // menu handlers. The current cell would not do, since a right click may be on another row.
    FMenuFamily = famId;
    FMenuRow = index.row();
    FamGridPopupMenu->popup(keyboard ? viewport()->mapToGlobal(visualRect(index).center()) : event->globalPos());
}

void TFamilyGridView::mouseDoubleClickEvent(QMouseEvent* event) {
    const QModelIndex index = indexAt(event->position().toPoint());
    TGridView::mouseDoubleClickEvent(event);
    const int famId = index.isValid() ? FamilyAt(index.row()) : -1;
    if (famId >= 0) emit GotoFamilyRequested(famId);
}

void TFamilyGridView::keyPressEvent(QKeyEvent* event) {
    const QModelIndex current = currentIndex();
    const int col = current.isValid() ? current.column() : 0;
    switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // Return and Enter are accepted even when no family is current, so they do not travel
            // on to the parent window.
            if (current.isValid() && FamilyAt(current.row()) >= 0) emit GotoFamilyRequested(FamilyAt(current.row()));
            event->accept();
            return;
        case Qt::Key_F1:
            if (current.isValid()) ShowRemediesOfRow(current.row());
            event->accept();
            return;
        case Qt::Key_Home:
        case Qt::Key_End:
            if (FModel->rowCount() > 0) {
                // Home and End jump to the first or last row in the same column, in place of the
                // table's usual movement within the row. Without a current cell, column 0 is used.
                const int row = event->key() == Qt::Key_Home ? 0 : FModel->rowCount() - 1;
                setCurrentIndex(FModel->index(row, col));
            }
            event->accept();
            return;
        default:
            TGridView::keyPressEvent(event);
    }
}

}  // namespace galv
