#pragma once
// What the evaluation reads, kept apart from the desktop tree and the remedy catalogue so that the
// ranking can be fed from the desktop model and from small fixtures alike. Texts are code page 1250.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace galv {

// One remedy child of a rubric on the desktop.
struct TEvalRemedyNode {
    int32_t RemId = 0;
    int32_t Grade = 0;  // the Weight field of a remedy node
    // The remedy's pair from the category statistics for the rubric's category; -1 until looked up.
    // The compensated evaluation caches them here; the caller copies them back onto its nodes.
    int32_t CatRemSymCount = -1;
    int32_t CatRemPercent = -1;
    double CompWeight = 0;  // compensated grade weight, recomputed at every compensated evaluation
};

// One rubric (top-level node) of the desktop, in tree order.
struct TEvalRubric {
    int32_t SymId = 0;
    int32_t CatId = -1;  // not positive: not looked up yet (or none)
    std::string SymName;
    int32_t Weight = 10;
    bool SymFilter = false;     // positive filter
    bool SymNegFilter = false;  // negative filter
    std::vector<TEvalRemedyNode> Remedies;
};

using TEvalDesktop = std::vector<TEvalRubric>;

// The remedy catalogue as the evaluation and its grids need it.
struct TEvalCatalogue {
    int32_t MaxRemId = 0;
    std::vector<std::string> Abbrevs;  // index RemId; entry 0 and gaps empty
    std::vector<std::string> Names;    // full names, index RemId (hints)
    std::string PolychrestFlags;       // character RemId - 1 is '1' for a polychrest

    bool IsPolychrest(int32_t remId) const {
        return remId >= 1 && static_cast<size_t>(remId) <= PolychrestFlags.size() && PolychrestFlags[remId - 1] == '1';
    }
    const std::string& Abbrev(int32_t remId) const { return entry(Abbrevs, remId); }
    const std::string& Name(int32_t remId) const { return entry(Names, remId); }

private:
    static const std::string& entry(const std::vector<std::string>& v, int32_t remId) {
        static const std::string empty;
        return remId >= 0 && static_cast<size_t>(remId) < v.size() ? v[remId] : empty;
    }
};

// Grade1Weight ... Grade4Weight of the settings object as GradeWeight[1] ... GradeWeight[4].
using TGradeWeights = std::array<double, 5>;

// The switches of the result page.
struct TEvalSwitches {
    bool UseGradeWeights = true;     // WeightButton down (else EqualWeightsButton)
    bool FilterPolychrests = false;  // FilterPolyButton
    bool Compensated = false;        // PowerSmallRemButton; ignored when the repertory forbids it
};

}  // namespace galv
