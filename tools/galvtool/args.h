#pragma once
// Taking options out of a command's arguments, so that what is left are the positional ones.
#include <cstddef>
#include <string>
#include <vector>

#include "galvtool/command.h"

namespace galvtool {

// True (and the flag removed) when the flag is given.
inline bool TakeFlag(Args& a, const char* flag) {
    for (auto it = a.begin(); it != a.end(); ++it) {
        if (*it == flag) {
            a.erase(it);
            return true;
        }
    }
    return false;
}

// The value after the flag's first occurrence (both removed), or def when the flag is not given.
inline std::string TakeValue(Args& a, const char* flag, const std::string& def = {}) {
    for (auto it = a.begin(); it != a.end(); ++it) {
        if (*it == flag) {
            if (it + 1 == a.end()) throw UsageError{std::string(flag) + " needs a value"};
            std::string v = *(it + 1);
            a.erase(it, it + 2);
            return v;
        }
    }
    return def;
}

// The values of every occurrence of a flag that takes `values` values, in order (all removed).
inline std::vector<std::string> TakeAll(Args& a, const char* flag, int values) {
    std::vector<std::string> out;
    for (size_t i = 0; i < a.size();) {
        if (a[i] != flag) {
            ++i;
            continue;
        }
        if (i + static_cast<size_t>(values) >= a.size()) throw UsageError{std::string(flag) + " needs a value"};
        for (int k = 1; k <= values; ++k) out.push_back(a[i + static_cast<size_t>(k)]);
        a.erase(a.begin() + static_cast<std::ptrdiff_t>(i), a.begin() + static_cast<std::ptrdiff_t>(i) + values + 1);
    }
    return out;
}

// A whole argument as an integer; a wrong argument otherwise, named by what when given.
inline int Number(const std::string& s, const char* what = nullptr) {
    try {
        size_t used = 0;
        const int v = std::stoi(s, &used);
        if (used == s.size()) return v;
    } catch (...) {
    }
    throw UsageError{what ? std::string(what) + " must be a number" : "not a number: " + s};
}

}  // namespace galvtool
