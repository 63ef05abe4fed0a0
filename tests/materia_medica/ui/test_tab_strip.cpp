// The browser's tab strip: one scrolled row or wrapped rows, the fit rule of the automatic style.
#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QSignalSpy>

#include "materia_medica/ui/mmtabstrip.h"
#include "viewer_test_app.h"

using galv::mm::TMMTabStrip;

namespace {

// Drives a real tab strip through its own calls and compares the rectangles, counts and indexes it
// reports back. The first test keeps one strip through style changes and removals, so each step
// starts from the state the step before it left. The second measures its captions with the strip's
// own font metrics, so its limits hold for whatever font is in use.
QStringList Captions() {
    QStringList c;
    for (int i = 0; i < 12; ++i) c << QStringLiteral("Autor %1: Matéria Medica").arg(i);
    return c;
}

TEST(TabStrip, RowsWrapOrScrollAndKeepTheCurrentTabShown) {
    viewer_test::App();
    TMMTabStrip strip;
    strip.resize(400, 30);
    std::vector<int> changes;
    // Set before the first addTab, so the change to index 0 is recorded; the other eleven
    // additions must report nothing.
    strip.CurrentChanged = [&](int i) { changes.push_back(i); };
    for (const QString& c : Captions()) strip.addTab(c);
    ASSERT_EQ(strip.count(), 12);
    EXPECT_EQ(strip.currentIndex(), 0);
    EXPECT_EQ(changes, std::vector<int>{0});

    struct Case {
        bool multi;
        int current;
    } cases[] = {{false, 11}, {true, 11}, {false, 5}, {true, 0}, {false, 0}};
    for (const Case& c : cases) {
        strip.SetMultiRow(c.multi);
        strip.setCurrentIndex(c.current);
        EXPECT_EQ(strip.currentIndex(), c.current);
        const QRect current = strip.TabRect(c.current);
        EXPECT_FALSE(current.isEmpty()) << c.multi << " " << c.current;
        EXPECT_LE(current.right(), strip.width()) << c.multi << " " << c.current;
        if (c.multi) {
            EXPECT_GT(strip.RowCount(), 1);
            // Every tab shows, none past the right edge, none over another.
            for (int i = 0; i < strip.count(); ++i) {
                const QRect r = strip.TabRect(i);
                ASSERT_FALSE(r.isEmpty()) << i;
                EXPECT_LE(r.right(), strip.width());
                for (int j = 0; j < i; ++j) EXPECT_FALSE(r.intersects(strip.TabRect(j))) << i << " " << j;
            }
            EXPECT_EQ(strip.sizeHint().height() > 2 * strip.TabRect(0).height(), true);
        } else {
            EXPECT_EQ(strip.RowCount(), 1);
            // The tab probed lies at the far end: with 11 or 5 current it is tab 0, with 0 current
            // it is tab 11.
            EXPECT_TRUE(strip.TabRect(c.current == 0 ? 11 : 0).isEmpty());  // scrolled out of the row
        }
    }
    // Removing tabs keeps a valid current tab.
    strip.setCurrentIndex(11);
    strip.removeTab(11);
    // The current tab was the last of twelve, so the one before it takes over.
    EXPECT_EQ(strip.currentIndex(), 10);
    strip.removeTab(0);
    // Removing a tab in front shifts the index from 10 to 9 while the same tab stays current,
    // which its caption proves.
    EXPECT_EQ(strip.currentIndex(), 9);
    EXPECT_EQ(strip.tabText(9), Captions()[10]);
    while (strip.count() > 0) strip.removeTab(0);
    EXPECT_EQ(strip.currentIndex(), -1);
}

TEST(TabStrip, CaptionsFitWithFortyPixelsToSpare) {
    viewer_test::App();
    TMMTabStrip strip;
    const QStringList captions = {QStringLiteral("Výsledky vyhľadávania"), QStringLiteral("Polychresty"), QStringLiteral("Hlava")};
    int sum = 0;
    for (const QString& c : captions) {
        strip.addTab(c);
        sum += strip.fontMetrics().horizontalAdvance(c);
    }
    // The forty pixels are spare for the whole strip, not per caption, and the limit itself counts
    // as fitting: sum + 40 passes, sum + 39 does not.
    struct Case {
        int width;
        bool fit;
    } cases[] = {{sum + 40, true}, {sum + 39, false}, {sum + 200, true}, {sum, false}};
    for (const Case& c : cases) {
        strip.resize(c.width, 30);
        EXPECT_EQ(strip.CaptionsFit(), c.fit) << c.width - sum;
    }
}

}  // namespace
