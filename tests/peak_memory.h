#pragma once
// The peak resident memory a piece of work adds to its process, as the kernel counts it: the
// high-water mark is reset to the present size first (clear_refs 5), so only what follows counts. The
// mark belongs to the whole process, so the work runs in a process of its own: a benchmark starts
// itself again for it, a test forks (StartPeakInChild).
#include <malloc.h>
#include <sys/wait.h>
#include <unistd.h>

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

// PeakAbove in a forked child, which ends at once when it has told the parent: nothing of the
// parent's (temporary folders, open files) is cleaned up there. Children may run side by side, each
// measured alone.
struct TPeakChild {
    pid_t pid = -1;
    int fd = -1;
};
inline TPeakChild StartPeakInChild(const std::function<bool()>& work) {
    int fds[2];
    if (pipe(fds) != 0) return {};
    const pid_t pid = fork();
    if (pid < 0) {
        close(fds[0]);
        close(fds[1]);
        return {};
    }
    if (pid == 0) {
        close(fds[0]);
        long long bytes = -1;
        try {
            bytes = PeakAbove(work);
        } catch (...) {
        }
        _exit(write(fds[1], &bytes, sizeof bytes) == static_cast<ssize_t>(sizeof bytes) ? 0 : 1);
    }
    close(fds[1]);
    return {pid, fds[0]};
}
// The child's figure; -1 when it failed.
inline long long WaitForPeak(const TPeakChild& child) {
    if (child.pid < 0) return -1;
    long long bytes = -1;
    const bool told = read(child.fd, &bytes, sizeof bytes) == static_cast<ssize_t>(sizeof bytes);
    close(child.fd);
    int status = 0;
    waitpid(child.pid, &status, 0);
    return told && WIFEXITED(status) && WEXITSTATUS(status) == 0 ? bytes : -1;
}
}  // namespace galvtest
