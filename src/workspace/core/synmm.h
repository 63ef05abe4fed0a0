#pragma once
// The synthetic materia medica: for the remedies the user chose, every rubric of the open repertory
// holding any of them with the grade of each, built from the in-memory ht_synmm image; and the
// filters over that list, which only change which rubrics are visible.
#include <QString>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace galv {

class TRepSearchData;
class TRubricCollation;

struct TMMNode {
    int32_t SymId = 0;
    std::string Text;    // code page 1250
    std::string Grades;  // one digit per chosen remedy, '0' when the rubric does not hold it
    bool Visible = true;
};

struct TSynMMList {
    std::vector<int32_t> Chosen;  // remedy ids in remedy-list order; column n + 1 is Chosen[n]
    std::vector<TMMNode> Nodes;   // list order
    int VisibleCount() const;
    void Clear() {
        Chosen.clear();
        Nodes.clear();
    }
};

// What generation and the filters read from the open repertory.
struct TSynMMSource {
    std::string_view SynMMImage;        // ht_synmm
    std::string_view RemedyCountImage;  // ht_rcnt
    std::function<std::string(int32_t)> RubricText;  // code page 1250; none: empty texts
    const TRubricCollation* Collation = nullptr;  // none: the order of the image
};

// The filter state the window's buttons hold.
struct TMMFilterState {
    int MinGrade = 1;     // 1 ... 4
    int UniqueLimit = 1;  // 1, 2, 3, 4, 5, 10, 20, 30
};

// The keyword lists the filter uses (code page 1250, lower case, folded when the filter folds).
struct TMMKeywords {
    std::vector<std::string> Words;
    std::vector<std::string> Excluded;
};

// The eight limits of the unique menu, in menu order.
inline constexpr int kUniqueLimits[8] = {1, 2, 3, 4, 5, 10, 20, 30};

// Rebuilds list for chosen (remedy ids in remedy-list order): one node per rubric holding at least
// one of them, sorted by text. With same or diff and more than one remedy the filters run once.
void GenerateMateriaMedica(TSynMMList& list, const TSynMMSource& source, const std::vector<int32_t>& chosen,
                           bool same, bool diff, bool unique, const TMMFilterState& state, bool fold,
                           const TMMKeywords& keywords);
// Sets every node's visibility; returns the number of visible nodes. Only the first of same, diff
// and unique applies; diff needs more than one chosen remedy.
int ApplyMMFilters(TSynMMList& list, const TSynMMSource& source, bool same, bool diff, bool fold,
                   bool useKeywords, bool unique, const TMMFilterState& state, const TMMKeywords& keywords);
// Splits the keyword box's text into words and excluded words ('-' in front). Words with characters
// outside code page 1250 can match no rubric. False when no word is left.
bool ParseMMKeywords(const QString& text, bool fold, TMMKeywords& keywords);
// A source over the open repertory's images and word index (index may be null).
TSynMMSource MakeSynMMSource(std::string_view synMMImage, std::string_view remedyCountImage,
                             const TRepSearchData* index, bool displayUppercase, const TRubricCollation* collation);

}  // namespace galv
