/*
 * Builds a structure's in-memory tree out of the flat rows read from its table. A node is owned by
 * its parent through a unique_ptr and points back up with a raw Parent pointer. PlaceRows works in
 * one of two ways: resolving takes rows in any order and climbs to the missing ancestors first,
 * while the plain way needs a parent to stand before its children. Duplicate ids, missing parents
 * and cycles end in an exception.
 */
#include <QStringList>
#include <algorithm>
#include <stdexcept>

#include "ground/messages/messages.h"
#include "workspace/structures/catalogue.h"
#include "workspace/structures/structure_tree.h"

namespace galv {

int TStrucNode::IndexInParent() const {
    if (!Parent) return -1;
    for (size_t i = 0; i < Parent->Children.size(); ++i)
        if (Parent->Children[i].get() == this) return static_cast<int>(i);
    return -1;
}

TStrucNode* TStrucNode::AddChild(const TStrucTreeNodeRec& data) {
    auto n = std::make_unique<TStrucNode>();
    n->Data = data;
    n->Parent = this;
    Children.push_back(std::move(n));
    return Children.back().get();
}

TStrucNode* TStrucNode::FirstVisibleChild() const {
    for (const auto& c : Children)
        if (!c->Hidden) return c.get();
    return nullptr;
}

void PlaceRows(TStrucNode& root, std::vector<TLoadRow>& rows, bool resolve, const QString& dimName) {
    std::vector<size_t> byId(rows.size());
    for (size_t i = 0; i < rows.size(); ++i) byId[i] = i;
    // Indexes are sorted instead of the rows, so that find can search by id while rows keeps the
    // query's order, which decides the order of siblings.
    std::stable_sort(byId.begin(), byId.end(), [&](size_t a, size_t b) { return rows[a].Rec.Id < rows[b].Rec.Id; });
    for (size_t i = 1; i < byId.size(); ++i)
        if (rows[byId[i]].Rec.Id == rows[byId[i - 1]].Rec.Id)
            throw EStructureError(
                MsgFmt(MsgId::StructureDuplicateId, {dimName, QString::number(rows[byId[i]].Rec.Id)}).toStdString());
    auto find = [&](int32_t wanted) -> TLoadRow* {
        auto it = std::lower_bound(byId.begin(), byId.end(), wanted,
                                   [&](size_t i, int32_t v) { return rows[i].Rec.Id < v; });
        return it != byId.end() && rows[*it].Rec.Id == wanted ? &rows[*it] : nullptr;
    };
    if (resolve) {
        for (TLoadRow& row : rows) {
            if (row.Node) continue;
            // The chain climbs to the first ancestor that is placed or at top level and is then
            // walked from its far end. With 7 under 5 under the top row 2, the chain is 7, 5, 2
            // and the nodes are made as 2, 5, 7.
            std::vector<TLoadRow*> chain{&row};
            while (chain.back()->Parent != 0 && !chain.back()->Node) {
                TLoadRow* up = find(chain.back()->Parent);
                if (!up) throw std::runtime_error("Not a parent-child hierarchy.");
                if (std::find(chain.begin(), chain.end(), up) != chain.end())
                    throw std::runtime_error("Cyclic assignment error");
                chain.push_back(up);
            }
            for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
                TLoadRow* r = *it;
                if (r->Node) continue;
                TStrucNode* parent = r->Parent == 0 ? &root : find(r->Parent)->Node;
                r->Node = parent->AddChild(r->Rec);
            }
        }
        return;
    }
    for (TLoadRow& row : rows) {
        TStrucNode* parent = &root;
        if (row.Parent != 0) {
            TLoadRow* up = find(row.Parent);
            if (!up || !up->Node) throw std::runtime_error("Not a parent-child hierarchy");
            parent = up->Node;
        }
        row.Node = parent->AddChild(row.Rec);
    }
}

}  // namespace galv
