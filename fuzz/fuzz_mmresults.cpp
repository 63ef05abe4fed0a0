// libFuzzer target: the search-results file (.gvs). Whatever the bytes, the reader either throws its
// own error or returns containers that the writer turns into a file the reader takes back unchanged.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "materia_medica/engine/mmsearch.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace galv::mm;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    TResultsFile file;
    try {
        file = ParseResultsFile(bytes, nullptr);
    } catch (const EResultsFileError&) {
        return 0;
    }
    // What it read writes back to a file that reads the same and writes back to itself, and is never
    // longer than the input (flags are written 0 or 1; left-out hits only shrink it).
    const std::string written = ResultsFileBytesOf(file.Containers, file.FoundWords);
    if (written.size() > size) abort();
    try {
        const TResultsFile again = ParseResultsFile(written, nullptr);
        if (ResultsFileBytesOf(again.Containers, again.FoundWords) != written) abort();
    } catch (const EResultsFileError&) {
        abort();
    }
    return 0;
}
