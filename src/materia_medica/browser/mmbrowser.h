#pragma once
// The materia medica browser's logic without widgets: the remedy tree listing, the source tabs of a
// remedy, the hidden hit grids and their upkeep, the query case rule and the status texts. The window
// (materia_medica/ui) and galvtool show what these build. Texts are code page 1250 like the packs'.
#include <QLocale>
#include <QString>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "materia_medica/engine/mmdatabase.h"
#include "materia_medica/engine/mmsearch.h"
#include "storage/util/gridsorter.h"

namespace galv::mm {

// The open packs: the main pack (may be missing) and the user packs by their index.
struct TMMPacks {
    TDatabase* Main = nullptr;
    std::vector<TDatabase*> Custom;
    // -1 the main pack; nullptr for an index that is not open.
    TDatabase* Pack(int index) const {
        if (index == -1) return Main;
        if (index < 0 || index >= static_cast<int>(Custom.size())) return nullptr;
        return Custom[static_cast<size_t>(index)];
    }
    std::vector<TDatabase*> All() const;
};

// Query case modes of the browser's case buttons.
enum class TQueryCase { Keep = 0, FirstUpper = 1, AllUpper = 2 };
// Capitals or first letters outside bracketed remedy lists; inside them the names keep their spelling.
std::string ApplyQueryCase(TQueryCase mode, std::string_view text);
// Step 1 of a search run: trimmed, punctuation removed outside bracketed lists, a trailing backslash dropped.
std::string CleanBrowserQuery(std::string_view text);

// One search of every open pack, steps 1 and 7 to 9 of the browser's search run: the query cleaned and
// put in the case of the case buttons, the found words and text caches emptied, the main pack searched
// first and then each user pack with a word list. Engine errors propagate; results are then empty.
struct TSearchOutcome {
    std::string Query;   // as searched
    bool Found = false;
    double Days = 0;     // summed search time
};
TSearchOutcome RunSearch(const TMMPacks& packs, TMMSearchState& state, std::string_view typed, TResultList& results);

// A remedy abbreviation's number in the repertory's catalogue (compared in capitals), -1 when unknown.
using TCatalogueLookup = std::function<int(const std::string& abbrev)>;

struct TMMRemedyNode {
    std::string Text;       // the abbreviation, or " #..." for additional-text groups
    int RemedyId = -1;      // the id in the pack the node came from, -1 for group nodes
    std::string Abbrev;     // as the pack writes it; empty for group nodes
    int PackIndex = -1;     // the pack RemedyId belongs to
    int CatalogueId = -1;   // the catalogue's number for this abbreviation, -1 when none
    int Depth = 0;
    bool IsGroup() const { return RemedyId == -1 || (!Text.empty() && Text[0] == ' '); }
};

struct TRemedyTreeList {
    std::vector<TMMRemedyNode> Nodes;  // in tree order
    int RemedyCount = 0;
    int UsedSourceCount = 0;
};

// The tree's nodes in normal, single or results mode (results: one node per result record).
TRemedyTreeList BuildRemedyTree(const TMMPacks& packs, bool resultsMode, const TResultList& results,
                                const TCatalogueLookup& catalogue);
// The tree of normal mode whatever the mode: every remedy and additional text of the used sources of
// all packs. The remedy pickers offer these, so a query may name a remedy the hits or the single source lack.
TRemedyTreeList BuildFullRemedyTree(const TMMPacks& packs, const TCatalogueLookup& catalogue);
// What a node shows: a text beginning with a space loses everything up to its first '#'.
std::string ShownNodeText(const TMMRemedyNode& node);
enum TNodeImage { niRemedy = 0, niPolychrest = 1, niGroup = 2 };
int NodeImage(const TMMRemedyNode& node, const std::function<bool(int)>& isPolychrest);
// The base number a drop, ShowRemedy or HasMMText uses for a node: -1 for groups and unknown remedies.
inline int GetRemedyIdOfNode(const TMMRemedyNode& node) { return node.IsGroup() ? -1 : node.CatalogueId; }
// "[A; B]" for the selected nodes' abbreviations ("[" when none).
std::string CopyRemedyList(const std::vector<const TMMRemedyNode*>& selected);
// Index of the first node whose catalogue number is id, -1 when none.
int FindNodeByCatalogueId(const TRemedyTreeList& tree, int id);
// Index of the first node whose Abbrev equals abbrev exactly, -1 when none.
int FindNodeByAbbrev(const TRemedyTreeList& tree, const std::string& abbrev);
// The first node that is not a group and not an additional text, -1 when none.
int FirstRemedyNode(const TRemedyTreeList& tree);

// One tab of the page control. The hit-list tab has PackIndex -1, SourceId -1 and HitList set.
struct TMMTab {
    bool HitList = false;
    int PackIndex = -1;
    int SourceId = -1;
    int Tag = 0;              // the used source's colour outside single mode
    std::string Caption;      // the source's label in its pack
    std::string ShortName;
    std::string PackAbbrev;   // the remedy as that pack spells it
};

// The remedy as pack spells it (exactly, else compared in capitals); empty when the pack lacks it.
std::string PackSpelling(const TDatabase& pack, const std::string& abbrev);
// The tabs of a remedy: the hit-list tab first in results mode, then its sources in display order
// (no remedy: the hit-list tab alone).
std::vector<TMMTab> BuildTabList(const TMMPacks& packs, const std::string& abbrev, bool resultsMode,
                                 const TResultList& results);
// Does any used source of any open pack hold a text of the catalogue remedy catalogueAbbrev?
bool HasMMText(const TMMPacks& packs, const std::string& catalogueAbbrev);

// The hidden hit grids. Ungrouped columns: remedy, source title, short name, pack index, source id.
// Grouped: remedy, number of hit sources (zero-padded). Row 0 holds the headers.
struct TResultGrids {
    TStringMatrix Ungrouped{5, 1};
    TStringMatrix Grouped{2, 1};
    int MaxHitCount = 0;  // the largest grouped (summed) count
};
void FillResultGrids(const TMMPacks& packs, const TResultList& results, int sortColumn, bool ascending,
                     TResultGrids& grids);
// Sorts rows 1.. by column as text without regard to case.
void SortResultGrid(TStringMatrix& grid, int column, bool ascending);
// The visible list: the ungrouped grid (of which the first three columns are shown; its rows keep their
// pack index and source id, so two rows showing the same texts stay apart) or the grouped one.
TStringMatrix VisibleGrid(const TResultGrids& grids, bool ungrouped);
inline int ShownColumns(bool ungrouped) { return ungrouped ? 3 : 2; }
// The pack index of a visible ungrouped row, -1 for a grouped list or no such row.
int FindGroupRow(const TStringMatrix& visible, bool ungrouped, int row);
// The source id of a visible ungrouped row, -1 when none.
int FindSourceOfRow(const TStringMatrix& visible, bool ungrouped, int row);
// Type-ahead in the hit list: the first row from 1 whose remedy begins with prefix, compared lower-cased;
// -1 for an empty prefix or no match.
int FindResultRow(const TStringMatrix& visible, const std::string& prefix);
// The bar of a grouped count: its width in pixels (0 without a largest count, never past the cell).
int BarWidth(int count, int maxHitCount, int cellWidth);

// Removes a hit: ungrouped the source (sourceId, packIndex) of the remedy's record of that pack, grouped
// every record of the remedy (compared in capitals). True when something was removed.
bool DeleteResult(TResultList& results, const std::string& remedy, bool grouped, int packIndex, int sourceId);

// The same for the packs' result containers, which a result file is written from.
void DeleteContainerHits(const TMMPacks& packs, const std::string& remedy, bool grouped, int packIndex, int sourceId);

// Status texts.
QString RemedyCountText(int count);
QString SourceCountText(int count);
// Seconds rounded to hundredths in the general format, then " sekúnd".
QString SearchTimeText(double days, const QLocale& locale = QLocale());

// Replaces oldWord where it stands as a whole query word (blanks, '+' or a leading '-' around it,
// never inside a bracketed list), compared without regard to case and diacritics.
std::string ReplaceQueryWord(const std::string& query, const std::string& oldWord, const std::string& newWord);

// The hit highlighter's finder: the hit positions of the found words in a shown text, cached per text.
struct TParserHit {
    int Column = 0;  // 0-based, in characters of its line
    int Line = 0;    // 0-based
    int Length = 0;
    bool operator==(const TParserHit&) const = default;
};
struct TParserSources {
    std::string Remedy;  // in capitals
    int SourceId = 0;
    int Marked = 0;
    int PackIndex = -1;
    bool operator==(const TParserSources&) const = default;
};

class TQuickParser {
public:
    int FStep = 10;
    int FMaxHits = 1000000;
    // Read from the browser: the shown results were exact, the query, and whether they ignored diacritics.
    bool ResultExact = false;
    bool ResultFolded = false;
    std::string QueryText;  // code page 1250

    void SetWords(const std::vector<std::string>& words);  // code page 1250
    void Reset();
    // Makes the hit list of that text current, from the cache or by parsing text (lines split at '\n').
    bool Parse(const QString& text, const std::string& remedy, int marked, int packIndex, int sourceId);
    // Marks the hits of the current list from fromLine in passes; mark gets each hit. Returns the number marked.
    int HighlightVisible(int fromLine, const std::function<void(const TParserHit&)>& mark);
    void ClearCache();
    const std::vector<TParserHit>* Current() const { return FCurrent; }
    size_t CacheSize() const { return FKeys.size(); }

private:
    std::vector<QString> FWords;
    std::vector<TParserHit>* FCurrent = nullptr;
    int FNextHit = 0;
    int FLastLine = -1;
    std::vector<std::unique_ptr<std::vector<TParserHit>>> FHitLists;
    std::vector<TParserSources> FKeys;
};

// The positions of the hits in a text, without the cache (the parser's rule).
std::vector<TParserHit> FindWordHits(const QString& text, const std::vector<QString>& words);
std::vector<TParserHit> FindExactHits(const QString& text, const QString& query);
// The code page's diacritics folding on a UTF-16 text, character for character.
QString FoldDiacritics(const QString& text);

}  // namespace galv::mm
