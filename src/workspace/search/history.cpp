/*
 * Keeps a short list of recent queries, newest first, and a back-and-forward list of search states
 * with a current position. A new state cuts off those after the position and becomes current,
 * while Back and Forward only move the position. The pointers they return lead into the entry
 * vector, so they hold only until an entry is added or the history is cleared.
 */
#include "workspace/search/history.h"

namespace galv {

bool AddKeywordItem(QStringList& items, const QString& query) {
    const QString q = query.trimmed();
    if (q.isEmpty()) return false;
    qsizetype found = -1;
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (items[i].compare(q, Qt::CaseInsensitive) == 0) {
            found = i;
            break;
        }
    }
    if (found == 0) return true;  // already first: the box keeps its text
    if (found > 0) items.removeAt(found);
    items.prepend(q);
    while (items.size() > kMaxKeywordItems) items.removeLast();
    return true;
}

void TSearchHistory::DropAfterPosition() {
    // With four entries and position 1, two remain; position -1 leaves none.
    FEntries.resize(static_cast<size_t>(FPosition + 1));
}

bool TSearchHistory::AddSearch(const QString& query, bool useSynonyms, bool fold) {
    const QString q = query.trimmed();
    if (q.isEmpty()) return false;
    DropAfterPosition();
    FEntries.push_back({-1, q, fold, useSynonyms, -1});
    FPosition = static_cast<int>(FEntries.size()) - 1;
    return true;
}

void TSearchHistory::AddXRef(int32_t symId) {
    DropAfterPosition();
    QString query;
    if (!FEntries.empty()) {
        // After the cut the last entry is the one on show, so the focus is stored there.
        FEntries.back().FocusSymId = symId;
        query = FEntries.back().Query;
    }
    FEntries.push_back({symId, query, false, false, -1});
    FPosition = static_cast<int>(FEntries.size()) - 1;
}

void TSearchHistory::Clear() {
    FEntries.clear();
    FPosition = -1;
}

const THistorySearchRec* TSearchHistory::Back() {
    if (!CanGoBack()) return nullptr;
    --FPosition;
    return Current();
}

const THistorySearchRec* TSearchHistory::Forward() {
    if (!CanGoForward()) return nullptr;
    ++FPosition;
    return Current();
}

const THistorySearchRec* TSearchHistory::Current() const {
    if (FPosition < 0 || FPosition >= static_cast<int>(FEntries.size())) return nullptr;
    return &FEntries[static_cast<size_t>(FPosition)];
}

}  // namespace galv
