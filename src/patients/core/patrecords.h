#pragma once
// Records the patient store hands to its windows: grid contents, person and diagnosis fields, object
// and history nodes. The store fills them; the windows only show them.
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <map>
#include <string>
#include <vector>

namespace galv {

// A string grid's content: header row, column widths in pixels, hidden columns and the data rows.
// The grid itself has max(Rows + 1, 2) rows (an empty row 1 when there is no data) and one fixed row.
// (Not TGridContent: the evaluation grids own that name, and both end up in one program.)
struct TPatGridContent {
    QStringList Headers;
    std::vector<int> Widths;
    std::vector<int> HiddenColumns;
    std::vector<QStringList> Rows;
    // The columns whose shown text does not sort right (a date in the locale's short form, perhaps
    // with a two-digit year): each row's key in row order, compared as text.
    std::map<int, QStringList> SortKeys;
    int RowCount() const { return Rows.empty() ? 2 : static_cast<int>(Rows.size()) + 1; }
};

// A stored date's key in SortKeys: the grid orders by the date itself, whatever the locale shows.
inline QString DateSortKey(const QDateTime& d) {
    return d.isValid() ? d.toString(QStringLiteral("yyyyMMddHHmmss")) : QString();
}

// A combo box or list: its items and the index to select (-1: none).
struct TListContent {
    QStringList Items;
    int Selected = -1;
};

// A text with formatting as the rich edit keeps it: the RTF document and its plain text.
struct TRichText {
    std::string Rtf;
    QString Plain;
    // Plain text read from the document.
    static TRichText FromRtf(std::string rtf);
};

// One person's fields as stored.
struct TPersonRec {
    QString Name, Surname, TitleFront, NumId;
    int Gender = 0;  // 0 man, 1 woman
    QString Street, City, Zip, PhoneMobile, PhoneHome, PhoneWork, Email, Comment;
    QDateTime BirthDate;  // only the date is shown; dates here are wall-clock values (TVexaServices::WallClock)
    QDateTime BirthTime;  // only the time of day is shown
    int TimeZone = 0;
    int Latitude = 0;   // EncodeLatitude
    int Longitude = 0;  // EncodeCoordinate
    QString PlaceOfBirth;
};

// The person fields of the window, as ShowPerson and ClearPersonFields leave them.
struct TPersonFields {
    TPersonRec Person;
    int LatDegrees = 0, LatMinutes = 0;
    bool North = false;
    int LongDegrees = 0, LongMinutes = 0, LongSeconds = 0;
    bool West = false;
    bool Found = false;  // a row was read
};

// The five scales of a diagnosis, 0 to 100.
struct TStateScales {
    int Awakening = 0, Mind = 0, Emotions = 0, Energy = 0, Body = 0;
};

struct TStateRec {
    QDateTime Date;  // as stored: a wall-clock value (TVexaServices::WallClock), no time zone applied
    TStateScales Scales;
    QString Type;
    QString Comment;
};

// An attached object in the window's lists.
struct TObjectNodeRec {
    QString FileName;  // new object: its path; stored: "Saved in database", the copy's path or the link
    QString Comment;
    QString Description;
    int FormatId = 0;
    int StateResId = -1;  // -1 until stored
    int SaveMode = 0;     // 0 stored, 1 copied into FILES, 2 linked
};

// The diagnosis tab as ShowState leaves it.
struct TStateFields {
    bool Found = false;
    TStateRec State;
    int TypeIndex = 0;  // index into the type list
    bool HasRtf = false;
    std::string Rtf;
    std::vector<TObjectNodeRec> Objects;
};

// The treatment tab as ShowTreatment leaves it.
struct TTreatmentFields {
    bool Found = false;
    TListContent Types;
    TListContent Remedies;
    QDateTime Start;
    int PotencyTypeIndex = 0;  // into "", "C", "D", "LM"
    QString Potency;
    QString Dosage;
    std::string Rtf;
};

// A node of the history tree: a diagnosis (TreatmentId -1) or a treatment (StateId -1).
struct THistoryNodeRec {
    int StateId = -1;
    int TreatmentId = -1;
    int TreatResId = -1;  // a treatment's resource: its notes are found by it
    QString DateText;  // the stamp
    QString FirstText;
    QString SecondText;
    QString AwakeningText, EnergyText, MindText, EmotionsText, BodyText;
    int AwakeningChange = 0, EnergyChange = 0, MindChange = 0, EmotionsChange = 0, BodyChange = 0;
    std::vector<THistoryNodeRec> Children;  // a diagnosis's treatments
    bool Selected = false;
};

}  // namespace galv
