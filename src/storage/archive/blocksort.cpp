#include "storage/archive/blocksort.h"

#include <divsufsort.h>

#include <algorithm>
#include <stdexcept>

namespace galv::bwarc {

TSortResult TBlockSorter::Forward(const uint8_t* block, int32_t n, uint8_t* column) {
    if (FSuffixArray.size() < static_cast<size_t>(n)) FSuffixArray.resize(static_cast<size_t>(std::max(n, kBlockSize)));
    int32_t* sa = FSuffixArray.data();
    if (divsufsort(block, sa, n) != 0) throw std::runtime_error("virtual_char_index not initialized.");
    TSortResult r;
    bool markerFound = false;
    // Row 0 is the empty suffix, whose output byte is the block's last; row r >= 1 is sa[r - 1].
    // For n = 1 the suffix starting at byte 1 is the empty one, so Primary stays 0.
    int32_t out = 0;
    column[out++] = block[n - 1];
    for (int32_t row = 1; row <= n; ++row) {
        const int32_t k = sa[row - 1];
        if (k == 0) {
            r.EndMarker = row;
            markerFound = true;
            continue;
        }
        if (k == 1) r.Primary = row;
        column[out++] = block[k - 1];
    }
    if (!markerFound) throw std::runtime_error("virtual_char_index not initialized.");
    return r;
}

bool TBlockUnsorter::Inverse(const uint8_t* column, int32_t n, int32_t primary, int32_t endMarker, uint8_t* out) {
    if (n < 1 || primary < 0 || primary > n || endMarker < 0 || endMarker > n || primary == endMarker) return false;
    const size_t rows = static_cast<size_t>(n) + 1;
    if (FEntries.size() < rows) {
        FEntries.resize(std::max<size_t>(rows, kBlockSize + 1));
        FNext.resize(FEntries.size());
    }
    uint8_t* e = FEntries.data();
    int32_t* next = FNext.data();
    // Bytes before the end marker keep their index, the others move one further.
    std::copy(column, column + endMarker, e);
    std::copy(column + endMarker, column + n, e + endMarker + 1);
    e[endMarker] = 0;

    // The marker sorts below every byte: C(x) = 1 + the number of bytes below x.
    int32_t count[256] = {};
    for (int32_t i = 0; i < n; ++i) ++count[column[i]];
    int32_t start[256];
    int32_t sum = 1;
    for (int b = 0; b < 256; ++b) {
        start[b] = sum;
        sum += count[b];
    }
    next[0] = endMarker;
    for (int32_t i = 0; i <= n; ++i) {
        if (i == endMarker) continue;
        next[start[e[i]]++] = i;
    }
    int32_t i = primary;
    for (int32_t k = 0; k < n; ++k) {
        if (i == endMarker) return false;  // the chain reached the marker early: indexes do not match
        out[k] = e[i];
        i = next[i];
    }
    return true;
}

}  // namespace galv::bwarc
