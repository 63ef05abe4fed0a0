#pragma once
// The result, analysis and family grids of the main window: a table model over the grids' content
// (texts, fonts, alignment, grade colours, hints, progress bars), a delegate that draws the bars, and
// one view for each grid with what its mouse and keys do, reported as signals.
#include <QAbstractTableModel>
#include <QFont>
#include <QStyledItemDelegate>
#include <QTableView>
#include <array>
#include <functional>
#include <vector>

#include "workspace/evaluation/grids.h"

class QAction;
class QMenu;

namespace galv {

// A Windows colour value (0x00BBGGRR) as a colour.
QColor WinColor(int bgr);

// Roles beyond Qt's: the cell object (remedy number or family id, -1 none) and the value of a
// progress-bar cell (invalid for other cells).
enum TGridRole { GridObjectRole = Qt::UserRole + 1, GridProgressRole };

// Row 0 of the content is the horizontal header; content row r is model row r - 1. The rows between
// the header and the footer rows can be reordered by sort(); the footer rows stay last.
class TGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // Hint (tooltip) and background colour of a content cell; the colour kWindowColor means none.
    using THintFunction = std::function<QString(const TGridContent&, int row, int col)>;
    using TColorFunction = std::function<int(const TGridContent&, int row, int col)>;

    explicit TGridModel(QObject* parent = nullptr);

    void SetContent(TGridContent content);
    const TGridContent& Content() const { return FContent; }
    void SetHintFunction(THintFunction f) { FHint = std::move(f); }
    void SetColorFunction(TColorFunction f) { FColor = std::move(f); }
    // The grid's own font; cells with a font name or size of their own and bold cells derive from it.
    void SetBaseFont(const QFont& font);
    QFont CellFont(const TGridCell& cell) const;
    const QFont& BaseFont() const { return FBaseFont; }

    // Content row shown at a model row (-1 when out of range), and the model row of a content row.
    int ContentRow(int modelRow) const;
    int ModelRow(int contentRow) const;
    int FirstFooterRow() const { return FContent.RowCount - FContent.FooterRows; }  // content row

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    // Column 0 alphabetic without regard to case, the other columns by number; equal keys keep
    // their order. Only the rows between the header and the footer rows move.
    void sort(int column, Qt::SortOrder order) override;

private:
    QVariant cellData(int row, int col, int role) const;

    TGridContent FContent;
    std::vector<int> FRowOrder;  // content row by model row
    THintFunction FHint;
    TColorFunction FColor;
    QFont FBaseFont;
};

// Draws progress-bar cells: a bar from 0 to 100 in kBarColor on the window colour, the value as text.
class TProgressBarDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

// What the three grids share: the model, the font and row height of the grids, spans and column
// widths from the content, hints in the hint colour.
class TGridView : public QTableView {
    Q_OBJECT
public:
    explicit TGridView(QWidget* parent = nullptr);

    TGridModel* GridModel() const { return FModel; }
    const TGridContent& Content() const { return FModel->Content(); }
    // Shows new content: spans, column widths (auto-sized ones measured and bounded), the sort
    // indicator, the first data cell current and scrolled into view.
    virtual void SetContent(TGridContent content);
    // Content row and column of a model index (-1, -1 when invalid).
    int ContentRowOf(const QModelIndex& index) const;
    // The width an auto-sized column gets: its widest text (header included) plus the cell margins,
    // then bounded by the column's MinWidth and MaxWidth.
    int AutoColumnWidth(int col) const;

signals:
    // A click, leaving the grid or scrolling: a balloon shown for the grids should go.
    void HideBalloonRequested();

protected:
    void focusOutEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    virtual void ApplyLayout();

    TGridModel* FModel;
};

// ReportGrid: remedy (bold for polychrests), score, percentage bar. Header clicks sort.
class TResultGridView : public TGridView {
    Q_OBJECT
public:
    explicit TResultGridView(QWidget* parent = nullptr);
    // Full remedy names for the hints; not owned, may be null.
    void SetCatalogue(const TEvalCatalogue* catalogue) { FCatalogue = catalogue; }
    // ClearReportGrid: the header only, the row count kept.
    void Clear();
    // The first data cell is empty (no evaluation shown).
    bool IsEmpty() const;

signals:
    // Right button on a row with a remedy (any column).
    void RemedyPopupRequested(int remId, const QPoint& globalPos);
    // Double click on a remedy in column 0.
    void RemedyActivated(int remId);

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    // A message spanning a row wraps, its row as tall as its lines.
    void ApplyLayout() override;

private:
    const TEvalCatalogue* FCatalogue = nullptr;
    std::vector<int> FTallRows;  // rows made taller for a message
};

// AnalysisGrid: rubric and weight columns frozen on the left, score and percentage rows frozen at
// the bottom, remedies across with grade colours. Overlay views over the main one show the frozen
// parts; all share the model and the selection.
class TAnalysisGridView : public TGridView {
    Q_OBJECT
public:
    explicit TAnalysisGridView(QWidget* parent = nullptr);
    void SetCatalogue(const TEvalCatalogue* catalogue) { FCatalogue = catalogue; }
    // Grade1Color ... Grade4Color as entries 1 ... 4 (Windows colour values).
    void SetGradeColors(const std::array<int, 5>& colors);
    void SetContent(TGridContent content) override;
    // The overlay views: frozen columns, footer rows, and their corner.
    QTableView* FrozenColumnsView() const { return FLeft; }
    QTableView* FooterView() const { return FBottom; }
    QTableView* CornerView() const { return FCorner; }

signals:
    // Right button on a remedy column's header.
    void RemedyPopupRequested(int remId, const QPoint& globalPos);
    // Double click on a remedy column's header.
    void RemedyActivated(int remId);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void updateGeometries() override;
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
    void ApplyLayout() override;

private:
    QTableView* MakeOverlay();
    void UpdateOverlayGeometry();
    int FrozenWidth() const;
    int FooterHeight() const;
    void HeaderMenu(const QPoint& pos);
    void HeaderDoubleClicked(int section);

    const TEvalCatalogue* FCatalogue = nullptr;
    std::array<int, 5> FGradeColors{};
    QTableView* FLeft = nullptr;
    QTableView* FBottom = nullptr;
    QTableView* FCorner = nullptr;
};

// FamGrid: family with its remedy count, value, percentage bar. Header clicks sort; the popup menu
// offers "Zobraziť skupinu..." and "Zobraziť lieky..." (F1).
class TFamilyGridView : public TGridView {
    Q_OBJECT
public:
    explicit TFamilyGridView(QWidget* parent = nullptr);

    QMenu* FamGridPopupMenu;
    QAction* GotoFamMenuItem;
    QAction* ShowRemFamMenuItem;

    // Family id and list index (position in the evaluation's family list, which the content rows
    // follow) of the family shown at a model row; -1 when the row holds none.
    int FamilyAt(int modelRow) const;
    int FamilyIndexAt(int modelRow) const;

signals:
    // Double click, Enter or "Zobraziť skupinu...": the family window should show this family.
    void GotoFamilyRequested(int famId);
    // F1 or "Zobraziť lieky...": the remedies of the family at that list index in a balloon whose
    // point is globalAnchor (20 pixels into the row, half a row below it).
    void ShowFamilyRemediesRequested(int familyIndex, const QPoint& globalAnchor);

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void ShowRemediesOfRow(int modelRow);
    int FMenuFamily = -1;
    int FMenuRow = -1;
};

}  // namespace galv
