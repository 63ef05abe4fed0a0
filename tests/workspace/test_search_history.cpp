// The search box's drop-down list and the back-and-forward history of the search list.
#include <gtest/gtest.h>

#include "workspace/search/history.h"

using namespace galv;

TEST(SearchHistory, DropDownKeepsTenLatestWithoutRepeats) {
    QStringList items;
    EXPECT_FALSE(AddKeywordItem(items, "   "));
    EXPECT_TRUE(items.isEmpty());
    AddKeywordItem(items, "head");
    AddKeywordItem(items, " pain ");
    AddKeywordItem(items, "HEAD");  // the same text, other case: moves to the top, written as typed now
    EXPECT_EQ(items, (QStringList{"HEAD", "pain"}));
    AddKeywordItem(items, "head");  // already first: unchanged
    EXPECT_EQ(items, (QStringList{"HEAD", "pain"}));
    for (int i = 0; i < 10; ++i) AddKeywordItem(items, QString("q%1").arg(i));
    EXPECT_EQ(items.size(), 10);
    EXPECT_EQ(items.front(), "q9");
    EXPECT_EQ(items.back(), "q0");  // the eleventh text pushed out the oldest ones
    EXPECT_FALSE(items.contains("pain"));
}

TEST(SearchHistory, BackForwardAndNewSearchDropsLaterEntries) {
    TSearchHistory h;
    EXPECT_FALSE(h.CanGoBack());
    EXPECT_FALSE(h.CanGoForward());
    EXPECT_EQ(h.Back(), nullptr);
    EXPECT_FALSE(h.AddSearch("  ", true, true));
    h.AddSearch("head", true, false);
    h.AddSearch("pain", false, true);
    h.AddSearch("head", true, true);
    ASSERT_EQ(h.Entries().size(), 3u);  // the history itself keeps repeats
    EXPECT_TRUE(h.CanGoBack());
    EXPECT_FALSE(h.CanGoForward());

    const THistorySearchRec* e = h.Back();
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->Query, "pain");
    EXPECT_FALSE(e->UseSynonyms);
    EXPECT_TRUE(e->Fold);
    e = h.Back();
    EXPECT_EQ(e->Query, "head");
    EXPECT_FALSE(h.CanGoBack());
    EXPECT_TRUE(h.CanGoForward());

    h.AddSearch("ache", true, true);
    ASSERT_EQ(h.Entries().size(), 2u);
    EXPECT_EQ(h.Entries()[1].Query, "ache");
    EXPECT_FALSE(h.CanGoForward());
    EXPECT_TRUE(h.CanGoBack());
    EXPECT_EQ(h.Forward(), nullptr);
}

TEST(SearchHistory, CrossReferenceEntryRemembersWhereItCameFrom) {
    TSearchHistory h;
    h.AddXRef(7);  // with no entry before it: an empty query
    ASSERT_EQ(h.Entries().size(), 1u);
    EXPECT_EQ(h.Entries()[0].Query, "");
    h.Clear();
    EXPECT_EQ(h.Position(), -1);

    h.AddSearch("head", true, true);
    h.AddXRef(42);
    ASSERT_EQ(h.Entries().size(), 2u);
    const THistorySearchRec& x = h.Entries()[1];
    EXPECT_EQ(x.XRefSymId, 42);
    EXPECT_EQ(x.Query, "head");
    EXPECT_FALSE(x.Fold);
    EXPECT_FALSE(x.UseSynonyms);
    const THistorySearchRec* back = h.Back();
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->XRefSymId, -1);
    EXPECT_EQ(back->FocusSymId, 42);  // going back focuses the rubric the reference was followed from
    const THistorySearchRec* fwd = h.Forward();
    ASSERT_NE(fwd, nullptr);
    EXPECT_EQ(fwd->XRefSymId, 42);
}
