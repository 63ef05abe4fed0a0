#pragma once
// A grid of the patient window (patients, diagnoses, treatments): a table view over a model that the
// store's grid content fills. The fields of a tab follow the grid's current row however it moves
// (keys, mouse, type-ahead, a sort): RowClick comes once for every change of the current row, and
// for a click on the row that is already current. The window's own selections (a refill, selecting
// a record by id) are quiet; the window runs its row click after them where it needs one.
#include <QTableView>

#include "patients/core/patrecords.h"

class QStandardItemModel;

namespace galv {

class TPatGrid : public QTableView {
    Q_OBJECT
public:
    // idColumn holds the record's id: the sort finds the record again by it.
    TPatGrid(QWidget* parent, const char* name, int idColumn);

    QStandardItemModel* Model() const { return FModel; }
    int IdColumn() const { return FIdColumn; }

    // Replaces the rows (an empty content shows one blank row) and selects the first row, quietly.
    // The sort order is the store's again.
    void Fill(const TPatGridContent& content);
    // The current row; 0 when there is none, as the first row counts as selected.
    int CurrentRow() const;
    // Fills after a record went: the row that was current stays current, or the last one when the
    // list got shorter.
    void FillKeepingRow(const TPatGridContent& content, int row);
    // The number in a cell, -1 when the cell holds none.
    int CellNumber(int row, int col) const;
    // The id of the current row, -1 when it holds none (no record).
    int SelectedId() const { return CellNumber(CurrentRow(), FIdColumn); }
    // The first row holds a record.
    bool HasRecords() const { return CellNumber(0, FIdColumn) >= 0; }
    // Makes a row current, quietly; rows outside the grid are ignored.
    void SelectRow(int row);
    // Makes the row whose cell in col (the id column when -1) holds id current, quietly, searching
    // from the first row. False when there is none.
    bool SelectById(int id, int col = -1);
    // The same, then the row click runs and the grid takes the focus, as when the user clicks the row.
    bool ClickById(int id, int col = -1);

    // Sorts by a column as a header press does: ascending, descending on a second press of the same
    // column. The record that was current stays current and RowClick comes once.
    void SortByColumn(int column);
    // The id of the record that was current when the header was pressed.
    int SortKeyId = -1;

signals:
    void RowClick();

protected:
    // Home and End go to the first and the last row: with whole rows selected, moving along the row
    // would change nothing the user sees.
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    // The view without its model while many items change: each change would reach it on its own.
    class TDetached;
    QStandardItemModel* FModel;
    int FIdColumn;
    int FQuiet = 0;
    bool FMoved = false;  // the current row moved during the mouse press being handled
    int FSortColumn = -1;
    bool FSortDescending = false;
};

}  // namespace galv
