// Treatments, the history tree and the lookup lists.
#include "ground/messages/messages.h"
#include "patdata_fixture.h"

using namespace galv;
using galvtest::PatFixture;

namespace {
// Treatments start in February 2025 at 9:00, while the sample states lie in January, so every
// treatment is later than the states. d must be a valid day of February.
QDateTime day(int d) { return QDateTime(QDate(2025, 2, d), QTime(9, 0)); }
}  // namespace

TEST(PatDataTreatments, PotencyShowsInTheGridAndTheHistory) {
    PatFixture f;
    const int p = f.data.InsertPerson(galvtest::SamplePerson());
    std::vector<TObjectNodeRec> none;
    const int s = f.data.InsertState(p, galvtest::SampleState(1), TRichText{}, none);
    struct Case {
        const char *potencyType, *potency, *remedy, *grid, *history;
    };
    // The grid puts potency type and potency in brackets, the history appends them after a space:
    // LM and 6 give "Arnica (LM6)" and "Arnica LM6". A type of one blank counts as none. With
    // neither, the grid drops the brackets but the history keeps its separating space, hence "Nux
    // vomica " at the end.
    const Case cases[] = {
        {"LM", "6", "Arnica", "Arnica (LM6)", "Arnica LM6"},
        {"", "30", "Arnica", "Arnica (30)", "Arnica 30"},
        {" ", "200", "Belladonna", "Belladonna (200)", "Belladonna 200"},
        {"C", "30", "Unknown", "Unknown", "Unknown"},  // not a name of the type: no potency kept
        {"C", "", "", "Homeopatikum", "Homeopatikum"},   // no remedy: the type's text
        {"", "", "Nux vomica", "Nux vomica", "Nux vomica "},
    };
    // All cases share one state and one start time, and the checks below rely on grid and history
    // returning them in the order they were entered.
    for (const Case& c : cases)
        f.data.InsertTreatment(s, QStringLiteral("Homeopatikum"), TRichText{}, QStringLiteral("ráno"),
                               QString::fromUtf8(c.potency), QString::fromUtf8(c.potencyType),
                               QString::fromUtf8(c.remedy), day(2));
    const TPatGridContent g = f.data.FillTreatmentGrid(s);
    EXPECT_EQ(g.Headers.join('|'), QStringLiteral("ID|RESID|Začiatok liečby|Typ lieku|Názov lieku|Dávkovanie"));
    EXPECT_EQ(g.HiddenColumns, (std::vector<int>{0, 1}));
    // The sizes are asserted, not just expected, because the loop indexes both results by case
    // number.
    ASSERT_EQ(g.Rows.size(), std::size(cases));
    const auto history = f.data.FillHistoryTree(p);
    ASSERT_EQ(history.size(), 1u);
    ASSERT_EQ(history[0].Children.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(g.Rows[i][4], QString::fromUtf8(cases[i].grid)) << i;
        EXPECT_EQ(g.Rows[i][0], g.Rows[i][1]) << "a treatment's two ids are equal";
        EXPECT_EQ(history[0].Children[i].FirstText, QString::fromUtf8(cases[i].history)) << i;
        EXPECT_EQ(history[0].Children[i].SecondText, QStringLiteral("ráno"));
    }
    const TTreatmentFields shown = f.data.ShowTreatment(g.Rows[0][1].toInt());
    ASSERT_TRUE(shown.Found);
    // Selected is an index into Items. QStringList::value gives an empty string for an index out
    // of range, so a missing selection fails the comparison instead of stopping the run.
    EXPECT_EQ(shown.Types.Items.value(shown.Types.Selected), QStringLiteral("Homeopatikum"));
    EXPECT_EQ(shown.Remedies.Items.value(shown.Remedies.Selected), QStringLiteral("Arnica"));
    EXPECT_EQ(TPatData::PotencyTypes().value(shown.PotencyTypeIndex), QStringLiteral("LM"));
    EXPECT_EQ(shown.Potency, QStringLiteral("6"));
    EXPECT_EQ(shown.Start, day(2));
}

TEST(PatDataTreatments, NotesTextsFollowTheirTreatmentOnly) {
    PatFixture f;
    const int p = f.data.InsertPerson(galvtest::SamplePerson());
    std::vector<TObjectNodeRec> none;
    const int s = f.data.InsertState(p, galvtest::SampleState(1), TRichText{}, none);
    // In RTF, \'e1 stands for the byte E1, which is á in code page 1250, so each text holds one
    // character that is not ASCII.
    const int a = f.data.InsertTreatment(s, QStringLiteral("Homeopatikum"), TRichText::FromRtf("{\\rtf1 prv\\'e1}"), {}, {},
                                         {}, {}, day(1));
    const int b = f.data.InsertTreatment(s, QStringLiteral("Homeopatikum"), TRichText::FromRtf("{\\rtf1 druh\\'e1}"), {}, {},
                                         {}, {}, day(2));
    // The search keeps plain texts as code page 1250 bytes.
    const auto texts = [&] {
        // Each row becomes its resource id, a colon and the stored bytes, as in "0:prv\xE1".
        // AsBlob hands over the bytes without decoding, and sorting by the first column keeps the
        // comparison stable.
        std::vector<std::string> out;
        f.data.Query(QStringLiteral("SELECT TreatResId, TextData FROM TreatmentTexts ORDER BY 1"),
                     [&](TDISqlite3UniDirQuery& q) { out.push_back(q.AsUtf8(0) + ":" + q.AsBlob(1)); });
        return out;
    };
    EXPECT_EQ(texts(), (std::vector<std::string>{"0:prv\xE1", "1:druh\xE1"}));
    // UpdateTreatment takes the treatment's two ids first, which are equal here, and the type name
    // near the end, just before the start date; InsertTreatment has the type second. The other
    // treatment's text must stay as it was.
    f.data.UpdateTreatment(a, a, TRichText::FromRtf("{\\rtf1 zmenen\\'e1}"), {}, {}, {}, {}, QStringLiteral("Homeopatikum"), day(1));
    EXPECT_EQ(texts(), (std::vector<std::string>{"0:zmenen\xE1", "1:druh\xE1"}));
    // Emptying the notes drops their row; notes typed again bring it back.
    f.data.UpdateTreatment(b, b, TRichText::FromRtf("{\\rtf1 \\pard\\par}"), {}, {}, {}, {}, QStringLiteral("Homeopatikum"), day(2));
    EXPECT_EQ(texts().size(), 1);
    f.data.UpdateTreatment(b, b, TRichText::FromRtf("{\\rtf1 znova}"), {}, {}, {}, {}, QStringLiteral("Homeopatikum"), day(2));
    EXPECT_EQ(texts().size(), 2);

    f.data.DeleteTreatment(QString::number(a));
    EXPECT_EQ(f.Column(QStringLiteral("SELECT TreatmentId FROM Treatments")), QStringList{QString::number(b)});
    // The owning state is found for the treatment that remains, while a deleted id gives -1. State
    // ids can be 0, so 0 could not mean "not found".
    EXPECT_EQ(f.data.GetStateIdOfTreatment(b), s);
    EXPECT_EQ(f.data.GetStateIdOfTreatment(a), -1);
}

TEST(PatDataTreatments, HistoryShowsScaleChangesInDateOrder) {
    PatFixture f;
    const int p = f.data.InsertPerson(galvtest::SamplePerson());
    // A person without states gives an empty tree, not a placeholder node.
    EXPECT_TRUE(f.data.FillHistoryTree(p).empty());
    std::vector<TObjectNodeRec> none;
    // Entered out of order; the history sorts by date.
    const int s55 = f.data.InsertState(p, galvtest::SampleState(10, 55), TRichText{}, none);
    const int s40 = f.data.InsertState(p, galvtest::SampleState(3, 40), TRichText{}, none);
    // Empty comment and type in the last state bring out the replacement texts checked below.
    TStateRec last = galvtest::SampleState(20, 50);
    last.Comment.clear();
    last.Type.clear();
    const int s50 = f.data.InsertState(p, last, TRichText{}, none);
    // The treatment starts after all three states, yet it belongs under s55, because nesting
    // follows the state it was entered for and not the date.
    const int t = f.data.InsertTreatment(s55, QStringLiteral("Homeopatikum"), TRichText{}, {}, {}, {}, {}, day(1));

    auto nodes = f.data.FillHistoryTree(p);
    ASSERT_EQ(nodes.size(), 3u);
    EXPECT_EQ((std::vector<int>{nodes[0].StateId, nodes[1].StateId, nodes[2].StateId}), (std::vector<int>{s40, s55, s50}));
    // Each change is taken against the state before it in date order: the first has none and gives
    // 0, then 55 - 40 = 15 and 50 - 55 = -5. In order of entry the numbers would differ.
    EXPECT_EQ((std::vector<int>{nodes[0].MindChange, nodes[1].MindChange, nodes[2].MindChange}), (std::vector<int>{0, 15, -5}));
    EXPECT_EQ(nodes[1].MindText, QStringLiteral("55"));
    EXPECT_EQ(nodes[2].FirstText, Msg(MsgId::PatUnnamed));
    EXPECT_EQ(nodes[2].SecondText, Msg(MsgId::PatUnnamed));
    EXPECT_EQ(nodes[0].DateText, QStringLiteral("2025-01-03 10:00:00"));
    // When no id is passed, the first node is the selected one.
    EXPECT_TRUE(nodes[0].Selected);
    ASSERT_EQ(nodes[1].Children.size(), 1u);
    EXPECT_EQ(nodes[1].Children[0].TreatmentId, t);
    // A treatment without dosage shows a dash, unlike a state, whose missing texts become the
    // "unnamed" message.
    EXPECT_EQ(nodes[1].Children[0].SecondText, QStringLiteral("-"));
    // A child node carries a treatment id and -1 as its state id, so the two kinds of node can be
    // told apart.
    EXPECT_EQ(nodes[1].Children[0].StateId, -1);

    // With -1 for the state and a treatment id after it, the selection moves to the child and the
    // first node loses it.
    nodes = f.data.FillHistoryTree(p, -1, t);
    EXPECT_FALSE(nodes[0].Selected);
    EXPECT_TRUE(nodes[1].Children[0].Selected);

    // A stamp that does not parse gives an empty date cell, not a failed grid.
    f.data.Exec("UPDATE States SET StateDate = 'bad' WHERE StateId = " + QString::number(s40));
    const TPatGridContent g = f.data.FillStatesGrid(p);
    ASSERT_EQ(g.Rows.size(), 3u);
    EXPECT_EQ(g.Rows[2][0], QString::number(s40)) << "'bad' sorts after the dates";
    EXPECT_EQ(g.Rows[2][1], QString());
    EXPECT_FALSE(g.Rows[0][1].isEmpty());
}

TEST(PatDataTreatments, LookupLists) {
    PatFixture f;
    const TListContent types = f.data.FillTreatmentTypeCombo();
    // The types aren't sorted by name, or Fytoterapia would come first.
    EXPECT_EQ(types.Items, (QStringList{"Homeopatikum", "Fytoterapia"}));
    EXPECT_EQ(types.Selected, 1) << "the second type is selected";
    EXPECT_EQ(f.data.FillRemedyCombo(0).Items, (QStringList{"Arnica", "Belladonna", "Nux vomica"}));
    EXPECT_EQ(f.data.FillRemedyCombo(0).Selected, 0);
    // A type without remedies has nothing to select, so the index is -1 instead of 0.
    EXPECT_EQ(f.data.FillRemedyCombo(7).Selected, -1);
    EXPECT_TRUE(f.data.RemedyNameExists(QStringLiteral("Arnica"), 1));
    EXPECT_FALSE(f.data.RemedyNameExists(QStringLiteral("arnica"), 1)) << "exact comparison";
    EXPECT_EQ(f.data.TreatmentTypeExists(QStringLiteral("Fytoterapia")), 1);
    EXPECT_EQ(f.data.TreatmentTypeExists(QStringLiteral("nič")), -1);
    // An unknown type name gives 0, which is also the id of a real type, so only
    // TreatmentTypeExists with its -1 can tell that a name is missing. GetRemedyId does return -1
    // for an unknown name.
    EXPECT_EQ(f.data.GetTreatmentTypeId(QStringLiteral("nič")), 0);
    EXPECT_EQ(f.data.GetRemedyId(0, QStringLiteral("nič")), -1);
    EXPECT_EQ(f.data.GetRemedyName(99), QString());

    f.data.UpdateTreatmentType(1, QStringLiteral("TreatTypeText"));
    EXPECT_EQ(f.data.GetTreatmentTypeText(1), QStringLiteral("TreatTypeText"));
    // The quotes inside the name must come back unchanged, so the name has to reach the database
    // as a value and not as part of the statement.
    f.data.UpdateRemedy(0, QStringLiteral("Arnica 'montana'"));
    EXPECT_EQ(f.data.GetRemedyName(0), QStringLiteral("Arnica 'montana'"));
    const TPatGridContent rg = f.data.FillRemedyGrid(0, 300);
    EXPECT_EQ(rg.Headers, (QStringList{"ID", "Názov lieku"}));
    EXPECT_EQ(rg.Widths, (std::vector<int>{40, 255}));
    EXPECT_EQ(rg.Rows.size(), 3u);
    // Deleting a type leaves its names, which no list shows then.
    f.data.DeleteTreatmentType(QStringLiteral("0"));
    EXPECT_EQ(f.data.LoadTreatmentTypes(), QStringList{"TreatTypeText"});
    EXPECT_EQ(f.data.LoadRemediesOfType(0).size(), 3);
    EXPECT_EQ(f.data.FillTreatmentTypeCombo().Selected, -1) << "a single type: none selected";
    // Removing remedy 0 takes one name from the list of three and leaves the others of the type.
    f.data.DeleteRemedy(0);
    EXPECT_EQ(f.data.LoadRemediesOfType(0).size(), 2);
}

TEST(PatDataTreatments, AFailedUpdateLeavesTheTreatmentAsItWas) {
    PatFixture f;
    const int p = f.data.InsertPerson(galvtest::SamplePerson());
    std::vector<TObjectNodeRec> none;
    const int s = f.data.InsertState(p, galvtest::SampleState(1), TRichText{}, none);
    const int t = f.data.InsertTreatment(s, QStringLiteral("Homeopatikum"), TRichText::FromRtf("{\\rtf1 pred}"),
                                         QStringLiteral("1x"), QStringLiteral("30"), QStringLiteral("C"),
                                         QStringLiteral("Arnica"), day(1));
    // The snapshot is taken after the last successful write, so any trace of the two failed calls
    // below shows up as a difference.
    const QStringList before = f.Snapshot();
    // The exception comes when the new remedy row is about to be inserted, after the old one has
    // been deleted, so the update has to be undone as a whole.
    f.data.BeforeStatement = [](const std::string& sql) {
        if (sql.rfind("INSERT INTO TREATMENTREMEDY", 0) == 0) throw std::runtime_error("disk full");
    };
    // Every value differs from the stored one, from notes and dosage to remedy and date, so a
    // change that slipped through would be visible in the snapshot.
    EXPECT_ANY_THROW(f.data.UpdateTreatment(t, t, TRichText::FromRtf("{\\rtf1 po}"), QStringLiteral("2x"),
                                            QStringLiteral("6"), QStringLiteral("LM"), QStringLiteral("Belladonna"),
                                            QStringLiteral("Homeopatikum"), day(2)));
    EXPECT_EQ(f.Snapshot(), before) << "the remedy row deleted before the failure is back";
    // This prefix fits the Treatments table alone: TREATMENTREMEDY, TREATMENTDETAIL and the others
    // part from it at the letter after TREATMENT, so their deletes still run. Assigning the hook
    // also replaces the one for the update.
    f.data.BeforeStatement = [](const std::string& sql) {
        if (sql.rfind("DELETE FROM TREATMENTS", 0) == 0) throw std::runtime_error("disk full");
    };
    EXPECT_ANY_THROW(f.data.DeleteTreatment(QString::number(t)));
    EXPECT_EQ(f.Snapshot(), before);
}
