// galvtool structures, structure-new, structure-edit and structure-dump on a demo program folder.
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "demo_folder.h"
#include "tool_run.h"
#include "workspace/structures/demo_structures.h"

namespace {

using galvtest::ToolRun;
using galvtest::galvtool;

// Creates a structure, edits it with a script, and checks the result through structure-dump and
// directly in its database with the sql command. The steps build on each other: the new structure
// gets id 7, and the later commands use that id. A second test dumps structure 4 of the demo
// together with its assigned remedies. Both tests work on their own copy of the demo, to which the
// demo structures are written first.
TEST(StructureCommands, NewStructureEditedAndDumped) {
    QTemporaryDir dir;
    galvtest::CopyDemoTo(dir.path());
    galv::WriteDemoStructures(dir.path());
    const QString d = dir.path();

    ToolRun r = galvtool({"structure-new", d, "--type", "general", "--op", "new", "--name", "Zoznam 'A'", "--db",
                          "Data/nova.db3", "--custom", "Pozn", "--required"});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, "7\t\n");
    r = galvtool({"structure-new", d, "--type", "list", "--op", "attach", "--name", "X", "--db", "Data/nie.db3"});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err.trimmed(), QString::fromUtf8("Databáza \"Data/nie.db3\" neexistuje."));
    r = galvtool({"structures", d});
    // Still seven: the refused attach has left no entry behind.
    ASSERT_EQ(r.Lines().size(), 7);
    EXPECT_EQ(r.Lines()[6], QString::fromUtf8("7\tZoznam 'A'\tautomatické\t\tÁno\tData/nova.db3\tStruc\t"
                                              "Všeobecná viacstupňová štruktúra\t"));

    QFile script(d + "/edit.txt");
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write(QString::fromUtf8("add 0 Hlava\nadd 1 bolesť\ncustom 2 B1\nadd 0 Brucho\ncustom 1 H\ncustom 3 C\n"
                                   "rename 9 nič\nmove 2 3\nassign 1 1\n")
                     .toUtf8());
    script.close();
    r = galvtool({"structure-edit", d, "7", d + "/edit.txt"});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    // Node 9 does not exist; the structure has no bridge to assign from.
    EXPECT_EQ(r.Lines(), (QStringList{"new 1", "new 2", "new 3", "refused 7", "refused 9"}));
    // Ids come out as 2, 3, 1. A plain comparison of character codes would put the lower-case
    // "bolesť" last.
    r = galvtool({"structure-dump", d, "7"});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    // "bolesť" moved up beside "Brucho"; the structure sorts by text in the user's collation.
    EXPECT_EQ(r.out, QString::fromUtf8("0\tN\t2\t-1\tbolesť\tB1\n0\tN\t3\t-1\tBrucho\tC\n0\tN\t1\t-1\tHlava\tH\n"));
    // The empty ParID of row 2 shows that the move has reached the database.
    r = galvtool({"sql", d + "/Data/nova.db3", "SELECT PKID, ParID, TextCol, Pozn FROM Struc ORDER BY PKID"});
    EXPECT_EQ(r.out, QString::fromUtf8("1\t\tHlava\tH\n2\t\tbolesť\tB1\n3\t\tBrucho\tC\n"));
}

TEST(StructureCommands, TheDemoRepertoryWithItsRemedies) {
    QTemporaryDir dir;
    galvtest::CopyDemoTo(dir.path());
    galv::WriteDemoStructures(dir.path());
    ToolRun r = galvtool({"structure-dump", dir.path(), "4", "--assigned"});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    const QStringList lines = r.Lines();
    ASSERT_GE(lines.size(), 5);
    EXPECT_EQ(lines[0], QString::fromUtf8("0\tN\t1\t-1\tHlava\t"));
    // An assigned remedy has A in the second field where a node has N.
    EXPECT_EQ(lines[3], "3\tA\t1\t-1\tAconitum napellus\t2");
}

}  // namespace
