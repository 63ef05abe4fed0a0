/*
 * Keeps integers in one heap block, of which FCount items are in use and FCapacity fit. Add and
 * Insert call Grow when the block is full, and every new block size goes through SetCapacity,
 * which checks the limits and copies the items over. A bad index, count or capacity leaves through
 * Error as an EListError.
 */
#include "storage/util/intlist.h"

#include <cstdio>
#include <cstring>
#include <new>

namespace galv {

TIntList::~TIntList() { TIntList::Clear(); }

// The member defaults give an empty list first, which the assignment's Clear relies on.
TIntList::TIntList(const TIntList& other) { *this = other; }

TIntList& TIntList::operator=(const TIntList& other) {
    if (this == &other) return *this;
    Clear();
    SetCapacity(other.FCount);
    if (other.FCount > 0) std::memcpy(FItems.get(), other.FItems.get(), sizeof(int32_t) * other.FCount);
    FCount = other.FCount;
    return *this;
}

void TIntList::Error(const char* messageFormat, int32_t value) {
    char text[128];
    std::snprintf(text, sizeof text, messageFormat, static_cast<int>(value));
    throw EListError(text);
}

int32_t TIntList::Add(int32_t value) {
    const int32_t result = FCount;
    if (result == FCapacity) Grow();
    FItems[result] = value;
    ++FCount;
    return result;
}

void TIntList::Insert(int32_t index, int32_t value) {
    // An index equal to FCount is allowed and appends.
    if (index < 0 || index > FCount) Error("List index out of bounds (%d)", index);
    if (FCount == FCapacity) Grow();
    if (index < FCount)
        std::memmove(FItems.get() + index + 1, FItems.get() + index, sizeof(int32_t) * (FCount - index));
    FItems[index] = value;
    ++FCount;
}

void TIntList::Delete(int32_t index) {
    if (index < 0 || index >= FCount) Error("List index out of bounds (%d)", index);
    --FCount;
    // FCount is already lowered: deleting index 1 of 4 items leaves 3 and moves 2.
    if (index < FCount)
        std::memmove(FItems.get() + index, FItems.get() + index + 1, sizeof(int32_t) * (FCount - index));
}

int32_t TIntList::IndexOf(int32_t value) const {
    for (int32_t i = 0; i < FCount; ++i)
        if (FItems[i] == value) return i;
    return -1;
}

void TIntList::Clear() {
    // The count must drop first, because SetCapacity rejects a capacity below FCount.
    SetCount(0);
    SetCapacity(0);
}

// From empty, the capacity runs 4, 8, 12, 28, 44, 60, 76, then 95 (76 / 4 adds 19).
void TIntList::Grow() {
    int32_t delta;
    if (FCapacity > 64) delta = FCapacity / 4;
    else if (FCapacity > 8) delta = 16;
    else delta = 4;
    SetCapacity(FCapacity + delta);
}

void TIntList::SetCapacity(int32_t newCapacity) {
    if (newCapacity < FCount || newCapacity > MaxListSize) Error("List capacity out of bounds (%d)", newCapacity);
    if (newCapacity == FCapacity) return;
    if (newCapacity == 0) {
        FItems.reset();
    } else {
        // Allocate first, so running out of memory leaves the list as it was.
        std::unique_ptr<int32_t[]> block(new int32_t[newCapacity]);
        if (FCount > 0) std::memcpy(block.get(), FItems.get(), sizeof(int32_t) * FCount);
        FItems = std::move(block);
    }
    FCapacity = newCapacity;
}

void TIntList::SetCount(int32_t newCount) {
    if (newCount < 0 || newCount > MaxListSize) Error("List count out of bounds (%d)", newCount);
    if (newCount > FCapacity) SetCapacity(newCount);
    // Slots past the old count may still hold deleted items, hence the zeroing.
    if (newCount > FCount) std::memset(FItems.get() + FCount, 0, sizeof(int32_t) * (newCount - FCount));
    FCount = newCount;
}

}  // namespace galv
