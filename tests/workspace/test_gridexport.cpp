// Exports of the analysis and family grids, read back as a spreadsheet program (xlrd) and a browser's
// parser (html.parser) see them.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <cmath>

#include "evaluation_test_util.h"
#include "workspace/evaluation/grids.h"
#include "workspace/export/gridexport.h"
#include "workspace/export/htmlwriter.h"
#include "workspace/export/xlswriter.h"

using namespace galv;
using namespace evaltest;

namespace {

// The index is the grade. Colours have blue in the high byte, the reverse of the RGB text below:
// 0x0080FF reads back as FF8000.
const std::array<int, 5> kColors{0, 0xFFFFC6, 0xA6FFFF, 0x77FFBB, 0x0080FF};
// The grade colours as RGB hex, as the palette gives them back.
const char* const kGradeRgb[5] = {"", "C6FFFF", "FFFFA6", "BBFF77", "FF8000"};

QString Python() { return QFile::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3") : QStringLiteral("python3"); }

// Runs sheet_reader.py on the exported file and parses the JSON it prints. A function that returns
// a value cannot use ASSERT_*, so a failing script marks the test as failed and the function still
// returns; output that is not JSON gives an empty object, which the callers' size checks then
// catch.
QJsonObject ReadBack(const QString& kind, const QString& file) {
    QProcess p;
    p.start(Python(), {QStringLiteral(GALV_SOURCE_DIR "/tests/workspace/sheet_reader.py"), kind, file});
    EXPECT_TRUE(p.waitForFinished(60000));
    const QByteArray out = p.readAllStandardOutput();
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    return QJsonDocument::fromJson(out).object();
}

QJsonObject XCell(const QJsonObject& sheet, int r, int c) { return sheet["cells"].toArray()[r].toArray()[c].toObject(); }

// Holds one evaluated desktop and the grid built from it. Since shown points at analysis, a test
// may edit analysis after SetUp and the export picks up the change.
struct ExportFixture : ::testing::Test {
    QTemporaryDir dir;
    TEvalCatalogue cat = Catalogue({"Sulph.", "Calc.", "Arn.", "Bell."});
    // Three rubrics, the second a positive filter holding all four remedies.
    TEvalDesktop desk{Rubric("Mind, fear", 10, {{1, 4}, {2, 2}, {3, 1}}),
                      Rubric("Head, pain", 22, {{1, 1}, {2, 1}, {3, 2}, {4, 3}}, true),
                      Rubric("Sleep", 5, {{1, 2}, {4, 1}})};
    TEvaluation ev;
    TGridContent analysis;
    TShownGrid shown;

    // The order matters: the grid content is built from the finished evaluation, and the row and
    // column lists of shown fit that content. The asserts fix the layout that the tests index
    // into: header, three rubrics and two footers down; name, weight and four remedies across.
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        ASSERT_EQ(ev.EvaluateDesktop(desk, Inputs(cat)), TEvalOutcome::Ranked);
        analysis = AnalysisGridContent(ev, desk, cat, QStringLiteral(","));
        ASSERT_EQ(analysis.RowCount, 6);
        ASSERT_EQ(analysis.ColCount, 6);
        shown.Content = &analysis;
        shown.FontName = QStringLiteral("Arial");
        shown.FontSize = 8;
        shown.GradeColors = kColors;
        shown.Widths = {300, 50, 41, 67, 50, 50};
        // The user sorted the rubrics: Sleep, Mind, Head (content rows 3, 2, 1).
        shown.Rows = {0, 3, 2, 1, 4, 5};
    }
    QString Path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
};

TEST_F(ExportFixture, AnalysisGridReadsBackFromXls) {
    ExportGrid(shown, Path("a.xls"), TExportFormat::Xls, true);
    const QJsonObject s = ReadBack(QStringLiteral("xls"), Path("a.xls"));
    ASSERT_EQ(s["rows"].toInt(), 6);
    ASSERT_EQ(s["cols"].toInt(), 6);
    EXPECT_EQ(s["name"].toString(), QString::fromUtf8("Hárok1"));
    // Texts trimmed; rubric rows in the order shown; rubric names in their own font.
    EXPECT_EQ(XCell(s, 0, 0)["value"].toString(), QStringLiteral("Rubrika"));
    EXPECT_EQ(XCell(s, 0, 1)["value"].toString(), QString::fromUtf8("Váha"));
    EXPECT_EQ(XCell(s, 0, 2)["value"].toString(), QStringLiteral("Sulph."));
    const char* names[] = {"Sleep", "Mind, fear", "Head, pain"};
    for (int r = 1; r <= 3; ++r) {
        const QJsonObject name = XCell(s, r, 0);
        EXPECT_EQ(name["type"].toString(), QStringLiteral("text"));
        EXPECT_EQ(name["value"].toString(), QString::fromLatin1(names[r - 1]));
        // The grid's own font is Arial 8, so Tahoma shows that the name column keeps the font of
        // its cells. Heights are in twentieths of a point: 9 points give 180.
        EXPECT_EQ(name["font"].toString(), QStringLiteral("Tahoma"));
        EXPECT_EQ(name["height"].toInt(), 180);
        EXPECT_EQ(name["bold"].toBool(), r == 3) << r;  // the positive filter
        EXPECT_EQ(name["bg"].toString(), QStringLiteral("C0C0C0"));
    }
    // Weights and grades are numbers; grades coloured by the palette, centred and bold.
    const QJsonObject weight = XCell(s, 3, 1);
    EXPECT_EQ(weight["type"].toString(), QStringLiteral("number"));
    EXPECT_EQ(weight["value"].toDouble(), 22.0);
    for (int r = 1; r <= 3; ++r)
        for (int c = 2; c < 6; ++c) {
            const QJsonObject cell = XCell(s, r, c);
            // Sheet rows follow the order shown, so the expected text has to be fetched through
            // shown.Rows: sheet row 1 is content row 3.
            const QString text = analysis.Cell(shown.Rows[r], c).Text;
            // Sleep lacks two of the remedies and Mind one, so this branch does run. The checks
            // after it hold for filled cells alone.
            if (text.isEmpty()) {
                // An absent grade: nothing a spreadsheet would paint, neither fill nor bold type.
                EXPECT_TRUE(cell["type"].toString() == QStringLiteral("empty")) << r << "," << c;
                EXPECT_EQ(cell["bg"].toString(), QString()) << r << "," << c;
                EXPECT_FALSE(cell["bold"].toBool()) << r << "," << c;
                continue;
            }
            EXPECT_EQ(cell["type"].toString(), QStringLiteral("number"));
            EXPECT_EQ(cell["value"].toDouble(), text.toDouble());
            // The text is the grade itself and so the index of its colour: a 4 expects FF8000.
            EXPECT_EQ(cell["bg"].toString(), QString::fromLatin1(kGradeRgb[text.toInt()])) << r << "," << c;
            EXPECT_EQ(cell["align"].toInt(), 2);
            EXPECT_TRUE(cell["bold"].toBool());
            EXPECT_EQ(cell["font"].toString(), QStringLiteral("Arial"));
            EXPECT_EQ(cell["height"].toInt(), 160);
        }
    // Footers: numbers, silver, captions merged over the first two columns.
    for (int c = 2; c < 6; ++c) {
        const QJsonObject score = XCell(s, 4, c), pct = XCell(s, 5, c);
        EXPECT_EQ(score["type"].toString(), QStringLiteral("number"));
        EXPECT_EQ(score["value"].toDouble(), QString(analysis.Cell(4, c).Text).replace(',', '.').toDouble());
        EXPECT_EQ(pct["type"].toString(), QStringLiteral("number"));
        EXPECT_EQ(pct["value"].toDouble(), analysis.Cell(5, c).Text.toDouble());
        EXPECT_EQ(pct["bg"].toString(), QStringLiteral("C0C0C0"));
    }
    // Column 2 holds the best remedy, the base of the percentages, hence exactly 100.
    EXPECT_EQ(XCell(s, 5, 2)["value"].toDouble(), 100.0);
    EXPECT_EQ(XCell(s, 4, 0)["value"].toString(), QStringLiteral("Hodnota"));
    EXPECT_EQ(XCell(s, 0, 4)["bg"].toString(), QStringLiteral("C0C0C0"));
    EXPECT_EQ(XCell(s, 0, 4)["align"].toInt(), 2);
    EXPECT_EQ(XCell(s, 1, 0)["align"].toInt(), 1);
    const QJsonArray merged = s["merged"].toArray();
    ASSERT_EQ(merged.size(), 2);
    // xlrd gives a merged range as first row, end row, first column, end column, with the ends
    // excluded: {4, 5, 0, 2} is row 4, columns 0 and 1.
    EXPECT_EQ(merged[0].toArray(), (QJsonArray{4, 5, 0, 2}));
    EXPECT_EQ(merged[1].toArray(), (QJsonArray{5, 6, 0, 2}));
    // Widths: pixels / 6.7 characters of 256 units each; below the grid every column is plain.
    const QJsonArray widths = s["widths"].toArray();
    const QJsonArray columns = s["columns"].toArray();
    for (int c = 0; c < 6; ++c) {
        // A column of 300 pixels comes to 300 / 6.7 * 256 = 11462.7 units; the file stores whole
        // numbers, hence the tolerance of 1.
        EXPECT_NEAR(widths[c].toInt(), shown.Widths[c] / 6.7 * 256, 1.0) << c;
        // A column's format applies to the cells below the last row, so a fill or bold type here
        // would run on down the empty sheet.
        EXPECT_EQ(columns[c].toObject()["bg"].toString(), QString()) << c;
        EXPECT_FALSE(columns[c].toObject()["bold"].toBool()) << c;
    }
}

TEST_F(ExportFixture, AnalysisGridAsHtml) {
    ExportGrid(shown, Path("a.htm"), TExportFormat::Html, true);
    const QJsonObject h = ReadBack(QStringLiteral("html"), Path("a.htm"));
    EXPECT_EQ(h["tables"].toInt(), 1);
    const QJsonArray rows = h["rows"].toArray();
    ASSERT_EQ(rows.size(), 6);
    auto cell = [&](int r, int c) { return rows[r].toArray()[c].toObject(); };
    EXPECT_EQ(cell(0, 0)["text"].toString(), QStringLiteral("Rubrika"));
    EXPECT_EQ(cell(1, 0)["text"].toString(), QStringLiteral("Sleep"));
    const QString style = cell(3, 0)["attrs"].toObject()["style"].toString();
    EXPECT_TRUE(style.contains(QStringLiteral("font-family:'Tahoma'"))) << style.toStdString();
    EXPECT_TRUE(style.contains(QStringLiteral("font-size:9pt")));
    EXPECT_TRUE(style.contains(QStringLiteral("font-weight:bold")));
    EXPECT_TRUE(style.contains(QStringLiteral("background-color:#C0C0C0")));
    // Footer captions span two columns, so those rows have one cell fewer; numbers as the grid shows them.
    for (int r : {4, 5}) {
        ASSERT_EQ(rows[r].toArray().size(), 5);
        EXPECT_EQ(cell(r, 0)["attrs"].toObject()["colspan"].toString(), QStringLiteral("2"));
    }
    // The merged caption is one table cell for two grid columns, so table cell 1 stands for grid
    // column 2.
    EXPECT_EQ(cell(4, 1)["text"].toString(), analysis.Cell(4, 2).Text);
    EXPECT_TRUE(analysis.Cell(4, 2).Text.contains(','));
    // A grade cell: its colour as #RRGGBB, centred.
    for (int c = 2; c < 6; ++c) {
        const QString text = cell(2, c)["text"].toString();
        // Table row 2 is "Mind, fear", which lacks one of the four remedies; that cell has no
        // grade colour to compare.
        if (text.isEmpty()) continue;
        const QString st = cell(2, c)["attrs"].toObject()["style"].toString();
        EXPECT_TRUE(st.contains(QStringLiteral("background-color:#") + QString::fromLatin1(kGradeRgb[text.toInt()])))
            << st.toStdString();
        EXPECT_TRUE(st.contains(QStringLiteral("text-align:center")));
    }
}

TEST_F(ExportFixture, HostileTextsComeOutIntact) {
    // Combines markup characters, quotes, control characters and 300 letters outside Latin-1,
    // which bring the text to 322 characters.
    const QString nasty = QStringLiteral("a <b> & \"c\" 'd'\x01\x1f end ") + QString(300, QChar(0x0161));
    // The blanks added around the text must go, while the control characters inside it stay.
    analysis.Edit(1, 0).Text = QStringLiteral(" ") + nasty + QStringLiteral("  ");
    // Longer than a record of the shared-string table: it goes on in further records.
    QString longText;
    // The letter 0x017E appended after the digits does not fit in one byte, so the whole string
    // takes two bytes a character: 6001 characters need about 12,000 bytes, beyond the 8224 that
    // one BIFF8 record can carry.
    for (int i = 0; i < 6000; ++i) longText += QString::number(i % 10);
    longText += QChar(0x017E);
    analysis.Edit(2, 0).Text = longText;
    ExportGrid(shown, Path("n.xls"), TExportFormat::Xls, true);
    ExportGrid(shown, Path("n.htm"), TExportFormat::Html, true);
    const QJsonObject s = ReadBack(QStringLiteral("xls"), Path("n.xls"));
    EXPECT_EQ(XCell(s, 3, 0)["value"].toString(), nasty);  // content row 1 is shown third
    EXPECT_EQ(XCell(s, 2, 0)["value"].toString(), longText);
    EXPECT_EQ(XCell(s, 1, 0)["value"].toString(), QStringLiteral("Sleep"));  // strings after it in place
    const QJsonObject h = ReadBack(QStringLiteral("html"), Path("n.htm"));
    EXPECT_EQ(h["rows"].toArray()[3].toArray()[0].toObject()["text"].toString(), nasty);
}

TEST_F(ExportFixture, WideGridIsCutAt255Columns) {
    std::vector<std::string> abbrevs;
    std::vector<std::pair<int, int>> all;
    for (int i = 1; i <= 300; ++i) {
        abbrevs.push_back("R" + std::to_string(i));
        all.emplace_back(i, 1 + i % 4);
    }
    const TEvalCatalogue wide = Catalogue(abbrevs);
    TEvalDesktop d{Rubric("All", 1, all)};
    TEvaluation e;
    ASSERT_EQ(e.EvaluateDesktop(d, Inputs(wide)), TEvalOutcome::Ranked);
    const TGridContent g = AnalysisGridContent(e, d, wide, QStringLiteral(","));
    ASSERT_EQ(g.ColCount, 302);
    // Rows and Widths are left unset, and the export must still give a width for each column it
    // writes.
    TShownGrid w;
    w.Content = &g;
    w.GradeColors = kColors;
    ExportGrid(w, Path("w.xls"), TExportFormat::Xls, true);
    const QJsonObject s = ReadBack(QStringLiteral("xls"), Path("w.xls"));
    ASSERT_EQ(s["cols"].toInt(), 255);
    // The last sheet column is grid column 254: what lies past the limit is dropped from the
    // right, and the other columns keep their places.
    EXPECT_EQ(XCell(s, 0, 254)["value"].toString(), g.Cell(0, 254).Text);
    EXPECT_EQ(s["widths"].toArray().size(), 255);
}

TEST(GridExport, FamilyGridReadsBack) {
    std::vector<TRepFamRec> fams(3);
    // The third field is the value and the fifth the count shown in brackets. The first family's
    // 48.5 is the base of the percentages.
    fams[0] = {7, "Solanaceae", 48.5, 0, 4, {}, {}};
    fams[1] = {3, "Ranunculaceae & co", 20, 0, 2, {}, {}};
    fams[2] = {9, "Rutaceae", 4.25, 0, 1, {}, {}};
    const TGridContent g = FamilyGridContent(fams, QStringLiteral("."));
    TShownGrid shown;
    shown.Content = &g;
    // This must be the separator the content was formatted with. With a comma here "48.5" would be
    // taken for text, as the SheetValues cases show.
    shown.DecimalPoint = QStringLiteral(".");
    shown.FontName = QStringLiteral("Verdana");
    shown.FontSize = 10;
    QTemporaryDir dir;
    const QString xls = dir.filePath(QStringLiteral("f.xls")), htm = dir.filePath(QStringLiteral("f.htm"));
    ExportGrid(shown, xls, TExportFormat::Xls, false);
    ExportGrid(shown, htm, TExportFormat::Html, false);
    const QJsonObject s = ReadBack(QStringLiteral("xls"), xls);
    ASSERT_EQ(s["rows"].toInt(), 4);
    ASSERT_EQ(s["cols"].toInt(), 3);
    EXPECT_EQ(XCell(s, 0, 0)["value"].toString(), QStringLiteral("Skupina"));
    EXPECT_EQ(XCell(s, 0, 2)["bg"].toString(), QStringLiteral("C0C0C0"));
    EXPECT_TRUE(XCell(s, 0, 0)["bold"].toBool());
    EXPECT_EQ(XCell(s, 1, 0)["value"].toString(), QStringLiteral("Solanaceae (4)"));
    EXPECT_EQ(XCell(s, 1, 0)["bg"].toString(), QString());  // no fixed column, no grade colours
    EXPECT_EQ(XCell(s, 1, 0)["font"].toString(), QStringLiteral("Verdana"));
    EXPECT_EQ(XCell(s, 1, 0)["height"].toInt(), 200);
    EXPECT_EQ(XCell(s, 1, 1)["type"].toString(), QStringLiteral("number"));
    EXPECT_DOUBLE_EQ(XCell(s, 1, 1)["value"].toDouble(), 48.5);
    EXPECT_DOUBLE_EQ(XCell(s, 2, 2)["value"].toDouble(), 41.0);  // 20 / 48.5
    // The sheet gets the number as displayed: 4.25 is first formatted as "4.3", so the exact value
    // is not in the file.
    EXPECT_EQ(XCell(s, 3, 1)["value"].toDouble(), 4.3);
    EXPECT_TRUE(s["merged"].toArray().isEmpty());
    // No Widths were given, so the content's own column width of 400 pixels is used.
    EXPECT_NEAR(s["widths"].toArray()[0].toInt(), 400 / 6.7 * 256, 1.0);
    const QJsonObject h = ReadBack(QStringLiteral("html"), htm);
    const QJsonArray rows = h["rows"].toArray();
    ASSERT_EQ(rows.size(), 4);
    EXPECT_EQ(rows[2].toArray()[0].toObject()["text"].toString(), QStringLiteral("Ranunculaceae & co (2)"));
    EXPECT_EQ(rows[3].toArray()[1].toObject()["text"].toString(), QStringLiteral("4.3"));
}

TEST(GridExport, SheetValues) {
    struct Case {
        const char* text;
        const char* dp;
        bool number;
        double value;
        const char* kept;
    };
    // After blanks and control characters are trimmed from the ends, a number is made of digits
    // with at most one separator of the given kind. So "3," is 3, while a lone separator, "1,2,3",
    // the other separator, a minus sign and an empty text all stay text.
    const Case cases[] = {
        {" 12,5 ", ",", true, 12.5, "12,5"}, {"100", ",", true, 100, "100"},  {"007", ".", true, 7, "007"},
        {",", ",", false, 0, ","},           {"1,2,3", ",", false, 0, "1,2,3"}, {"12.5", ",", false, 0, "12.5"},
        {"\t7\x01", ".", true, 7, "7"},      {"", ",", false, 0, ""},           {"-3", ".", false, 0, "-3"},
        {"3,", ",", true, 3, "3,"},
    };
    for (const Case& c : cases) {
        TSheetCell cell;
        SetSheetValue(cell, QString::fromLatin1(c.text), QString::fromLatin1(c.dp));
        EXPECT_EQ(cell.IsNumber, c.number) << c.text;
        if (c.number) {
            EXPECT_DOUBLE_EQ(cell.Number, c.value) << c.text;
        }
        // Text keeps the trimmed wording for numbers too: "007" has the value 7 but still reads
        // "007".
        EXPECT_EQ(cell.Text, QString::fromLatin1(c.kept)) << c.text;
    }
}

TEST_F(ExportFixture, FailedExportNamesTheFileAndKeepsTheOldOne) {
    const QString missing = dir.filePath(QStringLiteral("no/such/folder/a.xls"));
    // EXPECT_THROW would not show the message, which has to give the full path so that the user
    // knows which file failed.
    try {
        ExportGrid(shown, missing, TExportFormat::Xls, true);
        FAIL() << "no error";
    } catch (const EExportError& e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains(missing)) << e.what();
        EXPECT_TRUE(QString::fromUtf8(e.what()).startsWith(QString::fromUtf8("Súbor"))) << e.what();
    }
    // A folder in the way of the target stays as it was.
    const QString blocked = Path("blocked.htm");
    ASSERT_TRUE(QDir().mkdir(blocked));
    EXPECT_THROW(ExportGrid(shown, blocked, TExportFormat::Html, true), EExportError);
    EXPECT_TRUE(QFileInfo(blocked).isDir());
    // A successful export replaces an older file whole.
    const QString old = Path("old.htm");
    {
        // The inner block closes the file before the export, so its bytes are written out and no
        // handle is open on it when it is replaced.
        QFile f(old);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // With 100000 bytes of x in the old file, writing over it without cutting it off could
        // leave a tail of x for the check below to find.
        f.write(QByteArray(100000, 'x'));
    }
    ExportGrid(shown, old, TExportFormat::Html, true);
    QFile f(old);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray text = f.readAll();
    EXPECT_TRUE(text.startsWith("<!DOCTYPE html>"));
    EXPECT_FALSE(text.contains("xxxx"));
    // No helper files may stay in the folder, neither from the failed exports nor from the
    // successful one.
    EXPECT_TRUE(QDir(dir.path()).entryList({QStringLiteral("*.tmp*"), QStringLiteral("*~*")}, QDir::Files).isEmpty());
}

}  // namespace
