#pragma once
// Lets TSortAStringGrid reorder a QTableWidget or a QStandardItemModel: the cells' texts are the keys
// (in code page 1250, as the sorter compares bytes) and whole items move, so data and formats stay
// with their row.
#include <QPointer>

#include "storage/util/gridsorter.h"

class QTableWidget;
class QStandardItemModel;
class QWidget;

namespace galv {

class TQtGridAccess : public TStringGridAccess {
public:
    explicit TQtGridAccess(QTableWidget* table);
    explicit TQtGridAccess(QStandardItemModel* model);

    // The grid was destroyed: the sorter then reports "No StringGrid given".
    bool Exists() const override;
    int32_t RowCount() const override;
    int32_t ColCount() const override;
    std::string Cells(int32_t col, int32_t row) const override;
    void ReorderRows(int32_t start, const std::vector<int32_t>& order) override;
    void ReorderCols(int32_t start, const std::vector<int32_t>& order) override;

private:
    QPointer<QTableWidget> FTable;
    QPointer<QStandardItemModel> FModel;
};

// Shows the sorter's messages in message boxes over parent (error box for a failed sort, warning
// after a fallback to text order), when ShowMessageOnError is set.
void InstallSortMessageBoxes(TSortAStringGrid& sorter, QWidget* parent);

}  // namespace galv
