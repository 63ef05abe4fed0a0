// Commands on the rubrics of the current desktop.
#include <QStringList>
#include <algorithm>

#include "ground/messages/messages.h"
#include "storage/base/codepage.h"
#include "workspace/desktop/desktops.h"

namespace galv {

namespace {

// Marks the case modified when the scope ends, also when a database error ends the work early.
class TModifiedGuard {
public:
    explicit TModifiedGuard(bool& flag) : flag_(flag) {}
    // Runs on normal return and while an exception unwinds; it sets the flag and never clears it.
    ~TModifiedGuard() { flag_ = true; }
    TModifiedGuard(const TModifiedGuard&) = delete;
    TModifiedGuard& operator=(const TModifiedGuard&) = delete;

private:
    // A reference, so the caller's own variable is written; it must outlive the guard.
    bool& flag_;
};

// Builds the record of a rubric, with -1 in RemId because it stands for no remedy. Callers pass
// symId 0 for rubrics that do not come from the repertory, and AddRubricToDesktop replaces the
// CatId of -1 with the category it looks up.
TDesktopNodeRec RubricRec(int32_t symId, std::string name, int32_t weight) {
    TDesktopNodeRec rec;
    rec.SymId = symId;
    rec.CatId = -1;
    rec.SymName = std::move(name);
    rec.Weight = weight;
    rec.RemId = -1;
    return rec;
}

}  // namespace

// A null desktop counts as not holding the rubric, so callers need no check of their own.
bool TDesktops::RubricOnDesktop(int32_t symId, const TDesktop* desktop) const {
    return desktop && desktop->HasRubric(symId);
}

// Refusals come first, then the database read, and only then does the desktop change. A missing
// desktop gives the same NoRemedies as a rubric without remedies, so callers cannot tell the two
// apart.
TAddRubricResult TDesktops::AddRubricToDesktop(const std::string& name, int32_t symId) {
    TDesktop* desktop = CurrentDesktop();
    if (!desktop) return TAddRubricResult::NoRemedies;
    if (RubricOnDesktop(symId, desktop)) {
        ShowError(MsgFmt(MsgId::DesktopRubricExists, {cp1250::toUnicode(name)}));
        return TAddRubricResult::AlreadyOnDesktop;
    }
    // Runs before the remedy count is looked at, so the CrossReference and NoRemedies outcomes
    // empty the grid too; a rubric already on the desktop leaves it alone.
    ClearResultGrid();
    if (FRepertory.RubricRemedyCount(symId) == 0) {
        if (!FRepertory.IsCrossReference(symId)) return TAddRubricResult::NoRemedies;
        if (Hooks.ShowCrossReference) Hooks.ShowCrossReference(symId, cp1250::toUnicode(name));
        return TAddRubricResult::CrossReference;
    }
    // Created after the refusals, so those leave the mark as it was, and before the repertory
    // calls below, so an exception from them still sets it.
    TModifiedGuard modified(FCaseModified);
    const int32_t catId = FRepertory.CompensationNotAllowed() ? 0 : FRepertory.RubricCategory(symId, name);
    // Read in full before AddRubric: if the query throws, no half-filled rubric is left on the
    // desktop.
    const std::vector<TRubricRemedy> rows = FRepertory.RubricRemedies(symId);
    // The weight of 10 stands unless automatic weights replace it once the remedies are in.
    TDesktopNodeRec rec = RubricRec(symId, name, 10);
    rec.CatId = catId;
    TDesktopNode* rubric = desktop->AddRubric(rec);
    for (const TRubricRemedy& row : rows) {
        // A remedy is held once per rubric; a repeated bridge row keeps the higher grade.
        auto it = std::find_if(rubric->Children.begin(), rubric->Children.end(),
                               [&](const auto& c) { return c->Data.RemId == row.RemId; });
        // Rows (7, grade 1) and (7, grade 3) end as one child 7 with grade 3, whichever comes
        // first.
        if (it != rubric->Children.end()) {
            (*it)->Data.Weight = std::max((*it)->Data.Weight, row.Grade);
            continue;
        }
        TDesktopNodeRec child;
        // Remedies read from the repertory carry their rubric's id; those added through
        // AddRemedyOnce in the commands below carry -1.
        child.SymId = symId;
        child.CatId = -1;
        child.Weight = row.Grade;
        child.RemId = row.RemId;
        child.FilterWeight = 1;
        rubric->AddChild(child);
    }
    // Must follow the loop: the weight depends on the number of distinct remedies, not on the
    // number of rows.
    if (FRepertory.AutoWeights()) rubric->Data.Weight = FRepertory.AutoWeight(rubric->ChildCount());
    // Sorting moves the owning pointers and not the nodes, so rubric stays valid afterwards. It
    // also puts the new remedies in order.
    SortDesktop(desktop);
    desktop->SelectOnly(rubric);
    NotifyChanged(desktop);
    return TAddRubricResult::Added;
}

// The new rubric has SymId 0, no remedies and a default name from the messages, converted to the
// code page in which names are stored. Returns null when there is no current desktop.
TDesktopNode* TDesktops::AddCustomRubric() {
    TDesktop* desktop = CurrentDesktop();
    if (!desktop) return nullptr;
    TDesktopNode* rubric =
        desktop->AddRubric(RubricRec(0, cp1250::fromUnicode(Msg(MsgId::DesktopCustomRubric)), 10));
    SortDesktop(desktop);
    desktop->SelectOnly(rubric);
    Modified();
    NotifyChanged(desktop);
    // Comes last, so the editor opens on a rubric that is already selected and in its sorted
    // place.
    if (Hooks.StartEditing) Hooks.StartEditing(rubric, 0);
    return rubric;
}

// Does not ask AutoWeights(), which only governs new rubrics, so the command works with that
// setting off as well. Remedies within the selection are skipped.
void TDesktops::AssignAutoWeights() {
    TDesktop* desktop = CurrentDesktop();
    if (!desktop) return;
    TDesktopNode* first = desktop->FirstSelected();
    if (!first || !first->IsRubric()) return;
    for (TDesktopNode* node : desktop->SelectedNodes())
        if (node->IsRubric()) node->Data.Weight = FRepertory.AutoWeight(node->ChildCount());
    Modified();
    NotifyChanged(desktop);
}

// Each rubric flips from its own state, so a mixed selection stays mixed: with one filter on and
// one off, the two change places. Nothing happens when the first selected node is a remedy.
void TDesktops::ToggleFilter(bool positive) {
    TDesktop* desktop = CurrentDesktop();
    if (!desktop) return;
    TDesktopNode* first = desktop->FirstSelected();
    if (!first || !first->IsRubric()) return;
    for (TDesktopNode* node : desktop->SelectedNodes()) {
        if (!node->IsRubric()) continue;
        TDesktopNodeRec& d = node->Data;
        if (positive) {
            // Switching one filter on switches the other off, so this command never leaves both
            // set. A positive filter toggled as negative becomes negative; toggled as negative
            // once more, it is neither.
            d.SymFilter = !d.SymFilter;
            if (d.SymFilter) d.SymNegFilter = false;
        } else {
            d.SymNegFilter = !d.SymNegFilter;
            if (d.SymNegFilter) d.SymFilter = false;
        }
    }
    Modified();
    ClearResultGrid();
    NotifyChanged(desktop);
}

// Exactly one of the two filter flags is set, and the weight is 0. Returns null without a current
// desktop or when no family is given; a list of empty families still makes a rubric.
TDesktopNode* TDesktops::AddFamilyFilterRubric(bool positive, const std::string& firstFamilyName,
                                               const std::vector<std::vector<int32_t>>& familyRemedies) {
    TDesktop* desktop = CurrentDesktop();
    if (!desktop || familyRemedies.empty()) return nullptr;
    TDesktopNodeRec rec = RubricRec(0, firstFamilyName, 0);
    rec.SymFilter = positive;
    rec.SymNegFilter = !positive;
    TDesktopNode* rubric = desktop->AddRubric(rec);
    bool added = false;
    // Families {3, 8} and {8, 12} give the remedies 3, 8, 12. The |= operator makes the call for
    // every remedy, where a short-circuiting || would stop adding after the first success.
    for (const auto& family : familyRemedies)
        for (int32_t remId : family) added |= AddRemedyOnce(rubric, remId, 1, -1);
    if (added) SortChildren(rubric);
    SortDesktop(desktop);  // in its place, as after reading the case back
    Modified();
    NotifyChanged(desktop);
    return rubric;
}

// Collects excluded remedies in one negative filter rubric, which is created at the first use.
void TDesktops::AddNegativeFilterRemedy(int32_t remId) {
    TDesktop* desktop = CurrentDesktop();
    if (!desktop) return;
    TDesktopNode* filter = nullptr;
    // Found by its state and not by its name: the first rubric with SymId 0 and the negative
    // filter on is used, including a custom rubric the user switched to negative.
    for (const auto& r : desktop->Rubrics)
        if (r->Data.SymId == 0 && r->Data.SymNegFilter) {
            filter = r.get();
            break;
        }
    if (!filter) {
        TDesktopNodeRec rec = RubricRec(0, cp1250::fromUnicode(Msg(MsgId::DesktopNegativeFilterRubric)), 0);
        rec.SymNegFilter = true;
        filter = desktop->AddRubric(rec);
        SortDesktop(desktop);
        Modified();
    }
    // A remedy already in the filter ends the command here, without a notification or a change to
    // the grids.
    if (!AddRemedyOnce(filter, remId, 1, -1)) return;
    SortChildren(filter);
    Modified();
    NotifyChanged(desktop);
    // Only this remedy leaves the grids; the rest of the result stays on screen.
    if (Hooks.RemoveRemedyFromGrids) Hooks.RemoveRemedyFromGrids(remId);
}

// Merges into the first selected node, which must be a rubric. Nothing is changed before the user
// confirms.
bool TDesktops::GroupRubrics() {
    TDesktop* desktop = CurrentDesktop();
    if (!desktop) return false;
    std::vector<TDesktopNode*> selected = desktop->SelectedNodes();
    if (selected.size() < 2 || !selected.front()->IsRubric()) return false;
    if (!Confirm(Msg(MsgId::DesktopAskGroup))) return false;
    // Must be taken while the original rubrics are still selected and unchanged, because
    // UngroupRubrics restores them from this text.
    std::string history = SaveDesktopToString();
    TDesktopNode* first = selected.front();

    struct Collected {
        int32_t RemId;
        int32_t Grade;
    };
    // Ids and grades are copied out by value, since the nodes they come from are removed or
    // emptied below.
    std::vector<Collected> remedies;
    for (TDesktopNode* node : selected) {
        if (!node->IsRubric()) continue;
        for (const auto& c : node->Children) {
            auto it = std::find_if(remedies.begin(), remedies.end(),
                                   [&](const Collected& r) { return r.RemId == c->Data.RemId; });
            // A remedy keeps its highest grade: grade 1 in one rubric and 3 in another gives 3 in
            // the merged one.
            if (it == remedies.end())
                remedies.push_back({c->Data.RemId, c->Data.Weight});
            else
                it->Grade = std::max(it->Grade, c->Data.Weight);
        }
    }
    for (TDesktopNode* node : selected)
        if (node->IsRubric() && node != first) RemoveRubric(desktop, node);
    first->Children.clear();
    for (const Collected& r : remedies) AddRemedyOnce(first, r.RemId, r.Grade, -1);
    // The merged rubric no longer stands for a repertory entry, so it gives up its id and
    // category.
    first->Data.SymId = 0;
    first->Data.CatId = -1;
    first->Data.RemId = -1;
    SetGroupHistory(first, std::move(history));
    desktop->SelectOnly(first);
    SortChildren(first);
    Modified();
    ClearResultGrid();
    NotifyChanged(desktop);
    if (Hooks.StartEditing) Hooks.StartEditing(first, 0);
    return true;
}

// Works on the focused node, not on the selection. Returns false when that node has no merge
// history.
bool TDesktops::UngroupRubrics() {
    TDesktop* desktop = CurrentDesktop();
    if (!desktop || !desktop->FocusedNode) return false;
    const std::string* history = GroupHistory(desktop->FocusedNode);
    if (!history) return false;
    // Deciphered into a string of its own, so the load does not depend on the entry in
    // FGroupedRubrics that history points to.
    const std::string text = DecryptCaseString(*history);
    LoadCaseText(text, desktop, true, true);
    Modified();
    ClearResultGrid();
    return true;
}

// Returns null when the focus is missing or on a remedy; only rubrics can be edited.
TDesktopNode* TDesktops::BeginEdit(int column) {
    TDesktop* desktop = CurrentDesktop();
    if (!desktop || !desktop->FocusedNode || !desktop->FocusedNode->IsRubric()) return nullptr;
    Modified();
    if (Hooks.StartEditing) Hooks.StartEditing(desktop->FocusedNode, column);
    return desktop->FocusedNode;
}

// Column 1 is the weight and any other column the name. An unchanged value returns early, without
// setting the modified mark or redrawing.
void TDesktops::SetNodeText(TDesktopNode* node, int column, const QString& text) {
    TDesktop* desktop = CurrentDesktop();
    if (!desktop || !node || !node->IsRubric()) return;
    if (column == 1) {
        bool ok = false;
        // Surrounding blanks are accepted: " 25 " gives 25, while "2.5" or an empty text throws
        // before the node is touched.
        const int weight = text.trimmed().toInt(&ok);
        if (!ok) throw EDesktopConvertError(MsgFmt(MsgId::UiNotAnInteger, {text}).toStdString());
        if (weight == node->Data.Weight) return;
        node->Data.Weight = weight;
        Modified();
        ClearResultGrid();
        NotifyChanged(desktop);
    } else {
        // Converted first, so the comparison is made in the stored encoding.
        std::string name = cp1250::fromUnicode(text);
        if (name == node->Data.SymName) return;
        node->Data.SymName = std::move(name);
        Modified();
        // Sorting also sends the change notification, so none follows here. The result grid stays
        // on a rename.
        SortDesktop(desktop);
    }
}

// Deletes the selected rubrics and remedies, then moves the focus to whatever now stands where the
// first of them was.
void TDesktops::DeleteRubrics() {
    TDesktop* desktop = CurrentDesktop();
    if (!desktop || !desktop->FocusedNode) return;
    Modified();
    std::vector<TDesktopNode*> nodes = desktop->SelectedNodes();
    // With nothing selected, the focused node is deleted.
    if (nodes.empty()) nodes.push_back(desktop->FocusedNode);
    TDesktopNode* first = nodes.front();
    const bool firstIsRemedy = !first->IsRubric();
    // The place is kept as indexes because the nodes themselves are freed below.
    const int rubricIndex = desktop->IndexOf(firstIsRemedy ? first->Parent : first);
    int childIndex = -1;
    if (firstIsRemedy)
        for (int i = 0; i < first->Parent->ChildCount(); ++i)
            if (first->Parent->Child(i) == first) childIndex = i;

    // Last first, so a rubric goes after its own selected remedies.
    for (auto it = nodes.rbegin(); it != nodes.rend(); ++it) {
        TDesktopNode* node = *it;
        if (node->IsRubric()) {
            RemoveRubric(desktop, node);
        } else {
            TDesktopNode* parent = node->Parent;
            // Cleared before the erase frees the node, so the focus never points to freed memory.
            if (desktop->FocusedNode == node) desktop->FocusedNode = nullptr;
            std::erase_if(parent->Children, [node](const auto& c) { return c.get() == node; });
        }
    }

    desktop->ClearSelection();
    desktop->FocusedNode = nullptr;
    if (desktop->RubricCount() > 0) {
        // Clamped to the last rubric left: deleting indexes 3 and 4 out of five leaves three, so
        // min(3, 2) picks index 2.
        TDesktopNode* rubric = desktop->Rubric(std::min(rubricIndex, desktop->RubricCount() - 1));
        TDesktopNode* focus = rubric;
        // After deleting a remedy the focus stays among its neighbours; a rubric left without
        // remedies takes the focus itself.
        if (firstIsRemedy && rubric->ChildCount() > 0)
            focus = rubric->Child(std::min(childIndex, rubric->ChildCount() - 1));
        desktop->SelectOnly(focus);
    }
    ClearResultGrid();
    NotifyChanged(desktop);
}

// Every dropped remedy gets grade 1, and one listed twice is added once. Entries of -1 are
// skipped.
TDesktopNode* TDesktops::DropBrowserRemedies(const std::vector<int32_t>& remIds) {
    TDesktop* desktop = CurrentDesktop();
    if (!desktop) return nullptr;
    TDesktopNode* rubric =
        desktop->AddRubric(RubricRec(0, cp1250::fromUnicode(Msg(MsgId::DesktopCustomRubric)), 10));
    SortDesktop(desktop);
    desktop->SelectOnly(rubric);
    for (int32_t remId : remIds)
        if (remId != -1) AddRemedyOnce(rubric, remId, 1, -1);
    // Needs the final remedy count, so it follows the loop.
    if (FRepertory.AutoWeights()) rubric->Data.Weight = FRepertory.AutoWeight(rubric->ChildCount());
    SortChildren(rubric);
    Modified();
    NotifyChanged(desktop);
    if (Hooks.StartEditing) Hooks.StartEditing(rubric, 0);
    return rubric;
}

// Dropping onto a remedy means its parent rubric. Only ids above 0 are taken, with grade 1.
bool TDesktops::DropRemediesOnNode(TDesktopNode* target, const std::vector<int32_t>& remIds) {
    TDesktop* desktop = CurrentDesktop();
    if (!desktop || !target) return false;
    TDesktopNode* rubric = target->IsRubric() ? target : target->Parent;
    bool added = false;
    for (int32_t remId : remIds)
        if (remId > 0) added |= AddRemedyOnce(rubric, remId, 1, -1);
    // When every remedy was there already, the rubric keeps its repertory id and the case its
    // modified mark.
    if (!added) return false;
    rubric->Data.SymId = 0;  // no longer the repertory's rubric, so that one can be added again
    SortChildren(rubric);
    Modified();
    NotifyChanged(desktop);
    return true;
}

}  // namespace galv
