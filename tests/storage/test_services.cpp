// The services object: SQL text helpers, stamps, files and the table test.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "storage/db/sqlitedb.h"
#include "storage/services/services.h"
#include "time_zone.h"

using namespace galv;

// Separators are counted, not words: n separators give n + 1 fields, so "a,,b" with two gives
// three and "," alone gives two empty ones. The empty input is the exception, with no field at
// all.
TEST(Services, SplitByCharKeepsEveryField) {
    struct Case {
        std::string in;
        std::vector<std::string> out;
    } cases[] = {
        {"", {}},
        {"a", {"a"}},
        {"a,,b", {"a", "", "b"}},
        {"a,b,", {"a", "b", ""}},
        {",", {"", ""}},
    };
    for (const auto& c : cases) EXPECT_EQ(TVexaServices::SplitByChar(c.in, ','), c.out) << c.in;
    EXPECT_EQ(TVexaServices::SplitByChar("a+", '+'), (std::vector<std::string>{"a", ""}));
}

// The scan has to step past the copy it has just inserted. Otherwise the copy would count as a new
// match: two quotes must give four, one for each original, and no more.
TEST(Services, DoubleCharNeverDoublesTheInsertedCopies) {
    EXPECT_EQ(TVexaServices::DoubleChar("it's", '\''), "it''s");
    EXPECT_EQ(TVexaServices::DoubleChar("''", '\''), "''''");
    EXPECT_EQ(TVexaServices::DoubleChar("'", '\''), "''");
    EXPECT_EQ(TVexaServices::DoubleChar("abc", '\''), "abc");
}

// Time parts left out read as 0, and an empty stamp reads as 30 December 1899. That is day 0 of
// the calendar, which is why StampToDateTime("") gives 0.0.
TEST(Services, StampFieldsAndDefaults) {
    struct Case {
        std::string stamp;
        int y, mo, d, h, mi, s;
    } cases[] = {
        {"2024-03-07 09:05:41", 2024, 3, 7, 9, 5, 41},
        {"2024-03-07", 2024, 3, 7, 0, 0, 0},
        {"2024-03-07 09:05", 2024, 3, 7, 9, 5, 0},
        {"", 1899, 12, 30, 0, 0, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TVexaServices::StampYear(c.stamp), c.y) << c.stamp;
        EXPECT_EQ(TVexaServices::StampMonth(c.stamp), c.mo);
        EXPECT_EQ(TVexaServices::StampDay(c.stamp), c.d);
        EXPECT_EQ(TVexaServices::StampHour(c.stamp), c.h);
        EXPECT_EQ(TVexaServices::StampMinute(c.stamp), c.mi);
        EXPECT_EQ(TVexaServices::StampSecond(c.stamp), c.s);
    }
    EXPECT_EQ(TVexaServices::StampToDateTime(""), 0.0);
    EXPECT_THROW(TVexaServices::StampYear("abcd-03-07"), EConvertError);
    // Values out of range are refused rather than carried over: 31 April does not become 1 May,
    // nor 24:00:00 the next midnight.
    EXPECT_THROW(TVexaServices::StampToDateTime("2024-13-01"), EConvertError);
    EXPECT_THROW(TVexaServices::StampToDateTime("2024-04-31"), EConvertError);
    EXPECT_THROW(TVexaServices::StampToDateTime("2024-04-30 24:00:00"), EConvertError);
}

TEST(Services, StampRoundTripsToTheSecond) {
    // The value counts days, so 09:05:41 is 32741 / 86400 of a day, a fraction that a double holds
    // only approximately. The way back must land on the same second, not on the one before.
    double v = TVexaServices::StampToDateTime("2024-03-07 09:05:41");
    EXPECT_EQ(TVexaServices::DateTimeToStamp(v), "2024-03-07 09:05:41");
    // 1 January 1900 is day 2 of the platform's calendar.
    EXPECT_DOUBLE_EQ(TVexaServices::StampToDateTime("1900-01-01 12:00:00"), 2.5);
}

// On the days the clocks change the stamp keeps its date and time of day: none moves by the hour
// gained or lost, and a time inside the skipped hour or the repeated one stays what it was.
TEST(Services, StampsKeepTheirTimeOnTheDaysTheClocksChange) {
    galvtest::TimeZoneScope zone(galvtest::kSummerTimeZone);
    // Without zone data no hour would be skipped or repeated, and the stamps below would pass
    // without testing anything.
    ASSERT_TRUE(galvtest::TimeZoneScope::HasSummerTime()) << "no data for " << galvtest::kSummerTimeZone;
    for (const char* stamp : {"2025-03-30 10:00:00", "2025-03-30 02:30:00", "2025-03-30 23:59:59", "2025-10-26 10:00:00",
                              "2025-10-26 02:30:00", "2025-10-26 00:00:00", "2025-01-15 10:00:00"}) {
        SCOPED_TRACE(stamp);
        const double v = TVexaServices::StampToDateTime(stamp);
        EXPECT_EQ(TVexaServices::DateTimeToStamp(v), stamp);
        const QDateTime dt = TVexaServices::FromDelphiDateTime(v);
        // Local time has no 02:30 on the day that hour is skipped. Validity and text are both
        // checked, since a conversion through local time could shift the hour and still give a
        // valid value.
        EXPECT_TRUE(dt.isValid());
        EXPECT_EQ(dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toStdString(), stamp);
        EXPECT_EQ(TVexaServices::DateTimeToStamp(TVexaServices::ToDelphiDateTime(dt)), stamp);
    }
}

TEST(Services, BlobLiterals) {
    // The explicit length keeps the leading zero byte, at which a plain C string would end. The
    // quote, 0x27, needs no doubling once it is written as hex digits.
    EXPECT_EQ(TVexaServices::StringToBlobLiteral(std::string("\x00\xAB\x27", 3)), "X'00AB27'");
    EXPECT_EQ(TVexaServices::StringToBlobLiteral(""), "X''");
    EXPECT_EQ(TVexaServices::StreamToBlobLiteral({0xFF, 0x01}), "X'FF01'");
}

// Only the characters are tested, digits and the separator, so a sign or a blank fails while
// "1.2.3" and "." pass. True does not promise a text that converts to a number.
TEST(Services, IsNumber) {
    struct Case {
        const char* text;
        bool number;
    } cases[] = {{"", false}, {"0042", true}, {"-1", false}, {"1 000", false}, {"1.2.3", true}, {".", true}, {"12a", false}};
    for (auto c : cases) EXPECT_EQ(TVexaServices::IsNumber(c.text), c.number) << c.text;
    EXPECT_TRUE(TVexaServices::IsNumber("1,5", ','));
}

TEST(Services, FilesRoundTripBytesAndFailLoudly) {
    QTemporaryDir dir;
    QString path = dir.filePath("bytes.bin");
    std::string data("a\0b\xFF\r\n", 6);
    EXPECT_TRUE(VexaServices.SaveStringToFile(path, data));
    EXPECT_EQ(VexaServices.LoadFileToString(path), data);
    EXPECT_THROW(VexaServices.LoadFileToString(dir.filePath("missing")), EStreamError);
    EXPECT_THROW(VexaServices.SaveStringToFile(dir.filePath("no/such/dir"), "x"), EStreamError);
}

TEST(Services, TableExistsOnlyForTables) {
    QTemporaryDir dir;
    TDISQLite3Database db(dir.filePath("t.db3").toStdString());
    db.CreateDatabase();
    // All three kinds of object are listed in sqlite_master, so a lookup by name alone would find
    // the view and the index too.
    db.Execute("CREATE TABLE Remedies(Id INTEGER); CREATE VIEW V AS SELECT 1; CREATE INDEX Idx ON Remedies(Id);");
    EXPECT_TRUE(VexaServices.TableExists(db, "Remedies"));
    EXPECT_FALSE(VexaServices.TableExists(db, "V"));
    EXPECT_FALSE(VexaServices.TableExists(db, "Idx"));
    EXPECT_FALSE(VexaServices.TableExists(db, "remedies"));  // the engine's exact comparison
    // A quote in the name stays inside the literal.
    db.Execute("CREATE TABLE \"O'Brien\"(Id INTEGER)");
    EXPECT_TRUE(VexaServices.TableExists(db, "O'Brien"));
    // Were the quote not doubled, it would close the literal and the OR would match Remedies,
    // giving true.
    EXPECT_FALSE(VexaServices.TableExists(db, "x' OR name='Remedies"));
}

TEST(Services, AppFolderHasNoTrailingSeparator) {
    TVexaServices s;
    s.SetAppFolder("/opt/galv/");
    EXPECT_EQ(s.GetAppFolder(), "/opt/galv");
    // The root is the one path that keeps its separator, as cutting it would leave an empty
    // string.
    s.SetAppFolder("/");
    EXPECT_EQ(s.GetAppFolder(), "/");
}
