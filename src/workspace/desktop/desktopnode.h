#pragma once
// The records of a desktop: a two-level tree of rubrics (top level) and their remedies (children),
// with the selection and focus the desktop view shows. The evaluation reads these records and the
// case file stores them.
#include <QString>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace galv {

struct TDesktopNodeRec {
    // Rubric: the rubric id, 0 for a rubric made by the user (custom, merged, filter, changed by a
    // remedy drop). Remedy: the rubric's id when read from the repertory, -1 when added by merging,
    // drops or filters, 0 when read from a case file.
    int32_t SymId = 0;
    int32_t CatId = -1;      // rubric: category (0: no compensation, -1: unknown); remedy: -1
    std::string SymName;     // rubric: the name as shown (code page 1250); remedy: empty
    int32_t Weight = 10;     // rubric: weight; remedy: grade
    int32_t RemId = -1;      // remedy: remedy number; rubric: -1
    bool SymFilter = false;  // positive filter
    bool SymNegFilter = false;
    int32_t FilterWeight = 0;
    double CompWeight = 0;  // remedy: compensated grade weight of the evaluation
    int32_t CatRemSymCount = -1;
    int32_t CatRemPercent = -1;
};

class TDesktopNode {
public:
    TDesktopNodeRec Data;
    TDesktopNode* Parent = nullptr;  // null for a rubric
    std::vector<std::unique_ptr<TDesktopNode>> Children;
    bool Selected = false;

    bool IsRubric() const { return Parent == nullptr; }
    int ChildCount() const { return static_cast<int>(Children.size()); }
    TDesktopNode* Child(int i) const { return Children[static_cast<size_t>(i)].get(); }
    // True when a child holds this remedy.
    bool HasRemedy(int32_t remId) const;
    TDesktopNode* AddChild(const TDesktopNodeRec& rec);
};

// One desktop: its caption (the button text) and its rubrics in display order.
class TDesktop {
public:
    QString Caption;
    std::vector<std::unique_ptr<TDesktopNode>> Rubrics;
    TDesktopNode* FocusedNode = nullptr;

    int RubricCount() const { return static_cast<int>(Rubrics.size()); }
    TDesktopNode* Rubric(int i) const { return Rubrics[static_cast<size_t>(i)].get(); }
    int IndexOf(const TDesktopNode* rubric) const;
    TDesktopNode* AddRubric(const TDesktopNodeRec& rec);

    // Selected nodes in tree order (a rubric before its children).
    std::vector<TDesktopNode*> SelectedNodes() const;
    TDesktopNode* FirstSelected() const;
    int SelectedCount() const;
    void ClearSelection();
    // node becomes the only selected and the focused node (null: nothing).
    void SelectOnly(TDesktopNode* node);
    // True when every selected node is a rubric (also when nothing is selected).
    bool SelectionIsRubricsOnly() const;
    // A top-level node with this SymId; never for SymId 0 or below (user-made rubrics).
    bool HasRubric(int32_t symId) const;
    void Clear();
};

}  // namespace galv
