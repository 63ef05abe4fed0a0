// The translation tools on a small Slovak repertory: the Czech script, the missing words, the phrase
// statistics and the difference report against hand-written expected files.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "ground/messages/messages.h"
#include "storage/base/codepage.h"
#include "storage/db/sqlitedb.h"
#include "workspace/maintenance/translation.h"

using namespace galv;

namespace {

// One row of SymptomsSVK. A rubric with two phrases takes two entries with the same symId, and its
// English text is stored once, from the entry with phraseId 1.
struct TRubric {
    int symId, phraseId;
    const char* english;  // Symptoms, written for phrase 1
    const char* slovak;
};

// The expected files below are worked out by hand from these rows, so a change here alters several
// of them. Rubric 6 has commas inside parentheses and one at the end; rubric 4 leads to a
// translation with an apostrophe.
const TRubric kRubrics[] = {
    {1, 1, "Head, pressing pain", "Hlava, tlak"},
    {1, 2, "", "hlava - tlak (silný)"},
    {2, 1, "Head, pain, morning", "Hlava, bolesť, ráno"},
    {2, 2, "", "Hlava; tlak"},
    {3, 1, "Stomach, burning, night", "Žalúdok, pálenie, v noci"},
    {4, 1, "Pain, ok", "ok, bolesť"},
    {5, 1, "Head, pain, evening", "Hlava, bolenie, večer"},
    {6, 1, "Stomach, pain, (left, right)", "Žalúdka, bolesť (vľavo, vpravo),"},
};

// Slovak word, Czech word, English context. An empty context fits any rubric; otherwise the
// rubric's English must match, whatever the case. "burn*ing" matches "burning" because * may stand
// for nothing, so rubric 3 gets "pálení" and not "žár".
const char* const kWords[][3] = {
    {"Hlava", "hlava", ""},   {"bolesť", "bolest", ""},      {"tlak", "tlak", "Pressing"}, {"tlak", "nátlak", ""},
    {"pálenie", "pálení", "burn*ing"}, {"pálenie", "žár", ""}, {"ráno", "ráno", ""},         {"v", "v", ""},
    {"noci", "noci", ""},     {"ok", "o'k", ""},
};

// Makes an SQL text literal by doubling the quotes: o'k becomes 'o''k'. The inserts below put
// texts straight into the statement and would break without it.
std::string Q(const std::string& s) {
    std::string out = "'";
    for (char c : s) out += c == '\'' ? std::string("''") : std::string(1, c);
    return out + "'";
}

void MakeRepertory(TDISQLite3Database& db, const QString& file) {
    db.DatabaseName = file.toStdString();
    db.CreateDatabase();
    db.Execute("CREATE TABLE Symptoms (SymId INTEGER PRIMARY KEY, SymName VARCHAR(255))");
    db.Execute("CREATE TABLE SymptomsSVK (SymId INTEGER, PhraseId INTEGER, SymName VARCHAR(255))");
    db.Execute("CREATE TABLE Preklad (WordSVK VARCHAR(50), WordCZE VARCHAR(50), WordENG VARCHAR(50))");
    for (const TRubric& r : kRubrics) {
        // SymId is the primary key of Symptoms, so a second insert for phrase 2 of the same rubric
        // would fail.
        if (r.phraseId == 1)
            db.Execute("INSERT INTO Symptoms VALUES (" + std::to_string(r.symId) + "," + Q(r.english) + ")");
        db.Execute("INSERT INTO SymptomsSVK VALUES (" + std::to_string(r.symId) + "," + std::to_string(r.phraseId) +
                   "," + Q(r.slovak) + ")");
    }
    for (const auto& w : kWords) db.Execute("INSERT INTO Preklad VALUES (" + Q(w[0]) + "," + Q(w[1]) + "," + Q(w[2]) + ")");
}

// A file as UTF-8 text (the tools write code page 1250).
std::string ReadCp1250(const QString& name) {
    // Opened without text mode, so the \r\n line ends stay in and are compared too.
    QFile f(name);
    if (!f.open(QIODevice::ReadOnly)) return "<missing>";
    const QByteArray b = f.readAll();
    return cp1250::toUtf8(std::string(b.constData(), static_cast<size_t>(b.size())));
}

class TranslationTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        MakeRepertory(db, dir.filePath("rep.db3"));
    }
    QTemporaryDir dir;
    // Declared after the folder, so the database object is destroyed before the folder is deleted.
    TDISQLite3Database db;
};

TEST_F(TranslationTest, ScriptAndMissingWordsMatchTheExpectedFiles) {
    const TTranslationFiles f = TranslateSymptoms(db, dir.path());
    EXPECT_EQ(f.Script, dir.path() + "/Translation/symptomscz.sql");
    EXPECT_EQ(f.Missing, dir.path() + "/Temp/missing.txt");
    // Every line of the script, in the order the join returns the phrases.
    std::string script = ReadCp1250(f.Script);
    // A word without a row is left out while its punctuation stays: "Hlava, bolenie, večer"
    // becomes "Hlava, , ". The capital is lost with a missing first word, as in ", pálení". Phrase
    // 2 of rubric 2 gets "nátlak" because "Head, pain, morning" has no "pressing"; rubric 1 has it
    // and gets "tlak".
    const char* expected[] = {
        "INSERT INTO TmpSymptoms VALUES (1,1,'Hlava, tlak')\r\nGO\r\n",
        "INSERT INTO TmpSymptoms VALUES (1,2,'Hlava - tlak ()')\r\nGO\r\n",
        "INSERT INTO TmpSymptoms VALUES (2,1,'Hlava, bolest, ráno')\r\nGO\r\n",
        "INSERT INTO TmpSymptoms VALUES (2,2,'Hlava; nátlak')\r\nGO\r\n",
        "INSERT INTO TmpSymptoms VALUES (3,1,', pálení, v noci')\r\nGO\r\n",
        "INSERT INTO TmpSymptoms VALUES (4,1,'O''k, bolest')\r\nGO\r\n",
        "INSERT INTO TmpSymptoms VALUES (5,1,'Hlava, , ')\r\nGO\r\n",
        "INSERT INTO TmpSymptoms VALUES (6,1,', bolest (, ),')\r\nGO\r\n",
    };
    size_t total = 0;
    for (const char* line : expected) {
        EXPECT_NE(script.find(line), std::string::npos) << line;
        total += std::string(line).size();
    }
    // The expected lines all differ, so once each is found, an equal total length leaves no room
    // for further text.
    EXPECT_EQ(script.size(), total);
    // Lower case and in alphabetical order, with ľ sorted like l: "vľavo" comes before "vpravo",
    // which the byte values of the code page would not give.
    EXPECT_EQ(ReadCp1250(f.Missing), "bolenie\r\nsilný\r\nvečer\r\nvľavo\r\nvpravo\r\nžalúdka\r\nžalúdok\r\n");
    // Each missing word once, as first met.
    EXPECT_EQ(f.MissingWords.size(), 7);
    // A copy, because removeDuplicates changes the list; it returns how many entries it took out.
    QStringList words = f.MissingWords;
    EXPECT_EQ(words.removeDuplicates(), 0);
}

// English and Slovak phrases are paired by position. Rubric 6 splits into three English but two
// Slovak phrases and adds no pair, so "stomach" keeps a single translation and "bolesť" counts
// once for "pain". "pain" has three translations and goes to the second file with counts.
TEST_F(TranslationTest, PhraseStatisticsAndDifferencesMatchTheExpectedFiles) {
    const TPhraseFiles f = SplitTranslationPhrases(db, dir.path());
    EXPECT_EQ(ReadCp1250(f.Single),
              "burning = pálenie\r\nevening = večer\r\nhead = hlava\r\nmorning = ráno\r\nnight = v noci\r\n"
              "ok = bolesť\r\npressing pain = tlak\r\nstomach = žalúdok\r\n");
    EXPECT_EQ(ReadCp1250(f.Multi), "pain = bolenie (1)\r\npain = bolesť (1)\r\npain = ok (1)\r\n");
    const std::string rule(48, '-');
    // Rubrics 2 and 5 share "head, pain" but differ in the Slovak for it, so both full texts are
    // listed. "head" alone is not reported, since it is "hlava" in both.
    EXPECT_EQ(ReadCp1250(f.Diff), rule + "\r\nhead, pain\r\nHlava, bolenie, večer\r\nHlava, bolesť, ráno\r\n" + rule +
                                      "\r\nstomach\r\nŽalúdok, pálenie, v noci\r\nŽalúdka, bolesť (vľavo, vpravo),\r\n");
    EXPECT_EQ(f.Diff, dir.path() + "/Temp8/diff_frags.txt");
}

// A word with no row at all is merely missing; one whose rows all have a context that doesn't fit
// stops the run. "ucho" has only "left" while the rubric says "right". The line of rubric 1 stays
// in the script, and the list of missing words is not written.
TEST_F(TranslationTest, AWordWithoutAFittingRowStopsTheScriptWhereItWas) {
    db.Execute("DELETE FROM SymptomsSVK WHERE SymId<>1 OR PhraseId<>1");
    db.Execute("INSERT INTO Symptoms VALUES (7,'Ear, right')");
    db.Execute("INSERT INTO SymptomsSVK VALUES (7,1,'ucho')");
    db.Execute("INSERT INTO Preklad VALUES ('ucho','ucho','left')");
    try {
        TranslateSymptoms(db, dir.path());
        FAIL() << "no error";
    } catch (const std::exception& e) {
        EXPECT_EQ(QString::fromUtf8(e.what()), QString::fromUtf8("Nieco sa poriadne dosralo."));
    }
    EXPECT_EQ(ReadCp1250(dir.path() + "/Translation/symptomscz.sql"),
              "INSERT INTO TmpSymptoms VALUES (1,1,'Hlava, tlak')\r\nGO\r\n");
    EXPECT_FALSE(QFile::exists(dir.path() + "/Temp/missing.txt"));
}

// A fitting context wins over the empty one wherever its row stands: the third row beats the
// second for "Chest, sharp pain". In "ch?st*pain" the ? takes one letter and the * any run;
// "Chest" alone lacks "pain" and falls back to the empty context.
TEST(WordTranslator, ContextsChooseBetweenRowsOfAWord) {
    TWordTranslator t;
    t.AddRow("tlak", "tlak", "head");
    t.AddRow("tlak", cp1250::fromUtf8("nátlak"), "");
    t.AddRow("tlak", "stisk", "ch?st*pain");
    struct Case {
        const char* english;
        const char* czech;
    } cases[] = {{"Head, pain", "Tlak"}, {"Chest, sharp pain", "Stisk"}, {"Chest", "Nátlak"}, {"", "Nátlak"}};
    for (const Case& c : cases) EXPECT_EQ(t.TranslateText("tlak", c.english), cp1250::fromUtf8(c.czech)) << c.english;
    EXPECT_TRUE(t.MissingWords().empty());
}

// Phrases come out trimmed and in lower case, and an empty one at the very end is dropped: ",,,"
// gives three, not four. An unclosed parenthesis shields the commas after it, while a surplus
// closing one has no effect, so "x), y" still splits.
TEST(SplitTranslationText, CommasOutsideParenthesesEmptyInnerPhrasesStay) {
    struct Case {
        const char* text;
        std::vector<std::string> phrases;
    } cases[] = {
        {"Head, Pain (left, right), ", {"head", "pain (left, right)"}},
        {"a,,b", {"a", "", "b"}},
        {",,,", {"", "", ""}},
        {"", {}},
        {"x (unbalanced, y", {"x (unbalanced, y"}},
        {"x), y", {"x)", "y"}},
    };
    for (const Case& c : cases) EXPECT_EQ(SplitTranslationText(c.text), c.phrases) << c.text;
}

}  // namespace
