#pragma once
// TSortAStringGrid: reorders the rows of a text grid by the cells of one column (or the columns by
// one row), as text, integers-as-numbers or dates, ascending or descending. The grid is reached through
// TStringGridAccess, so the logic runs on a plain text matrix in tests and on a Qt grid in the windows
// (see storage/gui/qtgridaccess.h).
#include <QLocale>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace galv {

// A grid of texts (code page 1250) whose rows and columns can be put into a new order.
class TStringGridAccess {
public:
    virtual ~TStringGridAccess() = default;
    // False once the grid behind this access has been destroyed.
    virtual bool Exists() const { return true; }
    virtual int32_t RowCount() const = 0;
    virtual int32_t ColCount() const = 0;
    virtual std::string Cells(int32_t col, int32_t row) const = 0;
    // Puts the rows (columns) start .. start + order.size() - 1 into the order given: the row that
    // was at order[k] moves to start + k. Other rows (columns) stay.
    virtual void ReorderRows(int32_t start, const std::vector<int32_t>& order) = 0;
    virtual void ReorderCols(int32_t start, const std::vector<int32_t>& order) = 0;
};

// A plain text matrix.
class TStringMatrix : public TStringGridAccess {
public:
    TStringMatrix(int32_t cols = 0, int32_t rows = 0) { SetSize(cols, rows); }
    void SetSize(int32_t cols, int32_t rows);
    void SetCells(int32_t col, int32_t row, std::string text) { FCells.at(row).at(col) = std::move(text); }

    int32_t RowCount() const override { return static_cast<int32_t>(FCells.size()); }
    int32_t ColCount() const override { return FCols; }
    std::string Cells(int32_t col, int32_t row) const override { return FCells.at(row).at(col); }
    void ReorderRows(int32_t start, const std::vector<int32_t>& order) override;
    void ReorderCols(int32_t start, const std::vector<int32_t>& order) override;

private:
    std::vector<std::vector<std::string>> FCells;  // [row][col]
    int32_t FCols = 0;
};

enum class ToSortType { Character, Numeric, Date };
enum class SortDirType { Ascending, Descending };
enum class SortType { Column, Row };

class TSortAStringGrid {
public:
    TStringGridAccess* GridToSort = nullptr;
    int32_t StartIndex = 0;
    int32_t EndIndex = 0;
    int32_t SortIndex = 0;
    ToSortType SortType = ToSortType::Character;
    bool CaseSensitiv = false;
    SortDirType SortDirection = SortDirType::Ascending;
    galv::SortType HowToSort = galv::SortType::Row;
    bool ShowMessageOnError = false;
    // Numbers and dates are read in this locale's conventions (decimal separator, date order).
    QLocale Locale = QLocale::system();
    // Shows a message with ShowMessageOnError: error = true for a failed sort (an error box), false for
    // a warning after a sort that fell back to text order. Without it nothing is shown.
    std::function<void(bool error, const std::string& message)> OnShowMessage;

    // Validates, probes the keys and sorts. False (grid unchanged) for a positive code.
    bool Sort();
    int32_t Code() const { return FCode; }
    std::string Message() const { return MessageText(FCode); }
    static std::string MessageText(int32_t code);

private:
    void SortRange();
    int32_t FCode = 0;
};

// The conversions the sorter probes keys with. Each returns false when the text is not a value.
bool GridStrToInt(std::string_view s, int32_t& value);
bool GridStrToFloat(std::string_view s, const QLocale& locale, double& value);
// A date in the locale's short date order and separator; value is a day number.
bool GridStrToDate(std::string_view s, const QLocale& locale, int64_t& value);

}  // namespace galv
