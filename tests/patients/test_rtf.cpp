// The RTF reader on a table of inputs, the writer, and their round trip on random documents.
#include <gtest/gtest.h>

#include <random>

#include "patients/core/rtf.h"

using namespace galv;

namespace {

// The fonts differ in charset, which decides how \'xx bytes are read: 238 is code page 1250, 0 is
// 1252, 204 is 1251 and 2 is Symbol. The colour table starts with an empty entry, the default
// colour, so \cf1 is red. The outer group is left open here.
const char* kHead = "{\\rtf1\\ansi\\ansicpg1250\\deff0{\\fonttbl{\\f0\\fnil\\fcharset238 Arial;}"
                    "{\\f1\\fnil\\fcharset0 Times New Roman;}{\\f2\\fnil\\fcharset204 Courier New;}"
                    "{\\f3\\fnil\\fcharset2 Symbol;}}{\\colortbl ;\\red255\\green0\\blue0;}\\uc1";

std::string doc(const std::string& body) { return kHead + body + "}"; }

}  // namespace

TEST(Rtf, PlainTextOfEachConstruct) {
    struct Case {
        const char* name;
        std::string rtf;
        const char* plain;  // UTF-8
    };
    const Case cases[] = {
        {"paragraphs", doc("Prv\\'fd\\par druh\\'fd\\par"), "Prvý\r\ndruhý"},
        {"final par adds nothing", doc("a\\par\\par"), "a\r\n"},
        {"pars alone", doc("\\par\\par\\par"), "\r\n\r\n"},
        {"line before the final par", doc("a\\line\\par"), "a\r\n"},
        {"par in a skipped group", doc("a{\\*\\x\\par}\\par b"), "a\r\nb"},
        {"emptied text", doc("\\pard\\par"), ""},
        {"no par at all", "{\\rtf1 abc}", "abc"},
        {"escapes", doc("\\\\ \\{x\\} a\\~b c\\-d e\\_f"), "\\ {x} a\u00A0b cd e-f"},
        {"quotes and dashes", doc("\\lquote a\\rquote \\ldblquote b\\rdblquote \\emdash \\endash \\bullet"),
         "\u2018a\u2019\u201Cb\u201D\u2014\u2013\u2022"},
        {"tab and line", doc("a\\tab b\\line c"), "a\tb\r\nc"},
        {"breaks", doc("a\\sect b\\page c\\cell d\\row e"), "a\r\nb\r\nc\r\nd\r\ne"},
        {"code page 1250 default", doc("\\'9a\\'e8\\'bb\\'be\\'bc"), "šč»ľĽ"},
        {"1252 font", doc("{\\f1 \\'e8\\'9a}"), "èš"},
        {"1251 font", doc("{\\f2 \\'cf\\'f0\\'e8}"), "При"},
        {"raw bytes take the font's code page", doc("{\\f1 \xE8}\xE8"), "èč"},
        {"unicode with fallback", doc("\\u269?\\u-3913?x"), "č\uF0B7x"},
        {"uc2 skips two", doc("{\\uc2\\u1488\\'d7\\'90}y"), "\u05D0y"},
        {"uc0", doc("{\\uc0\\u1488 z}"), "\u05D0z"},
        {"star destination skipped", doc("{\\*\\generator Riched20;}{\\*\\unknown x}ok"), "ok"},
        {"known destinations skipped", doc("{\\info{\\title T}}{\\pict\\pngblip 89504e}{\\object x}text"), "text"},
        {"bin within bounds", doc("a{\\bin5 }}}}}b}c"), "abc"},  // the five braces are data
        {"bin past the end", doc("a\\bin999999 xyz"), "a"},
        {"listtext is the bullet", doc("{\\listtext\\f3 \\'b7\\tab}Item\\par"), "Item"},
        {"pntext is the bullet", doc("{\\pntext\\f3\\'B7\\tab}{\\*\\pn\\pnlvlblt\\pnf3{\\pntxtb\\'B7}}One\\par"), "One"},
        {"unbalanced closing", "{\\rtf1 a}}}b", "ab"},
        {"unbalanced opening", "{\\rtf1 {{{a", "a"},
        {"cut-off escape", "{\\rtf1 a\\'9", "a"},
        {"cut-off word", "{\\rtf1 a\\", "a"},
        {"cut-off unicode", "{\\rtf1 a\\u", "a"},
        {"huge parameter", doc("\\fs99999999999999999999 x"), "x"},
        {"not rtf at all", "plain words", "plain words"},
        {"empty", "", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(RtfPlainText(c.rtf), QString::fromUtf8(c.plain)) << c.name;
}

TEST(Rtf, ModelOfFormattingAndParagraphs) {
    // Each paragraph tests what carries over from the one before: \pard resets alignment and
    // bullets, \plain the character format, and a \par alone resets neither.
    const TRtfDocument d = ReadRtf(doc(
        "\\pard\\qc\\b Nadpis\\b0\\par"
        "\\pard\\qr\\f1\\fs32\\i\\ul kurz\\ulnone\\strike x\\strike0\\cf1 red\\par"
        "\\pard{\\pntext\\f3\\'B7\\tab}{\\*\\pn\\pnlvlblt\\pnf3{\\pntxtb\\'B7}}\\fi-360\\li360\\plain jeden\\par"
        "{\\pntext\\f3\\'B7\\tab}dva\\par"
        "\\pard\\ls1{\\listtext x}tri\\par\\pard koniec\\par"));
    // The last \par closes "koniec" and opens no seventh paragraph.
    ASSERT_EQ(d.Paragraphs.size(), 6u);
    const auto& p0 = d.Paragraphs[0];
    EXPECT_EQ(p0.Align, TRtfAlign::Center);
    ASSERT_EQ(p0.Runs.size(), 1u);
    EXPECT_TRUE(p0.Runs[0].Bold);
    EXPECT_EQ(p0.Runs[0].Font, QStringLiteral("Arial"));
    // Sizes are in half-points. No \fs was given, so this is the RTF default of 24, that is 12
    // points.
    EXPECT_EQ(p0.Runs[0].Size, 24);
    const auto& p1 = d.Paragraphs[1];
    EXPECT_EQ(p1.Align, TRtfAlign::Right);
    // A new run starts where the format changes: "kurz" is underlined, "x" struck through and
    // "red" coloured, all three in the font and size set before them.
    ASSERT_EQ(p1.Runs.size(), 3u);
    EXPECT_EQ(p1.Runs[0].Font, QStringLiteral("Times New Roman"));
    EXPECT_EQ(p1.Runs[0].Size, 32);
    EXPECT_TRUE(p1.Runs[0].Italic && p1.Runs[0].Underline && !p1.Runs[0].Strike);
    EXPECT_TRUE(p1.Runs[1].Strike && !p1.Runs[1].Underline);
    // Colours are 0xRRGGBB, and -1 marks text for which no colour was chosen.
    EXPECT_EQ(p1.Runs[2].Color, 0xFF0000);
    EXPECT_EQ(p1.Runs[1].Color, -1);
    // Three ways to a bullet: paragraph 2 has a \pn group, paragraph 3 follows it without a \pard
    // and has only its \pntext, and paragraph 4 uses \ls1 with \listtext.
    for (int i : {2, 3, 4}) EXPECT_TRUE(d.Paragraphs[i].Bullet) << i;
    EXPECT_FALSE(d.Paragraphs[5].Bullet);
    EXPECT_EQ(d.Paragraphs[3].Text(), QStringLiteral("dva"));
    EXPECT_EQ(d.Paragraphs[5].Align, TRtfAlign::Left);
}

TEST(Rtf, DeepNestingAndNoiseReadWithoutTrouble) {
    std::string deep = "{\\rtf1 ";
    // A reader that called itself for each group could run out of stack at this depth. The text
    // after the closing braces shows that the outer group is still open once they are all matched.
    deep.append(100000, '{').append("hlboko").append(100000, '}').append(" von}");
    EXPECT_EQ(RtfPlainText(deep), QStringLiteral("hlboko von"));
    std::string open = "{\\rtf1 " + std::string(100000, '{') + "x";
    EXPECT_EQ(RtfPlainText(open), QStringLiteral("x"));
    // Random bytes with plenty of RTF punctuation: any result, no crash or hang.
    std::mt19937 rng(7);
    // Mostly characters that mean something to the reader, so random strings often form groups,
    // control words and cut-off escapes. The fixed seed makes a failure repeatable.
    const char alphabet[] = "{}\\'*abuc0123456789- \r\n\x9a\xff";
    for (int i = 0; i < 300; ++i) {
        // Without this start the input would be taken as plain text, as in the "not rtf at all"
        // case, and the parser would hardly be exercised.
        std::string s = "{\\rtf1";
        const int n = static_cast<int>(rng() % 400);
        // The - 1 leaves out the terminating zero of the literal.
        for (int k = 0; k < n; ++k) s += alphabet[rng() % (sizeof alphabet - 1)];
        (void)ReadRtf(s);
    }
}

TEST(Rtf, WriterUsesTheCodePageAndUnicodeEscapes) {
    TRtfDocument d;
    d.Paragraphs.resize(1);
    TRtfRun r;
    r.Text = QStringLiteral("Žltý kôň \u05D0 {x}\\");
    r.Font = QStringLiteral("Arial");
    d.Paragraphs[0].Runs.push_back(r);
    const std::string rtf = WriteRtf(d);
    EXPECT_EQ(rtf.rfind("{\\rtf1\\ansi\\ansicpg1250", 0), 0u);
    EXPECT_NE(rtf.find("\\fcharset238 Arial;"), std::string::npos);
    EXPECT_NE(rtf.find("\\uc1"), std::string::npos);
    EXPECT_NE(rtf.find("\\'8elt\\'fd k\\'f4\\'f2 \\u1488? \\{x\\}\\\\"), std::string::npos) << rtf;
    EXPECT_TRUE(LooksLikeRtf(rtf));
    EXPECT_EQ(RtfPlainText(rtf), r.Text);
}

TEST(Rtf, RandomDocumentsSurviveWriteAndRead) {
    std::mt19937 rng(20);
    const QString fonts[] = {QStringLiteral("Arial"), QStringLiteral("Times New Roman"), QStringLiteral("Courier New")};
    // Chosen to strain the writer: letters within and outside code page 1250, blanks at the edges
    // of runs, tabs, line breaks inside a paragraph, and the characters RTF itself uses.
    const QString pieces[] = {QStringLiteral("abc"), QStringLiteral("ľščťžýáíé"), QStringLiteral(" "),
                              QStringLiteral("\t"),   QStringLiteral("\n"),         QStringLiteral("{}\\"),
                              QStringLiteral("\u05D0\u0416"), QStringLiteral("€„“"), QStringLiteral("x;y")};
    for (int iter = 0; iter < 200; ++iter) {
        TRtfDocument d;
        const int paragraphs = 1 + static_cast<int>(rng() % 5);
        for (int p = 0; p < paragraphs; ++p) {
            TRtfParagraph para;
            para.Align = static_cast<TRtfAlign>(rng() % 3);
            para.Bullet = rng() % 3 == 0;
            // May be 0, so empty paragraphs are tried as well, also as the last one, where a lost
            // \par would change the count.
            const int runs = static_cast<int>(rng() % 4);
            for (int k = 0; k < runs; ++k) {
                TRtfRun r;
                const int n = 1 + static_cast<int>(rng() % 3);
                for (int j = 0; j < n; ++j) r.Text += pieces[rng() % std::size(pieces)];
                r.Font = fonts[rng() % 3];
                r.Size = 16 + static_cast<int>(rng() % 40);
                r.Bold = rng() % 2;
                r.Italic = rng() % 2;
                r.Underline = rng() % 2;
                r.Strike = rng() % 4 == 0;
                r.Color = rng() % 2 ? -1 : static_cast<int>(rng() % 0x1000000);
                para.Runs.push_back(r);
            }
            d.Paragraphs.push_back(para);
        }
        // Neighbouring runs may happen to get the same format, and a reader cannot tell where one
        // ended. The model is therefore brought to its normal form before it is compared exactly.
        d.Normalize();
        const TRtfDocument back = ReadRtf(WriteRtf(d));
        EXPECT_EQ(RtfPlainText(WriteRtf(d)), back.PlainText()) << iter;
        // Stops here on a mismatch, since the loop below indexes both documents by the same
        // number.
        ASSERT_EQ(back.Paragraphs.size(), d.Paragraphs.size()) << iter << "\n" << WriteRtf(d);
        for (size_t p = 0; p < d.Paragraphs.size(); ++p) {
            // Text is compared apart from the whole paragraph, so a failure shows whether
            // characters or only formatting were lost.
            EXPECT_EQ(back.Paragraphs[p].Text(), d.Paragraphs[p].Text()) << iter;
            EXPECT_TRUE(back.Paragraphs[p] == d.Paragraphs[p]) << iter << " paragraph " << p << "\n" << WriteRtf(d);
        }
    }
}
