// Treatments of a diagnosis and the history tree of a person.
#include <QLocale>
#include <map>

#include "ground/messages/messages.h"
#include "patients/core/patdata.h"
#include "patients/core/rtf.h"
#include "storage/base/codepage.h"
#include "storage/services/services.h"

namespace galv {

namespace {


// A diagnosis's treatments: Treatments first (CROSS JOIN keeps that order), so one pass over it and
// key lookups for the rest; the planner otherwise started from the tiny type list and read every
// treatment resource for each type.
const char* const kTreatmentsOfState =
    " FROM Treatments CROSS JOIN TreatmentDetail ON (TreatmentDetail.TreatmentId=Treatments.TreatmentId)"
    " CROSS JOIN TreatmentResources ON (TreatmentDetail.TreatResId=TreatmentResources.TreatResId)"
    " CROSS JOIN TreatmentTypes ON (TreatmentResources.TreatTypeId=TreatmentTypes.TreatTypeId)";

// For lookups by one resource id: plain inner joins leave the table order to the planner. A
// resource without its detail, type or treatment row yields nothing. The text begins with a space
// because it is appended straight after a select list.
const char* const kTreatmentJoin =
    " FROM TreatmentResources  INNER JOIN TreatmentTypes ON (TreatmentResources.TreatTypeId=TreatmentTypes.TreatTypeId)"
    " INNER JOIN TreatmentDetail ON (TreatmentDetail.TreatResId=TreatmentResources.TreatResId) INNER JOIN Treatments"
    " ON (TreatmentDetail.TreatmentId=Treatments.TreatmentId)";

// Position of the first match, or -1; callers store it directly as a list selection, where -1
// means nothing chosen.
int indexIgnoringCase(const QStringList& items, const QString& text) {
    for (qsizetype i = 0; i < items.size(); ++i)
        if (items[i].compare(text, Qt::CaseInsensitive) == 0) return static_cast<int>(i);
    return -1;
}

}  // namespace

// Index 0 is the empty entry for no potency type, and ShowTreatment falls back to it.
// PotencyTypeIndex counts in this order, so reordering the list would change what a stored type
// shows as.
const QStringList& TPatData::PotencyTypes() {
    static const QStringList types = {QString(), QStringLiteral("C"), QStringLiteral("D"), QStringLiteral("LM")};
    return types;
}

// A single space counts as no type, just like an empty string. So "C" with "30" gives "C30", while
// " " with "30" gives "30".
QString TPatData::PotencyText(const QString& potencyType, const QString& potency) {
    if (potencyType.isEmpty() || potencyType == QLatin1String(" ")) return potency;
    return potencyType + potency;
}

// insertTreatment calls this and NewTreatResId inside its transaction and uses the numbers there,
// before anything else can claim them.
int TPatData::NewTreatmentId() { return NewId("TreatmentId", "Treatments"); }
int TPatData::NewTreatResId() { return NewId("TreatResId", "TreatmentResources"); }

// Works in two stages: one joined query collects the rows, then a lookup per resource adds the
// potency to the remedy cell. The diagnosis id selects the rows, and a negative one gives an empty
// grid that still has its headers.
TPatGridContent TPatData::FillTreatmentGrid(int stateId) {
    TPatGridContent g;
    g.Headers = {QStringLiteral("ID"),        QStringLiteral("RESID"),       QStringLiteral("Začiatok liečby"),
                 QStringLiteral("Typ lieku"), QStringLiteral("Názov lieku"), QStringLiteral("Dávkovanie")};
    g.Widths = {40, 70, 90, 200, 300, 300};
    // The two ids travel with each row but are not displayed; they must stay the first two cells.
    g.HiddenColumns = {0, 1};
    if (stateId < 0) return g;
    const QLocale locale;
    struct Row {
        QStringList cells;
        int resId;
    };
    // The rows are held here so that the potency lookups run after the joined query has ended, not
    // nested inside its callback.
    std::vector<Row> rows;
    Query(QStringLiteral("SELECT TreatmentTypes.TreatTypeText, Treatments.Stateid, Treatments.TreatmentStart, "
                         "Treatments.TreatmentId, TreatmentResources.TreatResId, TreatmentResources.ResComment, "
                         "TreatmentResources.ResKeywords") +
              QLatin1String(kTreatmentsOfState) + " WHERE TREATMENTS.STATEID = " + QString::number(stateId),
          [&](TDISqlite3UniDirQuery& q) {
              const QDateTime d = StampDate(q.AsUtf8(2));
              // Column 2 shows the date in the locale's short form, which does not sort by time as
              // text, so a separate key goes with it. One key is added per row, in row order;
              // skipping a row in only one of the two lists would shift the keys.
              g.SortKeys[2] << DateSortKey(d);
              // The cells follow the header order, not the select order: treatment id, resource
              // id, start, type, remedy text, dosage. An unreadable start date gives an empty
              // cell.
              rows.push_back({{q.AsQString(3), q.AsQString(4),
                               d.isValid() ? locale.toString(d.date(), QLocale::ShortFormat) : QString(), q.AsQString(0),
                               q.AsQString(5), q.AsQString(6)},
                              q.AsInteger(4)});
          });
    for (Row& r : rows) {
        Query("SELECT PotencyType, Potency FROM TREATMENTREMEDY WHERE TREATRESID = " + QString::number(r.resId),
              [&](TDISqlite3UniDirQuery& q) {
                  const QString potency = PotencyText(q.AsQString(0), q.AsQString(1));
                  // Cell 4 is the remedy name, so "Arnica" with C and 30 becomes "Arnica (C30)".
                  // Several remedy rows would each add their own brackets.
                  if (!potency.isEmpty()) r.cells[4] += " (" + potency + ")";
              });
        g.Rows.push_back(r.cells);
    }
    return g;
}

// Writes the row that ties a resource to a listed remedy. With an empty name or a negative remedy
// id it writes nothing and reports nothing; the remedy then survives only as text in the resource
// row. It opens no transaction, so it belongs inside the caller's.
void TPatData::insertTreatmentRemedy(int treatResId, int typeId, const QString& remedyName, const QString& potencyType,
                                     const QString& potency) {
    if (remedyName.isEmpty()) return;
    const int remedyId = GetRemedyId(typeId, remedyName);
    if (remedyId < 0) return;
    // No column list is given, so the values must stand in the table's own column order.
    const std::string sql = Statement({"INSERT INTO TREATMENTREMEDY VALUES (", treatResId, ", ", remedyId, ", ",
                                       SqlText(potencyType), ", ", SqlText(potency), ")"});
    ExecUtf8(sql);
}

// Throws EPatRecordGone unless the treatment and the resource are still linked to each other and
// belong to the expected diagnosis. Call it inside the transaction that does the writing, or the
// answer may be out of date by then.
void TPatData::requireTreatment(int treatmentId, int treatResId, int stateId, int persId) {
    bool found = false;
    int owner = -1;
    Query("SELECT Treatments.StateId FROM Treatments INNER JOIN TreatmentDetail ON "
          "(TreatmentDetail.TreatmentId=Treatments.TreatmentId) INNER JOIN TreatmentResources ON "
          "(TreatmentResources.TreatResId=TreatmentDetail.TreatResId) WHERE Treatments.TreatmentId = " +
              QString::number(treatmentId) + " AND TreatmentDetail.TreatResId = " + QString::number(treatResId),
          [&](TDISqlite3UniDirQuery& q) {
              found = true;
              owner = q.AsInteger(0);
          });
    // A negative stateId accepts any owner: with owner 7, stateId 5 throws and -1 passes.
    if (!found || (stateId >= 0 && owner != stateId)) throw EPatRecordGone();
    // The owner read from the database is passed on, since stateId may be negative here.
    requireState(owner, persId);
}

// For notes that already come with their plain text. An empty remedy name stores the type's name
// as the remedy text, which UpdateTreatment later recognises as standing for no remedy.
int TPatData::InsertTreatment(int stateId, const QString& typeText, const TRichText& notes, const QString& dosage,
                              const QString& potency, const QString& potencyType, const QString& remedyName,
                              const QDateTime& start, int persId) {
    // The conversion is handed over as a function so that it runs only after the RTF has been
    // written. It captures notes by reference, which holds because it is called before this call
    // returns.
    return insertTreatment(stateId, persId, typeText, notes.Rtf, [&] { return cp1250::fromUnicode(notes.Plain); },
                           remedyName.isEmpty() ? typeText : remedyName, dosage, potency, potencyType, remedyName,
                           start);
}

// For notes that exist only as RTF: the search text is extracted from them when it is needed. The
// caller supplies the remedy text itself, so it may differ from remedyName, and no person is named
// (-1).
int TPatData::InsertTreatment(int stateId, const QString& typeText, std::string_view notesRtf,
                              const QString& remedyText, const QString& dosage, const QString& potency,
                              const QString& potencyType, const QString& remedyName, const QDateTime& start) {
    return insertTreatment(stateId, -1, typeText, notesRtf, [&] { return cp1250::fromUnicode(RtfPlainText(notesRtf)); },
                           remedyText, dosage, potency, potencyType, remedyName, start);
}

// Common path of both overloads. One transaction covers the check of the diagnosis, the new ids
// and all the rows, so a treatment is not left half written. The rtf view must stay valid for the
// whole call.
int TPatData::insertTreatment(int stateId, int persId, const QString& typeText, std::string_view rtf,
                              const std::function<std::string()>& plainText, const QString& remedyText,
                              const QString& dosage, const QString& potency, const QString& potencyType,
                              const QString& remedyName, const QDateTime& start) {
    TTransaction tr(*this);
    // Checked inside the transaction: no other program can delete the diagnosis before it ends.
    requireState(stateId, persId);
    const int t = NewTreatmentId();
    const int r = NewTreatResId();
    // New ids are the highest plus one, so rows still keyed by them were left by a treatment deleted
    // without them (by an older program): the new one must not take them over.
    Exec("DELETE FROM TREATMENTDETAIL WHERE TREATMENTID = " + QString::number(t));
    Exec("DELETE FROM TREATMENTREMEDY WHERE TREATRESID = " + QString::number(r));
    Exec("DELETE FROM TREATMENTTEXTS WHERE TREATRESID = " + QString::number(r));
    const int typeId = GetTreatmentTypeId(typeText);
    // The values are given by position, without column names: treatment id, diagnosis id, start,
    // and an empty last column.
    Exec("INSERT INTO TREATMENTS VALUES (" + QString::number(t) + ", " + QString::number(stateId) + ", " +
         Quote(Stamp(start)) + ", '')");
    // Notes may run to megabytes: their statements are built as bytes, the document's first and the
    // search text's once that has gone, so neither is held beside the other's statement.
    {
        const std::string sql =
            Statement({"INSERT INTO TREATMENTRESOURCES VALUES (", r, ", 0, ", typeId, ", 0, ", SqlBlob(rtf), ", ",
                       SqlText(remedyText), ", ", SqlText(dosage), ")"});
        ExecUtf8(sql);
    }
    // Notes without text get no search row; UpdateTreatment allows for that by checking whether
    // one exists.
    if (std::string plain = plainText(); !plain.empty()) InsertSearchText("TREATMENTTEXTS", r, std::move(plain));
    insertTreatmentRemedy(r, typeId, remedyName, potencyType, potency);
    // This row joins the treatment to its resource. Without it the grid, ShowTreatment and the
    // history tree, which all join through TreatmentDetail, would not find the new treatment.
    Exec("INSERT INTO TREATMENTDETAIL VALUES (" + QString::number(t) + ", " + QString::number(r) + ")");
    tr.Commit();
    // The resource id is returned, not the treatment id; ShowTreatment, ShowHistoryTreatment and
    // DeleteTreatment take this one.
    return r;
}

// Rewrites the start, the resource row, the remedy row and the search text in one transaction, so
// that they keep describing the same treatment. The owning diagnosis is checked but not changed.
void TPatData::UpdateTreatment(int treatmentId, int treatResId, const TRichText& notes, const QString& dosage,
                               const QString& potency, const QString& potencyType, const QString& remedyName,
                               const QString& typeText, const QDateTime& start, int stateId, int persId) {
    TTransaction tr(*this);
    // A treatment deleted meanwhile would get its remedy and text rows written under ids that the next
    // new treatment takes.
    requireTreatment(treatmentId, treatResId, stateId, persId);
    const QString r = QString::number(treatResId);
    const int typeId = GetTreatmentTypeId(typeText);
    QString remedyText = remedyName.isEmpty() ? typeText : remedyName;
    if (remedyName.isEmpty()) {
        // A remedy given as free text (an imported one without a remedy row) stays; only the type's own
        // text, which stands in for no remedy, follows a change of the type.
        Query("SELECT TreatmentResources.ResComment, TreatmentTypes.TreatTypeText, EXISTS (SELECT 1 FROM "
              "TREATMENTREMEDY WHERE TREATRESID = " + r + ") FROM TreatmentResources LEFT JOIN TreatmentTypes ON "
              "(TreatmentResources.TreatTypeId=TreatmentTypes.TreatTypeId) WHERE TreatmentResources.TreatResId = " + r,
              [&](TDISqlite3UniDirQuery& q) {
                  // The LEFT JOIN returns the resource even if its type row is missing, so its
                  // stored text can still be kept.
                  const QString stored = q.AsQString(0);
                  const bool hadRemedy = q.AsInteger(2) != 0;
                  // Say the type changes from "Herbs" to "Diet" and no remedy is named. A stored
                  // "Arnica" without a remedy row stays "Arnica"; a stored "Herbs" equals the old
                  // type and becomes "Diet". If there was a remedy row, the user has cleared the
                  // remedy, so the type's text replaces it. This must run before the resource row
                  // is overwritten.
                  if (!hadRemedy && !stored.isEmpty() && stored != q.AsQString(1)) remedyText = stored;
              });
    }
    Exec("UPDATE TREATMENTS SET TREATMENTSTART = " + Quote(Stamp(start)) + " WHERE TREATMENTID = " +
         QString::number(treatmentId));
    ExecUtf8(Statement({"UPDATE TREATMENTRESOURCES SET TREATTYPEID = ", typeId, ", RESDATA = ", SqlBlob(notes.Rtf),
                        ", RESCOMMENT = ", SqlText(remedyText), ", RESKEYWORDS = ", SqlText(dosage),
                        " WHERE TREATRESID = ", treatResId}));
    // Deleting and inserting again covers an added, changed or cleared remedy alike: for an empty
    // name the insert does nothing, and the old row is gone.
    Exec("DELETE FROM TREATMENTREMEDY WHERE TREATRESID = " + r);
    insertTreatmentRemedy(treatResId, typeId, remedyName, potencyType, potency);
    if (!notes.Plain.isEmpty()) {
        // A treatment saved without text has no search row, and an UPDATE would then change
        // nothing, so the row is looked for first.
        bool exists = false;
        Query("SELECT TreatResId FROM TREATMENTTEXTS WHERE TREATRESID = " + r,
              [&](TDISqlite3UniDirQuery&) { exists = true; });
        std::string plain = cp1250::fromUnicode(notes.Plain);
        if (!exists)
            InsertSearchText("TREATMENTTEXTS", treatResId, std::move(plain));
        else
            ExecUtf8(
                Statement({"UPDATE TREATMENTTEXTS SET TextData= ", SqlBlob(plain), " WHERE TREATRESID = ", treatResId}));
    } else {
        // With the text emptied, the old search row must go, or the treatment would still be found
        // by words it no longer holds.
        Exec("DELETE FROM TREATMENTTEXTS WHERE TREATRESID = " + r);
    }
    tr.Commit();
}

// Takes a resource id and finds the treatment through the detail row, so that lookup has to come
// before the detail row is deleted. The id goes through ToInt, so only a number reaches the SQL.
void TPatData::DeleteTreatment(const QString& treatResId) {
    const QString r = QString::number(ToInt(treatResId));
    TTransaction tr(*this);
    // Stays empty when no detail row names the resource. The two statements keyed by treatment id
    // are then skipped, since without a value they would be incomplete SQL, and only the
    // resource's own rows are deleted.
    QString t;
    Query("SELECT * FROM TREATMENTDETAIL WHERE TREATRESID = " + r, [&](TDISqlite3UniDirQuery& q) {
        if (t.isEmpty()) t = q.AsQString("TreatmentId");
    });
    if (!t.isEmpty()) Exec("DELETE FROM TREATMENTDETAIL WHERE TREATMENTID = " + t);
    Exec("DELETE FROM TREATMENTREMEDY WHERE TREATRESID = " + r);
    Exec("DELETE FROM TREATMENTTEXTS WHERE TREATRESID = " + r);
    Exec("DELETE FROM TREATMENTRESOURCES WHERE TREATRESID = " + r);
    if (!t.isEmpty()) Exec("DELETE FROM TREATMENTS WHERE TREATMENTID = " + t);
    tr.Commit();
}

// The ids are collected before anything is deleted, because DeleteTreatment changes the table
// being read. It also opens its own transaction inside this one, so TTransaction has to allow
// nesting.
void TPatData::DeleteStateTreatments(const QString& stateId) {
    TTransaction tr(*this);
    QStringList ids;
    Query("SELECT * FROM TREATMENTS WHERE STATEID = " + QString::number(ToInt(stateId)),
          [&](TDISqlite3UniDirQuery& q) { ids << q.AsQString("TreatmentId"); });
    // A treatment's two ids are equal, so the treatment id serves as its resource id.
    for (const QString& id : ids) DeleteTreatment(id);
    tr.Commit();
}

// Starting values for a new treatment: the first type, the remedies of that type and the current
// time. ShowTreatment begins from the same values and overwrites what it finds.
TTreatmentFields TPatData::ClearTreatmentFields() {
    TTreatmentFields f;
    f.Types.Items = LoadTreatmentTypes();
    // With no types at all, nothing is selected and the remedy list keeps its initial state.
    f.Types.Selected = f.Types.Items.isEmpty() ? -1 : 0;
    if (!f.Types.Items.isEmpty()) f.Remedies = FillRemedyCombo(GetTreatmentTypeId(f.Types.Items[0]));
    f.Start = TVexaServices::WallClockNow();
    return f;
}

// Fills the form in two steps: the resource with its type and date, then the remedy row. If the
// resource is not found, the values for a new treatment come back with Found still false, so
// callers must test it.
TTreatmentFields TPatData::ShowTreatment(int treatResId) {
    const QString id = QString::number(treatResId);
    TTreatmentFields f = ClearTreatmentFields();
    QString typeText, remedyText;
    Query(QStringLiteral("SELECT TreatmentTypes.TreatTypeText, Treatments.TreatmentStart, TreatmentResources.ResComment, "
                         "TreatmentResources.ResKeywords, TreatmentResources.ResData, TreatmentResources.TREATRESID") +
              QLatin1String(kTreatmentJoin) + " WHERE TreatmentResources.TreatResId = " + id,
          [&](TDISqlite3UniDirQuery& q) {
              // Only the first row counts, should the joins return more than one.
              if (f.Found) return;
              f.Found = true;
              typeText = q.AsQString(0);
              const QDateTime d = StampDate(q.AsUtf8(1));
              // An unreadable stored date leaves the current time from ClearTreatmentFields in
              // place.
              if (d.isValid()) f.Start = d;
              f.Dosage = q.AsQString(3);
              f.Rtf = q.AsBlob(4);
          });
    if (!f.Found) return f;
    const int typeIndex = indexIgnoringCase(f.Types.Items, typeText);
    // A type that is not in the list leaves the first one selected. The remedies are then loaded
    // again, because those from ClearTreatmentFields belong to the first type.
    if (typeIndex >= 0) f.Types.Selected = typeIndex;
    if (f.Types.Selected >= 0) f.Remedies = FillRemedyCombo(GetTreatmentTypeId(f.Types.Items[f.Types.Selected]));
    // Only a remedy row names the remedy: a treatment recorded without one shows none chosen, and a
    // save that chooses none keeps it so.
    f.Remedies.Selected = -1;
    Query("SELECT Remedies.RemedyName, TreatmentRemedy.PotencyType, TreatmentRemedy.Potency, TreatmentRemedy.TreatResId "
          "FROM Remedies INNER JOIN TreatmentRemedy ON (Remedies.RemedyId=TreatmentRemedy.RemedyID) WHERE "
          "TreatmentRemedy.TREATRESID = " +
              id,
          [&](TDISqlite3UniDirQuery& q) {
              // The position refers to the list just loaded for the selected type, so this query
              // must come after it. A remedy that is not in that list shows as none chosen.
              f.Remedies.Selected = indexIgnoringCase(f.Remedies.Items, q.AsQString(0));
              const QString pt = q.AsQString(1);
              // Case is ignored, so "lm" gives 3. A value outside the list, such as a single
              // space, gives -1, which max turns into 0, the entry without a type.
              f.PotencyTypeIndex = pt.isEmpty() ? 0 : std::max(0, indexIgnoringCase(PotencyTypes(), pt));
              f.Potency = q.AsQString(2);
          });
    return f;
}

// Gives -1 when there is no such treatment, a value that requireTreatment would read as any
// diagnosis.
int TPatData::GetStateIdOfTreatment(int treatmentId) {
    int id = -1;
    Query("SELECT STATEID FROM TREATMENTS WHERE TREATMENTID = " + QString::number(treatmentId),
          [&](TDISqlite3UniDirQuery& q) {
              if (id < 0) id = q.AsInteger(0);
          });
    return id;
}

// Builds the tree in three passes: diagnoses as top nodes in date order, the person's treatments
// collected in one query, then potencies added as each treatment is moved under its diagnosis.
// Selection is marked last, when the nodes are complete.
std::vector<THistoryNodeRec> TPatData::FillHistoryTree(int persId, int historyStateId, int historyTreatmentId) {
    std::vector<THistoryNodeRec> nodes;
    const QString unnamed = Msg(MsgId::PatUnnamed);
    Query("SELECT * FROM STATES WHERE PERSID = " + QString::number(persId) + " ORDER BY STATEDATE",
          [&](TDISqlite3UniDirQuery& q) {
              THistoryNodeRec n;
              n.StateId = q.AsInteger("StateId");
              n.DateText = q.AsQString("StateDate");
              n.FirstText = q.AsQString("StateComment");
              if (n.FirstText.isEmpty()) n.FirstText = unnamed;
              n.SecondText = q.AsQString("StateType");
              if (n.SecondText.isEmpty()) n.SecondText = unnamed;
              n.AwakeningText = q.AsQString("AwakeningState");
              n.EnergyText = q.AsQString("EnergyState");
              n.MindText = q.AsQString("MindState");
              n.EmotionsText = q.AsQString("EmotionsState");
              n.BodyText = q.AsQString("BodyState");
              // Changes are measured against the diagnosis before it in date order, so they depend
              // on the ORDER BY. Energy "4" followed by "7" gives 3. Text that is not a number
              // counts as 0, so "4" followed by an empty value gives -4. The first node has
              // nothing to compare with and keeps its initial values.
              if (!nodes.empty()) {
                  const THistoryNodeRec& p = nodes.back();
                  n.AwakeningChange = n.AwakeningText.toInt() - p.AwakeningText.toInt();
                  n.EnergyChange = n.EnergyText.toInt() - p.EnergyText.toInt();
                  n.MindChange = n.MindText.toInt() - p.MindText.toInt();
                  n.EmotionsChange = n.EmotionsText.toInt() - p.EmotionsText.toInt();
                  n.BodyChange = n.BodyText.toInt() - p.BodyText.toInt();
              }
              nodes.push_back(n);
          });
    // All the person's treatments in one pass: Treatments has no index on StateId, so a query per
    // diagnosis read the whole table again for each one.
    std::map<int, size_t> nodeOf;
    // Maps a diagnosis id to its position in nodes, which holds because no top node is added or
    // moved from here on.
    for (size_t i = 0; i < nodes.size(); ++i) nodeOf[nodes[i].StateId] = i;
    std::vector<std::pair<size_t, THistoryNodeRec>> found;
    Query(QStringLiteral("SELECT Treatments.TreatmentStart, TreatmentResources.ResComment, "
                         "TreatmentResources.ResKeywords, Treatments.TreatmentId, TreatmentResources.TreatRESID, "
                         "Treatments.StateId "
                         "FROM TreatmentResources INNER JOIN TreatmentDetail ON "
                         "(TreatmentResources.TreatResId=TreatmentDetail.TreatResId) INNER JOIN Treatments ON "
                         "(TreatmentDetail.TreatmentId=Treatments.TreatmentId) WHERE Treatments.STATEID IN "
                         "(SELECT StateId FROM States WHERE PersId = ") +
              QString::number(persId) + ")",
          [&](TDISqlite3UniDirQuery& q) {
              const auto at = nodeOf.find(q.AsInteger(5));
              // The two queries run separately, so a treatment may belong to a diagnosis the first
              // one did not return; it is left out.
              if (at == nodeOf.end()) return;
              THistoryNodeRec t;
              t.TreatmentId = q.AsInteger(3);
              t.TreatResId = q.AsInteger(4);
              t.DateText = q.AsQString(0);
              t.FirstText = q.AsQString(1);
              if (t.FirstText.isEmpty()) t.FirstText = Msg(MsgId::PatNoRemedy);
              t.SecondText = q.AsQString(2);
              if (t.SecondText.isEmpty()) t.SecondText = QStringLiteral("-");
              // Kept aside with the position of its diagnosis, so the potency queries run after
              // this one has ended.
              found.push_back({at->second, t});
          });
    for (auto& entry : found) {
        THistoryNodeRec& t = entry.second;
        const QString r = QString::number(t.TreatResId);
        // Here the potency follows the name after a space, as in "Arnica C30"; the grid puts it in
        // brackets instead.
        Query("SELECT PotencyType, Potency FROM TREATMENTREMEDY WHERE TREATRESID = " + r,
              [&t](TDISqlite3UniDirQuery& q) { t.FirstText += QLatin1Char(' ') + PotencyText(q.AsQString(0), q.AsQString(1)); });
        nodes[entry.first].Children.push_back(std::move(t));
    }
    // With neither id given, the first node is selected, which is the earliest diagnosis. A person
    // without diagnoses gets an empty tree.
    if (historyStateId == -1 && historyTreatmentId == -1) {
        if (!nodes.empty()) nodes.front().Selected = true;
    } else {
        for (THistoryNodeRec& n : nodes) {
            // If both ids are given, a diagnosis and a treatment can both be marked; ids that
            // match nothing leave the tree without a selection.
            if (historyStateId != -1 && n.StateId == historyStateId) n.Selected = true;
            for (THistoryNodeRec& t : n.Children)
                if (historyTreatmentId != -1 && t.TreatmentId == historyTreatmentId) t.Selected = true;
        }
    }
    return nodes;
}

// The diagnosis must belong to the given person. If it does not, or an id is empty, the result is
// false and both outputs keep their earlier contents.
bool TPatData::ShowHistoryState(const QString& persId, const QString& stateId, std::string& rtf,
                                std::vector<TObjectNodeRec>& objects) {
    if (persId.isEmpty() || stateId.isEmpty()) return false;
    bool found = false;
    Query("SELECT * FROM STATES WHERE PERSID = " + QString::number(ToInt(persId)) +
              " AND STATEID = " + QString::number(ToInt(stateId)),
          [&](TDISqlite3UniDirQuery&) { found = true; });
    if (!found) return false;
    // Cleared first, so text from the diagnosis shown before cannot remain if GetStateRtf writes
    // nothing.
    rtf.clear();
    GetStateRtf(stateId, rtf);
    objects = StateObjects(ToInt(stateId));
    return true;
}

// On false, rtf keeps what it held before, so callers should look at the result first.
bool TPatData::ShowHistoryTreatment(int treatResId, std::string& rtf) {
    bool found = false;
    Query(QStringLiteral("SELECT TreatmentTypes.TreatTypeText, Treatments.TreatmentStart, TreatmentResources.ResComment, "
                         "TreatmentResources.ResKeywords, TreatmentResources.ResData") +
              QLatin1String(kTreatmentJoin) + " where TreatmentResources.TreatResId = " + QString::number(treatResId),
          [&](TDISqlite3UniDirQuery& q) {
              if (found) return;
              found = true;
              rtf = q.AsBlob(4);
          });
    return found;
}

}  // namespace galv
