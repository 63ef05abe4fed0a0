#include "storage/archive/arithcoder.h"

#include "storage/archive/archiveerrors.h"

#include <algorithm>
#include <iterator>

namespace galv::bwarc {

namespace {
constexpr uint32_t kHalf = 0x8000, kFirstQuarter = 0x4000, kThirdQuarter = 0xC000;

struct GroupDef {
    int low, high, limit;
};
// Group 4's limit is smaller than group 3's; older archives were written so and must decode.
constexpr GroupDef kGroups[kGroupCount] = {{0, 0, 0},       {1, 1, 0},       {2, 3, 256},
                                           {4, 7, 256},     {8, 15, 128},    {16, 31, 1024},
                                           {32, 63, 2048},  {64, 127, 4096}, {128, 257, 8192}};
}  // namespace

const uint8_t THeadAriModel::kSymbolGroup[258] = {
#define G2(g) g, g
#define G4(g) G2(g), G2(g)
#define G8(g) G4(g), G4(g)
#define G16(g) G8(g), G8(g)
#define G32(g) G16(g), G16(g)
#define G64(g) G32(g), G32(g)
#define G128(g) G64(g), G64(g)
    0, 1, G2(2), G4(3), G8(4), G16(5), G32(6), G64(7), G128(8), G2(8)
#undef G2
#undef G4
#undef G8
#undef G16
#undef G32
#undef G64
#undef G128
};

void TGroupAriModel::Init(int low, int high, int increment, int limit) {
    FLow = low;
    FN = high - low + 1;
    FIncrement = increment;
    FLimit = limit;
    FFreq[0] = 0;
    FPosToSymbol[0] = -1;
    for (int p = 1; p <= FN + 1; ++p) {
        FFreq[p] = 1;
        FPosToSymbol[p] = p <= FN ? low + p - 1 : -1;
    }
    for (int s = 0; s < FN; ++s) FSymbolToPos[s] = s + 1;
    for (int p = 0; p <= FN + 1; ++p) FCum[p] = static_cast<uint32_t>(FN + 1 - p);
    std::fill(std::begin(FCum) + FN + 2, std::end(FCum), 0u);
}

void TGroupAriModel::Update(int p) {
    if (FCum[0] >= static_cast<uint32_t>(FLimit)) {
        uint32_t cum = 0;
        for (int q = FN + 1; q >= 0; --q) {
            FFreq[q] = (FFreq[q] + 1) / 2;
            FCum[q] = cum;
            cum += FFreq[q];
        }
    }
    int i = p;
    while (FFreq[i] == FFreq[i - 1]) --i;
    if (i < p) {
        const int si = FPosToSymbol[i], sp = FPosToSymbol[p];
        FPosToSymbol[i] = sp;
        FPosToSymbol[p] = si;
        FSymbolToPos[sp - FLow] = i;
        FSymbolToPos[si - FLow] = p;
    }
    FFreq[i] += static_cast<uint32_t>(FIncrement);
    const uint32_t inc = static_cast<uint32_t>(FIncrement);
    for (int q = 0; q < i; ++q) FCum[q] += inc;
}

void THeadAriModel::Init() {
    Head.Init(0, kGroupCount - 1, 32, 4096);
    for (int g = 2; g < kGroupCount; ++g) Groups[g].Init(kGroups[g].low, kGroups[g].high, 1, kGroups[g].limit);
}

void TBitReader::NextByte() {
    if (FPos < FSize) {
        FByte = FData[FPos];
    } else {
        if (FPos - FSize >= static_cast<size_t>(kMaxExtraBytes)) throw EBitModeOverrun();
        FByte = 0;
    }
    ++FPos;
    FBits = 8;
}

// ---------------------------------------------------------------------------------------------

void TAriEncoder::Encode(TGroupAriModel& m, int p) {
    const uint32_t* cum = m.Cum();
    const uint32_t range = FHigh - FLow + 1;
    FHigh = FLow + (range * cum[p - 1]) / cum[0] - 1;
    FLow = FLow + (range * cum[p]) / cum[0];
    for (;;) {
        if (FHigh < kHalf) {
            FBits.PutBitAndFollow(0, FPending);
            FPending = 0;
        } else if (FLow >= kHalf) {
            FBits.PutBitAndFollow(1, FPending);
            FPending = 0;
            FLow -= kHalf;
            FHigh -= kHalf;
        } else if (FLow >= kFirstQuarter && FHigh < kThirdQuarter) {
            ++FPending;
            FLow -= kFirstQuarter;
            FHigh -= kFirstQuarter;
        } else {
            break;
        }
        FLow = 2 * FLow;
        FHigh = 2 * FHigh + 1;
    }
    m.Update(p);
}

void TAriEncoder::EncodeSymbol(THeadAriModel& model, int symbol) {
    const int g = THeadAriModel::GroupOf(symbol);
    Encode(model.Head, model.Head.PositionOf(g));
    if (g >= 2) Encode(model.Groups[g], model.Groups[g].PositionOf(symbol));
}

void TAriEncoder::Finish() {
    ++FPending;
    FBits.PutBitAndFollow(FLow >= kFirstQuarter ? 1 : 0, FPending);
    FPending = 0;
    FBits.Flush();
}

// ---------------------------------------------------------------------------------------------

TAriDecoder::TAriDecoder(const uint8_t* data, size_t size) : FBits(data, size) {
    for (int i = 0; i < 16; ++i) FValue = 2 * FValue + static_cast<uint32_t>(FBits.GetBit());
}

int TAriDecoder::Decode(TGroupAriModel& m) {
    const uint32_t* cum = m.Cum();
    const uint32_t range = FHigh - FLow + 1;
    const uint32_t target = ((FValue - FLow + 1) * cum[0] - 1) / range;
    const int p = m.PositionFor(target);
    // Only a damaged stream lands in the unused bottom slot.
    if (p > m.SymbolCount()) throw EArchiveCorrupt("invalid coded data");
    const int symbol = m.SymbolAt(p);
    FHigh = FLow + (range * cum[p - 1]) / cum[0] - 1;
    FLow = FLow + (range * cum[p]) / cum[0];
    for (;;) {
        if (FHigh < kHalf) {
            // nothing to subtract
        } else if (FLow >= kHalf) {
            FValue -= kHalf;
            FLow -= kHalf;
            FHigh -= kHalf;
        } else if (FLow >= kFirstQuarter && FHigh < kThirdQuarter) {
            FValue -= kFirstQuarter;
            FLow -= kFirstQuarter;
            FHigh -= kFirstQuarter;
        } else {
            break;
        }
        FLow = 2 * FLow;
        FHigh = 2 * FHigh + 1;
        FValue = 2 * FValue + static_cast<uint32_t>(FBits.GetBit());
    }
    m.Update(p);
    return symbol;
}

int TAriDecoder::DecodeSymbol(THeadAriModel& model) {
    const int g = Decode(model.Head);
    if (g < 2) return g;
    return Decode(model.Groups[g]);
}

}  // namespace galv::bwarc
