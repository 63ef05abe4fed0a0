// galvtool's materia medica search on the demo folder, as a user runs it from a shell: hits, found
// words, the count, suggestions, remedy names, user packs, hit views, and results saved and loaded.
#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "made_demo.h"
#include "tool_run.h"

using galvtest::galvtool;

namespace {

// Runs mm-search with many queries and switches and compares the lines it prints by their first
// field, such as hit, found, count or suggest. A search without hits still exits with 0, while
// contradictory or missing arguments give 2. One test follows the view of a single remedy's text,
// and the last saves results with --save and expects mm-load to print the same hits and found
// words. Saved files live in a temporary folder.
class MMSearchCommand : public galvtest::MadeDemoSuite {
protected:
    // Keeps the lines whose first field is "hit", for counting them and for comparing a saved
    // search with its loaded copy.
    static QStringList Hits(const QStringList& lines) { return lines.filter(QRegularExpression("^hit\t")); }
};

TEST_F(MMSearchCommand, OutputLines) {
    // The expected lines may stand anywhere among others, but hits is the exact number. Capitals
    // change the match: "HLAVA" finds only the word hlava, while "hlavA" also finds bolehlava,
    // which ends in it.
    const struct {
        QStringList args;
        QStringList expected;  // lines that must be there
        int hits;
    } cases[] = {
        {{"hlavy"}, {"hit\tCalc.\t19\t-1\t1\tHoráková", "found\thlavy", "count\t6\t6 záznamov"}, 6},
        {{"nohy [Calc.; Xyz]"}, {"unknown-remedy\tXyz", "count\t2\t2 záznamy"}, 2},
        {{"HLAVX nohy"}, {"suggest\thlavx\thlava\thlavy", "found", "count\t0\t0 záznamy"}, 0},
        {{"hlavy", "--pack", Path("MMPacks/Poranenia")}, {"count\t6\t6 záznamov"}, 6},
        {{"head", "--synonyms"}, {"found\tforehead\thead\theadache", "count\t7\t7 záznamov"}, 7},
        // The word forms of the demo's search examples.
        {{"HLAVA"}, {"found\thlava", "hit\tBell.\t16\t-1\t3\tKováčová", "count\t4\t4 záznamy"}, 4},
        {{"hlavA"}, {"found\tbolehlava\thlava"}, 4},
        {{"hlava noha", "--paragraph"}, {"found\tbolehlava\thlava\tnoha", "count\t1\t1 záznam"}, 1},
        {{"hlavový noha", "--paragraph"}, {"count\t0\t0 záznamy"}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const auto r = galvtool(QStringList{"mm-search", Path()} + c.args);
        ASSERT_EQ(r.code, 0) << r.err.toStdString();
        for (const QString& l : c.expected) EXPECT_TRUE(r.Lines().contains(l)) << l.toStdString() << "\n" << r.out.toStdString();
        EXPECT_EQ(Hits(r.Lines()).size(), c.hits);
    }
}

TEST_F(MMSearchCommand, UsageErrors) {
    // --any excludes both --exact and --paragraph, "odd" is no value for --case, and the last list
    // has no query at all.
    for (const QStringList& args : {QStringList{"hlavy", "--any", "--exact"}, QStringList{"hlavy", "--any", "--paragraph"},
                                    QStringList{"hlavy", "--case", "odd"}, QStringList{}}) {
        EXPECT_EQ(galvtool(QStringList{"mm-search", Path()} + args).code, 2) << args.join(' ').toStdString();
    }
}

TEST_F(MMSearchCommand, HitViewKeepsTheHitParagraphs) {
    const auto r = galvtool({"mm-search", Path(), "hlavy nohy", "--paragraph", "--view", "Calc.", "1"});
    ASSERT_EQ(r.code, 0);
    const QStringList lines = r.Lines();
    const qsizetype at = lines.indexOf(QRegularExpression("^view\tCalc.\t1\t\\d+$"));
    ASSERT_GE(at, 0) << r.out.toStdString();
    const int n = lines[at].section('\t', 3).toInt();
    ASSERT_GT(n, 0);
    for (qsizetype i = at + 1; i < lines.size(); ++i) {
        // Only lines with a colon are checked; with --paragraph both words must stand in the same
        // one.
        if (lines[i].contains(':')) { EXPECT_TRUE(lines[i].contains("hlavy") && lines[i].contains("nohy")) << lines[i].toStdString(); }
    }
}

TEST_F(MMSearchCommand, SavedResultsLoadBack) {
    QTemporaryDir tmp;
    const QStringList queries[] = {{"hlavy nohy", "--paragraph"}, {"strach + bolesť", "--any"}, {"nohy -vlhké"},
                                   {"studené vlhké nohy", "--exact"}};
    for (const QStringList& q : queries) {
        SCOPED_TRACE(q.join(' ').toStdString());
        // Every query saves to this same file, so a save has to replace the earlier results for
        // the comparison to hold.
        const QString file = tmp.filePath("r.gvs");
        const auto s = galvtool(QStringList{"mm-search", Path()} + q + QStringList{"--save", file});
        ASSERT_EQ(s.code, 0) << s.err.toStdString();
        const auto l = galvtool({"mm-load", Path(), file});
        ASSERT_EQ(l.code, 0) << l.err.toStdString();
        EXPECT_EQ(Hits(l.Lines()), Hits(s.Lines()));
        // No tab in this pattern, because a search that finds no word prints a bare "found".
        EXPECT_EQ(l.Lines().filter(QRegularExpression("^found")), s.Lines().filter(QRegularExpression("^found")));
    }
    // A damaged file: an error naming it, exit 1.
    QFile bad(tmp.filePath("bad.gvs"));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    // The length is given because the data holds zero bytes; taken as a C string it would end
    // after the first byte.
    bad.write("\x02\x00\x00\x00\x10", 5);
    bad.close();
    const auto r = galvtool({"mm-load", Path(), bad.fileName()});
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.err.contains("poškodený")) << r.err.toStdString();
}

}  // namespace
