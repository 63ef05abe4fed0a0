// A case on the desktop while the structure editors change the open repertory: when the editors
// close after a save, the reopening that discards the case first offers to save it, with the
// repertory menu's question; kept, the case stays and the reopening waits for the next close.
// A structure that is not the open repertory leaves the open one, and its name, alone.
#include <QAction>
#include <QApplication>
#include <QFile>
#include <QMenu>
#include <QTableWidget>
#include <QToolBar>
#include <QTreeView>
#include <optional>

#include "ground/messages/messages.h"
#include "modal_watch.h"
#include "windows/mainform_fixture.h"
#include "workspace/desktop/desktops.h"
#include "workspace/structures/demo_structures.h"
#include "workspace/windows/repeditform.h"
#include "workspace/windows/search_panel.h"
#include "workspace/windows/structure_sheet.h"
#include "toolkit/filedialog.h"

using namespace galv;
using namespace galvtest;

namespace {

constexpr int kBuiltIn = 1000;
constexpr int kMyRepertory = 2000;  // "Moje repertórium", structure 4 of the editors
constexpr int kMyStructure = 4;

// The program's file dialog as the tests answer it, noting the cursor the user sees over it.
class TCursorNotingFileDialog : public TScriptedFileDialog {
public:
    std::vector<std::optional<Qt::CursorShape>> cursors;
    QString Choose(QWidget* parent, const TFileDialogRequest& request) override {
        const QCursor* shown = QGuiApplication::overrideCursor();
        cursors.push_back(shown ? std::optional(shown->shape()) : std::nullopt);
        return TScriptedFileDialog::Choose(parent, request);
    }
};

struct Case {
    const char* name;
    int open;                             // the repertory open while the editors run
    bool modified;                        // a rubric added to the desktop (else only searched)
    std::optional<TPromptAnswer> answer;  // to "Aktuálny prípad bol upravovaný..."; none: not asked
    const char* saveAs;                   // the save dialog's answer after Yes; "" cancels it
    bool reopened;                        // the case discarded by the reopening
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

const Case kCases[] = {
    {"YesSavedUnderAName", kMyRepertory, true, TPromptAnswer::Yes, "pripad.gvc", true},
    {"YesSaveDialogCancelled", kMyRepertory, true, TPromptAnswer::Yes, "", false},
    {"No", kMyRepertory, true, TPromptAnswer::No, nullptr, true},
    {"Cancel", kMyRepertory, true, TPromptAnswer::Cancel, nullptr, false},
    {"UnmodifiedCase", kMyRepertory, false, std::nullopt, nullptr, true},
    {"AnotherStructureSaved", kBuiltIn, true, std::nullopt, nullptr, false},
};

class EditorsKeepCase : public MainFormTest, public ::testing::WithParamInterface<Case> {
protected:
    void SetUp() override {
        MainFormTest::SetUp();
        WriteDemoStructures(dir.path());
        WriteSettings("[Options]\r\nRunMaximized=False\r\n");
        form = MakeRealForm();
        form->resize(1200, 800);
        ShowAndSettle(*form);
        ASSERT_TRUE(form->Workspace().FRepInfo && form->Workspace().FRepInfo->Opened);
        SetFileDialog(&files);
    }
    void TearDown() override {
        SetFileDialog(nullptr);
        form.reset();
        MainFormTest::TearDown();
    }

    // Súbor → Otvoriť repertórium → the repertory's item.
    void OpenFromMenu(int repId) {
        for (QAction* a : form->LoadRepMenuItem->actions())
            if (a->data().toInt() == repId) a->trigger();
        Drain();
    }
    // The query typed into the search box, Enter; the first rubric found, Enter: on the desktop.
    void Search(const QString& query) {
        ClickAndSelectAll(form->KeywordEdit);
        TypeKeys(form->KeywordEdit, query);
        KeyClick(form->KeywordEdit, Qt::Key_Return);
        Drain();
    }
    void AddFirstRubricFound() {
        ClickItem(form->ListSymptomTree, form->ListSymptomTree->model()->index(0, 0));
        KeyClick(form->ListSymptomTree, Qt::Key_Return);
        Drain();
    }
    // "Editory" from the main menu; `inside` works in the window, then Esc closes it.
    void RunEditors(const std::function<void(TRepEditForm&)>& inside) {
        bool ran = false;
        const TModalWatch watch([&](QWidget* m) {
            auto* editors = qobject_cast<TRepEditForm*>(m);
            if (!editors) return CloseUnexpectedModal(m);
            TRepEditForm& w = *editors;
            w.resize(1100, 750);
            inside(w);
            ran = true;
            ActivateWindowOf(&w);
            KeyClick(QApplication::focusWidget(), Qt::Key_Escape);
            if (w.isVisible()) {
                ADD_FAILURE() << "Esc did not close the editors";
                w.done(QDialog::Rejected);
            }
        });
        form->findChild<QAction*>(QStringLiteral("EditorsMenuItem"))->trigger();
        Drain();
        EXPECT_TRUE(ran);
    }
    // In the editors: the structure opened from its catalogue row, its node "Spánok" deleted with the
    // Delete key, the structure saved with its button (the message that follows answered with OK).
    static void ChangeAndSave(TRepEditForm& w, int dimId) {
        int row = -1;
        for (int r = 0; r < w.DimensionGrid->rowCount(); ++r)
            if (w.DimensionGrid->item(r, 0)->data(Qt::UserRole).toInt() == dimId) row = r;
        ASSERT_GE(row, 0);
        ClickItem(w.DimensionGrid, w.DimensionGrid->model()->index(row, 0));
        QWidget* edit = w.DimToolBar->widgetForAction(w.EditButton);
        ClickAt(edit, edit->rect().center());
        TStructureSheet* sheet = w.CurrentSheet();
        ASSERT_TRUE(sheet);
        QModelIndex node;
        for (int r = 0; r < sheet->Model->rowCount(); ++r)
            if (sheet->Model->index(r, 0).data().toString() == QString::fromUtf8("Spánok")) node = sheet->Model->index(r, 0);
        ASSERT_TRUE(node.isValid());
        ClickItem(sheet->DimTree, node);
        KeyClick(sheet->DimTree, Qt::Key_Delete);
        ASSERT_TRUE(sheet->Tree().P.Modified);
        QWidget* save = w.TreeToolBar->widgetForAction(w.SaveTreeButton);
        ClickAt(save, save->rect().center());
        ASSERT_FALSE(sheet->Tree().P.Modified);
    }
    // The structures whose change the workspace has still to take up.
    std::vector<int> Marked() {
        std::vector<int> ids;
        TDISqlite3UniDirQuery q(&form->Workspace().EditorsDatabase);
        for (q.Open("SELECT DimId FROM Dimensions WHERE NeedRefresh=1 ORDER BY DimId"); !q.Eof(); q.Next())
            ids.push_back(q.AsInteger(0));
        return ids;
    }
    int Questions() const {
        int n = 0;
        for (const auto& shown : prompt.History()) n += shown.text == Msg(MsgId::AskSaveCase);
        return n;
    }

    std::unique_ptr<TMainForm> form;
    TCursorNotingFileDialog files;
};

TEST_P(EditorsKeepCase, TheCaseIsOfferedForSavingBeforeTheReopeningDiscardsIt) {
    const Case& c = GetParam();
    TDesktops& d = form->Desktops();
    TWorkspace& ws = form->Workspace();
    if (c.open != kBuiltIn) OpenFromMenu(c.open);
    ASSERT_EQ(ws.FRepInfo->RepId, c.open);
    Search(QString::fromUtf8("bolesť"));
    if (c.modified) AddFirstRubricFound();
    ASSERT_EQ(d.CurrentDesktop()->RubricCount(), c.modified ? 1 : 0);
    ASSERT_EQ(ws.FCaseModified, c.modified);
    const QStringList picture = CasePicture(d);
    const QString caption = form->windowTitle();
    const QString status = form->StatusPanel(2)->text();
    ASSERT_FALSE(status.isEmpty());
    const int historyAt = form->SearchHistory().Position();
    ASSERT_EQ(historyAt, 0);
    const int32_t symId = c.modified ? d.CurrentDesktop()->Rubric(0)->Data.SymId : -1;
    prompt.Clear();

    RunEditors([&](TRepEditForm& w) {
        ChangeAndSave(w, kMyStructure);
        // A second structure of the open repertory changed as well: still one question.
        w.Editors().Execute("INSERT INTO Dimensions (DimId, DimName, DimTable, RepId, NeedRefresh) "
                            "VALUES (7, 'Moje repertórium, poznámky', 'Notes', 2000, 1)");
        if (c.answer) prompt.Answer(*c.answer);
        if (c.saveAs) files.Answer(*c.saveAs ? Path(QString::fromUtf8(c.saveAs)) : QString());
    });

    EXPECT_EQ(Questions(), c.answer ? 1 : 0);
    EXPECT_EQ(prompt.PendingAnswers(), 0u);
    if (c.saveAs) {
        ASSERT_EQ(files.cursors.size(), 1u) << "Yes saves the unnamed case through the save dialog";
        EXPECT_EQ(files.cursors[0], std::optional(Qt::ArrowCursor)) << "the user chooses the file under the normal cursor";
    } else {
        EXPECT_TRUE(files.cursors.empty());
    }
    if (c.saveAs && *c.saveAs) {
        QFile saved(Path(QString::fromUtf8(c.saveAs)));
        ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
        EXPECT_TRUE(saved.readAll().contains(QStringLiteral("SID=\"%1\"").arg(symId).toLatin1()));
    }
    ASSERT_TRUE(ws.FRepInfo && ws.FRepInfo->Opened);
    EXPECT_EQ(ws.FRepInfo->RepId, c.open);
    EXPECT_EQ(form->StatusPanel(2)->text(), status);
    if (c.reopened) {
        EXPECT_EQ(d.CurrentDesktop()->RubricCount(), 0);
        EXPECT_EQ(form->SearchHistory().Position(), -1) << "the repertory was opened again";
        EXPECT_EQ(form->windowTitle(), QStringLiteral("Galvorine"));
        EXPECT_TRUE(Marked().empty());
        return;
    }
    // The case, its name and the views stay as they were.
    EXPECT_EQ(CasePicture(d), picture);
    EXPECT_TRUE(ws.FCaseModified);
    EXPECT_EQ(form->windowTitle(), caption);
    EXPECT_EQ(form->SearchHistory().Position(), historyAt);
    if (c.open != kMyRepertory) {
        EXPECT_TRUE(Marked().empty()) << "taken up: the structure is not the open repertory";
        return;
    }
    EXPECT_EQ(Marked(), (std::vector<int>{kMyStructure, 7})) << "the reopening waits for the next chance";

    // The next close of the editors, with nothing changed, offers it again; No lets the case go.
    prompt.Clear();
    prompt.Answer(TPromptAnswer::No);
    RunEditors([](TRepEditForm&) {});
    EXPECT_EQ(Questions(), 1);
    EXPECT_EQ(d.CurrentDesktop()->RubricCount(), 0);
    EXPECT_EQ(form->SearchHistory().Position(), -1);
    EXPECT_TRUE(Marked().empty());
}

// Kept with its mark (Zrušiť), the structure is then opened afresh from the menu: that opening reads
// what the editors saved, so a later close of the editors has nothing to reopen and leaves the
// user's new case alone.
TEST_F(EditorsKeepCase, AKeptMarkIsTakenUpByOpeningTheRepertoryAfresh) {
    TDesktops& d = form->Desktops();
    TWorkspace& ws = form->Workspace();
    OpenFromMenu(kMyRepertory);
    Search(QString::fromUtf8("bolesť"));
    AddFirstRubricFound();
    RunEditors([&](TRepEditForm& w) {
        ChangeAndSave(w, kMyStructure);
        prompt.Answer(TPromptAnswer::Cancel);
    });
    ASSERT_EQ(Marked(), std::vector<int>{kMyStructure});
    ASSERT_EQ(d.CurrentDesktop()->RubricCount(), 1);

    // Another repertory, then this one again, each time letting the case go.
    prompt.Answer(TPromptAnswer::No);
    OpenFromMenu(kBuiltIn);
    ASSERT_EQ(ws.FRepInfo->RepId, kBuiltIn);
    OpenFromMenu(kMyRepertory);
    ASSERT_TRUE(ws.FRepInfo && ws.FRepInfo->Opened);
    ASSERT_EQ(ws.FRepInfo->RepId, kMyRepertory);
    ASSERT_EQ(prompt.PendingAnswers(), 0u);
    EXPECT_TRUE(Marked().empty()) << "the opening took up the structure's change";

    Search(QString::fromUtf8("bolesť"));
    AddFirstRubricFound();
    const QStringList picture = CasePicture(d);
    prompt.Clear();
    RunEditors([](TRepEditForm&) {});
    EXPECT_EQ(Questions(), 0) << "nothing to reopen, nothing to ask";
    EXPECT_EQ(CasePicture(d), picture);
    EXPECT_TRUE(ws.FCaseModified);
}

INSTANTIATE_TEST_SUITE_P(Answers, EditorsKeepCase, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
