// Dates and times of the patient records on the days the clocks change (Central European time): a
// diagnosis, a treatment and a birth date read back and saved back again and again keep their stamp,
// with an ordinary time, a time in the skipped hour and one in the repeated hour; an export and import
// keeps the day.
#include <gtest/gtest.h>

#include "patdata_fixture.h"
#include "patients/core/exchange.h"
#include "time_zone.h"

namespace {

using galvtest::PatFixture;

const QStringList kTypes{QStringLiteral("chronický"), QStringLiteral("akútny"), QStringLiteral("kontrola")};

// Every stamp of the file: diagnoses, treatments, birth date and time.
QStringList stamps(PatFixture& f) {
    return f.Column("SELECT StateDate FROM States") + f.Column("SELECT TreatmentStart FROM Treatments") +
           f.Column("SELECT AstroDateBirth || '|' || AstroTimeBirth FROM Person");
}

// A person born on the stamp's day at its time, with one diagnosis and one treatment at the stamp.
struct DatedRecords : PatFixture {
    int persId = -1, stateId = -1, treatmentId = -1, treatResId = -1;
    explicit DatedRecords(const QString& stamp) {
        persId = data.InsertPerson(galvtest::SamplePerson());
        std::vector<galv::TObjectNodeRec> none;
        stateId = data.InsertState(persId, galvtest::SampleState(3), galv::TRichText::FromRtf("{\\rtf1 text}"), none);
        treatResId = data.InsertTreatment(stateId, QStringLiteral("Homeopatikum"), galv::TRichText::FromRtf("{\\rtf1 n}"),
                                          QStringLiteral("3x"), QStringLiteral("30"), QStringLiteral("C"),
                                          QStringLiteral("Arnica"), QDateTime(QDate(2025, 1, 4), QTime(8, 0)));
        treatmentId = Column("SELECT TreatmentId FROM TreatmentDetail WHERE TreatResId = " + QString::number(treatResId))
                          .value(0)
                          .toInt();
        const QString q = galv::TPatData::Quote(stamp);
        data.Exec("UPDATE STATES SET STATEDATE = " + q);
        data.Exec("UPDATE TREATMENTS SET TREATMENTSTART = " + q);
        data.Exec("UPDATE PERSON SET ASTRODATEBIRTH = " + galv::TPatData::Quote(stamp.left(10) + " 00:00:00") +
                  ", ASTROTIMEBIRTH = " + galv::TPatData::Quote("1899-12-30 " + stamp.mid(11)));
    }
};

class PatDataDates : public ::testing::TestWithParam<const char*> {
protected:
    galvtest::TimeZoneScope zone{galvtest::kSummerTimeZone};
    void SetUp() override {
        ASSERT_TRUE(galvtest::TimeZoneScope::HasSummerTime()) << "no data for " << galvtest::kSummerTimeZone;
    }
};

TEST_P(PatDataDates, ReadAndSavedBackUnchanged) {
    const QString stamp = QString::fromLatin1(GetParam());
    DatedRecords f(stamp);
    const QStringList expected{stamp, stamp, stamp.left(10) + " 00:00:00|1899-12-30 " + stamp.mid(11)};
    ASSERT_EQ(stamps(f), expected);
    // What the windows show is the stored date and time of day.
    const galv::TStateFields state = f.data.ShowState(f.persId, QString::number(f.stateId), kTypes);
    ASSERT_TRUE(state.Found);
    EXPECT_EQ(state.State.Date.date(), QDate::fromString(stamp.left(10), Qt::ISODate));
    EXPECT_EQ(state.State.Date.time(), QTime::fromString(stamp.mid(11), QStringLiteral("HH:mm:ss")));
    // Each edit saves back what it was shown; a few in a row change nothing.
    for (int round = 0; round < 3; ++round) {
        galv::TStateFields s = f.data.ShowState(f.persId, QString::number(f.stateId), kTypes);
        f.data.UpdateState(f.stateId, s.State, galv::TRichText::FromRtf(s.Rtf), s.Objects);
        const galv::TTreatmentFields t = f.data.ShowTreatment(f.treatResId);
        ASSERT_TRUE(t.Found);
        f.data.UpdateTreatment(f.treatmentId, f.treatResId, galv::TRichText::FromRtf(t.Rtf), t.Dosage, t.Potency,
                               galv::TPatData::PotencyTypes().value(t.PotencyTypeIndex), QStringLiteral("Arnica"),
                               QStringLiteral("Homeopatikum"), t.Start);
        const galv::TPersonFields p = f.data.ShowPerson(f.persId);
        f.data.UpdatePerson(f.persId, p.Person);
        EXPECT_EQ(stamps(f), expected) << "round " << round;
    }
}

TEST_P(PatDataDates, ExportAndImportKeepTheDay) {
    const QString stamp = QString::fromLatin1(GetParam());
    DatedRecords src(stamp);
    PatFixture dst;
    const QString file = dst.Write(QStringLiteral("d.pms"), galv::TPatExchange(src.data).BuildExchange({src.persId}, true));
    galv::TPatExchange ex(dst.data);
    ASSERT_TRUE(ex.ImportPatients(file, galv::TPatExchange::TDuplicate::Add, true).Ok);
    // The file carries the day of a diagnosis or treatment (no time), and the birth time.
    const QString day = stamp.left(10) + " 00:00:00";
    EXPECT_EQ(stamps(dst), (QStringList{day, day, day + "|1899-12-30 " + stamp.mid(11)}));
}

INSTANTIATE_TEST_SUITE_P(ClockChanges, PatDataDates,
                         ::testing::Values("2025-03-30 10:00:00", "2025-03-30 02:30:00", "2025-10-26 10:00:00",
                                           "2025-10-26 02:30:00", "2025-10-26 23:00:00", "2025-06-12 10:00:00"));

}  // namespace
