// The object lists of the patient window on the demo: entries with their images and hints, the
// buttons and the object menu per list and mode, saving an entry to a file, opening it in a viewer,
// and adding, changing and removing entries while the diagnosis is edited.
#include <QAction>
#include <QFile>
#include <QFileInfo>
#include <QTextEdit>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include "patients/ui/diagnosisobjects.h"
#include "patients/ui/edittypeform.h"
#include "patients/ui/objectviewers.h"
#include "patients/ui/saveobjectform.h"
#include "../patdata_fixture.h"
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

// Runs body on the object dialog once it shows, then presses OK.
void OnObjectDialog(TSaveObjectForm& d, std::function<void()> body) {
    QTimer::singleShot(0, &d, [&d, body] {
        WaitFor([&d] { return d.isVisible(); });
        body();
        if (d.isVisible()) d.BitBtn1->click();
        if (d.isVisible()) d.reject();
    });
}

class PatObjectsTest : public PatWindowTest {
protected:
    // Kováčová's first diagnosis (a text, an RTF document and a picture) on the diagnosis tab.
    void ShowFirstDiagnosis() {
        Shown();
        ClickPerson(QStringLiteral("Kováčová"));
        ASSERT_TRUE(form->SwitchTab(TPatManForm::DiagnosisTab));
        TPatManForm::SelectRow(form->StatesGrid, 0);
        form->StatesGridClick();
        form->ObjectTree->resize(200, 300);
    }
};

}  // namespace

TEST_F(PatObjectsTest, DiagnosisListShowsEntriesAndEnablesByMode) {
    ShowFirstDiagnosis();
    QTreeWidget* list = form->ObjectTree;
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
        form->StateEditMode = c.edit;
        form->UpdateObjectButtons();
        form->ObjectTreeMouseDown(c.onEntry ? ItemPoint(list, 1) : EmptyPoint(list));
        EXPECT_EQ(MenuState(*form->ObjectPopupMenu), QString::fromLatin1(c.menu));
        form->ObjectPopupMenu->hide();
        if (c.onEntry) {
            EXPECT_EQ(list->currentItem(), list->topLevelItem(1)) << "the entry under the mouse is selected";
        }
        EXPECT_EQ(form->AddObjectButton->isEnabled(), c.add);
        EXPECT_EQ(form->DeleteObjectButton->isEnabled(), c.del);
        EXPECT_EQ(form->EditObjectButton->isEnabled(), c.change);
        EXPECT_EQ(form->SaveObjectToFileButon->isEnabled(), c.save);
    }
    form->StateEditMode = false;
    form->UpdateObjectButtons();
    form->resize(900, 640);
    Drain();
    Screenshot(*form, "patwindow_objects_diagnosis.png");

    // A diagnosis without objects: the three buttons are off.
    TPatManForm::SelectRow(form->StatesGrid, form->StatesModel->rowCount() - 1);
    form->StatesGridClick();
    EXPECT_EQ(list->topLevelItemCount(), 0);
    EXPECT_FALSE(form->SaveObjectToFileButon->isEnabled());
    EXPECT_FALSE(form->DeleteObjectButton->isEnabled());
}

TEST_F(PatObjectsTest, EntriesAreSavedToFilesAndOpenedFromBothLists) {
    ShowFirstDiagnosis();
    QTreeWidget* list = form->ObjectTree;
    // The text entry saved to a file: the stored bytes.
    list->setCurrentItem(list->topLevelItem(0));
    chooser.Answers = {Path("kopia.txt")};
    form->SaveObjectToFileButon->click();
    const std::string saved = VexaServices.LoadFileToString(Path("kopia.txt"));
    EXPECT_NE(saved.find("Anam"), std::string::npos);
    EXPECT_TRUE(Messages().isEmpty());

    // The picture opened by a double click: a viewer shows it; again: the same viewer.
    list->setCurrentItem(list->topLevelItem(2));
    form->ObjectTreeDblClick();
    ASSERT_EQ(form->ObjectViewers().Viewers.size(), 1u);
    TOutputForm* v = form->ObjectViewers().Viewers[0].get();
    EXPECT_TRUE(v->isVisible());
    EXPECT_FALSE(v->Picture().isNull());
    form->ObjectTreeDblClick();
    EXPECT_EQ(form->ObjectViewers().Viewers.size(), 1u);
    v->close();

    // The history: the list of the picked diagnosis; the menu only on an entry, with two items.
    ASSERT_TRUE(form->SwitchTab(TPatManForm::HistoryTab));
    QTreeWidget* hist = form->HistoryTreeView;
    hist->resize(200, 300);
    bool found = false;
    for (int r = 0; r < form->HistoryModel->rowCount() && !found; ++r) {
        form->HistoryTree->setCurrentIndex(form->HistoryModel->index(r, 0));
        form->HistoryTreeClick();
        found = hist->topLevelItemCount() == 4;
    }
    ASSERT_TRUE(found) << "the diagnosis with a photo, an icon and two sounds";
    form->resize(900, 640);
    Drain();
    Screenshot(*form, "patwindow_objects_history.png");
    EXPECT_EQ(Texts(hist).last(), QString::fromUtf8("Ladiaci tón"));
    form->HistoryTreeViewMouseDown(EmptyPoint(hist));
    EXPECT_FALSE(form->ObjectPopupMenu->isVisible());
    form->HistoryTreeViewMouseDown(ItemPoint(hist, 0));
    EXPECT_EQ(MenuState(*form->ObjectPopupMenu), QStringLiteral("e---e-"));
    form->ObjectPopupMenu->hide();
    EXPECT_EQ(hist->currentItem(), hist->topLevelItem(0));
    // "Uložiť objekt do súboru" from the history's menu writes the photo with the extension offered.
    chooser.Answers = {Path("foto.jpg")};
    form->ObjectPopupMenu->Uloiobjektdosboru1->trigger();
    EXPECT_EQ(VexaServices.LoadFileToString(Path("foto.jpg")).substr(0, 2), std::string("\xFF\xD8"));
    form->ObjectPopupMenu->Zobraziobjekt1->trigger();
    ASSERT_EQ(form->ObjectViewers().Viewers.size(), 1u) << "the closed viewer is reused";
    EXPECT_TRUE(form->ObjectViewers().Viewers[0]->isVisible());
    EXPECT_FALSE(form->ObjectViewers().Viewers[0]->Picture().isNull());

    // A patient without diagnoses: the history's list holds nothing of the previous one.
    form->PatData().InsertPerson(SamplePerson(QStringLiteral("Nováková")));
    ASSERT_TRUE(form->SwitchTab(TPatManForm::PatientsTab));
    ClickPerson(QStringLiteral("Nováková"));
    ASSERT_TRUE(form->SwitchTab(TPatManForm::HistoryTab));
    EXPECT_EQ(form->HistoryModel->rowCount(), 0);
    EXPECT_EQ(hist->topLevelItemCount(), 0);
    EXPECT_TRUE(form->HistoryObjectNodes.empty());
}

TEST_F(PatObjectsTest, EditModeAddsChangesAndRemovesEntriesInMemory) {
    ShowFirstDiagnosis();
    QTreeWidget* list = form->ObjectTree;
    form->EditStateButtonClick();
    ASSERT_TRUE(form->StateEditMode);
    EXPECT_TRUE(form->AddObjectButton->isEnabled());
    const QString notes = Path("notes.2024.txt");
    VexaServices.SaveStringToFile(notes, "poznamky");

    // Add: the chooser's file, the description proposed up to the first full stop.
    TSaveObjectForm& dialog = form->SaveObjectForm();
    dialog.AskOpenFileName = [&](const QString&, const QString&) { return notes; };
    OnObjectDialog(dialog, [&] { dialog.CommentEdit->setText(QStringLiteral("z domu")); });
    form->AddObjectButton->click();
    ASSERT_EQ(form->StateObjectList.size(), 4u);
    const TObjectNodeRec& added = form->StateObjectList.back();
    EXPECT_EQ(added.FileName, notes);
    EXPECT_EQ(added.Description, QStringLiteral("notes"));
    EXPECT_EQ(added.Comment, QStringLiteral("z domu"));
    EXPECT_EQ(added.FormatId, 1);
    EXPECT_EQ(added.StateResId, -1);
    EXPECT_EQ(list->currentItem(), list->topLevelItem(3));
    EXPECT_EQ(list->topLevelItem(3)->toolTip(0), QStringLiteral("z domu"));

    // Cancelled in the chooser: nothing added.
    dialog.AskOpenFileName = [](const QString&, const QString&) { return QString(); };
    form->AddObjectButton->click();
    EXPECT_EQ(form->StateObjectList.size(), 4u);

    // Change properties of the stored text: a new description, the same stored object.
    list->setCurrentItem(list->topLevelItem(0));
    const int storedId = form->StateObjectList[0].StateResId;
    OnObjectDialog(dialog, [&] {
        EXPECT_EQ(dialog.FileNameEdit->text(), Msg(MsgId::SoStoredInDatabase));
        EXPECT_FALSE(dialog.FileNameEdit->isEnabled());
        dialog.KeyWordsEdit->setText(QStringLiteral("Anamnéza 2"));
    });
    form->EditObjectButton->click();
    EXPECT_EQ(list->topLevelItem(0)->text(0), QStringLiteral("Anamnéza 2"));
    EXPECT_EQ(form->StateObjectList[0].StateResId, storedId);
    EXPECT_TRUE(dialog.FileNameEdit->isEnabled()) << "enabled again for the next use";

    // Remove the two selected entries: no question, the first remaining one selected.
    list->clearSelection();
    list->topLevelItem(1)->setSelected(true);
    list->setCurrentItem(list->topLevelItem(2), 0, QItemSelectionModel::Select);
    form->DeleteObjectButton->click();
    EXPECT_EQ(Texts(list), (QStringList{QStringLiteral("Anamnéza 2"), QStringLiteral("notes")}));
    EXPECT_EQ(list->currentItem(), list->topLevelItem(0));
    EXPECT_TRUE(Messages().isEmpty());

    // Cancel forgets the edits; in browse mode the buttons do nothing.
    form->CancelStateButtonClick();
    EXPECT_EQ(form->StateObjectList.size(), 3u);
    EXPECT_EQ(Texts(list).first(), QString::fromUtf8("Anamnéza"));
    EXPECT_FALSE(form->AddObjectButton->isEnabled());
    EXPECT_FALSE(form->DeleteObjectButton->isEnabled());
    list->setCurrentItem(list->topLevelItem(0));
    form->DeleteObjectButtonClick();
    EXPECT_EQ(form->StateObjectList.size(), 3u);
}

TEST_F(PatObjectsTest, ObjectsAreWrittenWithTheDiagnosisSave) {
    ShowFirstDiagnosis();
    QTreeWidget* list = form->ObjectTree;
    const int stateId = form->GetSelectedStateId();
    const QString notes = Path("notes.2024.txt");
    VexaServices.SaveStringToFile(notes, "poznamky z domu");
    form->EditStateButtonClick();
    TSaveObjectForm& dialog = form->SaveObjectForm();
    dialog.AskOpenFileName = [&](const QString&, const QString&) { return notes; };
    OnObjectDialog(dialog, [] {});
    form->AddObjectButton->click();
    list->setCurrentItem(list->topLevelItem(2));  // the picture goes
    form->DeleteObjectButton->click();
    list->setCurrentItem(list->topLevelItem(0));
    OnObjectDialog(dialog, [&] { dialog.CommentEdit->setText(QStringLiteral("doplnené")); });
    form->EditObjectButton->click();
    form->SaveStateButtonClick();
    EXPECT_FALSE(form->StateEditMode);
    EXPECT_TRUE(Messages().isEmpty()) << Messages().join('\n').toStdString();

    QStringList stored;
    for (const TObjectNodeRec& n : form->PatData().StateObjects(stateId)) stored << n.Description + "/" + n.Comment;
    EXPECT_EQ(stored, (QStringList{QString::fromUtf8("Anamnéza/doplnené"), QString::fromUtf8("Laboratórium/"),
                                   QStringLiteral("notes/")}));
    ASSERT_EQ(Texts(list), (QStringList{QString::fromUtf8("Anamnéza"), QString::fromUtf8("Laboratórium"),
                                        QStringLiteral("notes")}));
    for (const TObjectNodeRec& n : form->StateObjectList) EXPECT_NE(n.StateResId, -1) << "stored now";
    // The new object opens from the database, not from the chosen file.
    QFile::remove(notes);
    list->setCurrentItem(list->topLevelItem(2));
    form->ObjectTreeDblClick();
    ASSERT_EQ(form->ObjectViewers().Viewers.size(), 1u);
    EXPECT_TRUE(form->ObjectViewers().Viewers[0]->DCMemo1->toPlainText().contains(QStringLiteral("poznamky z domu")));
}

namespace {
// Renames an entry in the list editor once it shows, then closes it.
void RenameInEditor(const QString& from, const QString& to) {
    QTimer::singleShot(0, [from, to] {
        WaitFor([] { return qobject_cast<TEditTypeForm*>(QApplication::activeModalWidget()) != nullptr; });
        auto* f = qobject_cast<TEditTypeForm*>(QApplication::activeModalWidget());
        if (!f) return;
        for (int r = 0; r < f->TypLiekovGrid->rowCount(); ++r)
            if (f->TypLiekovGrid->item(r, 1) && f->TypLiekovGrid->item(r, 1)->text() == from) f->TypLiekovGrid->setCurrentCell(r, 1);
        f->TypLiekovGridClick();
        f->EditButtonClick();
        f->TypLiekuEdit->setText(to);
        f->SaveButtonClick();
        f->reject();
    });
}
}  // namespace

TEST_F(PatObjectsTest, TreatmentListButtonsEditTheListsWhileATreatmentIsEdited) {
    Shown();
    ClickPerson(QStringLiteral("Kováčová"));
    ASSERT_TRUE(form->SwitchTab(TPatManForm::TreatmentTab));
    EXPECT_FALSE(form->AddTreatmentTypeButton->isEnabled());
    EXPECT_FALSE(form->AddRemedyName->isEnabled());
    EXPECT_EQ(form->AddTreatmentTypeButton->toolTip(), Msg(MsgId::EtCaption));
    EXPECT_EQ(form->AddRemedyName->toolTip(), Msg(MsgId::EtNamesCaption));
    form->NewTreatmentClick();
    form->resize(900, 640);
    Drain();
    Screenshot(*form, "patwindow_treatment_list_buttons.png");
    ASSERT_TRUE(form->AddTreatmentTypeButton->isEnabled());
    ASSERT_TRUE(form->AddRemedyName->isEnabled());

    form->TypLiekuComboBox->setCurrentIndex(form->TypLiekuComboBox->findText(QStringLiteral("Fytoterapia")));
    RenameInEditor(QStringLiteral("Fytoterapia"), QStringLiteral("Bylinky"));
    form->AddTreatmentTypeButton->click();
    EXPECT_EQ(form->TypLiekuComboBox->currentText(), QStringLiteral("Bylinky"));

    form->TypLiekuComboBox->setCurrentIndex(form->TypLiekuComboBox->findText(QStringLiteral("Homeopatikum")));
    form->TypLiekuComboBoxClick();
    form->NazovLiekuComboBox->setCurrentIndex(form->NazovLiekuComboBox->findText(QStringLiteral("Belladonna")));
    RenameInEditor(QStringLiteral("Belladonna"), QStringLiteral("Atropa belladonna"));
    form->AddRemedyName->click();
    EXPECT_EQ(form->NazovLiekuComboBox->currentText(), QStringLiteral("Atropa belladonna"));
    EXPECT_EQ(form->TypLiekuComboBox->currentText(), QStringLiteral("Homeopatikum"));
    EXPECT_TRUE(Messages().isEmpty()) << Messages().join('\n').toStdString();
    form->CancelTreatmentClick();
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
