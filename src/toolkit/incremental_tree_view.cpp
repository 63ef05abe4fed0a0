/*
 * Finds a tree node by the beginning of its text: the typed letters are joined into a prefix, the
 * visible nodes listed, and that list scanned once round from the focused node, past its end to
 * the start.
 */
#include "toolkit/incremental_tree_view.h"

#include <QDateTime>
#include <vector>

namespace galv {

void TIncrementalTreeView::keyboardSearch(const QString& search) {
    if (search.isEmpty() || !model()) return;
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    const bool goOn = now - FLastKey <= 1000 && !FTyped.isEmpty();
    FLastKey = now;
    FTyped = goOn ? FTyped + search : search;
    auto key = [this](const QString& s) { return SearchKey ? SearchKey(s) : s.toLower(); };
    const QString wanted = key(FTyped);
    // Visible nodes in display order, starting at the focused one (the next one for a new search).
    std::vector<QModelIndex> visible;
    for (QModelIndex i = model()->index(0, 0); i.isValid(); i = indexBelow(i)) visible.push_back(i);
    if (visible.empty()) return;
    const QModelIndex current = currentIndex().sibling(currentIndex().row(), 0);
    size_t start = 0;
    // A continued search tests the focused node first, so "a" followed by "b" stays on a node
    // beginning with "ab". Without a focused node the scan starts at the top.
    for (size_t k = 0; k < visible.size(); ++k)
        if (visible[k] == current) start = goOn ? k : k + 1;
    for (size_t n = 0; n < visible.size(); ++n) {
        const QModelIndex& i = visible[(start + n) % visible.size()];
        if (key(i.data().toString()).startsWith(wanted)) {
            setCurrentIndex(i);
            scrollTo(i, FoundScroll);
            return;
        }
    }
}

}  // namespace galv
