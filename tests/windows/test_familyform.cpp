// The families window over the demo base database: the tree with the remedies of each family, the
// answers it gives the family analysis, finding a remedy with the history of the find box, family
// filter rubrics on the current desktop, drags and commands.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTest>
#include <QTreeView>

#include "gui_keys.h"
#include "storage/base/codepage.h"
#include "windows/demo_workspace.h"
#include "windows/qt_testapp.h"
#include "workspace/desktop/rubricclipboard.h"
#include "workspace/evaluation/evaluation.h"
#include "workspace/windows/familyform.h"
#include "toolkit/prompt.h"

using namespace galv;
using galvtest::App;
using galvtest::Demo;
using galvtest::Drain;

namespace {

// Runs the families window against the shared demo database, with a new case and its desktops for
// each test. SetUp binds the form to the workspace and to a callback that supplies the desktops,
// builds the family tree and shows the window; the tests then work through two models, the family
// tree and the list of remedies of the focused family. Focus and selection are separate inputs
// here: GotoFamily and FindRemedy move the focus, while filters and drags are made from the
// selected rows. Messages go to a scripted prompt whose history the tests read.
struct FamilyFixture : ::testing::Test {
    QApplication& app = App();
    TScriptedPrompt prompt;
    TPromptScope scope{&prompt};
    std::unique_ptr<galvtest::TDemoCase> c;
    TFamilyForm form;

    // A failed ASSERT here keeps the test body from running, so tests may take an open database
    // and a built tree for granted.
    void SetUp() override {
        ASSERT_TRUE(Demo().Opened);
        c = std::make_unique<galvtest::TDemoCase>();
        // The callback reaches into c when it is called, so the case is created first. As form is
        // declared after c, it is also destroyed before it, and the callback cannot meet a deleted
        // case.
        form.Bind(Demo().Ws, [this] { return &c->Desktops; });
        ASSERT_TRUE(form.BuildFamilies());
        form.show();
        Drain();
    }
    // Lets events still waiting in the queue run while the form and the case are alive, before the
    // members are destroyed.
    void TearDown() override { Drain(); }

    QAbstractItemModel* families() const { return form.FamiliesTree->model(); }
    QAbstractItemModel* remedies() const { return form.RemedyTree->model(); }
    // The tree row of a family: top level, or under a top-level row.
    QModelIndex FamilyIndex(const QString& name) const {
        // Looks at two levels only and returns the column 0 index of the first match. An unknown
        // name gives an invalid index; callers needing the remedies column move on with
        // siblingAtColumn(1).
        QAbstractItemModel* m = families();
        for (int r = 0; r < m->rowCount(); ++r) {
            const QModelIndex top = m->index(r, 0);
            if (top.data().toString() == name) return top;
            for (int k = 0; k < m->rowCount(top); ++k)
                if (m->index(k, 0, top).data().toString() == name) return m->index(k, 0, top);
        }
        return {};
    }
    void Select(const std::vector<QString>& names) {
        // The old selection is dropped first, then rows are added one by one. Selecting through
        // the model leaves the current row where it is, so the focused family is not changed by
        // this.
        form.FamiliesTree->clearSelection();
        for (const QString& n : names)
            form.FamiliesTree->selectionModel()->select(FamilyIndex(n),
                                                        QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    // Names come back in the order displayed, without sorting, so a caller can check the order the
    // form itself produced.
    std::vector<QString> RemedyListNames() const {
        std::vector<QString> out;
        for (int r = 0; r < remedies()->rowCount(); ++r) out.push_back(remedies()->index(r, 0).data().toString());
        return out;
    }
    static int32_t Id(const char* abbrev) { return Demo().RemId(QString::fromUtf8(abbrev)); }
};

TEST_F(FamilyFixture, TheTreeHoldsTheFamiliesWithTheirRemedies) {
    QAbstractItemModel* m = families();
    ASSERT_EQ(m->rowCount(), 3);
    EXPECT_EQ(m->index(0, 0).data().toString(), QString::fromUtf8("Rastlinná ríša"));
    EXPECT_EQ(m->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Skupina"));
    EXPECT_EQ(m->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Lieky"));
    EXPECT_EQ(m->rowCount(m->index(0, 0)), 6);
    const QModelIndex solanaceae = FamilyIndex(QStringLiteral("Solanaceae"));
    ASSERT_TRUE(solanaceae.isValid());
    // The second column joins the abbreviations of the family's remedies. The four listed here are
    // the same four that GetFamilyInfo counts for family 3 below.
    EXPECT_EQ(solanaceae.siblingAtColumn(1).data().toString(), QStringLiteral("Bell., Dulc., Hyos., Stram."));
    EXPECT_TRUE(solanaceae.siblingAtColumn(1).data(Qt::FontRole).value<QFont>().bold());
    // An inner family holds its leaves' remedies; one with remedies of its own keeps them too.
    const QString plants = m->index(0, 1).data().toString();
    for (const char* a : {"Acon.", "Bell.", "Nux-v.", "Arn.", "Verat."}) EXPECT_TRUE(plants.contains(QString::fromUtf8(a))) << a;
    const QString animals = FamilyIndex(QString::fromUtf8("Živočíšna ríša")).siblingAtColumn(1).data().toString();
    EXPECT_TRUE(animals.contains(QStringLiteral("Lach.")));
    EXPECT_TRUE(animals.contains(QStringLiteral("Sep.")));

    // The family analysis sees the families under family 1 only, never family 1 itself.
    std::vector<int32_t> ids;
    form.GetFamiliesOfRemedy(Id("Bell."), ids);
    EXPECT_EQ(ids, std::vector<int32_t>{3});
    // The vector still holds 3 from the call before, so finding it empty shows that the call
    // replaces old contents and does not append to them.
    form.GetFamiliesOfRemedy(Id("Lach."), ids);
    EXPECT_TRUE(ids.empty());
    form.GetFamiliesOfRemedy(99999, ids);
    EXPECT_TRUE(ids.empty());
    std::string name;
    int32_t count = 0;
    form.GetFamilyInfo(3, name, count);
    EXPECT_EQ(name, "Solanaceae");
    EXPECT_EQ(count, 4);
    EXPECT_THROW(form.GetFamilyInfo(999, name, count), EEvaluation);

    // Going to a family shows its remedies by full name, polychrests in bold.
    form.GotoFamily(3);
    EXPECT_EQ(form.FocusedFamily(), 3);
    const std::vector<QString> names = RemedyListNames();
    ASSERT_EQ(names.size(), 4u);
    // The comparison is QString's own, by character code, without regard to the language's
    // alphabet.
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
    EXPECT_EQ(names[0], QStringLiteral("Belladonna"));
    EXPECT_TRUE(remedies()->index(0, 0).data(Qt::FontRole).value<QFont>().bold());
    // An unknown number throws and must leave the focus on family 3, as the next line checks.
    EXPECT_THROW(form.GotoFamily(999), EEvaluation);
    EXPECT_EQ(form.FocusedFamily(), 3);
}

TEST_F(FamilyFixture, FindingARemedyAndTheHistoryOfTheBox) {
    QComboBox* box = form.SearchRemedyCombo;
    box->setEditText(QStringLiteral("hyos"));
    // With false the search starts afresh, and with true it goes on to a further family. Case is
    // ignored: "hyos" finds the remedy abbreviated Hyos.
    EXPECT_TRUE(form.FindRemedy(false));
    EXPECT_EQ(form.FocusedFamily(), 3);
    EXPECT_TRUE(FamilyIndex(QStringLiteral("Solanaceae")).parent().isValid());
    // The family sits below a top-level row, so the search has to open its parent for the hit to
    // be seen.
    EXPECT_TRUE(form.FamiliesTree->isExpanded(FamilyIndex(QStringLiteral("Solanaceae")).parent()));
    // No further family holds it: the message, and the focus stays.
    EXPECT_FALSE(form.FindRemedy(true));
    ASSERT_EQ(prompt.History().size(), 1u);
    EXPECT_EQ(prompt.History()[0].text, QStringLiteral("Zadaný liek sa nepodarilo nájsť."));
    EXPECT_EQ(form.FocusedFamily(), 3);

    // Enter in the box searches; "Nux" is a prefix, so "Nux vomica" of Loganiaceae.
    galvtest::ClickInto(box);
    // Ctrl+A selects the text left from the last search, so that typing replaces it instead of
    // adding to it.
    galvtest::KeyClick(box, Qt::Key_A, Qt::ControlModifier);
    galvtest::TypeKeys(box, QStringLiteral("Nux"));
    galvtest::KeyClick(box, Qt::Key_Return);
    EXPECT_EQ(form.FocusedFamily(), 5);
    ASSERT_GE(box->count(), 2);
    // The history runs from newest to oldest, with the text as it was typed and not the name of
    // the remedy found.
    EXPECT_EQ(box->itemText(0), QStringLiteral("Nux"));
    EXPECT_EQ(box->itemText(1), QStringLiteral("hyos"));

    // An entry searched again moves to the top; the box keeps ten.
    box->setEditText(QStringLiteral("  hyos "));
    form.FindRemedy(false);
    EXPECT_EQ(box->itemText(0), QStringLiteral("hyos"));
    EXPECT_EQ(box->findText(QStringLiteral("hyos")), 0);
    // The blanks are trimmed before the entry is compared, so it is recognised as the old one and
    // moved, and the count stays at two.
    EXPECT_EQ(box->count(), 2);
    // Searches that find nothing are remembered too. Twelve new entries on top of the two old ones
    // would make fourteen, so the oldest four fall out and zzz11 stands first.
    for (int i = 0; i < 12; ++i) {
        box->setEditText(QStringLiteral("zzz%1").arg(i));
        form.FindRemedy(false);
    }
    EXPECT_EQ(box->count(), 10);
    EXPECT_EQ(box->itemText(0), QStringLiteral("zzz11"));
    EXPECT_EQ(form.FocusedFamily(), 3);  // nothing found moves nothing
}

TEST_F(FamilyFixture, FamilyFiltersGoOntoTheCurrentDesktop) {
    TDesktop& d = c->Current();
    EXPECT_FALSE(form.AddFamilyFilter(true));  // nothing selected
    EXPECT_TRUE(d.Rubrics.empty());

    Select({QStringLiteral("Loganiaceae"), QStringLiteral("Solanaceae")});
    form.FilterButton->click();
    ASSERT_EQ(d.Rubrics.size(), 1u);
    const TDesktopNodeRec& pos = d.Rubrics[0]->Data;
    EXPECT_EQ(pos.SymName, "Solanaceae");  // the first in the tree
    EXPECT_TRUE(pos.SymFilter);
    EXPECT_FALSE(pos.SymNegFilter);
    EXPECT_EQ(pos.Weight, 0);
    // Four remedies of Solanaceae and three of Loganiaceae; the two families share none, so the
    // numbers simply add up.
    EXPECT_EQ(d.Rubrics[0]->Children.size(), 7u);

    // Overlapping families: every remedy once, so the filter does not drop it.
    Select({QString::fromUtf8("Rastlinná ríša"), QStringLiteral("Solanaceae")});
    form.NegativeButton->click();
    ASSERT_EQ(d.Rubrics.size(), 2u);
    // The negative filter is found by its flag, so the check does not depend on whether a new
    // rubric goes before or after the existing one.
    TDesktopNode* neg = d.Rubrics[0]->Data.SymNegFilter ? d.Rubrics[0].get() : d.Rubrics[1].get();
    EXPECT_TRUE(neg->Data.SymNegFilter);
    // Names in desktop nodes are stored in code page 1250, so the accented name has to be
    // converted before comparing. A plain ASCII name such as Solanaceae needs no conversion.
    EXPECT_EQ(neg->Data.SymName, cp1250::fromUnicode(QString::fromUtf8("Rastlinná ríša")));
    std::vector<int32_t> children;
    for (const auto& ch : neg->Children) children.push_back(ch->Data.RemId);
    std::vector<int32_t> unique = children;
    // std::unique removes only neighbouring duplicates, hence the sort. If the length is
    // unchanged, no remedy was entered twice.
    std::sort(unique.begin(), unique.end());
    unique.erase(std::unique(unique.begin(), unique.end()), unique.end());
    EXPECT_EQ(unique.size(), children.size());
    // Solanaceae lies within family 1, so selecting it as well must add nothing to that family's
    // own list.
    EXPECT_EQ(children.size(), form.Families().Nodes()[form.Families().FindFamily(1)].Remedies.size());

    // A positive filter made of two overlapping families keeps a remedy standing in both.
    Select({QString::fromUtf8("Rastlinná ríša"), QStringLiteral("Solanaceae")});
    form.AddFamilyFilter(true);
    const TDesktopNode* last = nullptr;
    for (const auto& r : d.Rubrics)
        if (r->Data.SymFilter) last = r.get();
    ASSERT_NE(last, nullptr);
    // Bell. belongs to Solanaceae and is also listed for the plant family above it, so a plain
    // joining of the two lists would count it twice.
    int bell = 0;
    for (const auto& ch : last->Children) bell += ch->Data.RemId == Id("Bell.");
    EXPECT_EQ(bell, 1);
}

TEST_F(FamilyFixture, DragsCarryRemedyNumbers) {
    Select({QStringLiteral("Loganiaceae"), QStringLiteral("Ranunculaceae")});
    // mimeData creates a new object that the caller owns, hence the unique_ptr. Whole rows are
    // selected, so the indexes passed in cover both columns, yet each remedy number must appear
    // once in the result.
    std::unique_ptr<QMimeData> data(families()->mimeData(form.FamiliesTree->selectionModel()->selectedIndexes()));
    ASSERT_TRUE(data);
    std::vector<int32_t> ids = DecodeRemedyList(data->data(QString::fromLatin1(kRemedyListMimeType)));
    // Only the set of remedies matters for a family drag, so both lists are sorted before they are
    // compared.
    std::sort(ids.begin(), ids.end());
    std::vector<int32_t> want{Id("Nux-v."), Id("Ign."), Id("Gels."), Id("Acon."), Id("Puls.")};
    std::sort(want.begin(), want.end());
    EXPECT_EQ(ids, want);

    form.GotoFamily(3);
    form.RemedyTree->selectionModel()->select(remedies()->index(0, 0), QItemSelectionModel::Select);
    form.RemedyTree->selectionModel()->select(remedies()->index(2, 0), QItemSelectionModel::Select);
    data.reset(remedies()->mimeData(form.RemedyTree->selectionModel()->selectedIndexes()));
    ASSERT_TRUE(data);
    // Nothing is sorted here: the drag must carry the remedies in the same order as
    // SelectedRemedies, starting with Belladonna in row 0.
    EXPECT_EQ(DecodeRemedyList(data->data(QString::fromLatin1(kRemedyListMimeType))), form.SelectedRemedies());
    EXPECT_EQ(form.SelectedRemedies().front(), Id("Bell."));
}

TEST_F(FamilyFixture, CommandsOfTheRemedyList) {
    // The spies record only signals sent after they are created, so they come before the first
    // command.
    QSignalSpy materia(&form, &TFamilyForm::MateriaMedicaRequested);
    QSignalSpy popup(&form, &TFamilyForm::RemedyPopupRequested);
    // The button stays off until the synthetic materia medica takes remedies; the command is ready.
    form.MateriaMedicaCommand();
    ASSERT_EQ(prompt.History().size(), 1u);
    EXPECT_EQ(prompt.History()[0].text, QString::fromUtf8("Neboli zvolené žiadne lieky."));
    EXPECT_EQ(materia.count(), 0);

    form.GotoFamily(5);
    form.RemedyTree->selectionModel()->select(remedies()->index(1, 0), QItemSelectionModel::Select);
    form.MateriaMedicaCommand();
    ASSERT_EQ(materia.count(), 1);
    const QList<int> ids = materia.at(0).at(0).value<QList<int>>();
    ASSERT_EQ(ids.size(), 1);
    // The number of a remedy is kept in its row under Qt::UserRole + 1, apart from the displayed
    // name.
    EXPECT_EQ(ids[0], remedies()->index(1, 0).data(Qt::UserRole + 1).toInt());

    // visualRect works in viewport coordinates, so the event goes to the viewport and the global
    // point is mapped from there, not from the tree widget with its frame.
    const QPoint at = form.RemedyTree->visualRect(remedies()->index(0, 0)).center();
    QContextMenuEvent e(QContextMenuEvent::Mouse, at, form.RemedyTree->viewport()->mapToGlobal(at));
    QApplication::sendEvent(form.RemedyTree->viewport(), &e);
    ASSERT_EQ(popup.count(), 1);
    EXPECT_EQ(popup.at(0).at(0).toInt(), remedies()->index(0, 0).data(Qt::UserRole + 1).toInt());
    // The signal carries the remedy number, the point within the form and the same point on the
    // screen. Mapping the last one back must give the second.
    EXPECT_EQ(popup.at(0).at(1).toPoint(), form.mapFromGlobal(popup.at(0).at(2).toPoint()));
}

TEST_F(FamilyFixture, TypingFindsAFamilyWithoutItsDiacriticsAndEscCloses) {
    // Matching without diacritics is tested below, so the database has to be one that holds texts
    // beyond ASCII.
    ASSERT_TRUE(Demo().Ws.FGeneralInfo.NonASCIITexts);
    form.FocusFirstFamily();
    EXPECT_EQ(form.FocusedFamily(), 1);
    galvtest::ClickInto(form.FamiliesTree);
    // Plain lower-case "zi" can match a name beginning with "Ži", because both case and accents
    // are ignored.
    galvtest::TypeKeys(form.FamiliesTree, QStringLiteral("zi"));
    EXPECT_EQ(form.FocusedFamily(), 12);
    form.FocusFirstFamily();  // a focused family stays
    EXPECT_EQ(form.FocusedFamily(), 12);
    // The family's remedies are found by the start of the name too.
    ASSERT_GE(remedies()->rowCount(), 2);
    const QString second = remedies()->index(1, 0).data().toString();
    ASSERT_GE(second.size(), 2);
    // Typing starts from the first row, and the two letters are taken from the second row's name.
    galvtest::ClickItem(form.RemedyTree, remedies()->index(0, 0));
    galvtest::TypeKeys(form.RemedyTree, second.left(2).toLower());
    // Only the start of the name is compared, because another remedy may begin with the same two
    // letters and would be an equally good hit.
    EXPECT_TRUE(form.RemedyTree->currentIndex().siblingAtColumn(0).data().toString().startsWith(second.left(2)));
    galvtest::KeyClick(form.RemedyTree, Qt::Key_Escape);
    EXPECT_FALSE(form.isVisible());
}

}  // namespace
