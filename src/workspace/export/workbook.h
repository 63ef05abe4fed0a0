#pragma once
// A one-sheet workbook as the grid exports build it: cells with a number or a text, a font, an
// alignment and an optional background, column widths and merged ranges. The .xls and HTML writers
// both read it, so the two files always show the same thing.
#include <QString>
#include <cstdint>
#include <vector>

namespace galv {

enum class TSheetAlign : uint8_t { Left, Centre, Right };

struct TSheetFont {
    QString Name;
    int Size = 10;  // points
    bool Bold = false;
    bool Italic = false;
    bool operator==(const TSheetFont&) const = default;
};

struct TSheetCell {
    bool Used = false;  // false: nothing written at this position
    bool IsNumber = false;
    double Number = 0;
    QString Text;  // also for numbers: the text they were read from
    TSheetFont Font;
    TSheetAlign Align = TSheetAlign::Left;
    int Background = -1;  // Windows colour value (0x00BBGGRR); -1 none
};

struct TSheetMerge {
    int Row = 0, Col = 0, LastRow = 0, LastCol = 0;
};

struct TWorkbook {
    int RowCount = 0;
    int ColCount = 0;
    std::vector<TSheetCell> Cells;    // row-major
    std::vector<double> ColumnWidths;  // in characters of the default font (Excel's unit)
    std::vector<TSheetMerge> Merges;
    QString SheetName;

    void Resize(int rows, int cols) {
        RowCount = rows;
        ColCount = cols;
        Cells.assign(static_cast<size_t>(rows) * cols, TSheetCell{});
        ColumnWidths.assign(static_cast<size_t>(cols), 8.43);
    }
    TSheetCell& At(int row, int col) { return Cells[static_cast<size_t>(row) * ColCount + col]; }
    const TSheetCell& At(int row, int col) const { return Cells[static_cast<size_t>(row) * ColCount + col]; }
};

}  // namespace galv
