#pragma once
// What the desktops need of the open repertory and of the remedy catalogue. The workspace supplies
// an implementation over its databases and index images; tests supply a small fixture.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace galv {

struct TRubricRemedy {
    int32_t RemId = 0;
    int32_t Grade = 0;
};

class TDesktopRepertory {
public:
    virtual ~TDesktopRepertory() = default;

    // A repertory is open (commands that need one refuse otherwise).
    virtual bool IsOpen() const = 0;
    // The rubric's remedy count from the remedy-count index.
    virtual int RubricRemedyCount(int32_t symId) const = 0;
    // The rubric's remedies and grades from the repertory database.
    virtual std::vector<TRubricRemedy> RubricRemedies(int32_t symId) = 0;
    // The rubric is the source of a cross reference.
    virtual bool IsCrossReference(int32_t symId) const = 0;
    // Category compensation is not allowed in this repertory (new rubrics get category 0).
    virtual bool CompensationNotAllowed() const = 0;
    // The rubric's category (0 when none).
    virtual int32_t RubricCategory(int32_t symId, const std::string& name) = 0;
    // The number of categories loaded for the repertory; larger stored ids read as unknown.
    virtual int32_t CategoryCount() const = 0;
    // Automatic weights: whether new rubrics take them, and the weight of a rubric with n remedies.
    virtual bool AutoWeights() const { return false; }
    virtual int32_t AutoWeight(int remedyCount) const {
        (void)remedyCount;
        return 10;
    }

    // The remedy catalogue: its size (entries 0 .. size - 1), an entry's abbreviation (code page
    // 1250, empty outside the catalogue), the first entry with this abbreviation (-1 when none) and
    // an entry's position in abbreviation order.
    virtual int32_t RemedyCatalogueSize() const = 0;
    virtual std::string RemedyAbbrev(int32_t remId) const = 0;
    virtual int32_t FindRemedyByAbbrev(std::string_view abbrev) const = 0;
    virtual int32_t AbbrevRank(int32_t remId) const = 0;
};

}  // namespace galv
