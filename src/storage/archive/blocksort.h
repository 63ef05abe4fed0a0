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
    // Rebuilds the block from its column. False when the indexes do not fit the column (a corrupt
    // block): nothing beyond n bytes of out is written in any case.
    bool Inverse(const uint8_t* column, int32_t n, int32_t primary, int32_t endMarker, uint8_t* out);

private:
    std::vector<uint32_t> FLinks;  // per entry of the column with its end-marker slot: next << 8 | byte
    std::vector<uint32_t> FBack;   // the same entries: previous << 8 | byte
};

}  // namespace galv::bwarc
