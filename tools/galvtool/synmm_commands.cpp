// galvtool synmm: the synthetic materia medica of remedies in a repertory of a program folder,
// generated and filtered as the window does.
#include <QString>
#include <cstdio>
#include <stdexcept>

#include "ground/messages/messages.h"
#include "args.h"
#include "command.h"
#include "repfolder.h"
#include "storage/base/codepage.h"
#include "workspace/core/synmm.h"
#include "workspace/core/workspace.h"
#include "workspace/repertory/searchdata.h"
#include "workspace/search/collation.h"

using namespace galvtool;

namespace {

// A remedy number or abbreviation (exact first, then ignoring case); 0 when unknown.
int FindRemedy(const galv::TWorkspace& ws, const std::string& arg) {
    // toInt sets number only when the whole argument is an integer, so such an argument is settled
    // here and is never tried as an abbreviation.
    bool number = false;
    const int id = QString::fromStdString(arg).toInt(&number);
    // The number must lie within both the highest remedy number and the abbreviation list before
    // the list is indexed. A slot with an empty abbreviation counts as unknown.
    if (number) return id >= 1 && id <= ws.FMaxRemId && id < ws.FRemedyAbbrevs.size() && !ws.FRemedyAbbrevs[id].isEmpty() ? id : 0;
    const QString abbrev = QString::fromUtf8(arg.c_str());
    // The whole list is searched for an exact match before case is ignored, so of two
    // abbreviations differing only in case the one typed exactly wins, even if it stands later.
    for (int pass = 0; pass < 2; ++pass)
        for (int r = 1; r < ws.FRemedyAbbrevs.size(); ++r)
            if (QString::compare(ws.FRemedyAbbrevs[r], abbrev, pass ? Qt::CaseInsensitive : Qt::CaseSensitive) == 0) return r;
    return 0;
}

int RunSynMM(const Args& a) {
    if (a.size() < 3) throw UsageError{"expected DIR REPID REMEDY..."};
    const QString dir = QString::fromStdString(a[0]);
    const int repId = Number(a[1], "REPID");
    std::vector<std::string> remedyArgs;
    bool same = false, diff = false, unique = false, fold = true;
    galv::TMMFilterState state;
    QString keywordText;
    bool useKeywords = false;
    // Options and remedies may come in any order. An option that needs a value but stands last
    // fails its hasValue test and falls through to the unknown option error.
    for (size_t i = 2; i < a.size(); ++i) {
        const std::string& o = a[i];
        const bool hasValue = i + 1 < a.size();
        if (o == "--min-grade" && hasValue) {
            state.MinGrade = Number(a[++i], "--min-grade");
            if (state.MinGrade < 1 || state.MinGrade > 4) throw UsageError{"--min-grade takes 1 to 4"};
        } else if (o == "--same" || o == "--diff") {
            // The three modes exclude one another, and because the flag already set is tested too,
            // giving the same mode twice is also refused.
            if (same || diff || unique) throw UsageError{"only one of --same, --diff, --unique"};
            (o == "--same" ? same : diff) = true;
        } else if (o == "--unique" && hasValue) {
            if (same || diff || unique) throw UsageError{"only one of --same, --diff, --unique"};
            unique = true;
            state.UniqueLimit = Number(a[++i], "--unique");
            if (state.UniqueLimit < 1) throw UsageError{"--unique takes a positive limit"};
        } else if (o == "--keywords" && hasValue) {
            keywordText = QString::fromUtf8(a[++i].c_str());
            useKeywords = true;
        } else if (o == "--exact-diacritics") {
            // This one flag goes to generating, filtering and keyword parsing alike, so all three
            // compare text in the same way.
            fold = false;
        } else if (o.rfind("--", 0) == 0) {
            throw UsageError{"unknown option " + o};
        } else {
            remedyArgs.push_back(o);
        }
    }
    if (remedyArgs.empty()) throw UsageError{"expected at least one REMEDY"};

    galv::TWorkspace ws;
    if (!OpenFolderWorkspace(ws, dir, repId)) return 1;
    // Indexed by remedy number, with one extra slot so that FMaxRemId itself is a valid index. A
    // remedy named twice, say by number and by abbreviation, just sets the same slot again.
    std::vector<char> picked(static_cast<size_t>(ws.FMaxRemId) + 1, 0);
    for (const std::string& r : remedyArgs) {
        const int id = FindRemedy(ws, r);
        if (id == 0) {
            std::fprintf(stderr, "unknown remedy %s\n", r.c_str());
            return 1;
        }
        picked[static_cast<size_t>(id)] = 1;
    }
    // Columns in remedy-list order, as the window takes them from its selection.
    std::vector<int32_t> chosen;
    // Clearing the mark after taking a remedy keeps it to one column even if the node list holds
    // it more than once. The order of the arguments has no effect on the columns.
    for (const auto& node : ws.FRemedyNodes)
        if (node.RemId >= 0 && node.RemId <= ws.FMaxRemId && picked[static_cast<size_t>(node.RemId)]) {
            chosen.push_back(node.RemId);
            picked[static_cast<size_t>(node.RemId)] = 0;
        }

    // Passed by address to the source, so it is declared first and outlives it.
    const galv::TRubricCollation collation;
    const galv::TSynMMSource source = galv::MakeSynMMSource(ws.FGeneralInfo.SynMMImage, ws.FGeneralInfo.RemedyCountImage,
                                                            ws.FSearchData.get(), false, &collation);
    galv::TSynMMList list;
    galv::TMMKeywords keywords;
    // The keywords are still empty here and in the first filter pass, which runs with its keyword
    // argument false.
    galv::GenerateMateriaMedica(list, source, chosen, same, diff, unique, state, fold, keywords);
    galv::ApplyMMFilters(list, source, same, diff, fold, false, unique, state, keywords);
    if (useKeywords) {
        // The text must be parsed before the second pass, which repeats the filtering with the
        // same mode and state but with keywords switched on.
        galv::ParseMMKeywords(keywordText, fold, keywords);
        galv::ApplyMMFilters(list, source, same, diff, fold, true, unique, state, keywords);
    }

    std::string header = utf8(galv::Msg(galv::MsgId::SynMMRubricColumn));
    // The columns follow chosen, the same list the grades were generated from. QList's value gives
    // an empty string for an index outside the list.
    for (int32_t id : chosen) header += "\t" + utf8(ws.FRemedyAbbrevs.value(id));
    std::printf("%s\n", header.c_str());
    // Filtered rubrics stay in the list with Visible off, so they are skipped here, and the
    // closing count is taken from the visible ones.
    for (const galv::TMMNode& n : list.Nodes)
        if (n.Visible) std::printf("%d\t%s\t%s\n", n.SymId, n.Grades.c_str(), galv::cp1250::toUtf8(n.Text).c_str());
    std::printf("%s\n", utf8(galv::MsgFmt(galv::MsgId::SynMMRubricCount, {QString::number(list.VisibleCount())})).c_str());
    return 0;
}

}  // namespace

GALV_COMMAND("synmm",
             "DIR REPID REMEDY... [--min-grade G] [--same|--diff|--unique N] [--keywords TEXT] [--exact-diacritics]",
             "synthetic materia medica of the remedies (numbers or abbreviations) in repertory REPID of program "
             "folder DIR: a header, one line per shown rubric in list order (SymId, grades, text), then the count",
             RunSynMM);
