/*
 * Gives the sorter one view of two kinds of grid: each call goes to the table if there is one,
 * else to the model. Both are held by guarded pointers, so once the grid is destroyed the counts
 * drop to 0 and cell texts are empty. A reorder takes items out and puts the same ones back, so
 * nothing is copied.
 */
#include "storage/gui/qtgridaccess.h"

#include <QMessageBox>
#include <QStandardItemModel>
#include <QTableWidget>

#include "storage/base/codepage.h"

namespace galv {

TQtGridAccess::TQtGridAccess(QTableWidget* table) : FTable(table) {}
TQtGridAccess::TQtGridAccess(QStandardItemModel* model) : FModel(model) {}

bool TQtGridAccess::Exists() const { return FTable || FModel; }

int32_t TQtGridAccess::RowCount() const {
    return FTable ? FTable->rowCount() : FModel ? FModel->rowCount() : 0;
}

int32_t TQtGridAccess::ColCount() const {
    return FTable ? FTable->columnCount() : FModel ? FModel->columnCount() : 0;
}

std::string TQtGridAccess::Cells(int32_t col, int32_t row) const {
    QString text;
    if (FTable) {
        // Qt wants the row first, the sorter gives the column first. A cell without an item reads
        // as empty text.
        if (const QTableWidgetItem* it = FTable->item(row, col)) text = it->text();
    } else if (FModel) {
        if (const QStandardItem* it = FModel->item(row, col)) text = it->text();
    }
    return cp1250::fromUnicode(text);
}

namespace {

// Takes the items of the given cells in the new order, then puts them back at their new places.
template <class Take, class Put>
void Permute(int32_t start, const std::vector<int32_t>& order, int32_t across, Take take, Put put) {
    // A whole line is emptied before anything is put back, since old and new places overlap. The
    // order holds absolute indexes: with start 1 and order {3, 1, 2}, the item from 3 lands at 1,
    // that from 1 at 2 and that from 2 at 3. Empty cells travel as null items.
    for (int32_t a = 0; a < across; ++a) {
        std::vector<decltype(take(0, 0))> items;
        items.reserve(order.size());
        for (int32_t from : order) items.push_back(take(from, a));
        for (size_t k = 0; k < items.size(); ++k) put(start + static_cast<int32_t>(k), a, items[k]);
    }
}

}  // namespace

void TQtGridAccess::ReorderRows(int32_t start, const std::vector<int32_t>& order) {
    if (FTable) {
        const bool sorting = FTable->isSortingEnabled();
        // With sorting on, putting an item into the sort column could move its row at once, and
        // later puts would hit the wrong row.
        FTable->setSortingEnabled(false);
        Permute(start, order, FTable->columnCount(), [&](int r, int c) { return FTable->takeItem(r, c); },
                [&](int r, int c, QTableWidgetItem* it) { FTable->setItem(r, c, it); });
        FTable->setSortingEnabled(sorting);
    } else if (FModel) {
        Permute(start, order, FModel->columnCount(), [&](int r, int c) { return FModel->takeItem(r, c); },
                [&](int r, int c, QStandardItem* it) { FModel->setItem(r, c, it); });
    }
}

void TQtGridAccess::ReorderCols(int32_t start, const std::vector<int32_t>& order) {
    if (FTable) {
        const bool sorting = FTable->isSortingEnabled();
        FTable->setSortingEnabled(false);
        // Here the line that moves is the column, so the lambdas take it first and swap the two
        // for Qt.
        Permute(start, order, FTable->rowCount(), [&](int c, int r) { return FTable->takeItem(r, c); },
                [&](int c, int r, QTableWidgetItem* it) { FTable->setItem(r, c, it); });
        FTable->setSortingEnabled(sorting);
    } else if (FModel) {
        Permute(start, order, FModel->rowCount(), [&](int c, int r) { return FModel->takeItem(r, c); },
                [&](int c, int r, QStandardItem* it) { FModel->setItem(r, c, it); });
    }
}

void InstallSortMessageBoxes(TSortAStringGrid& sorter, QWidget* parent) {
    // Guarded, because the sorter may outlive the parent; the box then opens without one.
    QPointer<QWidget> owner(parent);
    sorter.OnShowMessage = [owner](bool error, const std::string& message) {
        const QString text = QString::fromStdString(message);
        if (error) QMessageBox::critical(owner, QString(), text, QMessageBox::Ok);
        else QMessageBox::warning(owner, QString(), text, QMessageBox::Ok);
    };
}

}  // namespace galv
