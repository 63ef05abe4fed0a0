// libFuzzer target: the case-file reader down to the desktops. The text is read as a whole case; what
// was read is written back and must read again to the same text; it is read once more into the
// current desktop (merging); and every merged rubric is split again from its enciphered history.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "../tests/workspace/desktop_fixture.h"

namespace fuzzcase {

using namespace galv;

int Run(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    test::TCaseFixture f;
    try {
        f.D.LoadCaseText(text, nullptr, false, true);
    } catch (const ECaseFileError&) {
        // Not a case file: reported, and the case is as it was (one empty basic desktop).
        if (f.D.Count() != 1 || !f.D.Desktop(0)->Rubrics.empty()) __builtin_trap();
        return 0;
    }
    const std::string saved = f.D.SaveCaseText(nullptr);
    {
        test::TCaseFixture again;
        again.D.LoadCaseText(saved, nullptr, false, true);
        if (again.D.SaveCaseText(nullptr) != saved) __builtin_trap();
    }
    // A text that loaded once loads again, merged into a desktop.
    f.D.LoadCaseText(text, f.D.CurrentDesktop(), true, true);

    for (int i = 0; i < f.D.Count(); ++i) {
        f.D.SelectDesktop(i);
        TDesktop* desktop = f.D.CurrentDesktop();
        std::vector<TDesktopNode*> grouped;
        for (const auto& r : desktop->Rubrics)
            if (f.D.IsGroupedRubric(r.get())) grouped.push_back(r.get());
        for (TDesktopNode* node : grouped) {
            desktop->FocusedNode = node;
            try {
                f.D.UngroupRubrics();
            } catch (const ECaseFileError&) {
                // A history that is no case text: reported by the command's handler.
            }
        }
    }
    (void)f.D.SaveCaseText(nullptr);
    return 0;
}

}  // namespace fuzzcase

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) { return fuzzcase::Run(data, size); }
