// galvtool's pack commands on the demo packs, as a user runs them from a shell.
#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "made_demo.h"
#include "tool_run.h"

using galvtest::galvtool;

namespace {

// Runs mm-info, mm-text, mm-words and mm-postings on demo packs and checks the exit code, the
// error text and the tab-separated output lines. Path() gives the place in the demo that a command
// reads, while files a test writes go to a temporary folder. The last test closes the circle:
// make-pack builds a pack from a text source, and mm-info and mm-text read it back. Exit code 1
// stands for a pack, text or option combination the tool refuses, and 2 for a call with too few
// arguments.
class MMCommands : public galvtest::MadeDemoSuite {};

TEST_F(MMCommands, InfoOfTheThreeDemoPacks) {
    // head holds the first three output lines in their order; the numbers count the lines of each
    // kind. A texts of 0 means the count is not checked, not that the pack has no texts.
    struct Case {
        const char* pack;
        QStringList head;
        int sources, remedies, texts;
    } cases[] = {
        {"", {"kind\tmain", "compressed\t1", "user-made\t0"}, 4, 70, 0},
        {"MMPacks/Poranenia", {"kind\tfolder", "compressed\t0", "user-made\t1"}, 2, 6, 9},
        {"MMPacks/Detska/detska.mmd", {"kind\tdescriptor", "compressed\t1", "user-made\t1"}, 1, 4, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pack);
        const auto r = galvtool({"mm-info", Path(c.pack)});
        ASSERT_EQ(r.code, 0) << r.err.toStdString();
        const QStringList lines = r.Lines();
        EXPECT_EQ(lines.mid(0, 3), c.head);
        // The tab in the pattern ends the first field, so only lines whose kind is exactly
        // "source" count.
        EXPECT_EQ(lines.filter(QRegularExpression("^source\t")).size(), c.sources);
        EXPECT_EQ(lines.filter(QRegularExpression("^remedy\t")).size(), c.remedies);
        if (c.texts) {
            EXPECT_EQ(lines.filter(QRegularExpression("^text\t")).size(), c.texts);
        }
    }
    const QStringList main = galvtool({"mm-info", Path()}).Lines();
    EXPECT_TRUE(main.contains("source\t4\tInterné poznámky\tInterné\t0"));
    EXPECT_TRUE(main.contains("remedy\t901\t#Úvod\tÚvod\t0"));
    EXPECT_TRUE(main.contains("remedy\t1\tAconitum napellus\tAcon.\t0") || main.contains("remedy\t1\tAcon.\tAconitum napellus\t0"));
}

TEST_F(MMCommands, TextOfAconInSlovakWithItsRanges) {
    const auto r = galvtool({"mm-text", Path(), "Acon.", "1", "--ranges"});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    const QStringList lines = r.Lines();
    // Stops the test before lines[0] and lines[1] are read from too short a list.
    ASSERT_GE(lines.size(), 8);
    EXPECT_EQ(lines[0], "Aconitum napellus (Acon.)");
    EXPECT_TRUE(lines[1].startsWith("Charakteristika: Náhly prudký začiatok"));
    EXPECT_TRUE(lines.contains("font\tDejaVu Sans\t12"));
    // The 17 is the length of "Charakteristika: ", 15 letters with the colon and the blank.
    EXPECT_TRUE(lines.contains("range\t0\t0\t0\t17\tB\t0\t16777215"));  // the bold heading
    // The two tabs in a row are an empty style field, where the heading's range has B.
    EXPECT_FALSE(lines.filter(QRegularExpression("^range\t1\t17\t1\t\\d+\t\t255\t16777215$")).isEmpty());
    // By id, and the stored bytes with their markup.
    EXPECT_EQ(galvtool({"mm-text", Path(), "1", "1"}).Lines(), lines.mid(0, lines.indexOf("font\tDejaVu Sans\t12")));
    const auto raw = galvtool({"mm-text", Path(), "Acon.", "1", "--raw"});
    EXPECT_TRUE(raw.out.startsWith("##"));
    // The English source takes the source's font; a text that is not there fails.
    EXPECT_TRUE(galvtool({"mm-text", Path(), "Acon.", "2", "--ranges"}).Lines().contains("font\tDejaVu Serif\t11"));
    EXPECT_EQ(galvtool({"mm-text", Path(), "Agar.", "3"}).code, 1);
    // value(0) gives an empty string for an empty list, so a failed run shows as a mismatch and
    // not as a bad index.
    EXPECT_EQ(galvtool({"mm-text", Path("MMPacks/Detska/detska.mmd"), "Cham.", "5"}).Lines().value(0),
              "Chamomilla pri prerezávaní zúbkov");
}

TEST_F(MMCommands, WordsAndPostings) {
    const QStringList words = galvtool({"mm-words", Path()}).Lines();
    const QStringList dc = galvtool({"mm-words", Path(), "--dc"}).Lines();
    // Row n of both lists must be the same word, because an index found in the --dc list is used
    // on the plain list below.
    ASSERT_EQ(words.size(), dc.size());
    ASSERT_GT(words.size(), 500);
    const int strach = dc.indexOf(QRegularExpression("^\\d+\tstrach$"));
    ASSERT_GE(strach, 0);
    const int nahly = dc.indexOf(QRegularExpression("^\\d+\tnáhly$"));
    ASSERT_GE(nahly, 0);
    EXPECT_EQ(words[nahly].section('\t', 1), "nahly");
    // The first field of a word's row is the number mm-postings takes.
    const auto p = galvtool({"mm-postings", Path(), dc[nahly].section('\t', 0, 0)});
    ASSERT_EQ(p.code, 0);
    // "náhly" stands in Acon.'s Slovak text (lines 1 and 2) and in its polychrest text.
    const QStringList blocks = p.Lines();
    ASSERT_FALSE(blocks.isEmpty());
    EXPECT_EQ(blocks[0].section('\t', 2, 2), "1");
    const QStringList acon = blocks.filter(QRegularExpression("^1\t1\t"));
    ASSERT_EQ(acon.size(), 1);
    EXPECT_EQ(acon[0].section('\t', 3, 3), "1,2");
    // With the check of blocks[0] this means that the one block with 1 in its third field comes
    // first.
    EXPECT_EQ(blocks.filter(QRegularExpression("^\\d+\t\\d+\t1\t")).size(), 1);
    EXPECT_TRUE(galvtool({"mm-postings", Path(), "99999999"}).Lines().isEmpty());
}

TEST_F(MMCommands, APackThatCannotBeOpened) {
    QTemporaryDir empty;
    // An empty folder, a descriptor name with no file behind it, and a demo path that is no pack
    // must all end in the same message.
    for (const QString& pack : {empty.path(), empty.path() + "/none.mmd", Path("Help")}) {
        const auto r = galvtool({"mm-info", pack});
        EXPECT_EQ(r.code, 1);
        EXPECT_EQ(r.err.trimmed(), "Cannot open MM Pack");
    }
}

TEST_F(MMCommands, MakePackFromASourceFile) {
    QTemporaryDir dir;
    QFile src(dir.path() + "/src.txt");
    ASSERT_TRUE(src.open(QIODevice::WriteOnly));
    // A doubled @ at the start of a line stands for a plain one: "@@ on" is read back as "@ on"
    // and not taken as a directive.
    src.write("@remedy\t7\tAcon.\tAconitum\n@source\t3\tAutor\tAU\t1\n@text\t7\t3\n<b>Hlava</b> bolí.\n@@ on\n@end\n");
    // Closing writes out the buffered bytes, which the tool must find when it reads the file.
    src.close();
    const auto made = galvtool({"make-pack", src.fileName(), dir.path() + "/p", "--kind", "descriptor", "--compressed",
                                "--format", "1", "--plain-sources", "--no-sentences", "--mmd", "x.mmd"});
    ASSERT_EQ(made.code, 0) << made.err.toStdString();
    const QStringList info = galvtool({"mm-info", dir.path() + "/p/x.mmd"}).Lines();
    EXPECT_EQ(info.mid(0, 3), (QStringList{"kind\tdescriptor", "compressed\t1", "user-made\t0"}));
    // No segment table; one record for the bold word.
    const QString raw = galvtool({"mm-text", dir.path() + "/p/x.mmd", "Acon.", "3", "--raw"}).out;
    EXPECT_TRUE(raw.startsWith("#33;<BXXX>\r\n0\r\n16777215\r\n0\r\n0\r\n5\r\n0\r\nHlava bol")) << raw.toStdString();
    // The source has bare \n, the stored text \r\n. Neither check covers the "í" of "bolí", so its
    // stored form does not matter here.
    EXPECT_TRUE(raw.endsWith(".\r\n@ on\r\n"));
    // A folder pack cannot be compressed, which is a failure (1); leaving out the target folder is
    // a usage error (2).
    EXPECT_EQ(galvtool({"make-pack", src.fileName(), dir.path() + "/q", "--kind", "folder", "--compressed"}).code, 1);
    EXPECT_EQ(galvtool({"make-pack", src.fileName()}).code, 2);
}

}  // namespace
