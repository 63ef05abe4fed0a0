/*
 * Sorts a range of rows or columns of a text grid by the cells of one column or row, as text,
 * numbers or dates. Sort checks the settings and tests every key with the conversion functions,
 * falling back to a text sort when one does not convert. SortRange then copies the keys into work
 * rows, sorts those and hands the grid a list of old indexes in their new order, so whole rows or
 * columns move together. FCode carries the outcome: positive when nothing was sorted, negative
 * when the sort was done with a remark.
 */
#include "storage/util/gridsorter.h"

#include <QDate>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>

namespace galv {

// ---------------------------------------------------------------------------------------------
// TStringMatrix

void TStringMatrix::SetSize(int32_t cols, int32_t rows) {
    // Negative sizes count as 0. Cells inside both the old and the new size keep their text, and
    // added ones are empty.
    FCols = std::max(cols, 0);
    FCells.resize(static_cast<size_t>(std::max(rows, 0)));
    for (auto& r : FCells) r.resize(static_cast<size_t>(FCols));
}

// order[k] names the row that lands at start + k: with start 2 and order {4, 2, 3}, row 4 goes to
// 2, row 2 to 3 and row 3 to 4. All rows are moved out before any is put back, so none is
// overwritten. The order must be a permutation of the range, because a row named twice would be
// empty the second time.
void TStringMatrix::ReorderRows(int32_t start, const std::vector<int32_t>& order) {
    std::vector<std::vector<std::string>> scratch;
    scratch.reserve(order.size());
    for (int32_t from : order) scratch.push_back(std::move(FCells.at(from)));
    for (size_t k = 0; k < scratch.size(); ++k) FCells.at(start + k) = std::move(scratch[k]);
}

void TStringMatrix::ReorderCols(int32_t start, const std::vector<int32_t>& order) {
    for (auto& row : FCells) {
        std::vector<std::string> scratch;
        scratch.reserve(order.size());
        for (int32_t from : order) scratch.push_back(std::move(row.at(from)));
        for (size_t k = 0; k < scratch.size(); ++k) row.at(start + k) = std::move(scratch[k]);
    }
}

// ---------------------------------------------------------------------------------------------
// Conversions

bool GridStrToInt(std::string_view s, int32_t& value) {
    // Leading spaces are skipped, but a trailing one makes the text invalid. value is written only
    // on success.
    size_t i = 0;
    while (i < s.size() && s[i] == ' ') ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
    int base = 10;
    if (i < s.size() && s[i] == '$') {
        base = 16;
        ++i;
    } else if (i + 1 < s.size() && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
        base = 16;
        i += 2;
    }
    // A sign or a hex prefix with no digit after it is not a number.
    if (i >= s.size()) return false;
    int64_t v = 0;
    for (; i < s.size(); ++i) {
        const char c = s[i];
        int d;
        if (c >= '0' && c <= '9') d = c - '0';
        else if (base == 16 && c >= 'a' && c <= 'f') d = c - 'a' + 10;
        else if (base == 16 && c >= 'A' && c <= 'F') d = c - 'A' + 10;
        else return false;
        v = v * base + d;
        // Tested after each digit, so the 64-bit sum cannot overflow however long the text is.
        // Decimal lets 2147483648 through here because "-2147483648" is valid; without the minus
        // it fails the range check below.
        if (v > (base == 16 ? 0xFFFFFFFFLL : 2147483648LL)) return false;
    }
    // "$FFFFFFFF" therefore gives -1.
    if (base == 16) v = static_cast<int32_t>(static_cast<uint32_t>(v));  // hex spells the bit pattern
    if (negative) v = -v;
    if (v < INT32_MIN || v > INT32_MAX) return false;
    value = static_cast<int32_t>(v);
    return true;
}

bool GridStrToFloat(std::string_view s, const QLocale& locale, double& value) {
    bool ok = false;
    const QString text = QString::fromLatin1(s.data(), static_cast<qsizetype>(s.size())).trimmed();
    QLocale l = locale;
    // With group separators refused, "1,234" is no number in a locale that groups by comma,
    // instead of reading as 1234.
    l.setNumberOptions(QLocale::RejectGroupSeparator);
    value = l.toDouble(text, &ok);
    return ok && std::isfinite(value);
}

// The result is a Julian day number, so dates compare as plain integers.
bool GridStrToDate(std::string_view s, const QLocale& locale, int64_t& value) {
    // The locale's short format gives the order of day, month and year and the separator; as the
    // platform's conversion does, the year may be left out (this year) or given with two digits.
    const QString fmt = locale.dateFormat(QLocale::ShortFormat);
    std::string order;
    char sep = 0;
    // Each letter counts once, at its first place, and the first other character is the separator:
    // "dd.MM.yyyy" gives "dMy" and '.', "M/d/yy" gives "Mdy" and '/'.
    for (QChar qc : fmt) {
        const char c = static_cast<char>(qc.toLatin1());
        if ((c == 'd' || c == 'M' || c == 'y') && order.find(c) == std::string::npos) order += c;
        else if (!sep && c != 'd' && c != 'M' && c != 'y' && c != ' ' && c != '\'' && c != 0) sep = c;
    }
    if (order.size() != 3) order = "dMy";
    if (!sep) sep = '.';

    std::vector<int> parts;
    std::vector<int> digits;
    size_t i = 0;
    while (i < s.size() && s[i] == ' ') ++i;
    while (i < s.size()) {
        size_t b = i;
        // A field takes at most six digits, which keeps v far from overflow; a seventh digit then
        // fails the separator test below.
        int v = 0;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9' && i - b < 6) v = v * 10 + (s[i++] - '0');
        if (i == b) return false;
        parts.push_back(v);
        digits.push_back(static_cast<int>(i - b));
        while (i < s.size() && s[i] == ' ') ++i;
        if (i >= s.size()) break;
        // Once three fields are read nothing but spaces may follow, so "1.2.2020." is refused
        // although "1.2." is not.
        if (s[i] != sep || parts.size() == 3) return false;
        ++i;
        while (i < s.size() && s[i] == ' ') ++i;
        if (i >= s.size()) break;  // a trailing separator ("1.2.") is allowed
    }
    if (parts.size() < 2) return false;
    int d = 0, m = 0, y = 0;
    const int thisYear = QDate::currentDate().year();
    if (parts.size() == 2) {
        // Day and month in their order, the year left out.
        std::string two;
        for (char c : order)
            if (c != 'y') two += c;
        d = parts[two[0] == 'd' ? 0 : 1];
        m = parts[two[0] == 'M' ? 0 : 1];
        y = thisYear;
    } else {
        for (size_t k = 0; k < 3; ++k) {
            if (order[k] == 'd') d = parts[k];
            else if (order[k] == 'M') m = parts[k];
            else {
                y = parts[k];
                // The count of typed digits decides, not the value, so "0024" stays the year 24.
                // In 2024, "74" gives 2074, while "75" gives 2075, more than 50 years ahead, and
                // becomes 1975. In 2060, "10" gives 2010, which is 50 years back, and becomes
                // 2110.
                if (digits[k] <= 2) {
                    // Two-digit years fall within 50 years of this year.
                    const int century = thisYear / 100 * 100;
                    y += century;
                    if (y > thisYear + 50) y -= 100;
                    else if (y <= thisYear - 50) y += 100;
                }
            }
        }
    }
    const QDate date(y, m, d);
    // Days that do not exist, such as 31 February, end here; so does 29 February without a year
    // when this year is not a leap year.
    if (!date.isValid()) return false;
    value = date.toJulianDay();
    return true;
}

// ---------------------------------------------------------------------------------------------
// TSortAStringGrid

std::string TSortAStringGrid::MessageText(int32_t code) {
    switch (code) {
        case -4: return "Case Sensitivity ignored for Date Sort.";
        case -3: return "Case Sensitivity ignored for Numeical Sort.";
        case -2: return "Column/Row contains non-date values for date sort. Sorted as Character.";
        case -1: return "Column/Row contains non-numerical values for numeric sort. Sorted as Character.";
        case 0: return "Ok";
        case 1: return "No StringGrid given";
        case 2: return "StartIndex is greater or equal to EndIndex";
        case 3: return "StartIndex is less then 0";
        case 4: return "StartIndex is greater then number of rows/columns in StringGrid";
        case 5: return "EndIndex is greater then number of rows/columns in StringGrid";
        case 6: return "Sort Index is less then 0";
        case 7: return "Sort Index is greater then number of rows/columns in StringGrid";
        default: return {};
    }
}

bool TSortAStringGrid::Sort() {
    FCode = 0;
    const bool byRows = HowToSort == galv::SortType::Row;
    TStringGridAccess* grid = GridToSort && GridToSort->Exists() ? GridToSort : nullptr;
    if (!grid) {
        FCode = 1;
    } else {
        const int32_t sortedCount = byRows ? grid->RowCount() : grid->ColCount();
        const int32_t otherCount = byRows ? grid->ColCount() : grid->RowCount();
        // The first failing test sets the code. A range of one row already counts as an error (2),
        // and the later tests can rely on StartIndex being below EndIndex.
        if (StartIndex >= EndIndex) FCode = 2;
        else if (StartIndex < 0) FCode = 3;
        else if (StartIndex > sortedCount - 1) FCode = 4;
        else if (EndIndex > sortedCount - 1) FCode = 5;
        else if (SortIndex < 0) FCode = 6;
        else if (SortIndex > otherCount - 1) FCode = 7;
    }
    if (FCode > 0) {
        if (ShowMessageOnError && OnShowMessage) OnShowMessage(true, Message());
        return false;
    }

    auto key = [&](int32_t k) { return byRows ? grid->Cells(SortIndex, k) : grid->Cells(k, SortIndex); };
    if (SortType == ToSortType::Numeric) {
        for (int32_t k = StartIndex; k <= EndIndex; ++k) {
            int32_t v;
            if (!GridStrToInt(key(k), v)) {
                FCode = -1;
                // The setting itself changes, not a local copy, so SortRange compares as text and
                // a later Sort does too until SortType is set again.
                SortType = ToSortType::Character;
            } else if (CaseSensitiv) {
                FCode = -3;
            }
        }
    } else if (SortType == ToSortType::Date) {
        // Set before the loop so that a cell that is no date can replace this remark with -2.
        if (CaseSensitiv) FCode = -4;
        for (int32_t k = StartIndex; k <= EndIndex; ++k) {
            int64_t v;
            if (!GridStrToDate(key(k), Locale, v)) {
                FCode = -2;
                SortType = ToSortType::Character;
            }
        }
    }

    SortRange();
    if (ShowMessageOnError && FCode < 0 && OnShowMessage) OnShowMessage(false, Message());
    return true;
}

namespace {

// One key with the place it came from. Conversion happens once per row here, not in every
// comparison; only the field for the chosen sort type is filled beside the key.
struct WorkRow {
    int32_t index;  // row (column) before sorting; full width, so grids of any size sort
    std::string key;
    double number = 0;
    int64_t day = 0;
};

int CompareBytes(const std::string& a, const std::string& b) {
    const size_t n = std::min(a.size(), b.size());
    const int c = n ? std::memcmp(a.data(), b.data(), n) : 0;  // memcmp compares as unsigned bytes
    if (c != 0) return c;
    // When one text begins with the other, the shorter comes first: "ab" before "abc".
    return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

// Swaps neighbours until a pass changes nothing. less must be strict: if it held for equal keys,
// they would be swapped forever.
template <class Less>
void SmallPass(std::vector<WorkRow>& w, int32_t first, int32_t last, Less less) {
    for (bool swapped = true; swapped;) {
        swapped = false;
        for (int32_t k = first; k < last; ++k)
            if (less(w[k + 1], w[k])) {
                std::swap(w[k], w[k + 1]);
                swapped = true;
            }
    }
}

// Quicksort with Hoare partitioning around the middle row. The two parts are independent, so the
// smaller one recurses and the larger one loops: same result, shallow stack.
template <class Less>
void QuickSort(std::vector<WorkRow>& w, int32_t first, int32_t last, Less less, bool smallPass) {
    while (first < last) {
        if (smallPass && last - first + 1 <= 5) {
            SmallPass(w, first, last, less);
            return;
        }
        // A copy, because the swaps below may move the middle row while it is still being compared
        // against.
        const WorkRow pivot = w[first + (last - first) / 2];
        int32_t i = first, j = last;
        do {
            while (less(w[i], pivot)) ++i;
            while (less(pivot, w[j])) --j;
            // Rows equal to the pivot stop both scans and are swapped too. This keeps the scans
            // inside the range, but equal keys may change their order. For 3, 1, 2 the pivot is 1:
            // 3 and 1 change places, i becomes 1 and j 0, and only 3, 2 remain to be sorted.
            if (i <= j) {
                std::swap(w[i], w[j]);
                ++i;
                --j;
            }
        } while (i <= j);
        if (j - first < last - i) {
            if (first < j) QuickSort(w, first, j, less, smallPass);
            first = i;
        } else {
            if (i < last) QuickSort(w, i, last, less, smallPass);
            last = j;
        }
    }
}

}  // namespace

// The grid is only read until the final reorder call, so a key that throws during conversion
// leaves it as it was.
void TSortAStringGrid::SortRange() {
    TStringGridAccess* grid = GridToSort;
    const bool byRows = HowToSort == galv::SortType::Row;
    std::vector<WorkRow> w;
    w.reserve(static_cast<size_t>(EndIndex - StartIndex + 1));
    for (int32_t k = StartIndex; k <= EndIndex; ++k) {
        WorkRow r{k, byRows ? grid->Cells(SortIndex, k) : grid->Cells(k, SortIndex)};
        switch (SortType) {
            case ToSortType::Character:
                // Only the key copy is folded, and only a to z; other letters still compare by
                // their byte values.
                if (!CaseSensitiv)
                    for (char& c : r.key)
                        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
                break;
            case ToSortType::Numeric: {
                int32_t v;
                if (GridStrToInt(r.key, v)) r.number = v;
                else if (!GridStrToFloat(r.key, Locale, r.number))
                    throw std::invalid_argument("'" + r.key + "' is not a valid floating point value");
                break;
            }
            case ToSortType::Date:
                if (!GridStrToDate(r.key, Locale, r.day))
                    throw std::invalid_argument("'" + r.key + "' is not a valid date");
                break;
        }
        w.push_back(std::move(r));
    }
    const int32_t last = static_cast<int32_t>(w.size()) - 1;
    switch (SortType) {
        case ToSortType::Character:
            QuickSort(w, 0, last, [](const WorkRow& a, const WorkRow& b) { return CompareBytes(a.key, b.key) < 0; }, true);
            break;
        case ToSortType::Numeric:
            QuickSort(w, 0, last, [](const WorkRow& a, const WorkRow& b) { return a.number < b.number; }, false);
            break;
        case ToSortType::Date:
            QuickSort(w, 0, last, [](const WorkRow& a, const WorkRow& b) { return a.day < b.day; }, false);
            break;
    }
    std::vector<int32_t> order;
    order.reserve(w.size());
    for (const auto& r : w) order.push_back(r.index);
    // Descending is the ascending result reversed, so rows with equal keys are turned round as
    // well.
    if (SortDirection == SortDirType::Descending) std::reverse(order.begin(), order.end());
    if (byRows) grid->ReorderRows(StartIndex, order);
    else grid->ReorderCols(StartIndex, order);
}

}  // namespace galv
