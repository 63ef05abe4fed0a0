// The viewer shows a pack text with its styles, colours and font: the demo's Slovak Acon. text in a
// real read-only text window.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>

#include "materia_medica/demo/mmdemo.h"
#include "materia_medica/ui/mmrender.h"
#include "storage/base/codepage.h"
#include "viewer_test_app.h"

using namespace galv::mm;

namespace {

using viewer_test::App;
using viewer_test::FormatAt;

TEST(RenderText, DemoAconInSlovak) {
    App();
    QTemporaryDir dir;
    AddDemoPacks(dir.path());
    TDatabase db(true, QString(), -1, dir.path());
    QTextEdit memo;
    memo.setReadOnly(true);
    memo.resize(900, 420);
    memo.setWindowTitle(QString::fromUtf8("Aconitum napellus – Horáková"));
    RenderText(db, db.GetText("Acon.", 1), &memo, 1, 1);
    memo.show();
    const QStringList lines = memo.toPlainText().split('\n');
    ASSERT_GE(lines.size(), 6);
    EXPECT_EQ(lines[0], "Aconitum napellus (Acon.)");
    EXPECT_TRUE(lines[1].startsWith(QString::fromUtf8("Charakteristika: Náhly prudký začiatok")));
    EXPECT_FALSE(memo.textCursor().hasSelection());
    EXPECT_EQ(memo.font().family(), "DejaVu Sans");
    EXPECT_EQ(memo.font().pointSize(), 12);
    // Bold heading, the keynote in red, italic modality words, a highlighted comparison.
    EXPECT_EQ(FormatAt(memo, 0, 0).fontWeight(), QFont::Bold);
    EXPECT_NE(FormatAt(memo, 0, 20).fontWeight(), QFont::Bold);
    EXPECT_EQ(FormatAt(memo, 1, 20).foreground().color(), QColor(255, 0, 0));
    EXPECT_EQ(FormatAt(memo, 1, 5).foreground().color(), QColor(0, 0, 0));
    EXPECT_TRUE(FormatAt(memo, 3, 12).fontItalic());
    EXPECT_EQ(FormatAt(memo, 5, 2).background().color(), WindowsColor(14745599));
    const QString dirShots = qEnvironmentVariable("GALV_SCREENSHOT_DIR");
    if (!dirShots.isEmpty()) memo.grab().save(dirShots + "/mm_render_acon.png");
}

TEST(RenderText, RangesAndFonts) {
    App();
    QTextEdit memo;
    const QFont before = memo.font();
    TRenderPlan plan;
    plan.Lines = {"abc def", "ghi"};
    TStyleRange r;
    r.StartLine = 0;
    r.StartCol = 4;
    r.EndLine = 1;
    r.EndCol = 2;
    r.Underline = r.StrikeOut = true;
    r.Color = 0xFF0000;  // blue in Windows order
    plan.Ranges = {r};
    ShowRenderPlan(plan, &memo);
    EXPECT_EQ(memo.toPlainText(), "abc def\nghi");
    EXPECT_FALSE(FormatAt(memo, 0, 2).fontUnderline());
    EXPECT_TRUE(FormatAt(memo, 0, 5).fontUnderline());
    EXPECT_TRUE(FormatAt(memo, 1, 0).fontStrikeOut());
    EXPECT_EQ(FormatAt(memo, 1, 1).foreground().color(), QColor(0, 0, 255));
    EXPECT_FALSE(FormatAt(memo, 1, 2).fontUnderline());
    // No font of its own: the viewer keeps its font.
    EXPECT_EQ(memo.font(), before);
    // An empty text clears the viewer; damaged markup leaves it empty and says so.
    ShowRenderPlan({}, &memo);
    EXPECT_TRUE(memo.toPlainText().isEmpty());
    QTemporaryDir dir;
    AddDemoPacks(dir.path());
    TDatabase db(true, QString(), -1, dir.path());
    memo.setPlainText("old");
    EXPECT_THROW(RenderText(db, "#99;x", &memo, 1, 1), EMMTextError);
    EXPECT_TRUE(memo.toPlainText().isEmpty());
}

}  // namespace

// A text shown after another keeps only its own styles, whatever the previous one began or ended with.
TEST(RenderText, NextTextTakesNothingFromThePrevious) {
    App();
    QTextEdit memo;
    auto styled = [](bool bold, bool italic, int color) {
        TRenderPlan p;
        p.Lines = {"prvý riadok", "druhý"};
        TStyleRange r;
        r.EndCol = 11;  // the whole first line
        r.Bold = bold;
        r.Italic = italic;
        r.Color = color;
        p.Ranges = {r};
        return p;
    };
    TRenderPlan plain;
    plain.Lines = {"nový text", "ďalší riadok"};
    const TRenderPlan before[] = {styled(true, false, 0), styled(false, true, 255), styled(true, true, 0xFF0000)};
    for (const TRenderPlan& first : before) {
        ShowRenderPlan(first, &memo);
        ShowRenderPlan(plain, &memo);
        for (int line = 0; line < 2; ++line) {
            const QTextCharFormat f = FormatAt(memo, line, 1);
            EXPECT_NE(f.fontWeight(), QFont::Bold) << line;
            EXPECT_FALSE(f.fontItalic()) << line;
            EXPECT_NE(f.foreground().color(), QColor(255, 0, 0)) << line;
        }
    }
}
