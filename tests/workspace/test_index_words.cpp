// The five word-index files: byte layouts written by the builder, decoding, the readers over the
// loaded images, and damaged files.
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include "index_test_util.h"
#include "workspace/repertory/index_chars.h"
#include "workspace/repertory/index_words.h"
#include "workspace/repertory/searchdata.h"

using namespace galv;
using namespace galv::indextest;

namespace {

// The fixture writes the word-index files for repertory 1000 into a temporary folder with build()
// and reads them back as one TRepSearchData with load(). Most tests compare raw bytes after the
// first step or query the object after the second; the tests for damage overwrite a file in
// between.
class WordIndexTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    TIndexFileNames names = MakeIndexFileNames(dir.path(), 1000);

    // Without ids the texts become rubrics 1, 2, 3 and so on. A caller that passes ids gives one
    // per text, in the same order; they may have gaps.
    void build(const std::vector<std::string>& texts, std::vector<int32_t> ids = {}) {
        if (ids.empty())
            for (size_t i = 0; i < texts.size(); ++i) ids.push_back(static_cast<int32_t>(i + 1));
        BuildWordIndexFiles(ids, texts, names);
    }
    std::unique_ptr<TRepSearchData> load() {
        std::unique_ptr<TRepSearchData> d;
        // Starting from -1, a value no loaded index has, shows up a loader that fails to set the
        // number.
        int32_t maxSymId = -1;
        LoadSearchIndex(d, names, maxSymId);
        EXPECT_EQ(maxSymId, d->MaxSymId);
        return d;
    }
};

TEST_F(WordIndexTest, FileNamesFollowTheRepertoryId) {
    EXPECT_EQ(names.WordList, dir.path() + "/ht_wrd_1000.idx");
    EXPECT_EQ(names.SymptomsIndex, dir.path() + "/ht_sympi_1000.idx");
    EXPECT_EQ(names.SynMM, dir.path() + "/ht_synmm_1000.idx");
    // A folder that already ends in a slash does not get a second one.
    EXPECT_EQ(IndexFileName(dir.path() + "/", "rcnt", 7), dir.path() + "/ht_rcnt_7.idx");
}

TEST_F(WordIndexTest, ByteLayoutOfTheFiveFiles) {
    build({"Head, pain (morning)", "head-PAIN; night", cp("hlava hlavá")});
    // Words are in lower case and numbered by first appearance, so "head-PAIN" adds none. "hlava"
    // and "hlavá" are different words here, though the folded list shows them alike.
    EXPECT_EQ(readBytes(names.WordList), " head pain morning night hlava " + cp("hlavá") + " ");
    EXPECT_EQ(readBytes(names.PlainWordList), " head pain morning night hlava hlava ");
    // A word's offset is that of the blank in front of it: " head" takes five bytes, so "pain"
    // starts at 5. Folding replaces one byte by one byte, so the same offsets serve both word
    // lists.
    EXPECT_EQ(readBytes(names.WordIndex), le32({0, 5, 10, 18, 24, 30}));
    // Each word becomes a bar and three base-62 digits, separators stay and blanks vanish. The
    // texts follow one another without a mark between them, so their limits are known from the
    // rubric index alone.
    EXPECT_EQ(readBytes(names.SymptomsList), "|000,|001(|002)|000-|001;|003|004|005");
    // Rows are triples of text offset, rubric id and phrase id. The first text is three references
    // of four bytes plus three separators, 15 bytes, and the second adds 14 to give 29.
    EXPECT_EQ(readBytes(names.SymptomsIndex), le32({0, 1, 1, 15, 2, 1, 29, 3, 1}));
}

TEST_F(WordIndexTest, SeparatorsRepeatedWordsAndSpecialBytes) {
    struct Case {
        const char* text;
        const char* wrd;
        const char* symp;
    } cases[] = {
        // Two separators in a row: both written, no empty word.
        {"a, (b)", " a b ", "|000,(|001)"},
        // A word twice in one text gets one number.
        {"pain, pain", " pain ", "|000,|000"},
        // Digits, stops, colons, slashes and apostrophes are word bytes.
        {"3.5 a/b:c don't", " 3.5 a/b:c don't ", "|000|001|002"},
        // In the list form an underscore is an ordinary word byte and no marker is replaced.
        {"CHRK_SYMPTOME x_y", " chrk_symptome x_y ", "|000|001"},
        // Double quotes and semicolons are separators kept in the text; blanks are dropped.
        {"\"a\"  ;b", " a b ", "\"|000\";|001"},
        // A vertical bar never becomes a word byte: it would read back as a word number.
        {"a|b", " a b ", "|000|001"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        build({c.text});
        EXPECT_EQ(readBytes(names.WordList), c.wrd);
        EXPECT_EQ(readBytes(names.SymptomsList), c.symp);
    }
}

TEST_F(WordIndexTest, EmptyBuild) {
    build({});
    // Even with no words the lists hold the one blank that otherwise closes the last word.
    EXPECT_EQ(readBytes(names.WordList), " ");
    EXPECT_EQ(readBytes(names.PlainWordList), " ");
    EXPECT_EQ(readBytes(names.WordIndex), "");
    EXPECT_EQ(readBytes(names.SymptomsList), "");
    EXPECT_EQ(readBytes(names.SymptomsIndex), "");
    auto d = load();
    EXPECT_EQ(d->WordCount, 0);
    EXPECT_EQ(d->RowCount, 0);
    EXPECT_EQ(d->MaxSymId, 0);
    EXPECT_EQ(d->FindWordByOffset(0), -1);
    EXPECT_EQ(d->FindSymptomEntryByOffset(0), -1);
    EXPECT_EQ(d->GetRubricText(1), "");
}

TEST_F(WordIndexTest, WordNumbersBeyondSixtyTwoUseThreeDigits) {
    std::string text;
    for (int i = 0; i < 63; ++i) text += "w" + std::to_string(i) + " ";
    build({text});
    const std::string symp = readBytes(names.SymptomsList);
    // All blanks are dropped, so the image is 63 references of four bytes and word n is found at 4
    // * n.
    ASSERT_EQ(symp.size(), 63u * 4);
    EXPECT_EQ(symp.substr(61 * 4, 4), "|00z");
    EXPECT_EQ(symp.substr(62 * 4, 4), "|010");
    auto d = load();
    EXPECT_EQ(d->GetIndexWord(62), "w62");
    // The decoder puts the blanks back and capitalises the first letter. The substr call drops the
    // leading "w0 " and the trailing blank, four characters in all.
    EXPECT_EQ(d->DecodeSymptomText(0), "W0 " + text.substr(3, text.size() - 4));
}

TEST_F(WordIndexTest, DecodingGivesBackTheTexts) {
    const std::vector<std::string> texts = {
        "Head, pain (morning)",
        "(left) side",         // a leading parenthesis gets a blank in front
        "Mind, fear-of death",  // no blank after a hyphen
        cp("Žalúdok, bolesť; ráno"),
        "x",
    };
    // The gaps in the ids keep row numbers and rubric ids apart: DecodeSymptomText takes a row
    // from 0 to 4, GetRubricText a rubric id.
    build(texts, {3, 5, 9, 10, 12});
    auto d = load();
    const std::vector<std::string> expected = {"Head, pain (morning)", " (left) side", "Mind, fear-of death",
                                               cp("Žalúdok, bolesť; ráno"), "X"};
    for (size_t i = 0; i < texts.size(); ++i) EXPECT_EQ(d->DecodeSymptomText(static_cast<int32_t>(i)), expected[i]);
    EXPECT_EQ(d->MaxSymId, 12);
    EXPECT_EQ(d->GetRubricText(10), cp("Žalúdok, bolesť; ráno"));
    // The second argument asks for capitals, which must also cover the accented letters of the
    // code page.
    EXPECT_EQ(d->GetRubricText(10, true), cp("ŽALÚDOK, BOLESŤ; RÁNO"));
    EXPECT_EQ(d->GetRubricText(4), "");  // a gap in the ids
    EXPECT_EQ(d->GetRubricText(13), "");
    EXPECT_EQ(d->DecodeSymptomText(5), "");
    EXPECT_EQ(d->DecodeSymptomText(-1), "");
    // The last row's text runs to the end of the image.
    int32_t b = 0, e = 0;
    // A row normally ends where the next one starts; row 4 has no successor, so the size of the
    // image has to stand in.
    ASSERT_TRUE(d->RowTextRange(4, b, e));
    EXPECT_EQ(e, d->SymptomTextSize);
}

TEST_F(WordIndexTest, WordReaders) {
    build({cp("Head ache, hlavá headache")});
    auto d = load();
    ASSERT_EQ(d->WordCount, 4);
    EXPECT_EQ(d->GetIndexWord(2), cp("hlavá"));
    EXPECT_EQ(d->GetIndexWord(2, true), "hlava");
    EXPECT_EQ(d->GetIndexWord(3), "headache");  // the last word ends before the final blank
    EXPECT_EQ(d->GetIndexWord(4), "");
    EXPECT_EQ(d->GetIndexWord(-1), "");
    // " head ache hlavá headache ": offsets 0, 5, 10, 16.
    EXPECT_EQ(d->FindWordByOffset(-1), -1);
    EXPECT_EQ(d->FindWordByOffset(0), 0);
    // An offset anywhere in a word leads to that word: 4 is still inside "head", while 5 is the
    // blank that opens "ache". Offset 25 is the closing blank of the list and counts for the last
    // word.
    EXPECT_EQ(d->FindWordByOffset(4), 0);
    EXPECT_EQ(d->FindWordByOffset(5), 1);
    EXPECT_EQ(d->FindWordByOffset(25), 3);
    // The searchers are bound to the images.
    d->PlainWordSearch.SetPattern(" hlava ");
    EXPECT_EQ(d->PlainWordSearch.FindFirst(), 10);
    d->SymptomSearch.SetPattern("|003");
    // The image is "|000|001,|002|003", so the last reference comes after three references and a
    // comma, at 3 * 4 + 1 = 13.
    EXPECT_EQ(d->SymptomSearch.FindFirst(), 13);
}

// A multi-phrase repertory from the database: rows ordered by rubric and phrase, markers expanded.
TEST_F(WordIndexTest, MultiPhraseRowsFromTheDatabase) {
    TDISQLite3Database db((dir.path() + "/rep.db3").toStdString());
    db.CreateDatabase();
    db.Execute("CREATE TABLE SymptomsSVK (SymId INTEGER, PhraseId INTEGER, SymName TEXT)");
    // The rows are inserted out of order. Sorted by rubric and phrase they become row 0 for rubric
    // 1, rows 1 to 3 for rubric 2, row 4 for rubric 3 and row 5 for rubric 4, which has phrase 2
    // alone.
    const struct {
        int sym, phrase;
        const char* text;
    } rows[] = {
        {2, 2, "bolesť hlavy, ráno"}, {1, 1, "Hlava"},      {2, 1, "Hlava, bolesť"},
        {3, 1, "CHRK_SYMPTOME, x"},   {2, 3, "cefalea"},    {4, 2, "druhá fráza"},
    };
    for (const auto& r : rows)
        db.Execute("INSERT INTO SymptomsSVK VALUES (" + std::to_string(r.sym) + "," + std::to_string(r.phrase) + "," +
                   sqlText(cp(r.text)) + ")");
    TDISqlite3UniDirQuery q(&db);
    const TRubricSource src = TRubricSource::ForRepertory(true);
    EXPECT_EQ(src.WordIndexSql(), "SELECT SymId,PhraseId,SymName FROM SymptomsSVK ORDER BY SymId, PhraseId");
    // A single-phrase table has no phrase column, so the query supplies a constant 1 and both
    // kinds of repertory give the same three columns.
    EXPECT_EQ(TRubricSource::ForRepertory(false).WordIndexSql(), "SELECT SymId,1 AS PhraseId,SymName FROM Symptoms ORDER BY SymId");
    BuildWordIndexFiles(q, src, names);

    auto d = load();
    ASSERT_EQ(d->RowCount, 6);
    EXPECT_EQ(d->Rows[1].SymId, 2);
    EXPECT_EQ(d->Rows[3].PhraseId, 3);
    EXPECT_EQ(d->GetFirstPhraseEntry(2), 1);
    EXPECT_EQ(d->GetFirstPhraseEntry(4), -1);  // rubric 4 has no phrase 1
    // The marker is replaced before the words are taken, so the long form ends up in lower case
    // like other text.
    EXPECT_EQ(d->GetRubricText(3), "Charakteristische symptome, x");
    EXPECT_EQ(d->DecodeSymptomText(2), cp("Bolesť hlavy, ráno"));

    // An offset inside phrase 3 of rubric 2 leads back to the rubric's first row.
    const int32_t inPhrase3 = d->Rows[3].Offset + 1;
    // A hit in any phrase must count for the rubric as a whole, so the search steps back from row
    // 3 to row 1.
    EXPECT_EQ(d->FindSymptomEntryByOffset(inPhrase3), 1);
    EXPECT_EQ(d->FindSymptomEntryByOffset(0), 0);
    EXPECT_EQ(d->FindSymptomEntryByOffset(d->SymptomTextSize), -1);
    TSymptomHit hit;
    ASSERT_TRUE(d->FillSymptomHit(1, hit));
    EXPECT_EQ(hit.SymId, 2);
    EXPECT_EQ(hit.PhraseId, 1);
    EXPECT_EQ(hit.Text, d->SymptomTextImage.data() + d->Rows[1].Offset);
    // Row 4 is the first row of another rubric, so its offset is where rubric 2 ends.
    EXPECT_EQ(hit.Length, d->Rows[4].Offset - d->Rows[1].Offset);  // all three phrases
    ASSERT_TRUE(d->FillSymptomHit(5, hit));                          // the last rubric runs to the end
    EXPECT_EQ(hit.Length, d->SymptomTextSize - d->Rows[5].Offset);
    EXPECT_FALSE(d->FillSymptomHit(6, hit));
}

TEST_F(WordIndexTest, StrayUnderscoreStopsTheBuildAndKeepsTheOldFiles) {
    build({"old text"});
    const std::string before = readBytes(names.SymptomsList);
    TDISQLite3Database db((dir.path() + "/rep.db3").toStdString());
    db.CreateDatabase();
    db.Execute("CREATE TABLE Symptoms (SymId INTEGER, SymName TEXT)");
    db.Execute("INSERT INTO Symptoms VALUES (1, 'fine'), (2, 'bad_text')");
    TDISqlite3UniDirQuery q(&db);
    try {
        // The underscore check belongs to the path that reads from the database; texts passed in
        // directly may contain underscores, as the "x_y" case above shows.
        BuildWordIndexFiles(q, TRubricSource::ForRepertory(false), names);
        FAIL() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Unexpected error ocurred.");
    }
    EXPECT_EQ(readBytes(names.SymptomsList), before);
    EXPECT_EQ(readBytes(names.WordList), " old text ");
    // New content goes through files ending in ".new", and a stopped build must not leave them
    // behind.
    EXPECT_EQ(QDir(dir.path()).entryList({"*.new"}, QDir::Files).size(), 0);
}

TEST_F(WordIndexTest, DamagedFilesGiveAClearErrorAndNoIndex) {
    build({"Head, pain (morning)", "pain, night"});
    // The intact files are kept as raw material. They hold four words at offsets 0, 5, 10 and 18,
    // and two texts, the second one starting at 15.
    const std::string wrd = readBytes(names.WordList), wrdi = readBytes(names.WordIndex),
                      symp = readBytes(names.SymptomsList), sympi = readBytes(names.SymptomsIndex);
    struct Case {
        const char* what;
        QString file;
        std::string bytes;
    } cases[] = {
        {"word offsets cut", names.WordIndex, wrdi.substr(0, wrdi.size() - 1)},
        {"word offset past the list", names.WordIndex, wrdi.substr(0, 12) + le32({400})},
        {"word offset not on a blank", names.WordIndex, le32({0, 6, 10, 18})},
        {"word list cut", names.WordList, wrd.substr(0, wrd.size() - 3)},
        {"folded list of another size", names.PlainWordList, wrd + "x "},
        {"rubric index cut", names.SymptomsIndex, sympi.substr(0, 20)},
        {"text offset past the texts", names.SymptomsIndex, le32({0, 1, 1, 999, 2, 1})},
        {"text offsets going back", names.SymptomsIndex, le32({10, 1, 1, 0, 2, 1})},
        {"rubric id 0", names.SymptomsIndex, le32({0, 0, 1, 15, 2, 1})},
        {"rubric text starting inside a word reference", names.SymptomsIndex, le32({0, 1, 1, 17, 2, 1})},
        {"rows of one rubric apart", names.SymptomsIndex, le32({0, 1, 1, 5, 2, 1, 10, 1, 2})},
        {"huge rubric id", names.SymptomsIndex, le32({0, 1, 1, 15, 0x7FFFFFFF, 1})},
        {"reference cut at the end", names.SymptomsList, symp.substr(0, symp.size() - 2)},
        {"reference to a missing word", names.SymptomsList, "|009" + symp.substr(4)},
        {"reference with a bad digit", names.SymptomsList, "|0!0" + symp.substr(4)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The files are built afresh in every round, because the case before left one of them
        // damaged.
        build({"Head, pain (morning)", "pain, night"});
        writeBytes(c.file, c.bytes);
        std::unique_ptr<TRepSearchData> d;
        int32_t maxSymId = 0;
        try {
            LoadSearchIndex(d, names, maxSymId);
            // ADD_FAILURE notes the failure and goes on, whereas FAIL would return and skip the
            // remaining cases.
            ADD_FAILURE() << "loaded";
        } catch (const EIndexFile& e) {
            // The error must name the very file that was altered, even when the damage shows only
            // in comparison with another file, as with a folded list of the wrong size.
            EXPECT_EQ(e.FileName(), c.file);
            EXPECT_TRUE(e.Message().contains(QDir::toNativeSeparators(c.file))) << e.what();
        }
        // A refused load leaves the caller's pointer empty, not holding a half-filled index.
        EXPECT_EQ(d, nullptr);
    }
    // A missing file.
    build({"x"});
    QFile::remove(names.SymptomsList);
    std::unique_ptr<TRepSearchData> d;
    int32_t maxSymId = 0;
    EXPECT_THROW(LoadSearchIndex(d, names, maxSymId), EIndexFile);
}

}  // namespace

namespace {

// Three base-62 digits hold 238,328 word numbers; one word more cannot be written and the build
// stops, leaving the previous files.
TEST_F(WordIndexTest, MoreWordsThanThreeDigitsHoldStopTheBuild) {
    std::string text;
    text.reserve(238329 * 7);
    // These are 62^3 distinct words numbered 0 to 238327, so the last one uses the highest
    // three-digit number, "zzz".
    for (int i = 0; i < 238328; ++i) text += "w" + std::to_string(i) + " ";
    build({text});
    auto d = load();
    EXPECT_EQ(d->WordCount, 238328);
    EXPECT_EQ(readBytes(names.SymptomsList).substr(238327 * 4, 4), "|zzz");
    EXPECT_EQ(d->GetIndexWord(238327), "w238327");

    const std::string before = readBytes(names.WordIndex);
    try {
        // The hyphen is a separator, so this adds the two new words "one" and "more"; the first of
        // them already needs number 238328.
        build({text + " one-more"});
        FAIL() << "no exception";
    } catch (const EIndexFile& e) {
        // The message has to state the limit, so that the user learns why the build stopped.
        EXPECT_TRUE(e.Message().contains("238328")) << e.what();
    }
    EXPECT_EQ(readBytes(names.WordIndex), before);
}

}  // namespace
