#pragma once
// Move-to-front and zero-run stage of the archiver. Values are positions in a move-to-front list of
// the 256 byte values (fresh for every block). A value v > 0 becomes the symbol v + 1; a run of L zeros
// becomes the binary digits of L + 1 below its leading 1, least significant first, as symbols 0 and 1.
// The decoder goes from the symbols straight to the bytes.
#include <cstdint>
#include <cstring>
#include <vector>

namespace galv::bwarc {

// bytes -> move-to-front values, in place allowed.
void MoveToFrontEncode(const uint8_t* in, int32_t n, uint8_t* out);

// Appends the symbols of n values (not the end symbol) to symbols.
void ValuesToSymbols(const uint8_t* values, int32_t n, std::vector<uint16_t>& symbols);

// Turns decoded symbols back into the block's column: zero runs and move-to-front values become the
// bytes they stand for (a run repeats the byte at the front of the list), each byte value counted on
// the way, which the inverse block sort starts from. Refuses to hold more than capacity bytes.
class TColumnDecoder {
public:
    TColumnDecoder(uint8_t* column, int32_t capacity) : FColumn(column), FCapacity(capacity) {
        for (int i = 0; i < 256; ++i) FList[i] = static_cast<uint8_t>(i);
    }
    // False when the bytes would not fit (a corrupt block). symbol: 0..256.
    bool Put(int symbol) {
        if (symbol < 2) {
            if (FDigits >= 24) return false;  // a run longer than any block
            FRun += static_cast<int64_t>(symbol + 1) << FDigits;
            ++FDigits;
            return true;
        }
        if (!FlushRun() || FCount >= FCapacity) return false;
        // The value symbol - 1 is the byte's place in the list; the byte moves to the front.
        const auto v = static_cast<size_t>(symbol - 1);
        const uint8_t b = FList[v];
        std::memmove(FList + 1, FList, v);
        FList[0] = b;
        FColumn[FCount++] = b;
        ++FCounts[b];
        return true;
    }
    bool Finish() { return FlushRun(); }
    int32_t Count() const { return FCount; }
    // How many times each byte value stands in the column.
    const int32_t* Counts() const { return FCounts; }

private:
    bool FlushRun() {
        if (FRun > FCapacity - FCount) return false;
        std::memset(FColumn + FCount, FList[0], static_cast<size_t>(FRun));
        FCount += static_cast<int32_t>(FRun);
        FCounts[FList[0]] += static_cast<int32_t>(FRun);
        FRun = 0;
        FDigits = 0;
        return true;
    }
    uint8_t* FColumn;
    int32_t FCapacity;
    int32_t FCount = 0;
    int64_t FRun = 0;
    int FDigits = 0;
    uint8_t FList[256];
    int32_t FCounts[256] = {};
};

}  // namespace galv::bwarc
