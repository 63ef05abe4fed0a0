#pragma once
// The peak resident memory a piece of work adds to its process, as the kernel counts it: the
// high-water mark is reset to the present size first (clear_refs 5), so only what follows counts. The
// mark belongs to the whole process, so the work runs in a process of its own, freshly started (the
// program starts itself again for it): a forked child would inherit its parent's heap, whose free
// blocks take the work's first large buffers and keep their pages, so the figure would depend on what
// the parent did before.
#include <malloc.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>

namespace galvtest {

// kB of a line of /proc/self/status; -1 when there is none.
inline long StatusKb(const char* key) {
    std::ifstream in("/proc/self/status");
    std::string line;
    const size_t n = std::strlen(key);
    while (std::getline(in, line))
        if (line.compare(0, n, key) == 0 && line.size() > n && line[n] == ':') return std::atol(line.c_str() + n + 1);
    return -1;
}

// Bytes above the size before work at its peak; -1 when work fails or the marks cannot be read.
inline long long PeakAbove(const std::function<bool()>& work) {
    // Memory the allocator kept from earlier work would be reused without showing in the mark.
    malloc_trim(0);
    { std::ofstream("/proc/self/clear_refs") << "5"; }
    const long start = StatusKb("VmRSS");
    const bool ok = work();
    const long peak = StatusKb("VmHWM");
    if (!ok || start < 0 || peak < 0) return -1;
    return (peak - start) * 1024LL;
}

}  // namespace galvtest
