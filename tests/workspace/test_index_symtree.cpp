// The tree table KLEV built from the rubric texts.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <map>

#include "index_test_util.h"
#include "workspace/repertory/symtree.h"

using namespace galv;
using namespace galv::indextest;

namespace {

// One KLEV row as read back by build(), keyed there by its LevId; the parent ids are needed just
// long enough to spell out the path.
struct Node {
    int64_t parent;  // 0 for a top node
    std::string text;
    int64_t symId;
    bool operator==(const Node&) const = default;
};

// The fixture keeps the rubric texts in one database and lets BuildSymptomTree write the tree into
// a second file. Tests fill the texts with rubrics(), then call build(), which reads the finished
// table back in a form that does not depend on the ids.
class SymptomTreeTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString treeFile = dir.path() + "/tree.db3";
    TDISQLite3Database rep;
    TDISqlite3UniDirQuery q{&rep};
    TDISQLite3Database tree;

    void SetUp() override {
        rep.DatabaseName = (dir.path() + "/rep.db3").toStdString();
        rep.CreateDatabase();
        rep.Execute("CREATE TABLE Symptoms (SymId INTEGER, SymName TEXT)");
    }
    void rubrics(const std::vector<std::pair<int, std::string>>& rows) {
        // The old rows go first, so a test can call this repeatedly and each tree comes from the
        // given rows alone.
        rep.Execute("DELETE FROM Symptoms");
        for (const auto& [id, text] : rows)
            rep.Execute("INSERT INTO Symptoms VALUES (" + std::to_string(id) + "," + sqlText(text) + ")");
    }
    // The table as (parent text path -> node), independent of the ids given out.
    std::multimap<std::string, std::pair<std::string, int64_t>> build() {
        BuildSymptomTree(tree, treeFile, "", q, TRubricSource::ForRepertory(false));
        EXPECT_TRUE(tree.Connected());
        std::map<int64_t, Node> nodes;
        TDISqlite3UniDirQuery t(&tree);
        t.Open("SELECT LevId, ParentId, SymPart, SymId, EditInfo FROM KLEV ORDER BY LevId");
        while (!t.Eof()) {
            // A NULL parent marks a top node and is stored as 0, the value at which the path loop
            // below stops.
            nodes[t.AsInt64(0)] = {t.IsNull(1) ? 0 : t.AsInt64(1), t.AsString(2), t.AsInt64(3)};
            EXPECT_EQ(t.AsInteger(4), 0);
            t.Next();
        }
        std::multimap<std::string, std::pair<std::string, int64_t>> out;
        // All nodes are collected before any path is formed, so a parent may have a higher id than
        // its child. Nodes are visited in LevId order and a multimap keeps equal keys in insertion
        // order, so comparing two trees also compares the order of siblings.
        for (const auto& [id, n] : nodes) {
            std::string path;
            // The walk goes from the parent up to the top and puts each text in front, so
            // "evening" below "Head, pain" is filed under "Head, pain/".
            for (int64_t p = n.parent; p != 0; p = nodes.at(p).parent) path = nodes.at(p).text + "/" + path;
            out.emplace(path, std::make_pair(n.text, n.symId));
        }
        return out;
    }
    using Tree = std::multimap<std::string, std::pair<std::string, int64_t>>;
};

TEST_F(SymptomTreeTest, SharedPrefixesAndMergedChains) {
    // SymId -1 marks a node that stands for no rubric. In the first case "Head" has the single
    // child "pain" and the two become "Head, pain", which stays a parent because it has two
    // children. These follow in text order, evening before morning, although their rubric ids run
    // the other way.
    const struct {
        const char* what;
        std::vector<std::pair<int, std::string>> rows;
        Tree expected;
    } cases[] = {
        {"a node with a single child merges into it when the next first part starts",
         {{1, "Head, pain, morning"}, {2, "Head, pain, evening"}, {3, "Mind"}},
         {{"", {"Head, pain", -1}}, {"Head, pain/", {"evening", 2}}, {"Head, pain/", {"morning", 1}}, {"", {"Mind", 3}}}},
        {"a lone rubric under its chapter becomes one top-level leaf",
         {{1, "Head, vertigo"}, {2, "Mind"}},
         {{"", {"Head, vertigo", 1}}, {"", {"Mind", 2}}}},
        {"a comma inside parentheses does not split",
         {{1, "Pain (left, right), sharp"}, {2, "Pain (left, right), dull"}},
         {{"", {"Pain (left, right)", -1}}, {"Pain (left, right)/", {"dull", 2}}, {"Pain (left, right)/", {"sharp", 1}}}},
        {"a text ending in a comma gets no leaf; equal texts get a leaf each",
         {{1, "Head,"}, {2, "Head, a"}, {3, "Head, a"}, {4, "Head, b"}},
         {{"", {"Head", -1}}, {"Head/", {"a", 2}}, {"Head/", {"a", 3}}, {"Head/", {"b", 4}}}},
        {"markers are expanded",
         {{1, "CHRK_SYMPTOME, x"}, {2, "CHRK_SYMPTOME, y"}},
         {{"", {"CHARAKTERISTISCHE SYMPTOME", -1}},
          {"CHARAKTERISTISCHE SYMPTOME/", {"x", 1}},
          {"CHARAKTERISTISCHE SYMPTOME/", {"y", 2}}}},
        {"quotes and code page 1250 text survive",
         {{1, cp("Žalúdok, 'ťah'")}, {2, cp("Žalúdok, ústa")}},
         {{"", {cp("Žalúdok"), -1}}, {cp("Žalúdok/"), {cp("'ťah'"), 1}}, {cp("Žalúdok/"), {cp("ústa"), 2}}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        rubrics(c.rows);
        EXPECT_EQ(build(), c.expected);
    }
}

TEST_F(SymptomTreeTest, StrayUnderscoreKeepsTheOldTree) {
    rubrics({{1, "Head"}});
    build();
    // The connection is closed so that the bytes are read from a finished file, and so that the
    // check after the failed build shows it was not opened again.
    tree.Close();
    const std::string before = readBytes(treeFile);
    rubrics({{1, "Head"}, {2, "bad_text"}});
    try {
        // The underscore in "bad_text" belongs to no known marker, and the exception leaves
        // build() before its own checks run.
        build();
        FAIL() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Unexpected error ocurred.");
    }
    EXPECT_FALSE(tree.Connected());
    EXPECT_EQ(readBytes(treeFile), before);
    EXPECT_FALSE(QFile::exists(treeFile + ".new"));
}

TEST_F(SymptomTreeTest, MultiPhraseRepertoryUsesPhraseOne) {
    // The Symptoms table from SetUp stays empty, so the texts can come from SymptomsSVK alone;
    // "Lebka", the second phrase of rubric 1, must not appear.
    rep.Execute("CREATE TABLE SymptomsSVK (SymId INTEGER, PhraseId INTEGER, SymName TEXT);"
                "INSERT INTO SymptomsSVK VALUES (1,1,'Hlava'),(1,2,'Lebka'),(2,1,'Mysel')");
    BuildSymptomTree(tree, treeFile, "", q, TRubricSource::ForRepertory(true));
    TDISqlite3UniDirQuery t(&tree);
    // The inner query sorts by LevId so that the texts are joined in tree order.
    t.Open("SELECT group_concat(SymPart, '|') FROM (SELECT SymPart FROM KLEV ORDER BY LevId)");
    EXPECT_EQ(t.AsString(0), "Hlava|Mysel");
}

}  // namespace
