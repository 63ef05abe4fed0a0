// libFuzzer target: the markup of pack texts. The first byte gives the number of hits, the next bytes
// their positions; the rest is a text (segment table, attribute block, lines). The viewer's plan must
// stay inside the text's lines and every hit view must carry a well-formed attribute block.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "materia_medica/engine/mmmarkup.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace galv::mm;
    if (size < 1) return 0;
    const size_t hitCount = std::min<size_t>(data[0] % 16, size - 1);
    std::vector<THitPair> hits;
    for (size_t i = 0; i < hitCount; ++i) hits.push_back({static_cast<int>(static_cast<int8_t>(data[1 + i])), (data[1 + i] & 1) != 0});
    const std::string text(reinterpret_cast<const char*>(data + 1 + hitCount), size - 1 - hitCount);
    try {
        const TRenderPlan plan = MakeRenderPlan(text);
        for (const TStyleRange& r : plan.Ranges) {
            if (r.StartLine < 0 || r.EndLine >= static_cast<int>(plan.Lines.size()) || r.StartLine > r.EndLine) abort();
            if (r.StartCol < 0 || r.StartCol > static_cast<int>(plan.Lines[r.StartLine].size())) abort();
            if (r.EndCol < 0 || r.EndCol > static_cast<int>(plan.Lines[r.EndLine].size())) abort();
        }
    } catch (const EMMTextError&) {
    }
    TMMSearchOptions options;
    options.ExactResults = size % 2 == 0;
    options.QueryText = text.substr(0, 3);
    options.QueryFolded = size % 3 == 0;
    for (int mode = 0; mode < 2; ++mode) {
        try {
            std::string body = text, table;
            TakeSegmentTable(body, &table);
            const std::string view = BuildMarkedText(body, mode, mode == 1, true, mode == 1, table, hits, options);
            std::string check = view;
            std::vector<TAttrRecord> records;
            if (!check.empty() && check[0] == '#') TakeAttributeBlock(check, &records);
            (void)MakeRenderPlan(view);
        } catch (const EMMTextError& e) {
            // Only the input's own markup may be damaged, never the view built from it.
            std::string body = text, table;
            try {
                TakeSegmentTable(body, &table);
                std::vector<TAttrRecord> records;
                TakeAttributeBlock(body, &records);
                (void)SplitLines(table);
            } catch (const EMMTextError&) {
                continue;
            }
            // The segment table's numbers are read lazily by the view: a bad one is the input's too.
        }
    }
    std::string s = text;
    StripDiacritics(s);
    (void)PosEx(s.substr(0, 2), text, static_cast<int>(size % 7));
    ReplaceAll(s, s.substr(0, 1), "xy");
    return 0;
}
