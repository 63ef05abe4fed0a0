/*
 * Runs the grid sorter on Qt tables and item models, with TQtGridAccess standing between them and
 * the sorter. Items must move as a whole, with the data they carry besides their text, and empty
 * places must move too. Each test calls App first, because Qt widgets need an application object.
 */
#include "storage/gui/qtgridaccess.h"

#include <QApplication>
#include <QStandardItemModel>
#include <QTableWidget>
#include <gtest/gtest.h>

#include <memory>

using namespace galv;

namespace {

// QApplication keeps references to argc and argv, so both need to live as long as it does.
int argc = 1;
char arg0[] = "test";
char* argv[] = {arg0, nullptr};

QApplication& App() {
    // Qt allows one application object at a time, so it is made on the first call and shared by
    // the tests.
    static QApplication app(argc, argv);
    return app;
}

}  // namespace

TEST(GridSorterGui, SortsTableWidgetRowsWithTheirItems) {
    App();
    QTableWidget table(4, 2);
    const QString keys[] = {QStringLiteral("Názov"), QString::fromUtf8("žena"), QStringLiteral("Apis"),
                            QStringLiteral("arnica")};
    for (int r = 0; r < 4; ++r) {
        table.setItem(r, 0, new QTableWidgetItem(keys[r]));
        auto* data = new QTableWidgetItem(QString::number(r));
        data->setData(Qt::UserRole, r * 10);
        table.setItem(r, 1, data);
    }
    TQtGridAccess access(&table);
    TSortAStringGrid s;
    s.GridToSort = &access;
    s.StartIndex = 1;
    s.EndIndex = 3;
    ASSERT_TRUE(s.Sort());
    EXPECT_EQ(table.item(0, 0)->text(), QStringLiteral("Názov"));
    EXPECT_EQ(table.item(1, 0)->text(), QStringLiteral("Apis"));
    EXPECT_EQ(table.item(2, 0)->text(), QStringLiteral("arnica"));
    EXPECT_EQ(table.item(3, 0)->text(), QString::fromUtf8("žena"));  // 0x9E sorts after the letters
    // "Apis" started in row 2, so its neighbour must bring the value 20 along.
    EXPECT_EQ(table.item(1, 1)->data(Qt::UserRole).toInt(), 20);
}

TEST(GridSorterGui, ModelColumnsAndDestroyedGrid) {
    App();
    auto model = std::make_unique<QStandardItemModel>(1, 3);
    model->setItem(0, 0, new QStandardItem("c"));
    model->setItem(0, 1, new QStandardItem("a"));
    // column 2 left empty: an empty key sorts first
    TQtGridAccess access(model.get());
    TSortAStringGrid s;
    s.GridToSort = &access;
    s.HowToSort = SortType::Column;
    s.StartIndex = 0;
    s.EndIndex = 2;
    ASSERT_TRUE(s.Sort());
    // The missing item travels as a null pointer; no empty item is created for it.
    EXPECT_EQ(model->item(0, 0), nullptr);
    EXPECT_EQ(model->item(0, 1)->text(), "a");
    EXPECT_EQ(model->item(0, 2)->text(), "c");
    // The access object outlives its model here, and the sorter must then report code 1, as it
    // does for a null grid.
    model.reset();
    EXPECT_FALSE(s.Sort());
    EXPECT_EQ(s.Code(), 1);
}
