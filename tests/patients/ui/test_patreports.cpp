// The patient reports on a small patient file: the rows the reports print (name order, one chart
// point per diagnosis, diagnoses without treatment or remedy name, persons without diagnoses) and
// the PDF as a reader sees it (titles, column titles, chart, page numbers, paper, keywords).
#include <QProcess>
#include <QRectF>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <map>
#include <set>

#include "../../windows/qt_testapp.h"
#include "../patdata_fixture.h"
#include "ground/messages/messages.h"
#include "patients/reports/patreports.h"
#include "patients/ui/patreportprinter.h"

using namespace galv;

namespace {

struct ReportFixture : galvtest::PatFixture {
    // Ids of the four persons: doctor has a title and both diagnoses; plain is the sample with
    // another surname; empty has no diagnoses and a blank birth date; noName has NULL for a first
    // name.
    int doctor, plain, empty, noName;
    // Ids of doctor's two diagnoses. chronic carries three treatments and control none, which
    // gives the history both kinds of row.
    int chronic, control;
    ReportFixture() {
        TPersonRec d = galvtest::SamplePerson(QStringLiteral("Novák"));
        d.Name = QStringLiteral("Peter");
        d.TitleFront = QStringLiteral("MUDr.");
        d.Gender = 0;
        doctor = data.InsertPerson(d);
        plain = data.InsertPerson(galvtest::SamplePerson(QStringLiteral("Adamcová")));
        TPersonRec e = galvtest::SamplePerson(QStringLiteral("Bez diagnózy"));
        empty = data.InsertPerson(e);
        // The blank date is written by SQL after the insert, so the row holds exactly an empty
        // string. The person list has to print it as an empty cell.
        data.Exec("UPDATE Person SET AstroDateBirth='' WHERE PersId=" + QString::number(empty));
        noName = data.InsertPerson(galvtest::SamplePerson(QStringLiteral("Zeman")));
        // NULL and not an empty string: joining it with the surname must not wipe out the whole
        // name. The report is expected to give "Zeman " with the separating blank kept.
        data.Exec("UPDATE Person SET Name=NULL WHERE PersId=" + QString::number(noName));

        std::vector<TObjectNodeRec> none;
        TStateRec s1 = galvtest::SampleState(5, 60);
        // Five different values, so that a chart or row that mixes up two scales is noticed. In
        // order they are Awakening, Mind, Emotions, Energy and Body.
        s1.Scales = {10, 20, 30, 40, 50};
        chronic = data.InsertState(doctor, s1, TRichText{}, none);
        TStateRec s2 = galvtest::SampleState(20, 70);
        s2.Comment = QString(400, QLatin1Char('x'));
        control = data.InsertState(doctor, s2, TRichText{}, none);
        // The three treatments start on 6, 7 and 8 January 2025, in the order in which the history
        // is expected to list them.
        const QDateTime t(QDate(2025, 1, 6), QTime(9, 0));
        data.InsertTreatment(chronic, QStringLiteral("Homeopatikum"), TRichText{}, QStringLiteral("3x denne"),
                             QStringLiteral("30"), QStringLiteral("C"), QStringLiteral("Arnica"), t);
        data.InsertTreatment(chronic, QStringLiteral("Homeopatikum"), TRichText{}, QStringLiteral("ráno"),
                             QStringLiteral("200"), QStringLiteral("C"), QStringLiteral("Belladonna"), t.addDays(1));
        // No remedy name and no potency, so the remedy column of this row has to be put together
        // from what else the treatment holds.
        data.InsertTreatment(chronic, QStringLiteral("Fytoterapia"), TRichText{}, QStringLiteral("čaj"), QString(),
                             QString(), QString(), t.addDays(2));
    }
};

QString RunTool(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    // Waits up to a minute. A tool that cannot be started gives an empty string, not an error, so
    // the callers notice it by the texts they miss.
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The words of a PDF where a reader finds them (points, from the page's top left).
struct PdfWord {
    // Counted from 1, so the size of the page is at pages[page - 1].
    int page;
    QRectF box;
    QString text;
};
struct PdfWords {
    std::vector<QSizeF> pages;
    std::vector<PdfWord> words;
};
// pdftotext with -bbox writes HTML that has a page element followed by its words with their boxes.
// "-" sends it to standard output. The words' text is taken as it stands there, with HTML entities
// not decoded.
PdfWords ReadWords(const QString& pdf) {
    PdfWords out;
    const QString html = RunTool(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    // One expression for both elements, so that matches come in document order. Groups 1 and 2 are
    // filled for a page, 3 to 7 for a word.
    static const QRegularExpression item(
        QStringLiteral("<page width=\"([0-9.]+)\" height=\"([0-9.]+)\">|<word xMin=\"([0-9.-]+)\" yMin=\"([0-9.-]+)\" "
                       "xMax=\"([0-9.-]+)\" yMax=\"([0-9.-]+)\">([^<]*)</word>"));
    for (auto it = item.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        // An empty first group means a word. It belongs to the page read last, and the number of
        // pages read so far is that page's number: after the first page element the size is 1.
        if (!m.captured(1).isEmpty())
            out.pages.emplace_back(m.captured(1).toDouble(), m.captured(2).toDouble());
        else
            out.words.push_back({int(out.pages.size()), QRectF(QPointF(m.captured(3).toDouble(), m.captured(4).toDouble()),
                                                                QPointF(m.captured(5).toDouble(), m.captured(6).toDouble())),
                                 m.captured(7)});
    }
    return out;
}

// Every word inside the page's margins (6.35 mm = 18 pt), and no word painted over another.
void ExpectWordsWithinPagesApart(const PdfWords& pdf) {
    constexpr double margin = 18.0, slack = 0.5;
    // Without words the loops below would have nothing to check and the test would pass on an
    // empty PDF or a tool that did not run.
    ASSERT_FALSE(pdf.words.empty());
    for (size_t i = 0; i < pdf.words.size(); ++i) {
        const PdfWord& w = pdf.words[i];
        // Guards the index on the next line: a word found before any page element would have page
        // 0 and read in front of the vector.
        ASSERT_GE(w.page, 1);
        const QSizeF page = pdf.pages[size_t(w.page - 1)];
        EXPECT_TRUE(w.box.left() >= margin - slack && w.box.right() <= page.width() - margin + slack &&
                    w.box.top() >= margin - slack && w.box.bottom() <= page.height() - margin + slack)
            << "\"" << w.text.toStdString() << "\" on page " << w.page << " at " << w.box.left() << "," << w.box.top()
            << " to " << w.box.right() << "," << w.box.bottom();
        // Lines of one cell may touch: the boxes are a glyph's full height.
        const QRectF core = w.box.adjusted(0.75, 0.75, -0.75, -0.75);
        // Starting at i + 1 compares a pair once. Both boxes are shrunk by 0.75 pt on each side,
        // so two words count as overlapping only when they share more than 1.5 pt in width and in
        // height.
        for (size_t j = i + 1; j < pdf.words.size(); ++j) {
            const PdfWord& v = pdf.words[j];
            if (v.page == w.page && core.intersects(v.box.adjusted(0.75, 0.75, -0.75, -0.75)))
                ADD_FAILURE() << "\"" << w.text.toStdString() << "\" over \"" << v.text.toStdString() << "\" on page " << w.page;
        }
    }
}

// Takes out line breaks as well as blanks. A text that was wrapped, or a long word broken in the
// middle, then compares equal to its source. The parameter is a copy because remove changes the
// string in place.
QString NoBlanks(QString s) { return s.remove(QRegularExpression(QStringLiteral("\\s"))); }

// n words of a text, each one different: "slovo1 slovo2 ...".
QString Words(const QString& stem, int n) {
    QStringList out;
    for (int i = 1; i <= n; ++i) out << stem + QString::number(i);
    return out.join(QLatin1Char(' '));
}

}  // namespace

TEST(PatReports, PersonListSurnameFirstWithTitle) {
    ReportFixture f;
    const auto rows = LoadPersonReport(f.data);
    QStringList names;
    for (const auto& r : rows) names << r.Name;
    // Sorted by surname, not in the order inserted: Novák went in first and comes third. The title
    // follows the name after a comma, and the person without a first name keeps the blank after
    // the surname.
    EXPECT_EQ(names, (QStringList{QString::fromUtf8("Adamcová Ľubica"), QString::fromUtf8("Bez diagnózy Ľubica"),
                                  QString::fromUtf8("Novák Peter, MUDr."), QStringLiteral("Zeman ")}));
    EXPECT_EQ(rows[2].Gender, Msg(MsgId::PatGender0));
    EXPECT_EQ(rows[0].Gender, Msg(MsgId::PatGender1));
    // Formatted by the default locale, as the report does it, so the expectation holds whatever
    // locale the test runs in.
    EXPECT_EQ(rows[0].BirthDate, QLocale().toString(QDate(1975, 4, 12), QLocale::ShortFormat));
    EXPECT_TRUE(rows[1].BirthDate.isEmpty());
    // Fields are found by name without regard to letter case. The e-mail's field name, "E_MAIL",
    // differs from the member's. An unknown name gives an empty string, not an error.
    EXPECT_EQ(GetPersonFieldValue(rows[0], QStringLiteral("city")), QStringLiteral("Bratislava"));
    EXPECT_EQ(GetPersonFieldValue(rows[0], QStringLiteral("E_MAIL")), rows[0].Email);
    EXPECT_TRUE(GetPersonFieldValue(rows[0], QStringLiteral("Nothing")).isEmpty());
}

TEST(PatReports, HistoryRowsAndOnePointPerDiagnosis) {
    ReportFixture f;
    const THistoryReport r = LoadHistoryReport(f.data, f.doctor);
    EXPECT_EQ(r.HistoryReportName, QString::fromUtf8("Novák Peter, MUDr."));
    // One row for each treatment and one for a diagnosis without any: three for chronic and one
    // for control make four.
    ASSERT_EQ(r.Rows.size(), 4u);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(r.Rows[size_t(i)].StateId, QString::number(f.chronic));
    // Remedy, potency type, potency: the treatment was entered with "30", "C" and "Arnica", so the
    // order is turned round for printing.
    EXPECT_EQ(r.Rows[0].RemedyName, QStringLiteral("Arnica C 30"));
    EXPECT_EQ(r.Rows[1].RemedyName, QStringLiteral("Belladonna C 200"));
    // No remedy name: the treatment's comment, a blank, the potency type, a blank, the potency.
    EXPECT_TRUE(r.Rows[2].RemedyName.startsWith(QStringLiteral("Fytoterapia "))) << r.Rows[2].RemedyName.toStdString();
    EXPECT_EQ(r.Rows[0].TreatmentStart, QLocale().toString(QDate(2025, 1, 6), QLocale::ShortFormat));
    // No treatment: empty treatment columns.
    EXPECT_EQ(r.Rows[3].StateId, QString::number(f.control));
    EXPECT_TRUE(r.Rows[3].TreatmentStart.isEmpty());
    EXPECT_TRUE(r.Rows[3].RemedyName.isEmpty());
    // Four rows but two points: chronic fills three rows and must still appear once in the chart,
    // or its values would be drawn three times.
    ASSERT_EQ(r.Points.size(), 2u);
    const THistoryChartPoint& p = r.Points[0];
    EXPECT_EQ(p.Label, QLocale().toString(QDate(2025, 1, 5), QLocale::ShortFormat));
    EXPECT_EQ((std::vector<int>{p.Awakening, p.Mind, p.Emotions, p.Energy, p.Body}), (std::vector<int>{10, 20, 30, 40, 50}));
    // The lookup ignores letter case here as well: "remedyname" finds RemedyName.
    EXPECT_EQ(GetHistoryFieldValue(r.Rows[0], QStringLiteral("remedyname")), r.Rows[0].RemedyName);
    EXPECT_EQ(GetHistoryFieldValue(r.Rows[0], QStringLiteral("StateId")), r.Rows[0].StateId);

    // No diagnoses: one row with empty diagnosis columns and one zero point with an empty label.
    const THistoryReport e = LoadHistoryReport(f.data, f.empty);
    // The person still gets a row, so the report has something to print. That differs from an
    // unknown id, which gives no rows at all.
    ASSERT_EQ(e.Rows.size(), 1u);
    EXPECT_TRUE(e.Rows[0].StateDate.isEmpty());
    ASSERT_EQ(e.Points.size(), 1u);
    EXPECT_TRUE(e.Points[0].Label.isEmpty());
    EXPECT_EQ(e.Points[0].Body + e.Points[0].Mind + e.Points[0].Awakening, 0);
    // No such person: nothing.
    EXPECT_TRUE(LoadHistoryReport(f.data, 9999).Rows.empty());
}

TEST(PatReports, PdfShowsTitlesColumnsChartAndPages) {
    galvtest::App();
    ReportFixture f;
    QTemporaryDir out;
    struct Case {
        TPatientPrintout printout;
        // Texts that must be found in the printed page. In the last case the RTF escape \'e1 is
        // the letter á, so "Prv\'e1" has to come out as "Prvá".
        QStringList texts;
        // The page size in points as pdfinfo prints it. Both are A4: the history lies on its side,
        // 842 by 595, and the other two stand upright.
        const char* paper;
        int pages;
    } cases[] = {
        {HistoryPrintout(LoadHistoryReport(f.data, f.doctor)),
         {QString::fromUtf8("História pacienta - Novák Peter, MUDr."), QString::fromUtf8("Dátum diagnózy"),
          QString::fromUtf8("Liek / Liečba"), QString::fromUtf8("Poznámka k liečbe"), QString::fromUtf8("Vyhodnotenie stavu"),
          QStringLiteral("Telo"), QStringLiteral("Energia"), QString::fromUtf8("Myseľ"), QString::fromUtf8("Emócie"),
          QStringLiteral("Prebudenie"), QStringLiteral("Arnica C 30"), QStringLiteral("1/1"),
          QStringLiteral("Galvorine homeopathic software")},
         "842 x 595",
         1},
        {PersonListPrintout(LoadPersonReport(f.data)),
         {QStringLiteral("Zoznam pacientov"), QStringLiteral("Meno"), QStringLiteral("Dat. nar."), QString::fromUtf8("Telefón"),
          QString::fromUtf8("Novák Peter, MUDr.")},
         "595 x 842",
         1},
        {RichTextPrintout(QStringLiteral("Diagnóza - Novák Peter"), "{\\rtf1 Prv\\'e1 strana\\par}"),
         {QString::fromUtf8("Diagnóza - Novák Peter"), QString::fromUtf8("Prvá strana")},
         "595 x 842",
         1},
    };
    int n = 0;
    for (Case& c : cases) {
        SCOPED_TRACE(c.printout.DocumentName.toStdString());
        const QString pdf = out.filePath(QStringLiteral("r%1.pdf").arg(n++));
        int pages = 0;
        ASSERT_TRUE(WritePatientPdf(pdf, c.printout, &pages));
        EXPECT_EQ(pages, c.pages);
        // With -layout the text keeps its place on the line, so a title or a cell of several words
        // comes out in one piece and can be found by a plain search.
        const QString text = RunTool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        for (const QString& t : c.texts) EXPECT_TRUE(text.contains(t)) << t.toStdString() << "\n" << text.toStdString();
        const QString info = RunTool(QStringLiteral("pdfinfo"), {pdf});
        EXPECT_TRUE(info.contains(QLatin1String(c.paper))) << info.toStdString();
        // The blanks after "Pages:" are pdfinfo's own padding and have to match exactly.
        EXPECT_TRUE(info.contains(QStringLiteral("Pages:           %1").arg(c.pages)));
        // The keywords are looked up in the document's XMP metadata, which pdfinfo prints with
        // -meta.
        const QString meta = RunTool(QStringLiteral("pdfinfo"), {QStringLiteral("-meta"), pdf});
        EXPECT_TRUE(meta.contains(QStringLiteral("<pdf:Keywords>homeopathic treatment</pdf:Keywords>")));
    }
}

TEST(PatReports, LongReportsSplitAndKeepGroupsTogether) {
    galvtest::App();
    QTemporaryDir out;
    // 30 groups of 4 rows: a group never starts on one page and ends on the next.
    THistoryReport r;
    r.HistoryReportName = QStringLiteral("Test");
    // The first field, g, is the diagnosis id that makes four rows one group. The 500 characters
    // of comment make the rows tall enough for 120 of them to fill several pages, and the remedy
    // cell carries a mark such as "R7-0".
    for (int g = 0; g < 30; ++g)
        for (int k = 0; k < 4; ++k)
            r.Rows.push_back({QString::number(g), QStringLiteral("Test"), QStringLiteral("G%1").arg(g), "1", "2", "3", "4", "5",
                              QStringLiteral("typ"), QString(500, QLatin1Char('y')), QString(), QStringLiteral("R%1-%2").arg(g).arg(k), QString()});
    r.Points.push_back({QStringLiteral("x"), 1, 2, 3, 4, 5});
    const QString pdf = out.filePath(QStringLiteral("long.pdf"));
    int pages = 0;
    ASSERT_TRUE(WritePatientPdf(pdf, HistoryPrintout(r), &pages));
    // With fewer pages there would be hardly any page breaks at which a group could be split, so
    // the rest of the test would prove little.
    ASSERT_GE(pages, 3);
    for (int page = 1; page <= pages; ++page) {
        // -f and -l with the same number extract just this page, so that a mark found belongs to
        // it.
        const QString text = RunTool(QStringLiteral("pdftotext"), {QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"),
                                                               QString::number(page), pdf, QStringLiteral("-")});
        EXPECT_TRUE(text.contains(QStringLiteral("%1/%2").arg(page).arg(pages)));
        for (int g = 0; g < 30; ++g) {
            // First and last row of the group. The "R" and the dash keep the numbers apart: "R1-0"
            // is not part of "R11-0" or "R21-0".
            const bool first = text.contains(QStringLiteral("R%1-0").arg(g)), last = text.contains(QStringLiteral("R%1-3").arg(g));
            // Both on this page or neither. A group that began here and ended on the next page
            // would have only its first mark here.
            EXPECT_EQ(first, last) << "group " << g << " on page " << page;
        }
    }
    // A group longer than a page is split over pages, every row printed.
    THistoryReport big;
    // All 120 rows share the id "1" and so form one group, which cannot be kept on one page. The
    // closing Z ends the number: "Z1Z" is not found in "Z11Z".
    for (int k = 0; k < 120; ++k)
        big.Rows.push_back({"1", "B", "d", "", "", "", "", "", "", "", "", QStringLiteral("Z%1Z").arg(k), ""});
    ASSERT_TRUE(WritePatientPdf(pdf, HistoryPrintout(big), &pages));
    EXPECT_GE(pages, 2);
    const QString all = RunTool(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    for (int k = 0; k < 120; ++k) EXPECT_TRUE(all.contains(QStringLiteral("Z%1Z").arg(k))) << k;
    // An unwritable target: false, nothing left.
    EXPECT_FALSE(WritePatientPdf(out.filePath(QStringLiteral("no/such/dir/x.pdf")), HistoryPrintout(r)));
}

// Long titles wrap within the page and every cell prints whole: its text wraps within its column, a
// column takes the width its texts need where the page has it, and a word wider than any column is
// broken. Nothing ends in "…", no word leaves the page or lies over another.
TEST(PatReports, LongTitlesAndCellsPrintWholeWithinThePage) {
    galvtest::App();
    QTemporaryDir out;
    // The demo's patient list, and a row of long texts.
    std::vector<TPersonReportRec> persons = {
        {QString::fromUtf8("Kováčová Mária, Ing."), QString::fromUtf8("Žena"), QStringLiteral("14. 3. 1978"),
         QStringLiteral("Bratislava"), QStringLiteral("+421 905 123 456"), QStringLiteral("02/123 456 78"),
         QStringLiteral("maria.kovacova@example.sk")},
        {QString::fromUtf8("Šťastná Zuzana, Mgr."), QString::fromUtf8("Žena"), QString(), QString::fromUtf8("Žilina"),
         QString(), QString(), QStringLiteral("zuzka@example.sk")},
        {QString::fromUtf8("Hornáková-Dolnáková Alžbeta Mária Terézia, prof. MUDr. PhDr."), QString::fromUtf8("Žena"),
         QStringLiteral("1. 12. 1950"), QString::fromUtf8("Nové Mesto nad Váhom - Mnešice"), QStringLiteral("+421 905 987 654 321"),
         QStringLiteral("+421 32 771 23 45 kl. 118"),
         QStringLiteral("alzbeta.hornakova-dolnakova.sekretariat.primara@nemocnica-nove-mesto-nad-vahom.example.sk")},
    };
    THistoryReport history;
    history.HistoryReportName =
        QString::fromUtf8("Hornáková-Dolnáková Alžbeta Mária Terézia Magdaléna Anna Veronika Kristína Jozefína, prof. MUDr. "
                          "PhDr. Ing. ") + Words(QStringLiteral("meno"), 30);
    // Numbered words show a loss anywhere in the text. The token is 182 characters without a
    // blank, so it cannot be wrapped and must be broken; the x and z at its ends show that both
    // ends are printed.
    const QString comment = Words(QStringLiteral("stav"), 60), notes = Words(QStringLiteral("poznamka"), 80),
                  remedy = QStringLiteral("Arnica montana (horska arnika) C 200"),
                  token = QStringLiteral("x") + QString(180, QLatin1Char('y')) + QStringLiteral("z");
    history.Rows.push_back({"1", history.HistoryReportName, QStringLiteral("5. 1. 2025"), "10", "20", "30", "40", "50",
                            QString::fromUtf8("Chronický stav s dlhým názvom typu"), comment, QStringLiteral("6. 1. 2025"), remedy,
                            notes});
    // The same diagnosis id as the row above, so both rows are one group. The token stands in two
    // neighbouring columns, where a word that is not broken would run into the next cell.
    history.Rows.push_back({"1", history.HistoryReportName, QStringLiteral("5. 1. 2025"), "10", "20", "30", "40", "50",
                            QStringLiteral("typ"), QStringLiteral("kratky"), QStringLiteral("7. 1. 2025"), token, token});
    history.Points.push_back({QStringLiteral("5. 1. 2025"), 10, 20, 30, 40, 50});
    const QString historyTitle = QString::fromUtf8("História pacienta - ") + history.HistoryReportName;
    struct Case {
        const char* name;
        TPatientPrintout printout;
        // Texts that must be printed complete. They are compared without blanks, so it does not
        // matter where a line was wrapped or a word broken.
        QStringList whole;
    } cases[] = {
        {"patient list", PersonListPrintout(persons),
         {QStringLiteral("maria.kovacova@example.sk"), persons[2].Name, persons[2].City, persons[2].PhoneMobile,
          persons[2].PhoneHome, persons[2].Email, QString::fromUtf8("Telefón"), QStringLiteral("Dat. nar.")}},
        {"history", HistoryPrintout(history),
         {historyTitle, comment, notes, remedy, token, QString::fromUtf8("Chronický stav s dlhým názvom typu"),
          QString::fromUtf8("Poznámka k liečbe"), QString::fromUtf8("Dátum diagnózy"), QStringLiteral("Prebud.")}},
        {"formatted text", RichTextPrintout(historyTitle, "{\\rtf1 Prv\\'e1 strana\\par}"), {historyTitle}},
    };
    int n = 0;
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString pdf = out.filePath(QStringLiteral("w%1.pdf").arg(n++));
        ASSERT_TRUE(WritePatientPdf(pdf, c.printout));
        // In the order painted, a cell's lines follow one another.
        const QString raw = NoBlanks(RunTool(QStringLiteral("pdftotext"), {QStringLiteral("-raw"), pdf, QStringLiteral("-")}));
        for (const QString& t : c.whole) EXPECT_TRUE(raw.contains(NoBlanks(t))) << t.toStdString() << "\n" << raw.toStdString();
        // U+2026 is "…", the sign of a text cut short. None of these texts is long enough to be
        // cut.
        EXPECT_FALSE(raw.contains(QChar(0x2026)));
        ExpectWordsWithinPagesApart(ReadWords(pdf));
    }
}

// A cell longer than a page goes on over the next pages, every word printed once, within the pages.
TEST(PatReports, CellLongerThanAPageGoesOnOverPages) {
    galvtest::App();
    QTemporaryDir out;
    THistoryReport history;
    history.HistoryReportName = QStringLiteral("Test");
    history.Rows.push_back({"1", "Test", "d", "", "", "", "", "", "", QStringLiteral("prvy"), "", QStringLiteral("Arnica"), ""});
    // The row between two short ones holds "w1" to "w3000" in its last cell. The rows before and
    // after it show that printing goes on properly on both sides of the long cell.
    history.Rows.push_back({"2", "Test", "e", "", "", "", "", "", "", QStringLiteral("druhy"), "", QStringLiteral("Belladonna"),
                            Words(QStringLiteral("w"), 3000)});
    history.Rows.push_back({"3", "Test", "f", "", "", "", "", "", "", QStringLiteral("treti"), "", QStringLiteral("Nux"), ""});
    history.Points.push_back({QStringLiteral("x"), 1, 2, 3, 4, 5});
    const QString pdf = out.filePath(QStringLiteral("long.pdf"));
    int pages = 0;
    ASSERT_TRUE(WritePatientPdf(pdf, HistoryPrintout(history), &pages));
    EXPECT_GE(pages, 3);
    const PdfWords words = ReadWords(pdf);
    // Checks the reader itself: a page missed here would give the words after it a wrong page
    // number.
    EXPECT_EQ(int(words.pages.size()), pages);
    std::map<QString, int> seen;
    // Counts whole words. A word that was never printed is not in the map and reads as 0, so the
    // checks for exactly 1 catch lost words as well as repeated ones.
    for (const PdfWord& w : words.words) ++seen[w.text];
    for (int i = 1; i <= 3000; ++i) EXPECT_EQ(seen[QStringLiteral("w%1").arg(i)], 1) << i;
    // The short cells of the long row count once too: "druhy" and "Belladonna" must not be printed
    // again on the pages the row goes on to.
    for (const char* t : {"prvy", "druhy", "treti", "Arnica", "Belladonna", "Nux"}) EXPECT_EQ(seen[QLatin1String(t)], 1) << t;
    // Every page the cell goes on to starts with the column titles.
    std::set<int> cellPages, titlePages;
    for (const PdfWord& w : words.words) {
        // Anchored at both ends, so it matches only words of the long cell, such as "w17".
        // "Prebud." is a column title, and its pages are those that show the header.
        if (QRegularExpression(QStringLiteral("^w[0-9]+$")).match(w.text).hasMatch()) cellPages.insert(w.page);
        if (w.text == QStringLiteral("Prebud.")) titlePages.insert(w.page);
    }
    // The cell has to reach a second page, otherwise the check of the repeated column titles would
    // say nothing about continuation.
    EXPECT_GE(cellPages.size(), 2u);
    for (int page : cellPages) EXPECT_TRUE(titlePages.count(page)) << page;
    ExpectWordsWithinPagesApart(words);
}

// A title longer than its share of the page, and a cell beyond what prints whole (only a damaged or
// hostile record holds one), end in "…": the rows still start on the first page, every word stays on
// the page, and the text up to the cut is printed.
TEST(PatReports, OverlongTitleAndCellEndInAnEllipsis) {
    galvtest::App();
    QTemporaryDir out;
    THistoryReport history;
    // 3000 numbered words as a name: "meno1" tells that a title was printed and "meno3000" that it
    // was not cut.
    history.HistoryReportName = Words(QStringLiteral("meno"), 3000);
    const QString notes = Words(QStringLiteral("n"), 12000);  // about 75,000 characters
    history.Rows.push_back({"1", history.HistoryReportName, "d", "", "", "", "", "", "", QStringLiteral("prvy"), "",
                            QStringLiteral("Arnica"), notes});
    history.Points.push_back({QStringLiteral("x"), 1, 2, 3, 4, 5});
    const QString pdf = out.filePath(QStringLiteral("over.pdf"));
    int pages = 0;
    ASSERT_TRUE(WritePatientPdf(pdf, HistoryPrintout(history), &pages));
    const PdfWords words = ReadWords(pdf);
    std::map<QString, int> seen;
    std::set<int> arnica;
    int ellipses = 0;
    for (const PdfWord& w : words.words) {
        ++seen[w.text];
        if (w.text == QStringLiteral("Arnica")) arnica.insert(w.page);
        // The sign is counted inside the words, because it may be attached to the last word before
        // the cut and then is no word of its own.
        ellipses += int(w.text.count(QChar(0x2026)));
    }
    EXPECT_EQ(arnica, std::set<int>{1}) << "the rows start on the first page";
    EXPECT_EQ(seen[QStringLiteral("meno1")], pages) << "the title on every page";
    EXPECT_EQ(seen[QStringLiteral("meno3000")], 0);
    // The title is cut on all the pages and the cell once, at its very end. A cell cut at each
    // page break would give more.
    EXPECT_EQ(ellipses, pages + 1) << "each page's title and the cell";
    // The cell is printed up to its cut: the words that fit in its first 32,768 characters.
    const int kept = int(notes.left(32768).count(QLatin1Char(' ')));
    // Stops one short, at n5644: next to the cut a word may be shortened or carry the "…" and
    // would not be found under its own text. ASSERT ends the test at the first missing word
    // instead of reporting thousands.
    for (int i = 1; i < kept; ++i) ASSERT_EQ(seen[QStringLiteral("n%1").arg(i)], 1) << i;
    EXPECT_EQ(seen[QStringLiteral("n12000")], 0);
    ExpectWordsWithinPagesApart(words);
}
