// libFuzzer target: the synthetic materia medica over arbitrary ht_synmm and ht_rcnt bytes, chosen
// remedy ids, filter switches and keyword bytes. Generation never reads outside a record and the
// filters only hide nodes.
#include <QString>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz_input.h"
#include "workspace/core/synmm.h"

namespace {

using TSynMMInput = galvfuzz::TInput;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TSynMMInput in{data, size};
    std::vector<int32_t> chosen(in.Byte() % 9);
    for (int32_t& id : chosen) id = static_cast<int16_t>(in.Byte() | in.Byte() << 8);  // negatives too
    const uint8_t switches = in.Byte();
    galv::TMMFilterState state;
    state.MinGrade = 1 + in.Byte() % 4;
    state.UniqueLimit = galv::kUniqueLimits[in.Byte() % 8];
    const std::string keywordBytes = in.Bytes(in.Byte());
    const std::string counts = in.Bytes(in.Byte() * 2u);
    const std::string image = in.Bytes(in.n);

    galv::TSynMMSource source;
    source.SynMMImage = image;
    source.RemedyCountImage = counts;
    // Texts taken from the keyword bytes, so that keywords sometimes match.
    source.RubricText = [&](int32_t symId) { return keywordBytes.substr(static_cast<size_t>(symId) % (keywordBytes.size() + 1)); };

    galv::TSynMMList list;
    const bool same = switches & 1, diff = switches & 2, unique = switches & 4, fold = switches & 8;
    galv::TMMKeywords keywords;
    galv::GenerateMateriaMedica(list, source, chosen, same, diff, unique, state, fold, keywords);
    if (list.Chosen != chosen) std::abort();
    if (list.Nodes.size() > image.size() / 8) std::abort();
    for (const galv::TMMNode& node : list.Nodes) {
        if (node.Grades.size() != chosen.size()) std::abort();
        // An entry of grade 0 adds its rubric with nothing shown, as an entry of the image it is.
        for (char g : node.Grades)
            if (g < '0' || g > '9') std::abort();
    }
    galv::ParseMMKeywords(switches & 16 ? QString::fromUtf8(keywordBytes.data(), static_cast<qsizetype>(keywordBytes.size()))
                                        : QString::fromLatin1(keywordBytes.data(), static_cast<qsizetype>(keywordBytes.size())),
                          fold, keywords);
    for (const auto* words : {&keywords.Words, &keywords.Excluded})
        for (const std::string& w : *words)
            if (w.empty()) std::abort();
    const size_t before = list.Nodes.size();
    const int shown = galv::ApplyMMFilters(list, source, same, diff, fold, switches & 32, unique, state, keywords);
    if (list.Nodes.size() != before || shown != list.VisibleCount() || shown < 0) std::abort();
    return 0;
}
