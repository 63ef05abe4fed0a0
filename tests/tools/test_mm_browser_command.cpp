// galvtool mm-browser on the demo folder: the tree, the tabs of a remedy, both hit lists with deletions,
// a result file saved and loaded back, and the highlighter's marks.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "made_demo.h"
#include "tool_run.h"

using galvtest::galvtool;

namespace {

class MMBrowserCommand : public galvtest::MadeDemoSuite {
protected:
    static QStringList Run(const QStringList& args, int code = 0) {
        const auto r = galvtool(QStringList{"mm-browser"} + args);
        EXPECT_EQ(r.code, code) << args.join(' ').toStdString() << "\n" << r.err.toStdString();
        return r.Lines();
    }
};

TEST_F(MMBrowserCommand, TreeListsMergedRemediesWithCatalogueNumbers) {
    const QStringList plain = Run({"tree", Path(), "--pack", Path("MMPacks/Poranenia")});
    ASSERT_FALSE(plain.isEmpty());
    EXPECT_EQ(plain.front(), QString::fromUtf8("0\t2\t-1\tDodatočné texty"));
    EXPECT_TRUE(plain.contains("0\t0\t1\tAcon."));
    EXPECT_TRUE(plain.last().startsWith("counts\t"));
    // The user pack's own remedy has no catalogue number; additional texts never have one.
    for (const QString& l : plain)
        if (l.endsWith("\t#Úvod")) EXPECT_TRUE(l.startsWith("2\t0\t-1\t")) << l.toStdString();
    // Results mode lists the remedies with hits only.
    const QStringList results = Run({"tree", Path(), "--query", "strach"});
    EXPECT_EQ(results, (QStringList{"0\t0\t1\tAcon.", "0\t0\t52\tPhos.", "counts\t2\t4"}));
}

TEST_F(MMBrowserCommand, TabsOfARemedyAndOfItsHits) {
    EXPECT_EQ(Run({"tabs", Path(), "Bell."}).size(), 3);
    const QStringList hits = Run({"tabs", Path(), "Acon.", "--query", "strach"});
    ASSERT_FALSE(hits.isEmpty());
    EXPECT_EQ(hits.front(), QString::fromUtf8("-\t-\t0\tVýsledky vyhľadávania"));
}

TEST_F(MMBrowserCommand, HitListsDeletionsAndResultFiles) {
    const QStringList ungrouped = Run({"hits", Path(), "bolesť"});
    ASSERT_GE(ungrouped.size(), 5);
    EXPECT_EQ(ungrouped[0], QString::fromUtf8("query\tbolesť"));
    EXPECT_EQ(ungrouped[1], QString::fromUtf8("Liek\tAutor\tMatérie Medicy"));
    const QStringList grouped = Run({"hits", Path(), "bolesť", "--grouped", "--sort", "1", "--desc"});
    EXPECT_EQ(grouped[1], QString::fromUtf8("Liek\tMatérie Medicy"));
    EXPECT_TRUE(grouped[2].endsWith("\t2")) << grouped[2].toStdString();  // the largest count first
    // Two deletions, one after the other, leave the rows after them.
    const QStringList deleted = Run({"hits", Path(), "bolesť", "--delete", "1", "--delete", "1"});
    EXPECT_EQ(deleted.mid(2, deleted.size() - 3), ungrouped.mid(4, ungrouped.size() - 5));
    QTemporaryDir tmp;
    const QString file = tmp.filePath("r.gvs");
    const QStringList saved = Run({"hits", Path(), "bolesť", "--delete", "2", "--save", file});
    const QStringList loaded = Run({"hits", Path(), "--load", file});
    EXPECT_EQ(loaded.mid(1), saved.mid(1));  // the file keeps the query folded
    Run({"hits", Path(), "x", "--any", "--exact"}, 2);
    Run({"hits", Path(), "--load", tmp.filePath("none.gvs")}, 1);
}

TEST_F(MMBrowserCommand, MarksInTheShownText) {
    const QStringList marks = Run({"marks", Path(), "Bell.", "-1", "1", "bolesť"});
    ASSERT_FALSE(marks.isEmpty());
    for (const QString& l : marks) EXPECT_TRUE(l.endsWith(QString::fromUtf8("\t6\tbolesť"))) << l.toStdString();
    EXPECT_TRUE(Run({"marks", Path(), "Bell.", "-1", "1", "nenájdené"}).isEmpty());
}

}  // namespace
