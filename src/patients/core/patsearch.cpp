/*
 * Searches the patient database for one word and collects matching persons, diagnosis objects and
 * treatments in a single result list. Each search turns the typed word into a condition: its
 * lower-case code page 1250 bytes and a class, read from its capitals, that says where in a word
 * the hit must lie. Run trims the word and calls the wanted searches in turn. Each walks its rows
 * through TPatData, calls step for every row, tests the switched-on fields until one matches and
 * appends at most one result per row.
 */
#include "patients/core/patsearch.h"

#include <QFileInfo>

#include "storage/base/codepage.h"
#include "storage/services/services.h"

namespace galv {

namespace {

// The limit of 128 comes before the narrowing to char: U+0120 would otherwise shrink to 0x20 and
// pass for a space.
bool isMark(QChar c) {
    return c.unicode() < 128 && (patsearch::IsDelimiter(static_cast<char>(c.unicode())) || c.isDigit());
}
bool isCapital(QChar c) { return c.toLower() != c; }

// Empty parts are dropped before joining, so a person with only a city gets the city alone,
// without stray commas.
QString joinNonEmpty(const QStringList& parts) {
    QStringList kept;
    for (const QString& p : parts)
        if (!p.isEmpty()) kept << p;
    return kept.join(QStringLiteral(", "));
}

}  // namespace

// Digits and bytes from 128 up, which hold the accented letters of code page 1250, are not
// delimiters and so count as part of a word.
bool patsearch::IsDelimiter(char c) {
    const auto u = static_cast<unsigned char>(c);
    if (u == '\t' || u == '\n' || u == '\r' || u == ' ') return true;
    return (u >= '!' && u <= '/') || (u >= ':' && u <= '@') || (u >= '[' && u <= '`') || (u >= '{' && u <= '~');
}

// The capitals of the typed word choose the match: 0 a whole word ("BOLEST"), 1 anywhere
// ("bolest"), 2 at a word's start ("Bolest"), 3 at a word's end ("bolesT"). MatchCondition acts on
// these numbers, so both must change together.
int patsearch::GetWordCaseClass(const QString& word) {
    if (word.isEmpty()) return 2;
    const QChar f = word.front(), l = word.back();
    const bool fm = isMark(f), lm = isMark(l);
    // A digit or delimiter at an end has no case, so the other end decides: "A1" gives 2, "1A"
    // gives 3, "12" gives 1. This must precede the whole-word tests, since "12" equals its own
    // upper case and would become class 0.
    if (fm && lm) return 1;
    if (fm) return isCapital(l) ? 3 : 1;
    if (lm) return isCapital(f) ? 2 : 1;
    if (word == word.toUpper()) return 0;
    if (word == word.toLower()) return 1;
    if (f.isUpper() && l.isLower()) return 2;
    if (f.isLower() && l.isUpper()) return 3;
    // Other mixtures, such as "boLest" or "BoLesT", are tied to a word's start.
    return 2;
}

// The class is taken from the word as typed; after lowering, the capitals that carry it are gone.
TCondition patsearch::MakeCondition(const QString& word) {
    return {cp1250::fromUnicode(word.toLower()), GetWordCaseClass(word)};
}

// Returns the 1-based position of the hit, or 0 for none, so the result also serves as a truth
// value. "Hlav" (class 2) in "bolest hlavy" is found at 8; start is 7 and text[6] is a space, so 8
// is returned.
int patsearch::MatchCondition(const TCondition& c, std::string_view text) {
    const int pos = TPatData::PosFrom(c.Word, text, 1);
    if (pos == 0) return 0;
    const size_t start = static_cast<size_t>(pos - 1), end = start + c.Word.size();
    const bool atStart = start == 0 || IsDelimiter(text[start - 1]);
    const bool atEnd = end == text.size() || IsDelimiter(text[end]);
    bool ok = true;
    switch (c.CaseClass) {
        case 0: ok = atStart && atEnd; break;
        case 2: ok = atStart; break;
        // The end of a word, or at most two bytes before the end of the whole text: "laV" accepts
        // "hlavy", where one byte is left.
        case 3: ok = atEnd || text.size() - end <= 2; break;
        default: break;
    }
    return ok ? pos : 0;
}

// Adds up the rows of the chosen kinds. Here allPersons lifts the restriction to one person,
// whereas the searches take a negative persId for that; persons are counted in full either way.
int TPatSearch::CountSearchItems(bool persons, bool diagnoses, int persId, bool allPersons, bool treatments) {
    int n = 0;
    const auto count = [&](const QString& sql) {
        data_.Query(sql, [&](TDISqlite3UniDirQuery& q) { n += q.AsInteger(0); });
    };
    const QString person = allPersons ? QString() : QStringLiteral(" WHERE States.PersId = ") + QString::number(persId);
    if (persons) count(QStringLiteral("SELECT COUNT(*) FROM PERSON"));
    if (diagnoses)
        count(QStringLiteral("SELECT COUNT(*) FROM States INNER JOIN StatesDetail ON (States.StateId=StatesDetail.StateId) "
                             "INNER JOIN StateResources ON (StatesDetail.StateResId=StateResources.StateResId)") + person);
    if (treatments)
        count(QStringLiteral("SELECT COUNT(*) FROM States INNER JOIN Treatments ON (States.StateId=Treatments.StateId) "
                             "INNER JOIN TreatmentDetail ON (TreatmentDetail.TreatmentId=Treatments.TreatmentId) INNER "
                             "JOIN TreatmentResources ON (TreatmentResources.TreatResId=TreatmentDetail.TreatResId)") +
              person);
    return n;
}

int TPatSearch::SearchPersons(const QString& word, const std::array<bool, 5>& items, std::vector<TSearchResultRec>& out) {
    if (word.isEmpty()) return 0;
    const TCondition c = patsearch::MakeCondition(word);
    // Each group belongs to the flag of the same index in items, so the order here must follow the
    // order of the flags.
    static const std::vector<std::vector<const char*>> fields = {{"Name", "Surname"},
                                                                 {"CustomFld1", "City", "ZIP"},
                                                                 {"Comment"},
                                                                 {"PhoneMobile", "PhoneHome", "PhoneWork"},
                                                                 {"E_mail"}};
    int hits = 0;
    data_.Query(QStringLiteral("SELECT * FROM PERSON"), [&](TDISqlite3UniDirQuery& q) {
        // Counted before the test, so rows without a hit advance the count too.
        step();
        bool match = false;
        // Stops at the first matching field, so a person gives one result however many fields
        // contain the word.
        for (size_t i = 0; i < fields.size() && !match; ++i) {
            if (!items[i]) continue;
            for (const char* f : fields[i])
                if (patsearch::MatchCondition(c, q.AsString(f))) {
                    match = true;
                    break;
                }
        }
        if (!match) return;
        TSearchResultRec r;
        r.Kind = TSearchResultRec::Person;
        r.NameText = TPatData::FormatAddress3(q.AsQString("Surname"), q.AsQString("Name"), QString());
        r.DescriptionText = joinNonEmpty({q.AsQString("CustomFld1"), q.AsQString("City"), q.AsQString("ZIP"), q.AsQString("E_mail")});
        r.PersId = q.AsInteger("PersID");
        out.push_back(r);
        ++hits;
    });
    return hits;
}

// The rows are objects, not diagnoses, so one diagnosis can give several results, each with its
// own StateResId. A negative persId searches all persons.
int TPatSearch::SearchStates(const QString& word, const std::array<bool, 5>& items, int persId,
                             std::vector<TSearchResultRec>& out) {
    if (word.isEmpty()) return 0;
    const TCondition c = patsearch::MakeCondition(word);
    // The plain texts come with the rows; object contents only when they are searched.
    QString sql = QStringLiteral(
        "SELECT States.StateId, States.PersId, States.StateComment, StateResources.ResKeywords, "
        "StateResources.ResComment, StateResources.ResLink, StateResources.ResFormatID, %1, StateResources.StateResId, "
        "StateTexts.TextData FROM States INNER JOIN StatesDetail ON (States.StateId=StatesDetail.StateId) INNER JOIN "
        "StateResources ON (StatesDetail.StateResId=StateResources.StateResId) LEFT JOIN StateTexts ON "
        "(StateTexts.StateResId=StateResources.StateResId)")
                      .arg(items[4] ? QStringLiteral("StateResources.ResData") : QStringLiteral("StateResources.ResFormatID"));
    // The %1 column falls back to the format id when contents are not searched, which keeps the
    // later column indexes (8 and 9) the same in both cases.
    if (persId >= 0) sql += QStringLiteral(" WHERE States.PersID = ") + QString::number(persId);
    // Rows of one diagnosis must be adjacent for the first-row test below to work.
    sql += QStringLiteral(" ORDER BY STATES.STATEID, Stateresources.ResLink");
    int hits = 0, lastState = -1;
    bool firstState = true;
    data_.Query(sql, [&](TDISqlite3UniDirQuery& q) {
        step();
        const int stateId = q.AsInteger(0);
        // The diagnosis comment repeats on each of its object rows. Testing it on the first one
        // only means a diagnosis with three objects gives one result for a hit in its comment, not
        // three.
        const bool firstRow = firstState || stateId != lastState;
        firstState = false;
        lastState = stateId;
        const int link = q.AsInteger(5), format = q.AsInteger(6);
        bool match = items[0] && firstRow && patsearch::MatchCondition(c, q.AsString(2));
        if (!match && items[1] && format == 0) match = patsearch::MatchCondition(c, q.AsBlob(9));
        if (!match && items[2]) match = patsearch::MatchCondition(c, q.AsString(3));
        if (!match && items[3]) match = patsearch::MatchCondition(c, q.AsString(4));
        // The contents come last because they may need a file read, which an earlier hit spares.
        if (!match && items[4] && (format == 1 || format == 5)) {
            if (link == 0) {
                // A stored plain text is read from its content, as the viewer reads it: its search text
                // may hold the file's UTF-8 bytes as they were.
                match = patsearch::MatchCondition(
                    c, format == patformat::Text ? patformat::PlainTextOf(format, q.AsBlob(7)) : q.AsBlob(9));
            } else {
                // For a copied or linked object ResData holds the file's name, not its content, so
                // the file is read anew at each search and turned into plain text before the
                // comparison.
                const QString path = data_.StoredObjectPath(link, q.AsBlob(7));
                std::string bytes;
                // A file that is gone simply gives no hit.
                if (!path.isEmpty() && QFileInfo(path).isFile() && VexaServices.LoadFileToString(path, bytes))
                    match = patsearch::MatchCondition(c, patformat::PlainTextOf(format, bytes));
            }
        }
        if (!match) return;
        TSearchResultRec r;
        r.Kind = TSearchResultRec::Diagnosis;
        r.NameText = q.AsQString(2);
        r.DescriptionText = format == 0 ? QString() : q.AsQString(3);
        r.PersId = q.AsInteger(1);
        r.StateId = stateId;
        r.StateResId = q.AsInteger(8);
        out.push_back(r);
        ++hits;
    });
    return hits;
}

int TPatSearch::SearchTreatments(const QString& word, const std::array<bool, 4>& items, int persId,
                                 std::vector<TSearchResultRec>& out) {
    if (word.isEmpty()) return 0;
    const TCondition c = patsearch::MakeCondition(word);
    // The left join keeps treatments without a stored search text, which can still be found by
    // their other fields.
    QString sql = QStringLiteral(
        "SELECT TreatmentDetail.TreatResId, TreatmentDetail.TreatmentId, TreatmentResources.ResComment, "
        "TreatmentResources.ResKeywords, TreatmentTypes.TreatTypeText, States.PersId, States.StateID, "
        "TreatmentTexts.TextData FROM States INNER JOIN Treatments ON (States.StateId=Treatments.StateId) INNER JOIN "
        "TreatmentDetail ON (TreatmentDetail.TreatmentId=Treatments.TreatmentId) INNER JOIN TreatmentResources ON "
        "(TreatmentResources.TreatResId=TreatmentDetail.TreatResId) INNER JOIN TreatmentTypes ON "
        "(TreatmentResources.TreatTypeId=TreatmentTypes.TreatTypeId) LEFT JOIN TreatmentTexts ON "
        "(TreatmentTexts.TreatResId=TreatmentResources.TreatResId)");
    if (persId >= 0) sql += QStringLiteral(" WHERE States.PersID = ") + QString::number(persId);
    int hits = 0;
    data_.Query(sql, [&](TDISqlite3UniDirQuery& q) {
        step();
        bool match = items[0] && patsearch::MatchCondition(c, q.AsString(4));
        if (!match && items[1]) match = patsearch::MatchCondition(c, q.AsString(2));
        if (!match && items[2]) match = patsearch::MatchCondition(c, q.AsString(3));
        if (!match && items[3]) match = patsearch::MatchCondition(c, q.AsBlob(7));
        if (!match) return;
        TSearchResultRec r;
        r.Kind = TSearchResultRec::Treatment;
        // Shows the resource comment and the type text; if one is empty, the other stands alone.
        r.NameText = joinNonEmpty({q.AsQString(2), q.AsQString(4)});
        r.DescriptionText = q.AsQString(3);
        r.PersId = q.AsInteger(5);
        r.StateId = q.AsInteger(6);
        r.TreatmentId = q.AsInteger(1);
        r.TreatResId = q.AsInteger(0);
        out.push_back(r);
        ++hits;
    });
    return hits;
}

// Results keep the order persons, diagnoses, treatments, as each search appends to the same list.
// PersId narrows only the last two.
TSearchOutcome TPatSearch::Run(const QString& word, const TSearchOptions& o) {
    TSearchOutcome r;
    // Trimming affects the match class as well: with its trailing space "BOLEST " would be class 2
    // instead of 0. A blank word becomes empty, and each search then returns 0 without a query.
    const QString w = word.trimmed();
    if (o.Persons) r.Persons = SearchPersons(w, o.PersonItems, r.Results);
    if (o.Diagnoses) r.Diagnoses = SearchStates(w, o.DiagnosisItems, o.PersId, r.Results);
    if (o.Treatments) r.Treatments = SearchTreatments(w, o.TreatmentItems, o.PersId, r.Results);
    return r;
}

}  // namespace galv
