#pragma once
// Entropy coding stage of the archiver: a 16-bit adaptive arithmetic coder over a two-level model.
// Every symbol first codes its group in the head model, then (for groups 2 to 8) its place in the
// group's own model. The coded form is fixed bit for bit: archives of older versions must decode.
#include <cstddef>
#include <algorithm>
#include <cstdint>
#include <vector>

namespace galv::bwarc {

constexpr int kEndSymbol = 257;  // ends a block; 0 and 1 are zero-run digits, 2..256 move-to-front values 1..255
constexpr int kGroupCount = 9;

// Adaptive frequencies over the symbols Low..High, kept at positions 1..N in decreasing order of
// frequency; position N+1 holds no symbol and keeps the bottom of the range unused.
class TGroupAriModel {
public:
    static constexpr int kMaxSymbols = 130;

    void Init(int low, int high, int increment, int limit);
    int PositionOf(int symbol) const { return FSymbolToPos[symbol - FLow]; }
    int SymbolAt(int position) const { return FPosToSymbol[position]; }
    int SymbolCount() const { return FN; }
    // cum[p]: the sum of the frequencies above position p; cum[0] is the total.
    const uint32_t* Cum() const { return FCum; }
    void Update(int position);
    // 1 / cum[0], kept with the model so that a quotient by the total is a multiplication (see
    // TQuotient in arithcoder.cpp).
    double InverseTotal() const { return FInvTotal; }
    // The first position of the run of equal frequencies that ends at position p: the walk down while
    // the frequency above is the same. With increment 1 the frequencies stay in decreasing order (the
    // increment goes to the first of a run, whose neighbour above is larger), so a binary search
    // without branches finds the same position; the head model's increment of 32 can lift a frequency
    // above its neighbour's, and there the walk itself is the rule.
    int RunStart(int p) const {
        const uint32_t f = FFreq[p];
        if (FFreq[p - 1] != f) return p;
        if (FIncrement != 1) {
            int i = p - 1;
            while (FFreq[i - 1] == f) --i;  // FFreq[0] == 0 ends every run
            return i;
        }
        int base = 1, n = p - 1;  // the answer lies in 1..p-1
        while (n > 1) {
            const int half = n / 2;
            base = FFreq[base + half - 1] > f ? base + half : base;
            n -= half;
        }
        return base;
    }
    // The first position p >= 1 with cum[p] <= target. cum never grows with p, so p - 1 is the number
    // of positions from 1 on whose cum exceeds target: counted in fixed chunks the compiler vectorises
    // (as signed numbers, which the vector compare takes directly; both stay below 2^31).
    int PositionFor(uint32_t target) const {
        const auto t = static_cast<int32_t>(target);
        const auto* cum = reinterpret_cast<const int32_t*>(FCum);
        for (int p = 1;; p += 8) {
            int above = 0;
            for (int k = 0; k < 8; ++k) above += cum[p + k] > t;
            if (above < 8) return p + above;
        }
    }

private:
    int FLow = 0, FN = 0, FIncrement = 1, FLimit = 0;
    double FInvTotal = 0;
    uint32_t FFreq[kMaxSymbols + 2];
    // Padded with zeros, so a chunk of eight read from any position up to N + 1 stays inside.
    uint32_t FCum[kMaxSymbols + 2 + 8] = {};
    int FPosToSymbol[kMaxSymbols + 2];
    int FSymbolToPos[kMaxSymbols];
};

// The nine-group head model and one model per group 2..8, all fresh for every block.
class THeadAriModel {
public:
    void Init();
    static int GroupOf(int symbol) { return kSymbolGroup[symbol]; }
    TGroupAriModel Head;
    TGroupAriModel Groups[kGroupCount];  // 2..8 used

private:
    static const uint8_t kSymbolGroup[258];
};

// Writes bits most significant first into a byte vector; the last byte is padded with zeros.
// Bits gather in a 64-bit word and leave it a byte at a time.
class TBitWriter {
public:
    explicit TBitWriter(std::vector<uint8_t>& out) : FOut(out) {}
    void PutBit(uint32_t bit) {
        FAcc = (FAcc << 1) | bit;
        if (++FBits == 32) Drain();
    }
    // The low count bits of bits (count <= 16), most significant first.
    void PutBits(uint32_t bits, int count) {
        FAcc = (FAcc << count) | (bits & ((1u << count) - 1));
        FBits += count;
        if (FBits >= 32) Drain();
    }
    // bit, then `count` copies of the opposite bit.
    void PutBitAndFollow(uint32_t bit, uint32_t count) {
        PutBit(bit);
        const uint64_t fill = bit ? 0 : ~uint64_t(0);
        while (count > 0) {
            const uint32_t k = std::min<uint32_t>(count, 32);
            FAcc = (FAcc << k) | (fill >> (64 - k));
            FBits += static_cast<int>(k);
            count -= k;
            if (FBits >= 32) Drain();
        }
    }
    void Flush() {
        Drain();
        if (FBits > 0) FOut.push_back(static_cast<uint8_t>(FAcc << (8 - FBits)));
        FAcc = 0;
        FBits = 0;
    }

private:
    void Drain() {
        while (FBits >= 8) {
            FBits -= 8;
            FOut.push_back(static_cast<uint8_t>(FAcc >> FBits));
        }
        FAcc &= (uint64_t(1) << FBits) - 1;
    }
    std::vector<uint8_t>& FOut;
    uint64_t FAcc = 0;
    int FBits = 0;
};

// Reads the coded bytes of one block, then at most kMaxExtraBytes zero bytes; one more is an error
// (EBitModeOverrun): the block is corrupt. Bits are taken most significant first, several at a time,
// from a 64-bit word refilled a byte at a time.
class TBitReader {
public:
    static constexpr int kMaxExtraBytes = 20;
    TBitReader(const uint8_t* data, size_t size)
        : FData(data), FSize(size), FLimitBits((static_cast<uint64_t>(size) + kMaxExtraBytes) * 8) {}
    // The next count bits (1 <= count <= 16) as a number.
    uint32_t GetBits(int count) {
        if (FBits < count) Refill();
        FBits -= count;
        FConsumed += static_cast<uint64_t>(count);
        if (FConsumed > FLimitBits) Overrun();
        return static_cast<uint32_t>(FAcc >> FBits) & ((1u << count) - 1);
    }

private:
    void Refill() {
        while (FBits <= 56) {
            FAcc = (FAcc << 8) | (FPos < FSize ? FData[FPos] : 0u);
            ++FPos;
            FBits += 8;
        }
    }
    [[noreturn]] static void Overrun();
    const uint8_t* FData;
    size_t FSize;
    size_t FPos = 0;
    uint64_t FAcc = 0;
    int FBits = 0;
    uint64_t FConsumed = 0;
    uint64_t FLimitBits;
};

class TAriEncoder {
public:
    explicit TAriEncoder(std::vector<uint8_t>& out) : FBits(out) {}
    void EncodeSymbol(THeadAriModel& model, int symbol);
    // Codes the end symbol's finish: the last bits and the padding.
    void Finish();

private:
    void Encode(TGroupAriModel& m, int position);
    TBitWriter FBits;
    uint32_t FLow = 0, FHigh = 0xFFFF, FPending = 0;
};

class TAriDecoder {
public:
    TAriDecoder(const uint8_t* data, size_t size);
    int DecodeSymbol(THeadAriModel& model);

private:
    int Decode(TGroupAriModel& m);
    TBitReader FBits;
    uint32_t FLow = 0, FHigh = 0xFFFF, FValue = 0;
};

}  // namespace galv::bwarc
