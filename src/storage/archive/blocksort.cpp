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

bool TBlockUnsorter::Inverse(const uint8_t* column, const int32_t* counts, int32_t n, int32_t primary,
                             int32_t endMarker, uint8_t* out) {
    if (n < 1 || primary < 0 || primary > n || endMarker < 0 || endMarker > n || primary == endMarker) return false;
    const size_t rows = static_cast<size_t>(n) + 1;
    if (FLinks.size() < rows) FLinks.resize(std::max<size_t>(rows, kBlockSize + 1));
    if (FBack.size() < rows) FBack.resize(std::max<size_t>(rows, kBlockSize + 1));
    uint32_t* link = FLinks.data();
    uint32_t* back = FBack.data();

    // The marker sorts below every byte: C(x) = 1 + the number of bytes below x.
    uint32_t start[256];
    int64_t sum = 1;
    for (int b = 0; b < 256; ++b) {
        if (counts[b] < 0) return false;
        start[b] = static_cast<uint32_t>(sum);
        sum += counts[b];
    }
    if (sum != static_cast<int64_t>(n) + 1) return false;
    // The place a row's byte takes in the sorted column is the row of the suffix one byte longer (the
    // row before it in the block). That place leads on to the row and holds the row's byte, the first
    // byte of the longer suffix; the row itself keeps its place and its byte for the walk back. Each
    // word holds the byte in its low 8 bits and a row above them, so every step of a walk touches one
    // word, and both are written once, in one pass over the column. A run of one byte takes its places
    // one after the other; the place is kept at hand meanwhile.
    uint32_t runByte = column[0], place = start[runByte];
    const auto placeRows = [&](uint32_t first, uint32_t end, uint32_t shift) {
        for (uint32_t row = first; row < end; ++row) {
            const uint32_t c = column[row - shift];
            if (c != runByte) {
                start[runByte] = place;
                runByte = c;
                place = start[c];
            }
            const uint32_t before = place++;
            link[before] = row << 8 | c;
            back[row] = before << 8 | c;
        }
    };
    // Rows before the end marker's take the column's bytes in order, the rows after it the next ones.
    const auto marker = static_cast<uint32_t>(endMarker);
    placeRows(0, marker, 0);
    placeRows(marker + 1, static_cast<uint32_t>(n) + 1, 1);
    link[0] = marker << 8;      // the empty suffix leads on to the whole block
    back[marker] = marker << 8;  // the whole block has no row before it: the walk back stays there

    // Forward from the whole block come the first bytes (its first step leads to the primary row);
    // back from row 0 (the empty suffix, which outputs the last byte) the last ones: two independent
    // chains of loads instead of one.
    const int32_t backSteps = n / 2;
    uint32_t f = marker, b = 0;
    for (int32_t k = 0; k < backSteps; ++k) {
        const uint32_t wf = link[f], wb = back[b];
        out[k] = static_cast<uint8_t>(wf);
        out[n - 1 - k] = static_cast<uint8_t>(wb);
        f = wf >> 8;
        b = wb >> 8;
    }
    if (n - backSteps > backSteps) {  // an odd length: the middle byte comes from the forward walk
        const uint32_t wf = link[f];
        out[backSteps] = static_cast<uint8_t>(wf);
        f = wf >> 8;
    }
    // In a sound block the whole block leads on to the primary row and the two walks meet in one row
    // that is not the whole block's: every row lies on one cycle through it. Otherwise the block is
    // judged by the walk from the primary row alone, as the block is defined.
    if (link[marker] >> 8 == static_cast<uint32_t>(primary) && f == b && b != marker) return true;
    uint32_t row = static_cast<uint32_t>(primary);
    for (int32_t k = 0; k < n; ++k) {
        if (row == marker) return false;  // the chain reached the marker early: indexes do not match
        out[k] = static_cast<uint8_t>(back[row]);
        row = link[row] >> 8;
    }
    return true;
}

}  // namespace galv::bwarc
