#pragma once
// One block of an archive member: the 20-byte "DATA" header and the coded bits. The compressor runs
// the stages block sort -> move-to-front and zero runs -> arithmetic coding; the expander runs them
// backwards and checks the CRC. Both keep their work buffers between blocks.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "storage/archive/arithcoder.h"
#include "storage/archive/blocksort.h"

namespace galv::bwarc {

constexpr int32_t kDataBlockHeaderSize = 20;

struct TDataBlockHeader {
    uint32_t Crc = 0;
    uint32_t CompressedSize = 0;  // coded bytes after the header
    uint32_t PrimaryIndex = 0;
    uint32_t EndMarkerIndex = 0;

    void WriteTo(uint8_t* out) const;
    // Raises ESignatureWrong when the bytes do not start with "DATA".
    static TDataBlockHeader ReadFrom(const uint8_t* in);
};

uint32_t Crc32(const uint8_t* data, size_t size);

inline void PutLE32(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
    p[2] = static_cast<uint8_t>(v >> 16);
    p[3] = static_cast<uint8_t>(v >> 24);
}
inline uint32_t GetLE32(const uint8_t* p) {
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

class TCompressor {
public:
    // Appends the header and the coded bits of block[0..n-1] (1 <= n <= kBlockSize) to out and returns
    // the number of coded bytes (without the header).
    uint32_t CompressBlock(const uint8_t* block, int32_t n, std::vector<uint8_t>& out);

private:
    TBlockSorter FSorter;
    THeadAriModel FModel;
    std::vector<uint8_t> FColumn;
    std::vector<uint16_t> FSymbols;
};

class TExpander {
public:
    struct Result {
        int32_t Length = 0;   // bytes of the block
        bool CrcOk = false;
    };
    // Decodes one block whose header and coded bytes were read, into out (kBlockSize bytes of room).
    // The block may not be longer than maxLength. A block that does not decode, or whose indexes or
    // length do not fit, raises EArchiveCorrupt or EBitModeOverrun; a CRC mismatch only clears CrcOk.
    Result ExpandBlock(const TDataBlockHeader& header, const uint8_t* coded, int32_t maxLength, uint8_t* out);

private:
    TBlockUnsorter FUnsorter;
    THeadAriModel FModel;
    std::vector<uint8_t> FColumn;
};

}  // namespace galv::bwarc
