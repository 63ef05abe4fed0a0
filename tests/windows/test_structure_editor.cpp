// The structure editor driven through its window: a structure opened from the catalogue, remedies
// dragged onto a rubric, a grade typed, the save and the closing question.
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QTableWidget>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

#include "demo_folder.h"
#include "sql_rows.h"
#include "windows/qt_testapp.h"
#include "windows/user_text.h"
#include "workspace/structures/demo_structures.h"
#include "toolkit/prompt.h"
#include "workspace/windows/repeditform.h"
#include "workspace/windows/structure_sheet.h"

using namespace galv;
using namespace galvtest;

namespace {

class StructureEditorTest : public ::testing::Test {
protected:
    void SetUp() override {
        App();
        ASSERT_TRUE(dir.isValid());
        CopyDemoTo(dir.path());
        WriteDemoStructures(dir.path());
    }
    // The window shown at a size that holds its controls, with the structure dimId opened in a tab.
    static TStructureSheet* ShowWithStructure(TRepEditForm& w, int dimId) {
        w.resize(1100, 750);
        w.show();
        w.DimensionGrid->setCurrentCell(RowOf(w, dimId), 0);
        w.EditButton->trigger();
        return w.CurrentSheet();
    }
    static int RowOf(TRepEditForm& w, int dimId) {
        for (int r = 0; r < w.DimensionGrid->rowCount(); ++r)
            if (w.DimensionGrid->item(r, 0)->data(Qt::UserRole).toInt() == dimId) return r;
        return -1;
    }
    QModelIndex Find(TStructureTreeModel* m, const QString& text, const QModelIndex& parent = {}) {
        for (int r = 0; r < m->rowCount(parent); ++r) {
            const QModelIndex i = m->index(r, 0, parent);
            if (i.data().toString() == text) return i;
            if (m->canFetchMore(i)) continue;
            const QModelIndex inner = Find(m, text, i);
            if (inner.isValid()) return inner;
        }
        return {};
    }
    // Runs sql on the database of the user repertory (structure 4).
    void OnRepertoryData(const std::string& sql) {
        TDISQLite3Database data((dir.path() + "/Data/struc2000.db3").toStdString());
        data.Password = kDemoStructurePassword;
        data.Execute(sql);
    }
    // The window shown and active, with the structure's tab opened from the catalogue.
    TStructureSheet* OpenActive(TRepEditForm& w, int dimId) {
        w.resize(1100, 750);
        w.show();
        if (!galvtest::ActivateWindowOf(&w)) return nullptr;
        w.DimensionGrid->setCurrentCell(RowOf(w, dimId), 0);
        w.EditButton->trigger();
        return w.CurrentSheet();
    }
    // A click on a node of the left tree, where it is shown.
    void ClickNode(TStructureSheet* sheet, const QModelIndex& index) {
        sheet->DimTree->scrollTo(index);
        QTest::mouseClick(sheet->DimTree->viewport(), Qt::LeftButton, {}, sheet->DimTree->visualRect(index).center());
    }
    QStringList Children(TStructureTreeModel* m, const QModelIndex& parent) {
        QStringList out;
        for (int r = 0; r < m->rowCount(parent); ++r)
            out << m->index(r, 0, parent).data().toString() + "=" + m->index(r, 1, parent).data().toString();
        return out;
    }
    QTemporaryDir dir;
    TScriptedPrompt prompt;
    TPromptScope scope{&prompt};
};

TEST_F(StructureEditorTest, RemediesDraggedOntoARubricGradedSavedAndAskedAboutOnClosing) {
    TRepEditForm w(dir.path());
    w.resize(1100, 750);
    w.show();
    w.DimensionGrid->setCurrentCell(RowOf(w, 4), 0);
    w.EditButton->trigger();
    ASSERT_EQ(w.PageControl1->count(), 1);
    EXPECT_EQ(w.PageControl1->tabText(0), "Moje repertórium");
    // Opening it again only activates its tab.
    w.EditButton->trigger();
    EXPECT_EQ(w.PageControl1->count(), 1);
    TStructureSheet* sheet = w.CurrentSheet();
    ASSERT_TRUE(sheet && sheet->BridgeTree);
    TStructureTreeModel* left = sheet->Model;
    EXPECT_EQ(left->headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), QString::fromUtf8("Stupeň lieku"));

    // Drag three remedies of the right tree onto "večer".
    const QModelIndex evening = Find(left, QString::fromUtf8("večer"));
    ASSERT_TRUE(evening.isValid());
    sheet->DimTree->expand(evening.parent());
    QItemSelection items;
    for (const char* name : {"Alumina", "Ambra grisea", "Allium cepa"}) {
        const QModelIndex i = Find(sheet->BridgeModel, QString::fromUtf8(name));
        ASSERT_TRUE(i.isValid()) << name;
        items.select(i, i);
    }
    sheet->BridgeTree->selectionModel()->select(items, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    std::unique_ptr<QMimeData> mime(sheet->BridgeModel->mimeData({}));
    ASSERT_TRUE(left->canDropMimeData(mime.get(), Qt::CopyAction, -1, -1, evening));
    ASSERT_TRUE(left->dropMimeData(mime.get(), Qt::CopyAction, -1, -1, evening));
    Drain();
    const QModelIndex evening2 = Find(left, QString::fromUtf8("večer"));
    if (left->canFetchMore(evening2)) left->fetchMore(evening2);
    EXPECT_EQ(Children(left, evening2), (QStringList{"Allium cepa=1", "Alumina=1", "Ambra grisea=1"}));

    // The grade of Alumina typed as 3, then "5" which is refused.
    const QModelIndex alumina = left->index(1, 1, evening2);
    sheet->Focus(left->Node(alumina));
    left->AllowEdit(left->Node(alumina), 1);
    EXPECT_TRUE(left->flags(alumina) & Qt::ItemIsEditable);
    left->setData(alumina, "3", Qt::EditRole);
    EXPECT_FALSE(left->flags(alumina) & Qt::ItemIsEditable);
    left->AllowEdit(left->Node(alumina), 1);
    left->setData(alumina, "5", Qt::EditRole);
    EXPECT_EQ(alumina.data().toString(), "3");
    EXPECT_TRUE(sheet->Tree().P.Modified);
    Screenshot(w, "structure_editor.png");

    w.SaveTreeButton->trigger();
    ASSERT_FALSE(prompt.History().empty());
    EXPECT_EQ(prompt.History().back().text, QString::fromUtf8("Štruktúra bola uložená."));
    EXPECT_FALSE(sheet->Tree().P.Modified);

    // A change left unsaved is asked about when the window closes; Cancel keeps it open.
    sheet->Focus(left->Node(Find(left, QString::fromUtf8("Spánok"))));
    w.DeleteNodeButton->trigger();
    prompt.Answer(TPromptAnswer::Cancel);
    EXPECT_FALSE(w.FormCloseQuery());
    EXPECT_EQ(prompt.History().back().text,
              QString::fromUtf8("Obsah štruktúry \"Moje repertórium\" sa zmenil. Uložiť zmeny?"));
    EXPECT_EQ(w.PageControl1->count(), 1);
    prompt.Answer(TPromptAnswer::No);
    EXPECT_TRUE(w.FormCloseQuery());
    EXPECT_EQ(w.PageControl1->count(), 0);

    // What was saved is there when the structure is opened again; the deletion is not.
    w.EditButton->trigger();
    TStructureTreeModel* again = w.CurrentSheet()->Model;
    EXPECT_TRUE(Find(again, QString::fromUtf8("Spánok")).isValid());
    const QModelIndex saved = Find(again, QString::fromUtf8("večer"));
    if (again->canFetchMore(saved)) again->fetchMore(saved);
    EXPECT_EQ(Children(again, saved), (QStringList{"Allium cepa=1", "Alumina=3", "Ambra grisea=1"}));
}

TEST_F(StructureEditorTest, RefusalsAndTheSearchThroughTheWindow) {
    TRepEditForm w(dir.path());
    TStructureSheet* sheet = ShowWithStructure(w, 4);
    TStructureTreeModel* left = sheet->Model;
    // A child under a rubric with remedies is refused with the hint to add it to the parent.
    sheet->Focus(left->Node(Find(left, QString::fromUtf8("ráno"))));
    w.AddChildButton->trigger();
    EXPECT_EQ(prompt.History().back().text,
              QString::fromUtf8("Nie je dovolené pridávať nové prvky v rámci priradených prvkov.\n\rSkúste pridať "
                                "prvok do nadradeného prvku."));
    EXPECT_EQ(sheet->PathEdit->text(), QString::fromUtf8("Hlava, bolesť, ráno"));
    // The search (Enter in its box) finds the next rubric and says when there is none.
    w.SearchTextCombo->setEditText(QString::fromUtf8("sny"));
    ClickInto(w.SearchTextCombo);
    KeyClick(w.SearchTextCombo, Qt::Key_Return);
    EXPECT_EQ(sheet->PathEdit->text(), QString::fromUtf8("Spánok, sny, živé"));
    w.FindNextButton->click();
    EXPECT_EQ(prompt.History().back().text,
              QString::fromUtf8("Žiadny (ďalší) prvok nezodpovedá zadanej vyhľadávacej maske."));
    // Typing in the tree finds a shown node by the start of its text, diacritics folded.
    ClickInto(sheet->DimTree);
    TypeKeys(sheet->DimTree, QStringLiteral("zal"));
    EXPECT_EQ(left->Node(sheet->DimTree->currentIndex())->Data.Text, QString::fromUtf8("Žalúdok"));
    TypeKeys(sheet->DimTree, QStringLiteral("u"));
    EXPECT_EQ(left->Node(sheet->DimTree->currentIndex())->Data.Text, QString::fromUtf8("Žalúdok"));
    // A structure the catalogue names wrongly gets no tab.
    w.Editors().Execute("UPDATE Dimensions SET DimTable='a b' WHERE DimId=6");
    w.DimensionGrid->setCurrentCell(RowOf(w, 6), 0);
    w.EditButton->trigger();
    EXPECT_EQ(w.PageControl1->count(), 1);
    EXPECT_EQ(prompt.History().back().kind, TPromptKind::Error);
}

// The left tree's keys as a keyboard delivers them: Ins adds an item beside the focused one and Ctrl+Ins
// one under it, each named in place; Ctrl+Enter renames; Alt+Enter edits the user column where the
// structure has one; Del removes the selected items.
TEST_F(StructureEditorTest, KeysOfTheTree) {
    TRepEditForm w(dir.path());
    TStructureSheet* sheet = ShowWithStructure(w, 4);
    ASSERT_TRUE(sheet);
    TStructureTreeModel* left = sheet->Model;
    QTreeView* tree = sheet->DimTree;
    // Names what the key opened for editing, as typed.
    auto name = [&](const QString& text) {
        QLineEdit* editor = nullptr;
        WaitFor([&] {
            editor = tree->viewport()->findChild<QLineEdit*>();
            return editor && editor->isVisible();
        });
        ASSERT_TRUE(editor) << "an item opened for editing";
        KeyClick(editor, Qt::Key_A, Qt::ControlModifier);
        TypeKeys(editor, text);
        KeyClick(editor, Qt::Key_Return);
        Drain();
    };
    const QModelIndex sleep = Find(left, QString::fromUtf8("Spánok"));
    ASSERT_TRUE(sleep.isValid());
    ClickItem(tree, sleep);
    KeyClick(tree, Qt::Key_Insert);
    name(QStringLiteral("Novy"));
    const QModelIndex added = Find(left, QStringLiteral("Novy"));
    ASSERT_TRUE(added.isValid());
    EXPECT_EQ(added.parent(), sleep.parent()) << "beside the focused item";

    ClickItem(tree, added);
    KeyClick(tree, Qt::Key_Insert, Qt::ControlModifier);
    name(QStringLiteral("Dieta"));
    const QModelIndex child = Find(left, QStringLiteral("Dieta"));
    ASSERT_TRUE(child.isValid());
    EXPECT_EQ(left->Node(child)->Parent, left->Node(Find(left, QStringLiteral("Novy"))));

    ClickItem(tree, child);
    KeyClick(tree, Qt::Key_Return, Qt::ControlModifier);
    name(QStringLiteral("Dieta 2"));
    EXPECT_TRUE(Find(left, QStringLiteral("Dieta 2")).isValid());

    // Alt+Enter: a remedy's grade is this repertory's user column; a rubric of its own has none.
    ClickItem(tree, Find(left, QStringLiteral("Dieta 2")));
    KeyClick(tree, Qt::Key_Return, Qt::AltModifier);
    Drain();
    QLineEdit* editor = tree->viewport()->findChild<QLineEdit*>();
    EXPECT_FALSE(editor && editor->isVisible());
    const QModelIndex morning = Find(left, QString::fromUtf8("ráno"));
    ASSERT_TRUE(morning.isValid());
    if (left->canFetchMore(morning)) left->fetchMore(morning);
    tree->expand(morning);
    const QModelIndex remedy = left->index(0, 0, morning);
    ASSERT_TRUE(remedy.isValid());
    ClickItem(tree, remedy);
    KeyClick(tree, Qt::Key_Return, Qt::AltModifier);
    name(QStringLiteral("2"));
    EXPECT_EQ(left->index(0, 1, morning).data().toString(), QStringLiteral("2"));

    ClickItem(tree, Find(left, QStringLiteral("Novy")));
    KeyClick(tree, Qt::Key_Delete);
    Drain();
    EXPECT_FALSE(Find(left, QStringLiteral("Novy")).isValid());
    EXPECT_FALSE(Find(left, QStringLiteral("Dieta 2")).isValid());
    EXPECT_TRUE(sheet->Tree().P.Modified);
    prompt.Answer(TPromptAnswer::No);
    EXPECT_TRUE(w.FormCloseQuery());
}

TEST_F(StructureEditorTest, ANodeDraggedWithinTheTreeMovesToTheTargetsLevel) {
    TRepEditForm w(dir.path());
    w.show();
    w.DimensionGrid->setCurrentCell(RowOf(w, 5), 0);
    w.EditButton->trigger();
    TStructureSheet* sheet = w.CurrentSheet();
    TStructureTreeModel* left = sheet->Model;
    sheet->DimTree->expandAll();
    sheet->Focus(left->Node(Find(left, QString::fromUtf8("Horúčka"))));
    std::unique_ptr<QMimeData> mime(left->mimeData({}));
    // Onto a sibling of an automatically sorted structure: refused.
    EXPECT_FALSE(left->dropMimeData(mime.get(), Qt::CopyAction, -1, -1, Find(left, QString::fromUtf8("Bolesť"))));
    ASSERT_TRUE(left->dropMimeData(mime.get(), Qt::CopyAction, -1, -1, Find(left, QString::fromUtf8("Únava"))));
    const QModelIndex chronic = Find(left, QString::fromUtf8("Chronické"));
    EXPECT_EQ(Children(left, chronic), (QStringList{QString::fromUtf8("Horúčka=A1"), QString::fromUtf8("Únava=C1")}));
    EXPECT_EQ(sheet->PathEdit->text(), QString::fromUtf8("Chronické, Horúčka"));
    w.SaveTreeButton->trigger();
    EXPECT_EQ(prompt.History().back().text, QString::fromUtf8("Štruktúra bola uložená."));
}

// Remedies assigned with Enter in the right tree: the rubric opens and the first new remedy is
// focused, all new ones selected.
TEST_F(StructureEditorTest, RemediesAssignedWithEnterAreShownUnderTheOpenedRubric) {
    TRepEditForm w(dir.path());
    w.resize(1100, 750);
    w.show();
    w.DimensionGrid->setCurrentCell(RowOf(w, 4), 0);
    w.EditButton->trigger();
    TStructureSheet* sheet = w.CurrentSheet();
    TStructureTreeModel* left = sheet->Model;
    sheet->DimTree->expand(Find(left, QString::fromUtf8("bolesť")).parent());
    sheet->DimTree->expand(Find(left, QString::fromUtf8("bolesť")));
    const QModelIndex evening = Find(left, QString::fromUtf8("večer"));
    ASSERT_TRUE(evening.isValid());
    ClickItem(sheet->DimTree, evening);
    ASSERT_EQ(left->Node(sheet->DimTree->currentIndex())->Data.Text, QString::fromUtf8("večer"));
    ASSERT_FALSE(sheet->DimTree->isExpanded(evening));
    bool first = true;
    for (const char* name : {"Ambra grisea", "Alumina"}) {
        const QModelIndex i = Find(sheet->BridgeModel, QString::fromUtf8(name));
        ASSERT_TRUE(i.isValid()) << name;
        ClickItem(sheet->BridgeTree, i, first ? Qt::NoModifier : Qt::ControlModifier);
        first = false;
    }
    KeyClick(sheet->BridgeTree, Qt::Key_Return);
    Drain();
    const QModelIndex target = Find(left, QString::fromUtf8("večer"));
    EXPECT_TRUE(sheet->DimTree->isExpanded(target));
    const TStrucNode* focused = left->Node(sheet->DimTree->currentIndex());
    ASSERT_TRUE(focused);
    EXPECT_EQ(focused->Data.Text, QString::fromUtf8("Alumina"));
    EXPECT_EQ(focused->Parent, left->Node(target));
    QStringList selected;
    for (const QModelIndex& i : sheet->DimTree->selectionModel()->selectedRows()) selected << i.data().toString();
    selected.sort();
    EXPECT_EQ(selected, (QStringList{"Alumina", "Ambra grisea"}));
    EXPECT_EQ(sheet->PathEdit->text(), QString::fromUtf8("Hlava, bolesť, večer, Alumina"));
}

// A structure whose bridged remedy list failed to load is shown read-only with the failure named;
// nothing can be added or saved until a reload succeeds.
TEST_F(StructureEditorTest, AStructureWhoseBridgeFailedIsReadOnlyUntilReloaded) {
    TRepEditForm w(dir.path());
    w.resize(1100, 750);
    w.show();
    // A remedy numbered -5 in base.db3: the remedy list does not load.
    TDISQLite3Database base((dir.path() + "/base.db3").toStdString());
    base.Execute("INSERT INTO Remedies (RemId, RemName, RemAbb) VALUES (-5, 'Chybný', 'Ch.')");
    w.DimensionGrid->setCurrentCell(RowOf(w, 4), 0);
    w.EditButton->trigger();
    ASSERT_EQ(w.PageControl1->count(), 1);
    EXPECT_EQ(prompt.History().back().text,
              QString::fromUtf8("Štruktúra \"Lieky\" má v stĺpci \"RemId\" hodnotu \"-5\", ktorá nie je kladné celé číslo."));
    TStructureSheet* sheet = w.CurrentSheet();
    Drain();
    EXPECT_TRUE(sheet->LoadFailedLabel->isVisible());
    EXPECT_EQ(sheet->LoadFailedLabel->text(),
              QString::fromUtf8("Štruktúra \"Moje repertórium\" sa nenačítala celá; pred uložením ju načítajte znova."));
    for (QAction* a : {w.AddNodeButton, w.AddChildButton, w.RenameNodeButton, w.CustomEditButton, w.DeleteNodeButton,
                       w.SaveTreeButton})
        EXPECT_FALSE(a->isEnabled()) << a->objectName().toStdString();
    EXPECT_TRUE(w.RefreshButton->isEnabled());
    Screenshot(w, "structure_editor_failed.png");
    // Ins in the tree adds nothing; closing asks nothing and writes nothing.
    ClickInto(sheet->DimTree);
    KeyClick(sheet->DimTree, Qt::Key_Insert);
    EXPECT_EQ(sheet->Model->rowCount(), 0);
    EXPECT_FALSE(sheet->Tree().P.Modified);

    // Once the remedy list reads again, a reload makes the structure editable.
    base.Execute("DELETE FROM Remedies WHERE RemId=-5");
    w.RefreshButton->trigger();
    Drain();
    EXPECT_FALSE(sheet->LoadFailedLabel->isVisible());
    EXPECT_TRUE(w.AddNodeButton->isEnabled());
    EXPECT_TRUE(w.SaveTreeButton->isEnabled());
    EXPECT_GT(sheet->Model->rowCount(), 0);
}

// Dragging over the trees offers a drop only where the drop itself would take it, and judging it
// changes nothing: a rubric whose remedies were never shown keeps them unread.
TEST_F(StructureEditorTest, DragOverIsOfferedOnlyWhereADropLands) {
    TRepEditForm w(dir.path());
    TStructureSheet* sheet = OpenActive(w, 4);
    ASSERT_TRUE(sheet && sheet->BridgeModel);
    TStructureTreeModel* left = sheet->Model;
    TStructureTreeModel* right = sheet->BridgeModel;
    auto node = [&](const char* text) {
        const QModelIndex i = Find(left, QString::fromUtf8(text));
        EXPECT_TRUE(i.isValid()) << text;
        return i;
    };
    for (const char* open : {"Hlava", "bolesť", "Spánok", "ráno"}) sheet->DimTree->expand(node(open));
    const QModelIndex morning = node("ráno");
    const QModelIndex remedy = left->index(0, 0, morning);  // an assigned remedy of "ráno"
    ASSERT_TRUE(left->Node(remedy) && left->Node(remedy)->Data.Assigned);
    const QModelIndex evening = node("večer");
    ASSERT_TRUE(left->canFetchMore(evening)) << "its remedies are not read yet";
    const QModelIndex alumina = Find(right, QStringLiteral("Alumina"));
    ASSERT_TRUE(alumina.isValid());

    struct Case {
        const char* what;
        bool fromRight;           // the drag starts in the right tree (else in the left one)
        QModelIndex dragged;      // focused in the tree dragged from
        TStructureTreeModel* onto;
        QModelIndex target;
        bool offered;
    } cases[] = {
        {"a remedy onto a rubric", true, alumina, left, evening, true},
        {"a remedy onto a rubric with rubrics under it", true, alumina, left, node("bolesť"), false},
        {"a remedy onto a top rubric with rubrics under it", true, alumina, left, node("Hlava"), false},
        {"a remedy onto an assigned remedy of another rubric", true, alumina, left, remedy, true},
        {"a remedy onto the remedy list", true, alumina, right, Find(right, QStringLiteral("Aconitum napellus")), false},
        {"a rubric onto itself", false, morning, left, morning, false},
        {"a rubric onto its sibling (sorted automatically)", false, morning, left, evening, false},
        {"a rubric onto a rubric of another parent", false, morning, left, node("nespavosť"), true},
        {"a rubric into its own branch", false, node("bolesť"), left, morning, false},
        {"a rubric onto an assigned remedy", false, evening, left, remedy, false},
        {"a rubric onto the remedy list", false, morning, right, alumina, false},
        {"an assigned remedy onto the remedy list", false, remedy, right, alumina, true},
        {"an assigned remedy onto its own rubric", false, remedy, left, morning, false},
        {"an assigned remedy onto another rubric", false, remedy, left, evening, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TStructureTreeModel* from = c.fromRight ? right : left;
        QTreeView* view = c.fromRight ? sheet->BridgeTree : sheet->DimTree;
        view->selectionModel()->setCurrentIndex(c.dragged, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        std::unique_ptr<QMimeData> mime(from->mimeData({c.dragged}));
        EXPECT_EQ(c.onto->canDropMimeData(mime.get(), Qt::CopyAction, -1, -1, c.target), c.offered);
    }
    EXPECT_TRUE(left->canFetchMore(Find(left, QString::fromUtf8("večer")))) << "judging a drop read nothing";
    EXPECT_FALSE(sheet->Tree().P.Modified);
}

// A remedy row without an id: deleting, un-assigning or grading it is refused with the reason.
TEST_F(StructureEditorTest, AnAssignedItemWithoutAnIdIsRefusedWithTheReason) {
    OnRepertoryData("INSERT INTO Bridge VALUES (1, NULL, 2)");
    TRepEditForm w(dir.path());
    TStructureSheet* sheet = OpenActive(w, 4);
    ASSERT_TRUE(sheet);
    TStructureTreeModel* left = sheet->Model;
    for (const char* open : {"Hlava", "bolesť", "ráno"}) sheet->DimTree->expand(Find(left, QString::fromUtf8(open)));
    const QModelIndex item = Find(left, QString::fromUtf8("ID=NULL (položku nenájdená)"));
    ASSERT_TRUE(item.isValid());
    ClickNode(sheet, item);
    ASSERT_EQ(QApplication::focusWidget(), sheet->DimTree);
    const QString refused = QString::fromUtf8("Riadok tabuľky \"Bridge\" nemá v stĺpci \"RemId\" id priradeného prvku; "
                                              "taký prvok sa nedá zmeniť, presunúť ani odobrať.");
    for (Qt::KeyboardModifiers mods : {Qt::KeyboardModifiers(Qt::NoModifier), Qt::KeyboardModifiers(Qt::AltModifier)}) {
        prompt.Clear();
        KeyClick(sheet->DimTree, mods == Qt::AltModifier ? Qt::Key_Return : Qt::Key_Delete, mods);
        Drain();
        ASSERT_EQ(prompt.History().size(), 1u);
        EXPECT_EQ(prompt.History().back().text, refused);
    }
    EXPECT_TRUE(Find(left, QString::fromUtf8("ID=NULL (položku nenájdená)")).isValid());
    EXPECT_FALSE(sheet->DimTree->isPersistentEditorOpen(sheet->DimTree->currentIndex()));
    EXPECT_FALSE(sheet->Tree().P.Modified);
    std::unique_ptr<QMimeData> mime(left->mimeData({item}));
    EXPECT_FALSE(sheet->BridgeModel->canDropMimeData(mime.get(), Qt::CopyAction, -1, -1,
                                                     Find(sheet->BridgeModel, QStringLiteral("Alumina"))));
    prompt.Clear();
}

// A rubric whose remedies fail to load part way, opened with the Right key or given a remedy with Enter
// in the remedy list: the failure is told, the rubric stays as it was and takes no remedy, and the red
// line names the rubric (saving stays open).
TEST_F(StructureEditorTest, ARubricWhoseRemediesFailToLoadIsLeftAsItWasUnderTheRedLine) {
    const QString name = QString::fromUtf8("<b>Moje</b> repertórium");
    {
        TDISQLite3Database editors((dir.path() + "/editors.db3").toStdString());
        editors.Execute("UPDATE Dimensions SET DimName='" + name.toUtf8().toStdString() + "' WHERE DimId=4");
    }
    OnRepertoryData("DELETE FROM Bridge WHERE SymId=1; INSERT INTO Bridge VALUES (1, 1, 3), (1, 'x', 1), (1, 2, 2)");
    for (bool enter : {false, true}) {
        SCOPED_TRACE(enter ? "Enter in the remedy list" : "Right in the tree");
        prompt.Clear();
        TRepEditForm w(dir.path());
        TStructureSheet* sheet = OpenActive(w, 4);
        ASSERT_TRUE(sheet);
        TStructureTreeModel* left = sheet->Model;
        for (const char* open : {"Hlava", "bolesť"}) sheet->DimTree->expand(Find(left, QString::fromUtf8(open)));
        const QModelIndex morning = Find(left, QString::fromUtf8("ráno"));
        ASSERT_TRUE(morning.isValid());
        ClickNode(sheet, morning);
        ASSERT_EQ(QApplication::focusWidget(), sheet->DimTree);
        const QModelIndex alumina = Find(sheet->BridgeModel, QStringLiteral("Alumina"));
        ASSERT_TRUE(alumina.isValid());
        if (enter) {
            sheet->BridgeTree->scrollTo(alumina);
            QTest::mouseClick(sheet->BridgeTree->viewport(), Qt::LeftButton, {},
                              sheet->BridgeTree->visualRect(alumina).center());
            ASSERT_EQ(QApplication::focusWidget(), sheet->BridgeTree);
        }
        KeyClick(enter ? static_cast<QWidget*>(sheet->BridgeTree) : sheet->DimTree, enter ? Qt::Key_Return : Qt::Key_Right);
        Drain();
        ASSERT_FALSE(prompt.History().empty());
        EXPECT_EQ(prompt.History().back().text,
                  QString::fromUtf8("Štruktúra \"%1\" má v stĺpci \"RemId\" hodnotu \"x\", ktorá nie je kladné celé číslo.")
                      .arg(name));
        TStrucNode* rubric = left->Node(Find(left, QString::fromUtf8("ráno")));
        ASSERT_TRUE(rubric);
        EXPECT_EQ(left->rowCount(left->IndexOf(rubric)), 0) << "none of its remedies is shown";
        EXPECT_TRUE(sheet->LoadFailedLabel->isVisible());
        EXPECT_EQ(ShownText(sheet->LoadFailedLabel),
                  QString::fromUtf8("Priradené prvky prvku \"Hlava, bolesť, ráno\" sa nenačítali; kým štruktúru "
                                    "nenačítate znova, nedajú sa meniť."));
        // Its remedies cannot be added to; the rest of the structure stays editable.
        sheet->BridgeTree->selectionModel()->setCurrentIndex(alumina, QItemSelectionModel::ClearAndSelect |
                                                                          QItemSelectionModel::Rows);
        std::unique_ptr<QMimeData> mime(sheet->BridgeModel->mimeData({alumina}));
        EXPECT_FALSE(left->canDropMimeData(mime.get(), Qt::CopyAction, -1, -1, left->IndexOf(rubric)));
        EXPECT_FALSE(left->dropMimeData(mime.get(), Qt::CopyAction, -1, -1, left->IndexOf(rubric)));
        EXPECT_TRUE(w.AddNodeButton->isEnabled());
        EXPECT_TRUE(w.SaveTreeButton->isEnabled());
        EXPECT_FALSE(sheet->Tree().P.Modified);
        if (!enter) Screenshot(w, "structure_editor_rubric_failed.png");
    }
    prompt.Clear();
}

// A rubric whose remedies failed to load still holds them: it keeps the closed arrow of a rubric whose
// remedies are not read yet, also after a save, which leaves them in the table for a later load.
TEST_F(StructureEditorTest, ARubricWhoseRemediesFailedToLoadKeepsItsArrowThroughASave) {
    OnRepertoryData("INSERT INTO Bridge VALUES (1, 'x', 1)");
    TRepEditForm w(dir.path());
    TStructureSheet* sheet = OpenActive(w, 4);
    ASSERT_TRUE(sheet);
    TStructureTreeModel* left = sheet->Model;
    QTreeView* tree = sheet->DimTree;
    auto node = [&](const char* text) { return Find(left, QString::fromUtf8(text)); };
    // Where a node's arrow is drawn: left of the node, one indentation wide.
    auto branch = [&](const QModelIndex& i) {
        const QRect r = tree->visualRect(i);
        return QRect(r.left() - tree->indentation(), r.top(), tree->indentation(), r.height());
    };
    auto arrow = [&](const char* text) { return tree->viewport()->grab(branch(node(text))).toImage(); };
    auto clickButton = [&](QAction* a) {
        QWidget* button = w.TreeToolBar->widgetForAction(a);
        ClickAt(button, button->rect().center());
        Drain();
    };
    auto openTheRubric = [&] {
        for (const char* open : {"Hlava", "bolesť"}) tree->expand(node(open));
        ClickAt(tree->viewport(), branch(node("ráno")).center());
        Drain();
    };
    openTheRubric();
    ASSERT_EQ(prompt.History().size(), 1u);
    EXPECT_EQ(prompt.History().back().text, QString::fromUtf8("Štruktúra \"Moje repertórium\" má v stĺpci \"RemId\" "
                                                              "hodnotu \"x\", ktorá nie je kladné celé číslo."));

    struct Step {
        const char* what;
        std::function<void()> act;
    } const steps[] = {
        {"after its remedies failed to load", [] {}},
        {"after a save", [&] { clickButton(w.SaveTreeButton); }},
        {"after another click on its arrow",
         [&] {
             ClickAt(tree->viewport(), branch(node("ráno")).center());
             Drain();
         }},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        s.act();
        // The user goes on elsewhere, so that neither rubric compared is the selected one.
        ClickItem(tree, node("Spánok"));
        const QImage closed = arrow("pulzujúca");  // remedies not read yet
        EXPECT_NE(closed.pixel(0, 0), closed.pixel(closed.width() / 2, closed.height() / 2)) << "no arrow is drawn";
        EXPECT_TRUE(arrow("ráno") == closed) << "\"ráno\" is not shown with a closed arrow";
        EXPECT_EQ(ShownText(sheet->LoadFailedLabel),
                  QString::fromUtf8("Priradené prvky prvku \"Hlava, bolesť, ráno\" sa nenačítali; kým štruktúru "
                                    "nenačítate znova, nedajú sa meniť."));
    }
    EXPECT_EQ(prompt.History().size(), 2u);
    EXPECT_EQ(prompt.History().back().text, QString::fromUtf8("Štruktúra bola uložená."));

    // With the bad row mended, the structure loaded again shows every remedy of the rubric.
    OnRepertoryData("UPDATE Bridge SET RemId=4 WHERE RemId='x'");
    clickButton(w.RefreshButton);
    EXPECT_FALSE(sheet->LoadFailedLabel->isVisible());
    openTheRubric();
    EXPECT_EQ(Children(left, node("ráno")),
              (QStringList{"Aconitum napellus=3", "Agaricus muscarius=2", "Aloe socotrina=1"}));
    prompt.Clear();
}

}  // namespace

TEST_F(StructureEditorTest, NamesShowAsTypedAndItemTextsKeepWhatTheCodePageHolds) {
    const QString name = QString::fromUtf8("Klasifikácia & <b>ťažkostí</b>");
    {
        TDISQLite3Database editors((dir.path() + "/editors.db3").toStdString());
        editors.Open();
        editors.Execute("UPDATE Dimensions SET DimName='" + name.toUtf8().toStdString() + "' WHERE DimId=5");
    }
    TRepEditForm w(dir.path());
    w.show();
    ASSERT_TRUE(ActivateWindowOf(&w));  // as the window manager activates a window just shown
    const int row = RowOf(w, 5);
    ASSERT_GE(row, 0);
    EXPECT_EQ(w.DimensionGrid->item(row, 0)->text(), name);
    w.DimensionGrid->setCurrentCell(row, 0);
    w.EditButton->trigger();
    ASSERT_EQ(w.PageControl1->count(), 1);
    EXPECT_EQ(ShownCaption(w.PageControl1->tabText(0)), name) << "the tab shows the name's '&'";
    TStructureSheet* sheet = w.CurrentSheet();
    TStrucNode* node = sheet->Model->Node(Find(sheet->Model, QString::fromUtf8("Únava")));
    ASSERT_TRUE(node);
    for (const TNameInput& input : NameInputs()) {
        for (bool paste : {false, true}) {
            SCOPED_TRACE(std::string(input.what) + (paste ? ", pasted" : ", typed"));
            HideToolTip();
            // An item renamed in place.
            sheet->Focus(node);
            w.RenameNodeButton->trigger();
            QLineEdit* editor = sheet->DimTree->viewport()->findChild<QLineEdit*>();
            ASSERT_TRUE(editor && editor->isVisible());
            KeyClick(editor, Qt::Key_A, Qt::ControlModifier);
            if (paste) Paste(editor, input.typed);
            else Type(editor, input.typed);
            EXPECT_EQ(LeftOutNoteShown(), input.noted);
            KeyClick(editor, Qt::Key_Return);
            Drain();
            EXPECT_EQ(node->Data.Text, input.kept);
            EXPECT_EQ(sheet->Model->IndexOf(node).data().toString(), input.kept);
            // The search box.
            HideToolTip();
            ClickAndSelectAll(w.SearchTextCombo);
            if (paste) Paste(w.SearchTextCombo, input.typed);
            else Type(w.SearchTextCombo, input.typed);
            EXPECT_EQ(LeftOutNoteShown(), input.noted);
            EXPECT_EQ(w.SearchTextCombo->currentText(), input.kept);
        }
    }
    // Saved, the structure's database holds the item's text as the tree showed it.
    w.SaveTreeButton->trigger();
    TDISQLite3Database data((dir.path() + "/Data/struc_general.db3").toStdString());
    data.Open();
    EXPECT_EQ(SqlRows(data, "SELECT Nazov FROM Klasif WHERE Id=5"), QStringList{NameInputs().back().kept});
    prompt.Clear();
}
