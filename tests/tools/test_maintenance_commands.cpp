// galvtool tree-table, sql --builtin, translate and split-phrases on a demo program folder.
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "demo_folder.h"
#include "storage/base/codepage.h"
#include "tool_run.h"

namespace {

using galvtest::ToolRun;
using galvtest::galvtool;

// Runs the tree-table, sql, translate and split-phrases commands on fresh copies of the demo
// folder and compares their output and the files they leave with known content. The tree rows are
// checked against counts the sql command takes from the same database. Cp1250File decodes a
// written file from code page 1250, and returns "<missing>" for one it cannot open, so a failed
// comparison shows the reason.
QString Cp1250File(const QString& name) {
    QFile f(name);
    if (!f.open(QIODevice::ReadOnly)) return QStringLiteral("<missing>");
    const QByteArray b = f.readAll();
    return galv::cp1250::toUnicode(std::string_view(b.constData(), static_cast<size_t>(b.size())));
}

TEST(MaintenanceCommands, TreeTableRowsAndTheBuiltInPassword) {
    QTemporaryDir dir;
    galvtest::CopyDemoTo(dir.path());
    ASSERT_TRUE(QFile::exists(dir.filePath("Data/rep1000_tree.db3")));
    ToolRun tree = galvtool({"tree-table", dir.path(), "1000"});
    ASSERT_EQ(tree.code, 0) << tree.err.toStdString();
    const QStringList rows = tree.Lines();
    // ParentId IS NULL is 1 or 0 for a row, so its sum is the number of top levels.
    ToolRun count = galvtool({"sql", "--builtin", dir.filePath("Data/rep1000_tree.db3"),
                              "SELECT COUNT(*), SUM(ParentId IS NULL) FROM KLEV"});
    ASSERT_EQ(count.code, 0) << count.err.toStdString();
    const QStringList counts = count.out.trimmed().split('\t');
    ASSERT_EQ(counts.size(), 2);
    EXPECT_EQ(rows.size(), counts[0].toInt());
    // Starting from 0 with a strict comparison, ids must be positive and may not repeat: 1, 2, 2
    // fails at the third row.
    int tops = 0, previous = 0;
    for (const QString& row : rows) {
        const QStringList f = row.split('\t');
        // Splitting keeps empty fields, so a top level with no parent still has four.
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
    // The order counts too: the script first, then the list of missing words.
    EXPECT_EQ(r.Lines(), (QStringList{dir.path() + "/Translation/symptomscz.sql", dir.path() + "/Temp/missing.txt"}));
    // The demo's word table has "tlak" for a pressing pain and "nátlak" otherwise; "Myseľ" is missing.
    const QString script = Cp1250File(dir.path() + "/Translation/symptomscz.sql");
    // Whole statements are compared with their CR LF and GO lines. The word missing from the table
    // leaves nothing before the comma, which is why rubric 1 reads ', úzkost'.
    for (const char* line : {"INSERT INTO TmpSymptoms VALUES (240,1,'Hlava, tlak')\r\nGO\r\n",
                             "INSERT INTO TmpSymptoms VALUES (241,1,'Hlava, tlak, ráno')\r\nGO\r\n",
                             "INSERT INTO TmpSymptoms VALUES (1,1,', úzkost')\r\nGO\r\n"})
        EXPECT_TRUE(script.contains(QString::fromUtf8(line))) << line;
    // The missing word is listed in lower case; the line breaks on both sides make sure it is a
    // whole line, not part of a longer one.
    EXPECT_TRUE(Cp1250File(dir.path() + "/Temp/missing.txt").contains(QString::fromUtf8("\r\nmyseľ\r\n")));
    // Runs in the folder translate has already written to.
    r = galvtool({"split-phrases", dir.path(), "1000"});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_EQ(r.Lines().size(), 3);
    for (const QString& f : r.Lines()) EXPECT_TRUE(QFile::exists(f)) << f.toStdString();
    // Two English phrases of the demo have two Slovak renderings each.
    EXPECT_EQ(Cp1250File(dir.path() + "/Temp8/multi_frags.txt"),
              QString::fromUtf8("perspiration = pot (12)\r\nperspiration = potenie (10)\r\nredness = červenosť (9)\r\n"
                                "redness = začervenanie (12)\r\n"));
}

}  // namespace
