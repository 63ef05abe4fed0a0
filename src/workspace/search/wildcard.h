#pragma once
// Wildcard masks as the maintenance tools and the structure search use them: '*' any run of
// characters, '?' any one character; compared exactly (callers lower-case both sides).
#include <cstddef>

namespace galv {

template <typename Text>
bool MatchesMask(const Text& text, const Text& mask) {
    const size_t none = static_cast<size_t>(-1);
    size_t t = 0, m = 0, starM = none, starT = 0;
    const size_t tn = static_cast<size_t>(text.size()), mn = static_cast<size_t>(mask.size());
    while (t < tn) {
        if (m < mn && (mask[m] == '?' || mask[m] == text[t])) {
            ++t;
            ++m;
        } else if (m < mn && mask[m] == '*') {
            starM = m++;
            starT = t;
        } else if (starM != none) {
            m = starM + 1;
            t = ++starT;
        } else {
            return false;
        }
    }
    while (m < mn && mask[m] == '*') ++m;
    return m == mn;
}

}  // namespace galv
