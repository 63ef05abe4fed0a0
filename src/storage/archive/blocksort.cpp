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
    if (FBack.size() < rows) FBack.resize(std::max<size_t>(rows, kBlockSize + 1));
    // Each entry holds its byte in the low 8 bits and the index of the next entry above them, so the
    // walk below touches one word per byte (the block's bytes come out in a random order of entries).
    uint32_t* link = FLinks.data();
    uint32_t* back = FBack.data();
    // Bytes before the end marker keep their index, the others move one further.
    for (int32_t i = 0; i < endMarker; ++i) link[i] = column[i];
    link[endMarker] = 0;
    for (int32_t i = endMarker; i < n; ++i) link[i + 1] = column[i];

    // The marker sorts below every byte: C(x) = 1 + the number of bytes below x. Counted in four
    // tables, so that a long run of one byte does not wait on one counter at every step.
    int32_t count[4][256] = {};
    int32_t i4 = 0;
    for (; i4 + 4 <= n; i4 += 4) {
        ++count[0][column[i4]];
        ++count[1][column[i4 + 1]];
        ++count[2][column[i4 + 2]];
        ++count[3][column[i4 + 3]];
    }
    for (; i4 < n; ++i4) ++count[0][column[i4]];
    uint32_t start[256];
    uint32_t sum = 1;
    for (int b = 0; b < 256; ++b) {
        start[b] = sum;
        sum += static_cast<uint32_t>(count[0][b] + count[1][b] + count[2][b] + count[3][b]);
    }
    // The place a row's byte takes in the sorted column is the row of the suffix one byte longer (the
    // row before it in the block), and that place leads on to this row. Both ways are kept, so the
    // block can be walked from its two ends at once: two independent chains of loads instead of one.
    // A run of one byte takes its places one after the other; the place is kept at hand meanwhile.
    link[0] |= static_cast<uint32_t>(endMarker) << 8;
    uint32_t runByte = link[endMarker == 0 ? 1 : 0] & 0xFF, place = start[runByte];
    for (int32_t i = 0; i <= n; ++i) {
        if (i == endMarker) continue;
        const uint32_t c = link[i] & 0xFF;
        if (c != runByte) {
            start[runByte] = place;
            runByte = c;
            place = start[c];
        }
        const uint32_t before = place++;
        link[before] |= static_cast<uint32_t>(i) << 8;
        back[i] = before << 8 | c;
    }
    start[runByte] = place;
    const auto marker = static_cast<uint32_t>(endMarker);
    back[marker] = marker << 8;  // the whole block has no row before it: the walk back stays there
    // Forward from the primary row come the first bytes; back from row 0 (the empty suffix, which
    // outputs the last byte) the last ones.
    const int32_t backSteps = n / 2;
    uint32_t f = static_cast<uint32_t>(primary), b = 0, lastBack = 0;
    for (int32_t k = 0; k < backSteps; ++k) {
        if (f == marker) return false;  // the chain reached the marker early: indexes do not match
        const uint32_t wf = link[f], wb = back[b];
        out[k] = static_cast<uint8_t>(wf);
        out[n - 1 - k] = static_cast<uint8_t>(wb);
        lastBack = b;
        f = wf >> 8;
        b = wb >> 8;
    }
    if (n - backSteps > backSteps) {  // an odd length: the middle byte comes from the forward walk
        if (f == marker) return false;
        const uint32_t wf = link[f];
        out[backSteps] = static_cast<uint8_t>(wf);
        f = wf >> 8;
    }
    // In a sound block the forward walk leads on to where the walk back ended (a walk back that met the
    // marker early stays there, and the forward walk, on the same short cycle, has met it before).
    // Otherwise the block is judged by the forward walk alone, as the block is defined.
    if (backSteps == 0 || f == lastBack) return true;
    uint32_t i = static_cast<uint32_t>(primary);
    for (int32_t k = 0; k < n; ++k) {
        if (i == marker) return false;
        const uint32_t w = link[i];
        out[k] = static_cast<uint8_t>(w);
        i = w >> 8;
    }
    return true;
}

}  // namespace galv::bwarc
