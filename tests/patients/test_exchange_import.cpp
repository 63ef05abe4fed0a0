// The exchange-file importer: round trips through every form, duplicates, mappings, passwords, cut and
// hostile files, and the user's files beside the chosen one.
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include <memory>

#include "ground/messages/messages.h"
#include "exchange_bytes.h"
#include "patdata_fixture.h"
#include "patients/core/exchange.h"
#include "patients/core/exchange_archive.h"
#include "storage/base/codepage.h"
#include "storage/crypto/filecipher.h"
#include "tool_run.h"

namespace {

using galv::Msg;
using galv::MsgId;
using galv::TPatExchange;
using galvtest::PatFixture;
using D = TPatExchange::TDuplicate;

// Every field, every object kind and storage, treatments with a remedy row, without one, and with a
// free-text remedy.
struct SourceFixture : PatFixture {
    int anna = -1, boris = -1;
    SourceFixture() {
        galv::TPersonRec a = galvtest::SamplePerson(QStringLiteral("Zelená"));
        a.Name = QStringLiteral("Anna");
        a.TitleFront = QStringLiteral("MUDr.");
        a.NumId = QStringLiteral("755412/1234");
        a.Street = QStringLiteral("Dlhá 5");
        a.PhoneMobile = QStringLiteral("0905 111");
        a.PhoneHome = QStringLiteral("02 222");
        a.PhoneWork = QStringLiteral("02 333");
        a.Email = QStringLiteral("anna@example.sk");
        a.Comment = QStringLiteral("Poznámka \"v úvodzovkách\" a 'apostrof'");
        a.TimeZone = -2;
        a.Latitude = -480900;
        a.Longitude = -170630;
        a.PlaceOfBirth = QStringLiteral("Ľubochňa");
        anna = data.InsertPerson(a);
        galv::TPersonRec b = galvtest::SamplePerson(QStringLiteral("Adamec"));
        b.Name = QStringLiteral("Boris");
        b.Gender = 0;
        boris = data.InsertPerson(b);
        std::vector<galv::TObjectNodeRec> objects(6);
        const struct {
            const char* name;
            std::string bytes;
            int format, mode;
        } files[] = {{"t.txt", "riadok\r\nďalší", 1, 0},
                     {"s.rtf", "{\\rtf1 Správa}", 5, 0},
                     {"f.jpg", std::string("\xFF\xD8\0\x01\xFF", 5), 7, 0},
                     {"c.wav", "RIFF", 3, 1},
                     {"l.gvc", "case", 6, 2},
                     {"x.bin", "other", 255, 0}};
        for (size_t i = 0; i < 6; ++i) {
            objects[i].FileName = Write(QString::fromUtf8(files[i].name), files[i].bytes);
            objects[i].FormatId = files[i].format;
            objects[i].SaveMode = files[i].mode;
            objects[i].Comment = QStringLiteral("poznámka %1").arg(i);
            objects[i].Description = QStringLiteral("popis %1").arg(i);
        }
        const int s1 = data.InsertState(anna, galvtest::SampleState(3, 70), galv::TRichText::FromRtf("{\\rtf1 Stav\\par ľ}"), objects);
        data.InsertTreatment(s1, QStringLiteral("Homeopatikum"), galv::TRichText::FromRtf("{\\rtf1 Nota}"), QStringLiteral("3x"),
                             QStringLiteral("30"), QStringLiteral("C"), QStringLiteral("Arnica"), QDateTime(QDate(2025, 1, 4), QTime()));
        data.InsertTreatment(s1, QStringLiteral("Fytoterapia"), galv::TRichText::FromRtf("{\\rtf1 Bez}"), QStringLiteral("ráno"),
                             {}, {}, {}, QDateTime(QDate(2025, 1, 5), QTime()));
        const int free = data.InsertTreatment(s1, QStringLiteral("Fytoterapia"), galv::TRichText::FromRtf(""), {}, {}, {}, {},
                                              QDateTime(QDate(2025, 1, 6), QTime()));
        data.Exec("UPDATE TREATMENTRESOURCES SET RESCOMMENT = 'Čaj z harmančeka' WHERE TREATRESID = " + QString::number(free));
        std::vector<galv::TObjectNodeRec> none;
        const int s2 = data.InsertState(boris, galvtest::SampleState(8, 20), galv::TRichText::FromRtf("{\\rtf1 B}"), none);
        data.InsertTreatment(s2, QStringLiteral("Homeopatikum"), galv::TRichText::FromRtf("{\\rtf1 N}"), {}, QStringLiteral("6"),
                             QStringLiteral("D"), QStringLiteral("Belladonna"), QDateTime(QDate(2025, 1, 9), QTime()));
    }
};

QString dump(const QString& db) {
    const galvtest::ToolRun r = galvtest::galvtool({QStringLiteral("patients"), QStringLiteral("dump"), db});
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    return r.out;
}

// Imports a file into a store, the password given when asked.
TPatExchange::TImportResult import(PatFixture& f, const QString& file, D dup = D::Ask, const QString& password = {}) {
    TPatExchange ex(f.data);
    ex.PasswordSource = [&](QString& p) {
        p = password;
        return !password.isEmpty();
    };
    return ex.ImportPatients(file, dup);
}

bool shown(const PatFixture& f, MsgId id) {
    for (const auto& s : f.prompt.History())
        if (s.text == Msg(id)) return true;
    return false;
}

TEST(ExchangeImport, RoundTripThroughEveryForm) {
    SourceFixture src;
    const QString expected = dump(src.DbPath());
    ASSERT_TRUE(expected.contains("Čaj z harmančeka"));
    struct Case {
        bool compress;
        const char* password;
    } cases[] = {{false, ""}, {true, ""}, {false, "heslo ľ"}, {true, "heslo ľ"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.compress ? "packed " : "plain ") + c.password);
        TPatExchange ex(src.data);
        const QString file = ex.ExportPatients({src.anna, src.boris}, true, c.compress, QString::fromUtf8(c.password),
                                               src.Path(QStringLiteral("out.pms")));
        ASSERT_FALSE(file.isEmpty());
        PatFixture dst;
        const auto r = import(dst, file, D::Ask, QString::fromUtf8(c.password));
        EXPECT_TRUE(r.Ok);
        EXPECT_TRUE(shown(dst, MsgId::ExcImportDone));
        EXPECT_EQ(dump(dst.DbPath()), expected);
        // Copies and links arrive as copies.
        EXPECT_EQ(dst.Column("SELECT ResLink FROM StateResources WHERE ResFormatId IN (3, 6) ORDER BY ResFormatId"),
                  (QStringList{"1", "1"}));
        QStringList files = dst.FilesFolder();
        files.sort();
        EXPECT_EQ(files, (QStringList{"c.wav", "l.gvc"}));
        // The search text of stored texts is there again.
        EXPECT_EQ(dst.Count("StateTexts"), src.Count("StateTexts"));
    }
}

TEST(ExchangeImport, DuplicatesSkipForAllAndAdd) {
    SourceFixture src;
    const QString file = TPatExchange(src.data).ExportPatients({src.anna, src.boris}, true, false, {}, src.Path("d.pms"));
    PatFixture dst;
    ASSERT_TRUE(import(dst, file).Ok);
    const QStringList before = dst.Snapshot();
    // Skip, given for all: asked once, nothing more imported.
    dst.prompt.Clear();
    dst.prompt.AnswerChoiceForAll(2);
    auto r = import(dst, file);
    EXPECT_TRUE(r.Ok);
    EXPECT_EQ(dst.Snapshot(), before);
    ASSERT_EQ(r.Persons.size(), 2u);
    EXPECT_EQ(r.Persons[1].Outcome, "skipped");
    EXPECT_EQ(r.Persons[1].PersId, -1);
    int questions = 0;
    for (const auto& s : dst.prompt.History()) questions += s.text.startsWith(Msg(MsgId::ExcDupPrompt1));
    EXPECT_EQ(questions, 1);
    // Add as new: every patient twice.
    r = import(dst, file, D::Add);
    EXPECT_TRUE(r.Ok);
    EXPECT_EQ(dst.Count("Person"), 4);
    EXPECT_EQ(dst.Count("States"), 4);
    // Replace: the same persons, their records rewritten once.
    PatFixture once;
    ASSERT_TRUE(import(once, file).Ok);
    ASSERT_TRUE(import(once, file, D::Replace).Ok);
    // The new copies are made while the old ones still exist; the old ones go once the person is in.
    QStringList files = once.FilesFolder();
    files.sort();
    EXPECT_EQ(files, (QStringList{"c0.wav", "l0.gvc"}));
    EXPECT_EQ(dump(once.DbPath()).replace("c0.wav", "c.wav").replace("l0.gvc", "l.gvc"), dump(src.DbPath()));
    // A closed question stops the import with its message; nothing of that person is written.
    once.prompt.Clear();
    const QStringList kept = once.Snapshot();
    EXPECT_FALSE(import(once, file).Ok);
    EXPECT_TRUE(shown(once, MsgId::ExcImportCancelled));
    EXPECT_EQ(once.Snapshot(), kept);
}

TEST(ExchangeImport, UnknownTypeAskedOnceAndMappedIgnoringCase) {
    PatFixture src(false);
    src.data.InsertTreatmentType(QStringLiteral("Bylinky"));
    src.data.InsertTreatmentType(QStringLiteral("BYLINKY"));
    const int p = src.data.InsertPerson(galvtest::SamplePerson());
    std::vector<galv::TObjectNodeRec> none;
    const int s = src.data.InsertState(p, galvtest::SampleState(2), galv::TRichText::FromRtf("{\\rtf1 x}"), none);
    for (const char* t : {"Bylinky", "BYLINKY"})
        src.data.InsertTreatment(s, QString::fromUtf8(t), galv::TRichText::FromRtf("{\\rtf1 y}"), {}, {}, {}, {},
                                 QDateTime(QDate(2025, 3, 1), QTime()));
    const QString file = TPatExchange(src.data).ExportPatients({p}, false, false, {}, src.Path("t.pms"));
    // Mapped to the existing "Fytoterapia" (choice 2: after "new type" and "Homeopatikum").
    PatFixture dst;
    dst.prompt.AnswerChoice(2);
    ASSERT_TRUE(import(dst, file).Ok);
    int asked = 0;
    for (const auto& h : dst.prompt.History()) asked += h.text.startsWith(Msg(MsgId::ExcTypePrompt1));
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(dst.Column("SELECT TreatTypeId FROM TreatmentResources"), (QStringList{"1", "1"}));
    EXPECT_EQ(dst.Count("TreatmentTypes"), 2);
    // Inserted as new: the second text, in other case, is a type of its own and is asked for too.
    PatFixture dst2;
    dst2.prompt.AnswerChoice(0);
    dst2.prompt.AnswerChoice(0);
    ASSERT_TRUE(import(dst2, file).Ok);
    EXPECT_EQ(dst2.Column("SELECT TreatTypeText FROM TreatmentTypes ORDER BY TreatTypeId"),
              (QStringList{"Homeopatikum", "Fytoterapia", "Bylinky", "BYLINKY"}));
}

TEST(ExchangeImport, PasswordsAndTheUsersFiles) {
    SourceFixture src;
    TPatExchange ex(src.data);
    const QString pmc = ex.ExportPatients({src.boris}, false, true, QStringLiteral("abc"), src.Path("u.pmc"));
    ASSERT_FALSE(pmc.isEmpty());
    // Files of the user that an unpacking step could clobber or delete.
    src.Write("u.pmx", "my pmx");
    src.Write("u.pmc1", "my pmc1");
    const std::string chosen = galv::VexaServices.LoadFileToString(pmc);
    PatFixture wrong;
    EXPECT_FALSE(import(wrong, pmc, D::Ask, QStringLiteral("abd")).Ok);
    EXPECT_TRUE(shown(wrong, MsgId::ExcWrongPassword));
    EXPECT_FALSE(shown(wrong, MsgId::ExcImportDone));
    EXPECT_EQ(wrong.Count("Person"), 0);
    PatFixture none;
    EXPECT_FALSE(import(none, pmc).Ok);
    EXPECT_TRUE(shown(none, MsgId::ExcWrongPassword));
    PatFixture right;
    EXPECT_TRUE(import(right, pmc, D::Ask, QStringLiteral("abc")).Ok);
    EXPECT_EQ(right.Count("Person"), 1);
    EXPECT_EQ(galv::VexaServices.LoadFileToString(pmc), chosen);
    EXPECT_EQ(galv::VexaServices.LoadFileToString(src.Path("u.pmx")), "my pmx");
    EXPECT_EQ(galv::VexaServices.LoadFileToString(src.Path("u.pmc1")), "my pmc1");
    // A packed file under another name is known by its signature.
    const QString packed = ex.ExportPatients({src.anna}, true, true, {}, src.Path("v.pmc"));
    ASSERT_TRUE(QFile::rename(packed, src.Path("renamed.dat")));
    PatFixture renamed;
    EXPECT_TRUE(import(renamed, src.Path("renamed.dat")).Ok);
    EXPECT_EQ(renamed.Count("Person"), 1);
    PatFixture missing;
    EXPECT_FALSE(import(missing, src.Path("nothing.pms")).Ok);
    EXPECT_TRUE(shown(missing, MsgId::ExcImportCannotOpen));
}

TEST(ExchangeImport, CutAtEveryOffsetKeepsThePersonsBefore) {
    PatFixture src;
    std::vector<int> ids;
    for (const char* n : {"Prvá", "Druhá"}) {
        const int p = src.data.InsertPerson(galvtest::SamplePerson(QString::fromUtf8(n)));
        std::vector<galv::TObjectNodeRec> obj(1);
        obj[0].FileName = src.Write(QString::fromUtf8(n) + ".txt", "obsah");
        obj[0].FormatId = 1;
        obj[0].SaveMode = 1;
        src.data.InsertState(p, galvtest::SampleState(4), galv::TRichText::FromRtf("{\\rtf1 z}"), obj);
        ids.push_back(p);
    }
    TPatExchange ex(src.data);
    const std::string full = ex.BuildExchange(ids, true);
    const size_t firstEnd = ex.BuildExchange({ids[0]}, true).size();
    PatFixture dst;
    dst.data.Close();
    const QString empty = dst.Path("empty.db3");
    ASSERT_TRUE(QFile::copy(dst.DbPath(), empty));
    for (size_t cut = 0; cut <= full.size(); ++cut) {
        SCOPED_TRACE(cut);
        QFile::remove(dst.DbPath());
        QDir(dst.Path("FILES")).removeRecursively();
        ASSERT_TRUE(QFile::copy(empty, dst.DbPath()));
        dst.data.Open(dst.DbPath());
        dst.prompt.Clear();
        const QString file = dst.Write("cut.pms", full.substr(0, cut));
        const auto r = import(dst, file);
        const int expected = cut == full.size() ? 2 : cut >= firstEnd ? 1 : 0;
        EXPECT_EQ(r.Ok, cut == full.size());
        EXPECT_EQ(dst.Count("Person"), expected);
        EXPECT_EQ(dst.Count("States"), expected);
        EXPECT_EQ(dst.FilesFolder().size(), static_cast<qsizetype>(expected));
        if (cut < full.size()) {
            EXPECT_TRUE(shown(dst, MsgId::ExcImportDamaged));
        }
        dst.data.Close();
    }
}

TEST(ExchangeImport, LargerFileCutAtASpreadOfOffsets) {
    SourceFixture src;
    TPatExchange ex(src.data);
    const std::string full = ex.BuildExchange({src.boris, src.anna}, true);
    const size_t firstEnd = ex.BuildExchange({src.boris}, true).size();
    const QString expectedFirst = dump(src.DbPath()).section(QStringLiteral("PERSON\tAnna"), 0, 0);
    for (size_t cut = 14; cut < full.size(); cut += full.size() / 37) {
        SCOPED_TRACE(cut);
        PatFixture dst;
        EXPECT_FALSE(import(dst, dst.Write("cut.pms", full.substr(0, cut))).Ok);
        EXPECT_TRUE(shown(dst, MsgId::ExcImportDamaged));
        EXPECT_EQ(dst.Count("Person"), cut >= firstEnd ? 1 : 0);
        // Only the finished person's records and copies; Boris has none.
        EXPECT_TRUE(dst.FilesFolder().isEmpty());
        if (cut >= firstEnd) { EXPECT_EQ(dump(dst.DbPath()), expectedFirst); }
    }
}

// Bytes of a file with one person whose first object record is given.
std::string withObject(int32_t storage, const std::string& fileName, int32_t contentLength = 4) {
    using namespace galv::exchange;
    std::string out;
    WriteString(out, kMagic);
    WriteInt32(out, 1);
    for (int i = 0; i < 4; ++i) WriteString(out, i == 1 ? "Zly" : "x");
    WriteByte(out, 1);
    for (int i = 0; i < 8; ++i) WriteString(out, "");
    WriteStampDate(out, "");
    WriteStampTime(out, "");
    WriteByte(out, 0);
    WriteInt32(out, 0);
    WriteInt32(out, 0);
    WriteString(out, "");
    WriteInt32(out, 1);
    WriteStampDate(out, "2025-01-02 00:00:00");
    for (int i = 0; i < 5; ++i) WriteByte(out, 1);
    WriteString(out, "t");
    WriteString(out, "d");
    WriteInt32(out, 1);
    WriteInt32(out, 1);
    WriteInt32(out, storage);
    WriteInt32(out, contentLength);
    out += "data";
    WriteString(out, "");
    WriteString(out, "");
    WriteString(out, fileName);
    WriteInt32(out, 0);
    return out;
}

TEST(ExchangeImport, HostileFields) {
    struct Case {
        const char* what;
        std::string bytes;
        bool ok;
        const char* copy;  // the file FILES must then hold
    } cases[] = {
        {"parent path", withObject(1, "..\\..\\evil.txt"), true, "evil.txt"},
        {"unix path", withObject(1, "/etc/passwd"), true, "passwd"},
        {"dot dot", withObject(1, ".."), true, "objekt.txt"},
        {"empty name", withObject(1, ""), true, "objekt.txt"},
        {"control", withObject(1, "a\x01" "b.txt"), true, "objekt.txt"},
        {"too long", withObject(1, std::string(400, 'a').append(".txt")), true, nullptr},
        {"storage 2", withObject(2, "x.txt"), false, nullptr},
        {"storage -1", withObject(-1, "x.txt"), false, nullptr},
        {"negative length", withObject(0, "x", -5), false, nullptr},
        {"length past the end", withObject(0, "x", 1 << 30), false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PatFixture dst;
        const auto r = import(dst, dst.Write("h.pms", c.bytes));
        EXPECT_EQ(r.Ok, c.ok);
        EXPECT_EQ(dst.Count("Person"), c.ok ? 1 : 0);
        if (!c.ok) { EXPECT_TRUE(shown(dst, MsgId::ExcImportDamaged)); }
        const QStringList files = dst.FilesFolder();
        EXPECT_EQ(files.size(), c.ok ? 1 : 0);
        if (c.copy) { EXPECT_EQ(files.value(0), QString::fromUtf8(c.copy)); }
        if (!files.isEmpty()) { EXPECT_EQ(galv::VexaServices.LoadFileToString(dst.Path("FILES/" + files[0])), "data"); }
        // Nothing outside FILES but the store and the file itself.
        QStringList top = QDir(dst.dir.path()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot);
        top.removeAll("FILES");
        top.sort();
        EXPECT_EQ(top, (QStringList{"h.pms", "patdata.db3"}));
    }
    // An invalid date, and a replaced person whose new records are damaged keeps its old ones.
    SourceFixture src;
    const std::string good = TPatExchange(src.data).BuildExchange({src.anna}, true);
    PatFixture dst;
    ASSERT_TRUE(import(dst, dst.Write("g.pms", good)).Ok);
    const QStringList before = dst.Snapshot();
    const QStringList filesBefore = dst.FilesFolder();
    const auto r = import(dst, dst.Write("cut.pms", good.substr(0, good.size() - 3)), D::Replace);
    EXPECT_FALSE(r.Ok);
    EXPECT_EQ(dst.Snapshot(), before);
    EXPECT_EQ(dst.FilesFolder(), filesBefore);
    // Month 13 in the first diagnosis's date.
    std::string month = withObject(0, "x");
    const size_t stateDate = month.find(std::string("\x02\x01\xe9\x07", 4));
    ASSERT_NE(stateDate, std::string::npos);
    month[stateDate + 1] = 13;
    PatFixture bad;
    EXPECT_FALSE(import(bad, bad.Write("m.pms", month)).Ok);
    EXPECT_TRUE(shown(bad, MsgId::ExcImportDamaged));
    EXPECT_EQ(bad.Count("Person"), 0);
    // A year the stamps cannot hold (five digits) is as bad a date, in a diagnosis or a birth date.
    std::string year = withObject(0, "x");
    year[stateDate + 2] = 0x10;  // 10000
    year[stateDate + 3] = 0x27;
    std::string birth = withObject(0, "x");
    const size_t birthDate = birth.find(std::string("\x1e\x0c\x6b\x07", 4));
    ASSERT_NE(birthDate, std::string::npos);
    birth[birthDate + 2] = static_cast<char>(0xFF);  // 65535
    birth[birthDate + 3] = static_cast<char>(0xFF);
    for (const std::string& file : {year, birth}) {
        PatFixture far;
        EXPECT_FALSE(import(far, far.Write("y.pms", file)).Ok);
        EXPECT_TRUE(shown(far, MsgId::ExcImportDamaged));
        EXPECT_EQ(far.Count("Person"), 0);
    }
}

// Shorter than the magic and the person count, a file cannot be an exchange file in any form (the
// cipher keeps the length): damaged, and no password is asked. From that length on an unknown start
// may be an enciphered file, and a wrong password is one.
TEST(ExchangeImport, TooShortIsDamagedWithoutAPasswordQuestion) {
    const std::string magic = std::string("\x0a\0\0\0", 4) + "#GEF@V1000";
    struct Case {
        std::string bytes;
        int asked;
        MsgId message;
    } cases[] = {{std::string(), 0, MsgId::ExcImportDamaged},
                 {std::string("x"), 0, MsgId::ExcImportDamaged},
                 {std::string("BWARDATA"), 0, MsgId::ExcImportDamaged},
                 {magic.substr(0, 13), 0, MsgId::ExcImportDamaged},
                 {magic, 0, MsgId::ExcImportDamaged},
                 {magic + std::string("\x01\0\0", 3), 0, MsgId::ExcImportDamaged},
                 {std::string(17, '\x7f'), 0, MsgId::ExcImportDamaged},
                 {std::string(18, '\x7f'), 1, MsgId::ExcWrongPassword}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes.size());
        PatFixture f;
        int asked = 0;
        TPatExchange ex(f.data);
        ex.PasswordSource = [&](QString& p) {
            ++asked;
            p = QStringLiteral("heslo");
            return true;
        };
        EXPECT_FALSE(ex.ImportPatients(f.Write("short.pms", c.bytes)).Ok);
        EXPECT_EQ(asked, c.asked);
        ASSERT_EQ(f.prompt.History().size(), 1u);
        EXPECT_EQ(f.prompt.History()[0].text, Msg(c.message));
    }
}

// A short name for a copy in FILES is kept; a long one is cut once to at most 200 UTF-8 bytes at a
// whole character, keeping an extension of up to 16 characters (dot included); one of megabytes is
// no harder.
TEST(ExchangeImport, LongObjectFileNamesAreCutInOneStep) {
    using galv::exchange::SafeFileName;
    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");  // one character, two UTF-16 units, 4 bytes
    struct Case {
        const char* what;
        QString name, expected;
    } cases[] = {
        {"short", QStringLiteral("nález.jpg"), QStringLiteral("nález.jpg")},
        {"exactly 200 bytes", QString(196, 'a') + ".txt", QString(196, 'a') + ".txt"},
        {"ascii", QString(300, 'a') + ".txt", QString(196, 'a') + ".txt"},
        {"two-byte letters", QString(300, QChar(0xE1)) + ".jpg", QString(98, QChar(0xE1)) + ".jpg"},
        {"no extension", QString(300, 'b'), QString(200, 'b')},
        {"extension of 16", QString(300, 'a') + "." + QString(15, 'e'), QString(184, 'a') + "." + QString(15, 'e')},
        {"extension too long, shortened until it fits", QString(250, 'a') + "." + QString(20, 'e'),
         QString(184, 'a') + "." + QString(15, 'e')},
        {"dot at the start only", "." + QString(300, 'h'), "." + QString(199, 'h')},
        {"pairs of UTF-16 units", emoji.repeated(300), emoji.repeated(50)},
        {"pairs before the extension", "x" + emoji.repeated(100) + ".txt", "x" + emoji.repeated(48) + ".txt"},
        {"three-byte letters", QString(100, QChar(0x20AC)) + ".rtf", QString(65, QChar(0x20AC)) + ".rtf"},
        {"megabytes", QString(5'000'000, 'm') + ".wav", QString(196, 'm') + ".wav"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString cut = SafeFileName(c.name, QStringLiteral(".txt"));
        EXPECT_EQ(cut, c.expected);
        EXPECT_LE(cut.toUtf8().size(), 200);
        EXPECT_EQ(QString::fromUtf8(cut.toUtf8()), cut) << "no half character";
    }
}

// The object of a file that names it with megabytes arrives under the cut name, in FILES.
TEST(ExchangeImport, ObjectNamedWithMegabytesArrivesUnderTheCutName) {
    PatFixture dst;
    const auto r = import(dst, dst.Write("long.pms", withObject(1, std::string(5'000'000, 'n').append(".txt"))));
    EXPECT_TRUE(r.Ok);
    EXPECT_EQ(dst.FilesFolder(), QStringList{QString(196, 'n') + ".txt"});
}


TEST(ExchangeImport, ToolRoundTrip) {
    SourceFixture src;
    const QString expected = dump(src.DbPath());
    for (const QStringList& opts : {QStringList{}, QStringList{"--compress"}, QStringList{"--password", "p"},
                                    QStringList{"--compress", "--password", "p"}}) {
        SCOPED_TRACE(opts.join(' ').toStdString());
        galvtest::ToolRun e = galvtest::galvtool(QStringList{"patients", "export", src.DbPath(), src.Path("g.pms"), "--objects"} + opts);
        ASSERT_EQ(e.code, 0) << e.err.toStdString();
        const QString out = e.out.section('\t', 0, 0);
        EXPECT_EQ(e.out.section('\t', 1).trimmed().toLongLong(), QFileInfo(out).size());
        QTemporaryDir dir;
        const QString db = dir.filePath("patdata.db3");
        ASSERT_EQ(galvtest::galvtool({"patients", "create", db}).code, 0);
        QStringList args{"patients", "import", db, out};
        if (opts.contains("--password")) args << "--password" << "p";
        galvtest::ToolRun i = galvtest::galvtool(args);
        ASSERT_EQ(i.code, 0) << i.err.toStdString();
        EXPECT_EQ(i.Lines().last(), "types added: 2\tremedies added: 2");
        EXPECT_EQ(dump(db), expected);
        // Again without --duplicates: the existing person stops it, as a closed question.
        i = galvtest::galvtool(args);
        EXPECT_EQ(i.code, 1);
        EXPECT_EQ(i.err.trimmed(), Msg(MsgId::ExcImportCancelled));
    }
}

// galvtool's export: a person id that is not there fails with its message and leaves no file; texts
// outside the code page are warned about on stderr and the export goes on.
TEST(ExchangeImport, ToolExportOfAnUnknownPersonAndOfTextsOutsideTheCodePage) {
    SourceFixture src;
    const QString out = src.Path("t.pms");
    galvtest::ToolRun r = galvtest::galvtool({"patients", "export", src.DbPath(), out, "--person", "999"});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err.trimmed(), galv::MsgFmt(MsgId::ExcPersonNotFound, {"999"}));
    QStringList left = QDir(src.dir.path()).entryList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
    EXPECT_FALSE(left.contains("t.pms"));
    for (const QString& name : left) EXPECT_FALSE(name.startsWith(".galv")) << name.toStdString();

    src.data.Exec("UPDATE Person SET City = 'Αθήνα' WHERE PersID = " + QString::number(src.anna));
    r = galvtest::galvtool({"patients", "export", src.DbPath(), out});
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_EQ(r.err.trimmed(), galv::MsgFmt(MsgId::ExcUnwritableText, {"Zelená, Anna", Msg(MsgId::ExcFieldCity)}));
    EXPECT_TRUE(QFile::exists(out));
}


// A room with plenty of everything but what a case narrows.
galv::exchange::TUnpackRoom room(uint64_t memory, uint64_t disk) { return {memory, {disk}}; }

// A packed file states what it unpacks to: a size whose import would not fit is refused before a byte
// is unpacked, whatever ratio its blocks reach; so is an archive of several members; a member that
// holds more than it states stops there. The member is unpacked into memory: nothing is written.
TEST(ExchangeImport, PackedFileIsWeighedBeforeItIsUnpacked) {
    using galv::exchange::kImportMemoryFactor;
    using galv::exchange::UnpackSingle;
    QTemporaryDir tmp;
    constexpr uint32_t kBlocks = 16;  // 6.5 MB
    constexpr uint64_t kSize = kBlocks * 409600;
    constexpr uint64_t kLots = uint64_t(1) << 50;
    const QString bomb = tmp.filePath("bomb.pmc");
    const std::string bytes = galvtest::ZeroBlocksArchive(tmp.path(), kBlocks);
    ASSERT_LT(bytes.size(), 4000u);
    galv::VexaServices.SaveStringToFile(bomb, bytes);
    const QStringList files = QDir(tmp.path()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot);
    // The import holds the member and works on it in memory: the stated size counts that many times.
    // On disk any volume the objects may go to may be the patient file's, which takes a text object's
    // content and its search text of twice the size, and the pages' own bytes besides.
    const uint64_t disk = (kSize + kSize / 64) * galv::exchange::kImportDiskFactor;
    const struct {
        galv::exchange::TUnpackRoom room;
        bool fits;
        const char* why;
    } cases[] = {
        {room(kSize * kImportMemoryFactor - 1, kLots), false, "memory for the member, not for its import"},
        {room(kSize * 2, kLots), false, "memory for two copies of the member"},
        {room(kSize * kImportMemoryFactor, kLots), true, "memory for the import"},
        {room(kLots, kSize), false, "disk for the objects, not for their search texts"},
        {room(kLots, disk - 1), false, "disk for the objects and their search texts, not for the pages"},
        {{kLots, {kLots, disk - 1}}, false, "no room on one of their volumes"},
        {room(kLots, disk), true, "room for the objects"},
    };
    for (const auto& c : cases) {
        std::string member = "old";
        EXPECT_EQ(UnpackSingle(bomb, c.room, member), c.fits) << c.why;
        EXPECT_EQ(member, c.fits ? std::string(kSize, '\0') : std::string()) << c.why;
        EXPECT_EQ(QDir(tmp.path()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot), files) << c.why;
    }

    const QString understated = tmp.filePath("under.pmc");
    galv::VexaServices.SaveStringToFile(understated, galvtest::ZeroBlocksArchive(tmp.path(), kBlocks, -1));
    std::string member;
    EXPECT_FALSE(UnpackSingle(understated, room(kLots, kLots), member));
    EXPECT_TRUE(member.empty());

    const QString two = tmp.filePath("two.pmc");
    ASSERT_TRUE(galv::exchange::PackFile(tmp.filePath("zeros.pmx"), two));
    ASSERT_TRUE(galv::exchange::PackFile(tmp.filePath("one.pmc"), two));
    EXPECT_FALSE(UnpackSingle(two, room(kLots, kLots), member));
    // The import says the file is damaged.
    PatFixture f;
    EXPECT_FALSE(import(f, two).Ok);
    EXPECT_TRUE(shown(f, MsgId::ExcImportDamaged));
}

// This machine's room: the objects' folders on one volume make one entry.
TEST(ExchangeImport, RoomWeighsEveryVolumeOnce) {
    QTemporaryDir tmp;
    const galv::exchange::TUnpackRoom r = galv::exchange::UnpackRoom({tmp.path(), tmp.path() + "/sub"});
    EXPECT_GT(r.Memory, 0u);
    ASSERT_EQ(r.Disks.size(), 1u);
    EXPECT_GT(r.Disks[0], 0u);
}

// A small packed file (enciphered or not) stating a member too large for the room: the import refuses it
// as damaged without unpacking, writes nothing, asks nothing more, and its private folder goes. The
// user's file stays as it was.
TEST(ExchangeImport, PackedFileTooLargeForTheRoomIsRefusedAtOnce) {
    QTemporaryDir tmp;
    QTemporaryDir privateRoot;  // where the import makes its private folder
    constexpr uint32_t kBlocks = 64;  // states 26 MB
    const std::string bytes = galvtest::ZeroBlocksArchive(tmp.path(), kBlocks);
    for (const bool enciphered : {false, true}) {
        PatFixture f;
        QString file = f.Write("velky.pmc", bytes);
        if (enciphered) {
            galv::TCrypter c;
            ASSERT_TRUE(c.EncryptFile(file, file + "1", "heslo"));
            QFile::rename(file + "1", file);
        }
        const std::string chosen = galv::VexaServices.LoadFileToString(file);
        const QStringList before = f.Snapshot();
        TPatExchange ex(f.data);
        ex.PasswordSource = [](QString& p) {
            p = QStringLiteral("heslo");
            return true;
        };
        uint64_t asked = 0;
        ex.RoomSource = [&] {
            ++asked;
            return room(uint64_t(kBlocks) * 409600 * galv::exchange::kImportMemoryFactor - 1, uint64_t(1) << 50);
        };
        const QByteArray oldTmp = qgetenv("TMPDIR");
        qputenv("TMPDIR", privateRoot.path().toLocal8Bit());
        const TPatExchange::TImportResult r = ex.ImportPatients(file, D::Add);
        if (oldTmp.isNull())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", oldTmp);
        EXPECT_FALSE(r.Ok) << enciphered;
        EXPECT_EQ(asked, 1u) << enciphered;
        EXPECT_TRUE(shown(f, MsgId::ExcImportDamaged)) << enciphered;
        EXPECT_EQ(f.prompt.History().size(), 1u) << "one message, no question";
        EXPECT_EQ(f.Snapshot(), before) << enciphered;
        EXPECT_TRUE(f.FilesFolder().isEmpty());
        EXPECT_TRUE(QDir(privateRoot.path()).isEmpty()) << "the private folder is removed";
        EXPECT_EQ(galv::VexaServices.LoadFileToString(file), chosen) << "the user's file is untouched";
        EXPECT_EQ(QDir(f.dir.path()).entryList(QDir::Files | QDir::Hidden),
                  (QStringList{"patdata.db3", "velky.pmc"}));
    }
}

}  // namespace
