// galvtool's materia medica search: mm-search searches a program folder's main pack and the user packs
// given, as the browser does; mm-load reads a search-results file back. Output UTF-8, tab-separated.
#include <QDir>

#include <iostream>
#include <memory>

#include "galvtool/args.h"
#include "galvtool/command.h"
#include "galvtool/mm_tool_host.h"
#include "materia_medica/engine/mmsearch.h"
#include "storage/base/codepage.h"
#include "workspace/search/query.h"

namespace {

using galvtool::TakeAll;
using galvtool::TakeFlag;

using galv::cp1250::toUtf8;
using namespace galv::mm;

// Prints what the browser would ask: suggestions and unknown remedy names, both taken as cancelled.
struct ToolHost : galvtool::TToolFileHost {
    // Returns false and leaves the output string unset, so the run goes on without waiting for an
    // answer. The line holds the word first and then its suggestions.
    bool ChooseSuggestion(const std::string& word, const std::vector<std::string>& list, std::string&) override {
        std::cout << "suggest\t" << toUtf8(word);
        for (const std::string& s : list) std::cout << '\t' << toUtf8(s);
        std::cout << '\n';
        return false;
    }
    // The empty string stands for no remedy picked.
    std::string PickRemedy(const std::string& name) override {
        std::cout << "unknown-remedy\t" << toUtf8(name) << '\n';
        return {};
    }
};

// Member order matters. OpenPacks gives the packs the address of options, and gives state the
// addresses of host and synonyms; as members are destroyed in reverse order, the users go before
// what they point to. For the same reason a Session must stay where it is once OpenPacks has run.
struct Session {
    TMMSearchOptions options;
    std::vector<std::unique_ptr<TDatabase>> packs;  // the main pack first, then user packs 0, 1, ...
    galv::TQueryData synonyms;
    ToolHost host;
    TMMSearchState state;
    TResultList results;
    std::vector<std::pair<std::string, std::string>> views;
};

// TakeAll returns the values of all --view options in one flat list, so "--view Ars 1 --view Bell
// 2" arrives as Ars, 1, Bell, 2 and is cut into two pairs here. The strings stay in UTF-8 until
// PrintResults converts them.
void TakeViews(galvtool::Args& a, Session& s) {
    const std::vector<std::string> views = TakeAll(a, "--view", 2);
    for (size_t i = 0; i + 1 < views.size(); i += 2) s.views.emplace_back(views[i], views[i + 1]);
}

// Opens DIR's main pack and the user packs with their word indexes; false after printing why not.
bool OpenPacks(Session& s, const std::string& dir, const std::vector<std::string>& userPacks, bool diacritics) {
    // Set before the first pack is built, since each constructor receives the address of these
    // options.
    s.options.UseDiacritics = diacritics;
    try {
        const QString folder = QDir(QString::fromLocal8Bit(dir.c_str())).absolutePath() + "/";
        s.packs.push_back(std::make_unique<TDatabase>(true, QString(), -1, folder, &s.options));
        // The position on the command line becomes the pack index: the first --pack is 0, the
        // second 1. The main pack has -1, so it cannot collide with them.
        for (size_t i = 0; i < userPacks.size(); ++i)
            s.packs.push_back(galvtool::OpenUserPack(userPacks[i], static_cast<int>(i), s.options));
    } catch (const EMMPackError& e) {
        std::cerr << e.what() << "\n";
        return false;
    }
    // Plain pointers for the call below; the Session keeps ownership.
    std::vector<TDatabase*> all;
    for (auto& p : s.packs) {
        p->InitIndex();
        if (!p->IndexReady()) {
            std::cerr << "the word index cannot be read\n";
            return false;
        }
        // The commands have no option for choosing sources, so each pack is used with its default
        // ones.
        p->AddDefaultUsedSources();
        all.push_back(p.get());
    }
    // Repeated because the packs were given a writable pointer to the options;
    // UpdateDiacriticsAvailable thus starts from the value that was asked for.
    s.options.UseDiacritics = diacritics;
    UpdateDiacriticsAvailable(all);
    galv::LoadSynonyms(s.synonyms, QDir(QString::fromLocal8Bit(dir.c_str())).absolutePath());
    s.state.Host = &s.host;
    s.state.QueryData = &s.synonyms;
    // The main pack is one of the entries, so a size of 1 means that no user pack is open.
    s.state.UserPackRegistered = s.packs.size() > 1;
    return true;
}

// Looks the pack up by its own index, not by its place in the vector: the main pack is at place 0
// with index -1, and user pack 0 is at place 1. Returns nullptr for an index that is not open,
// which PrintResults shows as an empty source name.
TDatabase* PackOf(Session& s, int packIndex) {
    for (auto& p : s.packs)
        if (p->PackIndex() == packIndex) return p.get();
    return nullptr;
}

void PrintResults(Session& s) {
    for (const TResultIndex& e : s.results) {
        // SourceIds and PackIndexes run in parallel: entry i of both describes one hit. A remedy
        // found in two sources gives two hit lines.
        for (int32_t i = 0; i < e.SourceIds.Count(); ++i) {
            const TDatabase* p = PackOf(s, e.PackIndexes[i]);
            std::cout << "hit\t" << toUtf8(e.Abbrev) << '\t' << e.RemedyId << '\t' << e.PackIndexes[i] << '\t'
                      << e.SourceIds[i] << '\t' << (p ? toUtf8(p->GetSourceShortName(e.SourceIds[i])) : "") << '\n';
        }
    }
    std::cout << "found";
    for (const std::string& w : s.state.FoundWords) std::cout << '\t' << toUtf8(w);
    std::cout << "\ncount\t" << s.state.Count << '\t' << s.state.CountText.toStdString() << '\n';
    // Must come before the views, which are marked after it. The callers therefore settle
    // ExactMatch before they call PrintResults.
    s.options.ExactResults = s.options.ExactMatch;
    for (const auto& [abbrevUtf8, source] : s.views) {
        const std::string abbrev = galv::cp1250::fromUtf8(abbrevUtf8);
        // The first pack that knows the remedy and the source.
        TDatabase* pack = nullptr;
        // Both ids are looked up afresh in each pack, because a pair is usable only if one and the
        // same pack supplied both.
        int sourceId = -1, remedyId = -1;
        for (auto& p : s.packs) {
            remedyId = p->GetRemedyId(abbrev);
            sourceId = p->GetSourceIdByShortName(galv::cp1250::fromUtf8(source));
            // A source is tried as a short name first and as an id second, so a source whose short
            // name is "12" wins over the source with id 12.
            if (sourceId < 0 && !source.empty() && source.find_first_not_of("0123456789") == std::string::npos)
                sourceId = std::stoi(source);
            if (remedyId >= 0 && sourceId >= 0) {
                pack = p.get();
                break;
            }
        }
        // Stays empty if no pack matches or reading the text throws. The view line then reports 0
        // lines and the next view is still printed.
        std::vector<std::string> lines;
        if (pack) {
            try {
                const std::string text = pack->GetText(abbrev, sourceId);
                lines = SplitLines(pack->GetMarkedText(text, remedyId, true, true, false, sourceId));
            } catch (const std::exception& e) {
                std::cerr << e.what() << '\n';
            }
        }
        // The line count comes first so that a reader of the output knows where the view's text
        // ends.
        std::cout << "view\t" << abbrevUtf8 << '\t' << source << '\t' << lines.size() << '\n';
        for (const std::string& l : lines) std::cout << toUtf8(l) << '\n';
    }
}

GALV_COMMAND("mm-search",
             "DIR QUERY [--pack PATH]... [--any] [--paragraph|--sentence|--exact] [--synonyms] [--diacritics] "
             "[--case first|all] [--save FILE] [--view ABBREV SOURCE]...",
             "search the materia medica packs of a program folder (and user packs) as the browser does",
             [](const galvtool::Args& args) -> int {
                 galvtool::Args a = args;
                 Session s;
                 const std::vector<std::string> userPacks = TakeAll(a, "--pack", 1);
                 TakeViews(a, s);
                 const bool any = TakeFlag(a, "--any");
                 const bool paragraph = TakeFlag(a, "--paragraph");
                 const bool sentence = TakeFlag(a, "--sentence");
                 const bool exact = TakeFlag(a, "--exact");
                 const bool synonyms = TakeFlag(a, "--synonyms");
                 const bool diacritics = TakeFlag(a, "--diacritics");
                 const std::vector<std::string> caseArg = TakeAll(a, "--case", 1);
                 const std::vector<std::string> save = TakeAll(a, "--save", 1);
                 if (a.size() != 2) throw galvtool::UsageError{"expected DIR QUERY"};
                 if (any && (paragraph || sentence || exact))
                     throw galvtool::UsageError{"--paragraph, --sentence and --exact need all words"};
                 // The bools add up as integers: --paragraph with --exact gives 2 and is refused,
                 // while one or none passes.
                 if (paragraph + sentence + exact > 1)
                     throw galvtool::UsageError{"choose one of --paragraph, --sentence, --exact"};
                 int caseMode = galv::kCaseAsTyped;
                 // If --case is repeated, the last one counts; --save below works the same way.
                 if (!caseArg.empty()) {
                     if (caseArg.back() == "first") caseMode = galv::kCaseFirstUpper;
                     else if (caseArg.back() == "all") caseMode = galv::kCaseAllUpper;
                     else throw galvtool::UsageError{"--case takes first or all"};
                 }
                 // Opened only after all arguments have been checked, so a usage error is reported
                 // before any pack is read.
                 if (!OpenPacks(s, a[0], userPacks, diacritics)) return 1;
                 s.options.MatchAllWords = !any;
                 s.options.SameParagraph = paragraph;
                 s.options.SameSentence = sentence || exact;  // exact match searches one sentence
                 s.options.ExactMatch = exact;
                 s.options.UseSynonyms = synonyms;
                 // Prepared once, outside the loop, so that every pack is searched with the same
                 // query text.
                 const std::string query =
                     PrepareMMQuery(galv::QueryFromText(QString::fromUtf8(a[1].c_str())), caseMode);
                 double elapsed = 0;
                 // True only for the main pack, which OpenPacks puts first. All calls share one
                 // state and one result list, which PrintResults then prints as a whole.
                 bool first = true;
                 for (auto& p : s.packs) {
                     try {
                         Search(*p, s.state, query, s.results, elapsed, p->PackIndex(), first);
                     } catch (const std::exception& e) {
                         // A pack that fails ends the command before PrintResults, so no partial
                         // hit list appears.
                         std::cerr << e.what() << '\n';
                         return 1;
                     }
                     first = false;
                 }
                 PrintResults(s);
                 if (!save.empty()) {
                     // The host hands this name out when it is asked for a results file, so it
                     // must be set before SaveResults runs.
                     s.host.fileName = QString::fromLocal8Bit(save.back().c_str());
                     if (!SaveResults(*s.packs.front(), s.state)) return 1;
                 }
                 return 0;
             });

GALV_COMMAND("mm-load", "DIR FILE [--pack PATH]... [--view ABBREV SOURCE]...",
             "load a search-results file (.gvs) on a program folder's main pack and list it as mm-search does",
             [](const galvtool::Args& args) -> int {
                 galvtool::Args a = args;
                 Session s;
                 const std::vector<std::string> userPacks = TakeAll(a, "--pack", 1);
                 TakeViews(a, s);
                 if (a.size() != 2) throw galvtool::UsageError{"expected DIR FILE"};
                 if (!OpenPacks(s, a[0], userPacks, false)) return 1;
                 s.host.fileName = QString::fromLocal8Bit(a[1].c_str());
                 if (!LoadResults(*s.packs.front(), s.state, s.results)) return 1;
                 // The hit view reads the file's options, as the browser shows a loaded result.
                 const TSearchResultContainer* c =
                     s.packs.front()->ResultContainers.empty() ? nullptr : &s.packs.front()->ResultContainers.front();
                 // Without a container the options keep the values they already have. ExactMatch
                 // has to be in place before PrintResults, which copies it into ExactResults for
                 // the marked views.
                 if (c) {
                     s.options.ExactMatch = s.packs.front()->ResultContainers.back().ExactMatch;
                     s.options.QueryText = c->QueryText;
                 }
                 PrintResults(s);
                 return 0;
             });

}  // namespace
