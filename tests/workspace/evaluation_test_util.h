/*
 * Builds small in-memory inputs for the evaluation tests and flattens a finished evaluation into
 * lists that are easy to compare. A catalogue and some rubrics are made first, the inputs are then
 * tied to that catalogue, and the ranking is read back with the same catalogue to turn remedy ids
 * into abbreviations. Remedy ids start at 1 throughout. The inputs hold only a pointer to the
 * catalogue, so it must outlive them.
 */
#pragma once
// Small desktops and catalogues for the evaluation tests.
#include <string>
#include <utility>
#include <vector>

#include "workspace/evaluation/evaluation.h"

namespace evaltest {

using galv::TEvalCatalogue;
using galv::TEvalDesktop;
using galv::TEvalRubric;

// Remedies 1 ... n named by abbrevs; polychrests by number.
inline TEvalCatalogue Catalogue(const std::vector<std::string>& abbrevs, const std::vector<int>& polychrests = {}) {
    TEvalCatalogue c;
    c.MaxRemId = static_cast<int32_t>(abbrevs.size());
    // An empty entry fills slot 0, so a remedy id indexes both lists directly.
    c.Abbrevs.push_back("");
    c.Names.push_back("");
    for (const std::string& a : abbrevs) {
        c.Abbrevs.push_back(a);
        c.Names.push_back(a + " full");
    }
    c.PolychrestFlags.assign(abbrevs.size(), '0');
    // The flags have no slot 0, so id p sits at p - 1: three abbreviations with polychrests {2}
    // give "010". Each p must lie between 1 and the number of abbreviations.
    for (int p : polychrests) c.PolychrestFlags[p - 1] = '1';
    return c;
}

// A rubric with (remedy, grade) children.
inline TEvalRubric Rubric(const std::string& name, int weight, const std::vector<std::pair<int, int>>& remedies,
                          bool positive = false, bool negative = false, int symId = 1) {
    TEvalRubric r;
    r.SymId = symId;
    r.SymName = name;
    r.Weight = weight;
    r.SymFilter = positive;
    r.SymNegFilter = negative;
    for (auto [rem, grade] : remedies) {
        galv::TEvalRemedyNode n;
        n.RemId = rem;
        n.Grade = grade;
        r.Remedies.push_back(n);
    }
    return r;
}

// (abbreviation, score) of the ranking, best first.
inline std::vector<std::pair<std::string, double>> Ranking(const galv::TEvaluation& ev, const TEvalCatalogue& c) {
    std::vector<std::pair<std::string, double>> out;
    // The scores are walked from the back, so best first depends on the evaluation keeping them in
    // ascending order.
    for (auto it = ev.FRemedyScores.rbegin(); it != ev.FRemedyScores.rend(); ++it)
        out.emplace_back(c.Abbrev(it->RemId), it->Score);
    return out;
}

inline std::vector<std::string> Names(const galv::TEvaluation& ev, const TEvalCatalogue& c) {
    std::vector<std::string> out;
    // The loop keeps the temporary ranking alive, so binding references to its pairs is valid
    // here.
    for (auto& [a, s] : Ranking(ev, c)) out.push_back(a);
    return out;
}

inline galv::TEvalInputs Inputs(const TEvalCatalogue& c, galv::TEvalSwitches sw = {}) {
    galv::TEvalInputs in;
    // Pass a named catalogue, not a temporary, because its address is kept.
    in.Catalogue = &c;
    in.GradeWeight = {0, 1, 1.5, 2.5, 4};
    in.Switches = sw;
    return in;
}

}  // namespace evaltest
