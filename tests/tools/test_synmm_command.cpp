// galvtool synmm on kent-de against a plain reading of kent_remsym: the same rubrics with the same
// grade digits, and each filter equal to set arithmetic on that reading.
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>

#include "kent_data.h"
#include "tool_run.h"

namespace {

// Reads kent-de's own text files into maps and uses them as the yardstick for what synmm prints
// after the same data was imported. ScanRemSym gives the grades of each rubric, and ScanRemedies
// turns the abbreviations in synmm's header into the remedy indexes those grades are stored under.
// For each filter the test works out the rubrics and digits it expects and compares them with the
// output. Other tests check bad arguments, column order and the filters on the demo folder. An
// empty folder name here means that kent-de was not found, and the tests that need it are skipped.
const QString kKent = galvtest::KentDeFolder();

struct TScanRubric {
    // A remedy missing from the map counts as grade 0. The map's size is the rubric's remedy
    // count, which --unique is checked against.
    std::map<int, int> grades;  // kent remedy index -> grade
};

// kent_remsym line "n:r#g;r#g;..." holds rubric n + 1 as imported.
std::map<int, TScanRubric> ScanRemSym() {
    std::map<int, TScanRubric> out;
    QFile f(kKent + "/kent_remsym");
    // An unreadable file gives an empty map, which the caller catches with its check that the scan
    // is not empty.
    if (!f.open(QIODevice::ReadOnly)) return out;
    while (!f.atEnd()) {
        const QString line = QString::fromUtf8(f.readLine()).trimmed();
        const int colon = line.indexOf(':');
        if (colon < 0) continue;
        // "0:5#2;9#1" becomes rubric 1 with grade 2 for remedy 5 and grade 1 for remedy 9. A row
        // with nothing after the colon still gets an entry, with no grades.
        TScanRubric& r = out[line.left(colon).toInt() + 1];
        for (const QString& pair : line.mid(colon + 1).split(';', Qt::SkipEmptyParts)) {
            const QStringList rg = pair.split('#');
            // emplace keeps the first grade if a remedy is repeated in a row.
            if (rg.size() == 2) r.grades.emplace(rg[0].toInt(), rg[1].toInt());
        }
    }
    return out;
}

// Abbreviation -> kent remedy index (kent_rem line "n:"Name"#"Abbrev"...").
std::map<QString, int> ScanRemedies() {
    std::map<QString, int> out;
    QFile f(kKent + "/kent_rem");
    if (!f.open(QIODevice::ReadOnly)) return out;
    // A line that starts 12:"Name"#"Abbr." maps Abbr. to 12; whatever follows the second quoted
    // part is ignored.
    const QRegularExpression re(QStringLiteral("^(\\d+):\"[^\"]*\"#\"([^\"]*)\""));
    while (!f.atEnd()) {
        const auto m = re.match(QString::fromUtf8(f.readLine()));
        if (m.hasMatch()) out[m.captured(2)] = m.captured(1).toInt();
    }
    return out;
}

TEST(SynMMCommand, KentDeEqualsAScanOfTheRubricRemedyRows) {
    if (kKent.isEmpty()) GTEST_SKIP() << "kent-de not found";
    QTemporaryDir dir;
    ASSERT_EQ(galvtest::galvtool({"import-text-repertory", kKent, dir.path()}).code, 0);
    const std::map<int, TScanRubric> scan = ScanRemSym();
    const std::map<QString, int> remedies = ScanRemedies();
    ASSERT_FALSE(scan.empty());

    // keep sees the grades of the shown columns only, but the count covers all remedies of the
    // rubric, also those outside the columns.
    struct Case {
        QStringList options;
        // Which scanned rubrics stay, from their grades in column order and their remedy count.
        std::function<bool(const std::vector<int>&, size_t)> keep;
    };
    // Needs at least one grade, since the maximum of an empty list cannot be read; the header
    // check below makes sure of five columns.
    const auto best = [](const std::vector<int>& g) { return *std::max_element(g.begin(), g.end()); };
    // Counts the columns whose remedy the rubric does not have.
    const auto zeros = [](const std::vector<int>& g) { return std::count(g.begin(), g.end(), 0); };
    const std::vector<Case> cases = {
        {{}, [](const std::vector<int>&, size_t) { return true; }},
        {{"--same"}, [&](const std::vector<int>& g, size_t) { return zeros(g) == 0; }},
        {{"--diff"}, [&](const std::vector<int>& g, size_t) { return zeros(g) > 0; }},
        {{"--unique", "3"}, [](const std::vector<int>&, size_t n) { return n <= 3; }},
        {{"--min-grade", "3"}, [&](const std::vector<int>& g, size_t) { return best(g) >= 3; }},
        {{"--min-grade", "2", "--same"}, [&](const std::vector<int>& g, size_t) { return best(g) >= 2 && zeros(g) == 0; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options.join(' ').toStdString());
        const galvtest::ToolRun run = galvtest::galvtool(
            QStringList{"synmm", dir.path(), "1000", "Sulph.", "Puls.", "Lyc.", "Calc.", "Nux-v."} + c.options);
        ASSERT_EQ(run.code, 0) << run.err.toStdString();
        const QStringList lines = run.Lines();
        ASSERT_GE(lines.size(), 2);
        const QStringList header = lines.front().split('\t');
        // "Rubrika" and the five remedies.
        ASSERT_EQ(header.size(), 6);
        EXPECT_EQ(header[0], QString::fromUtf8("Rubrika"));
        std::vector<int> columns;
        // The columns are taken from the header and not from the arguments, because the tool puts
        // them in its own order and the digits follow that order.
        for (int i = 1; i < header.size(); ++i) {
            // Guards the at() below, which throws for an abbreviation kent_rem does not have.
            ASSERT_TRUE(remedies.count(header[i])) << header[i].toStdString();
            columns.push_back(remedies.at(header[i]));
        }

        std::map<int, QString> expected;
        for (const auto& [symId, rubric] : scan) {
            std::vector<int> g;
            for (int rem : columns) g.push_back(rubric.grades.count(rem) ? rubric.grades.at(rem) : 0);
            // A rubric with none of the five remedies is never listed, though --diff or --unique
            // alone would let it through. With grades 3,0,1,0,2 the best is 3 and two are zero:
            // --diff and --min-grade 3 keep the rubric, --same drops it, and its digits are
            // "30102".
            if (best(g) == 0 || !c.keep(g, rubric.grades.size())) continue;
            QString digits;
            for (int v : g) digits += QString::number(v).left(1);
            expected[symId] = digits;
        }
        std::map<int, QString> got;
        // Skips the header in front and the count line at the end.
        for (int i = 1; i + 1 < lines.size(); ++i) {
            const QStringList f = lines[i].split('\t');
            ASSERT_GE(f.size(), 3);
            got[f[0].toInt()] = f[1];
        }
        // Comparing maps finds missing rubrics, extra ones and wrong digits, but does not look at
        // the order of the rows.
        EXPECT_EQ(got, expected);
        EXPECT_EQ(lines.back(), QString::fromUtf8("%1 rubrík").arg(expected.size()));
    }
}

TEST(SynMMCommand, UnknownRemedyAndBadSwitchesFail) {
    if (kKent.isEmpty()) GTEST_SKIP() << "kent-de not found";
    QTemporaryDir dir;
    ASSERT_EQ(galvtest::galvtool({"import-text-repertory", kKent, dir.path()}).code, 0);
    // An unknown remedy, by abbreviation or by number, fails with 1; switches that contradict each
    // other or are out of range give 2.
    EXPECT_EQ(galvtest::galvtool({"synmm", dir.path(), "1000", "Sulph.", "No-such."}).code, 1);
    EXPECT_EQ(galvtest::galvtool({"synmm", dir.path(), "1000", "99999"}).code, 1);
    EXPECT_EQ(galvtest::galvtool({"synmm", dir.path(), "1000", "Sulph.", "--same", "--diff"}).code, 2);
    EXPECT_EQ(galvtest::galvtool({"synmm", dir.path(), "1000", "Sulph.", "--min-grade", "5"}).code, 2);
    // Abbreviations ignore case; the column order is the remedy list's, not the arguments'.
    const galvtest::ToolRun a = galvtest::galvtool({"synmm", dir.path(), "1000", "sulph.", "Calc."});
    const galvtest::ToolRun b = galvtest::galvtool({"synmm", dir.path(), "1000", "Calc.", "Sulph."});
    ASSERT_EQ(a.code, 0);
    EXPECT_EQ(a.out, b.out);
    // The header shows the remedy list's spelling, "Sulph.", although the first call gave it in
    // lower case.
    EXPECT_EQ(a.Lines().front(), QString::fromUtf8("Rubrika\tCalc.\tSulph."));
}

// On the demo every filter shows something for three polychrests.
TEST(SynMMCommand, EveryFilterShowsRubricsOnTheDemo) {
    QTemporaryDir dir;
    ASSERT_EQ(galvtest::galvtool({"make-demo", dir.path()}).code, 0);
    // Each row is one set of switches; the empty one runs without a filter. "tazoba" is written
    // without diacritics and must find something when folded, "ťažoba" when compared exactly.
    const QStringList filters[] = {{},
                                   {"--same"},
                                   {"--diff"},
                                   {"--unique", "1"},
                                   {"--min-grade", "4"},
                                   {"--same", "--min-grade", "4"},
                                   {"--keywords", QString::fromUtf8("tazoba")},
                                   {"--keywords", QString::fromUtf8("ťažoba"), "--exact-diacritics"},
                                   {"--keywords", QString::fromUtf8("-bolesť Žalúdok")},
                                   {"--keywords", "HLAVA"}};
    for (const QStringList& f : filters) {
        SCOPED_TRACE(f.join(' ').toStdString());
        const galvtest::ToolRun run =
            galvtest::galvtool(QStringList{"synmm", dir.path(), "1000", "Acon.", "Bell.", "Bry."} + f);
        ASSERT_EQ(run.code, 0) << run.err.toStdString();
        // Three lines are the header, the count and at least one rubric.
        EXPECT_GE(run.Lines().size(), 3) << run.out.toStdString();
    }
    // Rubrics all three share at each grade.
    const QStringList same =
        galvtest::galvtool({"synmm", dir.path(), "1000", "Acon.", "Bell.", "Bry.", "--same"}).Lines();
    // The tabs on both sides make the digits a whole field, so "\t222\t" is a rubric in which all
    // three remedies have grade 2.
    for (const char* grades : {"\t111\t", "\t222\t", "\t333\t", "\t444\t"})
        EXPECT_TRUE(same.join('\n').contains(QString::fromLatin1(grades))) << grades;
}

}  // namespace
