// Persons: coordinates, addresses, the person grid and fields, and deleting a person with everything
// that belongs to them.
#include "patdata_fixture.h"

using namespace galv;
using galvtest::PatFixture;

// An angle is packed into one decimal integer, degrees * 10000 + minutes * 100 + seconds, and the
// sign goes on the whole: 17, 6, 30 gives 170000 + 600 + 30 = 170630.
TEST(PatDataPersons, CoordinatesEncodeAndDecode) {
    struct Case {
        const char *deg, *min, *sec;
        bool negative;
        int encoded;
        int d, m, s;  // decoded
    };
    // The carry is decimal, not sexagesimal: 150 minutes add 15000 to 120000, and 135000 splits
    // back into 13 degrees 50 minutes. Seconds up to 99 fit their two digits, so 179, 59, 99
    // survives the round trip unchanged.
    const Case longitudes[] = {
        {"17", "6", "30", false, 170630, 17, 6, 30},
        {"0", "0", "30", true, -30, 0, 0, 30},
        {"0", "0", "0", true, 0, 0, 0, 0},  // zero has no sign
        {"12", "150", "0", false, 135000, 13, 50, 0},  // minutes of 100 or more carry over
        {"179", "59", "99", true, -1795999, 179, 59, 99},
    };
    for (const Case& c : longitudes) {
        const int v = TPatData::EncodeCoordinate(c.deg, c.min, c.negative, c.sec);
        EXPECT_EQ(v, c.encoded) << c.deg;
        // Starting at -1, a value that no case expects, shows up an output that DecodeCoordinate
        // leaves unwritten.
        int d = -1, m = -1, s = -1;
        bool neg = false;
        TPatData::DecodeCoordinate(v, d, m, s, neg);
        // The expected sign comes from the encoded number, not from c.negative, because a negative
        // zero encodes to plain 0 and its sign can't be recovered.
        EXPECT_EQ(std::tuple(d, m, s, neg), std::tuple(c.d, c.m, c.s, c.encoded < 0)) << c.deg;
    }
    // Latitudes have no seconds argument but share the packing, so 48 degrees 9 minutes south is
    // -(480000 + 900) = -480900.
    const int south = TPatData::EncodeLatitude("48", "9", true);
    EXPECT_EQ(south, -(48 * 10000 + 9 * 100));
    int d = 0, m = 0;
    bool neg = false;
    TPatData::DecodeLatitude(south, d, m, neg);
    EXPECT_EQ(std::tuple(d, m, neg), std::tuple(48, 9, true));
    EXPECT_EQ(TPatData::EncodeLatitude("48", "9", false), 480900);
    // Text that isn't a whole number raises EConvertError, and so does an empty field; neither is
    // read as 0 or cut to its leading digits.
    EXPECT_THROW(TPatData::EncodeLatitude("4x", "9", false), EConvertError);
    EXPECT_THROW(TPatData::EncodeCoordinate("", "9", false, "0"), EConvertError);
}

TEST(PatDataPersons, AddressesAndNumericIds) {
    struct Case {
        const char *a, *b, *c, *d, *expected;
    };
    // Empty parts drop out together with their separator, so a comma stands only between two parts
    // that have text, and four empty parts give an empty string.
    const Case cases[] = {
        {"", "Bratislava", "811 01", "", "Bratislava, 811 01"},
        {"", "", "", "", ""},
        {"Hlavná 5", "", "811 01", "", "Hlavná 5, 811 01"},
        {"Hlavná 5", "Bratislava", "811 01", "SK", "Hlavná 5, Bratislava, 811 01, SK"},
        {"", "", "", "SK", "SK"},
    };
    for (const Case& c : cases) {
        const QString a = QString::fromUtf8(c.a), b = QString::fromUtf8(c.b), cc = QString::fromUtf8(c.c);
        EXPECT_EQ(TPatData::FormatAddress(a, b, cc, QString::fromUtf8(c.d)), QString::fromUtf8(c.expected));
        // FormatAddress3 has no fourth part, so it can be held to the same expected text only in
        // the cases where d is empty.
        if (!*c.d) { EXPECT_EQ(TPatData::FormatAddress3(a, b, cc), QString::fromUtf8(c.expected)); }
    }
    // Digits alone count as numeric: a sign, a trailing space or an empty string is refused, while
    // a leading zero is accepted.
    EXPECT_FALSE(TPatData::IsNumeric(""));
    EXPECT_TRUE(TPatData::IsNumeric("0"));
    EXPECT_FALSE(TPatData::IsNumeric("-1"));
    EXPECT_FALSE(TPatData::IsNumeric("1 "));
    EXPECT_TRUE(TPatData::IsNumeric("0815"));
}

TEST(PatDataPersons, GridFieldsAndUpdate) {
    PatFixture f;
    TPersonRec p = galvtest::SamplePerson();
    p.Street.clear();
    const int id = f.data.InsertPerson(p);
    TPersonRec q = galvtest::SamplePerson(QStringLiteral("Adamec"));
    q.City.clear();
    q.Zip.clear();
    q.Gender = 0;
    // The record holds coordinates already packed: -480900 is 48 degrees 9 minutes south and -30
    // is 30 seconds west. ShowPerson has to take them apart again below.
    q.Latitude = -480900;
    q.Longitude = -30;
    q.TimeZone = -5;
    const int id2 = f.data.InsertPerson(q);

    const TPatGridContent g = f.data.FillPersonGrid();
    EXPECT_EQ(g.Headers.join('|'), QStringLiteral("ID|Priezvisko|Meno|Adresa|Mobil|Telefón (domov)|Telefón (práca)|E-mailová adresa|Popis"));
    EXPECT_EQ(g.Widths, (std::vector<int>{40, 90, 90, 230, 100, 100, 100, 140, 230}));
    // The ID column is hidden but still filled, so a row can be traced to its person through cell
    // 0.
    EXPECT_EQ(g.HiddenColumns, std::vector<int>{0});
    ASSERT_EQ(g.Rows.size(), 2u);
    // Adamec was inserted second, so finding it in row 0 proves the sort and rules out insertion
    // order.
    EXPECT_EQ(g.Rows[0][1], QStringLiteral("Adamec")) << "by surname";
    EXPECT_EQ(g.Rows[0][3], QString());
    EXPECT_EQ(g.Rows[1][0], QString::number(id));
    EXPECT_EQ(g.Rows[1][3], QStringLiteral("Bratislava, 811 01"));

    TPersonFields s = f.data.ShowPerson(id2);
    ASSERT_TRUE(s.Found);
    EXPECT_EQ(s.Person.Surname, QStringLiteral("Adamec"));
    EXPECT_EQ(std::tuple(s.LatDegrees, s.LatMinutes, s.North), std::tuple(48, 9, false));
    EXPECT_EQ(std::tuple(s.LongDegrees, s.LongMinutes, s.LongSeconds, s.West), std::tuple(0, 0, 30, true));
    EXPECT_EQ(s.Person.TimeZone, -5);
    EXPECT_EQ(s.Person.BirthDate.date(), QDate(1975, 4, 12));
    EXPECT_EQ(s.Person.BirthTime.time(), QTime(6, 30, 0));

    // A latitude of 0 shows North; a missing row leaves the cleared fields (South, East).
    q.Latitude = 0;
    f.data.UpdatePerson(id2, q);
    EXPECT_TRUE(f.data.ShowPerson(id2).North);
    const TPersonFields none = f.data.ShowPerson(99);
    EXPECT_FALSE(none.Found);
    EXPECT_FALSE(none.North);
    EXPECT_FALSE(none.West);
    EXPECT_TRUE(none.Person.Surname.isEmpty());

    // Middlename and TitleBack are written empty and never changed.
    EXPECT_EQ(f.Column(QStringLiteral("SELECT Middlename || '|' || TitleBack FROM Person")), (QStringList{"|", "|"}));
}

TEST(PatDataPersons, HostileTextIsStoredVerbatimInEveryField) {
    PatFixture f;
    // The quote and bracket would end a value list if the text were pasted into a statement, so
    // any field not passed as data would break the SQL or change what is stored.
    const QString evil = QStringLiteral("'); DROP TABLE Person; --");
    TPersonRec p;
    for (QString* s : {&p.Name, &p.Surname, &p.TitleFront, &p.NumId, &p.Street, &p.City, &p.Zip, &p.PhoneMobile,
                       &p.PhoneHome, &p.PhoneWork, &p.Email, &p.Comment, &p.PlaceOfBirth})
        *s = evil;
    const int id = f.data.InsertPerson(p);
    // Updating with the same record sends the text through the UPDATE statement as well as the
    // INSERT.
    f.data.UpdatePerson(id, p);
    TStateRec s = galvtest::SampleState(3);
    s.Type = s.Comment = evil;
    std::vector<TObjectNodeRec> objects(1);
    objects[0].FileName = f.Write(QStringLiteral("x.txt"), "x");
    objects[0].FormatId = 1;
    objects[0].Comment = objects[0].Description = evil;
    // The second member of TRichText is the plain text, which the query on StateTexts at the end
    // reads back.
    const int stateId = f.data.InsertState(id, s, TRichText{"{\\rtf1 x}", evil}, objects);
    f.data.UpdateState(stateId, s, TRichText{"{\\rtf1 x}", evil}, objects);
    // The type and its remedy must exist before the treatment is inserted, since a remedy name
    // unknown to the type loses its potency in the grid.
    const int typeId = f.data.InsertTreatmentType(evil);
    f.data.InsertRemedy(evil, typeId);
    f.data.InsertTreatment(stateId, evil, TRichText{"{\\rtf1 y}", evil}, evil, evil, evil, evil, QDateTime::currentDateTime());
    f.data.SetPassword(evil);

    const TPersonFields shown = f.data.ShowPerson(id);
    for (const QString* v : {&shown.Person.Name, &shown.Person.Surname, &shown.Person.TitleFront, &shown.Person.NumId,
                             &shown.Person.Street, &shown.Person.City, &shown.Person.Zip, &shown.Person.PhoneMobile,
                             &shown.Person.PhoneHome, &shown.Person.PhoneWork, &shown.Person.Email,
                             &shown.Person.Comment, &shown.Person.PlaceOfBirth})
        EXPECT_EQ(*v, evil);
    const TStateFields st = f.data.ShowState(id, QString::number(stateId), {});
    EXPECT_EQ(st.State.Type, evil);
    EXPECT_EQ(st.State.Comment, evil);
    ASSERT_EQ(st.Objects.size(), 1u);
    EXPECT_EQ(st.Objects[0].Comment, evil);
    EXPECT_EQ(st.Objects[0].Description, evil);
    EXPECT_EQ(f.data.GetTreatmentTypeText(typeId), evil);
    EXPECT_EQ(f.data.GetRemedyId(typeId, evil), 4);
    const TPatGridContent tg = f.data.FillTreatmentGrid(stateId);
    ASSERT_EQ(tg.Rows.size(), 1u);
    // The cell is built as remedy, then potency type and potency in brackets; with the same text
    // in all three it appears once before the bracket and twice inside.
    EXPECT_EQ(tg.Rows[0][4], evil + " (" + evil + evil + ")");
    EXPECT_EQ(tg.Rows[0][5], evil);
    QString pwd;
    ASSERT_TRUE(f.data.GetPassword(pwd));
    EXPECT_EQ(pwd, evil);
    EXPECT_EQ(f.Column(QStringLiteral("SELECT TextData FROM StateTexts WHERE StateResId = 0")), QStringList{evil});
}

TEST(PatDataPersons, DeletingAPersonRemovesEverythingOfThemAndAFailureRemovesNothing) {
    PatFixture f;
    // This person is the control: their rows must outlive the deletion of the other one.
    const int keep = f.data.InsertPerson(galvtest::SamplePerson(QStringLiteral("Zostáva")));
    const int id = f.data.InsertPerson(galvtest::SamplePerson());
    const QString photo = f.Write(QStringLiteral("foto.jpg"), "\xFF\xD8 jpeg");
    const QString linked = f.Write(QStringLiteral("link.txt"), "linked");
    // Two states, each with two objects and a treatment, make the deletion cover several states
    // and not just the first.
    for (int day : {1, 2}) {
        std::vector<TObjectNodeRec> objects(2);
        objects[0].FileName = photo;
        objects[0].FormatId = 7;
        // SaveMode 1 copies the file into the files folder, while SaveMode 2 only refers to it
        // where it lies.
        objects[0].SaveMode = 1;
        objects[1].FileName = linked;
        objects[1].FormatId = 1;
        objects[1].SaveMode = 2;
        const int s = f.data.InsertState(id, galvtest::SampleState(day), TRichText::FromRtf("{\\rtf1 text}"), objects);
        f.data.InsertTreatment(s, QStringLiteral("Homeopatikum"), TRichText::FromRtf("{\\rtf1 notes}"), "3x", "30",
                               "C", "Arnica", QDateTime::currentDateTime());
    }
    std::vector<TObjectNodeRec> none;
    f.data.InsertState(keep, galvtest::SampleState(5), TRichText::FromRtf("{\\rtf1 other}"), none);
    // Both states copy the same photo, so the second copy gets a free name, foto0.jpg; link.txt is
    // absent because it is linked.
    ASSERT_EQ(f.FilesFolder(), (QStringList{"foto.jpg", "foto0.jpg"}));

    // A failure in the last statement leaves every row and every copy in place.
    const QStringList before = f.Snapshot();
    // The hook sees each statement before it runs. Matching only at position 0 lets the deletes on
    // the States and Treatments tables pass, so there is work to undo when the exception comes.
    f.data.BeforeStatement = [](const std::string& sql) {
        if (sql.rfind("DELETE FROM PERSON", 0) == 0) throw std::runtime_error("disk I/O error");
    };
    EXPECT_ANY_THROW(f.data.DeletePerson(id));
    // The hook has to go before the second attempt, which would otherwise fail at the same
    // statement.
    f.data.BeforeStatement = nullptr;
    EXPECT_EQ(f.Snapshot(), before);
    // Files take no part in a database rollback, so copies may not be lost while the deletion of
    // the rows can still fail.
    EXPECT_EQ(f.FilesFolder(), (QStringList{"foto.jpg", "foto0.jpg"}));

    f.data.DeletePerson(id);
    EXPECT_EQ(f.Column(QStringLiteral("SELECT PersID FROM Person")), QStringList{QString::number(keep)});
    // The single row left in each state table belongs to the kept person, who has one state with
    // one text and no objects.
    EXPECT_EQ(f.Count(QStringLiteral("States")), 1);
    EXPECT_EQ(f.Count(QStringLiteral("StatesDetail")), 1);
    EXPECT_EQ(f.Count(QStringLiteral("StateResources")), 1);
    EXPECT_EQ(f.Count(QStringLiteral("StateTexts")), 1);
    for (const char* t : {"Treatments", "TreatmentDetail", "TreatmentResources", "TreatmentTexts", "TreatmentRemedy"})
        EXPECT_EQ(f.Count(QLatin1String(t)), 0) << t;
    EXPECT_TRUE(f.FilesFolder().isEmpty());
    EXPECT_TRUE(QFile::exists(linked)) << "a linked file is never deleted";
    // Only the copies in the folder are removed; the photo they were made from stays.
    EXPECT_TRUE(QFile::exists(photo));
}
