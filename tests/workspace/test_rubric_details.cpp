// Rubric details: the remedies text, notes, English wording, cross references and the rows of the
// symptom-remedy window, on a tiny repertory.
#include <gtest/gtest.h>

#include "browse_fixture.h"
#include "workspace/core/rubricdetails.h"

using namespace galv;
using galv::test::NumberedRemedies;
using galv::test::TBrowseFixture;

namespace {

// Checks the texts and lists shown for one rubric: its remedies, note, English wording and cross
// references. The formatting functions get rows built by hand, while those that take the workspace
// read what the test has first put into a TBrowseFixture. Settings such as RemedySortMode and
// NotesAvailable are changed between calls, and the next call has to follow them. Rows and Abbrevs
// make matching input, in which remedy 3 is R03.
std::vector<TRemedyGradeRow> Rows(int n, int grade = 1) {
    std::vector<TRemedyGradeRow> rows;
    for (int i = 1; i <= n; ++i) rows.push_back({i, grade});
    return rows;
}

// Remedy ids index this list directly and start at 1, so place 0 holds an empty string.
QStringList Abbrevs(int n) {
    QStringList a{QString()};
    for (int i = 1; i <= n; ++i) a << QStringLiteral("R%1.").arg(i, 2, 10, QLatin1Char('0'));
    return a;
}

}  // namespace

TEST(RubricRemediesHtml, LineBreaksAfterEveryTenthAndNoTrailingSeparator) {
    struct Case {
        int count;
        bool grades;
        int breaks;
    };
    // With 10 remedies to a line, n of them give (n - 1) / 10 breaks: 10 give 0, 11 give 1 and 21
    // give 2. At exactly 10 nothing follows the tenth, so its break must be missing.
    for (const Case c : {Case{9, true, 0}, Case{10, true, 0}, Case{11, false, 1}, Case{21, true, 2},
                         Case{10, false, 0}, Case{21, false, 2}}) {
        SCOPED_TRACE(c.count);
        const QString text = RubricRemediesHtml(Rows(c.count), Abbrevs(30), c.grades, 10);
        EXPECT_EQ(text.count(QStringLiteral("<br>")), c.breaks);
        EXPECT_EQ(text.count(QStringLiteral("<FONT")), c.count);
        EXPECT_FALSE(text.endsWith(QStringLiteral(", ")));
        EXPECT_FALSE(text.endsWith(QStringLiteral("<br>")));
        EXPECT_EQ(text.contains(QStringLiteral(" (1)")), c.grades);
        const QString last = QStringLiteral("R%1.").arg(c.count, 2, 10, QLatin1Char('0'));
        // Rows uses grade 1, which is not bold, so no closing tag follows the last abbreviation.
        EXPECT_TRUE(text.endsWith(c.grades ? last + QStringLiteral(" (1)") : last)) << text.toStdString();
    }
}

// Bold starts at grade 2 and is closed before the grade number. The FONT tag stays open, and the
// next remedy's tag sets the new colour.
TEST(RubricRemediesHtml, GradeColoursAndBold) {
    const std::vector<TRemedyGradeRow> rows{{1, 1}, {2, 2}, {3, 3}, {4, 4}};
    EXPECT_EQ(RubricRemediesHtml(rows, Abbrevs(4), true, 10),
              QStringLiteral("<FONT COLOR=clBlack>R01. (1), <FONT COLOR=clBlue><b>R02.</b> (2), "
                             "<FONT COLOR=clGreen><b>R03.</b> (3), <FONT COLOR=clRed><b>R04.</b> (4)"));
}

TEST(RubricRemediesHtml, OddGradesAndUnknownRemediesLeaveNoStrayBreaksOrCuts) {
    // Ten shown remedies among rows the text leaves out: still one line, cut cleanly.
    std::vector<TRemedyGradeRow> rows = Rows(10);
    // Grade 7 is outside 1 to 4, so the row is left out. If it still counted towards the ten, a
    // break would come after the ninth shown remedy.
    rows.insert(rows.begin() + 3, {5, 7});
    rows.push_back({99, 2});  // not in the catalogue
    rows.push_back({2, 0});
    EXPECT_EQ(RubricRemediesHtml(rows, Abbrevs(10), false, 10), RubricRemediesHtml(Rows(10), Abbrevs(10), false, 10));
    // When every row is left out there is no last separator to cut, and the result must be empty.
    EXPECT_EQ(RubricRemediesHtml({{1, 5}, {2, 0}}, Abbrevs(2), true, 10), QString());
    EXPECT_EQ(RubricRemediesHtml({}, Abbrevs(2), true, 10), QString());
}

TEST(RubricRemediesHtml, MarkupCharactersOfAbbreviationsAreEscaped) {
    QStringList abbrevs{QString(), QStringLiteral("A<b>&c.")};
    // The ampersands that escaping itself adds must not be escaped again: &lt; may not turn into
    // &amp;lt;.
    EXPECT_EQ(RubricRemediesHtml({{1, 2}}, abbrevs, false, 10),
              QStringLiteral("<FONT COLOR=clBlue><b>A&lt;b&gt;&amp;c.</b>"));
    EXPECT_EQ(EscapeMarkup(QStringLiteral("Nux-v. \"x\"")), QStringLiteral("Nux-v. \"x\""));
}

TEST(RubricRemedies, SortModesOrderTheRubricsRemedies) {
    TBrowseFixture f({{1, "Aconitum", "Acon.", false},
                      {2, "Belladonna", "Bell.", true},
                      {3, "Calcarea", "Calc.", false},
                      {4, "Nux vomica", "Nux-v.", true}});
    // The rows go in as remedies 4, 1, 3, 2, an order that neither sort mode gives, so a missing
    // sort would show.
    f.Grade(7, 4, 1);
    f.Grade(7, 1, 3);
    f.Grade(7, 3, 3);
    f.Grade(7, 2, 2);
    auto order = [&] {
        std::vector<int> ids;
        for (const TRemedyGradeRow& r : ReadRubricRemedies(f.Ws, 7)) ids.push_back(r.RemId);
        return ids;
    };
    f.Ws.FGeneralInfo.RemedySortMode = 1;
    // Higher grades come first. Remedies 1 and 3 share grade 3 and keep catalogue order, then come
    // 2 with grade 2 and 4 with grade 1.
    EXPECT_EQ(order(), (std::vector<int>{1, 3, 2, 4}));
    f.Ws.FGeneralInfo.RemedySortMode = 0;
    EXPECT_EQ(order(), (std::vector<int>{1, 2, 3, 4}));
    f.Ws.FOptions->ShowRemedyGrades = false;
    // Hiding the grades drops the numbers but keeps the colour and bold that depend on them.
    EXPECT_EQ(GetRubricRemediesHtml(f.Ws, 7, 10),
              QStringLiteral("<FONT COLOR=clGreen><b>Acon.</b>, <FONT COLOR=clBlue><b>Bell.</b>, "
                             "<FONT COLOR=clGreen><b>Calc.</b>, <FONT COLOR=clBlack>Nux-v."));

    // The symptom-remedy window: grade first in mode 1, then the name order of the catalogue.
    f.Ws.FGeneralInfo.RemedySortMode = 1;
    std::vector<TSymRemNodeRec> rows = ReadSymptomRemedies(f.Ws, 7);
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0].RemId, 1);
    EXPECT_EQ(rows[1].RemId, 3);
    EXPECT_EQ(rows[2].RemId, 2);
    EXPECT_TRUE(rows[2].Polychrest);
    EXPECT_FALSE(rows[0].Polychrest);
    f.Ws.FGeneralInfo.RemedySortMode = 0;
    rows = ReadSymptomRemedies(f.Ws, 7);
    EXPECT_EQ(rows[0].RemId, 1);
    EXPECT_EQ(rows[3].RemId, 4);
    EXPECT_TRUE(ReadSymptomRemedies(f.Ws, -1).empty());
}

TEST(RubricNote, LongNoteBreaksOnceAtTheFirstBlankFromCharacter120) {
    // 130 characters with blanks at 118 and 125 (counted from 1), diacritics before them: one
    // character each in the repertory's code page, two bytes each in UTF-8.
    std::string note;
    for (int i = 1; i <= 130; ++i) note += (i == 118 || i == 125) ? ' ' : (i <= 6 ? '\x9A' : 'a');  // 'š'
    ASSERT_EQ(note.size(), 130u);
    // The blank at 125 is replaced by the line break, and the one at 118 comes too early. Counted
    // in UTF-8 bytes, the six two-byte letters would move 118 to 124 and the break would fall
    // there.
    const std::string expected = note.substr(0, 124) + "\r\n" + note.substr(125);
    EXPECT_EQ(RubricNoteText({{"", note}}), expected);

    TBrowseFixture f(NumberedRemedies(2));
    f.Ws.FRepInfo->NotesAvailable = true;
    // The length is given because the literal starts with a zero byte and would otherwise make an
    // empty string. Byte 3 belongs to rubric 3.
    f.Ws.FGeneralInfo.NotesImage = std::string("\0\0\1", 3);
    f.Ws.MainRepDatabase.Execute("INSERT INTO Sentences VALUES (1,'" + cp1250::toUtf8(note) + "')");
    f.Ws.MainRepDatabase.Execute("INSERT INTO NoteCond VALUES (1,'morning','ráno')");
    f.Ws.MainRepDatabase.Execute("INSERT INTO NoteCond VALUES (2,'','')");
    // Links rubric 3 to sentence 1 and condition 2, whose phrase is empty, so the note gets no
    // quoted phrase in front.
    f.Ws.MainRepDatabase.Execute("INSERT INTO SymNotesBridge VALUES (3,1,2)");
    EXPECT_EQ(GetRubricNote(f.Ws, 3), expected);
}

TEST(RubricNote, PhrasesAndSeveralRows) {
    const std::string text = RubricNoteText({{"r\xE1no", "Prv\xE1 veta."}, {"", "Druh\xE1."}, {"x", "T"}});
    EXPECT_EQ(text, "\"r\xE1no\"  -  Prv\xE1 veta.\r\n\r\nDruh\xE1.\r\n\r\n\"x\"  -  T");
    EXPECT_EQ(RubricNoteText({}), "");
    // A short note and a long one without a blank after 120 stay whole.
    EXPECT_EQ(RubricNoteText({{"", std::string(121, 'a')}}), std::string(121, 'a'));
}

TEST(RubricNote, NotesIndexDecidesAndGoneRowsGiveNothing) {
    TBrowseFixture f(NumberedRemedies(2));
    f.Ws.FGeneralInfo.NotesImage = std::string("\0\1\0\2", 4);
    struct Case {
        bool available;
        int symId;
        bool has;
    };
    // Any nonzero byte counts as a note, so rubrics 2 and 4 have one. Rubric 5 lies past the four
    // bytes and 0 and -3 before them; these must give false without a read outside the string.
    for (const Case c : {Case{true, 2, true}, Case{true, 4, true}, Case{true, 5, false}, Case{true, 1, false},
                         Case{true, 0, false}, Case{true, -3, false}, Case{false, 2, false}}) {
        f.Ws.FRepInfo->NotesAvailable = c.available;
        EXPECT_EQ(HasNote(f.Ws, c.symId), c.has) << c.symId;
    }
    // The last case switched notes off; without this line the empty text below could come from
    // that switch.
    f.Ws.FRepInfo->NotesAvailable = true;
    // Flagged, but its rows are gone: an empty text, not a cut into nothing.
    EXPECT_EQ(GetRubricNote(f.Ws, 4), "");
}

TEST(RubricDetails, EnglishWordingAndCrossReferences) {
    TBrowseFixture f(NumberedRemedies(2));
    f.Ws.MainRepDatabase.Execute("INSERT INTO Symptoms VALUES (5,'Head, pain')");
    f.Ws.MainRepDatabase.Execute("INSERT INTO XRefTable VALUES (5,9)");
    f.Ws.MainRepDatabase.Execute("INSERT INTO XRefTable VALUES (5,7)");
    EXPECT_EQ(GetEnglishOriginal(f.Ws, 5), "Head, pain");
    EXPECT_EQ(GetEnglishOriginal(f.Ws, 6), "");
    // The targets keep the order in which they were inserted and are not sorted by number.
    EXPECT_EQ(GetXRefTargets(f.Ws, 5), (std::vector<int32_t>{9, 7}));
    f.Ws.FRepInfo->MaxSymId = 6;
    // These flags are the characters 0 and 1, not raw bytes as in NotesImage; the fifth one
    // belongs to rubric 5.
    f.Ws.FGeneralInfo.XRefFlags = "000010";
    EXPECT_TRUE(IsXRefRubric(f.Ws, 5));
    EXPECT_FALSE(IsXRefRubric(f.Ws, 4));
    EXPECT_FALSE(IsXRefRubric(f.Ws, 7));
    f.Ws.FRepInfo->MaxSymId = 4;  // flags beyond the index's rubrics do not count
    EXPECT_FALSE(IsXRefRubric(f.Ws, 5));
}
