#pragma once
// The fuzz input read from the front: single bytes, then runs of bytes; past the end only zeros and
// empty runs.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

namespace galvfuzz {

struct TInput {
    const uint8_t* p;
    size_t n;
    uint8_t Byte() {
        if (n == 0) return 0;
        --n;
        return *p++;
    }
    std::string Bytes(size_t len) {
        len = std::min(len, n);
        std::string s(reinterpret_cast<const char*>(p), len);
        p += len;
        n -= len;
        return s;
    }
};

}  // namespace galvfuzz
