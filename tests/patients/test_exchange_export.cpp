// The exchange-file writer: the bytes of a small database, the name rules, packing, the cipher and
// failures that must leave the user's files alone.
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include "ground/messages/messages.h"
#include "archive_bytes.h"
#include "patdata_fixture.h"
#include "patients/core/exchange.h"
#include "patients/core/exchange_archive.h"
#include "storage/base/codepage.h"
#include "storage/crypto/filecipher.h"

namespace {

using galv::TPatExchange;
using galvtest::PatFixture;

std::string bytes(const char* s, size_t n) { return std::string(s, n); }
#define B(lit) bytes(lit, sizeof(lit) - 1)

// One person (empty birth-date stamp, time zone -2, latitude 48° 9' South), one diagnosis with its own
// text and a stored text object, one treatment with a remedy row.
struct ExportFixture : PatFixture {
    int persId = -1;
    ExportFixture() {
        galv::TPersonRec p;
        p.Name = QStringLiteral("Ján");
        p.Surname = QStringLiteral("Novák");
        p.TitleFront = QStringLiteral("Ing.");
        p.NumId = QStringLiteral("750412/1234");
        p.Street = QStringLiteral("Hlavná 1");
        p.City = QStringLiteral("Nitra");
        p.Zip = QStringLiteral("94901");
        p.PhoneMobile = QStringLiteral("0905");
        p.BirthDate = QDateTime(QDate(1975, 4, 12), QTime(0, 0));
        p.BirthTime = QDateTime(QDate(1899, 12, 30), QTime(6, 30, 5));
        p.TimeZone = -2;
        p.Latitude = -480900;
        p.Longitude = 170630;
        p.PlaceOfBirth = QStringLiteral("Žilina");
        persId = data.InsertPerson(p);
        data.Exec("UPDATE PERSON SET ASTRODATEBIRTH = '' WHERE PERSID = " + QString::number(persId));
        galv::TStateRec s;
        s.Date = QDateTime(QDate(2025, 1, 5), QTime(10, 0));
        s.Scales = {1, 2, 3, 4, 5};
        s.Type = QStringLiteral("akútny");
        s.Comment = QStringLiteral("kašeľ");
        std::vector<galv::TObjectNodeRec> objects(1);
        objects[0].FileName = Write(QStringLiteral("nalez.txt"), "nalez");
        objects[0].FormatId = 1;
        objects[0].Comment = QStringLiteral("k");
        const int stateId = data.InsertState(persId, s, galv::TRichText::FromRtf("{\\rtf1 A}"), objects);
        data.InsertTreatment(stateId, QStringLiteral("Homeopatikum"), galv::TRichText::FromRtf("{\\rtf1 B}"),
                             QStringLiteral("3x"), QStringLiteral("30"), QStringLiteral("C"), QStringLiteral("Arnica"),
                             QDateTime(QDate(2025, 1, 6), QTime(8, 0)));
    }
};

const std::string kPersonBytes =
    B("\x0a\0\0\0#GEF@V1000" "\x01\0\0\0"
      "\x03\0\0\0J\xe1n" "\x05\0\0\0Nov\xe1k" "\x04\0\0\0Ing." "\x0b\0\0\0" "750412/1234" "\x00"
      "\x08\0\0\0Hlavn\xe1 1" "\x05\0\0\0Nitra" "\x05\0\0\0" "94901" "\x04\0\0\0" "0905"
      "\0\0\0\0" "\0\0\0\0" "\0\0\0\0" "\0\0\0\0"
      "\x1e\x0c\x6b\x07" "\x06\x1e\x05" "\xfe" "\x7c\xa9\xf8\xff" "\x86\x9a\x02\x00" "\x06\0\0\0\x8eilina"
      "\x01\0\0\0"
      "\x05\x01\xe9\x07" "\x01\x02\x03\x04\x05" "\x06\0\0\0ak\xfatny" "\x05\0\0\0ka\x9a" "e\xbe");

TEST(ExchangeExport, SmallDatabaseByteForByte) {
    ExportFixture f;
    TPatExchange ex(f.data);
    // Objects off: only the diagnosis's own text goes out.
    const std::string withoutObjects =
        kPersonBytes +
        B("\x01\0\0\0" "\0\0\0\0" "\0\0\0\0" "\x09\0\0\0{\\rtf1 A}" "\0\0\0\0" "\0\0\0\0" "\0\0\0\0"
          "\x01\0\0\0" "\x06\x01\xe9\x07" "\x06\0\0\0" "Arnica" "\x02\0\0\0" "3x" "\x0c\0\0\0" "Homeopatikum"
          "\x09\0\0\0{\\rtf1 B}" "\x01\0\0\0" "C" "\x02\0\0\0" "30" "\x06\0\0\0" "Arnica");
    EXPECT_EQ(ex.BuildExchange({f.persId}, false), withoutObjects);
    // Objects on: the stored text object follows, with no file name.
    const std::string withObjects =
        kPersonBytes +
        B("\x02\0\0\0" "\0\0\0\0" "\0\0\0\0" "\x09\0\0\0{\\rtf1 A}" "\0\0\0\0" "\0\0\0\0" "\0\0\0\0"
          "\x01\0\0\0" "\0\0\0\0" "\x05\0\0\0nalez" "\x01\0\0\0k" "\0\0\0\0" "\0\0\0\0"
          "\x01\0\0\0" "\x06\x01\xe9\x07" "\x06\0\0\0" "Arnica" "\x02\0\0\0" "3x" "\x0c\0\0\0" "Homeopatikum"
          "\x09\0\0\0{\\rtf1 B}" "\x01\0\0\0" "C" "\x02\0\0\0" "30" "\x06\0\0\0" "Arnica");
    EXPECT_EQ(ex.BuildExchange({f.persId}, true), withObjects);
}

TEST(ExchangeExport, MissingFilesAndTypelessTreatmentsAreLeftOut) {
    ExportFixture f;
    TPatExchange ex(f.data);
    const QStringList states = f.Column("SELECT StateId FROM States");
    const int stateId = states.value(0).toInt();
    // A copy whose file is gone, a link whose file is gone, a link that is there.
    std::vector<galv::TObjectNodeRec> extra(3);
    extra[0].FileName = f.Write(QStringLiteral("copy.txt"), "c");
    extra[0].SaveMode = 1;
    extra[1].FileName = f.Write(QStringLiteral("gone.txt"), "g");
    extra[1].SaveMode = 2;
    extra[2].FileName = f.Write(QStringLiteral("there.txt"), "there");
    extra[2].SaveMode = 2;
    for (auto& o : extra) o.FormatId = 1;
    galv::TStateRec s;
    s.Date = QDateTime(QDate(2025, 2, 1), QTime(9, 0));
    const int second = f.data.InsertState(f.persId, s, galv::TRichText::FromRtf("{\\rtf1 C}"), extra);
    for (const QString& name : f.FilesFolder()) QFile::remove(f.dir.path() + "/FILES/" + name);
    QFile::remove(f.Path(QStringLiteral("gone.txt")));
    EXPECT_EQ(ex.CountExportObjects(second, true), 2);  // own text and the link that is there
    EXPECT_EQ(ex.CountExportObjects(second, false), 1);
    EXPECT_EQ(ex.CountExportObjects(stateId, true), 2);
    // A treatment whose type was deleted is neither counted nor written.
    const int before = static_cast<int>(ex.BuildExchange({f.persId}, true).size());
    f.data.InsertTreatment(stateId, QStringLiteral("Fytoterapia"), galv::TRichText::FromRtf("{\\rtf1 D}"), {}, {}, {}, {},
                           QDateTime(QDate(2025, 1, 7), QTime(8, 0)));
    f.data.Exec(QStringLiteral("DELETE FROM TREATMENTTYPES WHERE TREATTYPETEXT = 'Fytoterapia'"));
    const std::string file = ex.BuildExchange({f.persId}, true);
    EXPECT_EQ(static_cast<int>(file.size()), before);
    // The link that is there travels with its plain name and content.
    EXPECT_NE(file.find(B("\x05\0\0\0there" "\0\0\0\0" "\0\0\0\0" "\x09\0\0\0there.txt")), std::string::npos);
}

TEST(ExchangeExport, NameRules) {
    struct Case {
        const char* chosen;
        bool compress;
        const char* expected;
    } cases[] = {{"export.pmc", true, "export.pmc"}, {"export.pmc", false, "export.pms"},
                 {"data", true, "datc"},             {"data", false, "dats"},
                 {"x.pms", true, "x.pmc"},           {"x.pmx", false, "x.pms"}};
    for (const Case& c : cases)
        EXPECT_EQ(galv::exchange::ExportFileName(QString::fromUtf8(c.chosen), c.compress), QString::fromUtf8(c.expected))
            << c.chosen << " " << c.compress;
}

TEST(ExchangeExport, PackedAndEncipheredFiles) {
    ExportFixture f;
    TPatExchange ex(f.data);
    const std::string plain = ex.BuildExchange({f.persId}, true);
    // A user's own file beside the target that a packing step could clobber.
    f.Write(QStringLiteral("export.pmx"), "mine");
    const QString packed = ex.ExportPatients({f.persId}, true, true, {}, f.Path(QStringLiteral("export.pms")));
    ASSERT_EQ(packed, f.Path(QStringLiteral("export.pmc")));
    EXPECT_EQ(galv::VexaServices.LoadFileToString(f.Path(QStringLiteral("export.pmx"))), "mine");
    EXPECT_EQ(galvtest::RawMemberNames(galv::VexaServices.LoadFileToString(packed)), std::vector<std::string>{"export.pmx"});
    std::string member;
    ASSERT_TRUE(galv::exchange::UnpackSingle(packed, galv::exchange::UnpackRoom({f.dir.path()}), member));
    EXPECT_EQ(member, plain);

    const QString enciphered = ex.ExportPatients({f.persId}, true, false, QStringLiteral("tajné"), f.Path(QStringLiteral("secret.pms")));
    ASSERT_EQ(enciphered, f.Path(QStringLiteral("secret.pms")));
    const std::string cipher = galv::VexaServices.LoadFileToString(enciphered);
    EXPECT_EQ(cipher.size(), plain.size());
    EXPECT_NE(cipher.substr(0, 14), plain.substr(0, 14));
    galv::TCrypter crypter;
    ASSERT_TRUE(crypter.DecryptFile(enciphered, f.Path(QStringLiteral("back")), galv::cp1250::fromUnicode(QStringLiteral("tajné"))));
    EXPECT_EQ(galv::VexaServices.LoadFileToString(f.Path(QStringLiteral("back"))), plain);
    // Nothing but the results is left in the folder.
    QStringList left = QDir(f.dir.path()).entryList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
    left.sort();
    EXPECT_EQ(left, (QStringList{"back", "export.pmc", "export.pmx", "nalez.txt", "patdata.db3", "secret.pms"}));
    int done = 0;
    for (const auto& s : f.prompt.History()) done += s.text == galv::Msg(galv::MsgId::ExcExportDone);
    EXPECT_EQ(done, 2);
}

TEST(ExchangeExport, FailureLeavesExistingTargetAlone) {
    ExportFixture f;
    TPatExchange ex(f.data);
    f.Write(QStringLiteral("old.pms"), "previous export");
    f.data.Close();  // every query now fails
    EXPECT_TRUE(ex.ExportPatients({0}, true, false, QStringLiteral("p"), f.Path(QStringLiteral("old.pms"))).isEmpty());
    EXPECT_EQ(galv::VexaServices.LoadFileToString(f.Path(QStringLiteral("old.pms"))), "previous export");
    QStringList left = QDir(f.dir.path()).entryList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
    left.sort();
    EXPECT_EQ(left, (QStringList{"nalez.txt", "old.pms", "patdata.db3"}));
    ASSERT_FALSE(f.prompt.History().empty());
    EXPECT_EQ(f.prompt.History().back().kind, galv::TPromptKind::Error);
    for (const auto& s : f.prompt.History()) EXPECT_NE(s.text, galv::Msg(galv::MsgId::ExcExportDone));
}

// The packed file's one member is the exchange file's own name with 'x' last, in code page 1250 and
// without a folder: the archive read byte by byte, as a program elsewhere would, finds it.
TEST(ExchangeExport, PackedMemberIsTheBareName) {
    ExportFixture f;
    TPatExchange ex(f.data);
    for (const QString& name : {QStringLiteral("export.pmc"), QStringLiteral("výmena údajov.pms")}) {
        SCOPED_TRACE(name.toStdString());
        const QString packed = ex.ExportPatients({f.persId}, false, true, {}, f.Path(name));
        ASSERT_FALSE(packed.isEmpty());
        const std::string expected = galv::cp1250::fromUnicode(name.left(name.size() - 1) + QLatin1Char('x'));
        const std::vector<std::string> names = galvtest::RawMemberNames(galv::VexaServices.LoadFileToString(packed));
        EXPECT_EQ(names, std::vector<std::string>{expected});
        ASSERT_EQ(names.size(), 1u);
        EXPECT_EQ(galvtest::NameAfterBackslash(names[0]), expected);
    }
}

// Texts that code page 1250 cannot hold: the export asks once, naming the first person and field in
// the file's order, and writes nothing unless told to go on; then they are written as '?'. Texts it
// can hold ask nothing.
TEST(ExchangeExport, TextsOutsideTheCodePageAreAskedAboutOnce) {
    ExportFixture f;
    TPatExchange ex(f.data);
    QStringList asked;
    bool answer = false;
    ex.ConfirmUnwritableText = [&](const QString& warning) {
        asked << warning;
        return answer;
    };
    ASSERT_FALSE(ex.ExportPatients({f.persId}, true, false, {}, f.Path(QStringLiteral("ok.pms"))).isEmpty());
    EXPECT_TRUE(asked.isEmpty());

    struct Case {
        const char* what;
        const char* sql;
        galv::MsgId field;
    } cases[] = {
        {"city and comment", "UPDATE Person SET City = 'Αθήνα', Comment = '日本'", galv::MsgId::ExcFieldCity},
        {"diagnosis description", "UPDATE States SET StateComment = 'ďakujem ☺'", galv::MsgId::ExcFieldStateComment},
        {"object description", "UPDATE StateResources SET ResKeywords = 'нота' WHERE ResFormatId = 1",
         galv::MsgId::ExcFieldObjectDescription},
        {"dosage", "UPDATE TreatmentResources SET ResKeywords = '½ × 3'", galv::MsgId::ExcFieldDosage},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ExportFixture g;
        TPatExchange gx(g.data);
        gx.ConfirmUnwritableText = ex.ConfirmUnwritableText;
        g.data.Exec(QString::fromUtf8(c.sql));
        asked.clear();
        answer = false;
        const QString declined = g.Path(QStringLiteral("no.pms"));
        EXPECT_TRUE(gx.ExportPatients({g.persId}, true, false, {}, declined).isEmpty());
        EXPECT_FALSE(QFile::exists(declined));
        ASSERT_EQ(asked.size(), 1);
        EXPECT_EQ(asked[0], galv::MsgFmt(galv::MsgId::ExcUnwritableText, {QStringLiteral("Novák, Ján"), galv::Msg(c.field)}));
        for (const auto& s : g.prompt.History()) EXPECT_NE(s.text, galv::Msg(galv::MsgId::ExcExportDone));
        answer = true;
        const QString written = gx.ExportPatients({g.persId}, true, false, {}, g.Path(QStringLiteral("yes.pms")));
        ASSERT_FALSE(written.isEmpty());
        EXPECT_EQ(asked.size(), 2);
        EXPECT_EQ(galv::VexaServices.LoadFileToString(written), gx.BuildExchange({g.persId}, true));
    }
    // Without an answer of the caller's, the prompt asks: a warning with Yes and No; No writes nothing.
    ExportFixture h;
    h.data.Exec(QStringLiteral("UPDATE Person SET Name = 'Ωmega'"));
    TPatExchange hx(h.data);
    EXPECT_TRUE(hx.ExportPatients({h.persId}, true, false, {}, h.Path(QStringLiteral("p.pms"))).isEmpty());
    ASSERT_EQ(h.prompt.History().size(), 1u);
    EXPECT_EQ(h.prompt.History()[0].kind, galv::TPromptKind::Warning);
    EXPECT_EQ(h.prompt.History()[0].buttons, galv::TPromptButtons::YesNo);
    EXPECT_EQ(h.prompt.History()[0].text,
              galv::MsgFmt(galv::MsgId::ExcUnwritableText, {QStringLiteral("Novák, Ωmega"), galv::Msg(galv::MsgId::ExcFieldName)}));
}

// A person id that is not in the file fails the export with its message and leaves no file.
TEST(ExchangeExport, UnknownPersonFailsAndWritesNothing) {
    ExportFixture f;
    TPatExchange ex(f.data);
    const QString target = f.Path(QStringLiteral("x.pms"));
    EXPECT_TRUE(ex.ExportPatients({f.persId, 4711}, true, false, {}, target).isEmpty());
    EXPECT_FALSE(QFile::exists(target));
    ASSERT_EQ(f.prompt.History().size(), 1u);
    EXPECT_EQ(f.prompt.History()[0].text, galv::MsgFmt(galv::MsgId::ExcPersonNotFound, {QStringLiteral("4711")}));
    EXPECT_THROW(ex.BuildExchange({4711}, false), galv::EPatData);
}

}  // namespace
