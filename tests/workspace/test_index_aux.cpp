// The auxiliary index files (remedy counts, notes flags, category-remedy statistics, synthetic materia
// medica rows) and the category statistics, built from a small repertory database.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "index_test_util.h"
#include "workspace/repertory/catstats.h"
#include "workspace/repertory/index_aux.h"
#include "workspace/repertory/index_rebuild.h"
#include "workspace/repertory/searchdata.h"

using namespace galv;
using namespace galv::indextest;

namespace {

// The fixture gives each test a fresh pair of SQLite files in a temporary folder: a repertory
// database held open in db, and a base database with the Remedies table attached to it. Members
// are initialised in declaration order, so dir has to precede names, which uses its path, and db
// has to precede the two queries that hold its address. The tests build an index file from these
// tables, compare its bytes with an image put together by hand, and then read it back through the
// loader.
class AuxIndexTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    TIndexFileNames names = MakeIndexFileNames(dir.path(), 1001);
    TDISQLite3Database db;
    TDISqlite3UniDirQuery q{&db};
    TDISqlite3UniDirQuery q2{&db};

    void SetUp() override {
        {
            // The inner block ends this connection's lifetime before the same file is attached to
            // db further down.
            TDISQLite3Database base((dir.path() + "/base.db3").toStdString());
            base.CreateDatabase();
            base.Execute("CREATE TABLE Remedies (RemId INTEGER, RemName TEXT, RemAbb TEXT, Poly TEXT, SymCount INTEGER)");
            // One transaction around the 301 inserts spares SQLite a separate commit for every
            // row.
            std::string sql = "BEGIN;";
            // Remedies 1..300 occur in the repertory; 301 exists but does not.
            for (int r = 1; r <= 301; ++r)
                sql += "INSERT INTO Remedies VALUES (" + std::to_string(r) + ",'R" + std::to_string(r) + "','r" +
                       std::to_string(r) + "','0'," + (r <= 300 ? "1" : "0") + ");";
            base.Execute(sql + "COMMIT;");
        }
        db.DatabaseName = (dir.path() + "/rep.db3").toStdString();
        db.CreateDatabase();
        // Some seed rows are there to be dropped or merged: rubric 2 has two note rows, note
        // rubric 9 lies above the highest rubric 5, and three of the five RemCatStats rows name
        // category 3, remedy 301 or category 0, which fall outside the 2 x 300 table.
        db.Execute(
            "CREATE TABLE Symptoms (SymId INTEGER, SymName TEXT);"
            "CREATE TABLE RemSymptoms (SymId INTEGER, RemId INTEGER, RemGrade INTEGER);"
            "CREATE TABLE SymNotesBridge (SymId INTEGER, SentId INTEGER, NCID INTEGER);"
            "CREATE TABLE Categories (CatId INTEGER, CatName TEXT);"
            "CREATE TABLE RemCatStats (CatId INTEGER, RemId INTEGER, CatRemSymCount INTEGER, CatRemPercent INTEGER);"
            "CREATE TABLE CatPercentGroupStats (PercentId INTEGER, CatId INTEGER, CatRemAvgSymCount INTEGER,"
            " CatRemAvgPercent INTEGER, CatRemAvgScore INTEGER, CatRemStDevScore INTEGER);"
            "CREATE TABLE CatGroupStats (CatId INTEGER, CatAvgRemCount INTEGER, CatSymCount INTEGER);"
            "INSERT INTO Symptoms VALUES (1,'Head'),(2,'Head, pain'),(3,'Mind'),(4,'Mind, fear'),(5,'Sleep');"
            "INSERT INTO SymNotesBridge VALUES (2,1,1),(2,2,1),(5,1,1),(9,1,1);"
            "INSERT INTO Categories VALUES (1,'a'),(2,'b');"
            "INSERT INTO RemCatStats VALUES (1,1,5,50),(2,3,7,70),(3,1,9,9),(1,301,9,9),(0,1,9,9);");
        std::string sql = "BEGIN;";
        // Remedies go in from 300 down to 1, so a builder that relied on insertion order would
        // fail the ascending images expected below. The grade r % 4 + 1 runs through 1 to 4;
        // remedy 300 gets 1.
        for (int r = 300; r >= 1; --r)
            sql += "INSERT INTO RemSymptoms VALUES (1," + std::to_string(r) + "," + std::to_string(r % 4 + 1) + ");";
        // Rubric 3: three remedies, one bridge row repeated; rubric 4 (the highest) has none.
        sql += "INSERT INTO RemSymptoms VALUES (3,17,2),(3,5,4),(3,250,1),(3,5,4);COMMIT;";
        db.Execute(sql);
        // The schema name matters: the tests later update and detach the base tables through
        // GalvBaseData.
        db.Execute("ATTACH DATABASE '" + (dir.path() + "/base.db3").toStdString() + "' AS GalvBaseData");
    }
};

TEST_F(AuxIndexTest, RemedyCounts) {
    BuildRemedyCountIndex("Symptoms", "RemSymptoms", names.RemedyCount, q);
    const std::string image = readBytes(names.RemedyCount);
    // (highest bridge rubric 3 + 1) * 2 bytes; rubric n at 2n - 1, byte 0 and the last byte never set.
    const std::string expected = {0, 44, 1, 0, 0, 4, 0, 0};
    // Counts are two bytes, low byte first: rubric 1 has 300 = 44 + 1 * 256 at bytes 1 and 2, and
    // rubric 3 has its 4 at byte 5.
    EXPECT_EQ(image, expected);
    EXPECT_EQ(LoadRemedyCountIndex(names.RemedyCount), expected);
    const struct {
        // Rubric 3 counts bridge rows, so its repeated row makes 4. Rubric 4 would need bytes 7
        // and 8 of an 8-byte image and gives 0, as do zero and negative ids. Doubling 1 << 30
        // gives 2^31, which is more than a signed 32-bit position can hold.
        int sym, count;
    } cases[] = {{1, 300}, {2, 0}, {3, 3 + 1}, {4, 0}, {5, 0}, {0, 0}, {-7, 0}, {1 << 30, 0}};
    for (const auto& c : cases) EXPECT_EQ(GetRemedyCount(image, c.sym), c.count) << c.sym;
    // An empty bridge gives an empty file.
    db.Execute("DELETE FROM RemSymptoms");
    BuildRemedyCountIndex("Symptoms", "RemSymptoms", names.RemedyCount, q);
    EXPECT_EQ(readBytes(names.RemedyCount), "");
    // A file of odd length is damaged.
    writeBytes(names.RemedyCount, std::string(5, '\0'));
    EXPECT_THROW(LoadRemedyCountIndex(names.RemedyCount), EIndexFile);
}

TEST_F(AuxIndexTest, NotesFlags) {
    BuildNotesIndex(names.NotesIndex, q);
    const std::string image = readBytes(names.NotesIndex);
    // Rubric n has its flag at byte n - 1, and the two note rows of rubric 2 still give a plain 1.
    EXPECT_EQ(image, std::string({0, 1, 0, 0, 1}));  // rubric 9 lies beyond the rubric table
    EXPECT_TRUE(HasNotes(image, 2));
    EXPECT_TRUE(HasNotes(image, 5));
    EXPECT_FALSE(HasNotes(image, 1));
    EXPECT_FALSE(HasNotes(image, 6));
    EXPECT_FALSE(HasNotes(image, 0));
    db.Execute("DELETE FROM SymNotesBridge");
    BuildNotesIndex(names.NotesIndex, q);
    // Without notes the file keeps one zero byte per rubric, whereas the remedy count file shrinks
    // to nothing when its bridge is empty.
    EXPECT_EQ(readBytes(names.NotesIndex), std::string(5, '\0'));
}

TEST_F(AuxIndexTest, CategoryRemedyStatistics) {
    BuildRemCatStatsIndex(names.RemCatStats, q);
    // C = 2 categories x N = 300 remedies (remedy 301 has SymCount 0) x 8 bytes; rows outside are dropped.
    std::string expected(2 * 300 * 8, '\0');
    expected.replace(0, 8, le32({5, 50}));
    // The cell of category c and remedy r starts at ((c - 1) * 300 + (r - 1)) * 8 and holds the
    // count, then the percentage. Category 2 with remedy 3 is therefore at 302 * 8 = 2416.
    expected.replace((300 * 1 + 2) * 8, 8, le32({7, 70}));
    EXPECT_EQ(readBytes(names.RemCatStats), expected);

    TRemCatStatsLoad load = LoadRemCatStats(names.RemCatStats, q);
    EXPECT_TRUE(load.SizeMatches);
    EXPECT_EQ(load.RowLength, 300);
    EXPECT_EQ(load.Size, 4800);
    int32_t count = 0, percent = 0;
    ASSERT_TRUE(GetRemCatStats(load.Image, load.RowLength, 2, 3, count, percent));
    EXPECT_EQ(count, 7);
    EXPECT_EQ(percent, 70);
    EXPECT_FALSE(GetRemCatStats(load.Image, load.RowLength, 3, 1, count, percent));
    // The remedy has to be checked against the row length and not just the offset: 301 in category
    // 1 would land on byte 2400, which is the cell of category 2, remedy 1.
    EXPECT_FALSE(GetRemCatStats(load.Image, load.RowLength, 1, 301, count, percent));
    EXPECT_FALSE(GetRemCatStats(load.Image, load.RowLength, 0, 1, count, percent));

    // A remedy added to the base database afterwards: the file no longer fits and is reported, yet
    // kept; the readers stay inside the shorter image.
    db.Execute("UPDATE GalvBaseData.Remedies SET SymCount=1 WHERE RemId=301");
    // The row length comes from the database and not from the file, so it is now 301 and a fitting
    // file would have 2 * 301 * 8 = 4816 bytes instead of 4800.
    load = LoadRemCatStats(names.RemCatStats, q);
    EXPECT_FALSE(load.SizeMatches);
    EXPECT_EQ(load.RowLength, 301);
    EXPECT_EQ(load.Image, expected);
    EXPECT_TRUE(GetRemCatStats(load.Image, load.RowLength, 1, 1, count, percent));
    // With rows of 301 this cell starts at (301 + 299) * 8 = 4800, exactly the first byte after
    // the image.
    EXPECT_FALSE(GetRemCatStats(load.Image, load.RowLength, 2, 300, count, percent));  // past the end
}

TEST_F(AuxIndexTest, SyntheticMateriaMedicaRows) {
    BuildSynMMIndex("RemSymptoms", q, names.SynMM, q2);
    const std::string image = readBytes(names.SynMM);
    std::string expected = le32({1, 300});
    // An entry packs the remedy id into the low 16 bits and the grade above them; remedy 1 with
    // grade 2 is 1 + 2 * 65536 = 131073.
    for (int r = 1; r <= 300; ++r) expected += le32({r + ((r % 4 + 1) << 16)});
    // Rubric 3: three entries (the repeated bridge row adds nothing), 20 bytes in all.
    const std::string rubric3 = le32({3, 3, 5 + (4 << 16), 17 + (2 << 16), 250 + (1 << 16)});
    EXPECT_EQ(rubric3.size(), 20u);
    expected += rubric3;
    EXPECT_EQ(image, expected);

    const std::string loaded = LoadSynMMIndex(names.SynMM);
    TSynMMReader reader(loaded);
    TSynMMRecord rec;
    ASSERT_TRUE(reader.Next(rec));
    EXPECT_EQ(rec.SymId, 1);
    EXPECT_EQ(rec.Count, 300);
    // Entry positions start at 0, so position 299 is the last of the 300 entries.
    EXPECT_EQ(rec.RemId(299), 300);
    EXPECT_EQ(rec.Grade(299), 1);
    ASSERT_TRUE(reader.Next(rec));
    EXPECT_EQ(rec.SymId, 3);
    EXPECT_EQ(rec.RemId(0), 5);
    EXPECT_EQ(rec.Grade(0), 4);
    EXPECT_FALSE(reader.Next(rec));
    // This makes sure that the false from Next meant the end of the image and not a broken record.
    EXPECT_FALSE(reader.Damaged());

    // A record is an 8-byte header and four bytes per entry. The cases break that in turn: half an
    // entry, half a header, 1000 entries announced with one present, a count below zero, and
    // rubric 1 after rubric 3.
    const struct {
        const char* what;
        std::string bytes;
    } damaged[] = {
        {"cut inside a record", expected.substr(0, expected.size() - 2)},
        {"cut inside a header", expected + le32({9})},
        {"count beyond the file", le32({1, 1000, 5})},
        {"negative count", le32({1, -1})},
        {"rubric ids out of order", rubric3 + le32({1, 1, 5})},
    };
    for (const auto& c : damaged) {
        SCOPED_TRACE(c.what);
        writeBytes(names.SynMM, c.bytes);
        EXPECT_THROW(LoadSynMMIndex(names.SynMM), EIndexFile);
        // CheckSynMMImage reports a problem as text, and an empty result means the image is well
        // formed; an image with no records at all passes too.
        EXPECT_FALSE(CheckSynMMImage(c.bytes).empty());
    }
    EXPECT_EQ(CheckSynMMImage(""), "");
}

TEST_F(AuxIndexTest, CategoryStatistics) {
    db.Execute(
        "INSERT INTO CatPercentGroupStats VALUES (1,1,3,40,100,20),(1,3,2,30,90,10),(5,1,9,9,9,9);"
        "INSERT INTO CatGroupStats VALUES (1,12,500),(3,8,200),(0,1,1);");
    TCategoryList cats;
    cats.resize(7);  // whatever was there before goes
    int level = 0;
    int computed = 0;
    // The level is passed by reference and comes back as 1 when it was 0. The callback runs once a
    // category's figures are filled in, which is why K1 can take over SymCount.
    LoadCategoryStatistics(q, level, cats, [&](TCategoryStatsRec& r) {
        ++computed;
        r.K1 = r.SymCount;
    });
    EXPECT_EQ(level, 1);
    // Categories lists two ids, but the statistics rows for category 3 stretch the list to three.
    // Category c sits at index c - 1, and the row for category 0 leaves no trace.
    ASSERT_EQ(cats.size(), 3u);
    // The average symptom count is held in hundredths, so the stored 3 becomes 300.
    EXPECT_EQ(cats[0].AvgSymCount100, 300);
    EXPECT_EQ(cats[0].AvgPercent, 40);
    EXPECT_EQ(cats[0].AvgScore, 100);
    EXPECT_EQ(cats[0].StDevScore, 20);
    EXPECT_EQ(cats[0].AvgRemCount, 12);
    EXPECT_EQ(cats[0].SymCount, 500);
    EXPECT_EQ(cats[0].K1, 500);
    EXPECT_EQ(cats[1].SymCount, 0);  // no rows for category 2
    EXPECT_EQ(cats[2].AvgSymCount100, 200);
    // Category 2 has no statistics rows, so the callback skips its entry and runs for categories 1
    // and 3.
    EXPECT_EQ(computed, 2);
    level = 5;
    LoadCategoryStatistics(q, level, cats);
    EXPECT_EQ(level, 5);
    EXPECT_EQ(cats[0].AvgSymCount100, 900);
    FreeCategoryStatistics(cats);
    EXPECT_TRUE(cats.empty());
}

TEST_F(AuxIndexTest, RebuildAllWritesEveryFile) {
    db.Execute("UPDATE Symptoms SET SymName='Head (left)' WHERE SymId=1");
    RebuildRepertoryIndexes(db, TRubricSource::ForRepertory(false), names);
    for (const QString& f : {names.WordList, names.PlainWordList, names.WordIndex, names.SymptomsList, names.SymptomsIndex,
                             names.RemedyCount, names.NotesIndex, names.RemCatStats, names.SynMM})
        EXPECT_TRUE(QFile::exists(f)) << f.toStdString();
    std::unique_ptr<TRepSearchData> d;
    int32_t maxSymId = 0;
    LoadSearchIndex(d, names, maxSymId);
    EXPECT_EQ(maxSymId, 5);
    EXPECT_EQ(d->GetRubricText(1), "Head (left)");
    EXPECT_EQ(d->GetRubricText(4), "Mind, fear");

    // A failing step leaves that step's old file in place.
    const std::string before = readBytes(names.SynMM);
    // Detaching puts the Remedies table out of reach, so the rebuild throws.
    db.Execute("DETACH DATABASE GalvBaseData");
    EXPECT_ANY_THROW(RebuildRepertoryIndexes(db, TRubricSource::ForRepertory(false), names));
    EXPECT_EQ(readBytes(names.SynMM), before);
}

}  // namespace
