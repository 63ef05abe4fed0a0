// galvtool mm-browser on the demo folder: the tree, the tabs of a remedy, both hit lists with deletions,
// a result file saved and loaded back, and the highlighter's marks.
#include <gtest/gtest.h>

#include <QSet>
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
        if (l.endsWith("\t#Úvod")) { EXPECT_TRUE(l.startsWith("2\t0\t-1\t")) << l.toStdString(); }
    // The folder pack is registered in the demo's galv.cfg: opened as the browser opens it, named again
    // it adds no copy.
    EXPECT_EQ(Run({"tree", Path()}), plain);
    // Results mode lists the remedies with hits only.
    const QStringList results = Run({"tree", Path(), "--query", "strach"});
    EXPECT_EQ(results, (QStringList{"0\t0\t1\tAcon.", "0\t0\t52\tPhos.", "counts\t2\t5"}));
}

TEST_F(MMBrowserCommand, TabsOfARemedyAndOfItsHits) {
    // The demo's settings switch one of Bell.'s three sources off.
    EXPECT_EQ(Run({"tabs", Path(), "Bell."}).size(), 2);
    const QStringList hits = Run({"tabs", Path(), "Acon.", "--query", "strach"});
    ASSERT_FALSE(hits.isEmpty());
    EXPECT_EQ(hits.front(), QString::fromUtf8("-\t-\t0\tVýsledky vyhľadávania"));
}

// The demo's folder pack beside the main pack: a remedy both spell alike, one it spells in capitals,
// one only it has texts of, one the catalogue lacks, and a source named like one of the main pack.
TEST_F(MMBrowserCommand, FolderPackRemediesMergeWithTheMainPack) {
    const QStringList tree = Run({"tree", Path(), "--pack", Path("MMPacks/Poranenia")});
    const struct {
        const char* remedy;
        const char* node;         // the tree's line
        QStringList packSources;  // PACK SOURCEID of its tabs, in order
    } cases[] = {
        {"Arn.", "0\t0\t12\tArn.", {"-1 1", "-1 2", "0 1", "0 2"}},  // main pack's source 3 is off
        {"Hyper.", "0\t0\t37\tHyper.", {"-1 1", "-1 2", "0 1", "0 2"}},
        {"Ruta", "0\t0\t58\tRuta", {"0 1", "0 2"}},
        {"Calen.", "0\t0\t-1\tCalen.", {"0 1"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.remedy);
        EXPECT_TRUE(tree.contains(QString::fromUtf8(c.node)));
        QStringList got;
        for (const QString& l : Run({"tabs", Path(), c.remedy, "--pack", Path("MMPacks/Poranenia")}))
            got << l.section('\t', 0, 0) + ' ' + l.section('\t', 1, 1);
        EXPECT_EQ(got, c.packSources);
    }
    // "hlava" hits in two sources of the folder pack and in the main pack's sources still on.
    QSet<QString> sources, shortNames;
    for (const QString& l : Run({"hits", Path(), "hlava", "--pack", Path("MMPacks/Poranenia")}))
        if (l.count('\t') == 3) {
            sources.insert(l.section('\t', 3, 3) + ' ' + l.section('\t', 1, 1));
            shortNames.insert(l.section('\t', 3, 3) + ' ' + l.section('\t', 2, 2));
        }
    EXPECT_EQ(shortNames.size(), sources.size()) << "the shared short name is made unique";
    int main = 0, folder = 0;
    for (const QString& s : sources) (s.startsWith("-1 ") ? main : folder)++;
    EXPECT_GE(main, 1);
    EXPECT_GE(folder, 2);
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
    // (Rows of one remedy spelt in two ways sort as equals, in either order.)
    const QStringList deleted = Run({"hits", Path(), "bolesť", "--delete", "1", "--delete", "1"});
    QStringList left = deleted.mid(2, deleted.size() - 3), after = ungrouped.mid(4, ungrouped.size() - 5);
    left.sort();
    after.sort();
    EXPECT_EQ(left, after);
    QTemporaryDir tmp;
    const QString file = tmp.filePath("r.gvs");
    const QStringList saved = Run({"hits", Path(), "bolesť", "--delete", "2", "--save", file});
    const QStringList loaded = Run({"hits", Path(), "--load", file});
    // The file keeps the main pack's hits (the registered folder pack's are not saved) and the query
    // folded; loading switches every source on, so the hits of the source the settings switch off
    // ("Kováčová[1]") come back too.
    QStringList mainRows, loadedRows;
    for (const QString& l : saved.mid(1, saved.size() - 2))
        if (l.count('\t') != 3 || l.endsWith("\t-1")) mainRows << l;
    for (const QString& l : loaded.mid(1, loaded.size() - 2))
        if (!l.contains(QString::fromUtf8("\tKováčová[1]\t"))) loadedRows << l;
    EXPECT_EQ(loadedRows, mainRows);
    EXPECT_EQ(loaded.front(), QStringLiteral("query\tbolest"));
    Run({"hits", Path(), "x", "--any", "--exact"}, 2);
    Run({"hits", Path(), "--load", tmp.filePath("none.gvs")}, 1);
}

// The search options are the settings' (the demo keeps the defaults: all words in one sentence); a flag
// given overrides its own.
TEST_F(MMBrowserCommand, SearchOptionsOfTheSettingsUnlessGiven) {
    const QStringList settings = Run({"hits", Path(), "strach noci"});
    EXPECT_EQ(settings.size(), 3) << "no sentence holds both words";
    EXPECT_EQ(Run({"hits", Path(), "strach noci", "--sentence"}), settings);
    const QStringList anywhere = Run({"hits", Path(), "strach noci", "--all"});
    ASSERT_EQ(anywhere.size(), 4);
    EXPECT_TRUE(anywhere[2].startsWith("Acon.\t"));
    EXPECT_EQ(Run({"hits", Path(), "x", "--all", "--sentence"}, 2).size(), 0);
}

TEST_F(MMBrowserCommand, MarksInTheShownText) {
    const QStringList marks = Run({"marks", Path(), "Bell.", "-1", "1", "bolesť"});
    ASSERT_FALSE(marks.isEmpty());
    for (const QString& l : marks) EXPECT_TRUE(l.endsWith(QString::fromUtf8("\t6\tbolesť"))) << l.toStdString();
    EXPECT_TRUE(Run({"marks", Path(), "Bell.", "-1", "1", "nenájdené"}).isEmpty());
}

}  // namespace
