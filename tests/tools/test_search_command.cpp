// galvtool search on kent-de: everyday German words find exactly the rubrics whose text holds them,
// the ones a reader finds in kent_sym; and on the demo folder the synonyms and switches reach the search.
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "tool_run.h"
#include "kent_data.h"

#include <algorithm>
#include <set>

using namespace std::string_literals;

namespace {

struct TRun {
    int exitCode = -1;
    QStringList lines;
};

TRun runTool(const QStringList& args) {
    const galvtest::ToolRun run = galvtest::galvtool(args);
    return {run.code, run.Lines()};
}

const QString kKentFolder = galvtest::KentDeFolder();

// Line numbers (the imported rubric ids) of kent_sym whose lower-cased text holds every word.
std::set<int> linesWithAll(const QStringList& words) {
    std::set<int> out;
    QFile f(kKentFolder + "/kent_sym");
    if (!f.open(QIODevice::ReadOnly)) return out;
    int line = 0;
    while (!f.atEnd()) {
        ++line;
        const QString text = QString::fromUtf8(f.readLine()).section(':', 1).toLower();
        bool all = true;
        for (const QString& w : words) all = all && text.contains(w);
        if (all) out.insert(line);
    }
    return out;
}

// Line numbers whose text has a word (cut at blank " ( ) , - ;) beginning with prefix.
std::set<int> linesWithWordStart(const QString& prefix) {
    std::set<int> out;
    QFile f(kKentFolder + "/kent_sym");
    if (!f.open(QIODevice::ReadOnly)) return out;
    int line = 0;
    const QRegularExpression separators(QStringLiteral("[ \"(),;-]"));
    while (!f.atEnd()) {
        ++line;
        QString text = QString::fromUtf8(f.readLine()).section(':', 1).trimmed().toLower();
        text = text.mid(1, text.size() - 2);  // the quotes
        for (const QString& w : text.split(separators, Qt::SkipEmptyParts))
            if (w.startsWith(prefix)) {
                out.insert(line);
                break;
            }
    }
    return out;
}

std::set<int> ids(const TRun& r) {
    std::set<int> out;
    for (int i = 0; i + 1 < r.lines.size(); ++i) out.insert(r.lines[i].section('\t', 0, 0).toInt());
    return out;
}

}  // namespace

TEST(SearchCommand, KentDeEverydayWords) {
    if (kKentFolder.isEmpty()) GTEST_SKIP() << "kent-de not found";
    QTemporaryDir dir;
    ASSERT_EQ(runTool({"import-text-repertory", kKentFolder, dir.path()}).exitCode, 0);
    struct Case {
        QString query;
        QStringList words;  // what a reader looks for
        bool exact = false;  // diacritics compared exactly
    } cases[] = {
        {"kopfschmerz", {"kopfschmerz"}},
        {"husten trocken", {"husten", "trocken"}},
        {QString::fromUtf8("übelkeit"), {QString::fromUtf8("übelkeit")}},
        {"zahnschmerz nachts", {"zahnschmerz", "nachts"}},
        {QString::fromUtf8("Schwindel, beim Bücken"), {"schwindel", "beim", QString::fromUtf8("bücken")}},
        // Words ending in ß also find the longer words they begin: Schweißausbruch, Fußsohle.
        {QString::fromUtf8("schweiß nachts"), {QString::fromUtf8("schweiß"), "nachts"}, true},
        {QString::fromUtf8("fuß kalt"), {QString::fromUtf8("fuß"), "kalt"}, true},
        {"erbrechen", {"erbrechen"}},
    };
    for (const Case& c : cases) {
        QStringList args{"search", dir.path(), "1000", c.query, "--no-synonyms"};
        if (c.exact) args << "--exact-diacritics";
        const TRun r = runTool(args);
        ASSERT_EQ(r.exitCode, 0);
        const std::set<int> expect = linesWithAll(c.words);
        ASSERT_FALSE(expect.empty());
        EXPECT_EQ(ids(r), expect) << c.query.toStdString();
        EXPECT_EQ(r.lines.last(), QString::fromUtf8("%1 rubrík").arg(expect.size())) << c.query.toStdString();
    }
    // A capital ties the word to the start of a word: "Kopf" finds "kopfschmerz" but not "hinterkopf".
    const TRun anchored = runTool({"search", dir.path(), "1000", "Kopf", "--no-synonyms"});
    EXPECT_EQ(ids(anchored), linesWithWordStart("kopf"));
    EXPECT_LT(ids(anchored).size(), linesWithAll({"kopf"}).size());
    // Exact diacritics: "ubelkeit" only finds anything when folded.
    EXPECT_EQ(runTool({"search", dir.path(), "1000", "ubelkeit", "--no-synonyms"}).lines.size(),
              runTool({"search", dir.path(), "1000", QString::fromUtf8("übelkeit"), "--no-synonyms"}).lines.size());
    EXPECT_EQ(runTool({"search", dir.path(), "1000", "ubelkeit", "--exact-diacritics"}).lines,
              QStringList{QString::fromUtf8("0 rubrík")});
}

TEST(SearchCommand, BadArgumentsAndQueries) {
    QTemporaryDir dir;
    EXPECT_EQ(runTool({"search", dir.path()}).exitCode, 2);
    EXPECT_EQ(runTool({"search", dir.path(), "x", "head"}).exitCode, 2);
    EXPECT_EQ(runTool({"search", dir.path(), "1000", "head", "--case", "9"}).exitCode, 2);
    EXPECT_NE(runTool({"search", dir.path(), "1000", "head"}).exitCode, 0);  // no program folder there
}

TEST(SearchCommand, DemoFolderSynonymsAndSwitches) {
    QTemporaryDir dir;
    ASSERT_EQ(runTool({"make-demo", dir.path()}).exitCode, 0);
    auto search = [&](const QString& query, const QStringList& options) {
        return ids(runTool(QStringList{"search", dir.path(), "1000", query} + options));
    };
    // synonyms.cfg of the folder: úzkosť;strach;obava;nepokoj
    const std::set<int> alone = search(QString::fromUtf8("úzkosť"), {"--no-synonyms"});
    const std::set<int> widened = search(QString::fromUtf8("úzkosť"), {});
    std::set<int> expect = alone;
    for (const char* w : {"strach", "obava", "nepokoj"})
        for (int id : search(QString::fromUtf8(w), {"--no-synonyms"})) expect.insert(id);
    ASSERT_FALSE(alone.empty());
    EXPECT_EQ(widened, expect);
    EXPECT_GT(widened.size(), alone.size());
    // Folded "zavrat" finds "závrat"; exact, it finds nothing.
    EXPECT_EQ(search("zavrat", {"--no-synonyms"}), search(QString::fromUtf8("závrat"), {"--no-synonyms"}));
    EXPECT_TRUE(search("zavrat", {"--no-synonyms", "--exact-diacritics"}).empty());
    // All capitals: the whole word "noci", not "polnoci".
    const std::set<int> whole = search("noci", {"--no-synonyms", "--case", "2"});
    const std::set<int> part = search("noci", {"--no-synonyms"});
    EXPECT_FALSE(whole.empty());
    EXPECT_LT(whole.size(), part.size());
    EXPECT_TRUE(std::includes(part.begin(), part.end(), whole.begin(), whole.end()));
}
