/*
 * Keeps the list of desktops, the index of the current one and the merge histories of grouped
 * rubrics, and sorts rubrics and remedies. Desktops own their rubrics through unique pointers, so
 * nodes keep their addresses when lists are reordered. Histories refer to nodes by raw pointer,
 * which is why an entry has to be dropped before its rubric is freed. Windows learn of changes
 * only through the optional hooks, each tested before it is called.
 */
#include "workspace/desktop/desktops.h"

#include <QCollator>
#include <algorithm>
#include <map>

#include "ground/messages/messages.h"
#include "storage/base/codepage.h"
#include "workspace/types/repinfo.h"

namespace galv {

// Keeps references to all four arguments, so they must outlive this object. No hook is set yet, so
// the reset here reaches no window, and it leaves the modified mark alone.
TDesktops::TDesktops(TDesktopRepertory& repertory, TGeneralInfo& generalInfo, QString& caseFileName,
                     bool& caseModified)
    : FCaseFileName(caseFileName), FCaseModified(caseModified), FRepertory(repertory), FGeneralInfo(generalInfo) {
    ResetDesktops();
}

TDesktops::~TDesktops() = default;

// --- small helpers ---

void TDesktops::ClearResultGrid() const {
    if (Hooks.ClearResultGrid) Hooks.ClearResultGrid();
}

void TDesktops::NotifyChanged(const TDesktop* desktop) const {
    // A desktop that is not in the list is reported as -1 too, like a change of the list itself.
    if (Hooks.DesktopChanged) Hooks.DesktopChanged(desktop ? IndexOf(desktop) : -1);
}

void TDesktops::ShowError(const QString& text) const {
    if (Hooks.ShowError) Hooks.ShowError(text);
}

bool TDesktops::Confirm(const QString& text) const { return Hooks.Confirm && Hooks.Confirm(text); }

// Compares addresses only and does not look into the node.
void TDesktops::ForgetGrouped(const TDesktopNode* rubric) {
    std::erase_if(FGroupedRubrics, [rubric](const TGroupedRubric& g) { return g.Node == rubric; });
}

// Must run while the desktop still owns its rubrics, as it walks them.
void TDesktops::ForgetGroupedOf(const TDesktop* desktop) {
    for (const auto& r : desktop->Rubrics) ForgetGrouped(r.get());
}

// The history and the focus go first, since the erase frees the rubric with its remedies; a focus
// on one of those remedies is found through its Parent.
void TDesktops::RemoveRubric(TDesktop* desktop, TDesktopNode* rubric) {
    ForgetGrouped(rubric);
    if (desktop->FocusedNode == rubric || (desktop->FocusedNode && desktop->FocusedNode->Parent == rubric))
        desktop->FocusedNode = nullptr;
    std::erase_if(desktop->Rubrics, [rubric](const auto& r) { return r.get() == rubric; });
}

void TDesktops::SetGroupHistory(TDesktopNode* rubric, std::string history) {
    // A rubric merged again keeps only its newest history, which holds the older one inside.
    for (auto& g : FGroupedRubrics)
        if (g.Node == rubric) {
            g.History = std::move(history);
            return;
        }
    FGroupedRubrics.push_back({rubric, std::move(history)});
}

bool TDesktops::IsGroupedRubric(const TDesktopNode* node) const { return GroupHistory(node) != nullptr; }

// The result points into FGroupedRubrics and holds only until that list changes. Null means the
// node was never merged or its entry was dropped.
const std::string* TDesktops::GroupHistory(const TDesktopNode* node) const {
    for (const auto& g : FGroupedRubrics)
        if (g.Node == node) return &g.History;
    return nullptr;
}

// A remedy already present keeps its grade, even if the new one is higher. Sorting, the modified
// mark and the notification are left to the caller.
bool TDesktops::AddRemedyOnce(TDesktopNode* rubric, int32_t remId, int32_t grade, int32_t symId) {
    if (rubric->HasRemedy(remId)) return false;
    TDesktopNodeRec rec;
    rec.SymId = symId;
    rec.CatId = -1;
    rec.Weight = grade;
    rec.RemId = remId;
    rubric->AddChild(rec);
    return true;
}

// --- the desktop list ---

int TDesktops::IndexOf(const TDesktop* desktop) const {
    for (size_t i = 0; i < FDesktops.size(); ++i)
        if (FDesktops[i].get() == desktop) return static_cast<int>(i);
    return -1;
}

TDesktop* TDesktops::CurrentDesktop() const {
    // The index is -1 while the list is being rebuilt, so callers must expect null.
    if (FCurrentDesktopIndex < 0 || FCurrentDesktopIndex >= Count()) return nullptr;
    return FDesktops[static_cast<size_t>(FCurrentDesktopIndex)].get();
}

void TDesktops::ResetDesktops() {
    // Set to -1 so that SelectDesktop(0) below does not take desktop 0 for the current one and
    // return early.
    FCurrentDesktopIndex = -1;
    FGroupedRubrics.clear();
    FDesktops.clear();
    auto basic = std::make_unique<TDesktop>();
    basic->Caption = Msg(MsgId::DesktopBasicName);
    FDesktops.push_back(std::move(basic));
    SelectDesktop(0);
    NotifyChanged(nullptr);
}

TDesktop* TDesktops::AddDesktop(const QString& caption) {
    auto desktop = std::make_unique<TDesktop>();
    desktop->Caption =
        caption.isEmpty() ? Msg(MsgId::DesktopStrategyName) + QLatin1Char(' ') + QString::number(Count() + 1) : caption;
    FDesktops.push_back(std::move(desktop));
    Modified();
    NotifyChanged(nullptr);
    return FDesktops.back().get();
}

// Does not mark the case modified; DeleteDesktopCommand does that.
void TDesktops::DeleteDesktop(int index) {
    if (index <= 0 || index >= Count()) return;
    ForgetGroupedOf(Desktop(index));
    FDesktops.erase(FDesktops.begin() + index);
    // Forces the selection to run in full even when desktop 0 was already current.
    FCurrentDesktopIndex = -1;
    SelectDesktop(0);
    NotifyChanged(nullptr);
}

void TDesktops::SelectDesktop(int index) {
    if (index == FCurrentDesktopIndex || index < 0 || index >= Count()) return;
    // Set before the hooks run, so a hook that asks for the current desktop gets the new one.
    FCurrentDesktopIndex = index;
    ClearResultGrid();
    NotifyChanged(nullptr);
    if (Hooks.DesktopSelected) Hooks.DesktopSelected(index);
}

// Stops at the first desktop without wrapping round, as SelectNextDesktop does at the last.
void TDesktops::SelectPreviousDesktop() {
    if (FCurrentDesktopIndex > 0) SelectDesktop(FCurrentDesktopIndex - 1);
}

void TDesktops::SelectNextDesktop() {
    if (FCurrentDesktopIndex + 1 < Count()) SelectDesktop(FCurrentDesktopIndex + 1);
}

bool TDesktops::RenameDesktop(int index, const QString& caption) {
    if (index == 0) {
        ShowError(Msg(MsgId::DesktopCannotRenameBasic));
        return false;
    }
    if (index < 0 || index >= Count()) return false;
    // The case file reads an empty name back as a new "Stratégia n": the old name stays instead.
    if (caption.trimmed().isEmpty()) {
        ShowError(Msg(MsgId::DesktopEmptyName));
        return false;
    }
    // An unchanged name counts as success but does not mark the case modified.
    if (Desktop(index)->Caption == caption) return true;
    Desktop(index)->Caption = caption;
    Modified();  // the name is stored in the case file
    NotifyChanged(nullptr);
    return true;
}

bool TDesktops::DeleteDesktopCommand(int index) {
    if (index == 0) {
        ShowError(Msg(MsgId::DesktopCannotDeleteBasic));
        return false;
    }
    if (index < 0 || index >= Count()) return false;
    // Asked only once the index is known to be valid; without a Confirm hook the answer is No and
    // nothing is deleted.
    if (!Confirm(Msg(MsgId::DesktopAskDelete))) return false;
    DeleteDesktop(index);
    Modified();  // the case file would otherwise keep the deleted desktop
    return true;
}

// --- sorting ---

void TDesktops::SortDesktop(TDesktop* desktop) {
    if (!desktop) return;
    QCollator collator;
    // Holds the name already converted to Unicode, so the conversion is done once per rubric and
    // not in every comparison.
    struct Key {
        QString name;
        int32_t weight;
        TDesktopNode* node;
    };
    std::vector<Key> keys;
    keys.reserve(desktop->Rubrics.size());
    for (auto& r : desktop->Rubrics) keys.push_back({cp1250::toUnicode(r->Data.SymName), r->Data.Weight, r.get()});
    const bool byWeight = FGeneralInfo.RubricSortMode == 1;
    // By weight, the heavier comes first and the name decides ties: B 10, C 20, A 10 becomes C, A,
    // B. Rubrics equal in both keep their order.
    std::stable_sort(keys.begin(), keys.end(), [&](const Key& a, const Key& b) {
        if (byWeight && a.weight != b.weight) return a.weight > b.weight;
        return collator.compare(a.name, b.name) < 0;
    });
    // Maps each node to its new place, so the owning pointers can be moved straight into their
    // slots. The nodes stay where they are in memory, and pointers held by the focus or the merge
    // histories remain valid.
    std::map<TDesktopNode*, size_t> position;
    for (size_t i = 0; i < keys.size(); ++i) position[keys[i].node] = i;
    std::vector<std::unique_ptr<TDesktopNode>> sorted(desktop->Rubrics.size());
    for (auto& r : desktop->Rubrics) sorted[position[r.get()]] = std::move(r);
    desktop->Rubrics = std::move(sorted);
    for (auto& r : desktop->Rubrics) SortChildren(r.get());
    NotifyChanged(desktop);
}

// Higher grades come first in grade mode; equal grades, and all remedies in the other mode, follow
// the abbreviation rank. Sends no notification.
void TDesktops::SortChildren(TDesktopNode* rubric) {
    if (!rubric) return;
    const bool byGrade = FGeneralInfo.RemedySortMode == 1;
    std::stable_sort(rubric->Children.begin(), rubric->Children.end(), [&](const auto& a, const auto& b) {
        if (byGrade && a->Data.Weight != b->Data.Weight) return a->Data.Weight > b->Data.Weight;
        return FRepertory.AbbrevRank(a->Data.RemId) < FRepertory.AbbrevRank(b->Data.RemId);
    });
}

void TDesktops::SetRubricSortMode(int mode) {
    if (FGeneralInfo.RubricSortMode == mode) return;
    FGeneralInfo.RubricSortMode = mode;
    // SortDesktop notifies for each desktop, so no further call is needed.
    for (auto& d : FDesktops) SortDesktop(d.get());
}

void TDesktops::SetRemedySortMode(int mode) {
    if (FGeneralInfo.RemedySortMode == mode) return;
    FGeneralInfo.RemedySortMode = mode;
    for (auto& d : FDesktops)
        for (auto& r : d->Rubrics) SortChildren(r.get());
    // SortChildren is silent, so a single notification covers all desktops.
    NotifyChanged(nullptr);
}

}  // namespace galv
