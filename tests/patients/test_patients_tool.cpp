// galvtool's patient commands on a small file made by the store.
#include <QCryptographicHash>

#include "patdata_fixture.h"
#include "patients/core/rtf.h"
#include "tool_run.h"

using namespace galv;
using galvtest::PatFixture;

namespace {

// Two persons; the second with a diagnosis holding a stored text, a copy and a vanished link, and a
// treatment with potency.
struct ToolFixture : PatFixture {
    // Ids returned by the inserts. The tests build their arguments and expected lines from them,
    // so no id is written out as a fixed number.
    int anna, boris, state;
    ToolFixture() {
        TPersonRec a = galvtest::SamplePerson(QStringLiteral("Zelená"));
        a.Name = QStringLiteral("Anna");
        a.NumId = QStringLiteral("755412/1234");
        a.TimeZone = -2;
        a.Latitude = -480900;
        anna = data.InsertPerson(a);
        TPersonRec b = galvtest::SamplePerson(QStringLiteral("Adamec"));
        b.Name = QStringLiteral("Boris");
        // A tab, a line break, a backslash and a control character: unescaped, they would split
        // the dump's one tab-separated line per record.
        b.Comment = QStringLiteral("tab\there\nnew line \\ \x01");
        // A null date. The dump shows it as 1899-12-30, day zero of the Delphi date count, while
        // the time of birth beside it stays 06:30:00.
        b.BirthDate = QDateTime();
        boris = data.InsertPerson(b);
        std::vector<TObjectNodeRec> objects(3);
        objects[0].FileName = Write(QStringLiteral("t.txt"), "abc");
        objects[0].FormatId = 1;
        objects[0].Description = QStringLiteral("text");
        objects[1].FileName = Write(QStringLiteral("c.jpg"), "jpeg");
        objects[1].FormatId = 7;
        objects[1].SaveMode = 1;
        objects[2].FileName = Write(QStringLiteral("gone.wav"), "wav");
        objects[2].FormatId = 3;
        objects[2].SaveMode = 2;
        state = data.InsertState(boris, galvtest::SampleState(9, 40), TRichText::FromRtf("{\\rtf1 ja}"), objects);
        // Removed only after the insert, so the link is recorded while its file exists and is dead
        // by the time the tool reads the store.
        QFile::remove(Path(QStringLiteral("gone.wav")));
        data.InsertTreatment(state, QStringLiteral("Homeopatikum"), TRichText::FromRtf("{\\rtf1 pozn\\'e1mka}"),
                             QStringLiteral("3x"), QStringLiteral("6"), QStringLiteral("LM"), QStringLiteral("Arnica"),
                             QDateTime(QDate(2025, 1, 10), QTime(8, 0)));
        // A diagnosis with neither objects nor text of its own; the dump still gives it one OBJECT
        // line of format 0.
        std::vector<TObjectNodeRec> none;
        data.InsertState(boris, galvtest::SampleState(20, 55), TRichText{}, none);
        // The tool opens the same file by its path, so the fixture lets go of it first.
        data.Close();
    }
};

// SHA-256 of the raw bytes as lowercase hex, the form in which the dump prints the contents of
// objects and notes.
std::string sha(const std::string& s) {
    return QCryptographicHash::hash(QByteArray::fromStdString(s), QCryptographicHash::Sha256).toHex().toStdString();
}

}  // namespace

TEST(PatientsTool, ListDumpAndHistory) {
    ToolFixture f;
    auto r = galvtest::galvtool({"patients", "list", f.DbPath()});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    // Sorted by surname, not by id: Adamec was inserted second but comes first. The last two
    // columns count diagnoses and treatments, 2 and 1 for Boris.
    EXPECT_EQ(r.Lines(), (QStringList{QStringLiteral("%1\tAdamec\tBoris\t\t2\t1").arg(f.boris),
                                      QStringLiteral("%1\tZelená\tAnna\t755412/1234\t0\t0").arg(f.anna),
                                      QStringLiteral("persons: 2")}));

    r = galvtest::galvtool({"patients", "dump", f.DbPath(), "--person", QString::number(f.boris)});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    const QStringList lines = r.Lines();
    // One person, the first diagnosis with its own text, the stored text and the copy, one
    // treatment, then the second diagnosis with its own text: 1 + 4 + 1 + 2 = 8.
    ASSERT_EQ(lines.size(), 8) << r.out.toStdString();
    EXPECT_EQ(lines[0], QStringLiteral("PERSON\tBoris\tAdamec\t\t\t1\t\tBratislava\t811 01\t\t\t\t\t"
                                       "tab\\there\\nnew line \\\\ \\x01\t1899-12-30\t06:30:00\t0\t480900\t170630\t\t2"));
    EXPECT_EQ(lines[1], QStringLiteral("DIAGNOSIS\t2025-01-09\t0\t40\t0\t0\t0\tchronický\tBolesti hlavy\t3\t1"));
    const std::string own = "{\\rtf1 ja}";
    // The diagnosis's own text is listed as an object too, ahead of the attached ones. Size and
    // hash cover the RTF source, 10 bytes here, not the two visible letters.
    EXPECT_EQ(lines[2].toStdString(), "OBJECT\t0\t0\t" + std::to_string(own.size()) + "\t" + sha(own) + "\t\t\t");
    EXPECT_EQ(lines[3].toStdString(), "OBJECT\t1\t0\t3\t" + sha("abc") + "\t\ttext\t");
    EXPECT_EQ(lines[4].toStdString(), "OBJECT\t7\t1\t4\t" + sha("jpeg") + "\t\t\tc.jpg") << "the vanished link is left out";
    const std::string notes = "{\\rtf1 pozn\\'e1mka}";
    // The notes appear twice over: as size and hash of the 19 RTF bytes, and as the plain text
    // read from them, where \'e1 has become á.
    EXPECT_EQ(lines[5].toStdString(), "TREATMENT\t2025-01-10\tArnica\t3x\tHomeopatikum\t" + std::to_string(notes.size()) +
                                          "\t" + sha(notes) + "\tpoznámka\tLM\t6\tArnica");
    EXPECT_TRUE(lines[6].startsWith(QStringLiteral("DIAGNOSIS\t2025-01-20\t0\t55")));
    EXPECT_TRUE(lines[7].startsWith(QStringLiteral("OBJECT\t0\t0\t")));

    r = galvtest::galvtool({"patients", "history", f.DbPath(), QString::number(f.boris)});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    // The column after the scale of 40 or 55 is its change since the previous diagnosis: 0 for the
    // first, 55 - 40 = 15 for the second. The second id is taken as state + 1, which holds because
    // the two diagnoses are inserted one after the other.
    EXPECT_EQ(r.Lines(), (QStringList{
                             QStringLiteral("STATE\t%1\t2025-01-09\tBolesti hlavy\tchronický\t0\t0\t0\t0\t40\t0\t0\t0\t0\t0")
                                 .arg(f.state),
                             QStringLiteral("TREATMENT\t0\t2025-01-10\tArnica LM6\t3x"),
                             QStringLiteral("STATE\t%1\t2025-01-20\tBolesti hlavy\tchronický\t0\t0\t0\t0\t55\t15\t0\t0\t0\t0")
                                 .arg(f.state + 1)}));
}

TEST(PatientsTool, CreateSqlAndRtfText) {
    ToolFixture f;
    const QString copy = f.Path(QStringLiteral("copy.db3"));
    auto r = galvtest::galvtool({"patients", "create", copy, "--from", f.DbPath(), "--access-password", "demo"});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    // Each argument is a statement of its own, and the rows come out in argument order. The new
    // file has the given password and the source's remedies but none of its persons.
    r = galvtest::galvtool({"patients", "sql", copy, "SELECT Password FROM DataPassword",
                            "SELECT COUNT(*) FROM Person", "SELECT RemedyName FROM Remedies ORDER BY RemedyId"});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_EQ(r.Lines(), (QStringList{"demo", "0", "Arnica", "Belladonna", "Nux vomica", "Arnica"}));
    // The copy made above is still there, so creating it again must fail rather than overwrite a
    // patient file.
    r = galvtest::galvtool({"patients", "create", copy});
    EXPECT_EQ(r.code, 1) << "an existing file is refused";
    r = galvtest::galvtool({"patients", "list", f.Write(QStringLiteral("x.db3"), "not a database")});
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.err.contains(QStringLiteral("nie je databázou pacientov"))) << r.err.toStdString();

    // Bytes \'8e, \'e1 and \'fd are Ž, á and ý in code page 1250. The paragraph break comes out as
    // a newline, and the output ends with one.
    const QString rtf = f.Write(QStringLiteral("t.rtf"), "{\\rtf1\\ansi\\ansicpg1250 \\'8eiv\\'e1\\par druh\\'fd}");
    r = galvtest::galvtool({"rtf-text", rtf});
    ASSERT_EQ(r.code, 0);
    EXPECT_EQ(r.out, QStringLiteral("Živá\ndruhý\n"));
}
