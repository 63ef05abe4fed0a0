#pragma once
// The rows of the patient reports, read from the patient file: the list of all patients and the
// treatment history of one patient with the points of its chart. Fields are looked up by upper-case
// name as the report layouts ask for them.
#include <QString>
#include <QStringList>
#include <vector>

namespace galv {

class TPatData;

struct TPersonReportRec {
    QString Name, Gender, BirthDate, City, PhoneMobile, PhoneHome, Email;
};

struct THistoryReportRec {
    QString StateId, NameFull, StateDate, AwakeningState, MindState, EmotionsState, EnergyState, BodyState,
        StateType, StateComment, TreatmentStart, RemedyName, ResKeywords;
};

// One point per diagnosis, labelled with its date.
struct THistoryChartPoint {
    QString Label;
    int Body = 0, Energy = 0, Mind = 0, Emotions = 0, Awakening = 0;
};

struct THistoryReport {
    QString HistoryReportName;  // NameFull of the first row
    std::vector<THistoryReportRec> Rows;
    std::vector<THistoryChartPoint> Points;
};

// Every person, surname first ("Surname Name, Title"); dates in the short format of the locale.
std::vector<TPersonReportRec> LoadPersonReport(TPatData& data);
// One person's diagnoses with their treatments in date order.
THistoryReport LoadHistoryReport(TPatData& data, int persId);

// The field of a row by name, compared in upper case; empty for a name the row does not have.
QString GetPersonFieldValue(const TPersonReportRec& row, const QString& fieldName);
QString GetHistoryFieldValue(const THistoryReportRec& row, const QString& fieldName);

// The pipeline field names, in the order of the records.
const QStringList& PersonReportFields();
const QStringList& HistoryReportFields();

}  // namespace galv
