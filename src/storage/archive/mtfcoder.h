#pragma once
// Move-to-front and zero-run stage of the archiver. Values are positions in a move-to-front list of
// the 256 byte values (fresh for every block). A value v > 0 becomes the symbol v + 1; a run of L zeros
// becomes the binary digits of L + 1 below its leading 1, least significant first, as symbols 0 and 1.
#include <cstdint>
#include <vector>

namespace galv::bwarc {

// bytes -> move-to-front values, in place allowed.
void MoveToFrontEncode(const uint8_t* in, int32_t n, uint8_t* out);
// values -> bytes, in place allowed.
void MoveToFrontDecode(const uint8_t* in, int32_t n, uint8_t* out);

// Appends the symbols of n values (not the end symbol) to symbols.
void ValuesToSymbols(const uint8_t* values, int32_t n, std::vector<uint16_t>& symbols);

// Turns decoded symbols back into values, refusing to hold more than capacity values.
class TZeroRunDecoder {
public:
    TZeroRunDecoder(uint8_t* values, int32_t capacity) : FValues(values), FCapacity(capacity) {}
    // False when the values would not fit (a corrupt block).
    bool Put(int symbol) {
        if (symbol < 2) {
            if (FDigits >= 24) return false;  // a run longer than any block
            FRun += static_cast<int64_t>(symbol + 1) << FDigits;
            ++FDigits;
            return true;
        }
        if (!FlushRun() || FCount >= FCapacity) return false;
        FValues[FCount++] = static_cast<uint8_t>(symbol - 1);
        return true;
    }
    bool Finish() { return FlushRun(); }
    int32_t Count() const { return FCount; }

private:
    bool FlushRun() {
        if (FRun > FCapacity - FCount) return false;
        for (int64_t k = 0; k < FRun; ++k) FValues[FCount++] = 0;
        FRun = 0;
        FDigits = 0;
        return true;
    }
    uint8_t* FValues;
    int32_t FCapacity;
    int32_t FCount = 0;
    int64_t FRun = 0;
    int FDigits = 0;
};

}  // namespace galv::bwarc
