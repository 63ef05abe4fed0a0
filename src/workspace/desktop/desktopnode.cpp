/*
 * Builds and searches the two-level tree of rubrics and remedies. Each level owns its nodes
 * through unique_ptr, so the raw pointers handed out stay valid while the lists grow and end when
 * the node is removed. Selection is a flag on each node, so every query walks the tree, rubrics
 * before their children.
 */
#include "workspace/desktop/desktopnode.h"

#include <algorithm>

namespace galv {

bool TDesktopNode::HasRemedy(int32_t remId) const {
    return std::any_of(Children.begin(), Children.end(), [remId](const auto& c) { return c->Data.RemId == remId; });
}

TDesktopNode* TDesktopNode::AddChild(const TDesktopNodeRec& rec) {
    auto node = std::make_unique<TDesktopNode>();
    node->Data = rec;
    node->Parent = this;
    Children.push_back(std::move(node));
    return Children.back().get();
}

int TDesktop::IndexOf(const TDesktopNode* rubric) const {
    for (size_t i = 0; i < Rubrics.size(); ++i)
        if (Rubrics[i].get() == rubric) return static_cast<int>(i);
    return -1;
}

TDesktopNode* TDesktop::AddRubric(const TDesktopNodeRec& rec) {
    auto node = std::make_unique<TDesktopNode>();
    node->Data = rec;
    // Parent stays null, which is what makes IsRubric true.
    Rubrics.push_back(std::move(node));
    return Rubrics.back().get();
}

std::vector<TDesktopNode*> TDesktop::SelectedNodes() const {
    std::vector<TDesktopNode*> out;
    for (const auto& r : Rubrics) {
        if (r->Selected) out.push_back(r.get());
        for (const auto& c : r->Children)
            if (c->Selected) out.push_back(c.get());
    }
    return out;
}

// Walks in the order of SelectedNodes, so it gives that list's first entry without building it.
TDesktopNode* TDesktop::FirstSelected() const {
    for (const auto& r : Rubrics) {
        if (r->Selected) return r.get();
        for (const auto& c : r->Children)
            if (c->Selected) return c.get();
    }
    return nullptr;
}

int TDesktop::SelectedCount() const { return static_cast<int>(SelectedNodes().size()); }

void TDesktop::ClearSelection() {
    for (auto& r : Rubrics) {
        r->Selected = false;
        for (auto& c : r->Children) c->Selected = false;
    }
}

void TDesktop::SelectOnly(TDesktopNode* node) {
    ClearSelection();
    if (node) node->Selected = true;
    // The focus moves along, and null clears it too.
    FocusedNode = node;
}

bool TDesktop::SelectionIsRubricsOnly() const {
    for (const auto& r : Rubrics)
        for (const auto& c : r->Children)
            if (c->Selected) return false;
    return true;
}

bool TDesktop::HasRubric(int32_t symId) const {
    // User-made rubrics share these ids, so equal values do not mean the same rubric.
    if (symId <= 0) return false;
    return std::any_of(Rubrics.begin(), Rubrics.end(), [symId](const auto& r) { return r->Data.SymId == symId; });
}

void TDesktop::Clear() {
    // The focus points into Rubrics and would dangle once they are gone.
    FocusedNode = nullptr;
    Rubrics.clear();
}

}  // namespace galv
