#pragma once
// Block-sorting stage of the archiver. The rows are the n + 1 suffixes of the block, the empty one
// included, in byte order (a proper prefix first). Each row outputs the byte before its suffix; the row
// of the whole block (the end-marker row) outputs nothing, so the column holds n bytes.
#include <cstdint>
#include <vector>

namespace galv::bwarc {

constexpr int32_t kBlockSize = 409600;

struct TSortResult {
    int32_t Primary = 0;    // row of the suffix starting at byte 1 (its output byte is B[0])
    int32_t EndMarker = 0;  // row of the whole block
};

class TBlockSorter {
public:
    // column receives n bytes. 1 <= n <= kBlockSize.
    TSortResult Forward(const uint8_t* block, int32_t n, uint8_t* column);

private:
    std::vector<int32_t> FSuffixArray;  // kept between blocks
};

class TBlockUnsorter {
public:
    // Rebuilds the block from its column; counts[b] is how many times the byte b stands in it (as the
    // column's decoder counts them). False when the indexes do not fit the column (a corrupt block):
    // nothing beyond n bytes of out is written in any case.
    bool Inverse(const uint8_t* column, const int32_t* counts, int32_t n, int32_t primary, int32_t endMarker,
                 uint8_t* out);

private:
    std::vector<uint32_t> FLinks;  // per row: the next row << 8 | the first byte of this row's suffix
    std::vector<uint32_t> FBack;   // per row: the row before << 8 | the byte this row outputs
};

}  // namespace galv::bwarc
