// galvtool's materia medica browser: the remedy tree, a remedy's tabs, the hit list and the highlighter's
// marks as the browser window builds them, on a program folder's main pack and the user packs given.
// Output UTF-8, tab-separated.
#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <iostream>
#include <memory>

#include "ground/messages/messages.h"
#include "galvtool/args.h"
#include "galvtool/command.h"
#include "galvtool/mm_tool_host.h"
#include "materia_medica/browser/mmbrowser.h"
#include "materia_medica/browser/mmpacks.h"
#include "materia_medica/browser/mmsession.h"
#include "storage/base/codepage.h"
#include "workspace/search/query.h"
#include "workspace/search/synonyms.h"

namespace {

using galvtool::TakeAll;
using galvtool::TakeFlag;
using galvtool::Number;

using galv::cp1250::fromUtf8;
using galv::cp1250::toUtf8;
using galv::TStringMatrix;
using namespace galv::mm;

// What one command run works on. Open fills it, and options() may be called only after that, as it
// reaches into the session. state holds pointers to host and synonyms of this same object, so a
// Browser must stay where it is once opened.
struct Browser {
    std::unique_ptr<TMMBrowserSession> session;
    TMMPacks packs;
    galv::TQueryData synonyms;
    galvtool::TToolFileHost host;
    TMMSearchState state;
    TResultList results;
    bool resultsMode = false;
    TMMSearchOptions& options() { return session->Options; }
    // The main pack's numbers stand for the catalogue.
    int Catalogue(const std::string& upper) const {
        if (upper.find('#') != std::string::npos) return -1;  // additional texts are no remedies
        // upper has to be in capitals already, since only the pack's side is converted here. The
        // first remedy that matches wins; an unknown abbreviation gives -1, like an additional
        // text.
        for (const TRemedyInfo& r : packs.Main->Remedies())
            if (galv::cp1250::toUpper(r.Abbrev) == upper) return r.RemedyId;
        return -1;
    }
};

// Opens DIR as the browser does (its galv.cfg: the registered packs, the used sources, the search
// options), then the --pack packs after the registered ones (one registered already adds no copy);
// false after printing why not.
bool Open(Browser& b, const std::string& dir, const std::vector<std::string>& userPacks) {
    // Made absolute first, so that the session and the path comparisons below work from the same
    // folder, even for a relative DIR.
    const QString folder = QDir(QString::fromLocal8Bit(dir.c_str())).absolutePath();
    b.session = std::make_unique<TMMBrowserSession>(folder);
    TMMBrowserSession& s = *b.session;
    if (!s.Packs.Main) {
        std::cerr << galv::Msg(galv::MsgId::MMCannotOpenIndex).toStdString() << '\n';
        return false;
    }
    const size_t registered = s.Packs.Custom.size();
    for (const std::string& p : userPacks) {
        const QFileInfo fi(QString::fromLocal8Bit(p.c_str()));
        // A path to a file is taken as it stands; anything else, such as a folder, goes through
        // ConfirmedPackPath.
        const QString path = fi.isFile() ? fi.absoluteFilePath() : ConfirmedPackPath(fi.absoluteFilePath());
        // A settings entry is known by its descriptor, or by its folder if it has none. Both sides
        // are normalised against DIR, so two spellings of one path can match.
        const bool known = std::any_of(s.Settings.CustomPacks.begin(), s.Settings.CustomPacks.end(), [&](const TCustomMMPackData& d) {
            return NormalisePackPath(d.Descriptor.isEmpty() ? d.Folder : d.Descriptor, folder) == NormalisePackPath(path, folder);
        });
        if (known) continue;
        if (!s.RegisterCustomPack(fi.fileName(), path)) {
            std::cerr << galv::Msg(galv::MsgId::MMPackInvalid).toStdString() << '\n';
            return false;
        }
    }
    // Only needed if a --pack really added something. The names are changed in place through the
    // pointers collected here.
    if (s.Packs.Custom.size() != registered) {
        // As at the browser's start: the packs' short names tell sources apart.
        std::vector<std::vector<TSourcesInfo>*> sources;
        for (TDatabase* p : s.Packs.All()) sources.push_back(&p->SourcesForEdit());
        MakeSourceNamesUnique(sources);
    }
    // Taken after the registrations, so that the added packs are included; the commands read
    // b.packs from here on.
    b.packs = s.Packs;
    galv::LoadSynonyms(b.synonyms, folder);
    b.state.Host = &b.host;
    b.state.QueryData = &b.synonyms;
    // True for packs from the settings as well as for those given with --pack.
    b.state.UserPackRegistered = !b.packs.Custom.empty();
    return true;
}

// The search switches of mm-search, and the browser's spellings of them; each given one overrides the
// settings of DIR's galv.cfg.
void TakeSearchOptions(galvtool::Args& a, TMMSearchOptions& o) {
    // The flags are all taken into variables before they are tested, so each one is removed from a
    // even if a conflict is found later. Callers count the positional arguments only after this.
    const bool any = TakeFlag(a, "--any"), all = TakeFlag(a, "--all");
    const bool paragraph = TakeFlag(a, "--paragraph"), sentence = TakeFlag(a, "--sentence"), exact = TakeFlag(a, "--exact");
    if (any && (all || paragraph || sentence || exact))
        throw galvtool::UsageError{"--all, --paragraph, --sentence and --exact need all words"};
    // Adds the flags as 0 or 1, so a sum above 1 means that two were given.
    if (all + paragraph + sentence + exact > 1) throw galvtool::UsageError{"choose one of --all, --paragraph, --sentence, --exact"};
    // With none of the five given, the four settings stay as they are. Otherwise all four are set
    // together, so nothing of the old mode is left: --any clears them all, --all sets only
    // MatchAllWords, --sentence adds SameSentence, and --exact adds both SameSentence and
    // ExactMatch.
    if (any || all || paragraph || sentence || exact) {
        o.MatchAllWords = !any;
        o.SameParagraph = paragraph;
        o.SameSentence = sentence || exact;
        o.ExactMatch = exact;
    }
    if (TakeFlag(a, "--synonyms")) o.UseSynonyms = true;
    // Tested after the positive flag, so the negative one wins if both are given; the same holds
    // for the diacritics.
    if (TakeFlag(a, "--no-synonyms")) o.UseSynonyms = false;
    if (TakeFlag(a, "--diacritics")) o.UseDiacritics = true;
    if (TakeFlag(a, "--no-diacritics")) o.UseDiacritics = false;
    std::vector<std::string> cases = TakeAll(a, "--case", 1);
    // The short flags are appended to the --case values, so they win wherever they stood:
    // "--all-upper --case first" ends with all.
    if (TakeFlag(a, "--first-upper")) cases.push_back("first");
    if (TakeFlag(a, "--all-upper")) cases.push_back("all");
    for (const std::string& c : cases) {
        if (c != "first" && c != "all" && c != "none") throw galvtool::UsageError{"--case takes first, all or none"};
        // Sets both switches each time, so the last value counts and "none" clears both. With no
        // value given the loop does not run and the settings stay.
        o.FirstUpperCase = c == "first";
        o.AllUpperCase = c == "all";
    }
}

// Searches as the browser's search run does; false after printing an engine error.
bool RunQuery(Browser& b, const std::string& utf8Query, std::string* searched = nullptr) {
    for (TDatabase* p : b.packs.All()) p->InitIndex();
    // The wish is kept across UpdateDiacriticsAvailable and put back only if DiacriticsAvailable
    // is set afterwards. Otherwise the value which that call left behind applies to the search.
    const bool diacritics = b.options().UseDiacritics;
    UpdateDiacriticsAvailable(b.packs.All());
    if (b.options().DiacriticsAvailable) b.options().UseDiacritics = diacritics;
    try {
        const TSearchOutcome out =
            RunSearch(b.packs, b.state, galv::QueryFromText(QString::fromUtf8(utf8Query.c_str())), b.results);
        if (searched) *searched = out.Query;
        // A search without hits is no error: resultsMode becomes false and the function still
        // returns true. After an exception resultsMode keeps its old value.
        b.resultsMode = out.Found;
    } catch (const std::exception& e) {
        std::cerr << e.what() << '\n';
        return false;
    }
    return true;
}

// The tree's and tabs' common start: packs, single mode and the query (results mode); false on an error.
// Single mode is the settings' unless --single names one source; a query ends it, as in the browser.
bool OpenForTree(galvtool::Args& a, Browser& b, size_t positional, const char* usage) {
    // The options come out first, so that what remains in a can be counted as positional
    // arguments, and a wrong count is reported before any pack is opened.
    const std::vector<std::string> userPacks = TakeAll(a, "--pack", 1);
    const std::vector<std::string> single = TakeAll(a, "--single", 2);
    const std::vector<std::string> q = TakeAll(a, "--query", 1);
    if (a.size() != positional) throw galvtool::UsageError{usage};
    if (!Open(b, a[0], userPacks)) return false;
    TMMSearchOptions& o = b.options();
    if (!single.empty()) {
        o.DisplaySingle = true;
        // The values come as one flat list: "--single 2 14" means pack 2, source 14. If --single
        // is repeated the first pair counts, whereas of several queries the last one does.
        o.SingleMMPack = Number(single[0]);
        o.SingleSourceId = Number(single[1]);
    }
    if (q.empty()) return true;
    if (!RunQuery(b, q.back())) return false;
    // Only a query that found something ends single mode; without hits the tree and tabs are built
    // as if none had been given, single mode included.
    if (b.resultsMode) o.DisplaySingle = false;
    return true;
}

GALV_COMMAND("mm-browser tree", "DIR [--pack PATH]... [--single PACK SOURCEID] [--query QUERY]",
             "the materia medica browser's remedy tree: DEPTH IMAGE REMEDYID TEXT per node, then the counts",
             [](const galvtool::Args& args) -> int {
                 // The options are taken out of this copy, as the arguments passed in are const.
                 galvtool::Args a = args;
                 Browser b;
                 if (!OpenForTree(a, b, 1, "expected DIR")) return 1;
                 // Shows all remedies or only those of the hits, depending on resultsMode and
                 // results, which OpenForTree has set.
                 const TRemedyTreeList tree = BuildRemedyTree(b.packs, b.resultsMode, b.results,
                                                              [&](const std::string& u) { return b.Catalogue(u); });
                 for (const TMMRemedyNode& n : tree.Nodes)
                     std::cout << n.Depth << '\t' << NodeImage(n, {}) << '\t' << GetRemedyIdOfNode(n) << '\t'
                               << toUtf8(ShownNodeText(n)) << '\n';
                 std::cout << "counts\t" << tree.RemedyCount << '\t' << tree.UsedSourceCount << '\n';
                 return 0;
             });

GALV_COMMAND("mm-browser tabs", "DIR ABBREV [--pack PATH]... [--single PACK SOURCEID] [--query QUERY]",
             "the source tabs the browser shows for a remedy: PACK SOURCEID TAG CAPTION",
             [](const galvtool::Args& args) -> int {
                 galvtool::Args a = args;
                 Browser b;
                 if (!OpenForTree(a, b, 2, "expected DIR ABBREV")) return 1;
                 for (const TMMTab& t : BuildTabList(b.packs, fromUtf8(a[1]), b.resultsMode, b.results)) {
                     // The hit list's tab belongs to no pack or source. Dashes and tag 0 fill
                     // their places, so every line has four columns.
                     if (t.HitList) std::cout << "-\t-\t0\t" << toUtf8(t.Caption) << '\n';
                     else std::cout << t.PackIndex << '\t' << t.SourceId << '\t' << t.Tag << '\t' << toUtf8(t.Caption) << '\n';
                 }
                 return 0;
             });

GALV_COMMAND("mm-browser hits",
             "DIR QUERY [--pack PATH]... [--any|--all|--paragraph|--sentence|--exact] [--synonyms|--no-synonyms] "
             "[--diacritics|--no-diacritics] [--first-upper|--all-upper|--case first|all|none] [--grouped|--ungrouped] "
             "[--sort COL] [--desc] [--delete ROW]... [--save FILE] | DIR --load FILE [--pack PATH]...",
             "the browser's hit list: the query as searched, the header, the rows as shown, the count; the search "
             "options are DIR's galv.cfg's, each flag given overrides its own",
             [](const galvtool::Args& args) -> int {
                 galvtool::Args a = args;
                 Browser b;
                 const std::vector<std::string> userPacks = TakeAll(a, "--pack", 1);
                 TMMSearchOptions flags;
                 // Copied before the next call, which removes the search switches from a. The
                 // first pass goes into the throwaway flags and only finds errors early; the
                 // second, on this copy, changes the settings that Open has read.
                 galvtool::Args optionArgs = a;
                 TakeSearchOptions(a, flags);  // checked now; applied over the settings once DIR is read
                 const bool groupedFlag = TakeFlag(a, "--grouped"), ungroupedFlag = TakeFlag(a, "--ungrouped");
                 if (groupedFlag && ungroupedFlag) throw galvtool::UsageError{"choose one of --grouped, --ungrouped"};
                 const std::vector<std::string> sort = TakeAll(a, "--sort", 1);
                 const bool desc = TakeFlag(a, "--desc");
                 const std::vector<std::string> deletions = TakeAll(a, "--delete", 1);
                 const std::vector<std::string> save = TakeAll(a, "--save", 1);
                 const std::vector<std::string> load = TakeAll(a, "--load", 1);
                 // With --load the query comes from the file, so DIR stands alone.
                 if (a.size() != (load.empty() ? 2u : 1u)) throw galvtool::UsageError{"expected DIR QUERY or DIR --load FILE"};
                 // Checked against the widest grid here, as the grouping may depend on settings
                 // not read yet, and again once it is known. "--sort 2 --grouped" passes this test
                 // and fails the second, since the grouped grid has only columns 0 and 1.
                 const int column = sort.empty() ? 0 : Number(sort.back());
                 if (column < 0 || column > 2) throw galvtool::UsageError{"--sort takes a shown column"};
                 if (!Open(b, a[0], userPacks)) return 1;
                 TakeSearchOptions(optionArgs, b.options());
                 // A flag beats the setting GroupByRemedies, which decides only if neither flag is
                 // given.
                 const bool grouped = groupedFlag || (!ungroupedFlag && b.options().GroupByRemedies);
                 if (column > (grouped ? 1 : 2)) throw galvtool::UsageError{"--sort takes a shown column"};
                 std::string searched;
                 if (load.empty()) {
                     if (!RunQuery(b, a[1], &searched)) return 1;
                 } else {
                     // RunQuery does this for a search; loading bypasses it, so the indexes are
                     // prepared here.
                     for (TDatabase* p : b.packs.All()) p->InitIndex();
                     b.host.fileName = QString::fromLocal8Bit(load.back().c_str());
                     if (!LoadResultsFile(*b.packs.Main, b.state, b.results, b.host.fileName)) return 1;
                     searched = b.host.searchText;  // the query the browser's box gets: the first container's
                 }
                 TResultGrids grids;
                 FillResultGrids(b.packs, b.results, column, !desc, grids);
                 TStringMatrix shown = VisibleGrid(grids, !grouped);
                 // Row numbers refer to the grid as it stands after the deletions before, as it is
                 // rebuilt each time: in "--delete 1 --delete 1" the second means the row that is
                 // first by then.
                 for (const std::string& d : deletions) {
                     const int row = Number(d);
                     // Row 0 is the header and RowCount includes it, so a grid of 4 rows accepts 1
                     // to 3. A bad number stops the command before anything is printed or saved.
                     if (row < 1 || row >= shown.RowCount()) throw galvtool::UsageError{"--delete: no row " + d};
                     // Pack and source are read from the grid while it still shows the row; both
                     // deletions need them.
                     const int pack = FindGroupRow(shown, !grouped, row);
                     const int source = FindSourceOfRow(shown, !grouped, row);
                     DeleteResult(b.results, shown.Cells(0, row), grouped, pack, source);
                     // The hits are held twice, in b.results for the grid and in the packs'
                     // containers, and both must lose the row. SaveResults is not given b.results,
                     // so a deletion made only there would not be handed to it.
                     DeleteContainerHits(b.packs, shown.Cells(0, row), grouped, pack, source);
                     FillResultGrids(b.packs, b.results, column, !desc, grids);
                     shown = VisibleGrid(grids, !grouped);
                 }
                 // Without deletions the count text of the search or the loaded file stands.
                 // Otherwise it is made anew from the sources per result: results with 3 and 2
                 // sources give 5.
                 if (!deletions.empty()) {
                     int hits = 0;
                     for (const TResultIndex& r : b.results) hits += r.SourceIds.Count();
                     b.state.CountText = ResultCountText(hits);
                 }
                 std::cout << "query\t" << toUtf8(searched) << '\n';
                 for (int r = 0; r < shown.RowCount(); ++r) {
                     for (int c = 0; c < ShownColumns(!grouped); ++c) std::cout << (c ? "\t" : "") << toUtf8(shown.Cells(c, r));
                     // In the ungrouped list each row but the header gets its pack number as an
                     // extra last column, because sources of different packs share the list.
                     if (!grouped && r > 0) std::cout << '\t' << FindGroupRow(shown, true, r);
                     std::cout << '\n';
                 }
                 std::cout << "count\t" << b.state.CountText.toStdString() << '\n';
                 // Comes after the deletions, so they are in effect when the file is written. The
                 // list has been printed by then, even if saving fails and the status is 1.
                 if (!save.empty()) {
                     b.host.fileName = QString::fromLocal8Bit(save.back().c_str());
                     if (!SaveResults(*b.packs.Main, b.state)) return 1;
                 }
                 return 0;
             });

GALV_COMMAND("mm-browser marks", "DIR ABBREV PACK SOURCEID QUERY [--pack PATH]... [search options]",
             "the highlighter's hits in a shown text after a search: LINE COLUMN LENGTH TEXT (from 1)",
             [](const galvtool::Args& args) -> int {
                 galvtool::Args a = args;
                 Browser b;
                 const std::vector<std::string> userPacks = TakeAll(a, "--pack", 1);
                 TMMSearchOptions flags;
                 // As in the hits command, a copy for the second pass over the search switches,
                 // once the settings are read.
                 galvtool::Args optionArgs = a;
                 TakeSearchOptions(a, flags);
                 if (a.size() != 5) throw galvtool::UsageError{"expected DIR ABBREV PACK SOURCEID QUERY"};
                 const int packIndex = Number(a[2]), sourceId = Number(a[3]);
                 if (!Open(b, a[0], userPacks)) return 1;
                 TakeSearchOptions(optionArgs, b.options());
                 // Looked up before the search, so a wrong pack number is reported without waiting
                 // for one.
                 TDatabase* pack = b.packs.Pack(packIndex);
                 if (!pack) throw galvtool::UsageError{"no pack " + a[2]};
                 if (!RunQuery(b, a[4])) return 1;
                 // The text and the remedy number are looked up by the pack's own spelling, so
                 // ABBREV need not match it exactly.
                 const std::string abbrev = PackSpelling(*pack, fromUtf8(a[1]));
                 QString shown;
                 try {
                     const TRenderPlan plan = pack->RenderPlan(pack->GetText(abbrev, sourceId), sourceId, pack->GetRemedyId(abbrev));
                     // Line breaks go only between lines, so the split below gives the plan's
                     // lines back with the same numbers.
                     for (size_t i = 0; i < plan.Lines.size(); ++i)
                         shown += (i ? QStringLiteral("\n") : QString()) + galv::cp1250::toUnicode(plan.Lines[i]);
                 } catch (const std::exception& e) {
                     std::cerr << e.what() << '\n';
                     return 1;
                 }
                 TQuickParser parser;
                 // The found words and the three options are read after RunQuery, so that they
                 // describe this search and not the settings as loaded. The parser must have them
                 // before Parse.
                 parser.SetWords(b.state.FoundWords);
                 parser.ResultExact = b.options().ExactResults;
                 parser.ResultFolded = b.options().QueryFolded;
                 parser.QueryText = b.options().QueryText;
                 parser.Parse(shown, galv::cp1250::toUpper(abbrev), 0, packIndex, sourceId);
                 const QStringList lines = shown.split('\n');
                 for (const TParserHit& h : *parser.Current())
                     std::cout << h.Line + 1 << '\t' << h.Column + 1 << '\t' << h.Length << '\t'
                               << lines.value(h.Line).mid(h.Column, h.Length).toStdString() << '\n';
                 return 0;
             });

}  // namespace
