// libFuzzer target: the RTF reader on any bytes, and the writer on what it read. Reading what the
// writer wrote must give the same document back, and the plain text read alone must be the model's.
#include <cstdint>
#include <string_view>

#include "patients/core/rtf.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view in(reinterpret_cast<const char*>(data), size);
    const galv::TRtfDocument doc = galv::ReadRtf(in);
    if (doc.Paragraphs.empty()) __builtin_trap();
    if (galv::RtfPlainText(in) != doc.PlainText()) __builtin_trap();
    const galv::TRtfDocument again = galv::ReadRtf(galv::WriteRtf(doc));
    if (!(again == doc)) __builtin_trap();
    return 0;
}
