#include "patients/ui/patgrid.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMouseEvent>
#include <QPointer>
#include <QStandardItemModel>
#include <algorithm>

#include "storage/base/codepage.h"
#include "storage/util/gridsorter.h"

namespace galv {

namespace {
// Where a cell keeps the key it sorts by when its text does not sort right.
constexpr int kSortKeyRole = Qt::UserRole + 1;
}  // namespace

class TPatGrid::TDetached {
public:
    explicit TDetached(TPatGrid* grid) : grid_(grid), before_(grid->selectionModel()) {
        ++grid_->FQuiet;
        grid_->setUpdatesEnabled(false);
        grid_->setModel(nullptr);
        empty_ = grid_->selectionModel();
    }
    ~TDetached() {
        grid_->setModel(grid_->FModel);
        grid_->setUpdatesEnabled(true);
        // The view made a selection model for each model it was given and keeps none of the old ones.
        for (QItemSelectionModel* old : {before_.data(), empty_.data()})
            if (old && old != grid_->selectionModel() && old->parent() == grid_) delete old;
        --grid_->FQuiet;
    }
    TDetached(const TDetached&) = delete;
    TDetached& operator=(const TDetached&) = delete;

private:
    TPatGrid* grid_;
    QPointer<QItemSelectionModel> before_, empty_;
};

TPatGrid::TPatGrid(QWidget* parent, const char* name, int idColumn) : QTableView(parent), FIdColumn(idColumn) {
    setObjectName(QString::fromLatin1(name));
    FModel = new QStandardItemModel(this);
    setModel(FModel);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    verticalHeader()->hide();
    verticalHeader()->setDefaultSectionSize(20);
    horizontalHeader()->setStretchLastSection(true);
    horizontalHeader()->setSectionsClickable(true);
    horizontalHeader()->setSortIndicatorShown(false);
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, &TPatGrid::SortByColumn);
}

void TPatGrid::Fill(const TPatGridContent& g) {
    {
        const TDetached detached(this);
        FModel->clear();
        FModel->setColumnCount(static_cast<int>(g.Headers.size()));
        FModel->setHorizontalHeaderLabels(g.Headers);
        FModel->setRowCount(g.Rows.empty() ? 1 : static_cast<int>(g.Rows.size()));
        for (int r = 0; r < static_cast<int>(g.Rows.size()); ++r)
            for (int c = 0; c < g.Rows[r].size() && c < g.Headers.size(); ++c) {
                auto* it = new QStandardItem(g.Rows[r][c]);
                it->setEditable(false);
                if (const auto keys = g.SortKeys.find(c); keys != g.SortKeys.end() && r < keys->second.size())
                    it->setData(keys->second[r], kSortKeyRole);
                FModel->setItem(r, c, it);
            }
    }
    FSortColumn = -1;
    horizontalHeader()->setSortIndicatorShown(false);
    // A column is never narrower than its title (a centred title would lose both ends), nor than its
    // values while they are all short, as dates are (a long description keeps the column's width).
    constexpr int kShortValueWidth = 100;
    for (int c = 0; c < static_cast<int>(g.Widths.size()); ++c) {
        const int values = sizeHintForColumn(c);
        setColumnWidth(c, std::max({g.Widths[c], horizontalHeader()->sectionSizeHint(c),
                                    values <= kShortValueWidth ? values : 0}));
    }
    for (int c = 0; c < FModel->columnCount(); ++c)
        setColumnHidden(c, std::find(g.HiddenColumns.begin(), g.HiddenColumns.end(), c) != g.HiddenColumns.end());
    SelectRow(0);
}

int TPatGrid::CurrentRow() const {
    const QModelIndex i = currentIndex();
    return i.isValid() ? i.row() : 0;
}

int TPatGrid::CellNumber(int row, int col) const {
    const QStandardItem* it = FModel->item(row, col);
    if (!it) return -1;
    bool ok = false;
    const int v = it->text().trimmed().toInt(&ok);
    return ok ? v : -1;
}

void TPatGrid::SelectRow(int row) {
    if (row < 0 || row >= FModel->rowCount()) return;
    ++FQuiet;
    // The current cell in a shown column: a hidden one would scroll the grid sideways.
    int col = currentIndex().isValid() ? currentIndex().column() : 1;
    for (int c = 0; isColumnHidden(col) && c < FModel->columnCount(); ++c) col = c;
    setCurrentIndex(FModel->index(row, col));
    selectRow(row);
    --FQuiet;
}

bool TPatGrid::SelectById(int id, int col) {
    if (col < 0) col = FIdColumn;
    for (int r = 0; r < FModel->rowCount(); ++r)
        if (CellNumber(r, col) == id) {
            SelectRow(r);
            return true;
        }
    return false;
}

QModelIndex TPatGrid::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) {
    if (action == MoveHome || action == MoveEnd) modifiers |= Qt::ControlModifier;
    return QTableView::moveCursor(action, modifiers);
}

bool TPatGrid::ClickById(int id, int col) {
    if (!SelectById(id, col)) return false;
    emit RowClick();
    setFocus();
    return true;
}

void TPatGrid::FillKeepingRow(const TPatGridContent& content, int row) {
    Fill(content);
    SelectRow(std::min(row, FModel->rowCount() - 1));
}

void TPatGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    QTableView::currentChanged(current, previous);
    if (FQuiet || !current.isValid() || current.row() == previous.row()) return;
    FMoved = true;
    emit RowClick();
}

void TPatGrid::mousePressEvent(QMouseEvent* event) {
    FMoved = false;
    const QModelIndex hit = indexAt(event->position().toPoint());
    QTableView::mousePressEvent(event);
    // A click on the row that was current already shows its record again, as any row click does.
    if (!FMoved && hit.isValid() && event->button() == Qt::LeftButton && hit.row() == currentIndex().row())
        emit RowClick();
}

namespace {
// One row of the grid while it is sorted: each cell's text and sort key.
struct TSortRow {
    QStringList texts;
    QVariantList keys;
};

// The keys a column sorts by: the keys the store gave (dates by their stored value); numbers by value;
// everything else as text.
ToSortType sortKeys(const std::vector<TSortRow>& rows, int column, std::vector<std::string>& keys) {
    const bool given = !rows.empty() && rows[0].keys.value(column).isValid();
    bool numbers = !given;
    for (const TSortRow& row : rows) {
        keys.push_back(cp1250::fromUnicode(given ? row.keys.value(column).toString() : row.texts.value(column)));
        int32_t n = 0;
        numbers = numbers && GridStrToInt(keys.back(), n);
    }
    return numbers ? ToSortType::Numeric : ToSortType::Character;
}
}  // namespace

void TPatGrid::SortByColumn(int column) {
    if (column < 0 || column >= FModel->columnCount()) return;
    SortKeyId = SelectedId();
    FSortDescending = FSortColumn == column && !FSortDescending;
    FSortColumn = column;
    horizontalHeader()->setSortIndicatorShown(true);
    horizontalHeader()->setSortIndicator(column, FSortDescending ? Qt::DescendingOrder : Qt::AscendingOrder);
    std::vector<bool> hidden;
    std::vector<int> widths;
    for (int c = 0; c < FModel->columnCount(); ++c) {
        hidden.push_back(isColumnHidden(c));
        widths.push_back(columnWidth(c));
    }
    {
        // The sorter orders the column's keys with each row's old place beside them; the items then
        // take their new texts in place. Moving the item objects themselves cost a
        // persistent-index update for every cell.
        const TDetached detached(this);
        const int rows = FModel->rowCount(), cols = FModel->columnCount();
        std::vector<TSortRow> cells(rows);
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < cols; ++c) {
                const QStandardItem* it = FModel->item(r, c);
                cells[r].texts << (it ? it->text() : QString());
                cells[r].keys << (it ? it->data(kSortKeyRole) : QVariant());
            }
        // The sort key and each row's old place.
        std::vector<std::string> keys;
        TSortAStringGrid sorter;
        sorter.SortType = sortKeys(cells, column, keys);
        TStringMatrix matrix(2, rows);
        for (int r = 0; r < rows; ++r) {
            matrix.SetCells(0, r, keys[size_t(r)]);
            matrix.SetCells(1, r, std::to_string(r));
        }
        sorter.GridToSort = &matrix;
        sorter.StartIndex = 0;
        sorter.EndIndex = rows - 1;
        sorter.SortIndex = 0;
        sorter.SortDirection = FSortDescending ? SortDirType::Descending : SortDirType::Ascending;
        sorter.Sort();
        // Nothing shows the model meanwhile: the view reads it anew when it is attached again.
        const QSignalBlocker quiet(FModel);
        for (int r = 0; r < rows; ++r) {
            const TSortRow& from = cells[std::stoi(matrix.Cells(1, r))];
            for (int c = 0; c < cols; ++c) {
                QStandardItem* it = FModel->item(r, c);
                if (!it && from.texts[c].isEmpty() && !from.keys[c].isValid()) continue;
                if (!it) {
                    it = new QStandardItem;
                    it->setEditable(false);
                    FModel->setItem(r, c, it);
                }
                if (it->text() != from.texts[c]) it->setText(from.texts[c]);
                if (it->data(kSortKeyRole) != from.keys[c]) it->setData(from.keys[c], kSortKeyRole);
            }
        }
    }
    for (int c = 0; c < static_cast<int>(hidden.size()); ++c) {
        setColumnHidden(c, hidden[c]);
        setColumnWidth(c, widths[c]);
    }
    if (!SelectById(SortKeyId)) SelectRow(0);
    emit RowClick();
}

}  // namespace galv
