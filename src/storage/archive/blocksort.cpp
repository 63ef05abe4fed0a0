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
    if (FLinks.size() < rows) FLinks.resize(std::max<size_t>(rows, kBlockSize + 1));
    // Each entry holds its byte in the low 8 bits and the index of the next entry above them, so the
    // walk below touches one word per byte (the block's bytes come out in a random order of entries).
    uint32_t* link = FLinks.data();
    // Bytes before the end marker keep their index, the others move one further.
    for (int32_t i = 0; i < endMarker; ++i) link[i] = column[i];
    link[endMarker] = 0;
    for (int32_t i = endMarker; i < n; ++i) link[i + 1] = column[i];

    // The marker sorts below every byte: C(x) = 1 + the number of bytes below x.
    int32_t count[256] = {};
    for (int32_t i = 0; i < n; ++i) ++count[column[i]];
    uint32_t start[256];
    uint32_t sum = 1;
    for (int b = 0; b < 256; ++b) {
        start[b] = sum;
        sum += static_cast<uint32_t>(count[b]);
    }
    link[0] |= static_cast<uint32_t>(endMarker) << 8;
    for (int32_t i = 0; i <= n; ++i) {
        if (i == endMarker) continue;
        link[start[link[i] & 0xFF]++] |= static_cast<uint32_t>(i) << 8;
    }
    uint32_t i = static_cast<uint32_t>(primary);
    const auto marker = static_cast<uint32_t>(endMarker);
    for (int32_t k = 0; k < n; ++k) {
        if (i == marker) return false;  // the chain reached the marker early: indexes do not match
        const uint32_t w = link[i];
        out[k] = static_cast<uint8_t>(w);
        i = w >> 8;
    }
    return true;
}

}  // namespace galv::bwarc
