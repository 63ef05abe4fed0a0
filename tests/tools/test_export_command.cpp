// galvtool export-grid and version: a demo case's grids written as .xls, HTML and PDF.
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QLocale>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "demo_folder.h"
#include "tool_run.h"
#include "workspace/core/demo_case.h"

using namespace galv;

namespace {

using galvtest::ToolRun;
using galvtest::galvtool;

// Runs galvtool on a fresh copy of the demo folder and reads the exported grids back through
// programs outside it: a Python script for .xls and HTML, pdftotext for PDF. The fixture copies
// the folder and puts a case file in it before each test, and the tests hand both paths to the
// tool. Output returns what a reader printed, which the tests parse as JSON or search as plain
// text. The argument and version checks need no case, so they stand outside the fixture.
QString Python() {
    return QFile::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3") : QStringLiteral("python3");
}

// The checks are EXPECT because ASSERT cannot be used in a function that returns a value. A
// program that does not start, runs over 60 seconds or exits with an error marks the test failed,
// yet the caller still gets whatever was printed, perhaps nothing.
QString Output(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    EXPECT_TRUE(p.waitForFinished(60000)) << program.toStdString();
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

class ExportCommand : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure here makes gtest skip the test body, so no test runs on a folder that
        // was not created.
        ASSERT_TRUE(dir.isValid());
        galvtest::CopyDemoTo(dir.path());
        // Twelve of the largest rubrics: a grid wider than a page.
        caseFile = WriteDemoCase(dir.path());
    }
    // The rubric names of the analysis grid, as its spreadsheet export gives them.
    QStringList RubricNames() {
        const QString xls = dir.filePath(QStringLiteral("names.xls"));
        EXPECT_EQ(galvtool({"export-grid", dir.path(), "1000", caseFile, xls, "--grid", "analysis"}).code, 0);
        const QJsonObject sheet = QJsonDocument::fromJson(
            Output(Python(), {QStringLiteral(GALV_SOURCE_DIR "/tests/workspace/sheet_reader.py"), QStringLiteral("xls"), xls})
                .toUtf8()).object();
        QStringList names;
        const QJsonArray rows = sheet["cells"].toArray();
        // Skips the heading row and the last two rows, which hold no rubrics: with 15 rows r goes
        // from 1 to 12 and gives twelve names. An unreadable sheet has no rows and gives an empty
        // list, so callers check the size.
        for (int r = 1; r + 2 < rows.size(); ++r) names << rows[r].toArray()[0].toObject()["value"].toString();
        return names;
    }

    QTemporaryDir dir;
    QString caseFile;
};

TEST_F(ExportCommand, WritesBothGridsInEveryFormat) {
    struct Case {
        const char* grid;
        const char* format;
        const char* file;
    };
    const Case cases[] = {{"analysis", "xls", "a.xls"}, {"analysis", "html", "a.htm"},
                          {"family", "xls", "f.xls"},   {"family", "html", "f.htm"}};
    for (const Case& c : cases) {
        const QString out = dir.filePath(QString::fromLatin1(c.file));
        const ToolRun r = galvtool({"export-grid", dir.path(), "1000", caseFile, out, "--grid", c.grid, "--format",
                                    c.format});
        ASSERT_EQ(r.code, 0) << r.err.toStdString();
        // The tool prints one line, rows and columns with a tab between them; these counts are
        // then compared with the written file.
        const QStringList counts = r.out.trimmed().split('\t');
        ASSERT_EQ(counts.size(), 2) << r.out.toStdString();
        const int rows = counts[0].toInt(), cols = counts[1].toInt();
        if (QString::fromLatin1(c.grid) == QStringLiteral("analysis")) {
            // Twelve rubrics plus the heading row and the two closing rows that RubricNames leaves
            // out.
            EXPECT_EQ(rows, 12 + 3);
            EXPECT_GT(cols, 10);
        } else {
            EXPECT_EQ(cols, 3);
        }
        const QString read = Output(Python(), {QStringLiteral(GALV_SOURCE_DIR "/tests/workspace/sheet_reader.py"),
                                            QString::fromLatin1(c.format), out});
        if (QString::fromLatin1(c.format) == QStringLiteral("xls")) {
            // Matches the reader's text to the letter, spaces included, so 15 rows and 20 columns
            // must appear as "rows": 15, "cols": 20.
            EXPECT_TRUE(read.contains(QStringLiteral("\"rows\": %1, \"cols\": %2").arg(rows).arg(cols))) << c.file;
        } else {
            // For HTML the rows are counted by the text that opens each one with its first cell;
            // the column count is not compared.
            EXPECT_EQ(read.count(QStringLiteral("[{\"attrs\"")), rows) << c.file;
        }
    }
}

// The columns as the window sizes them: remedy columns at their 50-pixel least, the rubric column
// fitted to its texts (never the width the content starts with), in the spreadsheet's 1/256 characters
// of 6.7 pixels.
TEST_F(ExportCommand, ColumnsAreSizedAsTheWindowSizesThem) {
    const QString xls = dir.filePath(QStringLiteral("w.xls"));
    ASSERT_EQ(galvtool({"export-grid", dir.path(), "1000", caseFile, xls, "--grid", "analysis"}).code, 0);
    const QJsonObject sheet = QJsonDocument::fromJson(
        Output(Python(), {QStringLiteral(GALV_SOURCE_DIR "/tests/workspace/sheet_reader.py"), QStringLiteral("xls"), xls})
            .toUtf8()).object();
    const QJsonArray widths = sheet["widths"].toArray();
    ASSERT_GT(widths.size(), 3);
    // A 50-pixel column is 50 / 6.7 * 256 = 1910.4 units; stored as 1910 it comes back as 49.99
    // pixels. The limits below therefore leave half a pixel for rounding.
    auto pixels = [&](int c) { return widths[c].toDouble() / 256 * 6.7; };
    EXPECT_GT(pixels(0), 100.0);
    // Rounded first, since a stored 300 can come back as 299.98 and would otherwise pass as
    // different.
    EXPECT_NE(qRound(pixels(0)), 300);
    EXPECT_LE(pixels(0), 500.5);
    for (int c = 1; c < widths.size(); ++c) EXPECT_GE(pixels(c), 49.5) << c;
}

// A grid wider than a page goes on over further pages, each with the title, the page number, the date,
// the time and the repeated rubric names (those of the spreadsheet export of the same grid).
TEST_F(ExportCommand, WideAnalysisGridPrintsOnEveryPage) {
    const QStringList names = RubricNames();
    // With an empty list the name loop at the end would check nothing and pass.
    ASSERT_EQ(names.size(), 12);
    const QString pdf = dir.filePath(QStringLiteral("a.pdf"));
    const ToolRun r = galvtool({"export-grid", dir.path(), "1000", caseFile, pdf, "--grid", "analysis", "--format", "pdf"});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    // Keeps a copy for viewing when the variable is set, as the temporary folder is deleted after
    // the test.
    if (const QString shots = qEnvironmentVariable("GALV_SCREENSHOT_DIR"); !shots.isEmpty())
        QFile::copy(pdf, shots + QStringLiteral("/analysis_printout.pdf"));
    // The -layout switch keeps the columns in place, and the final "-" sends the text to standard
    // output.
    const QString text = Output(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    // pdftotext ends each page with a form feed, so the empty piece after the last one has to be
    // dropped for the page count to be right.
    const QStringList pages = text.split(QChar('\f'), Qt::SkipEmptyParts);
    ASSERT_GE(pages.size(), 2) << text.left(500).toStdString();
    for (int i = 0; i < pages.size(); ++i) {
        const QString& page = pages[i];
        EXPECT_TRUE(page.contains(QString::fromUtf8("Repertorizácia"))) << i;
        // The second number must equal the pages really found: the first of three has to show 1/3.
        EXPECT_TRUE(page.contains(QStringLiteral("%1/%2").arg(i + 1).arg(pages.size()))) << i;
        // Formatted with this process's default locale, so the tool has to print the date in the
        // same one.
        EXPECT_TRUE(page.contains(QLocale().toString(QDate::currentDate(), QLocale::ShortFormat))) << i;
        // Only the shape of the time is checked, because the minute of printing is not known here.
        EXPECT_TRUE(page.contains(QRegularExpression(QStringLiteral("\\d{1,2}:\\d{2}")))) << i;
        EXPECT_TRUE(page.contains(QString::fromUtf8("Váha"))) << i;
        EXPECT_TRUE(page.contains(QStringLiteral("Hodnota"))) << i;
        for (const QString& name : names) EXPECT_TRUE(page.contains(name)) << i << " " << name.toStdString();
    }
}

TEST(ExportCommandArgs, BadArgumentsAndVersion) {
    QTemporaryDir dir;
    // The case file and the output file are left out.
    EXPECT_EQ(galvtool({"export-grid", dir.path(), "1000"}).code, 2);
    const ToolRun v = galvtool({"version"});
    EXPECT_EQ(v.code, 0);
    // The pattern has no end anchor, so a line break or other text may follow the third number.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d+\\.\\d+\\.\\d+")).match(v.out).hasMatch()) << v.out.toStdString();
}

}  // namespace
