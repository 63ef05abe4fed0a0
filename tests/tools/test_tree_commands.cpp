// galvtool tree, tree-find, rubric and relations: kent-de's rubrics found in its tree along their own
// text, and the demo folder's tree, rubric details and remedy relations as the program shows them.
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "kent_data.h"
#include "loose_text.h"
#include "tool_run.h"

using galvtest::galvtool;
using galvtest::Loose;

namespace {

QStringList Fields(const QString& line) { return line.split(QLatin1Char('\t')); }

}  // namespace

TEST(TreeCommands, KentDeRubricsAreFoundAlongTheirText) {
    const QString kent = galvtest::KentDeFolder();
    if (kent.isEmpty()) GTEST_SKIP() << "kent-de not found";
    QTemporaryDir dir;
    ASSERT_EQ(galvtool({"import-text-repertory", kent, dir.path()}).code, 0);

    QStringList args{"tree-find", dir.path(), "1000"};
    for (int symId = 7; symId <= 68742; symId += 23) args << QString::number(symId);
    const galvtest::ToolRun run = galvtool(args);
    EXPECT_EQ(run.code, 0) << run.err.left(500).toStdString();
    const QStringList lines = run.Lines();
    ASSERT_EQ(lines.size(), args.size() - 3);
    int checked = 0;
    for (const QString& line : lines) {
        const QStringList f = Fields(line);
        ASSERT_EQ(f.size(), 4) << line.toStdString();
        EXPECT_EQ(f[1], f[0]) << line.toStdString();
        EXPECT_EQ(Loose(f[3]), Loose(f[2])) << line.toStdString();
        ++checked;
    }
    EXPECT_GT(checked, 2900);

    // The chapter rubric "Kopf" stands at the top of the tree, without a parent.
    QString kopfSymId;
    for (const QString& line : galvtool({"tree", dir.path(), "1000"}).Lines()) {
        const QStringList f = Fields(line);
        if (f.size() == 5 && f[3] == QStringLiteral("Kopf") && f[1] != QStringLiteral("-1")) kopfSymId = f[1];
    }
    ASSERT_FALSE(kopfSymId.isEmpty());
    const galvtest::ToolRun kopf = galvtool({"tree-find", dir.path(), "1000", kopfSymId});
    EXPECT_EQ(kopf.code, 0);
    ASSERT_EQ(kopf.Lines().size(), 1);
    EXPECT_EQ(Fields(kopf.Lines()[0]).value(1), QStringLiteral("Kopf"));
}

TEST(TreeCommands, DemoTreeRubricAndRelations) {
    QTemporaryDir dir;
    ASSERT_EQ(galvtool({"make-demo", dir.path()}).code, 0);

    // The top level: headings with their level and an empty remedies field, in collation order.
    const QStringList top = galvtool({"tree", dir.path(), "1000"}).Lines();
    ASSERT_GT(top.size(), 5);
    QString heading;
    for (const QString& line : top) {
        const QStringList f = Fields(line);
        ASSERT_EQ(f.size(), 5) << line.toStdString();
        if (f[1] == QStringLiteral("-1")) {
            EXPECT_EQ(f[2], QStringLiteral("1"));
            EXPECT_TRUE(f[4].isEmpty());
            if (heading.isEmpty()) heading = f[0];
        } else {
            EXPECT_EQ(f[2], QStringLiteral("0"));
            EXPECT_TRUE(f[4].startsWith(QStringLiteral("<FONT COLOR="))) << line.toStdString();
        }
    }
    // A heading's children: rubrics with remedies, the first found again by tree-find.
    const QStringList children = galvtool({"tree", dir.path(), "1000", heading, "--no-grades"}).Lines();
    ASSERT_FALSE(children.isEmpty());
    QString rubric;
    for (const QString& line : children) {
        const QStringList f = Fields(line);
        if (f[1] != QStringLiteral("-1") && rubric.isEmpty()) {
            rubric = f[1];
            EXPECT_FALSE(f[4].contains(QStringLiteral(" (")));
        }
        if (f[1] == QStringLiteral("-1")) { EXPECT_EQ(f[2], QStringLiteral("2")); }
    }
    ASSERT_FALSE(rubric.isEmpty());
    const QStringList path = galvtool({"tree-find", dir.path(), "1000", rubric}).Lines();
    ASSERT_EQ(path.size(), 2);
    EXPECT_EQ(Fields(path[0]).value(0), heading);

    // The rubric's details in their order; the symptom-remedy rows match the count.
    const QStringList details = galvtool({"rubric", dir.path(), "1000", rubric, "--per-line", "3"}).Lines();
    ASSERT_GE(details.size(), 5);
    EXPECT_TRUE(details[0].startsWith(QStringLiteral("text\t")));
    const int count = Fields(details[1]).value(1).toInt();
    EXPECT_EQ(Fields(details[1]).value(0), QStringLiteral("count"));
    EXPECT_EQ(Fields(details[2]).value(0), QStringLiteral("remedies"));
    EXPECT_EQ(details[2].count(QStringLiteral("<br>")), (count - 1) / 3);
    EXPECT_EQ(details.filter(QRegularExpression(QStringLiteral("^symrem\t"))).size(), count);

    // Not in the tree and unknown remedies: the message and exit 1.
    const galvtest::ToolRun missing = galvtool({"tree-find", dir.path(), "1000", "999999"});
    EXPECT_EQ(missing.code, 1);
    EXPECT_TRUE(missing.err.contains(QStringLiteral("Nepodarilo sa nájsť rubriku v strome repertória.")));
    EXPECT_EQ(galvtool({"relations", dir.path(), "Zzz."}).code, 1);
    EXPECT_EQ(galvtool({"relations", dir.path(), "0"}).code, 1);
    const QStringList rel = galvtool({"relations", dir.path(), "Sulph."}).Lines();
    ASSERT_EQ(rel.size(), 6);
    EXPECT_EQ(rel[0], QStringLiteral("0\tSulphur je antidotovaný...\tŽiadne známe lieky"));
    EXPECT_EQ(Fields(rel[3]).value(1), QStringLiteral("Po Sulphur dobre nasleduje..."));

    // The demo's browsing rows: a top rubric with a long note, a heading of remedy-less rubrics, a
    // cross reference without remedies, and remedies with twelve and ten antidotes.
    QString chapter, teeth;
    for (const QString& line : top) {
        const QStringList f = Fields(line);
        if (f[3] == QStringLiteral("Závrat") && f[1] != QStringLiteral("-1")) chapter = f[1];
        if (f[3] == QStringLiteral("Zuby")) teeth = f[0];
    }
    ASSERT_FALSE(chapter.isEmpty());
    ASSERT_FALSE(teeth.isEmpty());
    EXPECT_TRUE(galvtool({"tree", dir.path(), "1000", teeth}).Lines().isEmpty());
    const QStringList chapterDetails = galvtool({"rubric", dir.path(), "1000", chapter}).Lines();
    const QStringList note = chapterDetails.filter(QRegularExpression(QStringLiteral("^note\t")));
    ASSERT_EQ(note.size(), 1);
    EXPECT_EQ(note[0].count(QStringLiteral("\\r\\n")), 1);
    EXPECT_GT(note[0].indexOf(QStringLiteral("\\r\\n")), 5 + 120);
    const QStringList xref = galvtool({"search", dir.path(), "1000", "pozri"}).Lines();
    ASSERT_EQ(xref.size(), 2);
    const QStringList xrefDetails = galvtool({"rubric", dir.path(), "1000", Fields(xref[0]).value(0)}).Lines();
    EXPECT_TRUE(xrefDetails.contains(QStringLiteral("count\t0")));
    EXPECT_EQ(xrefDetails.filter(QRegularExpression(QStringLiteral("^xref\t"))).size(), 3);
    const QString twelve = Fields(galvtool({"relations", dir.path(), "Nux-v."}).Lines().value(0)).value(2);
    EXPECT_EQ(twelve.count(QStringLiteral(", ")), 11);
    EXPECT_EQ(twelve.count(QStringLiteral("<br>")), 1);
    const QString ten = Fields(galvtool({"relations", dir.path(), "Puls."}).Lines().value(0)).value(2);
    EXPECT_EQ(ten.count(QStringLiteral(", ")), 9);
    EXPECT_FALSE(ten.contains(QStringLiteral("<br>")));
}
