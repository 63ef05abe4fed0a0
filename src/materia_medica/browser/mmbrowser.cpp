/*
 * Turns the open packs and a typed query into plain lists that a window can show. RunSearch fills
 * the result list under the main pack's options; the same options then steer the remedy tree and
 * the source tabs, while the hit grids are built from the results. Remedy ids are valid within one
 * pack only, so remedies are matched across packs by abbreviation. DeleteResult and
 * DeleteContainerHits each change only their own store, and the grids are snapshots that must be
 * refilled after a deletion. TQuickParser wants Reset, SetWords, Parse and then HighlightVisible,
 * in that order.
 */
#include "materia_medica/browser/mmbrowser.h"

#include <QHash>

#include <algorithm>
#include <climits>
#include <cmath>
#include <unordered_map>

#include "ground/messages/messages.h"
#include "materia_medica/engine/mmcollation.h"
#include "storage/base/codepage.h"

namespace galv::mm {

namespace {

// Gives the key under which abbreviations are compared: "Acon." and "ACON." become equal. Lists
// and tabs keep the pack's own spelling and use this only for matching.
std::string Upper(std::string_view s) { return cp1250::toUpper(s); }

bool HasSource(const TDatabase& pack, int sourceId) {
    for (const TSourcesInfo& s : pack.Sources())
        if (s.SourceId == sourceId) return true;
    return false;
}

// The tree's order of two code-page texts; an empty text compares equal to anything.
struct TNodeOrder {
    TMMCollation collation;
    bool Less(const std::string& a, const std::string& b) const {
        if (a.empty() || b.empty()) return false;
        return collation.Compare(a, b) < 0;
    }
};

}  // namespace

// Packs that are not open are left out, so a position in this list is not a pack index. Code that
// needs the index counts from -1 and calls Pack() instead.
std::vector<TDatabase*> TMMPacks::All() const {
    std::vector<TDatabase*> out;
    if (Main) out.push_back(Main);
    for (TDatabase* p : Custom)
        if (p) out.push_back(p);
    return out;
}

// Works in two passes: the first notes which characters stand in brackets, the second changes case
// outside them. With FirstUpper, "ACON [Nux-v.] fever" becomes "Acon [Nux-v.] Fever".
std::string ApplyQueryCase(TQueryCase mode, std::string_view text) {
    std::string s(text);
    if (mode == TQueryCase::Keep) return s;
    // Bracketed ranges: each '[' with the next ']' after it; inside means strictly between them.
    std::vector<bool> inside(s.size(), false);
    for (size_t from = 0;;) {
        const size_t open = s.find('[', from);
        if (open == std::string::npos) break;
        const size_t close = s.find(']', open + 1);
        // A '[' that is never closed protects nothing; the text after it changes case like the
        // rest.
        if (close == std::string::npos) break;
        for (size_t k = open + 1; k < close; ++k) inside[k] = true;
        from = close;
    }
    // True while the first letter of a word is still to come; the start of the text counts as a
    // word start.
    bool pending = true;
    for (size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        if (mode == TQueryCase::AllUpper) {
            if (!inside[i]) s[i] = cp1250::upper(c);
            continue;
        }
        if (c == ' ') {
            pending = true;
            continue;
        }
        // Punctuation before a word leaves pending set, so "-fever" becomes "-Fever". Inside a
        // word pending is already false, so the 'v' of "nux-vomica" stays small.
        if (pending && std::string_view("*,-:;?").find(c) != std::string_view::npos) continue;
        if (!inside[i]) s[i] = pending ? cp1250::upper(c) : cp1250::lower(c);
        pending = false;
    }
    return s;
}

std::string CleanBrowserQuery(std::string_view text) { return PrepareMMQuery(text, 0); }

TSearchOutcome RunSearch(const TMMPacks& packs, TMMSearchState& state, std::string_view typed, TResultList& results) {
    TSearchOutcome out;
    out.Query = CleanBrowserQuery(typed);
    // Without a main pack there are no options to search by; the caller gets the cleaned query,
    // Found stays false and results keep their old content.
    if (!packs.Main) return out;
    TMMSearchOptions& o = packs.Main->Options();
    // The main pack's options decide for all packs, so the setting is switched off in each open
    // one before the first search.
    if (!o.DiacriticsAvailable)
        for (TDatabase* p : packs.All()) SetUseDiacritics(*p, false);
    // Capitals win when both case options are set.
    if (o.AllUpperCase) out.Query = ApplyQueryCase(TQueryCase::AllUpper, out.Query);
    else if (o.FirstUpperCase) out.Query = ApplyQueryCase(TQueryCase::FirstUpper, out.Query);
    // The state is shared by all the searches below, so it is emptied once here and not between
    // packs.
    state.FoundWords.clear();
    for (TDatabase* p : packs.All()) {
        p->ClearTextCache();
        p->ClearMarkedTextCache();
    }
    results.clear();
    try {
        out.Found = Search(*packs.Main, state, out.Query, results, out.Days, -1, true);
        // The index i is handed on as the pack index, so the loop runs over Custom itself and not
        // over All(), whose positions shift when a pack is closed.
        for (size_t i = 0; i < packs.Custom.size(); ++i) {
            TDatabase* p = packs.Custom[i];
            if (!p || !p->WordsPresent()) continue;
            // Search stands to the left of || on purpose: the other way round, a hit in an earlier
            // pack would short-circuit the search of this one.
            out.Found = Search(*p, state, out.Query, results, out.Days, static_cast<int>(i), false) || out.Found;
        }
    } catch (...) {
        // Hits of packs searched before the failure are dropped, so no partial list is shown. The
        // assignment to ExactResults below is skipped as well and keeps its former value.
        results.clear();
        throw;
    }
    // The highlighter compares exact results as the search did.
    o.ExactResults = o.ExactMatch;
    return out;
}

// ---- Remedy tree ----------------------------------------------------------------------------

namespace {

// Gathers the names first, then builds a nested list of top entries, groups and children, sorts
// each level by itself and finally flattens it into Nodes. Sorting before flattening keeps
// children under their parent.
TRemedyTreeList BuildTree(const TMMPacks& packs, bool resultsMode, bool single, const TResultList& results,
                          const TCatalogueLookup& catalogue) {
    TRemedyTreeList tree;
    if (!packs.Main) return tree;
    const TMMSearchOptions& o = packs.Main->Options();
    std::vector<std::string> names;
    std::vector<TNoRemData> extra;
    if (resultsMode) {
        // One name is taken per record without removing duplicates, so RemedyCount is the number
        // of records in this mode.
        for (const TResultIndex& r : results) names.push_back(r.Abbrev);
    } else {
        // SingleMMPack is -1 when the single source belongs to the main pack; with another value
        // the main pack is passed over.
        if (!(single && o.SingleMMPack != -1)) packs.Main->ListRemedies(names, extra, single);
        // Names already listed, in capitals. The main pack goes first, so its "Acon." keeps a user
        // pack's "ACON." out of the list, and an earlier user pack does the same to a later one.
        std::vector<std::string> upperNames;
        for (const std::string& n : names) upperNames.push_back(Upper(n));
        for (size_t i = 0; i < packs.Custom.size(); ++i) {
            TDatabase* p = packs.Custom[i];
            if (!p || (single && o.SingleMMPack != static_cast<int>(i))) continue;
            std::vector<std::string> own;
            p->ListRemedies(own, extra, single);
            for (std::string& n : own) {
                std::string u = Upper(n);
                if (std::find(upperNames.begin(), upperNames.end(), u) != upperNames.end()) continue;
                upperNames.push_back(std::move(u));
                names.push_back(std::move(n));
            }
        }
    }
    TNodeOrder order;
    auto byText = [&](const auto& a, const auto& b) { return order.Less(a.first.Text, b.first.Text); };

    // Top-level entries with their children, sorted level by level.
    using TEntry = std::pair<TMMRemedyNode, std::vector<std::pair<TMMRemedyNode, std::vector<TMMRemedyNode>>>>;
    std::vector<TEntry> top;
    if (!extra.empty()) {
        TEntry head;
        // The leading space is what IsGroup() tests, and ShownNodeText cuts the text up to the '#'
        // before it is shown. Both parts of the prefix must stay in the stored text.
        head.first.Text = " #" + cp1250::fromUnicode(Msg(MsgId::MMAdditionalTexts));
        for (const TNoRemData& g : extra) {
            TDatabase* p = packs.Pack(g.PackIndex);
            if (!p) continue;
            std::pair<TMMRemedyNode, std::vector<TMMRemedyNode>> group;
            group.first.Text = " #" + g.ShortName + " - " + g.Author;
            group.first.Depth = 1;
            for (int i = 0; i < g.RemedyIds.Count(); ++i) {
                TMMRemedyNode n;
                // The id belongs to the group's pack, so the abbreviation is asked of that pack.
                // These children are not added to RemedyCount.
                n.RemedyId = g.RemedyIds[i];
                n.Abbrev = n.Text = p->GetRemedyAbbrev(n.RemedyId);
                n.PackIndex = g.PackIndex;
                n.Depth = 2;
                if (catalogue) n.CatalogueId = catalogue(Upper(n.Abbrev));
                group.second.push_back(std::move(n));
            }
            std::stable_sort(group.second.begin(), group.second.end(),
                             [&](const TMMRemedyNode& a, const TMMRemedyNode& b) { return order.Less(a.Text, b.Text); });
            head.second.push_back(std::move(group));
        }
        std::stable_sort(head.second.begin(), head.second.end(), byText);
        top.push_back(std::move(head));
    }
    for (const std::string& name : names) {
        TMMRemedyNode n;
        n.Text = name;
        // Packs are tried from the main pack upwards and the first with exactly this spelling
        // supplies the id; setting Abbrev ends the loop. A name found nowhere keeps RemedyId -1,
        // which IsGroup() reads as a group.
        for (int idx = -1; idx < static_cast<int>(packs.Custom.size()) && n.Abbrev.empty(); ++idx) {
            const TDatabase* p = packs.Pack(idx);
            if (!p) continue;
            for (const TRemedyInfo& r : p->Remedies())
                if (r.Abbrev == name) {
                    n.Abbrev = r.Abbrev;
                    n.RemedyId = r.RemedyId;
                    n.PackIndex = idx;
                    break;
                }
        }
        // A user pack numbers its remedies its own way: the catalogue number comes from the abbreviation.
        if (n.PackIndex == -1 && !n.Abbrev.empty()) n.CatalogueId = n.RemedyId;
        else if (catalogue && !n.Abbrev.empty()) n.CatalogueId = catalogue(Upper(n.Abbrev));
        top.push_back({std::move(n), {}});
        ++tree.RemedyCount;
    }
    std::stable_sort(top.begin(), top.end(), byText);
    // Each parent is written directly before its children. In the flat list the nesting survives
    // only through this order and Depth.
    for (TEntry& e : top) {
        tree.Nodes.push_back(e.first);
        for (auto& g : e.second) {
            tree.Nodes.push_back(g.first);
            for (TMMRemedyNode& c : g.second) tree.Nodes.push_back(c);
        }
    }
    // Counted from the options alone, so the number is the same in normal, single and results
    // mode.
    for (const TUsedSourceRec& u : o.UsedSources)
        if (u.Used) ++tree.UsedSourceCount;
    return tree;
}

}  // namespace

TRemedyTreeList BuildRemedyTree(const TMMPacks& packs, bool resultsMode, const TResultList& results,
                                const TCatalogueLookup& catalogue) {
    // Main is tested before its options are read; without it single mode is off and BuildTree
    // returns an empty tree.
    return BuildTree(packs, resultsMode, packs.Main && packs.Main->Options().DisplaySingle, results, catalogue);
}

TRemedyTreeList BuildFullRemedyTree(const TMMPacks& packs, const TCatalogueLookup& catalogue) {
    return BuildTree(packs, false, false, {}, catalogue);
}

std::string ShownNodeText(const TMMRemedyNode& node) {
    // A text without a leading space is kept whole even if it holds a '#'. " #Notes - Smith" is
    // shown as "Notes - Smith".
    if (node.Text.empty() || node.Text[0] != ' ') return node.Text;
    const size_t hash = node.Text.find('#');
    return hash == std::string::npos ? node.Text : node.Text.substr(hash + 1);
}

int NodeImage(const TMMRemedyNode& node, const std::function<bool(int)>& isPolychrest) {
    if (node.IsGroup()) return niGroup;
    // The callback may be empty and is asked only for a real catalogue number, where 0 counts as
    // one.
    return node.CatalogueId >= 0 && isPolychrest && isPolychrest(node.CatalogueId) ? niPolychrest : niRemedy;
}

std::string CopyRemedyList(const std::vector<const TMMRemedyNode*>& selected) {
    std::string s = "[";
    for (size_t i = 0; i < selected.size(); ++i) {
        if (i) s += "; ";
        s += selected[i]->Abbrev;
    }
    if (!selected.empty()) s += "]";
    return s;
}

int FindNodeByCatalogueId(const TRemedyTreeList& tree, int id) {
    // Nodes without a catalogue number carry -1, so a search for -1 would otherwise stop at the
    // first unknown remedy.
    if (id < 0) return -1;
    for (size_t i = 0; i < tree.Nodes.size(); ++i)
        if (!tree.Nodes[i].IsGroup() && tree.Nodes[i].CatalogueId == id) return static_cast<int>(i);
    return -1;
}

int FindNodeByAbbrev(const TRemedyTreeList& tree, const std::string& abbrev) {
    // Group nodes are not skipped here; their Abbrev is empty, so an empty abbrev finds the first
    // of them.
    for (size_t i = 0; i < tree.Nodes.size(); ++i)
        if (tree.Nodes[i].Abbrev == abbrev) return static_cast<int>(i);
    return -1;
}

int FirstRemedyNode(const TRemedyTreeList& tree) {
    for (size_t i = 0; i < tree.Nodes.size(); ++i)
        if (!tree.Nodes[i].IsGroup() && tree.Nodes[i].Abbrev.find('#') == std::string::npos) return static_cast<int>(i);
    return -1;
}

// ---- Tabs -----------------------------------------------------------------------------------

std::string PackSpelling(const TDatabase& pack, const std::string& abbrev) {
    // The exact spelling gets a pass of its own, so that among entries differing only in case the
    // one asked for wins over an earlier one.
    for (const TRemedyInfo& r : pack.Remedies())
        if (r.Abbrev == abbrev) return r.Abbrev;
    const std::string u = Upper(abbrev);
    for (const TRemedyInfo& r : pack.Remedies())
        if (Upper(r.Abbrev) == u) return r.Abbrev;
    return {};
}

// Collects the sources of the remedy from all open packs first, then picks from them by the
// display options. In results mode a source must also have a hit for this remedy.
std::vector<TMMTab> BuildTabList(const TMMPacks& packs, const std::string& abbrev, bool resultsMode,
                                 const TResultList& results) {
    std::vector<TMMTab> tabs;
    if (!packs.Main) return tabs;
    const TMMSearchOptions& o = packs.Main->Options();
    if (resultsMode) {
        TMMTab hit;
        hit.HitList = true;
        hit.Caption = cp1250::fromUnicode(Msg(MsgId::MMSearchResultsTab));
        tabs.push_back(hit);
    }
    if (abbrev.empty()) return tabs;
    struct TSrc {
        int Pack, Source;
        std::string Spelling;
    };
    // Each entry keeps the spelling of its own pack, because the same remedy may be written
    // differently in the next one and the tab needs it as PackAbbrev.
    std::vector<TSrc> data;
    for (int idx = -1; idx < static_cast<int>(packs.Custom.size()); ++idx) {
        const TDatabase* p = packs.Pack(idx);
        if (!p) continue;
        const std::string spelling = PackSpelling(*p, abbrev);
        if (spelling.empty()) continue;
        TMMData d;
        p->FillMMData(spelling, d, idx, true);
        for (int sid : d.SourceIds) data.push_back({idx, sid, spelling});
    }
    const std::string upper = Upper(abbrev);
    auto hasHits = [&](int pack, int sid) {
        for (const TResultIndex& r : results) {
            if (Upper(r.Abbrev) != upper) continue;
            // SourceIds and PackIndexes are parallel lists: entry k of both together names one
            // hit. The shorter one limits the walk.
            for (int k = 0; k < r.SourceIds.Count() && k < r.PackIndexes.Count(); ++k)
                if (r.SourceIds[k] == sid && r.PackIndexes[k] == pack) return true;
        }
        return false;
    };
    auto add = [&](const TSrc& s, int tag) {
        const TDatabase* p = packs.Pack(s.Pack);
        TMMTab t;
        t.PackIndex = s.Pack;
        t.SourceId = s.Source;
        t.Tag = tag;
        t.Caption = p->GetSourceLabel(s.Source);
        t.ShortName = p->GetSourceShortName(s.Source);
        t.PackAbbrev = s.Spelling;
        tabs.push_back(std::move(t));
    };
    if (o.DisplaySingle) {
        // A source id is unique only together with its pack, so both are compared.
        for (const TSrc& s : data)
            if (s.Source == o.SingleSourceId && s.Pack == o.SingleMMPack && (!resultsMode || hasHits(s.Pack, s.Source)))
                add(s, 0);
    } else {
        // The outer loop runs over the used sources, so the tabs follow their order and not that
        // of the packs. The break lets one used source add at most one tab.
        for (const TUsedSourceRec& u : o.UsedSources) {
            if (!u.Used) continue;
            for (const TSrc& s : data)
                if (s.Pack == u.PackIndex && s.Source == u.SourceId && (!resultsMode || hasHits(s.Pack, s.Source))) {
                    add(s, u.Color);
                    break;
                }
        }
    }
    return tabs;
}

bool HasMMText(const TMMPacks& packs, const std::string& catalogueAbbrev) {
    if (!packs.Main || catalogueAbbrev.empty()) return false;
    // The spelling and the remedy id are looked up anew in each pack; the first pack with a text
    // ends the search.
    for (const TDatabase* p : packs.All()) {
        const std::string spelling = PackSpelling(*p, catalogueAbbrev);
        if (!spelling.empty() && p->HasRemedyText(p->GetRemedyId(spelling))) return true;
    }
    return false;
}

// ---- Hit grids ------------------------------------------------------------------------------

namespace {

// The matrix is sized before any cell is set. A row shorter than cols leaves its remaining cells
// as SetSize made them.
void FillMatrix(TStringMatrix& m, int cols, const std::vector<std::vector<std::string>>& rows) {
    m.SetSize(cols, static_cast<int32_t>(rows.size()));
    for (size_t r = 0; r < rows.size(); ++r)
        for (int c = 0; c < cols && c < static_cast<int>(rows[r].size()); ++c)
            m.SetCells(c, static_cast<int32_t>(r), rows[r][static_cast<size_t>(c)]);
}

std::string Enc(MsgId id) { return cp1250::fromUnicode(Msg(id)); }

}  // namespace

// Builds both grids in one walk over the results and sorts them at the end. Two records of "Acon."
// with 2 and 1 listed sources give three ungrouped rows and one grouped row with the count 3.
void FillResultGrids(const TMMPacks& packs, const TResultList& results, int sortColumn, bool ascending,
                     TResultGrids& grids) {
    std::vector<std::vector<std::string>> ung{{Enc(MsgId::MMHeaderRemedy), Enc(MsgId::MMHeaderAuthor),
                                               Enc(MsgId::MMHeaderSources), "", ""}};
    std::vector<std::vector<std::string>> grp{{Enc(MsgId::MMHeaderRemedy), Enc(MsgId::MMHeaderSources)}};
    // Runs parallel to grp: counts[r] belongs to grp[r], and the 0 stands for the header row.
    std::vector<int> counts{0};
    std::unordered_map<std::string, size_t> groupRow;
    grids.MaxHitCount = 0;
    // Without a main pack both grids are still filled, with their headers only.
    if (packs.Main) {
        for (const TResultIndex& r : results) {
            int n = 0;
            for (int k = 0; k < r.SourceIds.Count() && k < r.PackIndexes.Count(); ++k) {
                const TDatabase* p = packs.Pack(r.PackIndexes[k]);
                // A hit of a pack or source that is not open is not listed.
                if (!p || !HasSource(*p, r.SourceIds[k])) continue;
                ++n;
                // Pack index and source id travel in the row as text. Sorting moves rows about, so
                // FindGroupRow and FindSourceOfRow read them from there and not from a position in
                // results.
                ung.push_back({r.Abbrev, p->GetSourceTitle(r.SourceIds[k]), p->GetSourceShortName(r.SourceIds[k]),
                               std::to_string(r.PackIndexes[k]), std::to_string(r.SourceIds[k])});
            }
            // This must come before the map entry is made; otherwise the map would hold a row
            // number for which no row was added.
            if (n == 0) continue;
            // The grouped row of the remedy in capitals, looked up instead of walking every row.
            const auto [at, added] = groupRow.try_emplace(Upper(r.Abbrev), grp.size());
            const size_t row = at->second;
            if (!added) {
                counts[row] += n;
            } else {
                grp.push_back({r.Abbrev, ""});
                counts.push_back(n);
            }
            grids.MaxHitCount = std::max(grids.MaxHitCount, counts[row]);
        }
    }
    // Counts padded to the digits of the largest, so that the text sort orders them by value.
    const size_t width = std::to_string(grids.MaxHitCount).size();
    // With a largest count of 12, a 3 is written "03"; as plain text "12" would sort before "3".
    // Row 0 is the header and is passed over.
    for (size_t r = 1; r < grp.size(); ++r) {
        std::string s = std::to_string(counts[r]);
        if (s.size() < width) s.insert(0, width - s.size(), '0');
        grp[r][1] = s;
    }
    FillMatrix(grids.Ungrouped, 5, ung);
    FillMatrix(grids.Grouped, 2, grp);
    // The grouped grid has only columns 0 and 1, so a sort by one of the further ungrouped columns
    // falls back to the remedy here.
    SortResultGrid(grids.Grouped, sortColumn >= 2 ? 0 : sortColumn, ascending);
    SortResultGrid(grids.Ungrouped, sortColumn, ascending);
}

void SortResultGrid(TStringMatrix& grid, int column, bool ascending) {
    // Fewer than three rows means the header and at most one hit, so there is nothing to sort. A
    // column outside the grid leaves the order as it is.
    if (grid.RowCount() < 3 || column < 0 || column >= grid.ColCount()) return;
    TSortAStringGrid sorter;
    sorter.GridToSort = &grid;
    // Starting at 1 keeps the header row in its place.
    sorter.StartIndex = 1;
    sorter.EndIndex = grid.RowCount() - 1;
    sorter.SortIndex = column;
    sorter.SortType = ToSortType::Character;
    sorter.CaseSensitiv = false;
    sorter.SortDirection = ascending ? SortDirType::Ascending : SortDirType::Descending;
    sorter.HowToSort = SortType::Row;
    sorter.Sort();
}

// The result is a copy: row numbers found in it hold for that copy only, and later changes to
// grids do not reach it.
TStringMatrix VisibleGrid(const TResultGrids& grids, bool ungrouped) { return ungrouped ? grids.Ungrouped : grids.Grouped; }

namespace {
int IntCell(const std::string& s) {
    try {
        return std::stoi(s);
    } catch (...) {
        return -1;
    }
}
}  // namespace

int FindGroupRow(const TStringMatrix& visible, bool ungrouped, int row) {
    // Row 0 is the header, and only the ungrouped grid has the five columns read here. As -1 is
    // also the main pack's index, the result alone does not tell a main pack row from no row.
    if (!ungrouped || row < 1 || row >= visible.RowCount() || visible.ColCount() < 5) return -1;
    return IntCell(visible.Cells(3, row));
}

int FindSourceOfRow(const TStringMatrix& visible, bool ungrouped, int row) {
    if (!ungrouped || row < 1 || row >= visible.RowCount() || visible.ColCount() < 5) return -1;
    return IntCell(visible.Cells(4, row));
}

int FindResultRow(const TStringMatrix& visible, const std::string& prefix) {
    if (prefix.empty()) return -1;
    const std::string lower = cp1250::toLower(prefix);
    for (int r = 1; r < visible.RowCount(); ++r) {
        const std::string cell = visible.Cells(0, r);
        // Code page 1250 uses one byte per character and lower-casing keeps the length, so the
        // cell can be cut at the prefix's length before comparing.
        if (cell.size() >= lower.size() && cp1250::toLower(std::string_view(cell).substr(0, lower.size())) == lower) return r;
    }
    return -1;
}

int BarWidth(int count, int maxHitCount, int cellWidth) {
    if (maxHitCount <= 0 || count <= 0 || cellWidth <= 0) return 0;
    // A count of 3 with a largest of 12 in a cell of 100 pixels gives 25. The division is done in
    // floating point, since whole numbers would give 0 for counts below the largest.
    const int w = static_cast<int>(std::lround(static_cast<double>(count) / maxHitCount * cellWidth));
    return std::min(w, cellWidth);
}

bool DeleteResult(TResultList& results, const std::string& remedy, bool grouped, int packIndex, int sourceId) {
    const std::string u = Upper(remedy);
    if (grouped) {
        const size_t before = results.size();
        // Several records may carry the same remedy, and the grouped row sums them, so all of them
        // go together.
        std::erase_if(results, [&](const TResultIndex& r) { return Upper(r.Abbrev) == u; });
        return results.size() != before;
    }
    for (size_t i = 0; i < results.size(); ++i) {
        TResultIndex& r = results[i];
        if (Upper(r.Abbrev) != u) continue;
        for (int k = 0; k < r.SourceIds.Count() && k < r.PackIndexes.Count(); ++k) {
            if (r.SourceIds[k] != sourceId || r.PackIndexes[k] != packIndex) continue;
            // The same k is deleted from both lists, or the later sources would be paired with the
            // wrong packs.
            r.SourceIds.Delete(k);
            r.PackIndexes.Delete(k);
            // A record without sources would remain as a remedy without hits in the tree. After
            // the erase r no longer refers to that record, so the function returns at once.
            if (r.SourceIds.Count() == 0) results.erase(results.begin() + static_cast<std::ptrdiff_t>(i));
            return true;
        }
    }
    return false;
}

// Grouped deletion visits every open pack, ungrouped only packIndex. The remedy's id is resolved
// in each pack, as the stored hits carry that pack's own numbers.
void DeleteContainerHits(const TMMPacks& packs, const std::string& remedy, bool grouped, int packIndex, int sourceId) {
    for (int idx = -1; idx < static_cast<int>(packs.Custom.size()); ++idx) {
        TDatabase* p = packs.Pack(idx);
        if (!p || (!grouped && idx != packIndex)) continue;
        const std::string spelling = PackSpelling(*p, remedy);
        if (spelling.empty()) continue;
        const int remedyId = p->GetRemedyId(spelling);
        for (TSearchResultContainer& c : p->ResultContainers)
            std::erase_if(c.Hits, [&](const TSearchHit& h) {
                return h.RemedyId == remedyId && (grouped || h.SourceId == sourceId);
            });
    }
}

// ---- Status texts ---------------------------------------------------------------------------

namespace {
QString CountText(int count, MsgId one, MsgId few, MsgId many) {
    // The wording has three number forms: 1 takes the first, 2 to 4 the second, 5 and more the
    // third.
    return QString::number(count) + Msg(count == 1 ? one : count > 4 ? many : few);
}
}  // namespace

QString RemedyCountText(int count) { return CountText(count, MsgId::MMRemedyOne, MsgId::MMRemedyFew, MsgId::MMRemedyMany); }
QString SourceCountText(int count) { return CountText(count, MsgId::MMSourceOne, MsgId::MMSourceFew, MsgId::MMSourceMany); }

QString SearchTimeText(double days, const QLocale& locale) {
    // A day has 86400 seconds: 0.00002 days are 1.728 seconds, rounded to 1.73.
    const double seconds = std::round(days * 86400.0 * 100.0) / 100.0;
    QLocale l = locale;
    // Set on a copy, so the caller's locale keeps its group separators. The locale still chooses
    // the decimal sign.
    l.setNumberOptions(QLocale::OmitGroupSeparator);
    return l.toString(seconds, 'g', 15) + Msg(MsgId::MMSeconds);
}

// Walks the query token by token and copies all that is not the word unchanged. Replacing "fever"
// by "heat" turns "-Fever [fever] fever+chill" into "-heat [fever] heat+chill".
std::string ReplaceQueryWord(const std::string& query, const std::string& oldWord, const std::string& newWord) {
    // An empty word would match a '-' standing alone, whose word part is empty too.
    if (oldWord.empty()) return query;
    // The engine names the word as it searched it (folded, in its own case form): compared without
    // regard to case and diacritics, the word as typed is found.
    auto key = [](std::string_view w) {
        std::string k = cp1250::toLower(w);
        StripDiacritics(k);
        return k;
    };
    const std::string wanted = key(oldWord);
    std::string out;
    size_t i = 0;
    while (i < query.size()) {
        const char c = query[i];
        if (c == '[') {
            const size_t close = query.find(']', i + 1);
            // A bracket that is never closed protects the whole rest of the query.
            const size_t end = close == std::string::npos ? query.size() : close + 1;
            out.append(query, i, end - i);
            i = end;
            continue;
        }
        if (c == ' ' || c == '+') {
            out += c;
            ++i;
            continue;
        }
        // A word runs to the next blank, '+' or '['; a leading '-' excludes it and is not part of it.
        size_t end = i;
        while (end < query.size() && query[end] != ' ' && query[end] != '+' && query[end] != '[') ++end;
        std::string_view word(query.data() + i, end - i);
        std::string prefix;
        if (!word.empty() && word[0] == '-') {
            prefix = "-";
            word.remove_prefix(1);
        }
        out += prefix;
        out += key(word) == wanted ? std::string_view(newWord) : word;
        i = end;
    }
    return out;
}

// ---- Highlighter ----------------------------------------------------------------------------

QString FoldDiacritics(const QString& text) {
    // Built once, on the first call, from the upper half of the code page; ASCII has no entry and
    // passes through. One character replaces one, so hit positions found in the folded text also
    // fit the shown text.
    static const QHash<char16_t, char16_t> map = [] {
        QHash<char16_t, char16_t> m;
        const auto& table = DiacriticsTable();
        for (int b = 128; b < 256; ++b)
            if (table[static_cast<size_t>(b)] != b)
                m.insert(cp1250::kToUnicode[b], cp1250::kToUnicode[table[static_cast<size_t>(b)]]);
        return m;
    }();
    QString out = text;
    for (QChar& c : out) {
        const auto it = map.constFind(c.unicode());
        if (it != map.constEnd()) c = QChar(*it);
    }
    return out;
}

namespace {
bool IsSeparator(char16_t c) {
    // Digits and letters beyond ASCII belong to words, as do the backtick and the tilde; the
    // underscore separates.
    return c == '\t' || c == '\n' || c == '\r' || c == ' ' || (c >= 0x21 && c <= 0x2F) || (c >= 0x3A && c <= 0x40) ||
           (c >= 0x5B && c <= 0x5F) || (c >= 0x7B && c <= 0x7D);
}
}  // namespace

std::vector<TParserHit> FindWordHits(const QString& text, const std::vector<QString>& words) {
    std::vector<TParserHit> hits;
    const QString lower = text.toLower();
    int line = 0, lineStart = 0, wordStart = 0;
    const int n = static_cast<int>(lower.size());
    // The end of the text ends its last word too: the shown text carries no final line break.
    for (int i = 0; i <= n; ++i) {
        const char16_t c = i < n ? lower[i].unicode() : u'\n';
        if (!IsSeparator(c)) continue;
        const int len = i - wordStart;
        // Words of one or two characters are never marked, even if they are in the list.
        if (len >= 3) {
            const QStringView word = QStringView(lower).mid(wordStart, len);
            for (const QString& w : words)
                if (w.size() == len && word == w) {
                    hits.push_back({wordStart - lineStart, line, len});
                    // One hit for each place in the text, even if the word is listed twice.
                    break;
                }
        }
        wordStart = i + 1;
        if (c == '\n') {
            ++line;
            lineStart = i + 1;
        }
    }
    return hits;
}

// Compares character by character with case, so the caller brings both texts into the same form
// first. The search goes on one character after each hit and so also finds overlapping ones: "aa"
// stands twice in "aaa".
std::vector<TParserHit> FindExactHits(const QString& text, const QString& query) {
    std::vector<TParserHit> hits;
    if (query.isEmpty()) return hits;
    int line = 0, lineStart = 0, walked = 0;
    for (qsizetype at = text.indexOf(query); at >= 0; at = text.indexOf(query, at + 1)) {
        // The walk continues from the previous hit, so line breaks are counted once over the whole
        // text and not from the start for each hit.
        for (; walked < at; ++walked)
            if (text[walked] == u'\n') {
                ++line;
                lineStart = walked + 1;
            }
        hits.push_back({static_cast<int>(at) - lineStart, line, static_cast<int>(query.size())});
    }
    return hits;
}

void TQuickParser::SetWords(const std::vector<std::string>& words) {
    // Only the words are replaced. Cached lists do not record which words they were made with, so
    // ClearCache is needed before texts already parsed are searched for the new ones.
    FWords.clear();
    for (const std::string& w : words) FWords.push_back(cp1250::toUnicode(w).toLower());
}

// Drops the current list and the words and sets the marking back to the first hit, but keeps the
// cache. Parse leaves the marking position alone, so a change of text needs this call first.
void TQuickParser::Reset() {
    FCurrent = nullptr;
    FWords.clear();
    FLastLine = 0;
    FNextHit = 0;
}

bool TQuickParser::Parse(const QString& text, const std::string& remedy, int marked, int packIndex, int sourceId) {
    const TParserSources key{Upper(remedy), sourceId, marked, packIndex};
    // FKeys and FHitLists are parallel; the list at i belongs to the key at i. A cached text needs
    // no words set.
    for (size_t i = 0; i < FKeys.size(); ++i)
        if (FKeys[i] == key) {
            FCurrent = FHitLists[i].get();
            return true;
        }
    // Each list is held by its own pointer, so FCurrent stays valid when FHitLists grows and moves
    // its elements.
    FHitLists.push_back(std::make_unique<std::vector<TParserHit>>());
    FCurrent = FHitLists.back().get();
    FKeys.push_back(key);
    // The new list stays in the cache empty, so the next call with the same key finds it and
    // returns true.
    if (FWords.empty()) return false;
    // Exact results mark the query's phrases as they stand, also within longer words; otherwise
    // whole found words are marked.
    if (ResultExact) {
        // Compared as the search compared: lower case, and folded when it ignored diacritics.
        QString shown = text.toLower(), query = cp1250::toUnicode(QueryText).toLower();
        if (ResultFolded) {
            shown = FoldDiacritics(shown);
            query = FoldDiacritics(query);
        }
        // Each alternative of the query was searched by itself, and each is marked where it stands.
        for (const QString& alternative : query.split(QLatin1Char('+'))) {
            const std::vector<TParserHit> hits = FindExactHits(shown, alternative.trimmed());
            FCurrent->insert(FCurrent->end(), hits.begin(), hits.end());
        }
        // The hits were added one alternative after another, but HighlightVisible stops by line
        // number and relies on hits in text order.
        std::stable_sort(FCurrent->begin(), FCurrent->end(), [](const TParserHit& a, const TParserHit& b) {
            return a.Line != b.Line ? a.Line < b.Line : a.Column < b.Column;
        });
    } else {
        *FCurrent = FindWordHits(text, FWords);
    }
    return true;
}

int TQuickParser::HighlightVisible(int fromLine, const std::function<void(const TParserHit&)>& mark) {
    if (FLastLine >= fromLine + FStep || !FCurrent || FCurrent->empty()) return 0;
    int marked = 0, noted = INT_MAX;
    const int size = static_cast<int>(FCurrent->size());
    for (int i = FNextHit; i < size; ++i) {
        const TParserHit& h = (*FCurrent)[static_cast<size_t>(i)];
        mark(h);
        // When the limit is reached, the line is noted and not cut off: its other hits are still
        // marked, and the pass ends with the first hit of a later line.
        if (++marked == FMaxHits) noted = h.Line;
        if (h.Line >= fromLine + FStep || h.Line > noted) {
            FNextHit = i;
            FLastLine = h.Line - 1;
            return marked;
        }
    }
    // The index stays within the list; a further pass that gets this far starts with the last hit.
    FNextHit = size - 1;
    return marked;
}

void TQuickParser::ClearCache() {
    // FCurrent points into the lists freed below, so it is cleared with them; until the next
    // Parse, HighlightVisible marks nothing.
    FCurrent = nullptr;
    FHitLists.clear();
    FKeys.clear();
}

}  // namespace galv::mm
