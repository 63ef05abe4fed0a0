// Packs written by the pack writer read back through TDatabase: every kind, plain and compressed,
// every word-number format; the texts byte for byte and each word's blocks as the writer placed them.
// Also how the writer turns inline markup into lines, style records and sentences.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <algorithm>

#include "materia_medica/engine/mmdatabase.h"
#include "materia_medica/engine/packwriter.h"
#include "storage/base/codepage.h"

using namespace galv::mm;

namespace {

// Turns a UTF-8 literal into the Windows-1250 bytes that words and texts of a pack are compared
// in. ParsePackSource, by contrast, takes kSource as plain UTF-8.
std::string cpStr(const char* s) { return galv::cp1250::fromUtf8(s); }

// Four texts chosen to exercise the markup: a tag closed on a later line, @@ for a leading @, <<
// for a literal <, a body starting with #, and an empty line. Source 9 carries 0 in its last
// column, which is what makes it not displayable. The word "strachu" in its text is a different
// word from "strach", so it adds nothing to the latter's blocks.
const char* const kSource =
    "@remedy\t1\tAcon.\tAconitum napellus\n"
    "@remedy\t2\tBell.\tBelladonna\n"
    "@remedy\t500\t#Úvod\tÚvod\n"
    "@source\t1\tKent\tKT\t1\n"
    "@source\t7\tBoericke\tBO\t1\n"
    "@source\t9\tSkrytý\tSK\t0\n"
    "@font\t1\t1\tTimes\t12\n"
    "@label\t7\tMôj Boericke\n"
    "@text\t1\t1\n"
    "<b>Myseľ</b>\n"
    "Strach zo smrti. <color=255>Nepokoj</color> v noci!  Úzkosť a strach.\n"
    "@@ zavináč <i>kurzíva\n"
    "cez riadok</i> koniec <<tag> 2024\n"
    "@end\n"
    "@text\t2\t7\n"
    "#hlava bolí; HLAVA horúca. Strach!\n"
    "\n"
    "<bg=65535>Čaj</bg> a čaj.\n"
    "@end\n"
    "@text\t1\t9\n"
    "skrytý text o strachu\n"
    "@end\n"
    "@text\t500\t7\n"
    "Úvodné slovo.\n"
    "@end\n";

struct Case {
    const char* name;
    TPackKind kind;
    bool compressed;
    int format;
    // Defaulted so that rows may leave it out. The one row that sets it is a descriptor pack
    // expected not to count as user-made.
    bool plainSources = false;
};

// Makes the block lists comparable whatever order the blocks come in. The paragraph and sentence
// numbers inside a block keep their order, so a change there still fails.
std::vector<std::tuple<int, int, std::vector<uint16_t>, std::vector<uint16_t>>> Sorted(const std::vector<TPostingBlock>& blocks) {
    std::vector<std::tuple<int, int, std::vector<uint16_t>, std::vector<uint16_t>>> out;
    for (const auto& b : blocks) out.emplace_back(b.RemedyId, b.SourceId, b.Paragraphs, b.Sentences);
    std::sort(out.begin(), out.end());
    return out;
}

TEST(PackRoundTrip, EveryKindAndFormat) {
    std::vector<Case> cases = {
        {"main plain", TPackKind::Main, false, 4},
        {"main compressed", TPackKind::Main, true, 4},
        {"folder", TPackKind::Folder, false, 1},
        {"descriptor enciphered", TPackKind::Descriptor, false, 3},
        {"descriptor enciphered compressed", TPackKind::Descriptor, true, 2},
        {"descriptor plain sources", TPackKind::Descriptor, true, 5, true},
    };
    // Odd formats are written compressed and even ones plain: 1, 3, 5 and 9 against 0 and 2.
    // Format 4 is left out because the first two rows cover it both ways.
    for (int f : {0, 1, 2, 3, 5, 9}) cases.push_back({"main format", TPackKind::Main, f % 2 == 1, f});
    const TPackSource source = ParsePackSource(kSource);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.format));
        QTemporaryDir dir;
        TPackWriteOptions o;
        o.Kind = c.kind;
        o.Compressed = c.compressed;
        o.Format = c.format;
        o.PlainSources = c.plainSources;
        const TWrittenPack w = WritePack(source, dir.path() + "/pack", o);
        TMMSearchOptions options;
        // Set beforehand so that the check after InitIndex can show the flag survives loading a
        // word list that has diacritics.
        options.DiacriticsAvailable = true;
        // A descriptor pack is opened by its own path in the second argument. The other kinds
        // leave that empty and give a folder in the fourth, with -1 for the main pack and 3 for a
        // folder pack.
        std::unique_ptr<TDatabase> db = c.kind == TPackKind::Descriptor
                                            ? std::make_unique<TDatabase>(true, w.OpenPath, 0, QString(), &options)
                                            : std::make_unique<TDatabase>(true, QString(), c.kind == TPackKind::Main ? -1 : 3, w.OpenPath, &options);
        EXPECT_EQ(db->Kind(), c.kind);
        EXPECT_EQ(db->Compressed(), c.compressed);
        EXPECT_EQ(db->UserMade(), c.kind == TPackKind::Folder || (c.kind == TPackKind::Descriptor && !c.plainSources));
        ASSERT_EQ(db->TextIndex().size(), source.Texts.size());
        for (size_t i = 0; i < source.Texts.size(); ++i) {
            const TTextIndex& t = db->TextIndex()[i];
            EXPECT_EQ(t.Remedy.RemedyId, source.Texts[i].RemedyId);
            // Texts are looked up by the remedy's abbreviation, not its number, and are read
            // before InitIndex, so they must not depend on the word index.
            EXPECT_EQ(db->GetText(t.Remedy.Abbrev, t.SourceId), w.StoredTexts[i]);
        }
        EXPECT_EQ(db->GetSourceTitle(9), cpStr("Skrytý"));
        EXPECT_FALSE(db->IsSourceDisplayable(9));
        if (c.kind != TPackKind::Folder) {
            EXPECT_EQ(db->GetSourceLabel(7), cpStr("Môj Boericke"));
            EXPECT_EQ(db->GetSourceFont(1, 1).FontName, "Times");
        }
        db->InitIndex();
        ASSERT_TRUE(db->IndexReady());
        EXPECT_EQ(db->Format(), c.format);
        EXPECT_TRUE(options.DiacriticsAvailable);
        ASSERT_EQ(db->WordsDC().size(), w.Words.size());
        for (size_t n = 0; n < w.Words.size(); ++n) {
            EXPECT_EQ(db->WordsDC()[n].Word, w.Words[n]);
            // Words() runs parallel to WordsDC(): index n is the same word in both, with the
            // diacritics removed in the first. StripDiacritics works in place, hence the copy.
            std::string folded = w.Words[n];
            StripDiacritics(folded);
            EXPECT_EQ(db->Words()[n].Word, folded);
            std::vector<TPostingBlock> got;
            bool firstSeen = false;
            db->ForEachBlock(static_cast<int64_t>(n), [&](const TPostingBlock& b, bool first) {
                // Compared before the block is appended, so the flag must be true for the word's
                // first block and false for every later one.
                EXPECT_EQ(first, got.empty());
                firstSeen = firstSeen || first;
                got.push_back(b);
            });
            // Catches a word for which the callback never ran, since the check inside it would
            // then be skipped silently.
            EXPECT_TRUE(firstSeen);
            EXPECT_EQ(Sorted(got), Sorted(w.Postings.at(static_cast<int>(n)))) << w.Words[n];
        }
    }
}

TEST(PackRoundTrip, WordsAndTheirPositions) {
    QTemporaryDir dir;
    const TWrittenPack w = WritePack(ParsePackSource(kSource), dir.path(), {});
    // Small letters, one number per word as written, in code-page byte order.
    const auto at = [&](const char* word) {
        const auto it = std::find(w.Words.begin(), w.Words.end(), cpStr(word));
        EXPECT_NE(it, w.Words.end()) << word;
        return static_cast<int>(it - w.Words.begin());
    };
    // std::string compares bytes as unsigned, so č (0xE8) and ú (0xFA) in code page 1250 sort
    // after words beginning with a plain ASCII letter.
    EXPECT_TRUE(std::is_sorted(w.Words.begin(), w.Words.end()));
    // The source has it as "#hlava" and "HLAVA"; both must fall into one entry.
    EXPECT_EQ(std::count(w.Words.begin(), w.Words.end(), "hlava"), 1);
    EXPECT_LT(at("čaj"), at("úzkosť"));
    // Called only for its check that a number is indexed as a word.
    at("2024");
    // "strach": Acon. line 1 in sentences 1 and 3 (after "Myseľ" and "Strach zo smrti."), Bell. line 0.
    const auto& strach = w.Postings.at(at("strach"));
    ASSERT_EQ(strach.size(), 2u);
    EXPECT_EQ(strach[0].Paragraphs, (std::vector<uint16_t>{1}));
    EXPECT_EQ(strach[0].Sentences, (std::vector<uint16_t>{1, 3}));
    EXPECT_EQ(strach[1].RemedyId, 2);
    EXPECT_EQ(strach[1].Sentences, (std::vector<uint16_t>{1}));
    EXPECT_EQ(w.Postings.at(at("kurzíva"))[0].Paragraphs, (std::vector<uint16_t>{2}));
}

TEST(PackRoundTrip, MarkupBecomesRecordsAndSentences) {
    // A record holds flags for b, i, s and u, the text colour, the background, then start column,
    // start line, end column and end line. Columns count from 0 without tags and the end is
    // exclusive: "cd" in "ab <color=255>cd</color> ef" runs from 3 to 5. A run from column 0
    // through the line end finishes at column 0 of the next line; one starting later on the line
    // has -1 as its end column.
    struct Case {
        const char* name;
        std::vector<const char*> lines;
        std::vector<TAttrRecord> records;  // start line, start col, end line, end col
    } cases[] = {
        {"whole line", {"<b>abc</b>", "x"}, {{true, false, false, false, 0, 16777215, 0, 0, 0, 1}}},
        {"whole line with its line end", {"<u>abc", "</u>x"}, {{false, false, false, true, 0, 16777215, 0, 0, 0, 1}}},
        {"to the line end", {"ab <i>cd</i>", "x"}, {{false, true, false, false, 0, 16777215, 3, 0, -1, 0}}},
        {"inside a line", {"ab <color=255>cd</color> ef"}, {{false, false, false, false, 255, 16777215, 3, 0, 5, 0}}},
        {"over a line end", {"ab <s>cd", "ef</s> g"}, {{false, false, true, false, 0, 16777215, 3, 0, 2, 1}}},
        {"starting at a line end", {"ab<b>", "cd</b> e"}, {{true, false, false, false, 0, 16777215, 0, 1, 2, 1}}},
        {"style changes inside a run", {"<b>a<i>b</b>c</i>"},
         {{true, false, false, false, 0, 16777215, 0, 0, 1, 0},
          {true, true, false, false, 0, 16777215, 1, 0, 2, 0},
          {false, true, false, false, 0, 16777215, 2, 0, -1, 0}}},
        {"background", {"<bg=65280>a</bg>b"}, {{false, false, false, false, 0, 65280, 0, 0, 1, 0}}},
        {"empty run", {"a<b></b>b"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> lines(c.lines.begin(), c.lines.end());
        const TComposedText t = ComposeText(lines, false);
        EXPECT_EQ(t.Records, c.records);
        // TakeAttributeBlock cuts the block off the string it is given, so it gets a copy.
        std::string stored = t.Stored;
        std::vector<TAttrRecord> read;
        EXPECT_EQ(TakeAttributeBlock(stored, &read), !c.records.empty());
        EXPECT_EQ(read, c.records);
    }
    // Sentences end after . ! ? before a blank or the line end; blanks between them belong to none.
    const TComposedText s = ComposeText({cpStr("  Prvá veta. Druhá!Tretia?  Štvrtá 1.5  "), "", cpStr("Posledná")}, true);
    EXPECT_EQ(s.Segments, (std::vector<std::array<int, 3>>{{0, 3, 10}, {0, 14, 13}, {0, 29, 10}, {2, 1, 8}}));
    // A body beginning with '#' gets an empty attribute block.
    EXPECT_EQ(ComposeText({"#1 text"}, false).Stored, "#0;#1 text\r\n");
    EXPECT_EQ(ComposeText({"#1 text"}, true).Stored, "##9;0\r\n1\r\n7\r\n#0;#1 text\r\n");
    EXPECT_EQ(ComposeText({"a <<b> c"}, false).Lines, std::vector<std::string>{"a <b> c"});
}

TEST(PackRoundTrip, SourcesAndLimitsTheWriterRefuses) {
    struct Bad {
        const char* name;
        std::string source;
        TPackWriteOptions options;
    };
    TPackWriteOptions format0;
    format0.Format = 0;
    TPackWriteOptions folderCompressed;
    folderCompressed.Kind = TPackKind::Folder;
    folderCompressed.Compressed = true;
    std::string many = "@remedy\t1\tA\tA\n@source\t1\tS\tS\t1\n@text\t1\t1\n";
    // The words w0 to w69999 are all distinct, more than the 65536 values two bytes can number.
    for (int i = 0; i < 70000; ++i) many += "w" + std::to_string(i) + " ";
    many += "\n@end\n";
    const Bad cases[] = {
        {"unknown record", "@rem\t1\tA\tA\n", {}},
        {"text without end", "@remedy\t1\tA\tA\n@source\t1\tS\tS\t1\n@text\t1\t1\nabc\n", {}},
        {"single @ in a text", "@remedy\t1\tA\tA\n@source\t1\tS\tS\t1\n@text\t1\t1\n@abc\n@end\n", {}},
        {"source id over a byte", "@remedy\t1\tA\tA\n@source\t256\tS\tS\t1\n@text\t1\t256\na\n@end\n", {}},
        {"unknown tag", "@remedy\t1\tA\tA\n@source\t1\tS\tS\t1\n@text\t1\t1\n<q>a\n@end\n", {}},
        {"no text", "@remedy\t1\tA\tA\n@source\t1\tS\tS\t1\n", {}},
        {"folder pack compressed", "@remedy\t1\tA\tA\n@source\t1\tS\tS\t1\n@text\t1\t1\na\n@end\n", folderCompressed},
        {"too many words for two bytes", many, format0},
    };
    for (const Bad& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        // Parsing and writing share one expression, so either step may be the one that throws.
        EXPECT_THROW(WritePack(ParsePackSource(c.source), dir.path(), c.options), std::runtime_error);
    }
}

}  // namespace
