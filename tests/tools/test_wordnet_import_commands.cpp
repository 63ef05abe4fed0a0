// galvtool wordnet and import-user-remedies on a demo folder.
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "ground/messages/messages.h"
#include "demo_folder.h"
#include "tool_run.h"

using namespace galv;
using galvtest::galvtool;
using galvtest::ToolRun;

namespace {

// Each test runs galvtool on its own copy of the demo folder, then checks the exit code and the
// printed lines. SetUp fills the temporary directory before the test body starts, so the import
// can change base.db3 without disturbing another test.
struct DemoTool : ::testing::Test {
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        galvtest::CopyDemoTo(dir.path());
    }
    QTemporaryDir dir;
};

TEST_F(DemoTool, WordNetPrintsTheTreeDepthFirst) {
    const ToolRun top = galvtool({"wordnet", dir.path(), "Heart"});
    ASSERT_EQ(top.code, 0) << top.err.toStdString();
    QStringList firsts;
    // Fields are tab-separated and section() counts from 0, so index 2 of "0\t105\tticker\t1\t..."
    // gives "ticker".
    for (const QString& line : top.Lines()) firsts << line.section('\t', 2, 2);
    EXPECT_EQ(firsts, (QStringList{"heart", "heart attack", "heartburn"}));

    const ToolRun deep = galvtool({"wordnet", dir.path(), "ticker", "--depth", "2"});
    ASSERT_EQ(deep.code, 0);
    // The first field is the depth: the word at 0, relation headings with id 0 at 1, and the words
    // each relation reaches at 2.
    EXPECT_EQ(deep.Lines(), (QStringList{
                                "0\t105\tticker\t1\tthe hollow muscular organ that pumps the blood through the body",
                                QStringLiteral("1\t0\t") + Msg(MsgId::WordNetSynonyms) + QStringLiteral("\t0\t"),
                                "2\t101\theart\t1\t",
                                "1\t0\thypernym\t0\t@",
                                "2\t106\torgan\t1\tan internal part of the body with a special function",
                                "1\t0\tpart meronym\t0\t%",
                                "2\t104\theart attack\t1\ta sudden blockage of the blood supply to the heart muscle",
                            }));
    const ToolRun exact = galvtool({"wordnet", dir.path(), "heart", "--case", "2"});
    EXPECT_EQ(exact.Lines().size(), 1);
    EXPECT_EQ(galvtool({"wordnet", dir.path(), "heart", "--case", "5"}).code, 2);
    // Quotes and a percent sign in the term must not make the command fail.
    EXPECT_EQ(galvtool({"wordnet", dir.path(), "\"'%"}).code, 0);
}

TEST_F(DemoTool, ImportUserRemediesCopiesOnceThenLists) {
    const QString old = dir.filePath(QStringLiteral("Import/base.db3"));
    const ToolRun first = galvtool({"import-user-remedies", dir.path(), old});
    EXPECT_EQ(first.code, 0) << first.err.toStdString();
    EXPECT_EQ(first.out.trimmed(), Msg(MsgId::ImportDone));
    // Reading the table back with a separate command checks what was stored, not just what the
    // import reported; ORDER BY keeps the list comparison stable.
    const ToolRun rows = galvtool({"sql", dir.filePath(QStringLiteral("base.db3")),
                                   "SELECT RemId, RemAbb FROM Remedies WHERE RemId>=9999 ORDER BY RemId"});
    EXPECT_EQ(rows.Lines(), (QStringList{"10001\tCalen-u.", "10002\tHyper-u.", "10003\tNos-u."}));
    const ToolRun second = galvtool({"import-user-remedies", dir.path(), old});
    EXPECT_EQ(second.code, 1);
    // The repeated import exits with 1 and names the remedies already present, one per line.
    EXPECT_EQ(second.out.trimmed(),
              MsgFmt(MsgId::ImportAlreadyHas, {QStringLiteral("\nCalendula user tincture\nHypericum user\nNosode user")}));
    // Giving the folder's own base.db3 as the source must also end with 1.
    const ToolRun current = galvtool({"import-user-remedies", dir.path(), dir.filePath(QStringLiteral("base.db3"))});
    EXPECT_EQ(current.code, 1);
}

}  // namespace
