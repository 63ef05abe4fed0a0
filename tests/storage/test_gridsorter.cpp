/*
 * Checks TSortAStringGrid, which sorts rows or columns of a grid in place by the keys in one
 * column or row. A sorter gets a grid, an inclusive index range, the index of the key line and a
 * key type; Sort then does the work and Code tells the outcome. Code 0 is success, a positive code
 * means the sort was refused, and a negative one is a warning after which it still ran. Grid and
 * Sorter build the usual setup, with the title row outside the range, and the tests read the order
 * back from the cells.
 */
#include "storage/util/gridsorter.h"

#include <gtest/gtest.h>

using namespace galv;

namespace {

// A grid of one key column and one column with the original row number; row 0 is the title row.
TStringMatrix Grid(const std::vector<std::string>& keys) {
    // The size and the cell calls take the column first, then the row. One extra row holds the
    // title.
    TStringMatrix g(2, static_cast<int32_t>(keys.size()) + 1);
    g.SetCells(0, 0, "title");
    g.SetCells(1, 0, "#");
    for (size_t i = 0; i < keys.size(); ++i) {
        g.SetCells(0, static_cast<int32_t>(i + 1), keys[i]);
        // The number equals the row the key starts in, so a sorted row still tells where it came
        // from.
        g.SetCells(1, static_cast<int32_t>(i + 1), std::to_string(i + 1));
    }
    return g;
}

std::vector<std::string> Column(const TStringMatrix& g, int col) {
    std::vector<std::string> out;
    for (int r = 0; r < g.RowCount(); ++r) out.push_back(g.Cells(col, r));
    return out;
}

TSortAStringGrid Sorter(TStringMatrix& g) {
    TSortAStringGrid s;
    // The sorter keeps only a pointer, so the grid must outlive it and stay where it is.
    s.GridToSort = &g;
    s.StartIndex = 1;
    s.EndIndex = g.RowCount() - 1;
    // Fixes the day.month.year form of the date keys, whatever locale the machine uses.
    s.Locale = QLocale(QLocale::Slovak, QLocale::Slovakia);
    return s;
}

}  // namespace

// The grid has rows 0 to 3 and columns 0 to 1. A range needs at least two rows, so 2 to 2 is
// refused like 3 to 1. For 4 to 5 both ends are outside, and code 4 shows that the start is judged
// before the end.
TEST(GridSorter, ValidationCodesLeaveTheGridUnchanged) {
    struct Case {
        int start, end, sortIndex;
        bool grid;
        int code;
    } cases[] = {
        {1, 3, 0, false, 1}, {2, 2, 0, true, 2}, {3, 1, 0, true, 2}, {-1, 2, 0, true, 3},
        {4, 5, 0, true, 4},  {1, 4, 0, true, 5}, {1, 3, -1, true, 6}, {1, 3, 2, true, 7},
    };
    for (const auto& c : cases) {
        TStringMatrix g = Grid({"c", "a", "b"});
        TSortAStringGrid s = Sorter(g);
        if (!c.grid) s.GridToSort = nullptr;
        s.StartIndex = c.start;
        s.EndIndex = c.end;
        s.SortIndex = c.sortIndex;
        s.ShowMessageOnError = true;
        std::vector<std::pair<bool, std::string>> shown;
        // The flag is true for an error and false for a warning.
        s.OnShowMessage = [&](bool error, const std::string& m) { shown.emplace_back(error, m); };
        EXPECT_FALSE(s.Sort());
        EXPECT_EQ(s.Code(), c.code);
        EXPECT_EQ(Column(g, 0), (std::vector<std::string>{"title", "c", "a", "b"}));
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_TRUE(shown[0].first);
        EXPECT_EQ(shown[0].second, TSortAStringGrid::MessageText(c.code));
    }
    EXPECT_EQ(TSortAStringGrid::MessageText(3), "StartIndex is less then 0");
    EXPECT_EQ(TSortAStringGrid::MessageText(-3), "Case Sensitivity ignored for Numeical Sort.");
}

TEST(GridSorter, CharacterOrder) {
    struct Case {
        std::vector<std::string> keys;
        bool caseSensitive;
        SortDirType dir;
        std::vector<std::string> sorted;
    } cases[] = {
        {{"b", "A", "a"}, true, SortDirType::Ascending, {"A", "a", "b"}},
        {{"c", "a", "b"}, false, SortDirType::Descending, {"c", "b", "a"}},
        // Only a-z are upper-cased: Ž (0x8E) and z keep their code page values, above Z (0x5A).
        {{"\x8E", "z", "Z", "y"}, false, SortDirType::Ascending, {"y", "z", "Z", "\x8E"}},
        {{"ab", "a", "", "abc"}, true, SortDirType::Ascending, {"", "a", "ab", "abc"}},
        {{"\xE1", "b", "\x80"}, true, SortDirType::Ascending, {"b", "\x80", "\xE1"}},  // unsigned bytes
    };
    for (const auto& c : cases) {
        TStringMatrix g = Grid(c.keys);
        TSortAStringGrid s = Sorter(g);
        s.CaseSensitiv = c.caseSensitive;
        s.SortDirection = c.dir;
        EXPECT_TRUE(s.Sort());
        EXPECT_EQ(s.Code(), 0);
        auto col = Column(g, 0);
        // Drops the title, which the expected lists do not contain.
        col.erase(col.begin());
        // The first key picks out the one case that contains a tie, whose two middle places are
        // not compared.
        if (!c.caseSensitive && c.keys[0] == "\x8E") {
            // z and Z compare equal when case is ignored; only their place among the others is fixed.
            EXPECT_EQ(col[0], "y");
            EXPECT_EQ(col[3], "\x8E");
        } else {
            EXPECT_EQ(col, c.sorted);
        }
    }
}

TEST(GridSorter, RowsMoveWholeWithTheirKeys) {
    // Keys with many ties: each row carries its number, so the final order shows the algorithm.
    std::vector<std::string> keys;
    // Since 7 leaves remainder 1 when divided by 3, the keys run a, b, c, a, b, c and so on: 14 of
    // "a" and 13 each of the others.
    for (int i = 0; i < 40; ++i) keys.push_back(std::string(1, static_cast<char>('a' + (i * 7) % 3)));
    TStringMatrix g = Grid(keys);
    TSortAStringGrid s = Sorter(g);
    ASSERT_TRUE(s.Sort());
    for (int r = 1; r < g.RowCount(); ++r) {
        // The number is 1-based and the vector 0-based, hence was - 1 below. Only the key order is
        // asserted; rows with equal keys may come in any order.
        const int was = std::stoi(g.Cells(1, r));
        EXPECT_EQ(g.Cells(0, r), keys[was - 1]) << "row moved whole";
        if (r > 1) { EXPECT_LE(g.Cells(0, r - 1), g.Cells(0, r)); }
    }
    EXPECT_EQ(g.Cells(0, 0), "title");
}

// One key that does not convert turns the whole sort into a character sort: with "1.5" among
// integers, "10" comes before "9". Ignored case sensitivity gives -3 for numbers and -4 for dates.
// If a key fails as well, numbers still report -3, while dates report -2, as with 31.2.2020, which
// is no calendar day.
TEST(GridSorter, NumericAndDateKeysAndTheirFallbacks) {
    struct Case {
        ToSortType type;
        std::vector<std::string> keys;
        bool caseSensitive;
        int code;
        // The fallback is written back to SortType, so the sorter stays in character mode
        // afterwards.
        ToSortType after;
        std::vector<std::string> sorted;
    } cases[] = {
        {ToSortType::Numeric, {"10", "9", "-3", " 100"}, false, 0, ToSortType::Numeric, {"-3", "9", "10", " 100"}},
        {ToSortType::Numeric, {"10", "9", "1.5"}, false, -1, ToSortType::Character, {"1.5", "10", "9"}},
        {ToSortType::Numeric, {"x", "10", "9"}, true, -3, ToSortType::Character, {"10", "9", "x"}},
        {ToSortType::Numeric, {"10", "9"}, true, -3, ToSortType::Numeric, {"9", "10"}},
        {ToSortType::Date, {"3.1.2020", "12.12.2019", "1.2.2020"}, false, 0, ToSortType::Date,
         {"12.12.2019", "3.1.2020", "1.2.2020"}},
        {ToSortType::Date, {"3.1.2020", "1.2.2020"}, true, -4, ToSortType::Date, {"3.1.2020", "1.2.2020"}},
        {ToSortType::Date, {"3.1.2020", "31.2.2020", "1.2.2020"}, true, -2, ToSortType::Character,
         {"1.2.2020", "3.1.2020", "31.2.2020"}},
    };
    for (const auto& c : cases) {
        TStringMatrix g = Grid(c.keys);
        TSortAStringGrid s = Sorter(g);
        s.SortType = c.type;
        s.CaseSensitiv = c.caseSensitive;
        int warnings = 0;
        s.ShowMessageOnError = true;
        // An error adds 100, so it cannot be mistaken for the single expected warning.
        s.OnShowMessage = [&](bool error, const std::string&) { warnings += error ? 100 : 1; };
        EXPECT_TRUE(s.Sort());
        EXPECT_EQ(s.Code(), c.code) << c.keys[0];
        EXPECT_EQ(s.SortType, c.after);
        EXPECT_EQ(warnings, c.code < 0 ? 1 : 0);
        auto col = Column(g, 0);
        col.erase(col.begin());
        EXPECT_EQ(col, c.sorted) << c.keys[0];
    }
}

TEST(GridSorter, ColumnsByRowAndRangeOutsideUntouched) {
    TStringMatrix g(5, 2);
    const char* keys[] = {"keep", "d", "b", "c", "keep2"};
    for (int c = 0; c < 5; ++c) {
        g.SetCells(c, 0, keys[c]);
        g.SetCells(c, 1, std::to_string(c));
    }
    TSortAStringGrid s;
    s.GridToSort = &g;
    // In column mode the indexes swap roles: the range counts columns and SortIndex names the row
    // with the keys.
    s.HowToSort = SortType::Column;
    s.StartIndex = 1;
    s.EndIndex = 3;
    s.SortIndex = 0;
    ASSERT_TRUE(s.Sort());
    std::vector<std::string> row0, row1;
    for (int c = 0; c < 5; ++c) row0.push_back(g.Cells(c, 0)), row1.push_back(g.Cells(c, 1));
    EXPECT_EQ(row0, (std::vector<std::string>{"keep", "b", "c", "d", "keep2"}));
    // Row 1 shows that whole columns moved: "b" came from column 2, "c" from 3 and "d" from 1.
    EXPECT_EQ(row1, (std::vector<std::string>{"0", "2", "3", "1", "4"}));
}

TEST(GridSorter, GridsBeyondSixteenBitIndexesSort) {
    std::vector<std::string> keys;
    // 70000 keys exceed the 65535 of an unsigned 16-bit index. They start in descending order, so
    // nearly every row has to move.
    for (int i = 70000; i > 0; --i) keys.push_back(std::to_string(i));
    TStringMatrix g = Grid(keys);
    TSortAStringGrid s = Sorter(g);
    s.SortType = ToSortType::Numeric;
    ASSERT_TRUE(s.Sort());
    // ASSERT stops at the first wrong row instead of reporting thousands.
    for (int r = 1; r < g.RowCount(); ++r) ASSERT_EQ(g.Cells(0, r), std::to_string(r));
}
