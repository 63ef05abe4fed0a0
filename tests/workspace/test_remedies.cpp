// The remedy catalogue loaded from a small base.db3: gaps, user remedies, polychrest marks and the
// two rankings.
#include <QCollator>
#include <QFileInfo>
#include <QLocale>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "storage/db/sqlitedb.h"
#include "workspace/core/workspace.h"
#include "workspace/repertory/remedies.h"
#include "workspace/repertory/repdb_databases.h"

using namespace galv;

namespace {

// Builds a small Remedies table in a temporary folder and checks what LoadRemedyList makes of it:
// lists indexed by remedy number, polychrest flags, nodes in name order and two rank arrays. The
// row table feeds the inserts and is also what the tests compare against, so changing it shifts
// the literal counts and orders below. The fixture writes and closes the database before each
// test; tests that alter the file open their own connection and close it before loading again. The
// last test needs no database and calls RankEntries directly.
struct Row {
    int id;
    const char* name;
    const char* abbrev;
    const char* poly;  // nullptr: NULL
};

// Numbers 4, 6 and 8..10004 are gaps; 10005 is a user remedy. "Calc" and "calc-p." differ in case.
const Row kRemedyRows[] = {
    {1, "Sulphur", "Sulph.", "1"},
    {2, "Aconitum napellus", "Acon.", "0"},
    {3, "Calcarea carbonica", "Calc", "1"},
    {5, "calcarea phosphorica", "calc-p.", ""},
    {7, "Belladonna", "Bell.", nullptr},
    {10005, "Žihľava (Urtica urens)", "Urt-u.", "1 "},
};

class RemedyCatalogue : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        // Pins the process-wide default locale, so the Slovak order expected of the rankings does
        // not hang on the machine's own settings.
        QLocale::setDefault(QLocale(QLocale::Slovak, QLocale::Slovakia));
        ws.AppFolder = dir.path();
        TDISQLite3Database db(ws.FilePath("base.db3").toStdString());
        db.CreateDatabase();
        db.Execute("CREATE TABLE Remedies (RemId INTEGER, RemName TEXT, RemAbb TEXT, Poly TEXT, SymCount INTEGER)");
        for (const Row& r : kRemedyRows) {
            // NULL has to go in unquoted: a nullptr row inserts NULL, while "" inserts ''. The
            // texts are spliced in unescaped, so an apostrophe in a row would break the statement.
            std::string poly = r.poly ? "'" + std::string(r.poly) + "'" : "NULL";
            db.Execute("INSERT INTO Remedies VALUES (" + std::to_string(r.id) + ",'" + r.name + "','" + r.abbrev +
                       "'," + poly + ",1)");
        }
        db.Close();
        SetBaseDatabasePath(ws);
    }

    // Declared before the workspace and therefore destroyed after it, so the folder outlives
    // whatever the workspace holds in it.
    QTemporaryDir dir;
    TWorkspace ws;
};

TEST_F(RemedyCatalogue, ListsAreIndexedByRemedyNumberWithEmptyGaps) {
    LoadRemedyList(ws);
    // Slot 0 belongs to no remedy, so a number indexes the lists directly: highest number 10005
    // gives 10006 entries.
    EXPECT_EQ(ws.FMaxRemId, 10005);
    ASSERT_EQ(ws.FRemedyAbbrevs.size(), 10006);
    ASSERT_EQ(ws.FRemedyNames.size(), 10006);
    EXPECT_EQ(ws.FRemedyEnabled.size(), 10006u);
    EXPECT_EQ(ws.FAbbrevRank.size(), 10006u);
    EXPECT_EQ(ws.FNameRank.size(), 10006u);
    for (const Row& r : kRemedyRows) {
        EXPECT_EQ(ws.FRemedyAbbrevs[r.id], QString::fromUtf8(r.abbrev)) << r.id;
        EXPECT_EQ(ws.FRemedyNames[r.id], QString::fromUtf8(r.name)) << r.id;
    }
    for (int gap : {0, 4, 6, 8, 5000, 10004}) {
        EXPECT_TRUE(ws.FRemedyAbbrevs[gap].isEmpty()) << gap;
        EXPECT_TRUE(ws.FRemedyNames[gap].isEmpty()) << gap;
    }
    // Loading leaves every entry disabled. Enabling then sets all 10006 slots, gaps and slot 0
    // included, not just the six remedies.
    EXPECT_EQ(std::count(ws.FRemedyEnabled.begin(), ws.FRemedyEnabled.end(), 1), 0);
    EnableAllRemedies(ws);
    EXPECT_EQ(std::count(ws.FRemedyEnabled.begin(), ws.FRemedyEnabled.end(), 1), 10006);
}

TEST_F(RemedyCatalogue, OnlyPolyOneMarksAPolychrest) {
    LoadRemedyList(ws);
    // One shorter than the lists: the flags have no slot for 0, so remedy n sits at position n -
    // 1.
    ASSERT_EQ(ws.FPolychrestFlags.size(), 10005u);
    EXPECT_EQ(std::count(ws.FPolychrestFlags.begin(), ws.FPolychrestFlags.end(), '1'), 2);
    EXPECT_TRUE(ws.IsPolychrest(1));
    EXPECT_TRUE(ws.IsPolychrest(3));
    EXPECT_FALSE(ws.IsPolychrest(2));
    EXPECT_FALSE(ws.IsPolychrest(5));      // empty text
    EXPECT_FALSE(ws.IsPolychrest(7));      // NULL
    EXPECT_FALSE(ws.IsPolychrest(10005));  // "1 " is not "1"
    // 0 and 10006 lie just outside the flags on either side; both must answer false.
    EXPECT_FALSE(ws.IsPolychrest(0));
    EXPECT_FALSE(ws.IsPolychrest(10006));
}

// Binary order puts capitals before lower case and the UTF-8 bytes of "Ž" after both, so "calcarea
// phosphorica" (5) comes after "Sulphur" (1). The rank test below expects 5 before 1.
TEST_F(RemedyCatalogue, NodesComeInNameOrderWithTheirPolychrestMark) {
    LoadRemedyList(ws);
    std::vector<int> ids;
    for (const auto& n : ws.FRemedyNodes) {
        ids.push_back(n.RemId);
        EXPECT_EQ(n.Polychrest, ws.IsPolychrest(n.RemId)) << n.RemId;
    }
    // The query orders by the engine's binary text order.
    EXPECT_EQ(ids, (std::vector<int>{2, 7, 3, 1, 5, 10005}));
}

TEST_F(RemedyCatalogue, RanksFollowTheLocaleCaseInsensitiveOrderAfterAllEmptyEntries) {
    LoadRemedyList(ws);
    // The 10000 entries without a remedy take ranks 0 to 9999, which leaves 10000 to 10005 for the
    // six rows.
    const int empties = 10006 - 6;
    // Turns ranks back into a list of remedy numbers: Aconitum with rank 10000 lands at position
    // 0, so byRank[0] is 2.
    auto rankOrder = [&](const std::vector<int>& rank) {
        std::vector<int> byRank(6);
        for (const Row& r : kRemedyRows) {
            int pos = rank[static_cast<size_t>(r.id)] - empties;
            EXPECT_GE(pos, 0) << r.id;
            // A failed EXPECT does not stop the lambda, so a wrong rank must not write outside the
            // six elements.
            if (pos >= 0 && pos < 6) byRank[static_cast<size_t>(pos)] = r.id;
        }
        return byRank;
    };
    // Acon., Bell., Calc, calc-p., Sulph., Urt-u.
    EXPECT_EQ(rankOrder(ws.FAbbrevRank), (std::vector<int>{2, 7, 3, 5, 1, 10005}));
    // Aconitum, Belladonna, Calcarea carbonica, calcarea phosphorica, Sulphur, Žihľava (after S in Slovak)
    EXPECT_EQ(rankOrder(ws.FNameRank), (std::vector<int>{2, 7, 3, 5, 1, 10005}));
    // Every empty entry ranks before every remedy; the ranks are a permutation.
    std::vector<int> seen(10006, 0);
    for (size_t i = 0; i < ws.FAbbrevRank.size(); ++i) {
        // Counts how often each rank occurs. With 10006 entries and 10006 counters all equal to 1,
        // no rank is missing or doubled.
        ++seen[static_cast<size_t>(ws.FAbbrevRank[i])];
        if (ws.FRemedyAbbrevs[static_cast<int>(i)].isEmpty()) { EXPECT_LT(ws.FAbbrevRank[i], empties); }
    }
    EXPECT_EQ(std::count(seen.begin(), seen.end(), 1), 10006);
}

TEST_F(RemedyCatalogue, ReloadReplacesEverything) {
    LoadRemedyList(ws);
    TDISQLite3Database db(ws.FilePath("base.db3").toStdString());
    db.Open();
    // Removing the highest number must shrink everything: 7 becomes the maximum, the lists drop to
    // 8 entries and 5 nodes remain.
    db.Execute("DELETE FROM Remedies WHERE RemId=10005");
    db.Execute("UPDATE Remedies SET Poly='0' WHERE RemId=1");
    db.Close();
    ReloadRemedyList(ws);
    EXPECT_EQ(ws.FMaxRemId, 7);
    EXPECT_EQ(ws.FRemedyAbbrevs.size(), 8);
    // Seven characters for remedies 1 to 7; only remedy 3, at position 2, still has Poly "1".
    EXPECT_EQ(ws.FPolychrestFlags, "0010000");
    EXPECT_EQ(ws.FRemedyNodes.size(), 5u);
}

TEST_F(RemedyCatalogue, MissingBaseDatabaseIsReportedByNameAndNotCreated) {
    QFile::remove(ws.FilePath("base.db3"));
    try {
        LoadRemedyList(ws);
        FAIL() << "no error";
    } catch (const EWorkspaceDatabase& e) {
        EXPECT_NE(QString::fromUtf8(e.what()).indexOf(ws.FilePath("base.db3")), -1) << e.what();
    }
    // SQLite creates a missing file on a plain open, so the failed load must be shown to leave
    // none behind.
    EXPECT_FALSE(QFileInfo::exists(ws.FilePath("base.db3")));
    EXPECT_EQ(ws.FMaxRemId, 0);
}

TEST_F(RemedyCatalogue, AbsurdRemedyNumberIsReportedInsteadOfAllocated) {
    TDISQLite3Database db(ws.FilePath("base.db3").toStdString());
    db.Open();
    // The largest 32-bit int: lists of highest number plus one would need over two thousand
    // million entries, and that sum itself overflows an int.
    db.Execute("INSERT INTO Remedies VALUES (2147483647,'X','X','0',0)");
    db.Close();
    try {
        LoadRemedyList(ws);
        FAIL() << "no error";
    } catch (const EWorkspaceDatabase& e) {
        EXPECT_EQ(QString::fromUtf8(e.what()), QString::fromUtf8("Databáza \"%1\" je poškodená.").arg(ws.FilePath("base.db3")));
    }
    EXPECT_EQ(ws.FMaxRemId, 0);
}

// Element i of the result is the rank of text i, not the text at rank i. The two empty texts take
// 0 and 1, "ars" 2, "cup" 3, "Čaj" 4, "Nux" 5 and "nux" 6.
TEST(RankEntries, EqualTextsKeepTheirIndexOrder) {
    QCollator c(QLocale(QLocale::Slovak, QLocale::Slovakia));
    c.setCaseSensitivity(Qt::CaseInsensitive);
    // "Nux" and "nux" compare equal: the earlier index ranks first. Slovak puts Č after C.
    EXPECT_EQ(RankEntries({"", "Nux", "ars", "nux", "", "Čaj", "cup"}, c), (std::vector<int>{0, 5, 2, 6, 1, 4, 3}));
}

}  // namespace
