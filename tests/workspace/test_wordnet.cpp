// The WordNet term tree on the demo dictionary: the case modes on heart, synonyms and relations, the
// empty-text rule, loading once, hostile words and damaged dictionaries.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "ground/messages/messages.h"
#include "demo_folder.h"
#include "storage/db/sqlitedb.h"
#include "workspace/core/wordnet.h"

using namespace galv;

namespace {

// Runs the term tree against a fresh copy of the demo dictionary, made in a temporary folder for
// each test. A test calls Fill with a word to get the top nodes, then opens nodes in place with
// Expand and checks texts, ids and the number of queries asked. Nodes load step by step: a term
// first holds a placeholder, and a relation first holds only the id of its target. The last test
// builds damaged files and adds awkward rows before it fills a tree. Texts and Child look only at
// direct children, not at deeper levels.
QStringList Texts(const TTermNode& parent) {
    QStringList out;
    for (const auto& c : parent.Children) out << c->Rec.Text;
    return out;
}

// Returns the first child with exactly this text, or null. The pointer is borrowed from the tree,
// so it must not be used after the parent's children are replaced.
const TTermNode* Child(const TTermNode& parent, const QString& text) {
    for (const auto& c : parent.Children)
        if (c->Rec.Text == text) return c.get();
    return nullptr;
}

struct WordNet : ::testing::Test {
    void SetUp() override {
        // A fatal failure in SetUp makes gtest skip the test body, so no test runs without its
        // folder.
        ASSERT_TRUE(dir.isValid());
        galvtest::CopyDemoTo(dir.path());
        db.DatabaseName = dir.filePath(QStringLiteral("dict.db3")).toStdString();
    }
    // The order of these members matters: they are destroyed in reverse, so the tree goes before
    // the handle it points to, and the handle before the folder that holds its file.
    QTemporaryDir dir;
    TDISQLite3Database db;
    TTermTree tree{&db};
};

TEST_F(WordNet, CaseModesOnHeart) {
    struct Case {
        const char* word;
        int mode;
        QStringList terms;
    };
    // In mode 0 the capitals choose the match: "heart" matches anywhere and finds sweetheart,
    // while "Heart" matches only at the start and drops it. Mode 1 matches at the start whatever
    // the case, and mode 2 matches the whole term, with HEART still finding heart.
    const Case cases[] = {
        {"heart", 0, {"heart", "heart attack", "heartburn", "sweetheart"}},
        {"Heart", 0, {"heart", "heart attack", "heartburn"}},
        {"heart", 1, {"heart", "heart attack", "heartburn"}},
        {"HEART", 2, {"heart"}},
        {"heart", 2, {"heart"}},
        {"heart attack", 0, {"heart attack"}},
        {"", 0, {}},
    };
    for (const Case& c : cases) {
        // Clearing first keeps the last case's terms from being counted here, which matters most
        // for the empty word that expects no terms.
        tree.Clear();
        tree.Fill(QString::fromLatin1(c.word), c.mode);
        EXPECT_EQ(Texts(tree.Root()), c.terms) << c.word << " mode " << c.mode;
        for (const auto& t : tree.Root().Children) {
            // A term that has not been opened holds exactly one child, the placeholder. The size
            // is asserted because the next line indexes that child.
            ASSERT_EQ(t->Children.size(), 1u);
            EXPECT_EQ(t->Children[0]->Rec.Id, kTermPlaceholder);
        }
    }
}

TEST_F(WordNet, PatternsAreQuotedLiterals) {
    EXPECT_EQ(TermPattern(QStringLiteral("heart"), 0), "%heart%");
    // A capital first letter drops the leading %, a capital last letter drops the trailing one,
    // and the pattern itself is in lower case.
    EXPECT_EQ(TermPattern(QStringLiteral("Heart"), 0), "heart%");
    EXPECT_EQ(TermPattern(QStringLiteral("hearT"), 0), "%heart");
    // A blank becomes an underscore, which LIKE takes as any single character.
    EXPECT_EQ(TermPattern(QStringLiteral("heart attack"), 2), "heart_attack");
    EXPECT_NE(TermLookupSql("it's").find("LIKE 'it''s'"), std::string::npos);
    // Of the three quotes in a row, the first opens the literal and the other two are the word's
    // own quote, doubled.
    EXPECT_NE(RelationSql(QStringLiteral("'; DROP"), 5).find("rel_type='''; DROP'"), std::string::npos);
    // Words that must neither break the statement nor match every term.
    struct Case {
        const char* word;
        int mode;
        int expected;  // -1: any count, no error
    };
    // TERM_TEXT read as a column name would compare the column with itself and match the terms at
    // large, so a count of 0 shows that it stayed a literal. A lone % is itself a wildcard, so its
    // count is left open.
    const Case cases[] = {{"\"", 0, 0}, {"'", 0, 0}, {"%", 0, -1}, {"TERM_TEXT", 2, 0}, {"Term texT", 0, 0},
                          {"term_text", 0, 0}, {"x' OR '1'='1", 0, 0}};
    for (const Case& c : cases) {
        tree.Clear();
        ASSERT_NO_THROW(tree.Fill(QString::fromLatin1(c.word), c.mode)) << c.word;
        if (c.expected >= 0) { EXPECT_EQ(static_cast<int>(tree.Root().Children.size()), c.expected) << c.word; }
    }
}

TEST_F(WordNet, SynonymsRelationsAndTheEmptyTextRule) {
    tree.Fill(QStringLiteral("ticker"), 0);
    ASSERT_EQ(tree.Root().Children.size(), 1u);
    TTermNode& ticker = *tree.Root().Children[0];
    ASSERT_TRUE(tree.Expand(ticker));
    // The group's other terms under the synonym header, then the relations of the group's head.
    ASSERT_GE(ticker.Children.size(), 1u);
    const TTermNode* header = Child(ticker, Msg(MsgId::WordNetSynonyms));
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->Rec.Id, 0);
    EXPECT_EQ(Texts(*header), QStringList{"heart"});
    EXPECT_TRUE(header->Children[0]->Rec.Desc.isEmpty());
    EXPECT_EQ(header->Children[0]->Rec.TermType, ticker.Rec.TermType);
    const TTermNode* hypernym = Child(ticker, QStringLiteral("hypernym"));
    ASSERT_NE(hypernym, nullptr);
    // An unopened relation carries a marker as its id and keeps the target's id in RelTermId, so
    // the target is queried only when the node is expanded.
    EXPECT_EQ(hypernym->Rec.Id, kRelationNotLoaded);
    EXPECT_EQ(hypernym->Rec.RelTermId, 101);
    EXPECT_NE(Child(ticker, QStringLiteral("part meronym")), nullptr);

    // heartburn is in no group: relation nodes only.
    tree.Fill(QStringLiteral("heartburn"), 0);
    TTermNode& burn = *tree.Root().Children[0];
    tree.Expand(burn);
    EXPECT_EQ(Texts(burn), QStringList{"hypernym"});

    // heart attack's hypernym is term 110, whose text is empty: the term after it is shown.
    tree.Fill(QStringLiteral("heart attack"), 0);
    TTermNode& attack = *tree.Root().Children[0];
    tree.Expand(attack);
    TTermNode* rel = nullptr;
    for (auto& c : attack.Children)
        if (c->Rec.Text == QStringLiteral("hypernym")) rel = c.get();
    ASSERT_NE(rel, nullptr);
    // Counted after attack was opened, so the one extra query is the relation's own. That query
    // also steps over the empty term 110 to reach 111.
    const int before = tree.QueryCount();
    ASSERT_TRUE(tree.Expand(*rel));
    EXPECT_EQ(tree.QueryCount(), before + 1);
    EXPECT_EQ(rel->Rec.Id, 0);
    ASSERT_EQ(rel->Children.size(), 1u);
    EXPECT_EQ(rel->Children[0]->Rec.Id, 111);
    EXPECT_EQ(rel->Children[0]->Rec.Text, QStringLiteral("cardiac arrest"));
    EXPECT_FALSE(rel->Children[0]->Rec.Desc.isEmpty());
    // Expanding again asks nothing.
    EXPECT_FALSE(tree.Expand(*rel));
    EXPECT_FALSE(tree.Expand(attack));
    EXPECT_EQ(tree.QueryCount(), before + 1);

    // Walking: a related term becomes the only top node; a synonym (no definition) does not walk.
    EXPECT_TRUE(tree.Walk(*rel->Children[0]));
    // Walk has replaced the top nodes, so attack and rel must not be used from here on.
    ASSERT_EQ(Texts(tree.Root()), QStringList{"cardiac arrest"});
    EXPECT_EQ(tree.Root().Children[0]->Children[0]->Rec.Id, kTermPlaceholder);
}

TEST_F(WordNet, DamagedDictionariesGiveASlovakErrorOrNothing) {
    const QString junk = dir.filePath(QStringLiteral("junk.db3"));
    {
        QFile f(junk);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // These bytes lack the header of an SQLite file. An empty file would not do, since SQLite
        // opens one as an empty database.
        f.write(QByteArray(2048, 'j'));
    }
    TDISQLite3Database bad(junk.toStdString());
    TTermTree t(&bad);
    EXPECT_THROW(t.Fill(QStringLiteral("heart"), 0), EWordNetError);

    // A foreign database: the tables are missing.
    const QString foreign = dir.filePath(QStringLiteral("foreign.db3"));
    {
        TDISQLite3Database f(foreign.toStdString());
        f.CreateDatabase();
        f.Execute("CREATE TABLE other (x)");
    }
    TDISQLite3Database fdb(foreign.toStdString());
    TTermTree ft(&fdb);
    try {
        ft.Fill(QStringLiteral("heart"), 0);
        // Reached only when Fill did not throw, which fails the test.
        FAIL();
    } catch (const EWordNetError& e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).startsWith(QString::fromUtf8("Slovník"))) << e.what();
    }

    // NULLs, a relation to a missing term, a cycle and term ids that look like placeholders.
    db.Open();
    db.Execute("INSERT INTO description VALUES (900, NULL)");
    db.Execute("INSERT INTO terms VALUES (900, 'loopy', NULL, 900, 0)");
    db.Execute("INSERT INTO terms VALUES (-1, 'loopy minus', 1, 900, 0)");
    db.Execute("INSERT INTO relations VALUES (900, 900, '@')");
    db.Execute("INSERT INTO relations VALUES (5000, 900, '~')");
    db.Execute("INSERT INTO relations VALUES (NULL, 900, NULL)");
    db.Execute("INSERT INTO group_members VALUES (900, NULL)");
    // Closed again so that the tree starts from a closed handle, as in the other tests.
    db.Close();
    tree.Fill(QStringLiteral("loopy"), 0);
    // Mode 0 looks for %loopy%, which matches both "loopy" and "loopy minus".
    ASSERT_EQ(tree.Root().Children.size(), 2u);
    for (auto& top : tree.Root().Children) {
        tree.Expand(*top);
        for (auto& rel : top->Children) {
            tree.Expand(*rel);
            for (auto& term : rel->Children) {
                // A cycle only goes as deep as the user opens it.
                tree.Expand(*term);
                // After Expand a node must not be both loaded and in need of loading, even with
                // the id -1, or opening it again would ask the database again.
                EXPECT_FALSE(TTermTree::NeedsLoading(*term) && term->Loaded);
            }
        }
    }
    const int queries = tree.QueryCount();
    for (auto& top : tree.Root().Children) tree.Expand(*top);
    EXPECT_EQ(tree.QueryCount(), queries);
}

}  // namespace
