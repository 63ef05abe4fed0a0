// The object lists of the patient window on the demo: entries with their images and hints, the
// buttons and the object menu per list and mode, saving an entry to a file, opening it in a viewer,
// and adding, changing and removing entries while the diagnosis is edited.
#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextEdit>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>
#include <QTreeWidget>

#include "patients/ui/diagnosisobjects.h"
#include "patients/ui/edittypeform.h"
#include "patients/ui/objectviewers.h"
#include "patients/ui/saveobjectform.h"
#include "../patdata_fixture.h"
#include "modal_watch.h"
#include "patwindow_fixture.h"
#include "storage/services/services.h"

using namespace galv;
using namespace galvtest;

namespace {
QStringList Texts(const QTreeWidget* list) {
    QStringList out;
    for (int i = 0; i < list->topLevelItemCount(); ++i) out << list->topLevelItem(i)->text(0);
    return out;
}

// The enabled and visible state of the menu's six items, in menu order, as "e"/"d"/"-" (hidden).
QString MenuState(const TObjectPopupMenu& m) {
    QString out;
    for (QAction* a : {m.Zobraziobjekt1, m.Vloinovobjekt1, m.Vloinovrepertorizciu1, m.Zmenivlastnostiobjektu1,
                       m.Uloiobjektdosboru1, m.Vymazaobjekt1})
        out += !a->isVisible() ? QLatin1Char('-') : a->isEnabled() ? QLatin1Char('e') : QLatin1Char('d');
    return out;
}

QPoint ItemPoint(QTreeWidget* list, int row) { return list->visualItemRect(list->topLevelItem(row)).center(); }
QPoint EmptyPoint(QTreeWidget* list) { return QPoint(5, list->viewport()->height() - 3); }

// A right click on a list; its menu opens.
void OpenMenu(QTreeWidget* list, const QPoint& at, QMenu* menu) {
    RightClick(list, at);
    ASSERT_TRUE(WaitFor([menu] { return menu->isVisible(); }));
}

// An item of a list's menu chosen with the mouse.
void ChooseFromMenu(QTreeWidget* list, const QPoint& at, QMenu* menu, QAction* item) {
    OpenMenu(list, at, menu);
    ASSERT_TRUE(item->isVisible() && item->isEnabled()) << item->text().toStdString();
    QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, menu->actionGeometry(item).center());
    Drain();
}

// Runs command, which brings up the object dialog; body works on the dialog once it is up, then OK is
// pressed.
void OnObjectDialog(TSaveObjectForm& d, const std::function<void()>& body, const std::function<void()>& command) {
    bool shown = false;
    const TModalWatch watch([&](QWidget* m) {
        if (m != &d) return CloseUnexpectedModal(m);
        shown = true;
        body();
        if (d.isVisible()) d.BitBtn1->click();
        if (d.isVisible()) d.reject();
    });
    command();
    EXPECT_TRUE(shown) << "the object dialog did not show";
}

class PatObjectsTest : public PatWindowTest {
protected:
    // Kováčová's first diagnosis (a text, an RTF document and a picture) on the diagnosis tab.
    void ShowFirstDiagnosis() {
        Shown();
        ClickPerson(QStringLiteral("Kováčová"));
        ASSERT_TRUE(form->SwitchTab(galv::DiagnosisTab));
        ClickRow(form->Diagnoses().StatesGrid, 0);
        form->Diagnoses().ObjectTree->resize(200, 300);
    }
};

}  // namespace

TEST_F(PatObjectsTest, DiagnosisListShowsEntriesAndEnablesByMode) {
    ShowFirstDiagnosis();
    QTreeWidget* list = form->Diagnoses().ObjectTree;
    ASSERT_EQ(Texts(list), (QStringList{QString::fromUtf8("Anamnéza"), QString::fromUtf8("Laboratórium"),
                                        QString::fromUtf8("Nákres bolesti")}));
    EXPECT_EQ(list->topLevelItem(0)->toolTip(0), QString::fromUtf8("prvá návšteva"));
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(list->topLevelItem(i)->icon(0).isNull()) << i;
    EXPECT_NE(list->topLevelItem(0)->icon(0).cacheKey(), list->topLevelItem(2)->icon(0).cacheKey());

    struct Case {
        bool edit;
        bool onEntry;
        const char* menu;              // show, add, add case, properties, save, delete
        bool add, del, change, save;   // the buttons
    } cases[] = {{false, true, "eddded", false, false, false, true},
                 {false, false, "dddddd", false, false, false, true},
                 {true, true, "eeeeee", true, true, true, true},
                 {true, false, "deeddd", true, true, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.edit ? "edit " : "browse ") + (c.onEntry ? "entry" : "empty"));
        // Edit mode as the user enters and leaves it: the tab's Edit and Cancel.
        if (c.edit != form->Diagnoses().StateEditMode)
            Press(c.edit ? form->Diagnoses().EditStateButton : form->Diagnoses().CancelStateButton);
        ASSERT_EQ(form->Diagnoses().StateEditMode, c.edit);
        list->setCurrentItem(list->topLevelItem(0));
        OpenMenu(list, c.onEntry ? ItemPoint(list, 1) : EmptyPoint(list), form->Diagnoses().ObjectPopupMenu);
        EXPECT_EQ(MenuState(*form->Diagnoses().ObjectPopupMenu), QString::fromLatin1(c.menu));
        form->Diagnoses().ObjectPopupMenu->hide();
        if (c.onEntry) {
            EXPECT_EQ(list->currentItem(), list->topLevelItem(1)) << "the entry under the mouse is selected";
        }
        EXPECT_EQ(form->Diagnoses().AddObjectButton->isEnabled(), c.add);
        EXPECT_EQ(form->Diagnoses().DeleteObjectButton->isEnabled(), c.del);
        EXPECT_EQ(form->Diagnoses().EditObjectButton->isEnabled(), c.change);
        EXPECT_EQ(form->Diagnoses().SaveObjectToFileButon->isEnabled(), c.save);
    }
    Press(form->Diagnoses().CancelStateButton);
    form->resize(900, 640);
    Drain();
    Screenshot(*form, "patwindow_objects_diagnosis.png");

    // A diagnosis without objects: the three buttons are off.
    ClickRow(form->Diagnoses().StatesGrid, form->Diagnoses().StatesGrid->Model()->rowCount() - 1);
    EXPECT_EQ(list->topLevelItemCount(), 0);
    EXPECT_FALSE(form->Diagnoses().SaveObjectToFileButon->isEnabled());
    EXPECT_FALSE(form->Diagnoses().DeleteObjectButton->isEnabled());
}

TEST_F(PatObjectsTest, EntriesAreSavedToFilesAndOpenedFromBothLists) {
    ShowFirstDiagnosis();
    QTreeWidget* list = form->Diagnoses().ObjectTree;
    // The text entry saved to a file: the stored bytes.
    list->setCurrentItem(list->topLevelItem(0));
    chooser.Answers = {Path("kopia.txt")};
    Press(form->Diagnoses().SaveObjectToFileButon);
    const std::string saved = VexaServices.LoadFileToString(Path("kopia.txt"));
    EXPECT_NE(saved.find("Anam"), std::string::npos);
    EXPECT_TRUE(Messages().isEmpty());

    // The picture opened by a double click: a viewer shows it; again: the same viewer.
    DoubleClickRow(list, 2);
    ASSERT_EQ(form->ObjectViewers().Viewers.size(), 1u);
    TOutputForm* v = form->ObjectViewers().Viewers[0].get();
    EXPECT_TRUE(v->isVisible());
    EXPECT_FALSE(v->Picture().isNull());
    DoubleClickRow(list, 2);
    EXPECT_EQ(form->ObjectViewers().Viewers.size(), 1u);
    v->close();

    // The history: the list of the picked diagnosis; the menu only on an entry, with two items.
    ASSERT_TRUE(form->SwitchTab(galv::HistoryTab));
    QTreeWidget* hist = form->History().HistoryTreeView;
    hist->resize(200, 300);
    bool found = false;
    for (int r = 0; r < form->History().HistoryModel->rowCount() && !found; ++r) {
        ClickRow(form->History().HistoryTree, r);
        found = hist->topLevelItemCount() == 4;
    }
    ASSERT_TRUE(found) << "the diagnosis with a photo, an icon and two sounds";
    form->resize(900, 640);
    Drain();
    Screenshot(*form, "patwindow_objects_history.png");
    EXPECT_EQ(Texts(hist).last(), QString::fromUtf8("Ladiaci tón"));
    RightClick(hist, EmptyPoint(hist));
    Drain();
    EXPECT_FALSE(form->History().ObjectPopupMenu->isVisible());
    hist->setCurrentItem(hist->topLevelItem(1));
    OpenMenu(hist, ItemPoint(hist, 0), form->History().ObjectPopupMenu);
    EXPECT_EQ(MenuState(*form->History().ObjectPopupMenu), QStringLiteral("e---e-"));
    form->History().ObjectPopupMenu->hide();
    EXPECT_EQ(hist->currentItem(), hist->topLevelItem(0));
    // "Uložiť objekt do súboru" from the history's menu writes the photo with the extension offered.
    chooser.Answers = {Path("foto.jpg")};
    ChooseFromMenu(hist, ItemPoint(hist, 0), form->History().ObjectPopupMenu, form->History().ObjectPopupMenu->Uloiobjektdosboru1);
    EXPECT_EQ(VexaServices.LoadFileToString(Path("foto.jpg")).substr(0, 2), std::string("\xFF\xD8"));
    ChooseFromMenu(hist, ItemPoint(hist, 0), form->History().ObjectPopupMenu, form->History().ObjectPopupMenu->Zobraziobjekt1);
    ASSERT_EQ(form->ObjectViewers().Viewers.size(), 1u) << "the closed viewer is reused";
    EXPECT_TRUE(form->ObjectViewers().Viewers[0]->isVisible());
    EXPECT_FALSE(form->ObjectViewers().Viewers[0]->Picture().isNull());

    // A patient without diagnoses: the history's list holds nothing of the previous one.
    form->PatData().InsertPerson(SamplePerson(QStringLiteral("Nováková")));
    ASSERT_TRUE(form->SwitchTab(galv::PatientsTab));
    ClickPerson(QStringLiteral("Nováková"));
    ASSERT_TRUE(form->SwitchTab(galv::HistoryTab));
    EXPECT_EQ(form->History().HistoryModel->rowCount(), 0);
    EXPECT_EQ(hist->topLevelItemCount(), 0);
    EXPECT_TRUE(form->History().HistoryTreeView->Nodes().empty());
}

TEST_F(PatObjectsTest, EditModeAddsChangesAndRemovesEntriesInMemory) {
    ShowFirstDiagnosis();
    QTreeWidget* list = form->Diagnoses().ObjectTree;
    Press(form->Diagnoses().EditStateButton);
    ASSERT_TRUE(form->Diagnoses().StateEditMode);
    EXPECT_TRUE(form->Diagnoses().AddObjectButton->isEnabled());
    const QString notes = Path("notes.2024.txt");
    VexaServices.SaveStringToFile(notes, "poznamky");

    // Add: the chooser's file, the description proposed up to the first full stop.
    TSaveObjectForm& dialog = form->Diagnoses().SaveObjectForm();
    dialog.AskOpenFileName = [&](const QString&, const QString&) { return notes; };
    OnObjectDialog(dialog, [&] { dialog.CommentEdit->setText(QStringLiteral("z domu")); },
                   [&] { Press(form->Diagnoses().AddObjectButton); });
    ASSERT_EQ(form->Diagnoses().StateObjectList().size(), 4u);
    const TObjectNodeRec& added = form->Diagnoses().StateObjectList().back();
    EXPECT_EQ(added.FileName, notes);
    EXPECT_EQ(added.Description, QStringLiteral("notes"));
    EXPECT_EQ(added.Comment, QStringLiteral("z domu"));
    EXPECT_EQ(added.FormatId, 1);
    EXPECT_EQ(added.StateResId, -1);
    EXPECT_EQ(list->currentItem(), list->topLevelItem(3));
    EXPECT_EQ(list->topLevelItem(3)->toolTip(0), QStringLiteral("z domu"));

    // Cancelled in the chooser: nothing added.
    dialog.AskOpenFileName = [](const QString&, const QString&) { return QString(); };
    Press(form->Diagnoses().AddObjectButton);
    EXPECT_EQ(form->Diagnoses().StateObjectList().size(), 4u);

    // Change properties of the stored text: a new description, the same stored object.
    list->setCurrentItem(list->topLevelItem(0));
    const int storedId = form->Diagnoses().StateObjectList()[0].StateResId;
    OnObjectDialog(
        dialog,
        [&] {
            EXPECT_EQ(dialog.FileNameEdit->text(), Msg(MsgId::SoStoredInDatabase));
            EXPECT_FALSE(dialog.FileNameEdit->isEnabled());
            dialog.KeyWordsEdit->setText(QStringLiteral("Anamnéza 2"));
        },
        [&] { Press(form->Diagnoses().EditObjectButton); });
    EXPECT_EQ(list->topLevelItem(0)->text(0), QStringLiteral("Anamnéza 2"));
    EXPECT_EQ(form->Diagnoses().StateObjectList()[0].StateResId, storedId);
    EXPECT_TRUE(dialog.FileNameEdit->isEnabled()) << "enabled again for the next use";

    // Remove the two selected entries: no question, the first remaining one selected.
    list->clearSelection();
    list->topLevelItem(1)->setSelected(true);
    list->setCurrentItem(list->topLevelItem(2), 0, QItemSelectionModel::Select);
    Press(form->Diagnoses().DeleteObjectButton);
    EXPECT_EQ(Texts(list), (QStringList{QStringLiteral("Anamnéza 2"), QStringLiteral("notes")}));
    EXPECT_EQ(list->currentItem(), list->topLevelItem(0));
    EXPECT_TRUE(Messages().isEmpty());

    // Cancel forgets the edits; in browse mode the buttons do nothing.
    Press(form->Diagnoses().CancelStateButton);
    EXPECT_EQ(form->Diagnoses().StateObjectList().size(), 3u);
    EXPECT_EQ(Texts(list).first(), QString::fromUtf8("Anamnéza"));
    EXPECT_FALSE(form->Diagnoses().AddObjectButton->isEnabled());
    EXPECT_FALSE(form->Diagnoses().DeleteObjectButton->isEnabled());
    ClickRow(list, 0);
    QTest::mouseClick(form->Diagnoses().DeleteObjectButton, Qt::LeftButton);
    EXPECT_EQ(form->Diagnoses().StateObjectList().size(), 3u);
}

TEST_F(PatObjectsTest, ObjectsAreWrittenWithTheDiagnosisSave) {
    ShowFirstDiagnosis();
    QTreeWidget* list = form->Diagnoses().ObjectTree;
    const int stateId = form->SelectedStateId();
    const QString notes = Path("notes.2024.txt");
    VexaServices.SaveStringToFile(notes, "poznamky z domu");
    Press(form->Diagnoses().EditStateButton);
    TSaveObjectForm& dialog = form->Diagnoses().SaveObjectForm();
    dialog.AskOpenFileName = [&](const QString&, const QString&) { return notes; };
    OnObjectDialog(dialog, [] {}, [&] { Press(form->Diagnoses().AddObjectButton); });
    list->setCurrentItem(list->topLevelItem(2));  // the picture goes
    Press(form->Diagnoses().DeleteObjectButton);
    list->setCurrentItem(list->topLevelItem(0));
    OnObjectDialog(dialog, [&] { dialog.CommentEdit->setText(QStringLiteral("doplnené")); },
                   [&] { Press(form->Diagnoses().EditObjectButton); });
    Press(form->Diagnoses().SaveStateButton);
    EXPECT_FALSE(form->Diagnoses().StateEditMode);
    EXPECT_TRUE(Messages().isEmpty()) << Messages().join('\n').toStdString();

    QStringList stored;
    for (const TObjectNodeRec& n : form->PatData().StateObjects(stateId)) stored << n.Description + "/" + n.Comment;
    EXPECT_EQ(stored, (QStringList{QString::fromUtf8("Anamnéza/doplnené"), QString::fromUtf8("Laboratórium/"),
                                   QStringLiteral("notes/")}));
    ASSERT_EQ(Texts(list), (QStringList{QString::fromUtf8("Anamnéza"), QString::fromUtf8("Laboratórium"),
                                        QStringLiteral("notes")}));
    for (const TObjectNodeRec& n : form->Diagnoses().StateObjectList()) EXPECT_NE(n.StateResId, -1) << "stored now";
    // The new object opens from the database, not from the chosen file.
    QFile::remove(notes);
    DoubleClickRow(list, 2);
    ASSERT_EQ(form->ObjectViewers().Viewers.size(), 1u);
    EXPECT_TRUE(form->ObjectViewers().Viewers[0]->DCMemo1->toPlainText().contains(QStringLiteral("poznamky z domu")));
}

// A picture file of bytes no decoder reads, attached and opened as the user does: the user is told that
// it cannot be shown and no viewer window opens, whether the file is stored in the database, kept as a
// local copy or not stored yet. A file extracted for it goes, a local copy stays; a good picture
// then still opens in the viewer left free.
TEST_F(PatObjectsTest, PictureThatCannotBeShownIsToldAndOpensNoWindow) {
    ShowFirstDiagnosis();
    QTreeWidget* list = form->Diagnoses().ObjectTree;
    TSaveObjectForm& dialog = form->Diagnoses().SaveObjectForm();
    std::string noise(4096, '\0');
    quint32 seed = 12345;
    for (char& c : noise) c = char((seed = seed * 1103515245u + 12345u) >> 24);
    struct Case {
        const char* name;
        int mode;   // database, local copy
        bool save;  // the diagnosis saved before the double click
    } cases[] = {{"sum0", 1, true}, {"sum1", 0, true}, {"sum2", 1, false}};
    auto filesFolder = [&] { return QDir(Path(QStringLiteral("FILES"))).entryList(QDir::Files); };
    auto visibleViewers = [&] {
        int n = 0;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<TOutputForm*>(w) && w->isVisible()) ++n;
        return n;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        prompt.Clear();
        const QString file = Path(QString::fromLatin1(c.name) + ".jpg");
        VexaServices.SaveStringToFile(file, noise);
        Press(form->Diagnoses().EditStateButton);
        dialog.AskOpenFileName = [&](const QString&, const QString&) { return file; };
        OnObjectDialog(dialog, [&] { Press(dialog.ModeButtons[c.mode]); }, [&] { Press(form->Diagnoses().AddObjectButton); });
        const QStringList before = filesFolder();
        if (c.save) Press(form->Diagnoses().SaveStateButton);
        const QStringList copies = filesFolder();
        ASSERT_TRUE(Messages().isEmpty()) << Messages().join('\n').toStdString();
        const int row = Texts(list).indexOf(QString::fromLatin1(c.name));
        ASSERT_GE(row, 0);
        DoubleClickRow(list, row);
        Drain();
        EXPECT_EQ(Messages(), QStringList{Msg(MsgId::PvPictureUnreadable)});
        EXPECT_EQ(prompt.History().empty() ? TPromptKind::Information : prompt.History()[0].kind, TPromptKind::Error);
        EXPECT_EQ(visibleViewers(), 0);
        EXPECT_FALSE(QFileInfo::exists(Path(QStringLiteral("~Temp$$$.jpg")))) << "the extracted file goes";
        EXPECT_EQ(filesFolder(), copies) << "a local copy stays";
        if (c.save && c.mode == 1) {
            EXPECT_GT(copies.size(), before.size());
        }
        if (!c.save) Press(form->Diagnoses().CancelStateButton);
    }
    // The demo's drawing opens in the viewer left free.
    prompt.Clear();
    DoubleClickRow(list, Texts(list).indexOf(QString::fromUtf8("Nákres bolesti")));
    Drain();
    EXPECT_TRUE(Messages().isEmpty()) << Messages().join('\n').toStdString();
    ASSERT_EQ(visibleViewers(), 1);
    TOutputForm* v = form->ObjectViewers().Viewers[0].get();
    ASSERT_TRUE(v->isVisible());
    EXPECT_FALSE(v->Picture().isNull());
    EXPECT_GT(v->width(), 100);
    EXPECT_GT(v->height(), 100);
    v->close();
}

// An object not stored yet is saved to a file as any other: an existing file is replaced only after the
// question, and its own file is left alone without one.
TEST_F(PatObjectsTest, SavingANewObjectAsksBeforeReplacingAFile) {
    ShowFirstDiagnosis();
    const QString notes = Path("notes.txt");
    VexaServices.SaveStringToFile(notes, "nove poznamky");
    const QString existing = Path("stare.txt");
    VexaServices.SaveStringToFile(existing, "stare");
    Press(form->Diagnoses().EditStateButton);
    TSaveObjectForm& dialog = form->Diagnoses().SaveObjectForm();
    dialog.AskOpenFileName = [&](const QString&, const QString&) { return notes; };
    OnObjectDialog(dialog, [] {}, [&] { Press(form->Diagnoses().AddObjectButton); });
    ASSERT_NE(form->Diagnoses().ObjectTree->Focused(), nullptr);
    ASSERT_EQ(form->Diagnoses().ObjectTree->Focused()->StateResId, -1);
    struct Case {
        const char* name;
        QString target;
        TPromptAnswer answer;
        bool asked;
        const char* content;  // the target's afterwards
    };
    const Case cases[] = {
        {"an existing file, No", existing, TPromptAnswer::No, true, "stare"},
        {"an existing file, Yes", existing, TPromptAnswer::Yes, true, "nove poznamky"},
        {"the object's own file", notes, TPromptAnswer::Yes, false, "nove poznamky"},
        {"a new file", Path("iny.txt"), TPromptAnswer::Yes, false, "nove poznamky"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        prompt.Clear();
        if (c.asked) prompt.Answer(c.answer);
        chooser.Answers = {c.target};
        Press(form->Diagnoses().SaveObjectToFileButon);
        EXPECT_EQ(Messages(), c.asked ? QStringList{Msg(MsgId::PatAskOverwriteFile)} : QStringList());
        EXPECT_EQ(prompt.History().empty() ? TPromptKind::Warning : prompt.History()[0].kind, TPromptKind::Warning);
        EXPECT_EQ(VexaServices.LoadFileToString(c.target), std::string(c.content));
    }
    Press(form->Diagnoses().CancelStateButton);
}

namespace {
// Runs command, which brings up the list editor; the user's work in it once it is up (rows clicked,
// buttons pressed, text typed), then the editor is closed.
void InListEditor(const std::function<void(TEditTypeForm&)>& work, const std::function<void()>& command) {
    bool shown = false;
    const TModalWatch watch([&](QWidget* m) {
        auto* f = qobject_cast<TEditTypeForm*>(m);
        if (!f) return CloseUnexpectedModal(m);
        shown = true;
        work(*f);
        f->reject();
    });
    command();
    EXPECT_TRUE(shown) << "the list editor did not show";
}

void ClickEntry(TEditTypeForm& f, const QString& text) {
    for (int r = 0; r < f.TypLiekovGrid->rowCount(); ++r)
        if (f.TypLiekovGrid->item(r, 1) && f.TypLiekovGrid->item(r, 1)->text() == text) return ClickRow(f.TypLiekovGrid, r);
    ADD_FAILURE() << "no entry " << text.toStdString();
}

void RenameEntry(TEditTypeForm& f, const QString& from, const QString& to) {
    ClickEntry(f, from);
    Press(f.EditButton);
    TypeOver(f.TypLiekuEdit, to);
    Press(f.SaveButton);
}
}  // namespace

TEST_F(PatObjectsTest, TreatmentListButtonsEditTheListsWhileATreatmentIsEdited) {
    Shown();
    ClickPerson(QStringLiteral("Kováčová"));
    ASSERT_TRUE(form->SwitchTab(galv::TreatmentTab));
    TTreatmentPage& t = form->Treatments();
    EXPECT_FALSE(t.AddTreatmentTypeButton->isEnabled());
    EXPECT_FALSE(t.AddRemedyName->isEnabled());
    EXPECT_EQ(t.AddTreatmentTypeButton->toolTip(), Msg(MsgId::EtCaption));
    EXPECT_EQ(t.AddRemedyName->toolTip(), Msg(MsgId::EtNamesCaption));
    Press(t.NewTreatment);
    form->resize(900, 640);
    Drain();
    Screenshot(*form, "patwindow_treatment_list_buttons.png");
    ASSERT_TRUE(t.AddTreatmentTypeButton->isEnabled());
    ASSERT_TRUE(t.AddRemedyName->isEnabled());

    Pick(t.TypLiekuComboBox, QStringLiteral("Fytoterapia"));
    InListEditor([](TEditTypeForm& f) { RenameEntry(f, QStringLiteral("Fytoterapia"), QStringLiteral("Bylinky")); },
                 [&] { Press(t.AddTreatmentTypeButton); });
    EXPECT_EQ(t.TypLiekuComboBox->currentText(), QStringLiteral("Bylinky"));

    Pick(t.TypLiekuComboBox, QStringLiteral("Homeopatikum"));
    Pick(t.NazovLiekuComboBox, QStringLiteral("Belladonna"));
    InListEditor([](TEditTypeForm& f) { RenameEntry(f, QStringLiteral("Belladonna"), QStringLiteral("Atropa belladonna")); },
                 [&] { Press(t.AddRemedyName); });
    EXPECT_EQ(t.NazovLiekuComboBox->currentText(), QStringLiteral("Atropa belladonna"));
    EXPECT_EQ(t.TypLiekuComboBox->currentText(), QStringLiteral("Homeopatikum"));
    EXPECT_TRUE(Messages().isEmpty()) << Messages().join('\n').toStdString();
    Press(t.CancelTreatment);
}

// The chosen remedy goes only with its type: renamed in the type editor, the type keeps it; deleted
// there, the list shows another type's remedies and none of them chosen.
TEST_F(PatObjectsTest, TypeEditorKeepsTheChosenRemedyWhileItsTypeStays) {
    Shown();
    // A type no treatment uses, with a remedy of its own, so the editor may delete it.
    TPatData& data = form->PatData();
    data.InsertRemedy(QStringLiteral("Arnica D6"), data.InsertTreatmentType(QString::fromUtf8("Tinktúry")));
    struct Case {
        const char* name;
        const char* type;
        const char* remedy;
        std::function<void(TEditTypeForm&)> work;
        const char* typeAfter;
        const char* remedyAfter;
    };
    const Case cases[] = {
        {"its type renamed", "Homeopatikum", "Belladonna",
         [](TEditTypeForm& f) { RenameEntry(f, QStringLiteral("Homeopatikum"), QString::fromUtf8("Homeopatiká")); },
         "Homeopatiká", "Belladonna"},
        {"its type deleted", "Tinktúry", "Arnica D6",
         [](TEditTypeForm& f) {
             ClickEntry(f, QString::fromUtf8("Tinktúry"));
             Press(f.DeleteButton);
         },
         "Homeopatiká", ""},
    };
    ClickPerson(QStringLiteral("Kováčová"));
    ASSERT_TRUE(form->SwitchTab(galv::TreatmentTab));
    TTreatmentPage& t = form->Treatments();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Press(t.NewTreatment);
        Pick(t.TypLiekuComboBox, QString::fromUtf8(c.type));
        Pick(t.NazovLiekuComboBox, QString::fromUtf8(c.remedy));
        InListEditor(c.work, [&] { Press(t.AddTreatmentTypeButton); });
        EXPECT_EQ(t.TypLiekuComboBox->currentText(), QString::fromUtf8(c.typeAfter));
        EXPECT_EQ(t.NazovLiekuComboBox->currentText(), QString::fromUtf8(c.remedyAfter));
        EXPECT_EQ(t.NazovLiekuComboBox->findText(QString::fromUtf8(c.remedy)) >= 0, *c.remedyAfter != 0)
            << "the list holds the remedies of the type shown";
        EXPECT_TRUE(Messages().isEmpty()) << Messages().join('\n').toStdString();
        Press(t.CancelTreatment);
    }
}

TEST_F(PatObjectsTest, EveryDemoObjectOpensInItsViewer) {
    Shown();
    TObjectViewers& viewers = form->ObjectViewers();
    viewers.SoundAvailable = true;
    viewers.MakeSoundPlayer = [] {
        auto p = std::make_unique<TFakeSoundPlayer>();
        p->length = 0.5;
        return p;
    };
    QStringList cases;
    viewers.OpenCase = [&](const QString& file) {
        cases << QFileInfo(file).fileName();
        return true;
    };
    std::vector<std::pair<int, int>> objects;  // (id, format)
    form->PatData().Query("SELECT StateResId, ResFormatId FROM StateResources WHERE ResFormatId <> 0 ORDER BY StateResId",
                          [&](TDISqlite3UniDirQuery& q) { objects.push_back({q.AsInteger(0), q.AsInteger(1)}); });
    ASSERT_EQ(objects.size(), 10u);
    using L = TOutputForm::TLayout;
    for (const auto& [id, format] : objects) {
        SCOPED_TRACE(format);
        TObjectNodeRec entry;
        entry.StateResId = id;
        entry.FormatId = format;
        TOutputForm* v = OpenObjectEntry(viewers, form->PatData(), entry);
        const int image = ObjectImageIndex(format);
        const L expected = format == patformat::Case ? L::None
                           : image <= 1              ? L::Text
                           : image == 2              ? L::Picture
                                                     : L::Sound;
        if (expected == L::None) {
            EXPECT_EQ(v, nullptr);
            continue;
        }
        ASSERT_NE(v, nullptr);
        EXPECT_EQ(v->Layout(), expected);
        if (expected == L::Text) {
            EXPECT_FALSE(v->DCMemo1->toPlainText().trimmed().isEmpty());
        } else if (expected == L::Picture) {
            EXPECT_FALSE(v->Picture().isNull());
        }
    }
    int caseId = -1;
    for (const auto& [id, format] : objects)
        if (format == patformat::Case) caseId = id;
    EXPECT_EQ(cases, QStringList{QStringLiteral("~$ID%1.gvc").arg(caseId)}) << "the case goes to the main window";
    EXPECT_TRUE(Messages().isEmpty()) << Messages().join('\n').toStdString();
}
