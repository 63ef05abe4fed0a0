#pragma once
// The evaluation (repertorization): ranks every remedy over the rubrics of a desktop, filters, sorts
// equal scores by abbreviation, orders the rubrics for the analysis grid and runs the family analysis.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "workspace/evaluation/compensation.h"
#include "workspace/evaluation/evalinput.h"

namespace galv {

// Internal consistency failures of the evaluation ("Internal sort error",
// "Families evaluation internal error.").
class EEvaluation : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Score of one remedy.
struct TRepRemedyRec {
    int32_t RemId = 0;
    double Score = 0;
    bool InCategory = false;  // compensated: stands in a rubric of a known category
    bool InRubric = false;    // stands in the rubric being scored
    std::vector<int32_t> CategoryHits;  // per category: the desktop's rubrics of it holding the remedy
    bool Excluded = false;    // stands in a negative-filter rubric
    int32_t PositiveHits = 0;  // positive-filter rubrics holding the remedy
};

// One family of the family analysis.
struct TRepFamRec {
    int32_t FamId = 0;
    std::string Name;  // set when the grid is filled
    double Value = 0;  // sum of the scores while collecting, then the family value
    double Median = 0;
    int32_t Count = 0;
    std::vector<int64_t> Scores100;  // score x 100, rounded, in order of collection (best first)
    std::vector<int32_t> Remedies;   // in order of collection
};

// What the family analysis asks of the families.
class IFamilySource {
public:
    virtual ~IFamilySource() = default;
    // Ascending ids of the families indexed for the remedy; empty when none.
    virtual void GetFamiliesOfRemedy(int32_t remId, std::vector<int32_t>& famIds) const = 0;
    // Name and remedy count; EEvaluation("Families evaluation internal error.") for an unknown id.
    virtual void GetFamilyInfo(int32_t famId, std::string& name, int32_t& remedyCount) const = 0;
};

enum class TEvalOutcome {
    NoRubrics,    // the desktop has no rubric: the grids stay as they are
    NothingLeft,  // no remedy survived the filters
    Ranked,       // FRemedyScores holds the ranking
};

struct TEvalInputs {
    const TEvalCatalogue* Catalogue = nullptr;
    TGradeWeights GradeWeight{0, 1, 2, 3, 4};
    TEvalSwitches Switches;
    const TCompensationData* Compensation = nullptr;  // null: the compensated evaluation is not possible
    int32_t RubricSortMode = 0;                       // 0 by name, otherwise by weight then name
    const IFamilySource* Families = nullptr;          // null: no family analysis
};

class TEvaluation {
public:
    // After ResetRemedyScores one record per remedy number (entry i is remedy i + 1); after an
    // evaluation only the survivors, ascending by score (best last), equal scores in descending
    // abbreviation order so that readers from the end see them ascending.
    std::vector<TRepRemedyRec> FRemedyScores;
    // Indices into the desktop of the rubrics that are not negative filters, in analysis-grid order.
    std::vector<int32_t> FRubricOrder;
    // After an evaluation: the families shown, best first.
    std::vector<TRepFamRec> FFamilyScores;
    int32_t FPopupRemedy = -1;
    int32_t RubricCount = 0;          // every rubric of the evaluated desktop, filters included
    int32_t PositiveFilterCount = 0;

    void ResetRemedyScores(int32_t maxRemId, int32_t categoryCount);
    TEvalOutcome EvaluateDesktop(TEvalDesktop& desktop, const TEvalInputs& inputs);

    // The record of a remedy among the current scores, or null.
    const TRepRemedyRec* FindRemedyScore(int32_t remId) const;
    // Index in FRemedyScores of a remedy, or -1.
    int32_t IndexOfRemedy(int32_t remId) const;

    // Steps, public for the tests.
    void FilterAndSortScores(const TEvalCatalogue& catalogue, bool filterPolychrests);
    void BuildRubricOrder(const TEvalDesktop& desktop, int32_t rubricSortMode);
    void EvaluateFamilies(const IFamilySource& families);

private:
    void addCategoryCompensation(const TCompensationData& data, int32_t remedyCount, int32_t weight, int32_t catId);
    void rebuildPositions();
    std::vector<int32_t> FPosition;  // index in FRemedyScores by remedy number, -1 when absent
};

// Two-pointer quicksorts of the evaluation, exposed so that their order of equal keys can be tested.
void SortScoresByValue(std::vector<TRepRemedyRec>& scores, int32_t lo, int32_t hi);
void SortScoresByName(std::vector<TRepRemedyRec>& scores, const TEvalCatalogue& catalogue, int32_t lo, int32_t hi);
// ASCII-only case-insensitive comparison, other bytes by value (< 0, 0, > 0).
int CompareText(std::string_view a, std::string_view b);
// Rubrics: higher weight first when sortMode is not 0, then CompareText of the names.
int CompareRubricNodes(const TEvalRubric& a, const TEvalRubric& b, int32_t sortMode);

// The family analysis: collects the surviving remedies (scores ascending, best last) into their
// families and returns the families of more than one remedy, best first; equal values by name.
std::vector<TRepFamRec> EvaluateFamilies(const std::vector<TRepRemedyRec>& scores, const IFamilySource& families);

}  // namespace galv
