// galvtool evaluate: a case file of the demo folder ranked as the program ranks it.
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "tool_run.h"

#include "demo_folder.h"
#include "kent_data.h"

#include <cstdio>
#include <map>
#include <set>

#include "storage/base/codepage.h"
#include "workspace/core/desktop_workspace.h"
#include "workspace/core/evaluation_workspace.h"
#include "workspace/core/workspace.h"
#include "workspace/evaluation/grids.h"
#include "workspace/repertory/remedies.h"
#include "workspace/repertory/repdb_databases.h"
#include "workspace/repertory/repdb_demo.h"
#include "workspace/repertory/repertory_open.h"

using namespace galv;

namespace {

using galvtest::ToolRun;
using galvtest::galvtool;

// Checks the ranking that galvtool evaluate prints for a case file against one worked out inside
// the test process. SetUp copies the demo folder, opens a workspace on it, puts five rubrics on a
// desktop and saves them as a case; the tool reads that file, while Expected evaluates the desktop
// still in memory and formats it the same way. The two texts must match exactly. The Kent test
// builds its own folder by importing a repertory and judges the order of the remedies instead of
// the whole text.
class EvaluateCommand : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        galvtest::CopyDemoTo(dir.path());
        ASSERT_TRUE(galvtest::OpenWorkspaceAt(ws, dir.path()));
        desktops = std::make_unique<TDesktops>(rep, ws.FGeneralInfo, ws.FCaseFileName, ws.FCaseModified);
        desktops->AppFolder = dir.path();
        // The five rubrics with the most remedies.
        ws.ReadQuery.Open("SELECT SymId, COUNT(*) AS N FROM " + ws.FRepInfo->BridgeTable +
                          " GROUP BY SymId ORDER BY N DESC, SymId LIMIT 5");
        // SymId breaks ties in the count, so the same five rubrics are chosen on each run, in the
        // same order.
        std::vector<int32_t> ids;
        for (; !ws.ReadQuery.Eof(); ws.ReadQuery.Next()) ids.push_back(ws.ReadQuery.AsInteger(0));
        ws.ReadQuery.Close();
        ASSERT_EQ(ids.size(), 5u);
        for (int32_t id : ids) ASSERT_EQ(desktops->AddRubricToDesktop("R" + std::to_string(id), id), TAddRubricResult::Added);
        caseFile = dir.filePath("case.gvc");
        desktops->SaveCaseFile(caseFile, nullptr, false);
    }

    // What the program shows for the current desktop: result rows, an empty line, family rows.
    QString Expected(const TEvalSwitches& sw) {
        // The catalogue, compensation data and family index are locals handed to MakeEvalInputs,
        // two of them by address, so they have to outlive the EvaluateDesktop call.
        const TEvalCatalogue cat = MakeEvalCatalogue(ws);
        const TCompensationData comp = MakeCompensationData(ws);
        TFamilyIndex fam;
        LoadFamilyIndex(ws, fam);
        TEvalDesktop d = ToEvalDesktop(*desktops->CurrentDesktop());
        TEvaluation ev;
        // EXPECT rather than ASSERT, because ASSERT returns without a value and does not compile
        // in a function that returns QString.
        EXPECT_EQ(ev.EvaluateDesktop(d, MakeEvalInputs(ws, cat, &comp, &fam, sw)), TEvalOutcome::Ranked);
        QString text;
        const TGridContent g = ResultGridContent(ev, cat, QStringLiteral("."));
        // Row 0 of the grid is not a result, so printing starts at row 1, and the row index
        // doubles as the printed rank.
        for (int r = 1; r < g.RowCount; ++r)
            text += QStringLiteral("%1\t%2\t%3\t%4\n").arg(r).arg(g.Cell(r, 0).Text, g.Cell(r, 1).Text).arg(g.Cell(r, 2).ProgressValue);
        text += QStringLiteral("\n");
        const TGridContent f = FamilyGridContent(ev.FFamilyScores, QStringLiteral("."));
        // Here the bound is the number of family scores, not the grid's RowCount; three scores
        // give rows 1 to 3.
        for (int r = 1; r <= static_cast<int>(ev.FFamilyScores.size()); ++r)
            text += QStringLiteral("%1\t%2\t%3\t%4\n").arg(r).arg(f.Cell(r, 0).Text, f.Cell(r, 1).Text).arg(f.Cell(r, 2).ProgressValue);
        return text;
    }

    QTemporaryDir dir;
    TWorkspace ws;
    // Initialised with ws, so it has to be declared after it; desktops in turn uses rep and is
    // destroyed before both.
    TWorkspaceDesktopRepertory rep{ws};
    std::unique_ptr<TDesktops> desktops;
    QString caseFile;
};

TEST_F(EvaluateCommand, PrintsTheRankingAndTheFamilies) {
    struct Case {
        QStringList options;
        TEvalSwitches sw;
    };
    TEvalSwitches equal;
    equal.UseGradeWeights = false;
    TEvalSwitches noPoly;
    noPoly.FilterPolychrests = true;
    TEvalSwitches comp;
    comp.Compensated = true;
    // Pairs the command line options with the switches that must give the same ranking; the first
    // case checks the defaults on both sides.
    const Case cases[] = {{{}, {}},
                          {{"--equal-weights"}, equal},
                          {{"--no-polychrests"}, noPoly},
                          {{"--compensated", "--desktop", "0"}, comp}};
    for (const Case& c : cases) {
        const ToolRun r = galvtool(QStringList{"evaluate", dir.path(), "1000", caseFile} + c.options);
        ASSERT_EQ(r.code, 0) << r.err.toStdString();
        const QString expected = Expected(c.sw);
        EXPECT_EQ(r.out, expected) << c.options.join(' ').toStdString();
        EXPECT_TRUE(r.out.startsWith(QStringLiteral("1\t"))) << r.out.left(200).toStdString();
        // The last field of the first row is its progress value, so the top remedy has to stand at
        // 100.
        EXPECT_TRUE(r.out.section('\n', 0, 0).endsWith(QStringLiteral("\t100")));
    }
}

TEST_F(EvaluateCommand, ACaseReadWithDecodingErrorsIsRankedUncompensatedAfterTheWarning) {
    QFile f(caseFile);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray whole = f.readAll();
    f.close();
    QByteArray unknownRemedy = whole;
    // The searched text is 6 characters long, so adding 6 lands on the first character of the
    // value; a length of 0 inserts "Zz" there and overwrites nothing.
    unknownRemedy.replace(unknownRemedy.indexOf(" RSN=\"") + 6, 0, "Zz");  // an abbreviation no catalogue has
    // Read from the inside out: each search starts one byte after the previous hit, so the
    // outermost finds the third "<S ". The file is cut 20 bytes after the start of that one.
    const QByteArray cutOff = whole.left(whole.indexOf("<S ", whole.indexOf("<S ", whole.indexOf("<S ") + 1) + 1) + 20);
    const QString warning = QStringLiteral("Pri dekódovaní formátu nastali chyby. Niektoré lieky môžu v rubrikách chýbať.");
    for (const auto& [what, bytes] : {std::pair{"unknown remedy", unknownRemedy}, std::pair{"cut off", cutOff}}) {
        SCOPED_TRACE(what);
        const QString damaged = dir.filePath("damaged.gvc");
        QFile out(damaged);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(bytes);
        out.close();
        // What the window ranks after reading it: the damaged case, with the compensation button raised.
        desktops->LoadCaseFile(damaged, nullptr, false, false);
        const TEvalSwitches uncompensated;
        TEvalSwitches compensated;
        compensated.Compensated = true;
        // Expected evaluates the current desktop, so it has to run after LoadCaseFile has read the
        // damaged file.
        const QString expected = Expected(uncompensated);
        // Without a difference between the two rankings, the loop below could not tell whether the
        // tool ignored --compensated.
        ASSERT_NE(expected, Expected(compensated)) << "the demo case ranks differently with compensation";
        for (const QStringList& options : {QStringList{}, QStringList{"--compensated"}}) {
            const ToolRun r = galvtool(QStringList{"evaluate", dir.path(), "1000", damaged} + options);
            // Decoding errors do not fail the command: the warning goes to the error stream, and
            // the ranking still arrives alone on standard output.
            EXPECT_EQ(r.code, 0) << r.err.toStdString();
            EXPECT_TRUE(r.err.contains(warning)) << r.err.toStdString();
            EXPECT_EQ(r.out, expected) << options.join(' ').toStdString();
        }
    }
}

TEST_F(EvaluateCommand, BadArguments) {
    // Wrong usage ends with code 2: a missing case file argument, a repertory id that is no
    // number, a desktop the case does not have, and an unknown option.
    EXPECT_EQ(galvtool({"evaluate", dir.path(), "1000"}).code, 2);
    EXPECT_EQ(galvtool({"evaluate", dir.path(), "x", caseFile}).code, 2);
    EXPECT_EQ(galvtool({"evaluate", dir.path(), "1000", caseFile, "--desktop", "7"}).code, 2);
    EXPECT_EQ(galvtool({"evaluate", dir.path(), "1000", caseFile, "--bogus"}).code, 2);
    // The arguments are well formed here and the file is absent, so the test asks just for failure
    // and not for a particular code.
    EXPECT_NE(galvtool({"evaluate", dir.path(), "1000", dir.filePath("missing.gvc")}).code, 0);
}

// A case of twelve real rubrics of kent-de (a patient who weeps and is better for consolation,
// chilly in mind but worse in a warm room, thirstless, averse to fat food, scanty menses): the
// ranking has to look right to a homeopath, with Pulsatilla on top and the great remedies near it.
TEST(EvaluateKentDe, TwelveRubricsRankAsAHomeopathExpects) {
    // The Kent data is optional: an empty folder name skips the test instead of failing it.
    const QString kent = galvtest::KentDeFolder();
    if (kent.isEmpty()) GTEST_SKIP() << "kent-de data not found";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const ToolRun imported = galvtool({"import-text-repertory", kent, dir.path()});
    ASSERT_EQ(imported.code, 0) << imported.err.toStdString();

    // Rubric ids are the line numbers of kent_sym.
    const QStringList texts = {
        QString::fromUtf8("Gemüt, Trost, besser"),
        QString::fromUtf8("Gemüt, Stimmung, veränderlich"),
        QString::fromUtf8("Gemüt, Traurigkeit"),
        QString::fromUtf8("Gemüt, Weinen, draußen, besser"),
        QString::fromUtf8("Allgemeines, Wärme, Zimmer, schlechter"),
        QString::fromUtf8("Allgemeines, Luft, frische, besser"),
        QString::fromUtf8("Allgemeines, Luft, frischer, Verlangen nach"),
        QString::fromUtf8("Allgemeines, Bewegung, besser"),
        QString::fromUtf8("Magen, durstlos"),
        QString::fromUtf8("Magen, Abneigung, fette und schwere Speisen"),
        QString::fromUtf8("Magen, Übelkeit"),
        QString::fromUtf8("Geschlechtsorgane weiblich, Menses, spärlich"),
    };
    std::map<QString, int> idOf;
    {
        QFile f(kent + "/kent_sym");
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        int line = 0;
        while (!f.atEnd()) {
            // Counted before the line is looked at, so the first line has id 1 and lines that
            // match no text still advance the number.
            ++line;
            // Takes everything after the first colon, so later colons stay in the text; trimmed()
            // drops the line end, and the next step cuts one enclosing character from either side.
            QString text = QString::fromUtf8(f.readLine()).section(':', 1).trimmed();
            text = text.mid(1, text.size() - 2);
            // When a text occurs more than once, the first line keeps the id.
            if (texts.contains(text) && !idOf.count(text)) idOf[text] = line;
        }
    }
    // Fewer than twelve entries means a text was not found. Going on would let idOf[t] below
    // insert 0 and add a rubric under a false id.
    ASSERT_EQ(idOf.size(), static_cast<size_t>(texts.size()));

    TWorkspace ws;
    ASSERT_TRUE(galvtest::OpenWorkspaceAt(ws, dir.path()));
    TWorkspaceDesktopRepertory rep(ws);
    TDesktops desktops(rep, ws.FGeneralInfo, ws.FCaseFileName, ws.FCaseModified);
    desktops.AppFolder = dir.path();
    for (const QString& t : texts)
        ASSERT_EQ(desktops.AddRubricToDesktop(cp1250::fromUnicode(t), idOf[t]), TAddRubricResult::Added) << t.toStdString();
    const QString caseFile = dir.filePath("kent.gvc");
    desktops.SaveCaseFile(caseFile, nullptr, false);

    // Runs the tool on the saved case and returns the remedy abbreviations in ranked order. The
    // first empty line ends the remedy rows, so the family rows after it are left out; a row
    // splits at tabs into rank, abbreviation and further fields, and field 1 is kept.
    auto ranking = [&](const QStringList& options) {
        const ToolRun r = galvtool(QStringList{"evaluate", dir.path(), "1000", caseFile} + options);
        EXPECT_EQ(r.code, 0) << r.err.toStdString();
        QStringList abbrevs;
        for (const QString& line : r.out.section(QStringLiteral("\n\n"), 0, 0).split('\n', Qt::SkipEmptyParts))
            abbrevs << line.section('\t', 1, 1);
        return abbrevs;
    };
    // The great remedies of such a picture; most of them belong in the first ten.
    const std::set<QString> great = {"Puls.", "Sulph.", "Lyc.", "Sep.", "Nat-m.", "Phos.", "Calc.", "Ars.",
                                     "Nux-v.", "Ign.", "Kali-c.", "Graph.", "Caust.", "Sil.", "Bry.", "Carb-v.",
                                     "Nat-c.", "Nat-s.", "Plat."};
    for (const QStringList& options : {QStringList{}, QStringList{"--compensated"}, QStringList{"--equal-weights"}}) {
        const QStringList r = ranking(options);
        // Guards front() and the loop over r[0] to r[9] below, which would read past the end of a
        // shorter list.
        ASSERT_GE(r.size(), 10) << options.join(' ').toStdString();
        EXPECT_EQ(r.front(), QStringLiteral("Puls.")) << options.join(' ').toStdString() << ": "
                                                      << r.mid(0, 10).join(' ').toStdString();
        int inTopTen = 0;
        // count() on a set is 0 or 1, so the sum is the number of great remedies in the first ten;
        // six are enough, which leaves room for four others.
        for (int i = 0; i < 10; ++i) inTopTen += great.count(r[i]) ? 1 : 0;
        EXPECT_GE(inTopTen, 6) << options.join(' ').toStdString() << ": " << r.mid(0, 10).join(' ').toStdString();
        // Prints up to fifteen remedies for reading by eye when the variable is set; the outcome
        // of the test does not depend on it.
        if (qEnvironmentVariableIsSet("GALV_SHOW_RANKING"))
            std::printf("%s: %s\n", options.join(' ').toUtf8().constData(), r.mid(0, 15).join(' ').toUtf8().constData());
    }
}

}  // namespace
