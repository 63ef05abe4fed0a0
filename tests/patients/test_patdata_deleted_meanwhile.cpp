// Two running programs on one patient file: one of them deletes a record while the other still
// shows it. A save into the deleted record (or into a record of a deleted owner) is refused and writes
// nothing, and the record that next takes the deleted one's id shows nothing of it.
#include <functional>

#include "ground/messages/messages.h"
#include "patdata_fixture.h"
#include "patients/core/exchange.h"
#include "storage/base/codepage.h"

using namespace galv;
using galvtest::PatFixture;

namespace {

QDateTime marchDay(int d) { return QDateTime(QDate(2025, 3, d), QTime(9, 0)); }

// Program A is the fixture's store, program B a second store on the same file. D'Angelo stays; Čierny,
// added last, holds the highest person, diagnosis, object and treatment ids, which B's next new
// records take once B has deleted his.
struct TwoPrograms : PatFixture {
    TPatData b;
    int keep = -1, keepState = -1, keepTreatment = -1;
    int gone = -1, goneState = -1, goneTreatment = -1;
    std::vector<TObjectNodeRec> goneObjects;

    TwoPrograms() {
        b.SetAppFolder(dir.path());
        b.Open(DbPath());
        std::vector<TObjectNodeRec> none;
        keep = data.InsertPerson(galvtest::SamplePerson(QStringLiteral("D'Angelo")));
        keepState = data.InsertState(keep, galvtest::SampleState(2), TRichText::FromRtf("{\\rtf1 D}"), none);
        keepTreatment = data.InsertTreatment(keepState, QStringLiteral("Homeopatikum"), TRichText::FromRtf("{\\rtf1 d}"),
                                             QStringLiteral("1x"), {}, {}, {}, marchDay(2));
        gone = data.InsertPerson(galvtest::SamplePerson(QString::fromUtf8("Čierny")));
        goneObjects = {Object("list.txt", "starý text", patformat::Text, 0)};
        goneState = data.InsertState(gone, galvtest::SampleState(3), TRichText::FromRtf("{\\rtf1 C}"), goneObjects);
        goneTreatment = data.InsertTreatment(goneState, QStringLiteral("Homeopatikum"), TRichText::FromRtf("{\\rtf1 c}"),
                                             QStringLiteral("2x"), QStringLiteral("30"), QStringLiteral("C"),
                                             QStringLiteral("Arnica"), marchDay(3));
    }

    TObjectNodeRec Object(const char* name, const std::string& bytes, int format, int mode) {
        TObjectNodeRec n;
        n.FileName = Write(QString::fromUtf8(name), bytes);
        n.FormatId = format;
        n.SaveMode = mode;
        n.Description = QString::fromUtf8(name);
        return n;
    }
    // A's edit of Čierny's diagnosis: a text, its stored object and two new ones (a stored text and a
    // picture copied into FILES).
    void EditGoneState() {
        std::vector<TObjectNodeRec> objects = goneObjects;
        objects.push_back(Object("novy.txt", "nový text", patformat::Text, 0));
        objects.push_back(Object("foto.jpg", "\xFF\xD8\xFF kopia", patformat::Jpeg, 1));
        data.UpdateState(goneState, galvtest::SampleState(4), TRichText::FromRtf("{\\rtf1 upraven\\'fd}"), objects, gone);
    }
    // A's edit of Čierny's treatment: notes, potency C200 and a remedy.
    void EditGoneTreatment() {
        data.UpdateTreatment(goneTreatment, goneTreatment, TRichText::FromRtf("{\\rtf1 pozn\\'e1mky}"),
                             QStringLiteral("3x"), QStringLiteral("200"), QStringLiteral("C"),
                             QStringLiteral("Arnica"), QStringLiteral("Homeopatikum"), marchDay(4), goneState, gone);
    }
    void DeleteGoneState(TPatData& store) {
        TPatData::TTransaction t(store);
        store.DeleteStateTreatments(QString::number(goneState));
        store.DeleteState(QString::number(gone), QString::number(goneState));
        t.Commit();
    }
    // A blob column of every row of a query, read back as text of the file's code page.
    QStringList Texts(const QString& sql) {
        QStringList out;
        data.Query(sql, [&](TDISqlite3UniDirQuery& q) { out << cp1250::toUnicode(q.AsBlob(0)); });
        return out;
    }
    // Rows whose owner is not stored, one text per row.
    QStringList Orphans() {
        QStringList out;
        const char* const queries[] = {
            "SELECT 'States ' || StateId FROM States WHERE PersId NOT IN (SELECT PersID FROM Person)",
            "SELECT 'StatesDetail ' || StateId FROM StatesDetail WHERE StateId NOT IN (SELECT StateId FROM States) "
            "OR StateResId NOT IN (SELECT StateResId FROM StateResources)",
            "SELECT 'StateResources ' || StateResId FROM StateResources WHERE StateResId NOT IN (SELECT StateResId FROM "
            "StatesDetail)",
            "SELECT 'StateTexts ' || StateResId FROM StateTexts WHERE StateResId NOT IN (SELECT StateResId FROM "
            "StateResources)",
            "SELECT 'Treatments ' || TreatmentId FROM Treatments WHERE StateId NOT IN (SELECT StateId FROM States)",
            "SELECT 'TreatmentDetail ' || TreatmentId FROM TreatmentDetail WHERE TreatmentId NOT IN (SELECT "
            "TreatmentId FROM Treatments) OR TreatResId NOT IN (SELECT TreatResId FROM TreatmentResources)",
            "SELECT 'TreatmentResources ' || TreatResId FROM TreatmentResources WHERE TreatResId NOT IN (SELECT "
            "TreatResId FROM TreatmentDetail)",
            "SELECT 'TreatmentRemedy ' || TreatResId FROM TreatmentRemedy WHERE TreatResId NOT IN (SELECT TreatResId "
            "FROM TreatmentResources)",
            "SELECT 'TreatmentTexts ' || TreatResId FROM TreatmentTexts WHERE TreatResId NOT IN (SELECT TreatResId "
            "FROM TreatmentResources)",
        };
        for (const char* q : queries) out << Column(QString::fromUtf8(q));
        return out;
    }
    // B's next new diagnosis takes the deleted one's id and shows its own text only, and no object.
    void NextDiagnosisShowsNothingInherited() {
        std::vector<TObjectNodeRec> none;
        const int s = b.InsertState(keep, galvtest::SampleState(5), TRichText::FromRtf("{\\rtf1 B vlastn\\'fd}"), none);
        EXPECT_EQ(s, goneState) << "the deleted diagnosis's id is given again";
        const TStateFields shown = b.ShowState(keep, QString::number(s), {});
        ASSERT_TRUE(shown.Found);
        EXPECT_TRUE(shown.Objects.empty());
        EXPECT_EQ(TRichText::FromRtf(shown.Rtf).Plain, QString::fromUtf8("B vlastný"));
        EXPECT_EQ(Column("SELECT COUNT(*) FROM StatesDetail WHERE StateId = " + QString::number(s)),
                  QStringList{QStringLiteral("1")}) << "its own text alone";
    }
    // B's next new treatment, with notes and without a remedy, takes the deleted one's id and shows the
    // type's text alone (no potency) and its own notes as its search text.
    void NextTreatmentShowsNothingInherited() {
        const int t = b.InsertTreatment(keepState, QStringLiteral("Homeopatikum"), TRichText::FromRtf("{\\rtf1 B pozn\\'e1mky}"),
                                        QStringLiteral("ráno"), {}, {}, {}, marchDay(5));
        EXPECT_EQ(t, goneTreatment) << "the deleted treatment's id is given again";
        const TPatGridContent g = b.FillTreatmentGrid(keepState);
        bool listed = false;
        for (const QStringList& row : g.Rows)
            if (row.value(1).toInt() == t) {
                listed = true;
                EXPECT_EQ(row.value(4), QStringLiteral("Homeopatikum"));
            }
        EXPECT_TRUE(listed);
        EXPECT_EQ(Texts("SELECT TextData FROM TreatmentTexts WHERE TreatResId = " + QString::number(t)),
                  QStringList{QString::fromUtf8("B poznámky")});
        EXPECT_EQ(b.ShowTreatment(t).Potency, QString());
    }
};

// The other program deletes a record (or its owner) that this one still shows; this one then saves
// into it. The save is refused with its message, writes no row and leaves no copy in FILES; the rows
// left all have their owners, and the next new record of the kind, which takes the deleted record's
// id, shows nothing of it.
TEST(PatDataDeletedMeanwhile, ASaveIntoADeletedRecordIsRefusedAndWritesNothing) {
    using Act = std::function<void(TwoPrograms&)>;
    const Act personDeleted = [](TwoPrograms& f) { f.b.DeletePerson(f.gone); };
    const Act stateDeleted = [](TwoPrograms& f) { f.DeleteGoneState(f.b); };
    const Act treatmentDeleted = [](TwoPrograms& f) { f.b.DeleteTreatment(QString::number(f.goneTreatment)); };
    // Deleted, and the id given to a new diagnosis (treatment) of the person who stays.
    const Act stateIdGivenAgain = [](TwoPrograms& f) {
        f.b.DeletePerson(f.gone);
        f.NextDiagnosisShowsNothingInherited();
    };
    const Act treatmentIdGivenAgain = [](TwoPrograms& f) {
        f.b.DeletePerson(f.gone);
        f.NextTreatmentShowsNothingInherited();
    };
    const Act nextPerson = [](TwoPrograms& f) {
        const int p = f.b.InsertPerson(galvtest::SamplePerson(QStringLiteral("Nový")));
        EXPECT_EQ(p, f.gone);
        EXPECT_EQ(f.b.ShowPerson(p).Person.Surname, QStringLiteral("Nový"));
        EXPECT_TRUE(f.b.FillStatesGrid(p).Rows.empty());
    };
    const Act nextState = [](TwoPrograms& f) { f.NextDiagnosisShowsNothingInherited(); };
    const Act nextTreatment = [](TwoPrograms& f) { f.NextTreatmentShowsNothingInherited(); };
    const Act none = [](TwoPrograms&) {};

    const Act editPerson = [](TwoPrograms& f) {
        galv::TPersonRec p = galvtest::SamplePerson(QString::fromUtf8("Čierny"));
        p.Name = QStringLiteral("Upravené");
        f.data.UpdatePerson(f.gone, p);
    };
    const Act editState = [](TwoPrograms& f) { f.EditGoneState(); };
    const Act newState = [](TwoPrograms& f) {
        std::vector<TObjectNodeRec> objects = {f.Object("foto.jpg", "\xFF\xD8\xFF kopia", patformat::Jpeg, 1)};
        f.data.InsertState(f.gone, galvtest::SampleState(6), TRichText::FromRtf("{\\rtf1 A nov\\'e1}"), objects);
    };
    const Act newTreatment = [](TwoPrograms& f) {
        f.data.InsertTreatment(f.goneState, QStringLiteral("Homeopatikum"), TRichText::FromRtf("{\\rtf1 A}"),
                               QStringLiteral("3x"), QStringLiteral("200"), QStringLiteral("C"),
                               QStringLiteral("Arnica"), marchDay(6), f.gone);
    };
    const Act editTreatment = [](TwoPrograms& f) { f.EditGoneTreatment(); };

    struct Case {
        const char* name;
        Act meanwhile, save, next;
    };
    const Case cases[] = {
        {"person edited, person deleted", personDeleted, editPerson, nextPerson},
        {"diagnosis edited, person deleted", personDeleted, editState, nextState},
        {"diagnosis edited, diagnosis deleted", stateDeleted, editState, nextState},
        {"diagnosis edited, its id given to another person's", stateIdGivenAgain, editState, none},
        {"new diagnosis, person deleted", personDeleted, newState, nextState},
        {"new treatment, person deleted", personDeleted, newTreatment, nextTreatment},
        {"new treatment, diagnosis deleted", stateDeleted, newTreatment, nextTreatment},
        {"new treatment, the diagnosis's id given to another person's", stateIdGivenAgain, newTreatment, none},
        {"treatment edited, person deleted", personDeleted, editTreatment, nextTreatment},
        {"treatment edited, diagnosis deleted", stateDeleted, editTreatment, nextTreatment},
        {"treatment edited, treatment deleted", treatmentDeleted, editTreatment, nextTreatment},
        {"treatment edited, its id given to another's", treatmentIdGivenAgain, editTreatment, none},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TwoPrograms f;
        c.meanwhile(f);
        const QStringList before = f.Snapshot();
        const QStringList files = f.FilesFolder();
        try {
            c.save(f);
            ADD_FAILURE() << "the save was not refused";
        } catch (const EPatRecordGone& e) {
            EXPECT_EQ(QString::fromUtf8(e.what()), Msg(MsgId::PatRecordGone));
        }
        EXPECT_EQ(f.Snapshot(), before) << "nothing written";
        EXPECT_EQ(f.FilesFolder(), files) << "no copy left in FILES";
        EXPECT_EQ(f.Orphans(), QStringList{});
        c.next(f);
        EXPECT_EQ(f.Orphans(), QStringList{});
    }
}

// Two saves of one record that both programs show, while it lives: both are stored, the later wins.
TEST(PatDataDeletedMeanwhile, TwoSavesOfALivingRecordBothStoreAndTheLaterWins) {
    TwoPrograms f;
    for (TPatData* store : {&f.data, &f.b}) {
        const QString who = store == &f.data ? QStringLiteral("A") : QStringLiteral("B");
        galv::TPersonRec p = galvtest::SamplePerson(QString::fromUtf8("Čierny"));
        p.Name = who;
        store->UpdatePerson(f.gone, p);
        TStateRec s = galvtest::SampleState(4);
        s.Comment = who;
        std::vector<TObjectNodeRec> objects = f.goneObjects;
        store->UpdateState(f.goneState, s, TRichText::FromRtf("{\\rtf1 " + who.toStdString() + "}"), objects, f.gone);
        store->UpdateTreatment(f.goneTreatment, f.goneTreatment, TRichText::FromRtf("{\\rtf1 x}"), who, {}, {}, {},
                               QStringLiteral("Homeopatikum"), marchDay(4), f.goneState, f.gone);
    }
    EXPECT_EQ(f.data.ShowPerson(f.gone).Person.Name, QStringLiteral("B"));
    const TStateFields s = f.data.ShowState(f.gone, QString::number(f.goneState), {});
    EXPECT_EQ(s.State.Comment, QStringLiteral("B"));
    EXPECT_EQ(TRichText::FromRtf(s.Rtf).Plain, QStringLiteral("B"));
    ASSERT_EQ(s.Objects.size(), 1u);
    EXPECT_EQ(f.data.ShowTreatment(f.goneTreatment).Dosage, QStringLiteral("B"));
    EXPECT_EQ(f.Orphans(), QStringList{});
}

// An object that the other program took off a living diagnosis, whose id then went to an object of
// another diagnosis: this program's later save of the first diagnosis, whose list still holds the
// object, leaves the other diagnosis's object as it is.
TEST(PatDataDeletedMeanwhile, ASaveLeavesAnObjectThatTookTheIdOfOneRemovedMeanwhile) {
    TwoPrograms f;
    const int removed = f.goneObjects.at(0).StateResId;
    std::vector<TObjectNodeRec> none;
    f.b.UpdateState(f.goneState, galvtest::SampleState(3), TRichText::FromRtf("{\\rtf1 C}"), none, f.gone);
    std::vector<TObjectNodeRec> other = {f.Object("cudzi.txt", "cudzí", patformat::Text, 0)};
    other[0].Comment = QStringLiteral("cudzí komentár");
    f.b.UpdateState(f.keepState, galvtest::SampleState(2), TRichText::FromRtf("{\\rtf1 D}"), other, f.keep);
    ASSERT_EQ(other[0].StateResId, removed) << "the removed object's id is given again";
    std::vector<TObjectNodeRec> stale = f.goneObjects;
    stale[0].Comment = QStringLiteral("z A");
    f.data.UpdateState(f.goneState, galvtest::SampleState(3), TRichText::FromRtf("{\\rtf1 C}"), stale, f.gone);
    const TStateFields keep = f.data.ShowState(f.keep, QString::number(f.keepState), {});
    ASSERT_EQ(keep.Objects.size(), 1u);
    EXPECT_EQ(keep.Objects[0].Comment, QStringLiteral("cudzí komentár"));
    EXPECT_EQ(keep.Objects[0].Description, QStringLiteral("cudzi.txt"));
}

// A file that an older program left with the rows of a deleted diagnosis and treatment still keyed by
// their ids (its save landed in them after another program deleted them): the next new diagnosis,
// object and treatment, which take those ids, do not take the rows over, and notes store.
TEST(PatDataDeletedMeanwhile, RowsLeftUnderAFreeIdAreNotTakenOver) {
    TwoPrograms f;
    f.b.DeletePerson(f.gone);
    const QString state = QString::number(f.goneState), treatment = QString::number(f.goneTreatment);
    const int arnica = f.data.GetRemedyId(0, QStringLiteral("Arnica"));
    const int res = f.data.NewStateResId();
    // What the older program wrote: an object and its search text under the diagnosis's id, a search
    // text under the next object id, and the remedy and notes of the treatment under its id.
    for (const QString& sql : {"INSERT INTO STATERESOURCES VALUES (" + QString::number(res + 5) + ", 1, 0, X'41', '', 'stary')",
                               "INSERT INTO STATESDETAIL VALUES (" + state + ", " + QString::number(res + 5) + ")",
                               "INSERT INTO STATETEXTS VALUES (" + QString::number(res + 6) + ", X'41')",
                               "INSERT INTO TREATMENTREMEDY VALUES (" + treatment + ", " + QString::number(arnica) + ", 'C', '200')",
                               "INSERT INTO TREATMENTTEXTS VALUES (" + treatment + ", X'41')"})
        f.data.Exec(sql);
    // The next object id is res + 6: the new diagnosis's own text takes it.
    f.NextDiagnosisShowsNothingInherited();
    EXPECT_EQ(f.Texts("SELECT TextData FROM StateTexts WHERE StateResId = " + QString::number(res + 6)),
              QStringList{QString::fromUtf8("B vlastný")});
    f.NextTreatmentShowsNothingInherited();
}

// An imported diagnosis takes the next free ids as a saved one does, and leaves such rows behind too.
TEST(PatDataDeletedMeanwhile, AnImportedDiagnosisTakesOverNoRowsLeftUnderItsId) {
    TwoPrograms f;
    const QString file = TPatExchange(f.data).ExportPatients({f.keep}, true, false, {}, f.Path(QStringLiteral("k.pms")));
    ASSERT_FALSE(file.isEmpty());
    f.b.DeletePerson(f.gone);
    const QString state = QString::number(f.goneState);
    const int res = f.data.NewStateResId();
    for (const QString& sql : {"INSERT INTO STATERESOURCES VALUES (" + QString::number(res + 5) + ", 1, 0, X'41', '', 'stary')",
                               "INSERT INTO STATESDETAIL VALUES (" + state + ", " + QString::number(res + 5) + ")",
                               "INSERT INTO STATETEXTS VALUES (" + QString::number(res + 6) + ", X'41')"})
        f.data.Exec(sql);
    const QStringList own = f.Column("SELECT COUNT(*) FROM StatesDetail WHERE StateId = " + QString::number(f.keepState));
    const TPatExchange::TImportResult r = TPatExchange(f.b).ImportPatients(file, TPatExchange::TDuplicate::Add, true);
    ASSERT_TRUE(r.Ok);
    EXPECT_EQ(f.Column("SELECT COUNT(*) FROM States WHERE StateId = " + state), QStringList{QStringLiteral("1")})
        << "the imported diagnosis takes the deleted one's id";
    EXPECT_EQ(f.Column("SELECT COUNT(*) FROM StatesDetail WHERE StateId = " + state), own) << "its own rows alone";
    EXPECT_FALSE(f.Texts("SELECT TextData FROM StateTexts WHERE StateResId = " + QString::number(res + 6))
                     .contains(QStringLiteral("A")))
        << "no search text of an older object";
}

}  // namespace
