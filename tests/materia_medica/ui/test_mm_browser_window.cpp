// The browser window on the demo packs: the tree and tabs, a search with its hit list and marks, the
// drag of tree nodes, and the copy limit of the text view.
#include <gtest/gtest.h>

#include <QApplication>
#include <algorithm>
#include <set>
#include <QClipboard>
#include <QItemSelectionModel>
#include <QMimeData>
#include <QStandardItemModel>
#include <QTabBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>
#include <QTreeView>
#include <QTreeWidget>
#include <QLabel>
#include <QComboBox>
#include <QHeaderView>
#include <QMenu>
#include <QToolButton>

#include "ground/messages/prompt.h"
#include "materia_medica/demo/mmdemo.h"
#include "materia_medica/ui/mainmmform.h"
#include "materia_medica/ui/mmfinddialog.h"
#include "materia_medica/ui/mmtabstrip.h"
#include <QCheckBox>
#include "materia_medica/ui/mmoptionsform.h"
#include "storage/base/codepage.h"
#include "storage/gui/formfont.h"
#include "toolkit/icons.h"
#include "materia_medica/ui/mmdialogs.h"
#include "demo_browser_test.h"
#include "workspace/desktop/rubricclipboard.h"

using namespace galv::mm;

namespace {

class BrowserWindow : public viewer_test::DemoBrowserTest {
protected:
    // Creates the window as the main window does; a second call is the next run of the browser.
    void Open() override {
        TMMBrowserHooks hooks;
        // The demo's catalogue: the main pack's numbers.
        hooks.Catalogue = [this](const std::string& upper) {
            if (!form) return -1;
            for (const TRemedyInfo& r : form->Packs().Main->Remedies())
                if (galv::cp1250::toUpper(r.Abbrev) == upper) return r.RemedyId;
            return -1;
        };
        OpenWith(hooks);
    }
    std::string Shown() const { return form->MMMemo->toPlainText().toStdString(); }
};

TEST_F(BrowserWindow, ShowsTheFirstRemedyWithItsSourceTabs) {
    ASSERT_NE(form->Packs().Main, nullptr);
    ASSERT_FALSE(form->Tree().Nodes.empty());
    EXPECT_GT(form->MainPageControl->count(), 0);
    EXPECT_FALSE(Shown().empty());
    EXPECT_FALSE(form->SearchInfoLabel->text().isEmpty());
    EXPECT_TRUE(prompt.History().empty());
}

TEST_F(BrowserWindow, SearchListsHitsAndMarksTheClickedOne) {
    Search(QStringLiteral("hlava"));
    ASSERT_TRUE(form->ResultsShown());
    EXPECT_TRUE(form->SearchInfoLabel->text().endsWith(QString::fromUtf8(" sekúnd")));
    auto* model = form->StringGrid1->model();
    ASSERT_GT(model->rowCount(), 0);
    EXPECT_EQ(model->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Autor"));
    form->SelectResult(1);
    // A click keeps the hit list in front and makes no preview; the row's own source is one tab further.
    EXPECT_EQ(form->MainPageControl->currentIndex(), 0);
    EXPECT_EQ(form->Preview(), nullptr);
    EXPECT_EQ(form->MainPageControl->tabText(0), QString::fromUtf8("Výsledky vyhľadávania"));
    const std::string rowSource = galv::cp1250::fromUnicode(model->index(0, 2).data().toString());
    int own = -1;
    for (size_t i = 0; i < form->Tabs().size(); ++i)
        if (!form->Tabs()[i].HitList && form->Tabs()[i].ShortName == rowSource) own = static_cast<int>(i);
    ASSERT_GE(own, 1);
    form->MainPageControl->setCurrentIndex(own);
    // Every "hlava" in the shown text is white on red, nothing else is.
    QTextDocument* doc = form->MMMemo->document();
    int marked = 0;
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            if (f.charFormat().background().color() != QColor(255, 0, 0)) continue;
            EXPECT_TRUE(f.text().toLower().contains(QStringLiteral("hlava"))) << f.text().toStdString();  // found words
            ++marked;
        }
    EXPECT_GT(marked, 0);
    // With GALV_SCREENSHOT_DIR: the window with a marked text, then the grouped list.
    const QString shots = qEnvironmentVariable("GALV_SCREENSHOT_DIR");
    if (!shots.isEmpty()) form->grab().save(shots + "/mm_browser_marks.png");
    // Grouped: one row per remedy.
    form->GroupByRemediesToolBar->setChecked(true);
    form->GroupByRemediesToolBarClick();
    EXPECT_EQ(model->columnCount(), 2);
    if (!shots.isEmpty()) {
        form->MainPageControl->setCurrentIndex(0);
        form->grab().save(shots + "/mm_browser_grouped.png");
    }
    // Nothing found: the information and results mode off.
    Search(QStringLiteral(".,;"));
    EXPECT_FALSE(form->ResultsShown());
    ASSERT_FALSE(prompt.History().empty());
    EXPECT_TRUE(prompt.History().back().text.startsWith(QString::fromUtf8("Nenašli sa žiadne záznamy.")));
}

TEST_F(BrowserWindow, DraggedNodesCarryCatalogueNumbers) {
    QItemSelectionModel* sel = form->RemedyTree->selectionModel();
    auto* model = form->RemedyTree->model();
    int picked = 0;
    for (int r = 0; r < model->rowCount() && picked < 2; ++r) {
        const QModelIndex i = model->index(r, 0);
        if (model->hasChildren(i)) continue;  // the additional texts' group
        galvtest::ClickItem(form->RemedyTree, i, picked ? Qt::ControlModifier : Qt::NoModifier);
        ++picked;
    }
    ASSERT_EQ(picked, 2);
    ASSERT_EQ(sel->selectedIndexes().size(), 2);
    std::unique_ptr<QMimeData> data(model->mimeData(sel->selectedIndexes()));
    const std::vector<int32_t> ids =
        galv::DecodeRemedyList(data->data(QString::fromLatin1(galv::kBrowserRemediesMimeType)));
    EXPECT_EQ(ids.size(), 2u);
    for (int32_t id : ids) EXPECT_GT(id, 0);
    // Ctrl+C in the tree: the bracketed list the query takes.
    galvtest::KeyClick(form->RemedyTree, Qt::Key_C, Qt::ControlModifier);
    const QString copied = QApplication::clipboard()->text();
    EXPECT_TRUE(copied.startsWith('[') && copied.endsWith(']') && copied.contains(QStringLiteral("; "))) << copied.toStdString();
}

// Typing in the tree looks for the letters typed within a second; a multiple selection keeps to the
// level of the node clicked last.
TEST_F(BrowserWindow, TreeTypingAndSelectionOnOneLevel) {
    QTreeView* tree = form->RemedyTree;
    auto* model = tree->model();
    galvtest::ClickInto(tree);
    auto current = [&] { return tree->currentIndex().data().toString().toLower(); };
    galvtest::TypeKeys(tree, QStringLiteral("b"));
    QTest::qWait(600);  // longer than the platform's pause between keys, within the tree's second
    galvtest::TypeKeys(tree, QStringLiteral("e"));
    EXPECT_TRUE(current().startsWith(QStringLiteral("be"))) << current().toStdString();
    QTest::qWait(1100);
    galvtest::TypeKeys(tree, QStringLiteral("a"));
    EXPECT_TRUE(current().startsWith(QStringLiteral("a"))) << current().toStdString();

    tree->expandAll();
    QModelIndex text;  // an additional text two levels down
    for (int r = 0; r < model->rowCount() && !text.isValid(); ++r) {
        const QModelIndex group = model->index(r, 0);
        if (model->hasChildren(group) && model->hasChildren(model->index(0, 0, group))) text = model->index(0, 0, model->index(0, 0, group));
    }
    ASSERT_TRUE(text.isValid()) << "the demo has additional texts";
    std::vector<QModelIndex> remedies;
    for (int r = 0; r < model->rowCount() && remedies.size() < 3; ++r)
        if (!model->hasChildren(model->index(r, 0))) remedies.push_back(model->index(r, 0));
    ASSERT_EQ(remedies.size(), 3u);
    auto click = [&](const QModelIndex& i, Qt::KeyboardModifiers m) { galvtest::ClickItem(tree, i, m); };
    click(remedies[0], {});
    click(text, Qt::ControlModifier);
    EXPECT_EQ(tree->selectionModel()->selectedIndexes(), QModelIndexList{text});
    click(remedies[1], Qt::ControlModifier);
    click(remedies[2], Qt::ControlModifier);
    QModelIndexList selected = tree->selectionModel()->selectedIndexes();
    std::sort(selected.begin(), selected.end());
    EXPECT_EQ(selected, (QModelIndexList{remedies[1], remedies[2]}));
    // Two additional texts of two sources stand on one level under two parents: both stay selected.
    const QModelIndex group = text.parent().parent();
    ASSERT_GE(model->rowCount(group), 2);
    const QModelIndex other = model->index(0, 0, model->index(1, 0, group));
    ASSERT_TRUE(other.isValid());
    click(text, {});
    click(other, Qt::ControlModifier);
    selected = tree->selectionModel()->selectedIndexes();
    std::sort(selected.begin(), selected.end());
    QModelIndexList texts{text, other};
    std::sort(texts.begin(), texts.end());
    EXPECT_EQ(selected, texts);
}

// The tree's images and fonts: a remedy, a polychrest in bold, a group of additional texts in grey.
TEST_F(BrowserWindow, TreeNodeImagesAndFonts) {
    form.reset();
    TMMBrowserHooks hooks;
    int bell = -1;
    hooks.IsPolychrest = [&](int id) { return id == bell; };
    OpenWith(hooks);
    for (const TRemedyInfo& r : form->Packs().Main->Remedies())
        if (r.Abbrev == "Bell.") bell = r.RemedyId;
    ASSERT_GT(bell, 0);
    form->FillRemedyTree();
    QAbstractItemModel* model = form->RemedyTree->model();
    auto node = [&](const QString& text) {
        const QModelIndexList found = model->match(model->index(0, 0), Qt::DisplayRole, text, 1, Qt::MatchExactly | Qt::MatchRecursive);
        return found.isEmpty() ? QModelIndex() : found.front();
    };
    auto image = [](const QVariant& icon) { return icon.value<QIcon>().pixmap(16, 16).toImage(); };
    const struct {
        const char* text;
        galv::TIcon icon;
        bool bold, grey;
    } cases[] = {
        {"Acon.", galv::TIcon::Remedy, false, false},
        {"Bell.", galv::TIcon::Polychrest, true, false},
        {"Dodatočné texty", galv::TIcon::TreeFolder, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const QModelIndex i = node(QString::fromUtf8(c.text));
        ASSERT_TRUE(i.isValid());
        EXPECT_EQ(image(i.data(Qt::DecorationRole)), image(galv::TIcons::Icon(c.icon)));
        EXPECT_EQ(i.data(Qt::FontRole).value<QFont>().bold(), c.bold);
        EXPECT_EQ(i.data(Qt::ForegroundRole).value<QBrush>().color() == QColor(0xC0, 0xC0, 0xC0), c.grey);
    }
}

// The browser and its found-words window take the desktop's font.
TEST_F(BrowserWindow, WindowsTakeTheDesktopFont) {
    QFont big(QStringLiteral("DejaVu Serif"));
    big.setPointSize(19);
    big.setItalic(true);
    galv::SetIconTitleFontSource([&] { return std::optional<QFont>(big); });
    struct TRestore {
        ~TRestore() { galv::SetIconTitleFontSource({}); }
    } restore;
    Open();
    EXPECT_EQ(form->font(), big);
    EXPECT_EQ(form->RemedyTree->font(), big);
    EXPECT_EQ(form->FoundWords()->font(), big);
}

TEST_F(BrowserWindow, CopyFromTheTextIsLimitedTo1000Characters) {
    form->MMMemo->setPlainText(QString(1001, QChar('a')));
    struct Case {
        int selected;
        bool refused;
    } cases[] = {{1000, false}, {1001, true}};
    for (const Case& c : cases) {
        prompt.Clear();
        QApplication::clipboard()->clear();
        galvtest::ClickInto(form->MMMemo);
        QTextCursor cur(form->MMMemo->document());
        cur.setPosition(c.selected, QTextCursor::KeepAnchor);
        form->MMMemo->setTextCursor(cur);  // as a drag of the mouse selects
        galvtest::KeyClick(form->MMMemo, Qt::Key_C, Qt::ControlModifier);
        EXPECT_EQ(prompt.History().size(), c.refused ? 1u : 0u) << c.selected;
        EXPECT_EQ(QApplication::clipboard()->text().size(), c.refused ? 0 : c.selected);
    }
}

TEST_F(BrowserWindow, SearchHistoryKeepsEachQueryOnceNewestFirst) {
    struct Case {
        const char* typed;
        QStringList history;  // after the search
    };
    const Case cases[] = {
        {"hlava", {"hlava"}},
        {"bolesť", {QString::fromUtf8("bolesť"), "hlava"}},
        {"HLAVA", {"HLAVA", QString::fromUtf8("bolesť")}},  // the same query in other capitals moves up
        {"   ", {"HLAVA", QString::fromUtf8("bolesť")}},     // blank: nothing kept
    };
    for (const Case& c : cases) {
        Search(QString::fromUtf8(c.typed));
        EXPECT_EQ(form->Settings().History, c.history) << c.typed;
    }
}

TEST_F(BrowserWindow, SettingsSurviveCloseAndReopen) {
    Search(QStringLiteral("hlava"));
    // Switches away from their defaults (all words, no grouping), as the user clicks them.
    ASSERT_TRUE(form->Options().MatchAllWords);
    ASSERT_FALSE(form->Options().GroupByRemedies);
    QTest::mouseClick(form->MatchesOnAllToolBar, Qt::LeftButton);
    QTest::mouseClick(form->GroupByRemediesToolBar, Qt::LeftButton);
    ASSERT_GE(form->Options().UsedSources.size(), 2u);
    const TUsedSourceRec off = form->Options().UsedSources[1];
    form->Options().UsedSources[1].Used = false;
    Open();
    EXPECT_EQ(form->Settings().History, QStringList{"hlava"});
    EXPECT_FALSE(form->Options().MatchAllWords);
    EXPECT_FALSE(form->MatchesOnAllToolBar->isChecked());
    EXPECT_TRUE(form->Options().GroupByRemedies);
    EXPECT_TRUE(form->GroupByRemediesToolBar->isChecked());
    const TUsedSourceRec* again = form->Options().FindUsedSource(off.SourceId, off.PackIndex);
    ASSERT_NE(again, nullptr);
    EXPECT_FALSE(again->Used);
    for (const TUsedSourceRec& r : form->Options().UsedSources)
        if (r.SourceId != off.SourceId || r.PackIndex != off.PackIndex) { EXPECT_TRUE(r.Used); }
    EXPECT_TRUE(prompt.History().empty());
}

TEST_F(BrowserWindow, UnwritableSettingsAreReportedOnceAtClose) {
    Search(QStringLiteral("hlava"));
    // A folder where the settings file should be: neither it nor its temporary twin can replace it.
    const QString cfg = dir.filePath(QStringLiteral("galv.cfg"));
    QFile::remove(cfg);
    ASSERT_TRUE(QDir().mkpath(cfg + QStringLiteral("/x")));
    const size_t before = prompt.History().size();
    form.reset();
    ASSERT_EQ(prompt.History().size(), before + 1);
    EXPECT_TRUE(prompt.History().back().text.contains(cfg)) << prompt.History().back().text.toStdString();
}

// The (source, pack) pairs of every hit.
std::set<std::pair<int, int>> HitSources(const TResultList& results) {
    std::set<std::pair<int, int>> out;
    for (const TResultIndex& r : results)
        for (int i = 0; i < r.SourceIds.Count(); ++i) out.insert({r.SourceIds[i], r.PackIndexes[i]});
    return out;
}

TEST_F(BrowserWindow, OptionsButtonSwitchesASourceOffForTheNextSearch) {
    Search(QStringLiteral("hlava"));
    const auto before = HitSources(form->Results());
    ASSERT_GE(before.size(), 2u);
    const auto off = *before.begin();
    bool opened = false;
    form->RunOptionsDialog = [&](TMMOptionsForm& f) {
        opened = true;
        bool found = false;
        for (int i = 0; i < f.MMList->topLevelItemCount(); ++i) {
            QTreeWidgetItem* it = f.MMList->topLevelItem(i);
            if (it->data(0, Qt::UserRole).toInt() == off.first && it->data(0, Qt::UserRole + 1).toInt() == off.second) {
                it->setCheckState(0, Qt::Unchecked);
                found = true;
            }
        }
        EXPECT_TRUE(found) << "the searched source is listed";
        f.OkClick();
        return true;
    };
    ASSERT_TRUE(form->OptionsButton->isEnabled());
    form->OptionsButton->click();
    ASSERT_TRUE(opened);
    const TUsedSourceRec* rec = form->Options().FindUsedSource(off.first, off.second);
    ASSERT_NE(rec, nullptr);
    EXPECT_FALSE(rec->Used);
    Search(QStringLiteral("hlava"));
    auto expected = before;
    expected.erase(off);
    EXPECT_EQ(HitSources(form->Results()), expected);

    // Cancelled: the list stays as it is.
    const auto list = form->Options().UsedSources.size();
    form->RunOptionsDialog = [](TMMOptionsForm& f) {
        for (int i = 0; i < f.MMList->topLevelItemCount(); ++i) f.MMList->topLevelItem(i)->setCheckState(0, Qt::Unchecked);
        f.reject();
        return false;
    };
    form->OptionsButton->click();
    ASSERT_EQ(form->Options().UsedSources.size(), list);
    EXPECT_FALSE(form->Options().FindUsedSource(off.first, off.second)->Used);
    int used = 0;
    for (const TUsedSourceRec& r : form->Options().UsedSources) used += r.Used;
    EXPECT_GT(used, 0);
}

}  // namespace

namespace {

// The hit list by keyboard and popup: type-ahead within a second, Enter and the popup's preview, the
// popup's source tab, a header clicked twice.
TEST_F(BrowserWindow, HitListKeysTypeAheadAndPopup) {
    std::vector<std::tuple<std::string, int, int>> previews;
    form.reset();
    TMMBrowserHooks hooks;
    hooks.OpenPreview = [&](const std::string& remedy, int pack, int source) { previews.emplace_back(remedy, pack, source); };
    OpenWith(hooks);
    Search(QStringLiteral("hlava"));
    ASSERT_TRUE(form->ResultsShown());
    QTableView* grid = form->StringGrid1;
    auto* model = grid->model();
    ASSERT_GE(model->rowCount(), 2);
    auto remedyAt = [&](int row) { return model->index(row, 0).data().toString(); };
    const QString before = remedyAt(0) + remedyAt(model->rowCount() - 1);

    // Two letters typed within a second: the first row beginning with both (the last row's remedy).
    const QString last = remedyAt(model->rowCount() - 1).toLower();
    int expected = -1;
    for (int r = 0; r < model->rowCount() && expected < 0; ++r)
        if (remedyAt(r).toLower().startsWith(last.left(2))) expected = r;
    galvtest::ClickInto(grid);
    galvtest::TypeKeys(grid, last.left(2));
    EXPECT_EQ(grid->currentIndex().row(), expected);
    EXPECT_EQ(galv::cp1250::toUnicode(form->CurrentRemedy()), remedyAt(expected));
    // After a pause the next letter starts a new prefix.
    QTest::qWait(1100);
    const QString first = remedyAt(0).toLower();
    galvtest::TypeKeys(grid, first.left(1));
    EXPECT_TRUE(remedyAt(grid->currentIndex().row()).toLower().startsWith(first.left(1)));

    // Enter opens the preview of the current row with its own source.
    galvtest::KeyClick(grid, Qt::Key_Return);
    ASSERT_EQ(previews.size(), 1u);
    EXPECT_EQ(galv::cp1250::toUnicode(std::get<0>(previews[0])), remedyAt(grid->currentIndex().row()));
    EXPECT_GE(std::get<2>(previews[0]), 0);

    // The popup: "Show preview" for the clicked row, "Show Materia Medica" activates the row's source tab.
    QMenu* popup = form->HitListPopupMenu;
    ASSERT_NE(popup, nullptr);
    ASSERT_EQ(popup->actions().size(), 2);
    galvtest::ClickItem(grid, model->index(1, 0), Qt::NoModifier, Qt::RightButton);
    EXPECT_EQ(grid->currentIndex().row(), 1);
    popup->actions()[0]->trigger();
    ASSERT_EQ(previews.size(), 2u);
    EXPECT_EQ(galv::cp1250::toUnicode(std::get<0>(previews[1])), remedyAt(1));
    form->MainPageControl->setCurrentIndex(0);
    popup->actions()[1]->trigger();
    const int tab = form->MainPageControl->currentIndex();
    ASSERT_GE(tab, 1);
    EXPECT_EQ(form->Tabs()[static_cast<size_t>(tab)].PackIndex, std::get<1>(previews[1]));
    EXPECT_EQ(form->Tabs()[static_cast<size_t>(tab)].SourceId, std::get<2>(previews[1]));

    // The sorted column's header clicked twice gives the first order back.
    form->MainPageControl->setCurrentIndex(0);
    QHeaderView* header = grid->horizontalHeader();
    galvtest::ClickAt(header->viewport(), QPoint(header->sectionPosition(0) + 5, header->height() / 2));
    EXPECT_NE(remedyAt(0) + remedyAt(model->rowCount() - 1), before);
    galvtest::ClickAt(header->viewport(), QPoint(header->sectionPosition(0) + 5, header->height() / 2));
    EXPECT_EQ(remedyAt(0) + remedyAt(model->rowCount() - 1), before);
}

}  // namespace

namespace {

TEST_F(BrowserWindow, F6TogglesResultsOnlyWhileTheButtonIsEnabled) {
    struct Case {
        const char* query;  // searched first, nullptr for none
        bool shownAfterF6;
    } cases[] = {{nullptr, false}, {"hlava", false}, {".,;", false}};
    for (const Case& c : cases) {
        if (c.query) Search(QString::fromUtf8(c.query));
        const bool enabled = form->ResultsHideListButton->isEnabled();
        const bool before = form->ResultsShown();
        galvtest::ClickInto(form->RemedyTree);
        galvtest::KeyClick(form->RemedyTree, Qt::Key_F6);
        EXPECT_EQ(form->ResultsShown(), enabled ? !before : before) << (c.query ? c.query : "-");
        if (enabled) {
            galvtest::KeyClick(form->RemedyTree, Qt::Key_F6);
            EXPECT_EQ(form->ResultsShown(), before);
        }
    }
}

TEST_F(BrowserWindow, FindDialogFindsWrapsAndTellsWhenNothing) {
    form->MMMemo->setPlainText(QStringLiteral("prvá hlava\ndruhá Hlava\nkoniec"));
    galvtest::ClickAt(form->MMMemo->viewport(), QPoint(1, 1));  // the caret at the top
    galvtest::KeyClick(form->MMMemo, Qt::Key_F, Qt::ControlModifier);
    ASSERT_TRUE(form->FindDialog->isVisible());
    form->FindDialog->SetFindText(QStringLiteral("hlava"));
    struct Step {
        bool caseSensitive;
        int selectionStart;  // -1: nothing found, the caret stays
    } steps[] = {{false, 5}, {false, 17}, {false, 5}, {true, 5}, {true, 5}};
    for (const Step& s : steps) {
        form->FindDialog->CaseBox->setChecked(s.caseSensitive);
        prompt.Clear();
        EXPECT_TRUE(form->FindDialog->FindNext());
        EXPECT_EQ(form->MMMemo->textCursor().selectionStart(), s.selectionStart);
        EXPECT_TRUE(prompt.History().empty());
    }
    // Enter in the view and F3 find again; an absent word is told once.
    form->FindDialog->CaseBox->setChecked(false);
    // Back in the text (clicked into at its top) Enter finds the next one each time.
    galvtest::ClickAt(form->MMMemo->viewport(), QPoint(1, 1));
    galvtest::KeyClick(form->MMMemo, Qt::Key_Return);
    EXPECT_EQ(form->MMMemo->textCursor().selectionStart(), 5);
    galvtest::KeyClick(form->MMMemo, Qt::Key_Return);
    EXPECT_EQ(form->MMMemo->textCursor().selectionStart(), 17);
    form->FindDialog->SetFindText(QStringLiteral("noha"));
    galvtest::KeyClick(form->MMMemo, Qt::Key_F3);
    ASSERT_EQ(prompt.History().size(), 1u);
    EXPECT_TRUE(prompt.History().back().text.contains(QStringLiteral("noha")));
    EXPECT_EQ(form->MMMemo->textCursor().selectionStart(), 17);
    // Typing into the view changes nothing.
    galvtest::TypeKeys(form->MMMemo, QStringLiteral("xy"));
    galvtest::KeyClick(form->MMMemo, Qt::Key_Backspace);
    galvtest::KeyClick(form->MMMemo, Qt::Key_Delete);
    EXPECT_EQ(form->MMMemo->toPlainText(), QStringLiteral("prvá hlava\ndruhá Hlava\nkoniec"));
}

TEST_F(BrowserWindow, WindowCentredFirstThenWhereItWasClosed) {
    QWidget owner;
    owner.setGeometry(0, 0, 800, 600);  // the main window shown over the offscreen screen
    owner.show();
    form.reset();
    TMMBrowserHooks hooks;
    hooks.MemoFont = [] { return TMMMemoFont{QStringLiteral("DejaVu Sans Mono"), 13, true}; };
    form = std::make_unique<TMainMMForm>(dir.path(), hooks, &owner);
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Materia Medica browser"));
    EXPECT_TRUE(form->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(form->size(), QSize(804, 604));
    form->FormShow();
    EXPECT_EQ(form->frameGeometry().center().x() / 4, owner.frameGeometry().center().x() / 4);  // within a few pixels
    // The settings' font (a pack's own font of a text may then replace it while that text shows).
    QTextEdit view;
    form->ApplyMemoFont(&view);
    EXPECT_EQ(view.font().family(), QStringLiteral("DejaVu Sans Mono"));
    EXPECT_EQ(view.font().pointSize(), 13);
    EXPECT_TRUE(view.font().fixedPitch());
    form->show();
    form->move(40, 50);
    form->resize(780, 500);
    form->close();
    form.reset();  // the settings are written
    form = std::make_unique<TMainMMForm>(dir.path(), hooks, &owner);
    form->FormShow();
    EXPECT_EQ(form->size(), QSize(780, 500));
    EXPECT_EQ(form->pos(), QPoint(40, 50));
    form.reset();  // before its owner goes
}

}  // namespace

namespace {

// The page control's popup sets the tab style, which the settings keep; the automatic style gives
// several rows over the tabs and one elsewhere while the captions do not fit.
TEST_F(BrowserWindow, TabStylesFromThePopupAndTheMouse) {
    form->resize(420, 500);
    QTest::qWait(0);
    QMenu* menu = form->PageControlPopupMenu;
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->actions().size(), 3);
    EXPECT_EQ(menu->actions()[0]->text(), QStringLiteral("Minimal size"));
    TMMTabStrip* tabs = form->MainPageControl;
    ASSERT_GE(tabs->count(), 2);
    ASSERT_FALSE(tabs->CaptionsFit());
    auto move = [](QWidget* w) {
        QMouseEvent e(QEvent::MouseMove, QPointF(5, 5), w->mapToGlobal(QPointF(5, 5)), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(w, &e);
    };
    struct Case {
        int style;                // chosen from the popup
        QWidget* over;            // the mouse moves over it, nullptr for no move
        bool multi;               // several rows afterwards
    } cases[] = {
        {1, nullptr, true},  {0, nullptr, false},
        {2, nullptr, false}, {2, tabs, true}, {2, form->MMMemo->viewport(), false}, {2, form->SearchMMtButton, false},
        {1, form->MMMemo->viewport(), true},  // only the automatic style follows the mouse
    };
    for (const Case& c : cases) {
        emit menu->aboutToShow();
        menu->actions()[c.style]->trigger();
        emit menu->aboutToShow();
        EXPECT_TRUE(menu->actions()[c.style]->isChecked());
        if (c.over) move(c.over);
        EXPECT_EQ(tabs->MultiRow(), c.multi) << c.style;
    }
    // The chosen style comes back with the next run.
    menu->actions()[1]->trigger();
    Open();
    EXPECT_EQ(form->PageControlStyle(), 1);
    EXPECT_TRUE(form->MainPageControl->MultiRow());
}

}  // namespace

namespace {

// Asked for a remedy before it was ever shown, the browser opens on that remedy, centred on the main
// window, and a later showing keeps it.
TEST_F(BrowserWindow, FirstShownForARemedyKeepsIt) {
    QWidget owner;
    owner.setGeometry(0, 0, 800, 600);
    owner.show();
    form.reset();
    TMMBrowserHooks hooks;
    hooks.Catalogue = [this](const std::string& upper) {
        for (const TRemedyInfo& r : form->Packs().Main->Remedies())
            if (galv::cp1250::toUpper(r.Abbrev) == upper) return r.RemedyId;
        return -1;
    };
    form = std::make_unique<TMainMMForm>(dir.path(), hooks, &owner);
    int bell = -1;
    for (const TRemedyInfo& r : form->Packs().Main->Remedies())
        if (r.Abbrev == "Bell.") bell = r.RemedyId;
    ASSERT_GT(bell, 0);
    ASSERT_TRUE(form->HasMMText(bell));
    form->ShowRemedy(bell);
    EXPECT_EQ(form->CurrentRemedy(), "Bell.");
    EXPECT_GT(form->MainPageControl->count(), 0);
    EXPECT_EQ(form->frameGeometry().center().x() / 4, owner.frameGeometry().center().x() / 4);
    form->show();
    form->FormShow();
    EXPECT_EQ(form->CurrentRemedy(), "Bell.");
    EXPECT_EQ(form->RemedyTree->currentIndex().data().toString(), QStringLiteral("Bell."));
    form.reset();  // before its owner goes
}

}  // namespace
