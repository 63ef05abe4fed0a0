// A remedy put into the negative filter leaves the result and analysis grids at once.
#include <gtest/gtest.h>

#include <QStringList>

#include "workspace/core/remedygrids.h"

using namespace galv;

namespace {

// Header row, one row per remedy (its number in column 0), as the result grid is laid out.
TGridContent ResultGrid(const std::vector<int>& remIds) {
    TGridContent g;
    g.Resize(static_cast<int>(remIds.size()) + 1, 3);
    g.Edit(0, 0).Text = QStringLiteral("Názov");
    for (size_t i = 0; i < remIds.size(); ++i) {
        TGridCell& c = g.Edit(static_cast<int>(i) + 1, 0);
        c.Text = QStringLiteral("R%1").arg(remIds[i]);
        c.Object = remIds[i];
        g.Edit(static_cast<int>(i) + 1, 1).Text = QString::number(remIds[i] * 10);
    }
    return g;
}

QStringList Column(const TGridContent& g, int col) {
    QStringList out;
    for (int r = 0; r < g.RowCount; ++r) out << g.Cell(r, col).Text;
    return out;
}

}  // namespace

TEST(RemedyGrids, TheRemedysResultRowGoes) {
    struct Case {
        std::vector<int> remIds;
        int remove;
        bool removed;
        QStringList names, scores;
    };
    const Case cases[] = {
        {{3, 7, 9}, 7, true, {"Názov", "R3", "R9"}, {"", "30", "90"}},
        {{3, 7, 9}, 4, false, {"Názov", "R3", "R7", "R9"}, {"", "30", "70", "90"}},
        {{7}, 7, true, {"Názov", ""}, {"", ""}},  // an empty data row stays
    };
    for (const Case& c : cases) {
        TGridContent g = ResultGrid(c.remIds);
        EXPECT_EQ(RemoveRemedyRow(g, c.remove), c.removed);
        EXPECT_EQ(Column(g, 0), c.names);
        EXPECT_EQ(Column(g, 1), c.scores);
    }
}

TEST(RemedyGrids, TheRemedysAnalysisColumnGoesWithItsFooterAndSpans) {
    TGridContent g;
    g.Resize(4, 5);  // header, one rubric, two footer rows; two fixed columns, remedies 5, 6, 8
    g.FixedCols = 2;
    g.FooterRows = 2;
    g.Spans.push_back({2, 0, 1, 2});
    g.Spans.push_back({3, 0, 1, 2});
    const int remIds[] = {5, 6, 8};
    for (int i = 0; i < 3; ++i) {
        TGridCell& h = g.Edit(0, i + 2);
        h.Text = QStringLiteral("R%1").arg(remIds[i]);
        h.Object = remIds[i];
        g.Edit(1, i + 2).Text = QString::number(i + 1);
        g.Edit(2, i + 2).Text = QStringLiteral("s%1").arg(remIds[i]);
    }
    g.Columns[3].Width = 99;
    EXPECT_TRUE(RemoveRemedyColumn(g, 6));
    ASSERT_EQ(g.ColCount, 4);
    EXPECT_EQ(g.Cell(0, 2).Text, QStringLiteral("R5"));
    EXPECT_EQ(g.Cell(0, 3).Text, QStringLiteral("R8"));
    EXPECT_EQ(g.Cell(1, 3).Text, QStringLiteral("3"));
    EXPECT_EQ(g.Cell(2, 3).Text, QStringLiteral("s8"));
    EXPECT_EQ(g.Columns[3].Width, 75);
    EXPECT_EQ(g.Spans.size(), 2u);
    EXPECT_FALSE(RemoveRemedyColumn(g, 6));
    // The result grid's rows are not the analysis grid's columns: the row search ignores footers.
    EXPECT_FALSE(RemoveRemedyRow(g, 5));
}
