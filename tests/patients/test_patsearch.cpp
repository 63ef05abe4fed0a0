// The patient search: the case classes and where each lets a word stand, and the searches over a
// small store (person filter, one hit per object, contents of stored, copied and linked files).
#include <gtest/gtest.h>

#include "patdata_fixture.h"
#include "patients/core/patsearch.h"
#include "storage/base/codepage.h"
#include "tool_run.h"

namespace {

using galv::TSearchOptions;
using galv::TSearchResultRec;
using galvtest::PatFixture;

TEST(PatSearch, CaseClassesAndPositions) {
    struct Case {
        const char* word;
        const char* text;
        int caseClass;
        int position;
    } cases[] = {
        {"novák", "Nováková", 1, 1},
        {"novák", "Jana Nováková", 1, 6},
        {"novák", "Pinovák", 1, 3},
        {"Novák", "Nováková", 2, 1},
        {"Novák", "Pinovák", 2, 0},
        {"Novák", "Pinovák Novák", 2, 0},  // only the first occurrence counts
        {"NOVÁK", "Novák", 0, 1},
        {"NOVÁK", "Jana Novák, Trnava", 0, 6},
        {"NOVÁK", "Nováková", 0, 0},
        {"novÁK", "Pinovák", 3, 3},
        {"novÁK", "Pinovákom", 3, 3},   // at most two characters after it
        {"novÁK", "Pinovákovi", 3, 0},
        {"novÁK", "Novák-Ová", 3, 1},
        {"-nov", "x-novák", 1, 2},      // marks at both ends: anywhere
        {"-novÁK", "xx-novák", 3, 3},   // mark first, capital last: a word end
        {"-novák", "x-nováky", 1, 2},
        {"Novák1", "Nováková1", 2, 0},  // mark last, capital first: a word start
        {"Novák1", "Novák1x", 2, 1},
        {"nov1", "xnov1", 1, 2},
        {"ľubo", "ĽUBOMÍR", 1, 1},      // the code page's own case pairs
        {"ĽUBOMÍR", "pán ľubomír", 0, 5},
        {"šťastná", "ŠŤASTNÁ", 1, 1},
        {"", "čokoľvek", 2, 0},
        {"x", "", 1, 0},
    };
    for (const Case& c : cases) {
        const galv::TCondition cond = galv::patsearch::MakeCondition(QString::fromUtf8(c.word));
        EXPECT_EQ(cond.CaseClass, c.caseClass) << c.word;
        EXPECT_EQ(galv::patsearch::MatchCondition(cond, galv::cp1250::fromUnicode(QString::fromUtf8(c.text))), c.position)
            << c.word << " in " << c.text;
    }
}

// Two persons; the first with a diagnosis of three objects described "röntgen", a stored text, a copy
// and a link holding "migréna", and a treatment; the second with the same diagnosis text.
struct SearchFixture : PatFixture {
    int eva = -1, jan = -1, evaState = -1, janState = -1;
    SearchFixture() {
        galv::TPersonRec a = galvtest::SamplePerson(QStringLiteral("Nováková"));
        a.Name = QStringLiteral("Eva");
        a.Email = QStringLiteral("eva@posta.sk");
        eva = data.InsertPerson(a);
        galv::TPersonRec b = galvtest::SamplePerson(QStringLiteral("Pinovák"));
        b.Name = QStringLiteral("Ján");
        jan = data.InsertPerson(b);
        std::vector<galv::TObjectNodeRec> objects(3);
        const char* names[] = {"a.txt", "b.txt", "c.rtf"};
        const std::string contents[] = {"silná migréna", "migréna ráno", "{\\rtf1 mi\\b gr\\b0 \\'e9na}"};
        for (int i = 0; i < 3; ++i) {
            objects[i].FileName = Write(QString::fromUtf8(names[i]), i == 2 ? contents[2] : galv::cp1250::fromUnicode(QString::fromUtf8(contents[i].c_str())));
            objects[i].FormatId = i == 2 ? 5 : 1;
            objects[i].SaveMode = i;
            objects[i].Description = QStringLiteral("röntgen %1").arg(i);
        }
        galv::TStateRec s = galvtest::SampleState(5);
        s.Comment = QStringLiteral("Bolesti hlavy");
        evaState = data.InsertState(eva, s, galv::TRichText::FromRtf("{\\rtf1 \\'danava}"), objects);
        std::vector<galv::TObjectNodeRec> none;
        janState = data.InsertState(jan, s, galv::TRichText::FromRtf("{\\rtf1 Nič}"), none);
        data.InsertTreatment(evaState, QStringLiteral("Homeopatikum"), galv::TRichText::FromRtf("{\\rtf1 po jedle}"),
                             QStringLiteral("3x denne"), QStringLiteral("30"), QStringLiteral("C"), QStringLiteral("Arnica"),
                             QDateTime(QDate(2025, 1, 6), QTime()));
    }
    galv::TSearchOutcome Run(const QString& word, TSearchOptions o = {}) { return galv::TPatSearch(data).Run(word, o); }
};

TEST(PatSearch, PersonsDiagnosesTreatments) {
    SearchFixture f;
    // Persons: the case of the word chooses the place.
    EXPECT_EQ(f.Run("novák").Persons, 2);
    auto r = f.Run("Novák");
    ASSERT_EQ(r.Persons, 1);
    EXPECT_EQ(r.Results[0].NameText, "Nováková, Eva");
    EXPECT_EQ(r.Results[0].DescriptionText, "Bratislava, 811 01, eva@posta.sk");
    // Three objects described with the word: three hits, each naming its object.
    r = f.Run("röntgen");
    EXPECT_EQ(r.Diagnoses, 3);
    QSet<int> objects;
    for (const TSearchResultRec& h : r.Results) objects.insert(h.StateResId);
    EXPECT_EQ(objects.size(), 3);
    // The description of a diagnosis is tested on its first row only: one hit per diagnosis.
    r = f.Run("Bolesti");
    EXPECT_EQ(r.Diagnoses, 2);
    // The diagnosis's own text, the treatment's type, remedy, dosage and notes.
    EXPECT_EQ(f.Run("únava").Diagnoses, 1);
    for (const char* w : {"Homeopatikum", "arnica", "denne", "jedle"}) {
        r = f.Run(QString::fromUtf8(w));
        ASSERT_EQ(r.Treatments, 1) << w;
        const TSearchResultRec& h = r.Results.back();
        EXPECT_EQ(h.NameText, "Arnica, Homeopatikum");
        EXPECT_EQ(h.DescriptionText, "3x denne");
        EXPECT_EQ(h.StateId, f.evaState);
    }
    // Blanks only: nothing at all.
    r = f.Run("   ");
    EXPECT_EQ(r.Persons + r.Diagnoses + r.Treatments, 0);
}

TEST(PatSearch, PersonFilterAndContents) {
    SearchFixture f;
    TSearchOptions o;
    o.PersId = f.jan;
    // Persons are searched in all records; diagnoses and treatments only in the chosen person's.
    auto r = f.Run("novák", o);
    EXPECT_EQ(r.Persons, 2);
    r = f.Run("Bolesti", o);
    ASSERT_EQ(r.Diagnoses, 1);
    EXPECT_EQ(r.Results[0].StateId, f.janState);
    EXPECT_EQ(f.Run("arnica", o).Treatments, 0);
    // Contents only when asked: stored, copied and linked texts.
    EXPECT_EQ(f.Run("migréna").Diagnoses, 0);
    o = {};
    o.DiagnosisItems[4] = true;
    EXPECT_EQ(f.Run("migréna", o).Diagnoses, 3);
    // A linked file that is gone gives no hit and no message.
    QFile::remove(f.Path("c.rtf"));
    f.prompt.Clear();
    EXPECT_EQ(f.Run("migréna", o).Diagnoses, 2);
    EXPECT_TRUE(f.prompt.History().empty());
    EXPECT_EQ(galv::TPatSearch(f.data).CountSearchItems(true, true, f.jan, false, true), 2 + 1);
    EXPECT_EQ(galv::TPatSearch(f.data).CountSearchItems(true, true, -1, true, true), 2 + 5 + 1);
}

// A text object saved as UTF-8 is searched as the viewer shows it: stored, copied or linked.
TEST(PatSearch, Utf8TextObjectsAreSearchedAsShown) {
    PatFixture f;
    const int eva = f.data.InsertPerson(galvtest::SamplePerson(QStringLiteral("Nováková")));
    std::vector<galv::TObjectNodeRec> objects(3);
    for (int i = 0; i < 3; ++i) {
        // "Pacientka udáva bolesť", with and without the byte-order mark.
        objects[i].FileName = f.Write(QStringLiteral("u%1.txt").arg(i), std::string(i == 1 ? "\xef\xbb\xbf" : "") +
                                                                             "Pacientka ud\xc3\xa1va boles\xc5\xa5");
        objects[i].FormatId = 1;
        objects[i].SaveMode = i;
        objects[i].Description = QStringLiteral("text %1").arg(i);
    }
    f.data.InsertState(eva, galvtest::SampleState(5), galv::TRichText::FromRtf("{\\rtf1 Nic}"), objects);
    TSearchOptions o;
    o.DiagnosisItems[4] = true;
    EXPECT_EQ(galv::TPatSearch(f.data).Run(QString::fromUtf8("bolesť"), o).Diagnoses, 3);
    EXPECT_EQ(galv::TPatSearch(f.data).Run(QString::fromUtf8("udáva"), o).Diagnoses, 3);
}

TEST(PatSearch, Tool) {
    SearchFixture f;
    auto r = galvtest::galvtool({"patients", "search", f.DbPath(), "röntgen", "--person", QString::number(f.eva)});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    QStringList lines = r.Lines();
    ASSERT_EQ(lines.size(), 4);
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("D\t%1\t%2\t").arg(f.eva).arg(f.evaState)));
    EXPECT_TRUE(lines[0].endsWith("\tBolesti hlavy\tröntgen 0"));
    EXPECT_EQ(lines.last(), "persons 0\tdiagnoses 3\ttreatments 0");
    r = galvtest::galvtool({"patients", "search", f.DbPath(), "migréna", "--content"});
    EXPECT_EQ(r.Lines().last(), "persons 0\tdiagnoses 3\ttreatments 0");
    r = galvtest::galvtool({"patients", "match", "NOVÁK", "Jana Novák, Trnava"});
    EXPECT_EQ(r.out, "0\t6\n");
}

}  // namespace
