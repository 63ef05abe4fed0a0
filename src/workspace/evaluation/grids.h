#pragma once
// What the result, analysis and family grids show after an evaluation, as plain content that a table
// model displays (and export and printing read): texts, cell objects, fonts, spans and column sizes.
#include <QString>
#include <array>
#include <cstdint>
#include <vector>

#include "workspace/evaluation/evaluation.h"

namespace galv {

struct TGridCell {
    QString Text;
    int32_t Object = -1;  // remedy number or family id; -1 none
    bool Bold = false;
    bool Centred = false;
    QString FontName;  // empty: the grid's font
    int FontSize = 0;  // points; 0: the grid's size
    bool Progress = false;  // a bar from 0 to 100 whose value and text are ProgressValue
    int ProgressValue = 0;
};

struct TGridColumn {
    int Width = 75;
    bool AutoSize = false;  // sized to its content, then clamped to MinWidth ... MaxWidth (0: no bound)
    int MinWidth = 0;
    int MaxWidth = 0;
};

struct TGridSpan {
    int Row = 0, Col = 0, RowSpan = 1, ColSpan = 1;
};

// Cells are kept once per distinct content: every position holds the index of its cell in Rich
// (0 is the empty cell), so a rubric-by-remedy grid of a large desktop stays small and quick to build.
struct TGridContent {
    int RowCount = 0;
    int ColCount = 0;
    int FixedRows = 1;
    int FixedCols = 0;
    int FooterRows = 0;
    std::vector<TGridColumn> Columns;
    std::vector<TGridSpan> Spans;
    std::vector<TGridCell> Rich{TGridCell{}};
    std::vector<uint32_t> Slot;  // row-major
    int SortColumn = -1;
    bool SortDescending = true;

    void Resize(int rows, int cols);
    const TGridCell& Cell(int row, int col) const { return Rich[Slot[static_cast<size_t>(row) * ColCount + col]]; }
    // A cell of its own at that position, created empty when the position had none.
    TGridCell& Edit(int row, int col);
    // Points the position at an existing cell (one that is not edited afterwards).
    void Share(int row, int col, uint32_t cell) { Slot[static_cast<size_t>(row) * ColCount + col] = cell; }
    uint32_t AddCell(TGridCell cell) {
        Rich.push_back(std::move(cell));
        return static_cast<uint32_t>(Rich.size() - 1);
    }
    bool Valid(int row, int col) const { return row >= 0 && row < RowCount && col >= 0 && col < ColCount; }
};

// Score text: fixed point with one decimal in the given decimal separator (precision 10 digits;
// larger values in the general format).
QString FormatScore(double score, const QString& decimalPoint);
// 100 x score / top rounded to the nearest integer (halves to even); 0 when top is 0.
int PercentOfTop(double score, double top);

// The result grid with header only ("Názov", "Hodnota", "Percento"), rowCount rows in all.
TGridContent ClearedResultGrid(int rowCount = 2);
// The result grid when no remedy survived: the message in the first data row, spanning it.
TGridContent NoRemedyResultGrid();
// The ranking, best first (FRemedyScores read from its end).
TGridContent ResultGridContent(const TEvaluation& ev, const TEvalCatalogue& catalogue, const QString& decimalPoint);

// An empty analysis grid (header row only).
TGridContent ClearedAnalysisGrid();
// Rubrics down (FRubricOrder; negative filters left out), remedies across, grades in the cells, score
// and percentage in two footer rows. The desktop must be the one evaluated.
TGridContent AnalysisGridContent(const TEvaluation& ev, const TEvalDesktop& desktop, const TEvalCatalogue& catalogue,
                                 const QString& decimalPoint);

// Grade colours: GradeColor[1] ... GradeColor[4] (Windows colour values). kWindowColor: no colour of its own.
constexpr int kWindowColor = -1;
int AnalysisCellColor(const TGridContent& grid, int row, int col, const std::array<int, 5>& gradeColor);

// Hints: the remedy's full name on a remedy cell, the rubric name in column 0 of the analysis grid,
// a message in column 0 of the result grid (a row without a remedy) its own text.
QString ResultGridHint(const TGridContent& grid, int row, int col, const TEvalCatalogue& catalogue);
QString AnalysisGridHint(const TGridContent& grid, int row, int col, const TEvalCatalogue& catalogue);
// Remedy number of the cell that opens the remedy popup or the materia medica, -1 when none.
int32_t ResultGridRemedy(const TGridContent& grid, int row);
int32_t AnalysisGridRemedy(const TGridContent& grid, int row, int col);

// The family grid: "Skupina", "Hodnota", "Percento"; at least one data row.
TGridContent FamilyGridContent(const std::vector<TRepFamRec>& families, const QString& decimalPoint);

// Bar colour of the progress cells ($AEFFFF) and the hint colour.
constexpr int kBarColor = 0xAEFFFF;

}  // namespace galv
