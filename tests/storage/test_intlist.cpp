/*
 * Checks TIntList against fixed expectations: how the capacity grows, which errors bad indexes and
 * sizes raise, what inserting, deleting and resizing leave behind, and how items are sorted. Error
 * cases go through ErrorText, which turns a thrown EListError into its message, and contents are
 * compared as vectors built by Items. Sorting is compared with a quicksort kept here, because with
 * tied items a correct order alone does not fix the result.
 */
#include "storage/util/intlist.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

using galv::EListError;
using galv::TIntList;

namespace {

std::string ErrorText(const std::function<void()>& f) {
    try {
        // Only EListError is caught, so an exception of another type leaves this function and
        // fails the test. A call that throws nothing yields a text that matches no expected
        // message.
        f();
    } catch (const EListError& e) {
        return e.what();
    }
    return "(no error)";
}

std::vector<int32_t> Items(const TIntList& l) { return {l.begin(), l.end()}; }

// The pointer list's quicksort written out literally (recursion on the left part, loop on the right),
// to check that the list sorts ties into exactly the same order.
template <class Cmp>
void ReferenceQuickSort(std::vector<int32_t>& a, int l, int r, Cmp cmp) {
    int i;
    do {
        i = l;
        int j = r;
        // The pivot is a copy, so the swaps below cannot change it during a pass.
        const int32_t p = a[(l + r) >> 1];
        do {
            while (cmp(a[i], p) < 0) ++i;
            while (cmp(a[j], p) > 0) --j;
            // The scans stop on ties, so tied items are swapped too: {12, 15} compared by tens has
            // pivot 12, neither scan moves, and the result is {15, 12}.
            if (i <= j) {
                std::swap(a[i], a[j]);
                ++i;
                --j;
            }
        } while (i <= j);
        if (l < j) ReferenceQuickSort(a, l, j, cmp);
        l = i;
    } while (i < r);
}

}  // namespace

TEST(IntList, GrowsByTheListRule) {
    TIntList l;
    std::vector<int32_t> capacities;
    for (int i = 0; i < 200; ++i) {
        EXPECT_EQ(l.Add(i * 3), i);
        if (capacities.empty() || capacities.back() != l.Capacity()) capacities.push_back(l.Capacity());
    }
    // The steps are 4 up to capacity 12, then 16 up to 76, then a quarter rounded down: 76 + 19 =
    // 95, 95 + 23 = 118.
    EXPECT_EQ(capacities, (std::vector<int32_t>{4, 8, 12, 28, 44, 60, 76, 95, 118, 147, 183, 228}));
    EXPECT_EQ(l.Count(), 200);
    EXPECT_EQ(l[199], 597);
    l.Clear();
    EXPECT_EQ(l.Count(), 0);
    EXPECT_EQ(l.Capacity(), 0);
}

TEST(IntList, BoundsErrorsKeepTheListUnchanged) {
    TIntList l;
    l.Add(10);
    l.Add(20);
    struct Case {
        std::function<void()> op;
        const char* text;
    } cases[] = {
        {[&] { l.Insert(3, 1); }, "List index out of bounds (3)"},
        {[&] { l.Insert(-1, 1); }, "List index out of bounds (-1)"},
        {[&] { l.Delete(2); }, "List index out of bounds (2)"},
        {[&] { (void)l.Items(2); }, "List index out of bounds (2)"},
        {[&] { l.SetItems(-5, 0); }, "List index out of bounds (-5)"},
        {[&] { l.SetCount(-1); }, "List count out of bounds (-1)"},
        {[&] { l.SetCount(TIntList::MaxListSize + 1); }, "List count out of bounds (134217728)"},
        {[&] { l.SetCapacity(1); }, "List capacity out of bounds (1)"},
        {[&] { l.SetCapacity(TIntList::MaxListSize + 1); }, "List capacity out of bounds (134217728)"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ErrorText(c.op), c.text);
        EXPECT_EQ(Items(l), (std::vector<int32_t>{10, 20}));
        EXPECT_EQ(l.Capacity(), 4);
    }
}

TEST(IntList, InsertDeleteCountAndIndexOf) {
    TIntList l;
    l.SetCount(3);
    EXPECT_EQ(Items(l), (std::vector<int32_t>{0, 0, 0}));
    EXPECT_EQ(l.Capacity(), 3);
    l.SetItems(1, 7);
    l.Insert(3, 9);  // at Count: appends
    l.Insert(0, 7);
    EXPECT_EQ(Items(l), (std::vector<int32_t>{7, 0, 7, 0, 9}));
    EXPECT_EQ(l.IndexOf(7), 0);
    EXPECT_EQ(l.IndexOf(9), 4);
    EXPECT_EQ(l.IndexOf(5), -1);
    l.Delete(0);
    EXPECT_EQ(l.IndexOf(7), 1);
    l.SetCount(2);  // shrinking cuts the end, keeps the capacity
    EXPECT_EQ(Items(l), (std::vector<int32_t>{0, 7}));
    l.SetCount(4);  // the reappearing slots are zero, not the old values
    // Slot 3 held 9 before the shrink, so a list that only moved its count would show it again
    // here.
    EXPECT_EQ(Items(l), (std::vector<int32_t>{0, 7, 0, 0}));
    TIntList copy(l);
    copy.SetItems(0, 1);
    EXPECT_EQ(l[0], 0);
}

TEST(IntList, SortOrdersTiesLikeThePointerList) {
    std::mt19937 rng(7);
    // Compare on the tens only, so many items tie and their final order shows the algorithm.
    auto byTens = [](int32_t a, int32_t b) { return a / 10 - b / 10; };
    for (int n : {0, 1, 2, 3, 10, 17, 100, 1000}) {
        std::vector<int32_t> values(n);
        for (auto& v : values) v = static_cast<int32_t>(rng() % 100);
        TIntList l;
        for (auto v : values) l.Add(v);
        l.Sort(byTens);
        // The reference reads its pivot before any range check; with n = 0 it would read a[-1].
        if (n > 1) ReferenceQuickSort(values, 0, n - 1, byTens);
        EXPECT_EQ(Items(l), values) << n;
    }
}

TEST(IntList, SortEmptyListCallsNoCompareAndSortedInputStaysShallow) {
    TIntList empty;
    int calls = 0;
    empty.Sort([&](int32_t, int32_t) { return ++calls, 0; });
    EXPECT_EQ(calls, 0);

    TIntList l;  // a function pointer, as the old callers pass
    // Gives 200 descending runs over the values 0 to 999, so each value occurs 200 times.
    for (int i = 200000; i > 0; --i) l.Add(i % 1000);
    l.Sort(+[](int32_t a, int32_t b) { return a < b ? -1 : a > b; });
    for (int i = 1; i < l.Count(); ++i) ASSERT_LE(l[i - 1], l[i]);
}
