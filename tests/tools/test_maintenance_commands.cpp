// galvtool tree-table, sql --builtin, translate and split-phrases on a demo program folder.
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "demo_folder.h"
#include "tool_run.h"

namespace {

using galvtest::ToolRun;
using galvtest::galvtool;

TEST(MaintenanceCommands, TreeTableRowsAndTheBuiltInPassword) {
    QTemporaryDir dir;
    galvtest::CopyDemoTo(dir.path());
    ASSERT_TRUE(QFile::exists(dir.filePath("Data/rep1000_tree.db3")));
    ToolRun tree = galvtool({"tree-table", dir.path(), "1000"});
    ASSERT_EQ(tree.code, 0) << tree.err.toStdString();
    const QStringList rows = tree.Lines();
    ToolRun count = galvtool({"sql", "--builtin", dir.filePath("Data/rep1000_tree.db3"),
                              "SELECT COUNT(*), SUM(ParentId IS NULL) FROM KLEV"});
    ASSERT_EQ(count.code, 0) << count.err.toStdString();
    const QStringList counts = count.out.trimmed().split('\t');
    ASSERT_EQ(counts.size(), 2);
    EXPECT_EQ(rows.size(), counts[0].toInt());
    int tops = 0, previous = 0;
    for (const QString& row : rows) {
        const QStringList f = row.split('\t');
        ASSERT_EQ(f.size(), 4) << row.toStdString();
        EXPECT_GT(f[0].toInt(), previous) << "ordered by LevId";
        previous = f[0].toInt();
        if (f[1].isEmpty()) ++tops;
    }
    EXPECT_EQ(tops, counts[1].toInt());
    // Without the password the tree database is not readable.
    EXPECT_EQ(galvtool({"sql", dir.filePath("Data/rep1000_tree.db3"), "SELECT COUNT(*) FROM KLEV"}).code, 1);
}

TEST(MaintenanceCommands, TranslationToolsPrintThePathsWritten) {
    QTemporaryDir dir;
    galvtest::CopyDemoTo(dir.path());
    ToolRun r = galvtool({"translate", dir.path(), "1000"});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_EQ(r.Lines(), (QStringList{dir.path() + "/Translation/symptomscz.sql", dir.path() + "/Temp/missing.txt"}));
    r = galvtool({"split-phrases", dir.path(), "1000"});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_EQ(r.Lines().size(), 3);
    for (const QString& f : r.Lines()) EXPECT_TRUE(QFile::exists(f)) << f.toStdString();
}

}  // namespace
