#pragma once
// The two histories of the search list: the search box's drop-down of recent queries (kept in the
// settings file) and the back-and-forward history of what the list showed.
#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

namespace galv {

// One state of the search list.
struct THistorySearchRec {
    int32_t XRefSymId = -1;  // -1: a word search; else the cross-reference rubric whose references were listed
    QString Query;           // for a cross-reference entry, the query of the entry before it
    bool Fold = false;
    bool UseSynonyms = false;
    int32_t FocusSymId = -1;  // rubric to focus again when the entry is shown
};

constexpr int kMaxKeywordItems = 10;

// Puts query (trimmed) at the top of the drop-down items: no text twice (case-insensitive), at most
// ten, the latest first. Returns false for an empty query, which changes nothing.
bool AddKeywordItem(QStringList& items, const QString& query);

class TSearchHistory {
public:
    // A word search about to run. An empty query changes nothing (false).
    bool AddSearch(const QString& query, bool useSynonyms, bool fold);
    // Cross references of symId about to be listed: the entry shown now remembers symId as its rubric
    // to focus.
    void AddXRef(int32_t symId);
    void Clear();

    bool CanGoBack() const { return FPosition > 0; }
    bool CanGoForward() const { return FPosition >= 0 && FPosition < static_cast<int>(FEntries.size()) - 1; }
    // Moves one entry and returns it (nullptr when there is nowhere to go).
    const THistorySearchRec* Back();
    const THistorySearchRec* Forward();

    const THistorySearchRec* Current() const;
    int Position() const { return FPosition; }
    const std::vector<THistorySearchRec>& Entries() const { return FEntries; }

private:
    void DropAfterPosition();
    std::vector<THistorySearchRec> FEntries;
    int FPosition = -1;
};

}  // namespace galv
