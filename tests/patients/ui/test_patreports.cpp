// The patient reports on a small patient file: the rows the reports print (name order, one chart
// point per diagnosis, diagnoses without treatment or remedy name, persons without diagnoses) and
// the PDF as a reader sees it (titles, column titles, chart, page numbers, paper, keywords).
#include <QProcess>
#include <QTemporaryDir>

#include "../../windows/qt_testapp.h"
#include "../patdata_fixture.h"
#include "ground/messages/messages.h"
#include "patients/reports/patreports.h"
#include "patients/ui/patreportprinter.h"

using namespace galv;

namespace {

struct ReportFixture : galvtest::PatFixture {
    int doctor, plain, empty, noName;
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
        data.Exec("UPDATE Person SET AstroDateBirth='' WHERE PersId=" + QString::number(empty));
        noName = data.InsertPerson(galvtest::SamplePerson(QStringLiteral("Zeman")));
        data.Exec("UPDATE Person SET Name=NULL WHERE PersId=" + QString::number(noName));

        std::vector<TObjectNodeRec> none;
        TStateRec s1 = galvtest::SampleState(5, 60);
        s1.Scales = {10, 20, 30, 40, 50};
        chronic = data.InsertState(doctor, s1, TRichText{}, none);
        TStateRec s2 = galvtest::SampleState(20, 70);
        s2.Comment = QString(400, QLatin1Char('x'));
        control = data.InsertState(doctor, s2, TRichText{}, none);
        const QDateTime t(QDate(2025, 1, 6), QTime(9, 0));
        data.InsertTreatment(chronic, QStringLiteral("Homeopatikum"), TRichText{}, QStringLiteral("3x denne"),
                             QStringLiteral("30"), QStringLiteral("C"), QStringLiteral("Arnica"), t);
        data.InsertTreatment(chronic, QStringLiteral("Homeopatikum"), TRichText{}, QStringLiteral("ráno"),
                             QStringLiteral("200"), QStringLiteral("C"), QStringLiteral("Belladonna"), t.addDays(1));
        data.InsertTreatment(chronic, QStringLiteral("Fytoterapia"), TRichText{}, QStringLiteral("čaj"), QString(),
                             QString(), QString(), t.addDays(2));
    }
};

QString RunTool(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

}  // namespace

TEST(PatReports, PersonListSurnameFirstWithTitle) {
    ReportFixture f;
    const auto rows = LoadPersonReport(f.data);
    QStringList names;
    for (const auto& r : rows) names << r.Name;
    EXPECT_EQ(names, (QStringList{QString::fromUtf8("Adamcová Ľubica"), QString::fromUtf8("Bez diagnózy Ľubica"),
                                  QString::fromUtf8("Novák Peter, MUDr."), QStringLiteral("Zeman ")}));
    EXPECT_EQ(rows[2].Gender, Msg(MsgId::PatGender0));
    EXPECT_EQ(rows[0].Gender, Msg(MsgId::PatGender1));
    EXPECT_EQ(rows[0].BirthDate, QLocale().toString(QDate(1975, 4, 12), QLocale::ShortFormat));
    EXPECT_TRUE(rows[1].BirthDate.isEmpty());
    EXPECT_EQ(GetPersonFieldValue(rows[0], QStringLiteral("city")), QStringLiteral("Bratislava"));
    EXPECT_EQ(GetPersonFieldValue(rows[0], QStringLiteral("E_MAIL")), rows[0].Email);
    EXPECT_TRUE(GetPersonFieldValue(rows[0], QStringLiteral("Nothing")).isEmpty());
}

TEST(PatReports, HistoryRowsAndOnePointPerDiagnosis) {
    ReportFixture f;
    const THistoryReport r = LoadHistoryReport(f.data, f.doctor);
    EXPECT_EQ(r.HistoryReportName, QString::fromUtf8("Novák Peter, MUDr."));
    ASSERT_EQ(r.Rows.size(), 4u);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(r.Rows[size_t(i)].StateId, QString::number(f.chronic));
    EXPECT_EQ(r.Rows[0].RemedyName, QStringLiteral("Arnica C 30"));
    EXPECT_EQ(r.Rows[1].RemedyName, QStringLiteral("Belladonna C 200"));
    // No remedy name: the treatment's comment, a blank, the potency type, a blank, the potency.
    EXPECT_TRUE(r.Rows[2].RemedyName.startsWith(QStringLiteral("Fytoterapia "))) << r.Rows[2].RemedyName.toStdString();
    EXPECT_EQ(r.Rows[0].TreatmentStart, QLocale().toString(QDate(2025, 1, 6), QLocale::ShortFormat));
    // No treatment: empty treatment columns.
    EXPECT_EQ(r.Rows[3].StateId, QString::number(f.control));
    EXPECT_TRUE(r.Rows[3].TreatmentStart.isEmpty());
    EXPECT_TRUE(r.Rows[3].RemedyName.isEmpty());
    ASSERT_EQ(r.Points.size(), 2u);
    const THistoryChartPoint& p = r.Points[0];
    EXPECT_EQ(p.Label, QLocale().toString(QDate(2025, 1, 5), QLocale::ShortFormat));
    EXPECT_EQ((std::vector<int>{p.Awakening, p.Mind, p.Emotions, p.Energy, p.Body}), (std::vector<int>{10, 20, 30, 40, 50}));
    EXPECT_EQ(GetHistoryFieldValue(r.Rows[0], QStringLiteral("remedyname")), r.Rows[0].RemedyName);
    EXPECT_EQ(GetHistoryFieldValue(r.Rows[0], QStringLiteral("StateId")), r.Rows[0].StateId);

    // No diagnoses: one row with empty diagnosis columns and one zero point with an empty label.
    const THistoryReport e = LoadHistoryReport(f.data, f.empty);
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
        QStringList texts;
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
        const QString text = RunTool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        for (const QString& t : c.texts) EXPECT_TRUE(text.contains(t)) << t.toStdString() << "\n" << text.toStdString();
        const QString info = RunTool(QStringLiteral("pdfinfo"), {pdf});
        EXPECT_TRUE(info.contains(QLatin1String(c.paper))) << info.toStdString();
        EXPECT_TRUE(info.contains(QStringLiteral("Pages:           %1").arg(c.pages)));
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
    for (int g = 0; g < 30; ++g)
        for (int k = 0; k < 4; ++k)
            r.Rows.push_back({QString::number(g), QStringLiteral("Test"), QStringLiteral("G%1").arg(g), "1", "2", "3", "4", "5",
                              QStringLiteral("typ"), QString(500, QLatin1Char('y')), QString(), QStringLiteral("R%1-%2").arg(g).arg(k), QString()});
    r.Points.push_back({QStringLiteral("x"), 1, 2, 3, 4, 5});
    const QString pdf = out.filePath(QStringLiteral("long.pdf"));
    int pages = 0;
    ASSERT_TRUE(WritePatientPdf(pdf, HistoryPrintout(r), &pages));
    ASSERT_GE(pages, 3);
    for (int page = 1; page <= pages; ++page) {
        const QString text = RunTool(QStringLiteral("pdftotext"), {QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"),
                                                               QString::number(page), pdf, QStringLiteral("-")});
        EXPECT_TRUE(text.contains(QStringLiteral("%1/%2").arg(page).arg(pages)));
        for (int g = 0; g < 30; ++g) {
            const bool first = text.contains(QStringLiteral("R%1-0").arg(g)), last = text.contains(QStringLiteral("R%1-3").arg(g));
            EXPECT_EQ(first, last) << "group " << g << " on page " << page;
        }
    }
    // A group longer than a page is split over pages, every row printed.
    THistoryReport big;
    for (int k = 0; k < 120; ++k)
        big.Rows.push_back({"1", "B", "d", "", "", "", "", "", "", "", "", QStringLiteral("Z%1Z").arg(k), ""});
    ASSERT_TRUE(WritePatientPdf(pdf, HistoryPrintout(big), &pages));
    EXPECT_GE(pages, 2);
    const QString all = RunTool(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    for (int k = 0; k < 120; ++k) EXPECT_TRUE(all.contains(QStringLiteral("Z%1Z").arg(k))) << k;
    // An unwritable target: false, nothing left.
    EXPECT_FALSE(WritePatientPdf(out.filePath(QStringLiteral("no/such/dir/x.pdf")), HistoryPrintout(r)));
}
