#pragma once
// Texts of the demo materia medica (UTF-8 literals), one row per demo remedy in the demo's order.
#include <cstddef>

namespace galv::mm::demo {

struct TDemoMMRemedy {
    const char* Abbrev;
    const char* KeynoteSk;
    const char* KeynoteEn;
    const char* WorseSk;
    const char* BetterSk;
    const char* WorseEn;
    const char* BetterEn;
};

extern const TDemoMMRemedy kMMRemedies[];
extern const size_t kMMRemedyCount;

}  // namespace galv::mm::demo
