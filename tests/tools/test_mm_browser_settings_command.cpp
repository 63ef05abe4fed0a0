// galvtool mm-browser settings, sources, set-sources, label, register, unregister, history, preview,
// toolbar and type on a copy of the demo folder: what they print, their exit codes and what they leave in
// galv.cfg.
#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "made_demo.h"
#include "tool_run.h"

using galvtest::galvtool;

namespace {

class MMBrowserSettingsCommand : public galvtest::MadeDemoSuite {
protected:
    QTemporaryDir copy;
    // Every test changes its own copy of the demo.
    void SetUp() override {
        QDirIterator it(Path(), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString from = it.next();
            const QString to = copy.filePath(QDir(Path()).relativeFilePath(from));
            QDir().mkpath(QFileInfo(to).path());
            ASSERT_TRUE(QFile::copy(from, to)) << to.toStdString();
        }
    }
    QString Dir() const { return copy.path(); }
    galvtest::ToolRun Run(const QStringList& args) { return galvtool(QStringList{"mm-browser"} + args); }
    QStringList Lines(const QStringList& args) {
        const auto r = Run(args);
        EXPECT_EQ(r.code, 0) << args.join(' ').toStdString() << "\n" << r.err.toStdString();
        return r.Lines();
    }
    QByteArray Cfg() const {
        QFile f(copy.filePath("galv.cfg"));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

TEST_F(MMBrowserSettingsCommand, TheDemoAsAUserLeftIt) {
    const QStringList settings = Lines({"settings", Dir()});
    ASSERT_GE(settings.size(), 13);
    EXPECT_EQ(settings[0], "Single Materia Medica number=-1");
    EXPECT_EQ(settings[2], "Search type=1");
    EXPECT_EQ(settings[12], "Page control style=Variable");
    EXPECT_TRUE(settings.contains(QString::fromUtf8("history\t0\tbolesť hlavy")));
    EXPECT_TRUE(settings.contains("rect\t2\t-1\t-1\t-1\t-1\t0"));
    EXPECT_TRUE(settings.contains("pack\t0\tfolder\tPoranenia\t\\MMPacks\\Poranenia\\"));
    const QStringList sources = Lines({"sources", Dir()});
    EXPECT_TRUE(sources.contains(QString::fromUtf8("0\t1\tY\t-1\tLesný\tPeter Lesný: Poranenia")));
    EXPECT_EQ(sources.filter(QRegularExpression("^-1\t3\tN\t")).size(), 1);  // Kováčová switched off
    EXPECT_EQ(sources.filter(QRegularExpression("^-1\t1\tY\t32768\t")).size(), 1);
    EXPECT_EQ(sources.filter(QRegularExpression("^-1\t2\tY\t128\t")).size(), 1);
}

TEST_F(MMBrowserSettingsCommand, ChangesAreSavedAsTheBrowserSavesThem) {
    struct Case {
        QStringList args;
        int code;
        QString out;          // a line the command prints, when not empty
        QStringList then;     // a command run afterwards
        QString thenLine;     // ... and a line it prints
        const char* inCfg;    // a line galv.cfg holds afterwards (code page 1250 is ASCII here)
    };
    const Case cases[] = {
        {{"set-sources", Dir(), "-1:3:Y:255", "-1:1:N"}, 0, "", {"sources", Dir()}, "", "Use materia medicas=YNYY"},
        {{"set-sources", Dir(), "-1:4", "0:1:N", "0:2:N", "-1:1:N", "-1:2:N", "-1:3:N"}, 1, "", {}, "", "Use materia medicas=YYNY"},
        {{"set-sources", Dir(), "-1:99"}, 2, "", {}, "", "Use materia medicas=YYNY"},
        {{"set-sources", Dir(), "-1:1:X"}, 2, "", {}, "", "Use materia medicas=YYNY"},
        {{"label", Dir(), "-1", "2", "Pem; klinika"}, 0, "Pem, klinika", {"sources", Dir()}, "", ""},
        {{"label", Dir(), "-1", "77", "x"}, 2, "", {}, "", ""},
        {{"register", Dir(), "Detska", "\\MMPacks\\Detska\\detska.mmd"}, 0, "1", {"settings", Dir()},
         "pack\t1\tdescriptor\tDetska\t\\MMPacks\\Detska\\detska.mmd", "1=\\MMPacks\\Detska\\detska.mmd"},
        {{"register", Dir(), "Nic", Dir() + "/MMPacks"}, 1, "", {"settings", Dir()}, "", "0=Poranenia"},
        {{"unregister", Dir(), "0"}, 0, "", {"sources", Dir()}, "", ""},
        {{"unregister", Dir(), "1"}, 2, "", {}, "", "0=\\MMPacks\\Poranenia\\"},
        {{"history", Dir(), "hlava", QString::fromUtf8("ÚRAZ")}, 0, QString::fromUtf8("0\tÚRAZ"), {}, "",
         "1=hlava"},
    };
    const QByteArray original = Cfg();
    for (const Case& c : cases) {
        QFile::remove(copy.filePath("galv.cfg"));
        QFile f(copy.filePath("galv.cfg"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(original);
        f.close();
        const auto r = Run(c.args);
        const std::string what = c.args.join(' ').toStdString();
        EXPECT_EQ(r.code, c.code) << what << "\n" << r.err.toStdString();
        if (c.code == 1) { EXPECT_FALSE(r.err.trimmed().isEmpty()) << what; }  // the Slovak message
        if (!c.out.isEmpty()) { EXPECT_TRUE(r.Lines().contains(c.out)) << what << "\n" << r.out.toStdString(); }
        if (!c.then.isEmpty()) {
            const QStringList after = Lines(c.then);
            if (!c.thenLine.isEmpty()) { EXPECT_TRUE(after.contains(c.thenLine)) << what << "\n" << after.join('\n').toStdString(); }
        }
        if (*c.inCfg) { EXPECT_TRUE(Cfg().contains(c.inCfg)) << what << "\n" << Cfg().toStdString(); }
    }
    // The label file holds the label with ',' for ';' (the pack's label changed with it).
    QFile labels(copy.filePath("MM_Labels.txt"));
    ASSERT_TRUE(labels.open(QIODevice::ReadOnly));
    EXPECT_TRUE(labels.readAll().contains("2;Pem, klinika"));
    // A descriptor pack keeps its source settings beside the descriptor, not in another pack's galv.cfg.
    EXPECT_TRUE(QFile::exists(copy.filePath("MMPacks/Detska/detska.cfg")));
}

TEST_F(MMBrowserSettingsCommand, InstallRunsTheHandOverFiles) {
    QFile f(copy.filePath("InstallMM.000"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("Poranenia;\\MMPacks\\Poranenia\\\r\nDetska;\\MMPacks\\Detska\\detska.mmd\r\n");
    f.close();
    const QStringList plain = Lines({"sources", Dir()});
    EXPECT_TRUE(QFile::exists(copy.filePath("InstallMM.000")));  // without --install nothing is handed over
    const QStringList installed = Lines({"sources", Dir(), "--install"});
    EXPECT_EQ(installed.size(), plain.size() + 1);  // the folder pack named again adds no copy
    EXPECT_FALSE(QFile::exists(copy.filePath("InstallMM.000")));
    EXPECT_TRUE(Lines({"settings", Dir()}).contains("pack\t1\tdescriptor\tDetska\t" + Dir() + "/MMPacks/Detska/detska.mmd"));
}

TEST_F(MMBrowserSettingsCommand, PreviewOfAHitRow) {
    const QStringList marked = Lines({"preview", Dir(), "teplo", "1"});
    ASSERT_GE(marked.size(), 2);
    EXPECT_TRUE(marked[0].startsWith("tab\t")) << marked[0].toStdString();
    EXPECT_TRUE(marked.join('\n').contains("teplo"));
    const QStringList full = Lines({"preview", Dir(), "teplo", "1", "--full"});
    EXPECT_EQ(full[0], marked[0]);
    EXPECT_GT(full.join('\n').size(), marked.join('\n').size());
    const QStringList grouped = Lines({"preview", Dir(), "teplo", "1", "--grouped"});
    EXPECT_TRUE(grouped[0].startsWith("tab\t"));
    EXPECT_EQ(Run({"preview", Dir(), "teplo", "99"}).code, 2);
    const auto none = Run({"preview", Dir(), "qqqq", "1"});
    EXPECT_EQ(none.code, 1);
    EXPECT_TRUE(none.err.contains(QString::fromUtf8("Nenašli sa žiadne záznamy."))) << none.err.toStdString();
}

// The toolbar as the demo's settings leave it, then with other switches in galv.cfg; the command only
// looks, so galv.cfg stays as it was.
TEST_F(MMBrowserSettingsCommand, ToolbarShowsTheSettings) {
    const QByteArray before = Cfg();
    const QStringList shown = Lines({"toolbar", Dir()});
    QStringList names;
    for (const QString& l : shown) names << l.section('\t', 0, 0);
    EXPECT_EQ(names, (QStringList{"SearchComboBox", "SearchMMtButton", "MatchesOnAllToolBar", "SameParagraphToolBar",
                                  "SameSentenceToolBar", "ExactMatchButton", "SelectRemediesButton", "GroupByRemediesToolBar",
                                  "SaveResultsButton", "LoadResultsButton", "SynonymButton", "DCButton",
                                  "MMFirstUpperCaseButton", "MMAllUpperCaseButton", "ResultsHideListButton",
                                  "DisplaySingleMMButton", "OptionsButton", "SearchTextButton", "SearchAgainTextButton",
                                  "FoundWordsButton"}));
    // The diacritics button stays hidden until a search has read the packs' word lists.
    for (const char* line : {"MatchesOnAllToolBar\t\t1\t1\tMusí obsahovať všetky slová\t1",
                             "SameSentenceToolBar\t\t1\t1\tVšetky slová musia byť v tej istej vete\t1",
                             "SynonymButton\tS\t1\t1\tSynonymá\t1", "SaveResultsButton\t\t0\t0\tUloženie výsledkov vyhľadávania\t1",
                             "DCButton\tô\t1\t0\t\t0",
                             "MMFirstUpperCaseButton\tTt\t0\t1\tVeľké začiatočné písmeno pri vyhľadávaní\t1"})
        EXPECT_TRUE(shown.contains(QString::fromUtf8(line))) << line;
    EXPECT_EQ(Cfg(), before);

    QByteArray cfg = Cfg();
    cfg.replace("[Search options]\r\n", "[Search options]\r\nSearch type=0\r\nGroup by remedies=1\r\nAll letters uppercase=1\r\n");
    QFile f(copy.filePath("galv.cfg"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(cfg);
    f.close();
    const QStringList changed = Lines({"toolbar", Dir()});
    for (const char* line : {"MatchesOnAllToolBar\t\t0\t1\tMusí obsahovať všetky slová\t1",
                             "SameSentenceToolBar\t\t0\t0\tVšetky slová musia byť v tej istej vete\t1",
                             "GroupByRemediesToolBar\t\t1\t1\tZoskupiť výsledky vyhľadávania podľa liekov\t1",
                             "MMAllUpperCaseButton\tTT\t1\t1\tVeľké všetky písmená pri vyhľadávaní\t1"})
        EXPECT_TRUE(changed.contains(QString::fromUtf8(line))) << line;
    EXPECT_EQ(Run({"toolbar"}).code, 2);
}

// The query box typed into and keys pressed through the window system, as a keyboard does: Enter searches
// once and leaves the list in front without a preview, a second Enter (in the list) previews its row, F5
// opens the remedy picker, and nothing is written to galv.cfg.
TEST_F(MMBrowserSettingsCommand, TypeIntoTheQueryBox) {
    const QByteArray before = Cfg();
    const QStringList searched = Lines({"type", Dir(), "hlava", "Return"});
    ASSERT_GE(searched.size(), 4);
    EXPECT_EQ(searched.front(), QString::fromUtf8("count\t7 záznamov"));
    // The hit list as mm-browser hits prints it (without its query and count lines).
    const QStringList hits = Lines({"hits", Dir(), "hlava"});
    ASSERT_GE(hits.size(), 3);
    EXPECT_EQ(searched.mid(1, hits.size() - 2), hits.mid(1, hits.size() - 2));
    EXPECT_TRUE(searched.contains("row\t2")) << "the first remedy's row";
    EXPECT_TRUE(searched.filter(QRegularExpression("^preview\t")).isEmpty()) << "Enter searched, it opened nothing";
    EXPECT_EQ(searched.back(), "node\tArn.");

    const QStringList previewed = Lines({"type", Dir(), "hlava", "Return", "Return"});
    EXPECT_TRUE(previewed.contains("preview\tArn.")) << previewed.join('|').toStdString();

    const QStringList picked = Lines({"type", Dir(), "teplo ", "F5"});
    ASSERT_FALSE(picked.isEmpty());
    EXPECT_EQ(picked.front(), "picker");
    EXPECT_TRUE(picked.filter(QRegularExpression("^row\t")).isEmpty()) << "F5 searches nothing";

    const QStringList nothing = Lines({"type", Dir(), "qqqq", "Return"});
    ASSERT_FALSE(nothing.isEmpty());
    EXPECT_TRUE(nothing.front().startsWith(QString::fromUtf8("info\tNenašli sa žiadne záznamy."))) << nothing.front().toStdString();
    EXPECT_EQ(Run({"type", Dir(), "x", "NoSuchKey"}).code, 2);
    EXPECT_EQ(Cfg(), before);
}

}  // namespace
