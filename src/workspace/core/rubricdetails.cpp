/*
 * Supplies what is shown about a single rubric: its graded remedies, its note, its English name
 * and its cross-references. Most readers run one statement on the workspace's shared ReadQuery,
 * copy the rows out and close it, and separate functions without database access then format or
 * sort those rows. Because the query is shared, no reader may be called while another is still
 * stepping through its rows. Cheap checks against in-memory images decide whether a rubric has a
 * note or is a cross-reference source.
 */
#include "workspace/core/rubricdetails.h"

#include <algorithm>

#include "storage/base/codepage.h"
#include "workspace/core/workspace.h"
#include "workspace/repertory/index_aux.h"
#include "workspace/repertory/searchdata.h"

namespace galv {

void TMarkupListBuilder::Add(const QString& item) {
    FText += item;
    FText += QStringLiteral(", ");
    ++FCount;
    // The break follows the separator of the item that fills the line; a per-line count of 0 or
    // less gives no breaks.
    if (FPerLine > 0 && FCount % FPerLine == 0) FText += QStringLiteral("<br>");
}

QString TMarkupListBuilder::Finish() {
    // The longer ending is tested first, as a full last line closes with a break: ten items at ten
    // per line end in ", <br>", six characters to cut. Otherwise only the two of ", " go.
    if (FText.endsWith(QStringLiteral(", <br>"))) FText.chop(6);
    else if (FText.endsWith(QStringLiteral(", "))) FText.chop(2);
    return FText;
}

QString RubricRemediesHtml(const std::vector<TRemedyGradeRow>& rows, const QStringList& abbrevs, bool showGrades,
                           int perLine) {
    TMarkupListBuilder list(perLine);
    for (const TRemedyGradeRow& r : rows) {
        // Rows with a grade outside 1 to 4 are left out, so the default case below sees only grade
        // 4.
        if (r.Grade < 1 || r.Grade > 4) continue;
        // The id is an index into abbrevs, so it is checked against the size before the lookup.
        if (r.RemId < 1 || r.RemId >= abbrevs.size() || abbrevs[r.RemId].isEmpty()) continue;
        const QString abbrev = EscapeMarkup(abbrevs[r.RemId]);
        const QString grade = showGrades ? QStringLiteral(" (%1)").arg(r.Grade) : QString();
        switch (r.Grade) {
            case 1: list.Add(QStringLiteral("<FONT COLOR=clBlack>") + abbrev + grade); break;
            case 2: list.Add(QStringLiteral("<FONT COLOR=clBlue><b>") + abbrev + QStringLiteral("</b>") + grade); break;
            case 3: list.Add(QStringLiteral("<FONT COLOR=clGreen><b>") + abbrev + QStringLiteral("</b>") + grade); break;
            default: list.Add(QStringLiteral("<FONT COLOR=clRed><b>") + abbrev + QStringLiteral("</b>") + grade); break;
        }
    }
    return list.Finish();
}

std::vector<TRemedyGradeRow> ReadRubricRemedies(TWorkspace& ws, int32_t symId) {
    std::vector<TRemedyGradeRow> rows;
    if (!ws.FRepInfo) return rows;
    const std::string& b = ws.FRepInfo->BridgeTable;
    TDISqlite3UniDirQuery& q = ws.ReadQuery;
    q.Close();
    // The join with the base database's Remedies supplies the name to sort by and drops remedies
    // missing there. Sort mode 1 puts higher grades first and orders by name within a grade; other
    // modes use the name alone.
    q.SelectSQL = "SELECT " + b + ".RemId, " + b + ".RemGrade" + " " + "FROM " + b + ", GalvBaseData.Remedies" + " " +
                  "WHERE" + " " + "GalvBaseData.Remedies.RemId=" + b + ".RemId AND" + " " + b +
                  ".SymId=" + std::to_string(symId) + " " + "ORDER BY" + " " +
                  (ws.FGeneralInfo.RemedySortMode == 1 ? b + ".RemGrade DESC, GalvBaseData.Remedies.RemName"
                                                       : std::string("GalvBaseData.Remedies.RemName"));
    // A NULL becomes 0, an id or grade that RubricRemediesHtml skips.
    for (q.Open(); !q.Eof(); q.Next())
        rows.push_back({q.IsNull(0) ? 0 : q.AsInteger(0), q.IsNull(1) ? 0 : q.AsInteger(1)});
    q.Close();
    return rows;
}

QString GetRubricRemediesHtml(TWorkspace& ws, int32_t symId, int perLine) {
    // Grades are shown when no options are loaded.
    const bool grades = !ws.FOptions || ws.FOptions->ShowRemedyGrades;
    return RubricRemediesHtml(ReadRubricRemedies(ws, symId), ws.FRemedyAbbrevs, grades, perLine);
}

bool HasNote(const TWorkspace& ws, int32_t symId) {
    if (!ws.FRepInfo || !ws.FRepInfo->NotesAvailable) return false;
    const std::string& image = ws.FGeneralInfo.NotesImage;
    // One byte per rubric, with ids starting at 1: rubric 1 reads byte 0, and an id equal to the
    // size reads the last byte.
    return symId >= 1 && static_cast<size_t>(symId) <= image.size() && image[static_cast<size_t>(symId) - 1] != 0;
}

std::string RubricNoteText(const std::vector<TNoteRow>& rows) {
    static const std::string kRowEnd = "\r\n\r\n";
    std::string out;
    for (const TNoteRow& r : rows) {
        if (!r.Phrase.empty()) out += "\"" + r.Phrase + "\"  -  ";
        std::string note = r.Note;
        // A note over 120 characters gets a single line break, at the first blank from index 119
        // on. With a blank at 125 that blank is replaced and the rest stays as it is; with none
        // there, the note is unchanged.
        if (note.size() > 120) {
            const size_t blank = note.find(' ', 119);
            if (blank != std::string::npos) note.replace(blank, 1, "\r\n");
        }
        out += note + kRowEnd;
    }
    // Every row ends with the separator, so the last one is cut off to leave no blank lines at the
    // end.
    if (out.size() >= kRowEnd.size() && out.compare(out.size() - kRowEnd.size(), kRowEnd.size(), kRowEnd) == 0)
        out.resize(out.size() - kRowEnd.size());
    return out;
}

std::string GetRubricNote(TWorkspace& ws, int32_t symId) {
    // The note image spares the query for rubrics without a note.
    if (!HasNote(ws, symId)) return {};
    std::vector<TNoteRow> rows;
    TDISqlite3UniDirQuery& q = ws.ReadQuery;
    q.Close();
    q.SelectSQL = "SELECT " + ws.FGeneralInfo.NotePhraseColumn +
                  ", SymNote FROM SymNotesBridge, Sentences, NoteCond" + " " +
                  "WHERE SymNotesBridge.SentId=Sentences.SentId" + " " +
                  "AND SymNotesBridge.NCID=NoteCond.NCID AND SymNotesBridge.SymId=" + std::to_string(symId);
    for (q.Open(); !q.Eof(); q.Next()) rows.push_back({q.AsString(0), q.AsString(1)});
    q.Close();
    return RubricNoteText(rows);
}

std::string GetEnglishOriginal(TWorkspace& ws, int32_t symId) {
    std::string text;
    TDISqlite3UniDirQuery& q = ws.ReadQuery;
    q.Close();
    q.SelectSQL = "SELECT Symptoms.SymName FROM Symptoms WHERE Symptoms.SymId=" + std::to_string(symId);
    // Empty when no row matches; if there were several, the last would win.
    for (q.Open(); !q.Eof(); q.Next()) text = q.AsString(0);
    q.Close();
    return text;
}

bool IsXRefRubric(const TWorkspace& ws, int32_t symId) {
    // Without an open repertory the maximum is 0, so no id passes the range test.
    const int maxSymId = ws.FRepInfo ? ws.FRepInfo->MaxSymId : 0;
    return symId >= 1 && symId <= maxSymId && ws.FGeneralInfo.IsXRefSource(symId);
}

std::vector<int32_t> GetXRefTargets(TWorkspace& ws, int32_t symId) {
    std::vector<int32_t> targets;
    TDISqlite3UniDirQuery& q = ws.ReadQuery;
    q.Close();
    q.SelectSQL = "SELECT XRefTable.XRefTo FROM XRefTable WHERE XRefTable.XRefFrom=" + std::to_string(symId);
    for (q.Open(); !q.Eof(); q.Next())
        if (!q.IsNull(0)) targets.push_back(static_cast<int32_t>(q.AsInt64(0)));
    q.Close();
    return targets;
}

void SortSymptomRemedies(std::vector<TSymRemNodeRec>& rows, int sortMode, const std::vector<int>& nameRank) {
    // An id outside the rank table gets the table size plus the id: with 500 entries, id 700 ranks
    // 1200. The 64-bit type keeps that sum from overflowing.
    auto rank = [&](int32_t remId) -> int64_t {
        if (remId >= 0 && static_cast<size_t>(remId) < nameRank.size()) return nameRank[static_cast<size_t>(remId)];
        return static_cast<int64_t>(nameRank.size()) + remId;
    };
    std::stable_sort(rows.begin(), rows.end(), [&](const TSymRemNodeRec& a, const TSymRemNodeRec& b) {
        // In mode 1 the grade decides first, higher before lower, and the name rank only settles
        // equal grades.
        if (sortMode == 1 && a.Grade != b.Grade) return a.Grade > b.Grade;
        return rank(a.RemId) < rank(b.RemId);
    });
}

std::vector<TSymRemNodeRec> ReadSymptomRemedies(TWorkspace& ws, int32_t symId) {
    std::vector<TSymRemNodeRec> rows;
    if (!ws.FRepInfo || symId < 0) return rows;
    const std::string& b = ws.FRepInfo->BridgeTable;
    TDISqlite3UniDirQuery& q = ws.ReadQuery;
    q.Close();
    // No join and no ORDER BY, unlike ReadRubricRemedies: remedies absent from the base database
    // are kept too, and the order comes from SortSymptomRemedies after the query is closed.
    q.SelectSQL = "SELECT " + b + ".RemId, " + b + ".RemGrade" + " " + "FROM " + b + " " + "WHERE" + " " + b +
                  ".SymId=" + std::to_string(symId);
    for (q.Open(); !q.Eof(); q.Next()) {
        const int32_t remId = q.IsNull(0) ? 0 : q.AsInteger(0);
        rows.push_back({remId, q.IsNull(1) ? 0 : q.AsInteger(1), ws.IsPolychrest(remId)});
    }
    q.Close();
    SortSymptomRemedies(rows, ws.FGeneralInfo.RemedySortMode, ws.FNameRank);
    return rows;
}

}  // namespace galv
