/*
 * Answers the desktops' questions about the repertory straight from the workspace, and converts
 * desktops to and from the evaluation's plain records. The adapter keeps nothing but a reference
 * to the workspace, so its answers follow whatever repertory and catalogue are loaded there.
 * Look-ups that need the database go through the workspace's one ReadQuery, while the others read
 * lists and images in memory. ToEvalDesktop and StoreEvalDesktop form a pair that matches rubrics
 * and remedies by position alone.
 */
#include "workspace/core/desktop_workspace.h"

#include "storage/base/codepage.h"
#include "workspace/core/workspace.h"
#include "workspace/evaluation/compensation.h"
#include "workspace/repertory/index_aux.h"

namespace galv {

bool TWorkspaceDesktopRepertory::IsOpen() const { return FWs.FRepInfo && FWs.FRepInfo->Opened; }

int TWorkspaceDesktopRepertory::RubricRemedyCount(int32_t symId) const {
    return GetRemedyCount(FWs.FGeneralInfo.RemedyCountImage, symId);
}

// Gives no rows without a repertory. An active ReadQuery is closed first, so a caller in the
// middle of reading from it loses its place; finish such a loop before calling this.
std::vector<TRubricRemedy> TWorkspaceDesktopRepertory::RubricRemedies(int32_t symId) {
    std::vector<TRubricRemedy> rows;
    if (!FWs.FRepInfo) return rows;
    TDISqlite3UniDirQuery& q = FWs.ReadQuery;
    if (q.Active()) q.Close();
    q.Open("SELECT RemId, RemGrade FROM " + FWs.FRepInfo->BridgeTable + " WHERE SymId=" + std::to_string(symId));
    while (!q.Eof()) {
        rows.push_back({q.AsInteger(0), q.AsInteger(1)});
        q.Next();
    }
    q.Close();
    return rows;
}

bool TWorkspaceDesktopRepertory::IsCrossReference(int32_t symId) const {
    return FWs.FGeneralInfo.IsXRefSource(symId);
}

// Without a repertory object this answers false, whereas MakeCompensationData marks compensation
// as not allowed in that case.
bool TWorkspaceDesktopRepertory::CompensationNotAllowed() const {
    return FWs.FRepInfo && FWs.FRepInfo->CompensationNotAllowed;
}

int32_t TWorkspaceDesktopRepertory::RubricCategory(int32_t symId, const std::string& name) {
    return GetRubricCategory(FWs.ReadQuery, symId, name);
}

int32_t TWorkspaceDesktopRepertory::CategoryCount() const { return static_cast<int32_t>(FWs.FCategories.size()); }

bool TWorkspaceDesktopRepertory::AutoWeights() const { return FWs.FGeneralInfo.AutoWeights; }

// The galv:: prefix is needed: inside the class the plain name finds this one-argument method,
// which hides the free function.
int32_t TWorkspaceDesktopRepertory::AutoWeight(int remedyCount) const {
    return galv::AutoWeight(remedyCount, FWs.FGeneralInfo.AutoWeightModel);
}

int32_t TWorkspaceDesktopRepertory::RemedyCatalogueSize() const {
    return static_cast<int32_t>(FWs.FRemedyAbbrevs.size());
}

// Remedy ids index the catalogue directly: with 100 entries, ids 0 to 99 are valid and others give
// an empty string.
std::string TWorkspaceDesktopRepertory::RemedyAbbrev(int32_t remId) const {
    if (remId < 0 || remId >= RemedyCatalogueSize()) return {};
    return cp1250::fromUnicode(FWs.FRemedyAbbrevs[remId]);
}

// The result is the list index, which is also the remedy id; the first match wins when
// abbreviations differ only in case, and -1 means none.
int32_t TWorkspaceDesktopRepertory::FindRemedyByAbbrev(std::string_view abbrev) const {
    // The catalogue's string list finds names without regard to case.
    const QString wanted = cp1250::toUnicode(abbrev);
    for (qsizetype i = 0; i < FWs.FRemedyAbbrevs.size(); ++i)
        if (FWs.FRemedyAbbrevs[i].compare(wanted, Qt::CaseInsensitive) == 0) return static_cast<int32_t>(i);
    return -1;
}

int32_t TWorkspaceDesktopRepertory::AbbrevRank(int32_t remId) const {
    if (remId < 0 || static_cast<size_t>(remId) >= FWs.FAbbrevRank.size()) return -1;
    return FWs.FAbbrevRank[static_cast<size_t>(remId)];
}

TEvalDesktop ToEvalDesktop(const TDesktop& desktop) {
    TEvalDesktop out;
    out.reserve(desktop.Rubrics.size());
    for (const auto& r : desktop.Rubrics) {
        TEvalRubric e;
        e.SymId = r->Data.SymId;
        e.CatId = r->Data.CatId;
        e.SymName = r->Data.SymName;
        e.Weight = r->Data.Weight;
        e.SymFilter = r->Data.SymFilter;
        e.SymNegFilter = r->Data.SymNegFilter;
        const size_t n = r->Children.size();
        e.Remedies.resize(n);
        // The nodes lie in the heap in the order they were added, not in the sorted order read here:
        // fetching a few ahead keeps the memory busy instead of waiting for each node in turn.
        constexpr size_t kAhead = 12;
        // The bound keeps the look-ahead inside the vector: with 20 children, j = 0 to 7 fetches
        // nodes 12 to 19, and the last 12 rounds fetch nothing.
        for (size_t j = 0; j < n; ++j) {
            if (j + kAhead < n) __builtin_prefetch(&r->Children[j + kAhead]->Data);
            const TDesktopNodeRec& c = r->Children[j]->Data;
            e.Remedies[j] = {c.RemId, c.Weight, c.CatRemSymCount, c.CatRemPercent, c.CompWeight};
        }
        out.push_back(std::move(e));
    }
    return out;
}

// SymId and RemId are not compared, so rubrics and remedies must not be added, removed or
// reordered between ToEvalDesktop and this call, or statistics land on the wrong nodes. The
// smaller count limits both loops. Only the looked-up fields are written; weights, names and
// filters on the desktop stay untouched.
void StoreEvalDesktop(const TEvalDesktop& eval, TDesktop& desktop) {
    const size_t n = std::min(eval.size(), desktop.Rubrics.size());
    for (size_t i = 0; i < n; ++i) {
        TDesktopNode& r = *desktop.Rubrics[i];
        r.Data.CatId = eval[i].CatId;
        const size_t m = std::min(eval[i].Remedies.size(), r.Children.size());
        for (size_t j = 0; j < m; ++j) {
            TDesktopNodeRec& c = r.Children[j]->Data;
            c.CatRemSymCount = eval[i].Remedies[j].CatRemSymCount;
            c.CatRemPercent = eval[i].Remedies[j].CatRemPercent;
            c.CompWeight = eval[i].Remedies[j].CompWeight;
        }
    }
}

}  // namespace galv
