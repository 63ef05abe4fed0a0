// galvtool's materia medica browser: the remedy tree, a remedy's tabs, the hit list and the highlighter's
// marks as the browser window builds them, on a program folder's main pack and the user packs given.
// Output UTF-8, tab-separated.
#include <QDir>

#include <iostream>
#include <memory>

#include "app/messages/messages.h"
#include "galvtool/args.h"
#include "galvtool/command.h"
#include "galvtool/mm_tool_host.h"
#include "materia_medica/browser/mmbrowser.h"
#include "materia_medica/browser/mmpacks.h"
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

struct Browser {
    TMMSearchOptions options;
    std::vector<std::unique_ptr<TDatabase>> owned;
    TMMPacks packs;
    galv::TQueryData synonyms;
    galvtool::TToolFileHost host;
    TMMSearchState state;
    TResultList results;
    bool resultsMode = false;
    // The main pack's numbers stand for the catalogue.
    int Catalogue(const std::string& upper) const {
        if (upper.find('#') != std::string::npos) return -1;  // additional texts are no remedies
        for (const TRemedyInfo& r : packs.Main->Remedies())
            if (galv::cp1250::toUpper(r.Abbrev) == upper) return r.RemedyId;
        return -1;
    }
};

// Opens DIR's main pack and the --pack packs; false after printing why not.
bool Open(Browser& b, const std::string& dir, const std::vector<std::string>& userPacks) {
    const QString folder = QDir(QString::fromLocal8Bit(dir.c_str())).absolutePath();
    try {
        b.owned.push_back(std::make_unique<TDatabase>(true, QString(), -1, folder + "/", &b.options));
        b.packs.Main = b.owned.back().get();
        for (size_t i = 0; i < userPacks.size(); ++i) {
            b.owned.push_back(galvtool::OpenUserPack(userPacks[i], static_cast<int>(i), b.options));
            b.packs.Custom.push_back(b.owned.back().get());
        }
    } catch (const EMMPackError&) {
        std::cerr << galv::Msg(galv::MsgId::MMCannotOpenIndex).toStdString() << '\n';
        return false;
    }
    std::vector<std::vector<TSourcesInfo>*> sources;
    for (TDatabase* p : b.packs.All()) {
        p->AddDefaultUsedSources();  // the engine read its label file when it opened
        sources.push_back(&p->SourcesForEdit());
    }
    MakeSourceNamesUnique(sources);  // as the browser does: the packs' short names tell sources apart
    galv::LoadSynonyms(b.synonyms, folder);
    b.state.Host = &b.host;
    b.state.QueryData = &b.synonyms;
    b.state.UserPackRegistered = !b.packs.Custom.empty();
    return true;
}

// The search switches of mm-search, and the browser's spellings of them.
void TakeSearchOptions(galvtool::Args& a, TMMSearchOptions& o) {
    const bool any = TakeFlag(a, "--any");
    const bool paragraph = TakeFlag(a, "--paragraph"), sentence = TakeFlag(a, "--sentence"), exact = TakeFlag(a, "--exact");
    if (any && (paragraph || sentence || exact)) throw galvtool::UsageError{"--paragraph, --sentence and --exact need all words"};
    if (paragraph + sentence + exact > 1) throw galvtool::UsageError{"choose one of --paragraph, --sentence, --exact"};
    o.MatchAllWords = !any;
    o.SameParagraph = paragraph;
    o.SameSentence = sentence || exact;
    o.ExactMatch = exact;
    o.UseSynonyms = TakeFlag(a, "--synonyms");
    if (TakeFlag(a, "--no-synonyms")) o.UseSynonyms = false;
    o.UseDiacritics = TakeFlag(a, "--diacritics");
    o.FirstUpperCase = TakeFlag(a, "--first-upper");
    o.AllUpperCase = TakeFlag(a, "--all-upper");
    for (const std::string& c : TakeAll(a, "--case", 1)) {
        if (c == "first") o.FirstUpperCase = true;
        else if (c == "all") o.AllUpperCase = true;
        else throw galvtool::UsageError{"--case takes first or all"};
    }
}

// Searches as the browser's search run does; false after printing an engine error.
bool RunQuery(Browser& b, const std::string& utf8Query, std::string* searched = nullptr) {
    for (TDatabase* p : b.packs.All()) p->InitIndex();
    const bool diacritics = b.options.UseDiacritics;
    UpdateDiacriticsAvailable(b.packs.All());
    if (b.options.DiacriticsAvailable) b.options.UseDiacritics = diacritics;
    try {
        const TSearchOutcome out =
            RunSearch(b.packs, b.state, galv::QueryFromText(QString::fromUtf8(utf8Query.c_str())), b.results);
        if (searched) *searched = out.Query;
        b.resultsMode = out.Found;
    } catch (const std::exception& e) {
        std::cerr << e.what() << '\n';
        return false;
    }
    return true;
}

static void TakeTreeOptionsImpl(galvtool::Args& a, Browser& b, std::string& query);

// The tree's and tabs' common start: packs, single mode and the query (results mode); false on an error.
bool OpenForTree(galvtool::Args& a, Browser& b, size_t positional, const char* usage) {
    const std::vector<std::string> userPacks = TakeAll(a, "--pack", 1);
    std::string query;
    TakeTreeOptionsImpl(a, b, query);
    if (a.size() != positional) throw galvtool::UsageError{usage};
    if (!Open(b, a[0], userPacks)) return false;
    return query.empty() || RunQuery(b, query);
}

static void TakeTreeOptionsImpl(galvtool::Args& a, Browser& b, std::string& query) {
    const std::vector<std::string> single = TakeAll(a, "--single", 2);
    if (!single.empty()) {
        b.options.DisplaySingle = true;
        b.options.SingleMMPack = Number(single[0]);
        b.options.SingleSourceId = Number(single[1]);
    }
    const std::vector<std::string> q = TakeAll(a, "--query", 1);
    if (!q.empty()) query = q.back();
}

GALV_COMMAND("mm-browser tree", "DIR [--pack PATH]... [--single PACK SOURCEID] [--query QUERY]",
             "the materia medica browser's remedy tree: DEPTH IMAGE REMEDYID TEXT per node, then the counts",
             [](const galvtool::Args& args) -> int {
                 galvtool::Args a = args;
                 Browser b;
                 if (!OpenForTree(a, b, 1, "expected DIR")) return 1;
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
                     if (t.HitList) std::cout << "-\t-\t0\t" << toUtf8(t.Caption) << '\n';
                     else std::cout << t.PackIndex << '\t' << t.SourceId << '\t' << t.Tag << '\t' << toUtf8(t.Caption) << '\n';
                 }
                 return 0;
             });

GALV_COMMAND("mm-browser hits",
             "DIR QUERY [--pack PATH]... [--any] [--paragraph|--sentence|--exact] [--synonyms|--no-synonyms] "
             "[--diacritics] [--first-upper|--all-upper|--case first|all] [--grouped] [--sort COL] [--desc] "
             "[--delete ROW]... [--save FILE] | DIR --load FILE [--pack PATH]...",
             "the browser's hit list: the query as searched, the header, the rows as shown, the count",
             [](const galvtool::Args& args) -> int {
                 galvtool::Args a = args;
                 Browser b;
                 const std::vector<std::string> userPacks = TakeAll(a, "--pack", 1);
                 TakeSearchOptions(a, b.options);
                 const bool grouped = TakeFlag(a, "--grouped");
                 const std::vector<std::string> sort = TakeAll(a, "--sort", 1);
                 const bool desc = TakeFlag(a, "--desc");
                 const std::vector<std::string> deletions = TakeAll(a, "--delete", 1);
                 const std::vector<std::string> save = TakeAll(a, "--save", 1);
                 const std::vector<std::string> load = TakeAll(a, "--load", 1);
                 if (a.size() != (load.empty() ? 2u : 1u)) throw galvtool::UsageError{"expected DIR QUERY or DIR --load FILE"};
                 const int column = sort.empty() ? 0 : Number(sort.back());
                 if (column < 0 || column > (grouped ? 1 : 2)) throw galvtool::UsageError{"--sort takes a shown column"};
                 if (!Open(b, a[0], userPacks)) return 1;
                 std::string searched;
                 if (load.empty()) {
                     if (!RunQuery(b, a[1], &searched)) return 1;
                 } else {
                     for (TDatabase* p : b.packs.All()) p->InitIndex();
                     b.host.fileName = QString::fromLocal8Bit(load.back().c_str());
                     if (!LoadResultsFile(*b.packs.Main, b.state, b.results, b.host.fileName)) return 1;
                     searched = b.options.QueryText;
                 }
                 TResultGrids grids;
                 FillResultGrids(b.packs, b.results, column, !desc, grids);
                 TStringMatrix shown = VisibleGrid(grids, !grouped);
                 for (const std::string& d : deletions) {
                     const int row = Number(d);
                     if (row < 1 || row >= shown.RowCount()) throw galvtool::UsageError{"--delete: no row " + d};
                     const int pack = FindGroupRow(grids, !grouped, shown, row);
                     const int source = FindSourceOfRow(grids, !grouped, shown, row);
                     DeleteResult(b.results, shown.Cells(0, row), grouped, pack, source);
                     DeleteContainerHits(b.packs, shown.Cells(0, row), grouped, pack, source);
                     FillResultGrids(b.packs, b.results, column, !desc, grids);
                     shown = VisibleGrid(grids, !grouped);
                 }
                 if (!deletions.empty()) {
                     int hits = 0;
                     for (const TResultIndex& r : b.results) hits += r.SourceIds.Count();
                     b.state.CountText = ResultCountText(hits);
                 }
                 std::cout << "query\t" << toUtf8(searched) << '\n';
                 for (int r = 0; r < shown.RowCount(); ++r) {
                     for (int c = 0; c < shown.ColCount(); ++c) std::cout << (c ? "\t" : "") << toUtf8(shown.Cells(c, r));
                     if (!grouped && r > 0) std::cout << '\t' << FindGroupRow(grids, true, shown, r);
                     std::cout << '\n';
                 }
                 std::cout << "count\t" << b.state.CountText.toStdString() << '\n';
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
                 TakeSearchOptions(a, b.options);
                 if (a.size() != 5) throw galvtool::UsageError{"expected DIR ABBREV PACK SOURCEID QUERY"};
                 const int packIndex = Number(a[2]), sourceId = Number(a[3]);
                 if (!Open(b, a[0], userPacks)) return 1;
                 TDatabase* pack = b.packs.Pack(packIndex);
                 if (!pack) throw galvtool::UsageError{"no pack " + a[2]};
                 if (!RunQuery(b, a[4])) return 1;
                 const std::string abbrev = PackSpelling(*pack, fromUtf8(a[1]));
                 QString shown;
                 try {
                     const TRenderPlan plan = pack->RenderPlan(pack->GetText(abbrev, sourceId), sourceId, pack->GetRemedyId(abbrev));
                     for (size_t i = 0; i < plan.Lines.size(); ++i)
                         shown += (i ? QStringLiteral("\n") : QString()) + galv::cp1250::toUnicode(plan.Lines[i]);
                 } catch (const std::exception& e) {
                     std::cerr << e.what() << '\n';
                     return 1;
                 }
                 TQuickParser parser;
                 parser.SetWords(b.state.FoundWords);
                 parser.ResultExact = b.options.ExactResults;
                 parser.ResultFolded = b.options.QueryFolded;
                 parser.QueryText = b.options.QueryText;
                 parser.Parse(shown, galv::cp1250::toUpper(abbrev), 0, packIndex, sourceId);
                 const QStringList lines = shown.split('\n');
                 for (const TParserHit& h : *parser.Current())
                     std::cout << h.Line + 1 << '\t' << h.Column + 1 << '\t' << h.Length << '\t'
                               << lines.value(h.Line).mid(h.Column, h.Length).toStdString() << '\n';
                 return 0;
             });

}  // namespace
