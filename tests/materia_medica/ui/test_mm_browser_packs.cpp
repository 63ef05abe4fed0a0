// The browser with its registered packs: the installer's hand-over, removing a pack from the options
// dialog, the preview of hit rows, single materia medica mode and the found-words window.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QStandardItemModel>
#include <QStatusBar>
#include <QLabel>
#include <QPushButton>
#include <QTabBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTest>
#include <QTextEdit>
#include <QToolButton>
#include <QTreeWidget>

#include "ground/messages/prompt.h"
#include "materia_medica/demo/mmdemo.h"
#include "materia_medica/ui/mainmmform.h"
#include "materia_medica/ui/mmdialogs.h"
#include "materia_medica/ui/mmoptionsform.h"
#include "materia_medica/ui/mmpackforms.h"
#include "materia_medica/ui/mmpreviewform.h"
#include "storage/base/codepage.h"
#include "demo_browser_test.h"

using namespace galv::mm;

namespace {

class BrowserPacks : public viewer_test::DemoBrowserTest {
protected:
    void Write(const QString& name, const QByteArray& text) {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    void Search(const char* query) {
        form->SearchComboBox->setEditText(QString::fromUtf8(query));
        form->SearchMMtButtonClick();
        ASSERT_TRUE(form->ResultsShown()) << query;
    }
    QString Row(int row, int col) const { return form->StringGrid1->model()->index(row - 1, col).data().toString(); }
    bool AnyPackEntry(int pack) const {
        for (const TUsedSourceRec& r : form->Options().UsedSources)
            if (r.PackIndex == pack) return true;
        return false;
    }
};

// Fragments drawn white on red: the marked hits.
QStringList Marked(QTextEdit* memo) {
    QStringList out;
    for (QTextBlock b = memo->document()->begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().background().color() == QColor(255, 0, 0)) out << it.fragment().text();
    return out;
}

TEST_F(BrowserPacks, RegisteredFolderPackOpensFromTheSettings) {
    ASSERT_EQ(form->Packs().Custom.size(), 1u);
    EXPECT_EQ(form->Settings().CustomPacks.front().Name, QStringLiteral("Poranenia"));
    EXPECT_TRUE(AnyPackEntry(0));
    // Only the registered pack, not every folder under MMPacks/: the descriptor pack waits for the dialog.
    EXPECT_FALSE(AnyPackEntry(1));
}

TEST_F(BrowserPacks, HandOverAtFirstShowing) {
    Write("InstallMM.000", "Detsk\xe1;\\MMPacks\\Detska\\detska.mmd\r\n\r\nPoranenia;\\MMPacks\\Poranenia\\\r\n");
    Write("InstallMM.007", "Chyba;\\MMPacks\\Nie je\\\r\nbez bodkočiarky\r\n");
    Open();
    ASSERT_EQ(form->Packs().Custom.size(), 2u);  // the registered folder pack named again adds no copy
    EXPECT_EQ(form->Settings().CustomPacks[1].Name, QString::fromUtf8("Detská"));
    EXPECT_TRUE(AnyPackEntry(1));
    EXPECT_FALSE(QFile::exists(dir.filePath("InstallMM.000")));
    EXPECT_TRUE(QFile::exists(dir.filePath("InstallMM.007")));  // every line failed: kept for the next start
    ASSERT_EQ(prompt.History().size(), 2u);
    EXPECT_EQ(prompt.History()[0].text, QString::fromUtf8("Zvolený MM Pack je neplatný. Niektoré jeho súbory sú poškodené."));
    // The next run opens both from galv.cfg.
    prompt.Clear();
    Open();
    EXPECT_EQ(form->Packs().Custom.size(), 2u);
    EXPECT_EQ(prompt.History().size(), 2u);  // the kept file fails again
}

TEST_F(BrowserPacks, RemovingAPackRefreshesHoweverTheOptionsDialogCloses) {
    Search("rany");
    bool fromFolderPack = false;
    for (const TResultIndex& r : form->Results())
        for (int i = 0; i < r.PackIndexes.Count(); ++i) fromFolderPack |= r.PackIndexes[i] == 0;
    ASSERT_TRUE(fromFolderPack);
    form->OpenPreview(1);
    ASSERT_NE(form->Preview(), nullptr);
    ASSERT_TRUE(form->Preview()->isVisible());
    form->RunAddRemoveDialog = [](TAddRemoveMMForm& d) {
        ASSERT_EQ(d.MMTree->topLevelItemCount(), 1);
        d.MMTree->setCurrentItem(d.MMTree->topLevelItem(0));
        d.RemoveMMButtonClick();
    };
    prompt.Answer(galv::TPromptAnswer::Yes);
    form->RunOptionsDialog = [](TMMOptionsForm& f) {
        f.AddRemoveMMButton->click();
        f.reject();  // cancelled, yet the packs changed
        return false;
    };
    EXPECT_FALSE(form->OptionsButtonClick());
    EXPECT_TRUE(form->Packs().Custom.empty());
    EXPECT_TRUE(form->Settings().CustomPacks.empty());
    EXPECT_FALSE(AnyPackEntry(0));
    EXPECT_FALSE(form->ResultsShown());
    EXPECT_TRUE(form->Results().empty());
    EXPECT_FALSE(form->ResultsHideListButton->isEnabled());
    EXPECT_FALSE(form->Preview()->isVisible());
    for (const TMMTab& t : form->Tabs()) EXPECT_EQ(t.PackIndex, -1);
    // Gone from galv.cfg at the end of the run too.
    Open();
    EXPECT_TRUE(form->Packs().Custom.empty());
}

// Brought back from the taskbar, the preview stays where the user moved it.
TEST_F(BrowserPacks, ARestoredPreviewStaysWhereTheUserMovedIt) {
    Search("teplo");
    form->OpenPreview(1);
    TPreviewForm* p = form->Preview();
    ASSERT_NE(p, nullptr);
    const QPoint moved = p->pos() + QPoint(31, 17);
    p->move(moved);
    QApplication::processEvents();
    p->showMinimized();
    QApplication::processEvents();
    p->showNormal();
    QApplication::processEvents();
    EXPECT_FALSE(p->isMinimized());
    EXPECT_EQ(p->pos(), moved);
}

TEST_F(BrowserPacks, PreviewFollowsTheHitList) {
    Search("teplo");
    const int rows = form->StringGrid1->model()->rowCount();
    ASSERT_GE(rows, 3);
    form->SelectResult(1);
    EXPECT_EQ(form->Preview(), nullptr);  // a click alone opens none
    form->OpenPreview(1);
    TPreviewForm* p = form->Preview();
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(p->isVisible());
    EXPECT_EQ(p->windowTitle(), Row(1, 0));
    ASSERT_EQ(p->TabCount(), 1);
    EXPECT_EQ(p->StatusBar->currentMessage().section(QStringLiteral(", "), -1), Row(1, 2));
    for (const QString& m : Marked(p->PreviewMemo)) EXPECT_TRUE(m.toLower().contains(QStringLiteral("tepl"))) << m.toStdString();
    EXPECT_FALSE(Marked(p->PreviewMemo).isEmpty());
    if (const QString shots = qEnvironmentVariable("GALV_SCREENSHOT_DIR"); !shots.isEmpty()) {
        QApplication::processEvents();
        p->grab().save(shots + "/mm_preview_from_hit_list.png");
        form->grab().save(shots + "/mm_browser_with_packs.png");
    }
    EXPECT_FALSE(p->PrevRemedyButton->isEnabled());
    // The text search starts with the query's first word; Enter in the text finds the next one.
    EXPECT_EQ(p->FindText(), QStringLiteral("teplo"));
    ASSERT_TRUE(p->FindNext());
    EXPECT_EQ(p->PreviewMemo->textCursor().selectedText().toLower(), QStringLiteral("teplo"));
    p->AskFindText = [](QString& text) {
        EXPECT_EQ(text, QStringLiteral("teplo"));
        text = QStringLiteral("nič také");
        return true;
    };
    p->SearchToolBarClick();
    EXPECT_FALSE(p->PreviewMemo->textCursor().hasSelection());
    // A row change refreshes the visible preview; the next-row button steps the list.
    form->SelectResult(2);
    EXPECT_EQ(p->windowTitle(), Row(2, 0));
    EXPECT_TRUE(p->PrevRemedyButton->isEnabled());
    p->NextRemedyButton->click();
    EXPECT_EQ(form->StringGrid1->currentIndex().row(), 2);
    EXPECT_EQ(p->windowTitle(), Row(3, 0));
    form->SelectResult(rows);
    EXPECT_FALSE(p->NextRemedyButton->isEnabled());
    // Grouped: one tab per used hit source of the remedy.
    form->GroupByRemediesToolBar->setChecked(true);
    form->GroupByRemediesToolBarClick();
    form->OpenPreview(1);
    EXPECT_EQ(p->SourceId(), -1);
    EXPECT_GE(p->TabCount(), 1);
    // A search that finds nothing drops the results and the preview with them.
    form->SearchComboBox->setEditText(QStringLiteral("qqqq"));
    form->SearchMMtButtonClick();
    EXPECT_FALSE(p->isVisible());
    Search("teplo");
    form->GroupByRemediesToolBar->setChecked(true);
    form->GroupByRemediesToolBarClick();
    form->OpenPreview(1);
    ASSERT_TRUE(p->isVisible());
    // Removing every hit from the preview ends results mode and hides it.
    for (int guard = 0; guard < 100 && form->ResultsShown(); ++guard) p->DeleteResultButtonClick();
    EXPECT_FALSE(form->ResultsShown());
    EXPECT_FALSE(p->isVisible());
}

TEST_F(BrowserPacks, SingleMateriaMedicaMode) {
    Search("hlava");
    int chosen = -1;
    form->RunOptionsDialog = [&](TMMOptionsForm& f) {
        EXPECT_TRUE(f.SingleChoice());
        QTreeWidgetItem* last = f.MMList->topLevelItem(f.MMList->topLevelItemCount() - 1);
        for (int i = 0; i < f.MMList->topLevelItemCount(); ++i) f.MMList->topLevelItem(i)->setCheckState(0, Qt::Unchecked);
        last->setCheckState(0, Qt::Checked);
        chosen = last->data(0, Qt::UserRole).toInt();
        f.OkClick();
        return true;
    };
    form->DisplaySingleMMButton->click();
    ASSERT_TRUE(form->Options().DisplaySingle);
    EXPECT_EQ(form->Options().SingleSourceId, chosen);
    EXPECT_FALSE(form->ResultsShown());  // choosing a source drops the results
    ASSERT_FALSE(form->Tabs().empty());
    for (const TMMTab& t : form->Tabs()) EXPECT_EQ(t.SourceId, chosen);
    // Released: every used source again.
    form->DisplaySingleMMButton->click();
    EXPECT_FALSE(form->Options().DisplaySingle);
    // Cancelled: the button comes back up and the mode stays off.
    form->RunOptionsDialog = [](TMMOptionsForm&) { return false; };
    form->DisplaySingleMMButton->click();
    EXPECT_FALSE(form->DisplaySingleMMButton->isChecked());
    EXPECT_FALSE(form->Options().DisplaySingle);
}

TEST_F(BrowserPacks, FoundWordsAndTheCurrentQueryInTheHistory) {
    Search("hlava");
    form->FoundWordsButton->click();
    TFoundWordsForm* words = form->FoundWords();
    ASSERT_TRUE(words->isVisible());
    ASSERT_GT(words->FoundWordsListBox->count(), 0);
    words->FoundWordsListBox->item(0)->setSelected(true);
    const QString word = words->FoundWordsListBox->item(0)->text();
    words->RemoveWordsButtonClick();
    EXPECT_EQ(form->SearchComboBox->currentText(), QStringLiteral("hlava -") + AsciiUpper(word));
    form->AddCurrentSearchToHistory();
    EXPECT_EQ(form->Settings().History.front(), form->SearchComboBox->currentText());
    // A visible window follows the next search.
    form->SearchComboBox->setEditText(QStringLiteral("chlad"));
    form->SearchMMtButtonClick();
    ASSERT_GT(words->FoundWordsListBox->count(), 0);
    EXPECT_TRUE(words->FoundWordsListBox->item(0)->text().startsWith(QStringLiteral("chlad"))) << words->FoundWordsListBox->item(0)->text().toStdString();
}

}  // namespace

namespace {

TEST_F(BrowserPacks, F5AppendsPickedRemediesToTheQuery) {
    QString first, second;
    form->RunRemedyPicker = [&](TSelectRemedyForm& f) {
        EXPECT_FALSE(f.Label3->isVisibleTo(&f));  // several remedies: no unrecognised name
        ASSERT_GE(f.SelectRemedyTree->topLevelItemCount(), 3);
        QTreeWidgetItem* a = f.SelectRemedyTree->topLevelItem(2);
        QTreeWidgetItem* b = f.SelectRemedyTree->topLevelItem(1);
        a->setSelected(true);
        b->setSelected(true);
        first = a->text(0);
        second = b->text(0);
        f.OKButton->click();
    };
    TypeQuery(QStringLiteral("teplo "));
    galvtest::KeyClick(form->SearchComboBox, Qt::Key_F5);
    EXPECT_EQ(form->SearchComboBox->currentText(), QStringLiteral("teplo [") + first + QStringLiteral("; ") + second + "]");
    // Cancelled: the query stays.
    const QString before = form->SearchComboBox->currentText();
    form->RunRemedyPicker = [](TSelectRemedyForm& f) { f.reject(); };
    form->SelectRemediesButton->click();
    EXPECT_EQ(form->SearchComboBox->currentText(), before);
}

// The pickers offer every remedy and additional text of all packs, whatever the tree shows: after a
// search only the hits, in single mode one source's remedies. A query may so name any remedy. The list
// follows the packs.
TEST_F(BrowserPacks, PickersOfferEveryRemedyWhateverTheTreeShows) {
    QStringList listed;
    bool unrecognised = false;
    form->RunRemedyPicker = [&](TSelectRemedyForm& f) {
        listed.clear();
        for (int i = 0; i < f.SelectRemedyTree->topLevelItemCount(); ++i) listed << f.SelectRemedyTree->topLevelItem(i)->text(0);
        unrecognised = f.Label3->isVisibleTo(&f);
        f.reject();
    };
    // F5 after a space at the end of the query, as a user adds a remedy list to it.
    auto pickWithF5 = [&] {
        listed.clear();
        QComboBox* box = form->SearchComboBox;
        galvtest::ClickInto(box);
        galvtest::KeyClick(box, Qt::Key_End);
        galvtest::KeyClick(box, Qt::Key_Space);
        galvtest::KeyClick(box, Qt::Key_F5);
        EXPECT_FALSE(unrecognised);
        listed.sort();
        return listed;
    };
    auto treeTexts = [&](bool withGroups) {
        QStringList texts;
        for (const TMMRemedyNode& n : form->Tree().Nodes)
            if (withGroups || !n.IsGroup()) texts << galv::cp1250::toUnicode(n.Text);
        texts.sort();
        return texts;
    };
    auto inTree = [&](const char* abbrev) { return FindNodeByAbbrev(form->Tree(), abbrev) >= 0; };
    auto clickButton = [](QToolButton* b) { galvtest::ClickAt(b, b->rect().center()); };

    // Without results or single mode the tree shows them all.
    ASSERT_FALSE(form->ResultsShown());
    const QStringList all = treeTexts(true);
    ASSERT_TRUE(inTree("Acon."));
    ASSERT_TRUE(inTree("Calen."));  // the folder pack's alone
    ASSERT_TRUE(all.contains(QString::fromUtf8("#Úvod")));
    EXPECT_EQ(pickWithF5(), all);

    // After a search the tree lists the hits.
    TypeQuery(QStringLiteral("hlava"));
    galvtest::KeyClick(form->SearchComboBox, Qt::Key_Return);
    ASSERT_TRUE(form->ResultsShown());
    ASSERT_FALSE(inTree("Acon."));
    EXPECT_EQ(pickWithF5(), all);
    // The engine asks for a name it does not know from the same list, without the group nodes.
    TypeQuery(QStringLiteral("kosti [Acon]"));
    galvtest::KeyClick(form->SearchComboBox, Qt::Key_Return);
    EXPECT_TRUE(unrecognised);
    QStringList remedies = all;
    remedies.removeIf([](const QString& t) { return t.startsWith(' '); });
    ASSERT_LT(remedies.size(), all.size());
    listed.sort();
    EXPECT_EQ(listed, remedies);

    // Single mode with the main pack's first source: the folder pack's remedies are not in the tree.
    form->RunOptionsDialog = [](TMMOptionsForm& f) {
        for (int i = 0; i < f.MMList->topLevelItemCount(); ++i) f.MMList->topLevelItem(i)->setCheckState(0, Qt::Unchecked);
        f.MMList->topLevelItem(0)->setCheckState(0, Qt::Checked);
        f.OkClick();
        return true;
    };
    clickButton(form->DisplaySingleMMButton);
    ASSERT_TRUE(form->Options().DisplaySingle);
    ASSERT_FALSE(inTree("Calen."));
    EXPECT_EQ(pickWithF5(), all);
    clickButton(form->DisplaySingleMMButton);
    ASSERT_FALSE(form->Options().DisplaySingle);

    // The folder pack removed in the options dialog: its remedies are gone from the list as well.
    form->RunAddRemoveDialog = [](TAddRemoveMMForm& d) {
        d.MMTree->setCurrentItem(d.MMTree->topLevelItem(0));
        d.RemoveMMButtonClick();
    };
    prompt.Answer(galv::TPromptAnswer::Yes);
    form->RunOptionsDialog = [](TMMOptionsForm& f) {
        f.AddRemoveMMButton->click();
        f.reject();
        return false;
    };
    clickButton(form->OptionsButton);
    ASSERT_TRUE(form->Packs().Custom.empty());
    const QStringList mainOnly = pickWithF5();
    EXPECT_FALSE(mainOnly.contains(QStringLiteral("Calen.")));
    EXPECT_TRUE(mainOnly.contains(QStringLiteral("Acon.")));
    EXPECT_EQ(mainOnly, treeTexts(true));
}

}  // namespace
