/*
 * Looks for a byte pattern in a caller's buffer, one hit per call. The setters only record the
 * pattern and case flag and mark the skip table stale; the next FindNext rebuilds it through
 * Prepare. FindFirst puts the position on the last byte of the first possible window and leaves
 * the scan to FindNext, which keeps the position in FCurrent between calls. Setting a buffer drops
 * that position, so the following search starts from the beginning.
 */
#include "storage/util/bytesearch.h"

#include "storage/base/codepage.h"

#include <algorithm>

namespace galv {

TBaseSearch::TBaseSearch() {
    for (int b = 0; b < 256; ++b) FLowerMap[b] = cp1250::kLower[b];
}

TBaseSearch::~TBaseSearch() { SetBuffer(nullptr, 0); }

void TBaseSearch::SetPattern(std::string_view pattern) {
    if (pattern == FPattern) return;
    FPattern.assign(pattern);
    FPatternLength = static_cast<int32_t>(FPattern.size());
    FPrepared = false;
}

void TBaseSearch::SetCaseSensitive(bool value) {
    if (value == FCaseSensitive) return;
    FCaseSensitive = value;
    FPrepared = false;
}

void TBaseSearch::SetBuffer(const void* buffer, int32_t length) {
    FStart = FCurrent = FEnd = nullptr;
    FLength = 0;
    FStarted = false;
    if (buffer && length > 0) {
        FStart = static_cast<const unsigned char*>(buffer);
        FLength = length;
        FEnd = FStart + length;
    }
}

// Each byte gets the distance from its last place before the final one to the pattern's end, or m
// when it is not there. For "abcab" that is a=1, b=3, c=2 and 5 for the rest. The final byte's own
// distance (b=3) then moves to FLastShift and its entry becomes 0, which marks a window worth
// comparing. FLastShift is at least 1, so a failed comparison still moves on.
void TBaseSearch::Prepare() {
    const int32_t m = FPatternLength;
    if (m == 0) return;
    const auto* p = reinterpret_cast<const unsigned char*>(FPattern.data());
    FSkip.fill(m);
    for (int32_t i = 1; i <= m - 1; ++i) FSkip[Key(p[i - 1])] = m - i;
    const unsigned char last = Key(p[m - 1]);
    FLastShift = FSkip[last];
    FSkip[last] = 0;
    FPrepared = true;
}

int32_t TBaseSearch::FindFirst() {
    FStarted = true;
    if (!FStart) FCurrent = nullptr;
    else if (FPatternLength == 0 || FPatternLength > FLength) FCurrent = FEnd;
    else FCurrent = FStart + (FPatternLength - 1);
    return FindNext();
}

int32_t TBaseSearch::FindNext() {
    if (!FStarted) return FindFirst();  // start as FindFirst does rather than from an unset position
    if (!FPrepared) Prepare();
    const int32_t m = FPatternLength;
    if (m == 0 || FLength < m || FCurrent == nullptr || FCurrent >= FEnd) {
        FCurrent = FEnd;
        return -1;
    }
    const auto* p = reinterpret_cast<const unsigned char*>(FPattern.data());
    const unsigned char* cur = FCurrent;
    // A pattern made longer since the last call must not compare bytes before the buffer.
    if (cur - FStart < m - 1) cur = FStart + (m - 1);
    // Steps are compared with the room left, so the position never moves past the end of the buffer.
    const auto advance = [&](int32_t s) {
        if (FEnd - cur <= s) cur = FEnd;
        else cur += s;
    };
    if (FCaseSensitive) {
        while (cur < FEnd) {
            const int32_t s = FSkip[*cur];
            if (s > 0) { advance(s); continue; }
            const unsigned char* start = cur - (m - 1);
            int32_t i = 0;
            while (i < m - 1 && start[i] == p[i]) ++i;
            if (i == m - 1) {
                // Stepping by the whole pattern keeps hits apart: "aa" in "aaaa" is found at 0 and
                // 2, not at 1.
                advance(m);
                FCurrent = cur;
                return static_cast<int32_t>(start - FStart);
            }
            advance(FLastShift);
        }
    } else {
        while (cur < FEnd) {
            const int32_t s = FSkip[FLowerMap[*cur]];
            if (s > 0) { advance(s); continue; }
            const unsigned char* start = cur - (m - 1);
            int32_t i = 0;
            while (i < m - 1 && FLowerMap[start[i]] == FLowerMap[p[i]]) ++i;
            if (i == m - 1) {
                advance(m);
                FCurrent = cur;
                return static_cast<int32_t>(start - FStart);
            }
            advance(FLastShift);
        }
    }
    FCurrent = FEnd;
    return -1;
}

void TSearch::SetBuffer(const void* buffer, int32_t length) { TBaseSearch::SetBuffer(buffer, length); }

}  // namespace galv
