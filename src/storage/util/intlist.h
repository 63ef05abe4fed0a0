#pragma once
// TIntList: the growable array of 32-bit integers used for remedy, rubric and word numbers and hit
// positions. It grows, checks its bounds and reports errors like the platform's pointer list did, and
// sorts with that list's quicksort, so equal items end up in the same order as they always have.
#include <cstdint>
#include <memory>

#include "storage/util/errors.h"

namespace galv {

class TIntList {
public:
    static constexpr int32_t MaxListSize = 134217727;

    TIntList() = default;
    virtual ~TIntList();
    TIntList(const TIntList& other);
    TIntList& operator=(const TIntList& other);

    int32_t Add(int32_t value);
    void Insert(int32_t index, int32_t value);
    void Delete(int32_t index);
    int32_t IndexOf(int32_t value) const;
    virtual void Clear();

    int32_t Count() const { return FCount; }
    void SetCount(int32_t newCount);
    int32_t Capacity() const { return FCapacity; }
    void SetCapacity(int32_t newCapacity);

    int32_t Items(int32_t index) const {
        if (index < 0 || index >= FCount) Error("List index out of bounds (%d)", index);
        return FItems[index];
    }
    void SetItems(int32_t index, int32_t value) {
        if (index < 0 || index >= FCount) Error("List index out of bounds (%d)", index);
        FItems[index] = value;
    }
    int32_t operator[](int32_t index) const { return Items(index); }

    // Items 0 .. Count-1, for loops that have checked their range already.
    const int32_t* begin() const { return FItems.get(); }
    const int32_t* end() const { return FItems.get() + FCount; }

    // compare(a, b) < 0, 0 or > 0. Not stable.
    template <class Compare>
    void Sort(Compare compare);
    void Sort(int (*compare)(int32_t, int32_t)) { Sort<int (*)(int32_t, int32_t)>(compare); }

    // Raises EListError with the message formatted with value ("%d").
    [[noreturn]] static void Error(const char* messageFormat, int32_t value);

protected:
    virtual void Grow();

private:
    template <class Compare>
    void QuickSort(int32_t l, int32_t r, Compare& compare);

    std::unique_ptr<int32_t[]> FItems;
    int32_t FCount = 0;
    int32_t FCapacity = 0;
};

template <class Compare>
void TIntList::Sort(Compare compare) {
    if (FCount > 1) QuickSort(0, FCount - 1, compare);
}

template <class Compare>
void TIntList::QuickSort(int32_t l, int32_t r, Compare& compare) {
    int32_t* a = FItems.get();
    // Hoare partition around the middle item, as the pointer list sorts. The two parts are sorted
    // independently, so handing the smaller one to recursion keeps the stack shallow without changing
    // the result. The range guards only matter for a compare function that contradicts itself.
    while (l < r) {
        int32_t i = l, j = r;
        const int32_t pivot = a[l + (r - l) / 2];
        do {
            while (i <= r && compare(a[i], pivot) < 0) ++i;
            while (j >= l && compare(a[j], pivot) > 0) --j;
            if (i <= j) {
                const int32_t t = a[i];
                a[i] = a[j];
                a[j] = t;
                ++i;
                --j;
            }
        } while (i <= j);
        if (j - l < r - i) {
            if (l < j) QuickSort(l, j, compare);
            l = i;
        } else {
            if (i < r) QuickSort(i, r, compare);
            r = j;
        }
    }
}

}  // namespace galv
