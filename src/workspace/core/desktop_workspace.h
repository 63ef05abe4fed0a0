#pragma once
// The desktops' view of the workspace: the open repertory's remedy counts, bridge rows, cross
// references and categories, the automatic weights and the remedy catalogue; and the hand-over of a
// desktop to the evaluation and of its cached statistics back.
#include "workspace/desktop/desktops.h"
#include "workspace/evaluation/evalinput.h"

namespace galv {

class TWorkspace;

class TWorkspaceDesktopRepertory : public TDesktopRepertory {
public:
    explicit TWorkspaceDesktopRepertory(TWorkspace& ws) : FWs(ws) {}

    bool IsOpen() const override;
    int RubricRemedyCount(int32_t symId) const override;
    std::vector<TRubricRemedy> RubricRemedies(int32_t symId) override;
    bool IsCrossReference(int32_t symId) const override;
    bool CompensationNotAllowed() const override;
    int32_t RubricCategory(int32_t symId, const std::string& name) override;
    int32_t CategoryCount() const override;
    bool AutoWeights() const override;
    int32_t AutoWeight(int remedyCount) const override;
    int32_t RemedyCatalogueSize() const override;
    std::string RemedyAbbrev(int32_t remId) const override;
    int32_t FindRemedyByAbbrev(std::string_view abbrev) const override;
    int32_t AbbrevRank(int32_t remId) const override;

private:
    TWorkspace& FWs;
};

// The rubrics of a desktop in tree order, as the evaluation reads them.
TEvalDesktop ToEvalDesktop(const TDesktop& desktop);
// The categories and per-remedy statistics the evaluation looked up go back onto the desktop's
// nodes (same order as ToEvalDesktop gave them).
void StoreEvalDesktop(const TEvalDesktop& eval, TDesktop& desktop);

}  // namespace galv
