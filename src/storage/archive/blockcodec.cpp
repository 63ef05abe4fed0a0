/*
 * Turns one block of bytes into its stored form and back. Compression sorts the block, applies
 * move-to-front, and codes the resulting symbols arithmetically behind a 20-byte header; expansion
 * undoes these stages in reverse order. The two indexes that the sort yields travel in the header,
 * because the inverse needs them. Both directions start from a fresh model, so a block decodes
 * without its predecessors.
 */
#include "storage/archive/blockcodec.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "storage/archive/archiveerrors.h"
#include "storage/archive/mtfcoder.h"

namespace galv::bwarc {

// zlib takes the length as a uInt, so larger input goes in pieces of 2^30 bytes: 2.5 GiB takes
// three calls. Size 0 gives 0.
uint32_t Crc32(const uint8_t* data, size_t size) {
    uLong crc = crc32(0L, Z_NULL, 0);
    while (size > 0) {
        const uInt piece = static_cast<uInt>(std::min<size_t>(size, 1u << 30));
        crc = crc32(crc, data, piece);
        data += piece;
        size -= piece;
    }
    return static_cast<uint32_t>(crc);
}

void TDataBlockHeader::WriteTo(uint8_t* out) const {
    std::memcpy(out, "DATA", 4);
    PutLE32(out + 4, Crc);
    PutLE32(out + 8, CompressedSize);
    PutLE32(out + 12, PrimaryIndex);
    PutLE32(out + 16, EndMarkerIndex);
}

TDataBlockHeader TDataBlockHeader::ReadFrom(const uint8_t* in) {
    if (std::memcmp(in, "DATA", 4) != 0) throw ESignatureWrong();
    TDataBlockHeader h;
    h.Crc = GetLE32(in + 4);
    h.CompressedSize = GetLE32(in + 8);
    h.PrimaryIndex = GetLE32(in + 12);
    h.EndMarkerIndex = GetLE32(in + 16);
    return h;
}

uint32_t TCompressor::CompressBlock(const uint8_t* block, int32_t n, std::vector<uint8_t>& out) {
    if (n < 1 || n > kBlockSize) throw std::invalid_argument("CompressBlock: block length out of range");
    // An offset, not a pointer: appending coded bytes may reallocate out.
    const size_t headerAt = out.size();
    out.resize(headerAt + kDataBlockHeaderSize);  // place-holder, written when the size is known

    TDataBlockHeader h;
    h.Crc = Crc32(block, static_cast<size_t>(n));
    FColumn.resize(std::max<size_t>(FColumn.size(), static_cast<size_t>(n)));
    const TSortResult sorted = FSorter.Forward(block, n, FColumn.data());
    h.PrimaryIndex = static_cast<uint32_t>(sorted.Primary);
    h.EndMarkerIndex = static_cast<uint32_t>(sorted.EndMarker);

    MoveToFrontEncode(FColumn.data(), n, FColumn.data());
    FSymbols.clear();
    ValuesToSymbols(FColumn.data(), n, FSymbols);

    const size_t codedAt = out.size();
    TAriEncoder coder(out);
    FModel.Init();
    for (uint16_t s : FSymbols) coder.EncodeSymbol(FModel, s);
    // The header stores no uncompressed length; this symbol alone tells the decoder where to stop.
    coder.EncodeSymbol(FModel, kEndSymbol);
    coder.Finish();

    // Measured after Finish, which flushes the last bits. With out at 100 bytes on entry, coded
    // data starts at 120; ending at 620 gives 500.
    h.CompressedSize = static_cast<uint32_t>(out.size() - codedAt);
    h.WriteTo(out.data() + headerAt);
    return h.CompressedSize;
}

// The caller must supply CompressedSize readable bytes at coded.
TExpander::Result TExpander::ExpandBlock(const TDataBlockHeader& header, const uint8_t* coded, int32_t maxLength,
                                         uint8_t* out) {
    maxLength = std::min(maxLength, kBlockSize);
    if (FColumn.size() < static_cast<size_t>(kBlockSize)) FColumn.resize(kBlockSize);
    TAriDecoder decoder(coded, header.CompressedSize);
    TColumnDecoder column(FColumn.data(), maxLength);
    FModel.Init();
    for (;;) {
        const int s = decoder.DecodeSymbol(FModel);
        if (s == kEndSymbol) break;
        if (!column.Put(s)) throw EArchiveCorrupt("a block is longer than its member");
    }
    // The length can still prove too great after the last symbol, so this result matters as much
    // as Put's.
    if (!column.Finish()) throw EArchiveCorrupt("a block is longer than its member");
    const int32_t n = column.Count();
    if (n < 1) throw EArchiveCorrupt("an empty block");
    // Compared unsigned, before the casts, so a huge index cannot pass as negative. For n = 5, 0
    // to 5 pass.
    if (header.PrimaryIndex > static_cast<uint32_t>(n) || header.EndMarkerIndex > static_cast<uint32_t>(n))
        throw EArchiveCorrupt("block index out of range");

    if (!FUnsorter.Inverse(FColumn.data(), column.Counts(), n, static_cast<int32_t>(header.PrimaryIndex),
                           static_cast<int32_t>(header.EndMarkerIndex), out))
        throw EArchiveCorrupt("block indexes do not match its data");
    // A CRC mismatch is returned, not thrown; out already holds the bytes then, so check CrcOk
    // before using them.
    Result r;
    r.Length = n;
    r.CrcOk = Crc32(out, static_cast<size_t>(n)) == header.Crc;
    return r;
}

}  // namespace galv::bwarc
