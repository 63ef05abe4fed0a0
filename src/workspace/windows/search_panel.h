#pragma once
// The word-search page of the main window: the search box with its drop-down of recent queries, the
// search button, the result list with its phrases, the two status panels, the search switches and
// the back-and-forward history. The panel binds to widgets the window made and to the workspace's
// search engine and history; what happens to a rubric the user picks leaves through its signals.
#include <QAbstractItemModel>
#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <cstdint>
#include <string>
#include <vector>

#include "workspace/desktop/rubricclipboard.h"
#include "workspace/search/wordsearch.h"

class QAbstractButton;
class QAction;
class QComboBox;
class QLabel;
class QTreeView;

namespace galv {

class TSearchHistory;
class TWorkspace;
struct THistorySearchRec;

// One node of the result list: a rubric (its first phrase's text) or, below it, another phrase.
struct TSymptomNodeRec {
    int32_t SymId = -1;
    int32_t PhraseId = 0;
    std::string Text;  // code page 1250
};

// A search text into a history box's drop-down list: trimmed, at the top, no text twice (case-insensitive),
// at most ten; the box shows the trimmed text. Empty text changes nothing.
void AddKeywordHistory(QComboBox* box, const QString& query);

// The other phrases of a rubric from the open repertory's database, ordered by text.
std::vector<TSymptomNodeRec> LoadPhraseChildren(TWorkspace& ws, int32_t symId, int32_t phraseId);

// The result list: one top-level row per rubric found, over the hit vector of the search (no item
// objects, so a list of every rubric stays fast); in a multi-phrase repertory a rubric with other
// phrases expands to them, read from the database when first expanded.
class TSearchListModel : public QAbstractItemModel {
    Q_OBJECT
public:
    enum TRole {
        SymIdRole = Qt::UserRole + 1,
        // "( n )" when remedy counts are shown and the rubric has remedies, then " *" for a note.
        StaticTextRole,
    };

    TSearchListModel(TWorkspace& ws, TWordSearchEngine& engine, QObject* parent = nullptr);

    // Shows the hits of the engine's index, in the given order.
    void SetHits(std::vector<TRubricHit> hits);
    void Clear();
    int RubricCount() const { return static_cast<int>(FTop.size()); }
    const TRubricHit& Hit(int row) const { return FTop[static_cast<size_t>(row)].Hit; }

    bool IsRubric(const QModelIndex& index) const;  // a top-level row
    int32_t SymIdOf(const QModelIndex& index) const;  // -1 for an invalid index
    std::string TextOf(const QModelIndex& index) const;  // code page 1250
    QString StaticTextOf(const QModelIndex& index) const;
    // ListSymptomTreeGetImageIndex: 0 a rubric, 1 a cross reference without remedies or another
    // phrase, 2 a cross reference that has remedies too (TIcons::SearchListImages).
    int ImageIndex(const QModelIndex& index) const;
    QModelIndex FindRubric(int32_t symId) const;
    // Each rubric once, in the order given (code page 1250 names).
    std::vector<TDraggedRubric> RubricsOf(const QModelIndexList& indexes) const;

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& index) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    bool hasChildren(const QModelIndex& parent = {}) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    Qt::DropActions supportedDragActions() const override;

private:
    struct TTop {
        TRubricHit Hit;
        bool Loaded = false;
        std::vector<TSymptomNodeRec> Phrases;
    };
    bool Current() const;  // the hits belong to the index the engine holds now
    bool HasOtherPhrases(const TTop& top) const;

    TWorkspace& FWs;
    TWordSearchEngine& FEngine;
    const TRepSearchData* FIndex = nullptr;
    std::vector<TTop> FTop;
    mutable std::vector<std::string> FTexts;  // decoded on first use
    mutable std::vector<bool> FDecoded;
};

// The widgets the panel drives; null ones are left out.
struct TSearchWidgets {
    QComboBox* KeywordEdit = nullptr;
    QAbstractButton* ListSympButton = nullptr;
    QTreeView* ListSymptomTree = nullptr;
    QAbstractButton* AddToSympButton = nullptr;
    QLabel* CountPanel = nullptr;  // status panel 0: "N rubrík"
    QLabel* TimePanel = nullptr;   // status panel 1: "0,05 sek."
    QAction* SynonymButton = nullptr;
    QAction* DCButton = nullptr;
    QAction* FirstUpperCaseButton = nullptr;
    QAction* AllUpperCaseButton = nullptr;
    QAction* BackButton = nullptr;
    QAction* ForwardButton = nullptr;
    QAction* GoBackMenuItem = nullptr;
    QAction* GoForwardMenuItem = nullptr;
};

class TSearchPanel : public QObject {
    Q_OBJECT
public:
    // Sets up the list (model, selection, drag, incremental search) and connects the widgets. The
    // engine is attached to the workspace's index here when a repertory is open, else on
    // RepertoryOpened or at the first search.
    TSearchPanel(TWorkspace& ws, TWordSearchEngine& engine, TSearchHistory& history, const TSearchWidgets& widgets,
                 QObject* parent = nullptr);
    ~TSearchPanel() override;

    TSearchListModel* Model() const { return FModel; }
    const TSearchWidgets& Widgets() const { return FW; }

    // The search command (the button, Enter in the search box): case mode, cleaning, history, search.
    void ListSympButtonClick();
    // Lists the rubrics of query (search-box text) and shows the count and time; a message when none
    // is found. 0 without an open repertory (its error is shown) or without results.
    int SearchRubrics(const QString& query, bool fold, bool useSynonyms);
    // Lists the given rubrics in list order with their first phrase's text (the references of a
    // cross-reference rubric): the first one focused, the list focused, count and time shown.
    void ShowRubrics(const std::vector<int32_t>& symIds);
    // 1 first capital, 2 all capitals, 0 as typed: from the two case buttons.
    int CaseMode() const;

    // The rubrics to add: every selected node (the focused one when none is), each rubric once.
    std::vector<TDraggedRubric> SelectedRubrics() const;
    // The focused rubric of the list (a top-level node); -1 when there is none.
    int32_t FocusedSymId() const;
    // Makes the rubric's top-level node the focused and only selected node.
    void FocusResultNode(int32_t symId);
    // The add button, Enter and double-click in the list: emits AddRubricsRequested.
    void AddToSympButtonClick();

    // The history of the list.
    void BackButtonClick();
    void ForwardButtonClick();
    void UpdateHistoryButtons();
    // Before the references of a cross-reference rubric are listed.
    void AddXRefHistory(int32_t symId);
    void ClearSearchHistory();

    // The repertory: attach after it opened (its index and synonyms), empty everything before it
    // closes (the list refers to its index).
    void RepertoryOpened();
    void RepertoryClosing();
    // Empties the list.
    void ClearResults();
    // synonyms.cfg and MM_synonyms.cfg of the program folder read again ("Reload synonyms").
    void ReloadSynonyms();

    // How long typed characters add up to one incremental search of the list.
    static constexpr int kIncrementalSearchTimeoutMs = 1000;

signals:
    // The user asked to add rubrics to the current desktop: SymId and code page 1250 name each.
    void AddRubricsRequested(const std::vector<galv::TDraggedRubric>& rubrics);
    // The focus moved to another rubric (a top-level node) of the list.
    void FocusedRubricChanged(int32_t symId);
    // The history came back to a list of cross references: list the references of symId (ShowRubrics).
    void XRefRubricsRequested(int32_t symId);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool EnsureAttached();
    void AddSearchHistory(const QString& query, bool useSynonyms, bool fold);
    void RepeatHistorySearch();
    void ShowRubricCount(int count);
    void ShowSearchTime(int64_t milliseconds);
    void FocusFirstNode(bool takeFocus);
    void IncrementalSearch(const QString& typed);
    void CurrentNodeChanged(const QModelIndex& current);
    bool Checked(QAction* action) const;

    TWorkspace& FWs;
    TWordSearchEngine& FEngine;
    TSearchHistory& FHistory;
    TSearchWidgets FW;
    TSearchListModel* FModel = nullptr;
    QString FSearchBuffer;
    QElapsedTimer FSearchTyped;
};

}  // namespace galv
