// Remedy families: the tree and its remedy index, the family analysis (median and mean rule, order,
// single-remedy families), and the remedy search of the families window.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <map>

#include "evaluation_test_util.h"
#include "storage/db/sqlitedb.h"
#include "workspace/evaluation/families.h"

using namespace galv;
using namespace evaltest;

namespace {

// Plantae (1) > Compositae (2, own remedy 7) > Asteraceae sub (3: 1, 2); Plantae > Solanaceae (4: 2, 3,
// 2 listed twice); Minerals (5) > Salts (6: 1, 4), outside the subtree of family 1.
std::vector<TFamilyRow> Rows() {
    // Each parent stands ahead of its children, an order Build relies on. The 0 next to a false
    // HasParent is a filler, not a family id.
    return {{1, false, 0, "Plantae"},  {2, true, 1, "Compositae"}, {3, true, 2, "Asteraceae sub"},
            {4, true, 1, "Solanaceae"}, {5, false, 0, "Minerals"}, {6, true, 5, "Salts"}};
}
std::vector<TFamilyRemedyRow> RemedyRows() {
    return {{2, 7}, {3, 1}, {3, 2}, {4, 2}, {4, 3}, {4, 2}, {6, 1}, {6, 4}};
}
// Abbreviation order: 3, 1, 7, 2, 4.
const std::vector<int> kRank{0, 1, 3, 0, 4, 0, 0, 2};

// The list starts with a stale 99, so a lookup that appended to it, or left it alone for an
// unknown remedy, would show up in the result.
std::vector<int32_t> Families(const TFamilyIndex& idx, int remId) {
    std::vector<int32_t> ids{99};
    idx.GetFamiliesOfRemedy(remId, ids);
    return ids;
}

TEST(FamilyIndex, TreeAndRemedyIndex) {
    TFamilyIndex idx;
    idx.Build(Rows(), RemedyRows(), kRank);
    auto remedies = [&](int famId) { return idx.Nodes()[idx.FamilyNode(famId)].Remedies; };
    using V = std::vector<int32_t>;
    EXPECT_EQ(remedies(3), (V{1, 2}));
    // A leaf keeps the order of its rows: by kRank remedy 3 (rank 0) would come before 2 (rank 3),
    // yet 2 stays first.
    EXPECT_EQ(remedies(4), (V{2, 3}));               // listed twice, held once
    EXPECT_EQ(remedies(2), (V{1, 7, 2}));            // own remedy and the leaf's, in abbreviation order
    EXPECT_EQ(remedies(1), (V{3, 1, 2}));            // leaves only: Compositae's own 7 is not passed up
    EXPECT_EQ(remedies(5), (V{1, 4}));
    // The analysis sees the leaf and its parent, never family 1 nor families outside its subtree.
    EXPECT_EQ(Families(idx, 1), (V{2, 3}));
    // Remedy 2 sits in leaves 3 and 4, so both are listed, plus 2 as the parent of 3; the parent
    // of 4 is family 1 and is left out.
    EXPECT_EQ(Families(idx, 2), (V{2, 3, 4}));
    EXPECT_EQ(Families(idx, 4), V{});
    EXPECT_EQ(Families(idx, 7), (V{2}));
    // Unknown and negative ids give an empty list, not an exception.
    EXPECT_EQ(Families(idx, 99), V{});
    EXPECT_EQ(Families(idx, -1), V{});

    std::string name;
    int32_t count = 0;
    // The count covers the combined list {1, 7, 2}, not just the family's one own remedy.
    idx.GetFamilyInfo(2, name, count);
    EXPECT_EQ(name, "Compositae");
    EXPECT_EQ(count, 3);
    try {
        idx.GetFamilyInfo(42, name, count);
        FAIL();
    } catch (const EEvaluation& e) {
        EXPECT_STREQ(e.what(), "Families evaluation internal error.");
    }
    EXPECT_THROW(idx.FamilyNode(42), EEvaluation);

    std::vector<std::string> pre;
    for (int32_t n : idx.PreOrder()) pre.push_back(idx.Nodes()[n].FamilyName);
    EXPECT_EQ(pre, (std::vector<std::string>{"Plantae", "Compositae", "Asteraceae sub", "Solanaceae", "Minerals",
                                             "Salts"}));
}

TEST(FamilyIndex, ParentMustComeFirst) {
    std::vector<TFamilyRow> rows = Rows();
    // Family 8 asks for parent 9, which no row defines, so Build has no node to hang it on and
    // must refuse the list rather than make it a top family.
    rows.insert(rows.begin() + 1, {8, true, 9, "Orphan"});
    TFamilyIndex idx;
    try {
        idx.Build(rows, RemedyRows(), kRank);
        FAIL();
    } catch (const EEvaluation& e) {
        EXPECT_STREQ(e.what(), "Not a parent-child hierarchy");
    }
}

TEST(FamilyIndex, LoadRowsFromTheBaseDatabase) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    TDISQLite3Database db((dir.path() + "/base.db3").toStdString());
    db.CreateDatabase();
    // The child is inserted before its parent, so plain insertion order would break the
    // parent-first rule; the loader has to return family 1 ahead of 2. One top family has NULL as
    // its parent and the other empty text, and both must load as having none.
    db.Execute(
        "CREATE TABLE Families (FamId INTEGER, FamParentId INTEGER, FamilyName TEXT, FamOrderId INTEGER);"
        "INSERT INTO Families VALUES (2, 1, 'Child', 2), (1, NULL, 'Top', 1), (3, '', 'Other', 3);"
        "CREATE TABLE Remedies (RemId INTEGER, RemAbb TEXT);"
        "INSERT INTO Remedies VALUES (1, 'Sulph.'), (2, 'Calc.'), (3, 'Arn.');"
        "CREATE TABLE RemFamilies (FamId INTEGER, RemId INTEGER);"
        "INSERT INTO RemFamilies VALUES (2, 1), (2, 2), (2, 3), (3, 1);");
    TDISqlite3UniDirQuery q(&db);
    std::vector<TFamilyRow> rows;
    std::vector<TFamilyRemedyRow> rems;
    LoadFamilyRows(q, rows, rems);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].FamId, 1);
    EXPECT_FALSE(rows[0].HasParent);
    EXPECT_TRUE(rows[1].HasParent);
    EXPECT_EQ(rows[1].ParentId, 1);
    EXPECT_FALSE(rows[2].HasParent);  // empty text
    std::vector<std::pair<int, int>> pairs;
    for (auto& r : rems) pairs.emplace_back(r.FamId, r.RemId);
    // Within family 2 the remedies come by abbreviation, Arn. (3), Calc. (2), Sulph. (1), although
    // they were inserted as 1, 2, 3.
    EXPECT_EQ(pairs, (std::vector<std::pair<int, int>>{{2, 3}, {2, 2}, {2, 1}, {3, 1}}));
}

// Families given directly: each remedy number belongs to the listed families.
class FakeFamilies : public IFamilySource {
public:
    std::map<int32_t, std::vector<int32_t>> Of;
    std::map<int32_t, std::string> Names;
    void GetFamiliesOfRemedy(int32_t remId, std::vector<int32_t>& ids) const override {
        ids.clear();
        auto it = Of.find(remId);
        if (it != Of.end()) ids = it->second;
    }
    // The count is always 0 here, so the 4 expected for Beta2 below can only come from the
    // analysis counting scored remedies itself. Unknown ids throw the same error as the real
    // index.
    void GetFamilyInfo(int32_t famId, std::string& name, int32_t& count) const override {
        auto it = Names.find(famId);
        if (it == Names.end()) throw EEvaluation("Families evaluation internal error.");
        name = it->second;
        count = 0;
    }
};

TEST(FamilyAnalysis, MedianAndMeanRuleAndOrder) {
    struct Fam {
        int id;
        std::string name;
        std::vector<double> scores;
    };
    // A family's value is the larger of its mean and median. Kappa's mean 69 / 3 = 23 beats its
    // median 10, while Omega's median 39 beats its mean. With an even count the median is halfway
    // between the middle two: (10 + 8) / 2 = 9 for Beta2.
    const std::vector<Fam> fams = {
        {10, "Gamma", {30, 20, 10}},     // mean 20, median 20
        {11, "Beta2", {30, 10, 8, 6}},   // median 9, mean 13.5
        {12, "Kappa", {50, 10, 9}},      // mean 23, median 10
        {13, "Omega", {40, 39, 1}},      // mean 26.7, median 39
        {14, "Single", {100}},           // one remedy: not shown
        {15, "Delta", {25, 15}},         // 20, ties with Gamma
        {16, "Zeta", {5, 5}},            // 5, ties with Alpha at the bottom
        {17, "Alpha", {5, 5}},
    };
    FakeFamilies src;
    std::vector<TRepRemedyRec> scores;
    int remId = 0;
    for (const Fam& f : fams) {
        src.Names[f.id] = f.name;
        for (double s : f.scores) {
            TRepRemedyRec r;
            r.RemId = ++remId;
            r.Score = s;
            scores.push_back(r);
            src.Of[remId] = {f.id};
        }
    }
    std::sort(scores.begin(), scores.end(), [](auto& a, auto& b) { return a.Score < b.Score; });
    const std::vector<TRepFamRec> out = EvaluateFamilies(scores, src);
    std::vector<std::pair<std::string, double>> got;
    for (const TRepFamRec& f : out) got.emplace_back(f.Name, f.Value);
    // Highest value first, equal values by name: Delta precedes Gamma although its id 15 is larger
    // than 10.
    EXPECT_EQ(got, (std::vector<std::pair<std::string, double>>{{"Omega", 39}, {"Kappa", 23}, {"Delta", 20},
                                                                 {"Gamma", 20}, {"Beta2", 13.5}, {"Alpha", 5},
                                                                 {"Zeta", 5}}));
    const TRepFamRec& beta = out[4];
    EXPECT_EQ(beta.Count, 4);
    EXPECT_DOUBLE_EQ(beta.Median, 9);
    // Scores are kept as whole hundredths, so 30 becomes 3000.
    EXPECT_EQ(beta.Scores100, (std::vector<int64_t>{3000, 1000, 800, 600}));  // best first
    // Unknown family id: the analysis fails loudly.
    src.Names.erase(13);
    EXPECT_THROW(EvaluateFamilies(scores, src), EEvaluation);
}

TEST(FamilyAnalysis, ThroughTheEvaluation) {
    TFamilyIndex idx;
    idx.Build(Rows(), RemedyRows(), kRank);
    const TEvalCatalogue cat = Catalogue({"Sulph.", "Calc.", "Arn.", "Bell.", "Lyc.", "Nux.", "Cham."});
    TEvalDesktop desk{Rubric("R", 10, {{1, 1}, {2, 2}, {3, 1}, {4, 1}})};
    TEvalInputs in = Inputs(cat);
    // Grade g weighs g here, so with rubric weight 10 remedy 2 scores 20 and the others 10. Remedy
    // 7 is in no rubric, which is why Compositae counts two remedies and not the three of the
    // index.
    in.GradeWeight = {0, 1, 2, 3, 4};
    in.Families = &idx;
    TEvaluation ev;
    ASSERT_EQ(ev.EvaluateDesktop(desk, in), TEvalOutcome::Ranked);
    std::vector<std::pair<std::string, int>> got;
    for (const TRepFamRec& f : ev.FFamilyScores) got.emplace_back(f.Name, f.Count);
    // Every family holds two survivors worth 20 and 10: value 15 each, so they come by name.
    EXPECT_EQ(got, (std::vector<std::pair<std::string, int>>{{"Asteraceae sub", 2}, {"Compositae", 2},
                                                              {"Solanaceae", 2}}));
    // Nothing surviving clears the family results too.
    TEvalDesktop none{Rubric("R", 10, {{1, 1}}), Rubric("N", 0, {{1, 1}}, false, true)};
    // The negative filter N removes remedy 1, the only one in R. The same ev runs again, so
    // leftovers of the first evaluation would be noticed.
    EXPECT_EQ(ev.EvaluateDesktop(none, in), TEvalOutcome::NothingLeft);
    EXPECT_TRUE(ev.FFamilyScores.empty());
}

TEST(FamilySearch, PatternAndMask) {
    // The typed case picks the pattern: small letters search anywhere in the name, a capital first
    // letter ties the text to the start, all capitals ask for the exact text, and a single small
    // letter is looked for at the end. Blanks around the text are dropped.
    EXPECT_EQ(FamilySearchPattern("arn"), QStringLiteral("*arn*"));
    EXPECT_EQ(FamilySearchPattern(" Arn "), QStringLiteral("Arn*"));
    EXPECT_EQ(FamilySearchPattern("a"), QStringLiteral("*a"));
    EXPECT_EQ(FamilySearchPattern("ARN"), QStringLiteral("ARN"));
    EXPECT_EQ(FamilySearchPattern("   "), QString());
    struct Case {
        const char* text;
        const char* mask;
        bool match;
    };
    // Masks ignore case, accented letters included, and must cover the whole text, so "*arn" fails
    // on Arnica. A ? needs a character to stand for.
    const Case cases[] = {{"Arnica montana", "*arn*", true}, {"Arnica", "Arn*", true}, {"Belladonna", "*a", true},
                          {"Bella", "*x", false},            {"abc", "a?c", true},     {"ab", "a?c", false},
                          {"Žihľava", "*IHĽ*", true},        {"Arnica", "*arn", false}};
    for (const Case& c : cases)
        EXPECT_EQ(MatchesMask(QString::fromUtf8(c.text), QString::fromUtf8(c.mask)), c.match) << c.text << " " << c.mask;
}

TEST(FamilySearch, FindAndFindNext) {
    TFamilyIndex idx;
    idx.Build(Rows(), RemedyRows(), kRank);
    std::vector<QString> names(8);
    names[1] = "Arnica";
    names[2] = "Bellis perennis";
    names[3] = "Belladonna";
    names[4] = "Calcarea";
    names[7] = "Chamomilla";
    const QString p = FamilySearchPattern("bell");
    // The start -1 with false searches from the top; the result is a position in Nodes(), or -1.
    // Compositae also holds Bellis perennis and comes earlier, but it is no leaf, so Asteraceae
    // sub is the first hit.
    const int32_t first = FindRemedyFamily(idx, names, p, -1, false);
    ASSERT_GE(first, 0);
    EXPECT_EQ(idx.Nodes()[first].FamId, 3);
    const int32_t next = FindRemedyFamily(idx, names, p, first, true);
    ASSERT_GE(next, 0);
    EXPECT_EQ(idx.Nodes()[next].FamId, 4);
    // The search does not wrap round: after Solanaceae only Salts is left, with Arnica and
    // Calcarea.
    EXPECT_EQ(FindRemedyFamily(idx, names, p, next, true), -1);
    // Only leaf families are searched: Chamomilla belongs to Compositae itself.
    EXPECT_EQ(FindRemedyFamily(idx, names, FamilySearchPattern("cham"), -1, false), -1);
}

}  // namespace
