// galvtool tree, tree-find, rubric, relations: the repertory tree, a rubric's details and the
// relations of a remedy as the program shows them, printed as UTF-8 with tab-separated fields.
#include <QString>
#include <algorithm>
#include <cstdio>
#include <string>

#include "ground/messages/messages.h"
#include "args.h"
#include "command.h"
#include "repfolder.h"
#include "storage/base/codepage.h"
#include "workspace/core/remedyrelations.h"
#include "workspace/core/reptree.h"
#include "workspace/core/rubricdetails.h"
#include "workspace/core/workspace.h"
#include "workspace/repertory/index_aux.h"
#include "workspace/repertory/repertory_open.h"
#include "workspace/repertory/searchdata.h"
#include "workspace/search/collation.h"

using namespace galvtool;

namespace {

// The overload is picked by argument type: a std::string is taken as cp1250 and a QString as
// Unicode. Text that is already UTF-8 in a std::string must not go through here, or it would be
// converted twice.
std::string U(const std::string& cp1250Text) { return galv::cp1250::toUtf8(cp1250Text); }
std::string U(const QString& text) { return text.toUtf8().toStdString(); }

// The display switches shared by the commands; the rest of args are the positional ones.
struct TSwitches {
    // The defaults apply when a switch is absent: remedies sorted by grade (1) with grades shown,
    // 10 to a line.
    int Sort = 1;
    bool Grades = true;
    int PerLine = 10;
    std::vector<std::string> Positional;
};

// Only a caller passing perLine true accepts --per-line; for the others it ends as an unknown
// option. Values are consumed together with their switch, so Positional keeps just the plain
// arguments, in their order, and each command checks their number itself.
TSwitches ParseSwitches(const Args& a, bool perLine) {
    TSwitches s;
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i] == "--sort" && i + 1 < a.size()) {
            s.Sort = Number(a[++i], "--sort");
            if (s.Sort != 0 && s.Sort != 1) throw UsageError{"--sort takes 0 (name) or 1 (grade)"};
        } else if (a[i] == "--no-grades") {
            s.Grades = false;
        } else if (perLine && a[i] == "--per-line" && i + 1 < a.size()) {
            s.PerLine = Number(a[++i], "--per-line");
        } else if (a[i].rfind("--", 0) == 0) {
            throw UsageError{"unknown option " + a[i]};
        } else {
            s.Positional.push_back(a[i]);
        }
    }
    return s;
}

// Reads the first two positional arguments unchecked, so callers must have verified that there are
// at least two.
bool OpenWith(galv::TWorkspace& ws, const TSwitches& s) {
    if (!OpenFolderWorkspace(ws, QString::fromStdString(s.Positional[0]), Number(s.Positional[1], "REPID")))
        return false;
    // The switches are written into the opened workspace, so they have to be set before a command
    // loads any remedies text.
    ws.FGeneralInfo.RemedySortMode = s.Sort;
    ws.FOptions->ShowRemedyGrades = s.Grades;
    return true;
}

// The level of a heading as the tree gives it: its depth from the top, found by walking up the
// tree table (a damaged table with a cycle stops after many steps).
int HeadingLevel(galv::TWorkspace& ws, int32_t nodeId) {
    // The table and column names come from the workspace, so the same walk serves whichever tree
    // table it uses.
    const galv::TRepTreeTable t = galv::TRepTreeTable::Of(ws);
    galv::TDISqlite3UniDirQuery& q = ws.TreeQuery;
    int level = 0;
    int64_t current = nodeId;
    // Each row found adds one level. For a node C under B under A, where A has no parent, the rows
    // of C, B and A are counted in turn and the result is 3. A parent number without a row ends
    // the walk without being counted, and an unknown nodeId gives 0.
    for (int step = 0; step < 10000; ++step) {
        // TreeQuery belongs to the workspace and is reused for each step, so it is closed before
        // every new statement and again once the parent has been read.
        q.Close();
        q.Open("SELECT " + t.Parent + " FROM " + t.Table + " WHERE " + t.Key + "=" + std::to_string(current));
        // Eof is tested first, so the column is looked at only when there is a row.
        const bool top = q.Eof() || q.IsNull(0);
        if (!q.Eof()) ++level;
        if (!top) current = q.AsInt64(0);
        q.Close();
        if (top) break;
    }
    return level;
}

int RunTree(const Args& a) {
    const TSwitches s = ParseSwitches(a, false);
    if (s.Positional.size() < 2 || s.Positional.size() > 3) throw UsageError{"expected DIR REPID [NODEID]"};
    galv::TWorkspace ws;
    if (!OpenWith(ws, s)) return 1;
    std::vector<galv::TRepTreeNodeRec> children;
    if (s.Positional.size() == 3) {
        galv::TRepTreeNodeRec parent;
        parent.NodeId = Number(s.Positional[2], "NODEID");
        // HeadingLevel reads through ws.TreeQuery, so the tree database has to be open before it
        // is called.
        galv::OpenTreeDatabase(ws);
        // The parent record is built by hand with just its number and level.
        parent.Level = HeadingLevel(ws, parent.NodeId);
        children = galv::LoadRepTreeChildren(ws, &parent, true);
    } else {
        children = galv::LoadRepTreeChildren(ws, nullptr, true);
    }
    for (const galv::TRepTreeNodeRec& n : children)
        std::printf("%d\t%d\t%d\t%s\t%s\n", n.NodeId, n.SymId, n.Level, U(n.Text).c_str(), U(n.RemediesHtml).c_str());
    return 0;
}

std::string RubricText(const galv::TWorkspace& ws, int32_t symId) {
    return ws.FSearchData ? ws.FSearchData->GetRubricText(symId) : std::string();
}

int RunTreeFind(const Args& a) {
    const TSwitches s = ParseSwitches(a, false);
    if (s.Positional.size() < 3) throw UsageError{"expected DIR REPID SYMID..."};
    galv::TWorkspace ws;
    if (!OpenWith(ws, s)) return 1;
    // Positional also holds DIR and REPID, so more than three entries means at least two SymIds.
    // The output format depends on this count and not on how many rubrics are found.
    const bool several = s.Positional.size() > 3;
    int code = 0;
    // A rubric that is not found does not stop the run: the rest are still looked up, and the exit
    // code stays 1 once any has failed.
    for (size_t i = 2; i < s.Positional.size(); ++i) {
        const int32_t symId = Number(s.Positional[i], "SYMID");
        const std::string text = RubricText(ws, symId);
        // A fresh tree for each rubric, so nothing loaded for one search carries over to the next.
        galv::TRepTreeData tree;
        const int node = galv::FindRubricInRepTree(ws, tree, symId, text, false);
        if (node < 0) {
            std::fprintf(stderr, "%s\n", U(galv::Msg(galv::MsgId::RubricNotInTree)).c_str());
            // The row keeps its four columns, with -1 for the node and an empty path, so a script
            // can still match rows to SymIds. The message itself goes to stderr.
            if (several) std::printf("%d\t-1\t%s\t\n", symId, U(text).c_str());
            code = 1;
            continue;
        }
        if (several) {
            // One line per rubric for checking many at once: the SymId of the node reached, the
            // rubric's text and the texts of its path.
            std::printf("%d\t%d\t%s\t%s\n", symId, tree.Rec(node).SymId, U(text).c_str(),
                        U(tree.NodePath(node)).c_str());
            continue;
        }
        // Parent links lead upwards from the rubric, so the nodes are collected until no valid
        // parent remains and then printed in reverse, the top level first.
        std::vector<int> path;
        for (int n = node; tree.Valid(n); n = tree.Parent(n)) path.push_back(n);
        for (auto it = path.rbegin(); it != path.rend(); ++it)
            std::printf("%d\t%s\n", tree.Rec(*it).NodeId, U(tree.Rec(*it).Text).c_str());
    }
    return code;
}

// CR, LF and backslash as \r, \n and \\, so a note stays on its line.
std::string OneLine(const std::string& text) {
    // Escaping the backslash as well keeps the result reversible: a line feed becomes \n, while a
    // backslash followed by the letter n in the note becomes \\n.
    std::string out;
    for (char c : text) {
        if (c == '\r') out += "\\r";
        else if (c == '\n') out += "\\n";
        else if (c == '\\') out += "\\\\";
        else out += c;
    }
    return out;
}

int RunRubric(const Args& a) {
    const TSwitches s = ParseSwitches(a, true);
    if (s.Positional.size() != 3) throw UsageError{"expected DIR REPID SYMID"};
    galv::TWorkspace ws;
    if (!OpenWith(ws, s)) return 1;
    const int32_t symId = Number(s.Positional[2], "SYMID");
    // Each line starts with a label, so a reader can tell the fields apart although the note and
    // xref lines may be missing.
    std::printf("text\t%s\n", U(RubricText(ws, symId)).c_str());
    std::printf("count\t%d\n", galv::GetRemedyCount(ws.FGeneralInfo.RemedyCountImage, symId));
    std::printf("remedies\t%s\n", U(galv::GetRubricRemediesHtml(ws, symId, s.PerLine)).c_str());
    // The note is converted to UTF-8 before escaping. Bytes of multi-byte UTF-8 characters are all
    // above the ASCII range, so OneLine cannot mistake one for a control character or a backslash.
    if (galv::HasNote(ws, symId)) std::printf("note\t%s\n", OneLine(U(galv::GetRubricNote(ws, symId))).c_str());
    std::printf("english\t%s\n", U(galv::GetEnglishOriginal(ws, symId)).c_str());
    if (galv::IsXRefRubric(ws, symId)) {
        // In the order of the search list, which shows them.
        const std::vector<int32_t> targets = galv::GetXRefTargets(ws, symId);
        // Runs parallel to targets: texts[i] is the text of targets[i], and both are later read
        // with the same index.
        std::vector<std::string> texts;
        for (int32_t t : targets) texts.push_back(RubricText(ws, t));
        const std::vector<int32_t> ranks = galv::TRubricCollation().Ranks(texts, targets);
        std::vector<size_t> order(targets.size());
        // Turns ranks into a printing order. ranks[i] is the place of target i, so ranks 2, 0, 1
        // give order 1, 2, 0: target 1 is printed first and target 0 last. This needs the ranks to
        // be a permutation of 0 to n-1, as each one is used as an index.
        for (size_t i = 0; i < order.size(); ++i) order[static_cast<size_t>(ranks[i])] = i;
        for (size_t i : order) std::printf("xref\t%d\t%s\n", targets[i], U(texts[i]).c_str());
    }
    for (const galv::TSymRemNodeRec& r : galv::ReadSymptomRemedies(ws, symId)) {
        // A remedy number outside the abbreviation list still gets its line, with an empty
        // abbreviation.
        const QString abbrev = r.RemId >= 0 && r.RemId < ws.FRemedyAbbrevs.size() ? ws.FRemedyAbbrevs[r.RemId] : QString();
        std::printf("symrem\t%s\t%d\t%s\n", U(abbrev).c_str(), r.Grade, r.Polychrest ? "P" : "-");
    }
    return 0;
}

int RunRelations(const Args& a) {
    if (a.size() != 2) throw UsageError{"expected DIR REMEDY"};
    galv::TWorkspace ws;
    OpenFolderWorkspace(ws, QString::fromStdString(a[0]), 0);
    // Stays -1 until a remedy matches, which serves both as the stop condition of the search and
    // as the test for an unknown remedy.
    int remId = -1;
    const QString wanted = QString::fromUtf8(a[1].c_str());
    bool isNumber = false;
    const int n = wanted.toInt(&isNumber);
    if (isNumber) {
        // A number is checked against the list of names, where an empty name means no such remedy,
        // while text is matched against the abbreviations.
        if (n >= 1 && n < ws.FRemedyNames.size() && !ws.FRemedyNames[n].isEmpty()) remId = n;
    } else {
        // A single pass that ignores case, so the first matching abbreviation in number order is
        // taken.
        for (int i = 1; i < ws.FRemedyAbbrevs.size() && remId < 0; ++i)
            if (!ws.FRemedyAbbrevs[i].isEmpty() && ws.FRemedyAbbrevs[i].compare(wanted, Qt::CaseInsensitive) == 0)
                remId = i;
    }
    if (remId < 0) {
        std::fprintf(stderr, "unknown remedy %s\n", a[1].c_str());
        return 1;
    }
    const QString name = ws.FRemedyNames[remId];
    // Every kind gets its line, whatever its text, so the output always has kRemedyRelationKinds
    // lines.
    for (int kind = 0; kind < galv::kRemedyRelationKinds; ++kind)
        std::printf("%d\t%s\t%s\n", kind, U(galv::RelationCaption(kind, name)).c_str(),
                    U(galv::RelationBalloonText(galv::GetRemedyRelations(ws, remId, kind), ws.FRemedyAbbrevs)).c_str());
    return 0;
}

}  // namespace

GALV_COMMAND("tree", "DIR REPID [NODEID] [--sort 0|1] [--no-grades]",
             "the children of tree node NODEID (the top level without it) of repertory REPID as the tree loads "
             "them, in display order: NodeId, SymId, Level, text, remedies text (empty for headings)",
             RunTree);
GALV_COMMAND("tree-find", "DIR REPID SYMID [SYMID...]",
             "the place of rubric SYMID in the tree, found with the rubric's own text: one line per level from the "
             "top (NodeId, text); exit 1 when it is not in the tree. With several SymIds one line each: SymId, "
             "SymId of the node reached (-1 when none), the rubric's text, the node's path",
             RunTreeFind);
GALV_COMMAND("rubric", "DIR REPID SYMID [--per-line N] [--sort 0|1] [--no-grades]",
             "a rubric's details: text, count, remedies (N per line, default 10), note (CR, LF, backslash as \\r, "
             "\\n, \\\\), english, one xref line per reference, one symrem line per remedy (abbreviation, grade, P for "
             "a polychrest)",
             RunRubric);
GALV_COMMAND("relations", "DIR REMEDY",
             "the six relations of a remedy (number or abbreviation) of program folder DIR: kind, header, text",
             RunRelations);
