/*
 * Reads the remedies related to a given one from the base database and turns the resulting ids
 * into markup and menu texts. A kind number from 0 to 5 ties it together: it selects the
 * statement, the caption and the position in the combined texts, so these orders must change
 * together. The query step yields bare ids; the text functions need no database and look the ids
 * up in an abbreviation list indexed by remedy id.
 */
#include "workspace/core/remedyrelations.h"

#include "ground/messages/messages.h"
#include "workspace/core/rubricdetails.h"
#include "workspace/core/workspace.h"

namespace galv {

namespace {

// A directed relation, one direction each: from the remedy to its targets, or back.
std::string DirectedSql(const char* table, bool targets, const std::string& n) {
    // The inner join supplies the abbreviation to sort by, and it also drops ids that have no row
    // in Remedies.
    const std::string t = table;
    if (targets)
        return "SELECT TargetRemId FROM " + t + " INNER JOIN Remedies ON Remedies.RemId=" + t +
               ".TargetRemId WHERE " + t + ".RemId=" + n + " ORDER BY Remedies.RemAbb";
    return "SELECT " + t + ".RemId FROM " + t + " INNER JOIN Remedies ON Remedies.RemId=" + t + ".RemId WHERE " + t +
           ".TargetRemId=" + n + " ORDER BY Remedies.RemAbb";
}

// A symmetric relation: both directions, duplicates removed by the union.
std::string SymmetricSql(const char* table, const std::string& n) {
    // RemAbb is selected although the reader takes only column 0: the ORDER BY of a union has to
    // name a result column. A pair stored in both directions yields the same id and abbreviation
    // twice, which UNION merges into one row.
    const std::string t = table;
    return "SELECT TargetRemId, RemAbb FROM " + t + " INNER JOIN Remedies ON Remedies.RemId=" + t +
           ".TargetRemId WHERE " + t + ".RemId=" + n + " UNION" + " " + "SELECT " + t +
           ".RemId, RemAbb FROM " + t + " INNER JOIN Remedies ON " + "Remedies.RemId=" + t + ".RemId WHERE " + t +
           ".TargetRemId=" + n + " ORDER BY RemAbb";
}

// Indexed by kind, so the order must follow the cases in GetRemedyRelations.
constexpr MsgId kRelationCaptions[kRemedyRelationKinds] = {
    MsgId::RelationAntidotedBy,   MsgId::RelationAntidotes,     MsgId::RelationFollowsWell,
    MsgId::RelationFollowedWellBy, MsgId::RelationComplementary, MsgId::RelationIncompatible};

}  // namespace

std::vector<int32_t> GetRemedyRelations(TWorkspace& ws, int32_t remId, int kind) {
    std::vector<int32_t> list;
    const std::string n = std::to_string(remId);
    std::string sql;
    // Kinds 0 and 1 read one table from opposite ends, as do 2 and 3. An unknown kind returns
    // before the shared query is touched.
    switch (kind) {
        case 0: sql = DirectedSql("RemFilters_AntidotedBy", true, n); break;
        case 1: sql = DirectedSql("RemFilters_AntidotedBy", false, n); break;
        case 2: sql = DirectedSql("RemFilters_FollowsWell", true, n); break;
        case 3: sql = DirectedSql("RemFilters_FollowsWell", false, n); break;
        case 4: sql = SymmetricSql("RemFilters_Complementary", n); break;
        case 5: sql = SymmetricSql("RemFilters_Incompatible", n); break;
        default: return list;
    }
    // The query object belongs to the workspace and is shared, so it is closed before its SQL is
    // replaced and again after the last row.
    TDISqlite3UniDirQuery& q = ws.BaseQuery;
    q.Close();
    q.SelectSQL = sql;
    for (q.Open(); !q.Eof(); q.Next())
        if (!q.IsNull(0)) list.push_back(static_cast<int32_t>(q.AsInt64(0)));
    q.Close();
    return list;
}

QString RemedyListToHtml(const std::vector<int32_t>& list, const QStringList& abbrevs) {
    TMarkupListBuilder builder(10);
    // Ids serve as indices into abbrevs, and entry 0 is not used. With 3 entries only ids 1 and 2
    // can appear.
    for (int32_t remId : list)
        if (remId >= 1 && remId < abbrevs.size() && !abbrevs[remId].isEmpty()) builder.Add(EscapeMarkup(abbrevs[remId]));
    return builder.Finish();
}

QString RelationCaption(int kind, const QString& remedyName) {
    if (kind < 0 || kind >= kRemedyRelationKinds) return {};
    return MsgFmt(kRelationCaptions[kind], {remedyName});
}

QString RelationBalloonText(const std::vector<int32_t>& list, const QStringList& abbrevs) {
    // The fallback also applies when the list has ids but none of them has an abbreviation.
    const QString text = RemedyListToHtml(list, abbrevs);
    return text.isEmpty() ? Msg(MsgId::NoKnownRemedies) : text;
}

QString AllRelationsHtml(const std::vector<std::vector<int32_t>>& lists, const QString& remedyName,
                         const QStringList& abbrevs) {
    // Escaped once here, because RelationCaption inserts the name as it gets it.
    const QString name = EscapeMarkup(remedyName);
    QString text;
    for (int k = 0; k < kRemedyRelationKinds; ++k) {
        const std::vector<int32_t> none;
        // A kind that lists does not reach is treated as empty, so its heading still appears.
        const std::vector<int32_t>& list = static_cast<size_t>(k) < lists.size() ? lists[static_cast<size_t>(k)] : none;
        if (k > 0) text += QStringLiteral("<br><br>");
        text += QStringLiteral("<b>") + RelationCaption(k, name) + QStringLiteral("</b>") + QStringLiteral("<br>") +
                RelationBalloonText(list, abbrevs);
    }
    return text;
}

QStringList RemedyPopupCaptions(const QString& remedyName) {
    // Menu captions need their own escaping, not the markup escaping used for the balloons.
    const QString name = EscapeMenuCaption(remedyName);
    // Five fixed entries come first, so the caption of kind k stands at index 5 + k.
    QStringList captions = {MsgFmt(MsgId::PopupRemoveRemedy, {name}), MsgFmt(MsgId::PopupShowInMM, {name}),
                            MsgFmt(MsgId::PopupShowInSynMM, {name}), Msg(MsgId::PopupRelations),
                            MsgFmt(MsgId::PopupAllRelations, {name})};
    for (int k = 0; k < kRemedyRelationKinds; ++k) captions << RelationCaption(k, name);
    return captions;
}

}  // namespace galv
