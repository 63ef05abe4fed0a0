// The maintenance menu through the main window: the questions, the timing lines in the result grid and
// the reloads after the rebuilds.
#include <gtest/gtest.h>

#include <QAction>
#include <QTableWidget>
#include <QTreeView>

#include "modal_watch.h"
#include "windows/mainform_fixture.h"
#include "workspace/repertory/repertory_open.h"
#include "workspace/repertory/searchdata.h"
#include "workspace/structures/demo_structures.h"
#include "workspace/windows/grid_views.h"
#include "workspace/windows/materiaform.h"
#include "workspace/windows/remedyform.h"
#include "workspace/windows/repeditform.h"

using namespace galv;
using namespace galvtest;

namespace {

// Reads the first column from the grid's content, not from what is painted. A row the grid does
// not have gives an empty text, so callers can check that nothing was written without knowing the
// number of rows.
QString Cell(const TMainForm& form, int row) {
    const TGridContent& c = form.ReportGrid->Content();
    return c.Valid(row, 0) ? c.Cell(row, 0).Text : QString();
}

// Counts through a query of its own on the tree database, which must be connected before the call.
int KlevCount(TWorkspace& ws) {
    TDISqlite3UniDirQuery q(&ws.TreeDatabase);
    q.Open("SELECT COUNT(*) FROM KLEV");
    return static_cast<int>(q.AsInt64(0));
}

// That nothing was done is read from two traces: no line in the result grid, and the search data
// still being the same object.
TEST_F(MainFormTest, MaintenanceItemsAskTheirQuestionAndDoNothingOnNo) {
    struct Case {
        const char* item;
        const char* question;
        // ReindexAll is the only item here that asks with two buttons; the others offer Cancel as
        // well.
        TPromptButtons buttons;
    } cases[] = {
        {"ReindexAll", "Spustí sa aktualizácia. Pokračovať?", TPromptButtons::YesNo},
        {"Preindexova1", "Spustí sa aktualizácia zoznamu symptómov. Pokračovať?", TPromptButtons::YesNoCancel},
        {"Aktualizovaindexpotuliekov1", "Spustí sa aktualizácia počtu liekov. Pokračovať?", TPromptButtons::YesNoCancel},
        {"Aktualizovatindexpoznamok1", "Spustí sa aktualizácia poznámok. Pokračovať?", TPromptButtons::YesNoCancel},
        {"VychrstniRemCatStatsnadisk1", "Spustí sa generovanie indexu z RemCatStats. Pokračovať?",
         TPromptButtons::YesNoCancel},
        {"VychrstniSyntMateriaMedica1", "Spustí sa generovanie synt. materie medicy z repertória. Pokračovať?",
         TPromptButtons::YesNoCancel},
        {"Aktualizovatzoznamliekovksymptomom1", "Spustí sa aktualizácia zoznamu liekov k symptómom. Pokračovať?",
         TPromptButtons::YesNoCancel},
        {"Aktualizovaindexstromusymptmov1", "Spustí sa aktualizácia stromu symptómov. Pokračovať?",
         TPromptButtons::YesNoCancel},
    };
    auto form = MakeForm();
    ShowAndSettle(*form);
    // An open repertory is needed here: without one there would be no search data whose
    // replacement could be noticed.
    ASSERT_TRUE(form->Workspace().FRepInfo && form->Workspace().FRepInfo->Opened);
    // Kept only to compare addresses. The workspace owns the object, and a rebuild may replace it,
    // so it is not read through this pointer.
    const TRepSearchData* index = form->Workspace().FSearchData.get();
    for (const Case& c : cases) {
        prompt.Clear();
        QAction* a = form->findChild<QAction*>(QString::fromLatin1(c.item));
        // trigger() does nothing on a disabled action, so the state is checked first. Otherwise a
        // disabled item would look like one that forgot its question.
        ASSERT_TRUE(a && a->isEnabled()) << c.item;
        prompt.Answer(TPromptAnswer::No);
        a->trigger();
        ASSERT_EQ(prompt.History().size(), 1u) << c.item;
        EXPECT_EQ(prompt.History()[0].kind, TPromptKind::Confirmation);
        EXPECT_EQ(prompt.History()[0].text, QString::fromUtf8(c.question));
        EXPECT_EQ(prompt.History()[0].buttons, c.buttons) << c.item;
        // Row 1 is where a rebuild with timing writes its start line, so it must still be empty
        // after No.
        EXPECT_EQ(Cell(*form, 1), QString()) << c.item;
        EXPECT_EQ(form->Workspace().FSearchData.get(), index) << c.item;
    }
}

TEST_F(MainFormTest, WordIndexRebuildShowsItsTimingAndTheSearchGoesOn) {
    auto form = MakeForm();
    ShowAndSettle(*form);
    // The number is copied, not the pointer, because the rebuild may put other search data in the
    // workspace.
    const int rows = form->Workspace().FSearchData->RowCount;
    prompt.Clear();
    prompt.Answer(TPromptAnswer::Yes);
    form->findChild<QAction*>("Preindexova1")->trigger();
    // The question is the only entry: a successful rebuild reports in the grid, not in a box.
    EXPECT_EQ(prompt.History().size(), 1u);
    EXPECT_EQ(Cell(*form, 1), QString::fromUtf8("Štart"));
    // The measured time changes from run to run, so only the text around the number is compared.
    EXPECT_TRUE(Cell(*form, 2).startsWith(QString::fromUtf8("Čas: "))) << Cell(*form, 2).toStdString();
    EXPECT_TRUE(Cell(*form, 2).endsWith(QString::fromUtf8(" sek.")));
    ASSERT_TRUE(form->Workspace().FSearchData);
    EXPECT_EQ(form->Workspace().FSearchData->RowCount, rows);
}

TEST_F(MainFormTest, TreeRebuildThroughTheMenuKeepsTheDemoTree) {
    auto form = MakeForm();
    ShowAndSettle(*form);
    TWorkspace& ws = form->Workspace();
    // The tree database may not be connected yet at this point, and the count below needs it.
    if (!ws.TreeDatabase.Connected()) OpenTreeDatabase(ws);
    const int before = KlevCount(ws);
    prompt.Clear();
    prompt.Answer(TPromptAnswer::Yes);
    form->findChild<QAction*>("Aktualizovaindexstromusymptmov1")->trigger();
    ASSERT_EQ(prompt.History().size(), 1u) << "no error box";
    ASSERT_TRUE(ws.TreeDatabase.Connected());
    // The rebuild has to end with the database connected and as many rows as before. Only their
    // number is compared, not their content.
    EXPECT_EQ(KlevCount(ws), before);
    // The tree rebuild has no timing frame.
    EXPECT_EQ(Cell(*form, 1), QString());
}

// The check for an open repertory comes after the question: the history holds the question first
// and the error second, even though the work cannot start.
TEST_F(MainFormTest, ReindexAllWithoutRepertoryShowsTheError) {
    // No repertory is open after a start with this number, which is the state the error needs.
    WriteSettings("[Options]\r\nDefaultRepertory=1234\r\nRunMaximized=False\r\n");
    auto form = MakeForm();
    ShowAndSettle(*form);
    prompt.Clear();
    prompt.Answer(TPromptAnswer::Yes);
    form->findChild<QAction*>("ReindexAll")->trigger();
    ASSERT_EQ(prompt.History().size(), 2u);
    EXPECT_EQ(prompt.History()[1].kind, TPromptKind::Error);
    EXPECT_EQ(prompt.History()[1].text, QString::fromUtf8("Repertórium nie je inicializované. Funkcia nie je dostupná."));
}

TEST_F(MainFormTest, TranslationItemsAskAndWriteTheirFilesIntoTheProgramFolder) {
    auto form = MakeForm();
    ShowAndSettle(*form);
    // The hidden item only asks.
    prompt.Clear();
    prompt.Answer(TPromptAnswer::Yes);
    form->findChild<QAction*>("Naplnittabulkuslovceskypreklad1")->trigger();
    ASSERT_EQ(prompt.History().size(), 1u);
    EXPECT_EQ(prompt.History()[0].text, QString::fromUtf8("Spustí sa naplnenie tabulky symptomov. Pokračovať?"));

    prompt.Clear();
    prompt.Answer(TPromptAnswer::Yes);
    form->findChild<QAction*>("Naondiaeskprekladdodatabzy1")->trigger();
    // The first entry is the question, the second the list of missing words.
    ASSERT_EQ(prompt.History().size(), 2u);
    EXPECT_EQ(prompt.History()[0].text, QString::fromUtf8("Spustí sa preondianie tabulky symptomov. Pokračovať?"));
    // The demo's word table lacks words: they are listed, each on its own line.
    EXPECT_EQ(prompt.History()[1].kind, TPromptKind::Information);
    // Each word ends its own line, so the text ends with a line break after the last word too.
    EXPECT_TRUE(prompt.History()[1].text.endsWith(QLatin1Char('\n')));
    EXPECT_TRUE(QFile::exists(Path("Translation/symptomscz.sql")));
    EXPECT_TRUE(QFile::exists(Path("Temp/missing.txt")));

    prompt.Clear();
    prompt.Answer(TPromptAnswer::Cancel);
    form->findChild<QAction*>("Rozdelitprekladnafrazy1")->trigger();
    // Cancel must stop the work before the first file is written. This has to be checked before
    // the second run, which creates the file.
    EXPECT_FALSE(QFile::exists(Path("Temp8/abs_frags.txt")));
    prompt.Answer(TPromptAnswer::Yes);
    form->findChild<QAction*>("Rozdelitprekladnafrazy1")->trigger();
    // The history was not cleared between the two runs, so the newest entry is the one to read.
    EXPECT_EQ(prompt.History().back().text, QString::fromUtf8("Spustí sa rozdelenie na frazy. Pokračovať?"));
    for (const char* f : {"Temp8/abs_frags.txt", "Temp8/multi_frags.txt", "Temp8/diff_frags.txt"})
        EXPECT_TRUE(QFile::exists(Path(f))) << f;
}

}  // namespace

namespace {

// The editors window opened from the main window's menu: when it closes, the structures it changed
// are taken up (the open repertory reopened, the mark cleared).
TEST_F(MainFormTest, EditorsWindowFromTheMenuAndTheRefreshAfterIt) {
    // The structures are written before the window is made, so that it starts up with them in
    // place.
    WriteDemoStructures(dir.path());
    auto form = MakeForm();
    ShowAndSettle(*form);
    ASSERT_TRUE(form->Workspace().FRepInfo && form->Workspace().FRepInfo->Opened);
    // Sets by hand the mark that a change in the editors would leave, so the window only has to be
    // opened and closed for the refresh to have work.
    form->Workspace().EditorsDatabase.Execute("UPDATE Dimensions SET NeedRefresh=1 WHERE RepId=1000");
    // Opening a repertory discards the search history: a trace that outlives no reopening (the address
    // of the search data could be reused).
    form->SearchHistory().AddSearch(QStringLiteral("hlava"), false, false);
    // One search puts the position at 0. An empty history stands at -1, which is what the end of
    // the test looks for.
    ASSERT_EQ(form->SearchHistory().Position(), 0);
    QAction* editors = form->findChild<QAction*>("EditorsMenuItem");
    ASSERT_TRUE(editors && editors->isEnabled());
    bool seen = false;
    {
        // The editors window looked at and closed once it is up.
        const TModalWatch watch([&](QWidget* m) {
            // The watch must exist before the menu item is triggered, because the modal window
            // holds trigger() until it is closed. Any other modal window is handed to
            // CloseUnexpectedModal, so that it does not keep the test waiting.
            auto* w = qobject_cast<TRepEditForm*>(m);
            if (!w) return CloseUnexpectedModal(m);
            // The content is looked at before close(), and the result is kept outside the block
            // because the window may be gone afterwards.
            seen = w->DimensionGrid->rowCount() == 6 && w->windowTitle() == "Editory";
            w->close();
        });
        editors->trigger();
    }
    EXPECT_TRUE(seen);
    TDISqlite3UniDirQuery q(&form->Workspace().EditorsDatabase);
    q.Open("SELECT NeedRefresh FROM Dimensions WHERE RepId=1000");
    // 0 means that the refresh took the change up and cleared the mark.
    EXPECT_EQ(q.AsInt64(0), 0);
    ASSERT_TRUE(form->Workspace().FRepInfo && form->Workspace().FRepInfo->Opened);
    EXPECT_EQ(form->SearchHistory().Position(), -1) << "the repertory was opened again";
}

// Remedies changed in the editors: when the window closes, the remedy list and the synthetic materia
// medica's remedies are filled again, so that no selection is left on the row of another remedy.
TEST_F(MainFormTest, RemediesChangedInTheEditorsRefillTheRemedyLists) {
    WriteDemoStructures(dir.path());
    auto form = MakeForm();
    ShowAndSettle(*form);
    struct TList {
        QTreeView* view;
        TRemedyListModel* model;
        int32_t picked = -1;
    } lists[] = {{form->RemedyForm->RemedyTree(), form->RemedyForm->Model()},
                 {form->MateriaForm->RemedyTree, form->MateriaForm->RemedyModel}};
    for (TList& l : lists) {
        const QModelIndex row = l.model->index(3, 0);
        l.view->selectionModel()->setCurrentIndex(row, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        // The remedy's number is kept, not its row: with a new remedy placed first, the one in row
        // 3 moves to row 4.
        l.picked = l.model->RemIdAt(3);
    }
    // The count of the first list serves for both, so the two must show the same remedies.
    const int rows = lists[0].model->rowCount();
    // What a save of the remedy list in the editor leaves: a new remedy first in name order, the mark.
    form->Workspace().BaseDatabase.Execute("INSERT INTO Remedies (RemId, RemName, RemAbb, Poly) VALUES "
                                           "(10000, 'Aaa novy liek', 'Aaa.', '0')");
    // The mark is set for the Remedies table here, not for a repertory as in the test above.
    form->Workspace().EditorsDatabase.Execute("UPDATE Dimensions SET NeedRefresh=1 WHERE DimTable='Remedies'");
    bool closed = false;
    {
        // The editors window closed once it is up.
        const TModalWatch watch([&](QWidget* m) {
            auto* w = qobject_cast<TRepEditForm*>(m);
            if (!w) return CloseUnexpectedModal(m);
            w->close();
            closed = true;
        });
        form->findChild<QAction*>("EditorsMenuItem")->trigger();
    }
    ASSERT_TRUE(closed) << "the editors window did not show";
    for (const TList& l : lists) {
        // An exact count also catches a refill that appends to the old rows instead of replacing
        // them.
        ASSERT_EQ(l.model->rowCount(), rows + 1);
        EXPECT_EQ(l.model->RemIdAt(0), 10000);
        // The view knows the new row, and what stays selected is the remedy picked.
        EXPECT_TRUE(l.view->visualRect(l.model->index(rows, 0)).isValid());
        // A refill may also clear the selection, and the loop then has nothing to check. What it
        // rules out is a selected row that holds another remedy.
        for (const QModelIndex& i : l.view->selectionModel()->selectedRows())
            EXPECT_EQ(l.model->RemIdAt(i.row()), l.picked);
    }
}

}  // namespace
