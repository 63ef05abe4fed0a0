#include "storage/archive/arithcoder.h"

#include "storage/archive/archiveerrors.h"

#include <algorithm>
#include <iterator>

namespace galv::bwarc {

namespace {
constexpr uint32_t kHalf = 0x8000, kFirstQuarter = 0x4000;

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
    FInvTotal = 1.0 / FCum[0];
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
    const int i = RunStart(p);
    if (i < p) {
        const int si = FPosToSymbol[i], sp = FPosToSymbol[p];
        FPosToSymbol[i] = sp;
        FPosToSymbol[p] = si;
        FSymbolToPos[sp - FLow] = i;
        FSymbolToPos[si - FLow] = p;
    }
    FFreq[i] += static_cast<uint32_t>(FIncrement);
    const uint32_t inc = static_cast<uint32_t>(FIncrement);
    // In fixed chunks of eight, which the compiler turns into vector adds.
    int q = 0;
    for (; q + 8 <= i; q += 8)
        for (int k = 0; k < 8; ++k) FCum[q + k] += inc;
    for (; q < i; ++q) FCum[q] += inc;
    FInvTotal = 1.0 / FCum[0];
}

void THeadAriModel::Init() {
    Head.Init(0, kGroupCount - 1, 32, 4096);
    for (int g = 2; g < kGroupCount; ++g) Groups[g].Init(kGroups[g].low, kGroups[g].high, 1, kGroups[g].limit);
}

void TBitReader::Overrun() { throw EBitModeOverrun(); }

// Renormalisation, done in one step instead of bit by bit. With low < high read as 16-bit numbers, the
// bit-by-bit loop first shifts out the k leading bits that low and high share (each one a bit of the
// code: "high < Half" or "low >= Half"), then makes m underflow steps ("low >= First quarter and high <
// Third quarter"), one for each following position where low has a 1 and high a 0; after an underflow
// step the shared-bit case cannot come back. Shifting out k shared bits is a shift and a mask; m
// underflow steps are a shift by m, a mask and a flip of the top bit.
struct TRenorm {
    int k, m;
    explicit TRenorm(uint32_t low, uint32_t high) {
        const uint32_t diff = (low ^ high) & 0xFFFF;
        k = diff ? __builtin_clz(diff) - 16 : 16;
        const uint32_t l = (low << k) & 0xFFFF, h = ((high << k) | ((1u << k) - 1)) & 0xFFFF;
        const uint32_t under = (l & ~h & 0x7FFF) << 17;  // bit 14 at the top
        m = __builtin_clz(~under);
    }
};

inline uint32_t ShiftOut(uint32_t x, int count, uint32_t fill) { return ((x << count) | fill) & 0xFFFF; }

// floor(a / total) for a < 2^31 and total < 2^16, by a multiplication with the reciprocal that the
// model keeps. Exact: a / total is an integer or lies at least 1/total away from one, while the
// rounding errors stay below 2^-35; the added 2^-20 lifts a quotient that the rounding put just below
// its integer back onto it.
struct TQuotient {
    double inv;
    explicit TQuotient(const TGroupAriModel& m) : inv(m.InverseTotal()) {}
    uint32_t operator()(uint32_t a) const { return static_cast<uint32_t>(a * inv + 0x1p-20); }
};

// ---------------------------------------------------------------------------------------------

void TAriEncoder::Encode(TGroupAriModel& m, int p) {
    const uint32_t* cum = m.Cum();
    const TQuotient div(m);
    const uint32_t range = FHigh - FLow + 1;
    FHigh = FLow + div(range * cum[p - 1]) - 1;
    FLow = FLow + div(range * cum[p]);
    const TRenorm r(FLow, FHigh);
    if (r.k > 0) {
        // The first shared bit carries the pending opposite bits; the others go out as they are.
        const uint32_t shared = FLow >> (16 - r.k);
        FBits.PutBitAndFollow(shared >> (r.k - 1), FPending);
        FPending = 0;
        if (r.k > 1) FBits.PutBits(shared, r.k - 1);
        FLow = ShiftOut(FLow, r.k, 0);
        FHigh = ShiftOut(FHigh, r.k, (1u << r.k) - 1);
    }
    if (r.m > 0) {
        FPending += static_cast<uint32_t>(r.m);
        FLow = ShiftOut(FLow, r.m, 0) ^ kHalf;
        FHigh = ShiftOut(FHigh, r.m, (1u << r.m) - 1) ^ kHalf;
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

TAriDecoder::TAriDecoder(const uint8_t* data, size_t size) : FBits(data, size) { FValue = FBits.GetBits(16); }

int TAriDecoder::Decode(TGroupAriModel& m) {
    const uint32_t* cum = m.Cum();
    const TQuotient div(m);
    const uint32_t range = FHigh - FLow + 1;
    const uint32_t target = ((FValue - FLow + 1) * cum[0] - 1) / range;
    const int p = m.PositionFor(target);
    // Only a damaged stream lands in the unused bottom slot.
    if (p > m.SymbolCount()) throw EArchiveCorrupt("invalid coded data");
    const int symbol = m.SymbolAt(p);
    FHigh = FLow + div(range * cum[p - 1]) - 1;
    FLow = FLow + div(range * cum[p]);
    const TRenorm r(FLow, FHigh);
    if (r.k > 0) {
        FLow = ShiftOut(FLow, r.k, 0);
        FHigh = ShiftOut(FHigh, r.k, (1u << r.k) - 1);
        FValue = ShiftOut(FValue, r.k, FBits.GetBits(r.k));
    }
    if (r.m > 0) {
        FLow = ShiftOut(FLow, r.m, 0) ^ kHalf;
        FHigh = ShiftOut(FHigh, r.m, (1u << r.m) - 1) ^ kHalf;
        FValue = ShiftOut(FValue, r.m, FBits.GetBits(r.m)) ^ kHalf;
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
