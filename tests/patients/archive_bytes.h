#pragma once
// Reads an archive's member names straight from its bytes, as another program would: the directory
// offset from the end record, then each member record's stored name up to its zero byte.
#include <cstdint>
#include <string>
#include <vector>

namespace galvtest {

inline std::vector<std::string> RawMemberNames(const std::string& a) {
    const auto le32 = [&](size_t at) {
        uint32_t v = 0;
        for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<unsigned char>(a[at + static_cast<size_t>(i)]);
        return v;
    };
    std::vector<std::string> names;
    if (a.size() < 16 || a.compare(0, 4, "BWAR") != 0) return names;
    // A member record: "CFHS", six 32-bit fields, the name and a zero byte.
    for (size_t p = le32(a.size() - 4); p + 28 <= a.size() && a.compare(p, 4, "CFHS") == 0;) {
        const size_t end = a.find('\0', p + 28);
        if (end == std::string::npos) break;
        names.push_back(a.substr(p + 28, end - p - 28));
        p = end + 1;
    }
    return names;
}

// The name a reader that ends folders only at a backslash takes from a stored name.
inline std::string NameAfterBackslash(const std::string& stored) {
    const size_t cut = stored.find_last_of('\\');
    return cut == std::string::npos ? stored : stored.substr(cut + 1);
}

}  // namespace galvtest
