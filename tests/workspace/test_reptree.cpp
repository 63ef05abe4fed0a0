// The repertory tree: lazy loading of levels, the path marks, the node path and the search of a
// rubric's place in the tree, on a small tree table (also damaged ones).
#include <gtest/gtest.h>

#include "browse_fixture.h"
#include "workspace/core/reptree.h"

using namespace galv;
using galv::test::NumberedRemedies;
using galv::test::TBrowseFixture;

namespace {

// Hlava (heading)
//   bolesť (rubric 10)      závrat (rubric 11, no remedies)
//   Akútne (heading)
//     ráno (rubric 12)
// Kopf (rubric 13 at the top)
// Prázdna (heading) with x (rubric 14, no remedies)
// a heading without text
class RepTreeTest : public ::testing::Test {
protected:
    TBrowseFixture f{NumberedRemedies(12)};
    void SetUp() override {
        f.Node(1, 0, "Hlava");
        f.Node(2, 1, "bolesť", 10);
        f.Node(3, 1, "závrat", 11);
        f.Node(4, 1, "Akútne");
        f.Node(5, 4, "ráno", 12);
        f.Node(6, 0, "Kopf", 13);
        f.Node(7, 0, "Prázdna");
        f.Node(8, 7, "x", 14);
        f.Node(9, 0, nullptr);
        for (int r = 1; r <= 12; ++r) f.Grade(10, r, 1 + r % 4);
        f.Grade(12, 3, 2);
        f.Grade(13, 4, 4);
        f.SetRemedyCount(11, 0);
        f.SetRemedyCount(14, 0);
    }
    std::vector<std::string> Texts(const TRepTreeData& tree, int node) {
        std::vector<std::string> out;
        for (int c : tree.Children(node)) out.push_back(cp1250::toUtf8(tree.Rec(c).Text));
        return out;
    }
    int Child(const TRepTreeData& tree, int node, int32_t nodeId) { return tree.FindChild(node, nodeId); }
};

}  // namespace

TEST_F(RepTreeTest, LevelsLoadWhenOpenedWithoutRemedylessRubrics) {
    TRepTreeData tree;
    EXPECT_TRUE(tree.NeedsLoad(TRepTreeData::kRoot));
    EXPECT_EQ(tree.Load(f.Ws, TRepTreeData::kRoot, true), 4);
    EXPECT_EQ(Texts(tree, TRepTreeData::kRoot), (std::vector<std::string>{"", "Hlava", "Kopf", "Prázdna"}));
    const int hlava = Child(tree, TRepTreeData::kRoot, 1);
    const int kopf = Child(tree, TRepTreeData::kRoot, 6);
    EXPECT_EQ(tree.Rec(hlava).Level, 1);
    EXPECT_EQ(tree.Rec(hlava).SymId, -1);
    EXPECT_TRUE(tree.HasChildren(hlava));
    EXPECT_TRUE(tree.NeedsLoad(hlava));
    EXPECT_EQ(tree.Rec(kopf).Level, 0);
    EXPECT_EQ(tree.Rec(kopf).SymId, 13);
    EXPECT_FALSE(tree.HasChildren(kopf));
    EXPECT_EQ(tree.Rec(kopf).RemediesHtml, QStringLiteral("<FONT COLOR=clRed><b>R04.</b> (4)"));

    EXPECT_EQ(tree.Load(f.Ws, hlava, true), 2);
    EXPECT_EQ(Texts(tree, hlava), (std::vector<std::string>{"Akútne", "bolesť"}));
    const int akutne = Child(tree, hlava, 4);
    EXPECT_EQ(tree.Rec(akutne).Level, 2);
    EXPECT_EQ(tree.Rec(Child(tree, hlava, 2)).RemediesHtml.count(QStringLiteral("<br>")), 1);
    EXPECT_EQ(tree.Load(f.Ws, hlava, true), 0);  // loaded once

    // A heading whose rubrics all lack remedies expands to nothing.
    const int prazdna = Child(tree, TRepTreeData::kRoot, 7);
    EXPECT_TRUE(tree.HasChildren(prazdna));
    EXPECT_EQ(tree.Load(f.Ws, prazdna, true), 0);
    EXPECT_FALSE(tree.HasChildren(prazdna));
}

TEST_F(RepTreeTest, RemediesTextOnlyWhenShownAndNoLimitOnRemedyCounts) {
    // A rubric said to have more remedies than any limit: it and every sibling after it load.
    f.SetRemedyCount(10, 5000);
    TRepTreeData tree;
    tree.Load(f.Ws, TRepTreeData::kRoot, false);
    const int hlava = Child(tree, TRepTreeData::kRoot, 1);
    EXPECT_EQ(tree.Load(f.Ws, hlava, false), 2);
    EXPECT_TRUE(tree.Rec(Child(tree, hlava, 2)).RemediesHtml.isEmpty());
}

TEST_F(RepTreeTest, PathMarksFollowTheFocusAndThePathText) {
    TRepTreeData tree;
    tree.Load(f.Ws, TRepTreeData::kRoot, false);
    const int hlava = Child(tree, TRepTreeData::kRoot, 1);
    tree.Load(f.Ws, hlava, false);
    const int akutne = Child(tree, hlava, 4);
    tree.Load(f.Ws, akutne, false);
    const int rano = Child(tree, akutne, 5);
    const int bolest = Child(tree, hlava, 2);
    const int kopf = Child(tree, TRepTreeData::kRoot, 6);

    tree.MoveFocus(-1, rano);
    EXPECT_TRUE(tree.Rec(hlava).OnPath);
    EXPECT_TRUE(tree.Rec(akutne).OnPath);
    EXPECT_FALSE(tree.Rec(rano).OnPath);  // the node itself is not marked
    tree.MoveFocus(rano, bolest);
    EXPECT_TRUE(tree.Rec(hlava).OnPath);
    EXPECT_FALSE(tree.Rec(akutne).OnPath);
    const std::vector<int> changed = tree.MoveFocus(bolest, kopf);
    EXPECT_EQ(changed, std::vector<int>{hlava});
    EXPECT_FALSE(tree.Rec(hlava).OnPath);

    EXPECT_EQ(cp1250::toUtf8(tree.NodePath(rano)), "Hlava, Akútne, ráno");
    EXPECT_EQ(cp1250::toUtf8(tree.NodePath(kopf)), "Kopf");
}

TEST_F(RepTreeTest, FindRubricNestedAtTheTopAndAbsent) {
    struct Case {
        int32_t symId;
        const char* text;
        int32_t nodeId;  // -1: not found
    };
    for (const Case c : {Case{12, "Hlava, Akútne, ráno", 5}, Case{10, "Hlava, bolesť", 2}, Case{13, "Kopf", 6},
                         Case{99, "Nič, také", -1}, Case{11, "Hlava, závrat", -1},
                         // One comma: one level above the parent is looked up, which is the top here.
                         Case{12, "Hlava, ráno", 5}, Case{12, "ráno", -1}}) {
        SCOPED_TRACE(c.text);
        TRepTreeData tree;
        const int node = FindRubricInRepTree(f.Ws, tree, c.symId, cp1250::fromUtf8(c.text), false);
        if (c.nodeId < 0) {
            EXPECT_EQ(node, -1);
        } else {
            ASSERT_GE(node, 1);
            EXPECT_EQ(tree.Rec(node).NodeId, c.nodeId);
            EXPECT_EQ(tree.Rec(node).SymId, c.symId);
        }
    }
}

TEST_F(RepTreeTest, CyclesAndSelfParentsNeverLoop) {
    f.Node(20, 21, "a");
    f.Node(21, 20, "b");
    f.Node(22, 21, "c", 12);
    f.Node(23, 23, "d", 13);
    std::vector<int32_t> path;
    EXPECT_TRUE(FindRubricPath(f.Ws, 12, "a, b, c, d, e", path));
    // The first row for rubric 12 is the real one; the damaged rows are never reached from the top.
    TRepTreeData tree;
    EXPECT_EQ(tree.Rec(FindRubricInRepTree(f.Ws, tree, 12, "Hlava, Akútne, ráno", false)).NodeId, 5);
    f.Ws.TreeDatabase.Execute("DELETE FROM KLEV WHERE LevId IN (5, 6)");
    for (const auto& [symId, text] : {std::pair{12, "a, b, c, d, e, f, g"}, std::pair{13, "d, d, d"}}) {
        EXPECT_TRUE(FindRubricPath(f.Ws, symId, text, path));
        EXPECT_LE(path.size(), std::count(text, text + std::strlen(text), ',') + 2u);
        TRepTreeData t;
        EXPECT_EQ(FindRubricInRepTree(f.Ws, t, symId, text, false), -1);
    }
}

TEST_F(RepTreeTest, ARepeatedKeyFindsTheRubricsOwnRow) {
    // A damaged table gives key 5 to another row under the same heading; the rubric's row is still
    // the one reached, and a rubric whose row is gone is not found through the other.
    f.Node(5, 4, "iný", 10);
    TRepTreeData tree;
    const int node = FindRubricInRepTree(f.Ws, tree, 12, "Hlava, Akútne, ráno", false);
    ASSERT_GE(node, 1);
    EXPECT_EQ(tree.Rec(node).SymId, 12);
    TRepTreeData again;
    const int other = FindRubricInRepTree(f.Ws, again, 10, "Hlava, bolesť", false);
    ASSERT_GE(other, 1);
    EXPECT_EQ(again.Rec(other).SymId, 10);
}

TEST(RepTreeText, IncrementalSearchMatchesThePrefixFoldedOrNot) {
    struct Case {
        const char* node;
        const char* typed;
        bool fold, match;
    };
    for (const Case c : {Case{"Žalúdok", "žal", false, true}, Case{"Žalúdok", "zal", false, false},
                         Case{"Žalúdok", "zal", true, true}, Case{"Hlava", "HL", false, true},
                         Case{"Hlava", "hlavy", false, false}, Case{"", "", false, true}}) {
        EXPECT_EQ(RepTreeTextMatches(cp1250::fromUtf8(c.node), cp1250::fromUtf8(c.typed), c.fold), c.match)
            << c.node << " / " << c.typed;
    }
}
