// Markup of pack texts: the hit view with its re-based attribute records, what the viewer is given,
// the diacritics table and the string routines.
#include <gtest/gtest.h>

#include "materia_medica/engine/mmmarkup.h"
#include "storage/base/codepage.h"

using namespace galv::mm;

namespace {

std::string cp(const char* s) { return galv::cp1250::fromUtf8(s); }

TAttrRecord Rec(int sl, int sc, int el, int ec, int color = 0) {
    TAttrRecord r;
    r.StartLine = sl;
    r.StartCol = sc;
    r.EndLine = el;
    r.EndCol = ec;
    r.Color = color;
    return r;
}

std::string Lines(int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += "line" + std::to_string(i) + " text\r\n";
    return s;
}

// The records of a view, and its text without them.
std::pair<std::vector<TAttrRecord>, std::string> Split(std::string view) {
    std::vector<TAttrRecord> r;
    TakeAttributeBlock(view, &r);
    return {r, view};
}

TEST(Markup, HitViewOfLines) {
    TMMSearchOptions o;
    const std::string text = AttributeBlock({Rec(7, 2, 7, 5, 255), Rec(1, 0, 2, 0)}) + Lines(9);
    const auto [recs, body] = Split(BuildMarkedText(text, 1, true, true, false, "", {{3, false}, {7, false}}, o));
    EXPECT_EQ(body, "line3 text\r\n\r\nline7 text\r\n\r\n");
    ASSERT_EQ(recs.size(), 1u);
    EXPECT_EQ(recs[0], Rec(2, 2, 2, 5, 255));
    // No record on a hit line: an empty block. No block in the text: the lines alone.
    EXPECT_EQ(BuildMarkedText(text, 1, true, true, false, "", {{4, false}}, o), "#0;line4 text\r\n\r\n");
    EXPECT_EQ(BuildMarkedText(Lines(3), 0, true, true, false, "", {{2, false}, {0, false}}, o),
              "line2 text\r\nline0 text\r\n");
    // Without attributes the block stays empty; positions outside the text are skipped.
    EXPECT_EQ(BuildMarkedText(text, 0, false, false, false, "", {{7, false}, {99, false}, {-1, false}}, o),
              "#0;line7 text\r\n");
}

TEST(Markup, RecordsOverSeveralLinesAreCutToTheHitLine) {
    TMMSearchOptions o;
    struct Case {
        TAttrRecord in;
        int hit;
        std::vector<TAttrRecord> out;
    } cases[] = {
        {Rec(1, 3, 4, 2), 1, {Rec(0, 3, 0, -1)}},
        {Rec(1, 3, 4, 2), 2, {Rec(0, 0, 0, -1)}},
        {Rec(1, 3, 4, 2), 4, {Rec(0, 0, 0, 2)}},
        {Rec(1, 3, 4, 0), 4, {}},          // ends at the start of the hit line: nothing of it there
        {Rec(2, 0, 3, 0), 2, {Rec(0, 0, 0, -1)}},  // the whole-line form
        {Rec(2, 0, 3, 0), 3, {}},
        {Rec(2, 4, 2, -1), 2, {Rec(0, 4, 0, -1)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hit);
        const auto [recs, body] = Split(BuildMarkedText(AttributeBlock({c.in}) + Lines(6), 0, false, true, false, "", {{c.hit, false}}, o));
        EXPECT_EQ(recs, c.out);
    }
}

TEST(Markup, SentenceViewTakesOnlyThePartOfARecordOnThePiece) {
    // Line 0: "Hlava bolí. Čaj pomáha!" — sentence 0 at column 1 (11), sentence 1 at column 13 (11).
    const std::string line0 = cp("Hlava bolí. Čaj pomáha!");
    const std::string seg = "0\r\n1\r\n11\r\n0\r\n13\r\n11\r\n1\r\n1\r\n5\r\n";
    const std::string text = AttributeBlock({Rec(0, 6, 0, 10, 255), Rec(0, 8, 1, 2, 5), Rec(0, 12, 0, 15, 7)}) +
                             line0 + "\r\nDruhy\r\n";
    TMMSearchOptions o;
    auto view = [&](std::vector<THitPair> hits, bool phraseOnly = false) {
        return Split(BuildMarkedText(text, 0, phraseOnly, true, true, seg, hits, o));
    };
    {
        const auto [recs, body] = view({{1, true}});
        EXPECT_EQ(body, cp("Čaj pomáha!\r\n"));
        // "bolí" lies before the piece: dropped, not a negative column. The record from line 0 to line 1
        // covers the whole piece; the third record keeps its columns within it.
        EXPECT_EQ(recs, (std::vector<TAttrRecord>{Rec(0, 0, 0, -1, 5), Rec(0, 0, 0, 3, 7)}));
    }
    {
        const auto [recs, body] = view({{0, true}, {2, true}});
        EXPECT_EQ(body, cp("Hlava bolí.\r\nDruhy\r\n"));
        EXPECT_EQ(recs, (std::vector<TAttrRecord>{Rec(0, 6, 0, 10, 255), Rec(0, 8, 0, -1, 5), Rec(1, 0, 0 + 1, 2, 5)}));
    }
    // Exact results: only pieces holding the query text are taken, and only their records re-based.
    o.ExactResults = true;
    o.QueryText = cp("pomáha");
    {
        const auto [recs, body] = view({{0, true}, {1, true}}, true);
        EXPECT_EQ(body, cp("Čaj pomáha!\r\n"));
        ASSERT_EQ(recs.size(), 2u);
        EXPECT_EQ(recs[0].StartLine, 0);
    }
    // A search that folded compares folded text with the folded query.
    o.QueryText = "Caj";
    o.QueryFolded = true;
    EXPECT_EQ(view({{0, true}, {1, true}}, true).second, cp("Čaj pomáha!\r\n"));
    o.QueryFolded = false;
    EXPECT_EQ(view({{0, true}, {1, true}}, true).second, "");
    // Segments that are not there, or point outside the text, are skipped.
    EXPECT_EQ(view({{3, true}, {-2, true}}, false).second, "");
}

TEST(Markup, RenderPlanRules) {
    struct Case {
        const char* name;
        TAttrRecord in;
        bool applied;
        int sl, sc, el, ec;
    } cases[] = {
        {"whole line", Rec(1, 0, 2, 0), true, 1, 0, 1, 6},
        {"to the end", Rec(0, 2, 0, -1), true, 0, 2, 0, 4},
        {"over two lines", Rec(0, 1, 1, 3), true, 0, 1, 1, 3},
        {"columns clamped", Rec(0, 1, 0, 99), true, 0, 1, 0, 4},
        {"past the last line", Rec(1, 2, 9, 1), true, 1, 2, 2, 3},
        {"start outside", Rec(5, 0, 5, 2), false, 0, 0, 0, 0},
        {"negative start column", Rec(0, -1, 0, 2), false, 0, 0, 0, 0},
        {"end before -1", Rec(0, 0, 0, -2), false, 0, 0, 0, 0},
        {"empty", Rec(0, 2, 0, 2), false, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TRenderPlan plan = MakeRenderPlan("##6;0\r\n1\r\n" + AttributeBlock({c.in}) + "abcd\r\nsecond\r\nend");
        EXPECT_EQ(plan.Lines, (std::vector<std::string>{"abcd", "second", "end"}));
        ASSERT_EQ(plan.Ranges.size(), c.applied ? 1u : 0u);
        if (!c.applied) continue;
        const TStyleRange& r = plan.Ranges[0];
        EXPECT_EQ(std::vector<int>({r.StartLine, r.StartCol, r.EndLine, r.EndCol}), std::vector<int>({c.sl, c.sc, c.el, c.ec}));
    }
    EXPECT_TRUE(MakeRenderPlan("").Lines.empty());
    EXPECT_EQ(MakeRenderPlan("#0;#hash\r\n").Lines, std::vector<std::string>{"#hash"});
}

TEST(Markup, DamagedBlocksAreAnErrorForThatText) {
    for (const char* text : {"#99;short", "##5;ab", "#x;", "#;", "#", "#-3;abc",
                             "#16;<BXXX>\r\n1\r\n2\r\n", "#23;<BX>\r\n1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n",
                             "#24;<BXXX>\r\n1\r\n2\r\n3\r\nx\r\n5\r\n6\r\n"}) {
        SCOPED_TRACE(text);
        EXPECT_THROW(MakeRenderPlan(text), EMMTextError);
    }
    TMMSearchOptions o;
    EXPECT_THROW(BuildMarkedText("a\r\n", 0, false, false, true, "x\r\n1\r\n1\r\n", {{0, true}}, o), EMMTextError);
}

TEST(Markup, StringRoutines) {
    std::string s = cp("Čaj, ôsmy Ä ŠŤŽ ľščťžýáíéúäňôŕĺďě ů Ů");
    StripDiacritics(s);
    EXPECT_EQ(s, cp("Caj, osmy Ä STZ lsctzyaieuanorlde u U"));
    struct Pos {
        const char *sub, *s;
        int offset, expected;
    } cases[] = {{"ab", "xabab", 1, 2}, {"ab", "xabab", 3, 4}, {"ab", "xabab", 5, 0}, {"abcdef", "abc", 1, 0},
                 {"", "abc", 1, 0},     {"c", "abc", 3, 3},     {"c", "abc", 4, 0}};
    for (const Pos& p : cases) {
        EXPECT_EQ(PosEx(p.sub, p.s, p.offset), p.expected) << p.sub << " " << p.s << " " << p.offset;
        EXPECT_EQ(TextPos(p.sub, p.s, p.offset), p.expected);
    }
    EXPECT_EQ(WordPos("b", "abc"), 2);
    std::string r = "aaaa";
    ReplaceAll(r, "aa", "b");
    EXPECT_EQ(r, "bb");
    r = "abab";
    ReplaceAll(r, "ab", "abab");
    EXPECT_EQ(r, "abababab");
}

}  // namespace
