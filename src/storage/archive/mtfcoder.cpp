/*
 * Turns a block's column into small numbers: each byte becomes its place in a list ordered by
 * latest use, and runs of place 0 then shrink to binary digits.
 */
#include "storage/archive/mtfcoder.h"

#include <cstring>

namespace galv::bwarc {

void MoveToFrontEncode(const uint8_t* in, int32_t n, uint8_t* out) {
    uint8_t list[256];
    for (int i = 0; i < 256; ++i) list[i] = static_cast<uint8_t>(i);
    for (int32_t k = 0; k < n; ++k) {
        const uint8_t b = in[k];
        if (list[0] == b) {
            out[k] = 0;
            continue;
        }
        // memchr cannot miss: the list is a permutation of all 256 bytes, and slot 0 was ruled out
        // above.
        const auto pos = static_cast<const uint8_t*>(std::memchr(list + 1, b, 255)) - list;
        std::memmove(list + 1, list, static_cast<size_t>(pos));
        list[0] = b;
        out[k] = static_cast<uint8_t>(pos);
    }
}

void ValuesToSymbols(const uint8_t* values, int32_t n, std::vector<uint16_t>& symbols) {
    int32_t run = 0;
    // A run of 5 starts at x = 6 and gives 0, then 1 from x = 3: two symbols.
    auto flushRun = [&] {
        if (run == 0) return;
        // The digits of run + 1 below its leading 1, least significant first.
        for (uint32_t x = static_cast<uint32_t>(run) + 1; x > 1; x >>= 1) symbols.push_back(static_cast<uint16_t>(x & 1));
        run = 0;
    };
    for (int32_t k = 0; k < n; ++k) {
        if (values[k] == 0) {
            ++run;
            continue;
        }
        flushRun();
        symbols.push_back(static_cast<uint16_t>(values[k] + 1));
    }
    flushRun();
}

}  // namespace galv::bwarc
