/*
 * Turns two SQL queries over the patient file into rows of plain strings: LoadPersonReport lists
 * people, and LoadHistoryReport joins one person's diagnoses with their treatments and condenses
 * them into chart points while reading. Columns are fetched by position, so the SELECT order, the
 * member order of the record and the field-name list have to agree. A report layout then asks for
 * a field by name; the getters find that name in the list and return the string at the same index.
 */
#include "patients/reports/patreports.h"

#include <QLocale>

#include "ground/messages/messages.h"
#include "patients/core/patdata.h"

namespace galv {

namespace {

// NULL, an empty stamp and a stamp that gives no valid date all end as an empty string, so the
// report shows a blank instead of stopping. The time of day in the stamp is dropped.
QString ShortDate(TDISqlite3UniDirQuery& q, int column) {
    if (q.IsNull(column)) return {};
    const std::string stamp = q.AsUtf8(column);
    if (stamp.empty()) return {};
    const QDateTime d = TPatData::StampDate(stamp);
    return d.isValid() ? QLocale().toString(d.date(), QLocale::ShortFormat) : QString();
}

// "Surname Name, Title"; a person without a first name keeps the surname: NULL would empty the whole
// concatenation.
const char* kNameExpr =
    "IFNULL(Surname,'')||' '||IFNULL(Name,'')||(CASE WHEN TitleFront<>'' THEN ', '||TitleFront ELSE '' END)";

}  // namespace

// The position of a name here is its index into the pointer table of GetPersonFieldValue. A name
// added to the list without a pointer in that table would make the lookup read past the table's
// end.
const QStringList& PersonReportFields() {
    static const QStringList f = {"Name", "Gender", "AstroDateBirth", "City", "PhoneMobile", "PhoneHome", "E_mail"};
    return f;
}

// Thirteen names, in step with the thirteen pointers in GetHistoryFieldValue; the two must grow
// together.
const QStringList& HistoryReportFields() {
    static const QStringList f = {"StateId",     "NameFull",    "StateDate", "AwakeningState", "MindState",
                                  "EmotionsState", "EnergyState", "BodyState", "StateType",      "StateComment",
                                  "TreatmentStart", "RemedyName", "ResKeywords"};
    return f;
}

std::vector<TPersonReportRec> LoadPersonReport(TPatData& data) {
    // A NULL gender falls into the ELSE branch like 0 and gets the PatGender0 text. In ORDER BY,
    // SQLite takes Name as the alias, so people with equal surnames are sorted by the composed
    // text, which still puts their first names in order.
    const QString sql = QStringLiteral("SELECT ") + QLatin1String(kNameExpr) + " AS Name,CASE WHEN Gender THEN '" +
                        Msg(MsgId::PatGender1) + "' ELSE '" + Msg(MsgId::PatGender0) +
                        "' END AS Gender, AstroDateBirth, City, PhoneMobile, PhoneHome, E_mail FROM Person ORDER BY Surname, Name";
    std::vector<TPersonReportRec> rows;
    data.Query(sql, [&](TDISqlite3UniDirQuery& q) {
        rows.push_back({q.AsQString(0), q.AsQString(1), ShortDate(q, 2), q.AsQString(3), q.AsQString(4), q.AsQString(5),
                        q.AsQString(6)});
    });
    return rows;
}

// Starting from Person with outer joins, an existing person without diagnoses still gives one row,
// and the report keeps its heading. An unknown persId gives no row and an empty report.
THistoryReport LoadHistoryReport(TPatData& data, int persId) {
    // IFNULL around the TreatmentRemedy columns only: a treatment without a remedy row keeps its
    // comment, while a diagnosis without treatment still shows an empty column.
    const QString sql =
        QStringLiteral("SELECT States.StateId, ") + QLatin1String(kNameExpr) +
        " AS NameFull,States.StateDate, States.AwakeningState, States.MindState, States.EmotionsState,States.EnergyState, "
        "States.BodyState, States.StateType, States.StateComment, Treatments.TreatmentStart,(CASE WHEN Remedies.RemedyName<>'' "
        "THEN Remedies.RemedyName ELSE TreatmentResources.ResComment END)||' '||IFNULL(TreatmentRemedy.PotencyType,'')||' '||"
        "IFNULL(TreatmentRemedy.Potency,'') AS RemedyName,TreatmentResources.ResKeywords FROM Person LEFT OUTER JOIN States ON "
        "States.PersId=Person.PersID LEFT OUTER JOIN Treatments  ON Treatments.StateId=States.StateId LEFT OUTER JOIN "
        "TreatmentDetail ON TreatmentDetail.TreatmentId=Treatments.TreatmentId LEFT OUTER JOIN TreatmentResources ON "
        "TreatmentDetail.TreatResId=TreatmentResources.TreatResId LEFT OUTER JOIN TreatmentRemedy ON "
        "TreatmentRemedy.TreatResId=TreatmentResources.TreatResId LEFT OUTER JOIN Remedies ON "
        "TreatmentRemedy.RemedyID=Remedies.RemedyId WHERE Person.PersId=" +
        QString::number(persId) + " ORDER BY NameFull, States.StateDate, Treatments.TreatmentStart";
    THistoryReport r;
    bool first = true;
    QString previous;
    data.Query(sql, [&](TDISqlite3UniDirQuery& q) {
        THistoryReportRec row{q.AsQString(0), q.AsQString(1), ShortDate(q, 2), q.AsQString(3), q.AsQString(4),
                              q.AsQString(5),  q.AsQString(6), q.AsQString(7), q.AsQString(8), q.AsQString(9),
                              ShortDate(q, 10), q.AsQString(11), q.AsQString(12)};
        if (first) r.HistoryReportName = row.NameFull;
        // A diagnosis with two treatments arrives as two rows with the same StateId: both go into
        // Rows, but just the first adds a chart point. The comparison looks at the previous row
        // alone, so it depends on the ORDER BY. Scale texts that are not numbers become 0 through
        // toInt.
        if (first || row.StateId != previous)
            r.Points.push_back({row.StateDate, row.BodyState.toInt(), row.EnergyState.toInt(), row.MindState.toInt(),
                                row.EmotionsState.toInt(), row.AwakeningState.toInt()});
        first = false;
        previous = row.StateId;
        // Moved last, because the heading, the point and the copy in previous are all taken from
        // row first.
        r.Rows.push_back(std::move(row));
    });
    return r;
}

// Case is ignored on both sides, so "ASTRODATEBIRTH" returns BirthDate. The pointers follow
// PersonReportFields, not the spelling of the members.
QString GetPersonFieldValue(const TPersonReportRec& row, const QString& fieldName) {
    const QString n = fieldName.toUpper();
    const QString* fields[] = {&row.Name, &row.Gender, &row.BirthDate, &row.City, &row.PhoneMobile, &row.PhoneHome, &row.Email};
    for (int i = 0; i < PersonReportFields().size(); ++i)
        if (PersonReportFields()[i].toUpper() == n) return *fields[i];
    return {};
}

QString GetHistoryFieldValue(const THistoryReportRec& row, const QString& fieldName) {
    const QString n = fieldName.toUpper();
    // Pointers rather than copies: a lookup copies just the one string it returns. Their order is
    // that of HistoryReportFields.
    const QString* fields[] = {&row.StateId,      &row.NameFull,      &row.StateDate,   &row.AwakeningState,
                               &row.MindState,    &row.EmotionsState, &row.EnergyState, &row.BodyState,
                               &row.StateType,    &row.StateComment,  &row.TreatmentStart, &row.RemedyName,
                               &row.ResKeywords};
    for (int i = 0; i < HistoryReportFields().size(); ++i)
        if (HistoryReportFields()[i].toUpper() == n) return *fields[i];
    return {};
}

}  // namespace galv
