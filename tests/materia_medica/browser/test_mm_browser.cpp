// The browser's logic on two small packs: tree listing, tabs, hit grids, deletions, the highlighter's finder.
#include <gtest/gtest.h>

#include <set>

#include <QTemporaryDir>

#include <random>

#include "materia_medica/browser/mmbrowser.h"
#include "materia_medica/engine/packwriter.h"
#include "storage/base/codepage.h"

using namespace galv::mm;
using galv::cp1250::fromUtf8;
using galv::cp1250::toUtf8;
using galv::TStringMatrix;

namespace {

// Runs the browser's lists, hit grids, query rules and highlighter on two packs compiled from the
// texts below, and compares the results as printed strings. The fixture writes the main pack into
// a temporary folder before each test, and a test that needs a second pack adds it with AddUser.
// Both databases are given the address of one options object, so a change a test makes to its used
// sources or single view shows in the next tree or tab list. The tests outside the fixture pass
// plain values in, and the last one checks general properties of the finder and the query rules on
// random text.
const char* const kMain =
    "@remedy\t1\tAcon.\tAconitum napellus\n"
    "@remedy\t2\tBell.\tBelladonna\n"
    "@remedy\t3\tCalc.\tCalcarea carbonica\n"
    "@remedy\t4\tZinc.\tZincum\n"
    "@remedy\t5\tKT#1\tPoznámka\n"
    "@source\t1\tKent\tKT\t1\n"
    "@source\t2\tBoericke\tBO\t1\n"
    "@source\t3\tSkrytý\tSK\t0\n"
    "@text\t1\t1\nHlava horúca.\n@end\n"
    "@text\t1\t2\nhlava studená\n@end\n"
    "@text\t2\t1\nnoha\n@end\n"
    "@text\t3\t2\nhlava a noha\n@end\n"
    "@text\t4\t2\nzima\n@end\n"
    "@text\t5\t1\npoznámka o hlave\n@end\n";

// Shares the short name KT and Bell. with the main pack, writes acon. in small letters, has Nux-v. alone
// and Xyz. that no catalogue knows.
const char* const kUser =
    "@remedy\t1\tacon.\tAconitum\n"
    "@remedy\t2\tBell.\tBelladonna\n"
    "@remedy\t3\tNux-v.\tNux vomica\n"
    "@remedy\t4\tXyz.\tNeznámy\n"
    "@source\t1\tVlastný\tKT\t1\n"
    "@text\t1\t1\nhlava\n@end\n"
    "@text\t2\t1\nhlava\n@end\n"
    "@text\t3\t1\nhlava\n@end\n"
    "@text\t4\t1\nhlava\n@end\n";

// Expects the abbreviation in capitals and answers -1 for one it lacks. Nux-v. is remedy 3 in the
// user pack but 77 here, so a 77 in a tree can only have come from this lookup.
int Catalogue(const std::string& upper) {
    static const std::map<std::string, int> ids{{"ACON.", 1}, {"BELL.", 2}, {"CALC.", 3}, {"ZINC.", 4}, {"NUX-V.", 77}};
    const auto it = ids.find(upper);
    return it == ids.end() ? -1 : it->second;
}

// Members are destroyed in reverse order, so the databases go before the options whose address
// they were given and before the temporary folder their files lie in. Moving options or dir below
// the databases would break that.
class Browser : public ::testing::Test {
protected:
    QTemporaryDir dir;
    TMMSearchOptions options;
    std::unique_ptr<TDatabase> main, user;
    // Filled with raw pointers; main and user above own the databases, so both have to stay alive
    // while a test uses this.
    TMMPacks packs;

    void SetUp() override {
        TPackWriteOptions w;
        WritePack(ParsePackSource(kMain), dir.filePath("main"), w);
        // The main pack has index -1 and custom packs count from 0. The printed trees, tabs and
        // hit records below rely on this numbering.
        main = std::make_unique<TDatabase>(true, QString(), -1, dir.filePath("main") + "/", &options);
        // Appends this pack's sources to options.UsedSources. The main pack comes first, so its
        // three sources take places 0 to 2 and the user pack's single source takes place 3.
        main->AddDefaultUsedSources();
        packs.Main = main.get();
    }
    void AddUser() {
        TPackWriteOptions w;
        w.Kind = TPackKind::Folder;
        WritePack(ParsePackSource(kUser), dir.filePath("user"), w);
        // Index 0 has to equal the database's place in packs.Custom, so this helper fits only a
        // test that has added no other pack and calls it once.
        user = std::make_unique<TDatabase>(true, QString(), 0, dir.filePath("user") + "/", &options);
        user->AddDefaultUsedSources();
        packs.Custom.push_back(user.get());
    }
    // Prints each node as depth:text=catalogue number/image, then the remedy and source counts
    // after the bar. "0:Bell.=2/1" is a top-level node with number 2 and image 1; the image
    // differs from the 0 of its neighbours because the callback passed to NodeImage says yes to
    // number 2 alone.
    std::string Tree(bool results = false, const TResultList& r = {}) {
        const TRemedyTreeList t = BuildRemedyTree(packs, results, r, Catalogue);
        std::string s;
        for (const TMMRemedyNode& n : t.Nodes)
            s += std::to_string(n.Depth) + ":" + toUtf8(ShownNodeText(n)) + "=" + std::to_string(GetRemedyIdOfNode(n)) +
                 "/" + std::to_string(NodeImage(n, [](int id) { return id == 2; })) + " ";
        return s + "| " + std::to_string(t.RemedyCount) + " " + std::to_string(t.UsedSourceCount);
    }
    // Prints "hits" for the hit list tab and pack/source/short name/abbreviation for the others.
    // "0/1/KT/acon." is source 1 of the first custom pack, with the abbreviation as that pack
    // spells it.
    std::string Tabs(const char* abbrev, bool results = false, const TResultList& r = {}) {
        std::string s;
        for (const TMMTab& t : BuildTabList(packs, fromUtf8(abbrev), results, r))
            s += (t.HitList ? std::string("hits") : std::to_string(t.PackIndex) + "/" + std::to_string(t.SourceId) + "/" +
                                                        toUtf8(t.ShortName) + "/" + t.PackAbbrev) + " ";
        return s;
    }
    // SourceIds and PackIndexes run in parallel: entry i of both describes one hit. They must grow
    // together, which is why the hits are passed in as pairs.
    static TResultIndex Rec(const char* abbrev, std::vector<std::pair<int, int>> sourcePack) {
        TResultIndex r;
        r.Abbrev = abbrev;
        for (auto [s, p] : sourcePack) {
            r.SourceIds.Add(s);
            r.PackIndexes.Add(p);
        }
        return r;
    }
    // Starts at row 1 because row 0 holds the column headings. Cells are joined with commas and
    // each row ends in a space, so the expected strings end in one too.
    static std::string Rows(const TStringMatrix& m) {
        std::string s;
        for (int r = 1; r < m.RowCount(); ++r) {
            for (int c = 0; c < m.ColCount(); ++c) s += (c ? "," : "") + toUtf8(m.Cells(c, r));
            s += " ";
        }
        return s;
    }
};

TEST(QueryCase, BracketsKeepSpellingAndWordStartsAfterMarks) {
    // Only a closed pair of brackets shields its content. In "[x][y" the first pair keeps its x
    // while the unclosed y is raised, and in "a]b[c" the marks stand in the wrong order, so all
    // three letters are raised. FirstUpper also lowers the rest of a word: hLAVA becomes Hlava.
    struct Case {
        TQueryCase mode;
        const char* in;
        const char* out;
    } cases[] = {
        {TQueryCase::FirstUpper, "hLAVA noha", "Hlava Noha"},
        {TQueryCase::FirstUpper, "-hlava +noha", "-Hlava +noha"},  // '+' is no word start mark
        {TQueryCase::FirstUpper, "*hlava ?noha ,x", "*Hlava ?Noha ,X"},
        {TQueryCase::FirstUpper, "hlava [acon; bELL.] noha", "Hlava [acon; bELL.] Noha"},
        {TQueryCase::FirstUpper, "ťažká", "Ťažká"},
        {TQueryCase::AllUpper, "hlava [acon] žena", "HLAVA [acon] ŽENA"},
        {TQueryCase::AllUpper, "a]b[c", "A]B[C"},  // no pair: everything outside
        {TQueryCase::AllUpper, "[x][y", "[x][Y"},
        {TQueryCase::Keep, "hLAVA", "hLAVA"},
        {TQueryCase::FirstUpper, "", ""},
    };
    // The functions take the one-byte code page 1250, so the UTF-8 literals are converted on the
    // way in and back again for the comparison. Passing the literal directly would hand over two
    // bytes for a letter such as ť.
    for (const Case& c : cases)
        EXPECT_EQ(toUtf8(ApplyQueryCase(c.mode, fromUtf8(c.in))), c.out) << c.in;
}

TEST(QueryCase, CleaningLeavesBracketedListsAndDropsBackslash) {
    // Outside a bracket pair the punctuation goes and so do the spaces at both ends. Inside a pair
    // the semicolons and full stops stay, because they separate and belong to the remedy
    // abbreviations. An unclosed bracket gives no such protection, though the bracket character
    // itself remains.
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {".,;:!", ""},
        {"hlava\\", "hlava"},
        {"  hlava; noha. ", "hlava noha"},
        {"hlava [Acon; Bell.]", "hlava [Acon; Bell.]"},
        {"[Acon; Bell.", "[Acon Bell"},  // unbalanced: cleaned as text
        {"\\", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(toUtf8(CleanBrowserQuery(fromUtf8(c.in))), c.out) << c.in;
    // Long and odd queries never throw.
    EXPECT_NO_THROW(CleanBrowserQuery(std::string(10000, '[')));
    // Ten thousand closing brackets never form a pair, so this walks the unpaired path at length,
    // as the opening ones do above.
    EXPECT_NO_THROW(ApplyQueryCase(TQueryCase::FirstUpper, std::string(10000, ']')));
}

// KT#1 begins with the short name of source KT, so it is listed two levels down under that source,
// with number -1 and outside the remedy count of 4. The source count of 3 includes Skrytý,
// although its last field is 0 and it has no text.
TEST_F(Browser, TreeListsRemediesAndAdditionalTexts) {
    EXPECT_EQ(Tree(),
              "0:Dodatočné texty=-1/2 1:KT - Kent=-1/2 2:KT#1=-1/0 0:Acon.=1/0 0:Bell.=2/1 0:Calc.=3/0 0:Zinc.=4/0 | 4 3");
}

TEST_F(Browser, TreeHidesRemediesOfSwitchedOffSources) {
    // Only the main pack is loaded here, so comparing the source number is enough. With the user
    // pack added, the pack index would have to be compared as well, since numbers repeat between
    // packs.
    for (TUsedSourceRec& u : options.UsedSources)
        if (u.SourceId == 2) u.Used = false;
    // Calc. and Zinc. have texts from source 2 alone and disappear. Acon. has a text from source 1
    // too, so it stays, and both counts drop to 2.
    EXPECT_EQ(Tree(), "0:Dodatočné texty=-1/2 1:KT - Kent=-1/2 2:KT#1=-1/0 0:Acon.=1/0 0:Bell.=2/1 | 2 2");
    EXPECT_FALSE(HasMMText(packs, "Zinc."));
    EXPECT_FALSE(HasMMText(packs, "Calc."));
    EXPECT_TRUE(HasMMText(packs, "Acon."));
}

TEST_F(Browser, UserPackNodesCarryCatalogueNumbers) {
    AddUser();
    // acon. merges into Acon. (main spelling), Nux-v. gets the catalogue's 77, Xyz. -1.
    EXPECT_EQ(Tree(), "0:Dodatočné texty=-1/2 1:KT - Kent=-1/2 2:KT#1=-1/0 0:Acon.=1/0 0:Bell.=2/1 0:Calc.=3/0 "
                      "0:Nux-v.=77/0 0:Xyz.=-1/0 0:Zinc.=4/0 | 6 4");
    // Single view narrows the tree to one source of one pack. Both the pack and the source number
    // are needed, as source 1 exists in each pack and both are called KT.
    options.DisplaySingle = true;
    options.SingleMMPack = 0;
    options.SingleSourceId = 1;
    // With the main pack out of view its spelling no longer wins, so the node reads acon., and the
    // additional texts of Kent are gone. The remedy count follows the view, but the source count
    // still covers all 4 used sources.
    EXPECT_EQ(Tree(), "0:acon.=1/0 0:Bell.=2/1 0:Nux-v.=77/0 0:Xyz.=-1/0 | 4 4");
    EXPECT_TRUE(HasMMText(packs, "Nux-v."));
}

TEST_F(Browser, TabsFollowDisplayOrderAndEachPacksSpelling) {
    AddUser();
    EXPECT_EQ(Tabs("Acon."), "-1/1/KT/Acon. -1/2/BO/Acon. 0/1/KT/acon. ");
    // Exchanges Kent at place 0 with the user pack's source at place 3. The tabs must follow the
    // list, so the custom pack's tab now comes before those of the main pack.
    std::swap(options.UsedSources[0], options.UsedSources[3]);
    EXPECT_EQ(Tabs("Acon."), "0/1/KT/acon. -1/2/BO/Acon. -1/1/KT/Acon. ");
    EXPECT_EQ(Tabs("Nux-v."), "0/1/KT/Nux-v. ");
    // Results mode: only sources with hits, the hit list first.
    const TResultList r{Rec("Acon.", {{2, -1}}), Rec("acon.", {{1, 0}})};
    // Kent has a text for Acon. but no hit, so its tab is dropped. The two records differ in
    // spelling and pack yet both answer for "Acon.", and the tabs keep the used-source order
    // rather than the order of the records.
    EXPECT_EQ(Tabs("Acon.", true, r), "hits 0/1/KT/acon. -1/2/BO/Acon. ");
    // Outside results mode single view leaves just the chosen source's tab, although three sources
    // have a text for this remedy.
    options.DisplaySingle = true;
    options.SingleMMPack = -1;
    options.SingleSourceId = 1;
    EXPECT_EQ(Tabs("Acon."), "-1/1/KT/Acon. ");
}

TEST_F(Browser, HitGridsSumPacksAndPadCounts) {
    AddUser();
    // Bell. has one record per pack. That gives two rows in the ungrouped grid but a single row
    // with 1 + 1 = 2 hits in the grouped one.
    const TResultList r{Rec("Bell.", {{1, -1}}), Rec("Acon.", {{1, -1}, {2, -1}}), Rec("Bell.", {{1, 0}}),
                        Rec("Zinc.", {{9, -1}, {1, 5}})};  // unknown source and pack: not listed
    TResultGrids g;
    FillResultGrids(packs, r, 0, true, g);
    // The columns are remedy, author, short name, pack index and source number. The last figure is
    // no hit count: the 2 in the Boericke row is source number 2.
    EXPECT_EQ(Rows(g.Ungrouped), "Acon.,Kent,KT,-1,1 Acon.,Boericke,BO,-1,2 Bell.,Kent,KT,-1,1 Bell.,Vlastný,KT,0,1 ");
    EXPECT_EQ(Rows(g.Grouped), "Acon.,2 Bell.,2 ");
    // The highest grouped count, which both Acon. and Bell. reach here; the two hits of Zinc. that
    // could not be matched to a source play no part.
    EXPECT_EQ(g.MaxHitCount, 2);
    EXPECT_EQ(toUtf8(g.Ungrouped.Cells(1, 0)), "Autor");
    // Each row knows its own pack and source, also after sorting.
    TStringMatrix v = VisibleGrid(g, true);
    // Row 3 is Bell. from the main pack and row 4 is Bell. from the custom pack. FindGroupRow
    // reads the pack index of an ungrouped row, and answers -1 when told that the grid is grouped,
    // whichever row is asked for.
    EXPECT_EQ(FindGroupRow(v, true, 3), -1);
    EXPECT_EQ(FindGroupRow(v, true, 4), 0);
    EXPECT_EQ(FindGroupRow(v, false, 4), -1);
    EXPECT_EQ(FindSourceOfRow(v, true, 2), 2);
    EXPECT_EQ(FindGroupRow(VisibleGrid(g, false), false, 1), -1);
    // Two packs registered during a run may show one title and short name: the rows stay apart.
    v.SetCells(1, 4, v.Cells(1, 3));
    // The three readable columns of the two Bell. rows are now equal, so only the pack index and
    // source number can tell them apart. Sorting has to move whole rows, those two columns
    // included.
    SortResultGrid(v, 1, false);
    // A set, because the order of two rows that compare equal does not matter here, only that both
    // pairs are still there.
    std::set<std::pair<int, int>> packSource;
    for (int r = 1; r < v.RowCount(); ++r)
        if (v.Cells(0, r) == "Bell.") packSource.insert({FindGroupRow(v, true, r), FindSourceOfRow(v, true, r)});
    EXPECT_EQ(packSource, (std::set<std::pair<int, int>>{{-1, 1}, {0, 1}}));
}

TEST_F(Browser, GroupedCountsSortByValue) {
    TResultList r;
    auto rec = [](const char* a, int n) {
        TResultIndex x;
        x.Abbrev = a;
        // Makes n hits in the main pack, alternating between sources 1 and 2, so a grouped count
        // has to add up over sources: 7 hits are 4 from source 1 and 3 from source 2.
        for (int i = 0; i < n; ++i) {
            x.SourceIds.Add(1 + i % 2);
            x.PackIndexes.Add(-1);
        }
        return x;
    };
    r = {rec("Acon.", 103), rec("Bell.", 7), rec("Calc.", 12)};
    TResultGrids g;
    FillResultGrids(packs, r, 1, true, g);
    // Counts are padded with zeros to the width of the largest, here three digits. Compared as
    // text, "103" would sort before "12" and "7"; as "007", "012" and "103" text order and number
    // order agree.
    EXPECT_EQ(Rows(g.Grouped), "Bell.,007 Calc.,012 Acon.,103 ");
    SortResultGrid(g.Grouped, 1, false);
    EXPECT_EQ(Rows(g.Grouped), "Acon.,103 Calc.,012 Bell.,007 ");
    SortResultGrid(g.Grouped, 0, true);
    EXPECT_EQ(Rows(g.Grouped), "Acon.,103 Bell.,007 Calc.,012 ");
    // Sort column 2 of an ungrouped list falls back to column 0 in the grouped one.
    FillResultGrids(packs, r, 2, true, g);
    // Row 1 is the first row below the headings. Had the grid stayed sorted by count, Bell. with 7
    // hits would stand here.
    EXPECT_EQ(toUtf8(g.Grouped.Cells(0, 1)), "Acon.");
}

// The bar is the count's share of the cell: 1 of 3 in 100 gives 33. A count above the maximum is
// held at the full width, and a maximum of 0 gives no bar, so nothing is divided by it.
TEST(HitBars, NeverPastTheCell) {
    struct Case {
        int count, max, width, bar;
    } cases[] = {{1, 2, 100, 50}, {2, 2, 100, 100}, {3, 2, 100, 100}, {5, 0, 100, 0}, {0, 4, 100, 0}, {1, 3, 100, 33}};
    for (const Case& c : cases) EXPECT_EQ(BarWidth(c.count, c.max, c.width), c.bar) << c.count << "/" << c.max;
}

// The search begins below the heading row, so "li" does not find "Liek". The first match in row
// order wins: "a" stops at Acon. in row 2, while "ar" goes on to row 4. Case is ignored for
// accented letters too, and an empty prefix or one longer than the cell finds nothing.
TEST(HitTypeAhead, FirstRowBeginningWithThePrefix) {
    TStringMatrix grid(2, 5);
    const char* remedies[] = {"Liek", "Bell.", "Acon.", "\xC8ist.", "Ars."};  // \xC8 = capital C with caron
    for (int r = 0; r < 5; ++r) grid.SetCells(0, r, remedies[r]);
    struct Case {
        std::string prefix;
        int row;
    } cases[] = {{"a", 2}, {"ar", 4}, {"AR", 4}, {"be", 1}, {"\xE8i", 3}, {"li", -1}, {"x", -1}, {"", -1},
                 {"acon.x", -1}};
    for (const Case& c : cases) EXPECT_EQ(FindResultRow(grid, c.prefix), c.row) << c.prefix;
}

// Ungrouped, a hit goes only if remedy, pack and source all match, so Acon. with pack 0 and source
// 2 removes nothing and returns false. Grouped, pack and source are ignored and both Bell. records
// go. The remedy is compared without regard to case.
TEST_F(Browser, DeleteResultRemovesTheRowsOwnHit) {
    struct Case {
        const char* remedy;
        bool grouped;
        int pack, source;
        bool removed;
        const char* left;
    } cases[] = {
        {"Bell.", false, 0, 1, true, "Acon.:1@-1 Acon.:2@-1 Bell.:1@-1"},  // the second pack's record
        {"BELL.", false, -1, 1, true, "Acon.:1@-1 Acon.:2@-1 Bell.:1@0"},
        {"Acon.", false, -1, 2, true, "Acon.:1@-1 Bell.:1@-1 Bell.:1@0"},
        {"bell.", true, -1, -1, true, "Acon.:1@-1 Acon.:2@-1"},  // every record of the remedy
        {"Calc.", false, -1, 1, false, "Acon.:1@-1 Acon.:2@-1 Bell.:1@-1 Bell.:1@0"},
        {"Acon.", false, 0, 2, false, "Acon.:1@-1 Acon.:2@-1 Bell.:1@-1 Bell.:1@0"},
    };
    for (const Case& c : cases) {
        // Built anew for every case, because DeleteResult changes the list it is given.
        TResultList r{Rec("Acon.", {{1, -1}, {2, -1}}), Rec("Bell.", {{1, -1}}), Rec("Bell.", {{1, 0}})};
        EXPECT_EQ(DeleteResult(r, c.remedy, c.grouped, c.pack, c.source), c.removed) << c.remedy;
        std::string s;
        for (const TResultIndex& e : r)
            for (int i = 0; i < e.SourceIds.Count(); ++i)
                s += (s.empty() ? "" : " ") + e.Abbrev + ":" + std::to_string(e.SourceIds[i]) + "@" +
                     std::to_string(e.PackIndexes[i]);
        EXPECT_EQ(s, c.left) << c.remedy;
    }
    // The printed form above leaves out a record without hits, so a record left behind empty would
    // go unnoticed there. Here the list itself must be empty once the last hit is gone.
    TResultList one{Rec("Acon.", {{1, -1}})};
    EXPECT_TRUE(DeleteResult(one, "Acon.", false, -1, 1));
    EXPECT_TRUE(one.empty());
}

// Slovak has three forms: one for 1, one for 2 to 4 and one from 5 on, and 21 takes the last.
// Search times are passed as fractions of a day, hence the division by 86400 seconds; at most two
// decimals are shown and thousands are not grouped.
TEST(StatusTexts, CountsAndTime) {
    struct Case {
        int n;
        const char* remedies;
        const char* sources;
    } cases[] = {{1, "1 liek", "1 Matéria Medica"}, {2, "2 lieky", "2 Matérie Medicy"}, {4, "4 lieky", "4 Matérie Medicy"},
                 {5, "5 liekov", "5 Matérií Medíc"}, {21, "21 liekov", "21 Matérií Medíc"}};
    for (const Case& c : cases) {
        EXPECT_EQ(RemedyCountText(c.n).toStdString(), c.remedies);
        EXPECT_EQ(SourceCountText(c.n).toStdString(), c.sources);
    }
    // A fixed locale, so the decimal comma does not depend on the machine running the test.
    const QLocale sk(QLocale::Slovak, QLocale::Slovakia);
    EXPECT_EQ(SearchTimeText(0.5 / 86400, sk).toStdString(), "0,5 sekúnd");
    EXPECT_EQ(SearchTimeText(1.234 / 86400, sk).toStdString(), "1,23 sekúnd");
    EXPECT_EQ(SearchTimeText(0, sk).toStdString(), "0 sekúnd");
    EXPECT_EQ(SearchTimeText(2000.0 / 86400, sk).toStdString(), "2000 sekúnd");
}

// The word is matched whole, without regard to case or accents, so both HLAV and hláv give way to
// hlava, while hlavy and xhlav stay. The marks + and - end a word and are kept. Text in brackets
// is left alone, since it names remedies.
TEST(QueryWords, ReplaceOnlyWholeWords) {
    struct Case {
        const char* query;
        const char* oldWord;
        const char* out;
    } cases[] = {
        {"hlav noha", "hlav", "hlava noha"},
        {"hlavy hlav", "hlav", "hlavy hlava"},
        {"noha+hlav -hlav", "hlav", "noha+hlava -hlava"},
        {"[hlav] hlav", "hlav", "[hlav] hlava"},
        {"xhlav hlavx", "hlav", "xhlav hlavx"},
        // The engine names the word folded and in its case form; the typed one is replaced.
        {"HLAV noha", "hlav", "hlava noha"},
        {"HlAv noha", "Hlav", "hlava noha"},
        {"hláv -hláv", "hlav", "hlava -hlava"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(toUtf8(ReplaceQueryWord(fromUtf8(c.query), c.oldWord, "hlava")), c.out) << c.query;
}

TEST_F(Browser, CopyOfSelectedNodes) {
    const TRemedyTreeList t = BuildRemedyTree(packs, false, {}, Catalogue);
    const int a = FindNodeByAbbrev(t, "Acon."), b = FindNodeByAbbrev(t, "Bell.");
    // The list keeps the order in which the nodes are passed, not their order in the tree, where
    // Acon. comes first.
    EXPECT_EQ(CopyRemedyList({&t.Nodes[size_t(b)], &t.Nodes[size_t(a)]}), "[Bell.; Acon.]");
    EXPECT_EQ(CopyRemedyList({}), "[");
    EXPECT_EQ(FirstRemedyNode(t), a);  // the additional text before it is skipped
    EXPECT_EQ(FindNodeByCatalogueId(t, 3), FindNodeByAbbrev(t, "Calc."));
    // The copied list resolves as typed after cleaning.
    EXPECT_EQ(CleanBrowserQuery(CopyRemedyList({&t.Nodes[size_t(b)], &t.Nodes[size_t(a)]})), "[Bell.; Acon.]");
}

// Writes each hit as line:column:length, with lines and columns counted from 0.
std::string Hits(const std::vector<TParserHit>& hits) {
    std::string s;
    for (const TParserHit& h : hits)
        s += std::to_string(h.Line) + ":" + std::to_string(h.Column) + ":" + std::to_string(h.Length) + " ";
    return s;
}

// In "Hlava, (HLAVA) hlavatý" the comma, space and brackets end words, which gives hits at columns
// 0 and 8, while hlavatý is a longer word. The tilde and the backtick are no separators, so words
// touching them are not marked.
TEST(Highlighter, WordModeMarksWholeWordsBetweenSeparators) {
    struct Case {
        const char* text;
        const char* hits;
    } cases[] = {
        {"Hlava, (HLAVA) hlavatý", "0:0:5 0:8:5 "},
        {"\nx hlava\n\nhlava", "1:2:5 3:0:5 "},
        {"~hlava~ `hlava`", ""},
        {"hlava", "0:0:5 "},           // the end of the shown text ends the word
        {"ab hlava ab", "0:3:5 "},     // two letters never
        {"žena Ženy", "0:0:4 "},
    };
    // "ab" is in the list to show that its length alone rules it out, even where it stands as a
    // separate word.
    const std::vector<QString> words{"hlava", "ab", "žena"};
    for (const Case& c : cases) EXPECT_EQ(Hits(FindWordHits(QString::fromUtf8(c.text), words)), c.hits) << c.text;
}

// The query is searched as one phrase, line by line, and may overlap itself: "aba" is found in
// "ababa" at 0 and 2. A plus sign splits it into alternatives, trimmed of spaces, whose hits come
// out merged in text order. Accents are ignored only when ResultFolded is set.
TEST(Highlighter, ExactModeComparesAsTheSearchDid) {
    TQuickParser p;
    p.ResultExact = true;
    // Parse returns false and finds nothing while the word list is empty, so exact mode needs some
    // word set, although the hits come from QueryText.
    p.SetWords({"x"});
    struct Case {
        const char* query;
        bool folded;
        const char* text;
        const char* hits;
    } cases[] = {
        {"Hlava Bolí", false, "\nHLAVA BOLÍ a\nhlava bolí", "1:0:10 2:0:10 "},
        {"aba", false, "ababa", "0:0:3 0:2:3 "},  // overlapping
        {"", false, "hlava", ""},
        {"hlava boli", true, "Hlava bolí", "0:0:10 "},
        {"hlava boli", false, "Hlava bolí", ""},
        {"hlava+noha", false, "noha, hlava\nhlava+noha", "0:0:4 0:6:5 1:0:5 1:6:4 "},  // each alternative
        {"hlava + noha", false, "noha", "0:0:4 "},
    };
    int id = 0;
    for (const Case& c : cases) {
        p.QueryText = fromUtf8(c.query);
        p.ResultFolded = c.folded;
        // The last number is part of the cache key. A new one for each case keeps the previous
        // case's hits from being returned for the same remedy.
        EXPECT_TRUE(p.Parse(QString::fromUtf8(c.text), "ACON.", 0, -1, ++id));
        EXPECT_EQ(Hits(*p.Current()), c.hits) << c.query;
    }
}

TEST(Highlighter, CacheKeysAndPasses) {
    TQuickParser p;
    EXPECT_FALSE(p.Parse("hlava", "Acon.", 0, -1, 1));  // no words: an empty list is cached
    EXPECT_TRUE(p.Current()->empty());
    // Setting words does not clear the cache, so the empty list stored by the first call still
    // answers for this key, also when the remedy is spelled in capitals.
    p.SetWords({fromUtf8("hlava")});
    EXPECT_TRUE(p.Parse("hlava", "ACON.", 0, -1, 1));  // the cached key answers
    EXPECT_TRUE(p.Current()->empty());
    EXPECT_TRUE(p.Parse("hlava", "ACON.", 1, -1, 1));  // the marked view is another text
    EXPECT_EQ(p.Current()->size(), 1u);
    // Without this the empty list stored under the key would be returned once more and the three
    // hits below would never be found.
    p.ClearCache();
    EXPECT_TRUE(p.Parse("hlava\nhlava\nhlava", "ACON.", 0, -1, 1));
    EXPECT_EQ(p.CacheSize(), 1u);
    std::vector<TParserHit> marked;
    p.FStep = 3;
    EXPECT_EQ(p.HighlightVisible(0, [&](const TParserHit& h) { marked.push_back(h); }), 3);
    EXPECT_EQ(Hits(marked), "0:0:5 1:0:5 2:0:5 ");
    // A window of one line stops after the first hit beyond it.
    p.Reset();
    p.SetWords({fromUtf8("hlava")});
    // The text "x" contains no hit. The two hits marked below come from the list cached for this
    // key, so Reset has to leave the cache in place.
    p.Parse("x", "ACON.", 0, -1, 1);
    p.FStep = 1;
    marked.clear();
    EXPECT_EQ(p.HighlightVisible(0, [&](const TParserHit& h) { marked.push_back(h); }), 2);
}

}  // namespace

namespace {

// Random texts over letters, separators and line breaks: every hit lies inside its line and spells a
// word of the list; the query rules keep lengths and never fail.
TEST(HighlighterRandom, HitsStayInsideTheirLines) {
    // The fixed seed gives the same texts in every run, so a failure can be repeated.
    std::mt19937 rng(18);
    const QString alphabet = QString::fromUtf8("abAB hl\n,.~`-[]ťŤ\r");
    for (int round = 0; round < 2000; ++round) {
        QString text;
        const int n = static_cast<int>(rng() % 60);
        for (int i = 0; i < n; ++i) text += alphabet[static_cast<int>(rng() % alphabet.size())];
        std::vector<QString> words;
        // The words use small letters only, which is why the text found at a hit is lowered before
        // it is looked up among them.
        for (int w = 0; w < 3; ++w) {
            QString word;
            for (int i = 0, len = 1 + static_cast<int>(rng() % 4); i < len; ++i) word += QString::fromUtf8("abhlť")[static_cast<int>(rng() % 5)];
            words.push_back(word);
        }
        const QStringList lines = text.split('\n');
        // Exact search gets a lowered text but is checked against the lines of the original. That
        // works because lowering these letters changes no length, so the positions agree.
        for (const auto& hits : {FindWordHits(text, words), FindExactHits(text.toLower(), words[0])}) {
            for (const TParserHit& h : hits) {
                ASSERT_GE(h.Line, 0);
                // The line must be checked before it is used as an index below, and ASSERT leaves
                // the test at the first bad hit instead of reading past the list.
                ASSERT_LT(h.Line, lines.size()) << text.toStdString();
                ASSERT_GE(h.Column, 0);
                ASSERT_LE(h.Column + h.Length, lines[h.Line].size()) << text.toStdString();
                const QString at = lines[h.Line].mid(h.Column, h.Length).toLower();
                ASSERT_TRUE(std::find(words.begin(), words.end(), at) != words.end()) << text.toStdString();
            }
        }
        // Every character of the alphabet exists in code page 1250 and takes one byte there, so
        // changes in length can be measured on the bytes.
        const std::string bytes = galv::cp1250::fromUnicode(text);
        for (TQueryCase mode : {TQueryCase::FirstUpper, TQueryCase::AllUpper})
            ASSERT_EQ(ApplyQueryCase(mode, bytes).size(), bytes.size());
        // Cleaning may only remove characters, so its result is never longer than the input.
        ASSERT_LE(CleanBrowserQuery(bytes).size(), bytes.size());
    }
}

}  // namespace
