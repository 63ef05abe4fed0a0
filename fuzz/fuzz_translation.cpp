// libFuzzer target: the translation tools' phrase splitter and word translator on any text. The
// first line is the word table (pairs of words), the rest the Slovak and English rubric texts.
#include <cstdint>
#include <exception>
#include <string>
#include <string_view>

#include "workspace/maintenance/translation.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view all(reinterpret_cast<const char*>(data), size);
    const size_t nl = all.find('\n');
    const std::string_view table = all.substr(0, nl == std::string_view::npos ? 0 : nl);
    const std::string_view text = nl == std::string_view::npos ? all : all.substr(nl + 1);

    for (const std::string& phrase : galv::SplitTranslationText(text))
        if (phrase.size() > text.size()) __builtin_trap();

    galv::TWordTranslator t;
    size_t pos = 0;
    while (pos < table.size()) {
        const size_t end = std::min(table.find(' ', pos), table.size());
        const size_t mid = (pos + end) / 2;
        t.AddRow(table.substr(pos, mid - pos), table.substr(mid, end - mid), table.substr(pos, 1));
        pos = end + 1;
    }
    const size_t half = text.size() / 2;
    try {
        t.TranslateText(text.substr(0, half), text.substr(half));
    } catch (const std::exception&) {
        // The word table gave no choice for a word: reported, nothing else.
    }
    return 0;
}
