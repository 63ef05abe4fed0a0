// The browser's hit list as a user works it: the current row through a sort and a grouping switch, the
// tree, tabs and row in step after a search or a loaded file, single mode left by what shows results,
// a result file read back (its query, its exact phrase, its folding), the find buttons by tab, the
// preview's font and a chosen word suggestion.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <QTreeWidget>

#include "demo_browser_test.h"
#include "materia_medica/ui/mmdialogs.h"
#include "materia_medica/ui/mmfinddialog.h"
#include "materia_medica/ui/mmoptionsform.h"
#include "materia_medica/ui/mmpreviewform.h"
#include "materia_medica/ui/mmtabstrip.h"
#include "storage/base/codepage.h"

using namespace galv::mm;

namespace {

void EnterSingleMode(TMainMMForm& form);

class BrowserResults : public viewer_test::DemoBrowserTest {
protected:
    QString file;
    void Open() override {
        file = dir.filePath(QStringLiteral("results.gvs"));
        TMMBrowserHooks hooks;
        hooks.ChooseResultsFile = [this](QString& name, bool) {
            name = file;
            return true;
        };
        hooks.MemoFont = [] { return TMMMemoFont{QStringLiteral("DejaVu Sans Mono"), 13, true}; };
        OpenWith(hooks);
    }
    QTableView* Grid() const { return form->StringGrid1; }
    int Row() const { return Grid()->currentIndex().row(); }
    QString Cell(int row, int col = 0) const { return Grid()->model()->index(row, col).data().toString(); }
    void ClickRow(int row) { galvtest::ClickItem(Grid(), Grid()->model()->index(row, 0)); }
    void ClickHeader(int col) {
        QHeaderView* h = Grid()->horizontalHeader();
        galvtest::ClickAt(h->viewport(), QPoint(h->sectionPosition(col) + 5, h->height() / 2));
    }
    void ClickTab(int tab) {
        TMMTabStrip* t = form->MainPageControl;
        galvtest::ClickAt(t, t->TabRect(tab).center());
    }
    // The first row of the remedy (and of the source's short name, given one); -1 for none.
    int RowOf(const QString& remedy, const QString& shortName = {}) const {
        for (int r = 0; r < Grid()->model()->rowCount(); ++r)
            if (Cell(r) == remedy && (shortName.isEmpty() || Cell(r, 2) == shortName)) return r;
        return -1;
    }
    // The tree's current node, the hit list's current row and the remedy of the tabs agree.
    void ExpectInStep() const {
        const QString node = form->RemedyTree->currentIndex().data().toString();
        ASSERT_GE(Row(), 0) << "a current row";
        EXPECT_EQ(Cell(Row()), node);
        ASSERT_GE(form->Tabs().size(), 2u);
        EXPECT_EQ(galv::cp1250::toUpper(form->Tabs()[1].PackAbbrev), galv::cp1250::toUpper(galv::cp1250::fromUnicode(node)));
    }
};

TEST_F(BrowserResults, CurrentRowKeptThroughSortAndGrouping) {
    Search(QStringLiteral("hlava"));
    ASSERT_TRUE(form->ResultsShown());
    ASSERT_GE(Grid()->model()->rowCount(), 4);
    ClickRow(2);
    ASSERT_EQ(Row(), 2);
    // Sorted by another column, then back: the row number stays, its record may change.
    for (int col : {1, 1, 0}) {
        ClickHeader(col);
        EXPECT_EQ(Row(), 2) << col;
        EXPECT_EQ(galv::cp1250::toUnicode(form->CurrentRemedy()), Cell(2)) << col;
    }
    // Grouped and ungrouped: the row number stays while the list has it, and names the current remedy.
    Click(Button("GroupByRemediesToolBar"));
    const int grouped = Row();
    EXPECT_EQ(grouped, std::min(2, Grid()->model()->rowCount() - 1));
    EXPECT_EQ(galv::cp1250::toUnicode(form->CurrentRemedy()), Cell(grouped));
    Click(Button("GroupByRemediesToolBar"));
    EXPECT_EQ(Row(), grouped);
    EXPECT_EQ(galv::cp1250::toUnicode(form->CurrentRemedy()), Cell(grouped));
    ClickRow(2);
    // The preview steps on from the kept row after a sort.
    galvtest::KeyClick(Grid(), Qt::Key_Return);
    ASSERT_NE(form->Preview(), nullptr);
    ASSERT_TRUE(form->Preview()->isVisible());
    ClickHeader(1);
    EXPECT_EQ(Row(), 2);
    ASSERT_TRUE(form->Preview()->NextRemedyButton->isEnabled());
    Click(form->Preview()->NextRemedyButton);
    EXPECT_EQ(Row(), 3);
    Click(form->Preview()->PrevRemedyButton);
    EXPECT_EQ(Row(), 2);
    EXPECT_EQ(form->Preview()->windowTitle(), Cell(2));
}

// After a search or a loaded file the list's current row is the row of the remedy the tree and the
// tabs show, also when the list held the focus and the new list names another remedy at the old row.
TEST_F(BrowserResults, TreeTabsAndRowInStepAfterASearchAndALoadedFile) {
    // The file: the main pack's hits of "úraz" (Arn., Staph.).
    Search(QStringLiteral("úraz"));
    Click(Button("SaveResultsButton"));

    // The next query typed, a row clicked (the list has the focus), then the search button, which takes
    // no focus. Only where the new list has the clicked row's source does building the tabs find the
    // row again by itself: not in a grouped list, nor for a source without hits of the next query.
    const struct {
        bool grouped;
        const char* remedy;
        const char* shortName;  // of the row clicked, empty in a grouped list
        const char* next;
        const char* nextShortName;  // of the row expected after it
    } cases[] = {
        {false, "Arn.", "Lesný", "úraz", "Lesný"},
        {false, "Ruta", "Kováčová", "kosti", "Lesný"},
        {true, "Ruta", "", "kosti", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.remedy) + " " + c.shortName);
        if (Button("GroupByRemediesToolBar")->isChecked() != c.grouped) Click(Button("GroupByRemediesToolBar"));
        Search(QStringLiteral("hlava"));
        ASSERT_TRUE(form->ResultsShown());
        ASSERT_EQ(form->Ungrouped(), !c.grouped);
        ExpectInStep();
        const QString remedy = QString::fromUtf8(c.remedy);
        const int row = RowOf(remedy, QString::fromUtf8(c.shortName));
        ASSERT_GE(row, 0);
        TypeQuery(QString::fromUtf8(c.next));
        ClickRow(row);
        ASSERT_EQ(QApplication::focusWidget(), Grid());
        Click(Button("SearchMMtButton"));
        ASSERT_TRUE(form->ResultsShown());
        ASSERT_NE(Cell(std::min(row, Grid()->model()->rowCount() - 1)), remedy) << "the old row number names another remedy";
        ExpectInStep();
        EXPECT_EQ(Cell(Row()), remedy);
        if (!c.grouped) {
            EXPECT_EQ(Cell(Row(), 2), QString::fromUtf8(c.nextShortName));
        }
    }
    Click(Button("GroupByRemediesToolBar"));
    ASSERT_TRUE(form->Ungrouped());

    // The same with the load button: the file lists Arn. of the main pack and Staph.
    Search(QStringLiteral("hlava"));
    const int arnica = RowOf(QStringLiteral("Arn."), QString::fromUtf8("Lesný"));
    ASSERT_GE(arnica, 0);
    ClickRow(arnica);
    ASSERT_EQ(Cell(Row()), QStringLiteral("Arn."));
    ASSERT_EQ(QApplication::focusWidget(), Grid());
    Click(Button("LoadResultsButton"));
    ASSERT_TRUE(form->ResultsShown());
    ASSERT_NE(Cell(std::min(arnica, Grid()->model()->rowCount() - 1)), QStringLiteral("Arn."));
    ExpectInStep();
    EXPECT_EQ(Cell(Row()), QStringLiteral("Arn."));
}

// A file without hits of the main pack (the search found only the folder pack's texts, which a file
// does not keep) loads as an empty list alone in front: no tab of the remedy read before stays beside it.
TEST_F(BrowserResults, AFileWithoutHitsOfTheMainPackShowsTheEmptyListAlone) {
    Search(QString::fromUtf8("zlomeniny"));
    ASSERT_TRUE(form->ResultsShown());
    for (const TResultIndex& r : form->Results()) ASSERT_EQ(r.PackIndexes[0], 0) << r.Abbrev;
    Click(Button("SaveResultsButton"));
    Search(QStringLiteral("hlava"));
    ClickRow(RowOf(QStringLiteral("Bell.")));
    ClickTab(1);
    ASSERT_TRUE(form->MMMemo->isVisible());
    ASSERT_GE(form->MainPageControl->count(), 2);

    Click(Button("LoadResultsButton"));
    EXPECT_TRUE(form->ResultsShown());
    EXPECT_EQ(form->SearchTimeLabel->text(), QString::fromUtf8("0 záznamy"));
    EXPECT_EQ(Grid()->model()->rowCount(), 0);
    ASSERT_EQ(form->MainPageControl->count(), 1);
    EXPECT_EQ(form->MainPageControl->tabText(0), QString::fromUtf8("Výsledky vyhľadávania"));
    ASSERT_EQ(form->Tabs().size(), 1u);
    EXPECT_TRUE(form->Tabs()[0].HitList);
    EXPECT_TRUE(Grid()->isVisible());
    EXPECT_FALSE(form->MMMemo->isVisible());
}

// A file whose list holds no remedy the tree can select (only an additional text) leaves no row of the
// list current: the row number read before names nothing the tree and the tabs show.
TEST_F(BrowserResults, AFileWithoutARemedyToSelectLeavesNoRowCurrent) {
    Search(QStringLiteral("charakteristiku"));
    ASSERT_EQ(Grid()->model()->rowCount(), 1);
    ASSERT_EQ(Cell(0), QString::fromUtf8("#Úvod"));
    Click(Button("SaveResultsButton"));
    for (const char* remedy : {"Bell.", "Ruta"}) {
        SCOPED_TRACE(remedy);
        Search(QStringLiteral("hlava"));
        const int row = RowOf(QString::fromUtf8(remedy));
        ASSERT_GE(row, 1);
        ClickRow(row);
        ASSERT_EQ(Row(), row);
        Click(Button("LoadResultsButton"));
        ASSERT_TRUE(form->ResultsShown());
        ASSERT_EQ(Grid()->model()->rowCount(), 1);
        EXPECT_FALSE(form->RemedyTree->currentIndex().isValid());
        EXPECT_TRUE(form->RemedyTree->selectionModel()->selectedIndexes().isEmpty());
        EXPECT_EQ(Row(), -1);
        EXPECT_TRUE(Grid()->selectionModel()->selectedIndexes().isEmpty());
        EXPECT_TRUE(Grid()->isVisible());
        // The user goes to another window and comes back: the list gets the focus again, still without
        // a current row.
        QWidget other;
        other.show();
        ASSERT_TRUE(galvtest::ActivateWindowOf(&other));
        ASSERT_TRUE(galvtest::ActivateWindowOf(form.get()));
        ASSERT_EQ(QApplication::focusWidget(), Grid());
        EXPECT_EQ(Row(), -1);
        EXPECT_TRUE(Grid()->selectionModel()->selectedIndexes().isEmpty());
    }
}

// The browser's windows of their own, the found-words window and the preview, close when Esc closes the
// browser; its next showing comes without them, and their commands bring them back. Esc in one of them
// closes that one alone.
TEST_F(BrowserResults, TheBrowsersOwnWindowsCloseWithIt) {
    const struct {
        const char* name;
        std::function<QWidget*()> open;
    } cases[] = {
        {"found words",
         [&]() -> QWidget* {
             Click(Button("FoundWordsButton"));
             return form->FoundWords();
         }},
        {"preview",
         [&]() -> QWidget* {
             ClickRow(1);
             galvtest::KeyClick(Grid(), Qt::Key_Return);
             return form->Preview();
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Search(QStringLiteral("hlava"));
        QWidget* window = c.open();
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(window->isVisible());
        // Back in the browser, a remedy of the tree clicked, then Esc.
        galvtest::ClickItem(form->RemedyTree, form->RemedyTree->model()->index(1, 0));
        galvtest::KeyClick(form->RemedyTree, Qt::Key_Escape);
        EXPECT_FALSE(form->isVisible());
        EXPECT_FALSE(window->isVisible());
        form->show();
        ASSERT_TRUE(galvtest::ActivateWindowOf(form.get()));
        EXPECT_FALSE(window->isVisible());
        Search(QStringLiteral("hlava"));
        EXPECT_EQ(c.open(), window);
        EXPECT_TRUE(window->isVisible());
        // Closed with its own Esc; the keyboard back in the browser.
        galvtest::ActivateWindowOf(window);
        galvtest::KeyClick(window->focusWidget(), Qt::Key_Escape);
        EXPECT_FALSE(window->isVisible());
        EXPECT_TRUE(form->isVisible()) << "its Esc closes that window alone";
        ASSERT_TRUE(galvtest::ActivateWindowOf(form.get()));
    }
}

// A click on a remedy of the tree moves the hit list to that remedy's first row.
TEST_F(BrowserResults, TreeClickMovesTheHitRow) {
    Search(QStringLiteral("hlava"));
    ASSERT_TRUE(form->ResultsShown());
    ASSERT_EQ(Row(), RowOf(QStringLiteral("Arn."))) << "the first remedy's row";
    QAbstractItemModel* tree = form->RemedyTree->model();
    const QModelIndexList symph = tree->match(tree->index(0, 0), Qt::DisplayRole, QStringLiteral("Symph."), 1, Qt::MatchExactly);
    ASSERT_EQ(symph.size(), 1);
    galvtest::ClickItem(form->RemedyTree, symph.front());
    EXPECT_EQ(Row(), RowOf(QStringLiteral("Symph.")));
    EXPECT_EQ(galv::cp1250::toUnicode(form->CurrentRemedy()), QStringLiteral("Symph."));
    EXPECT_EQ(form->Tabs().at(1).PackAbbrev, "Symph.");
}

// The list's arrow, paging, Home and End keys move the row (Home and End to the first and the last),
// and the tabs follow its remedy; in a text Ctrl+A selects all of it; Esc closes the window.
TEST_F(BrowserResults, KeysOfTheListTheTextAndTheWindow) {
    Search(QStringLiteral("hlava"));
    ASSERT_TRUE(form->ResultsShown());
    const int last = Grid()->model()->rowCount() - 1;
    ClickRow(RowOf(QStringLiteral("Arn.")));
    const struct {
        Qt::Key key;
        int row;
    } steps[] = {{Qt::Key_End, last}, {Qt::Key_Up, last - 1}, {Qt::Key_PageUp, 0}, {Qt::Key_Down, 1}, {Qt::Key_PageDown, last}, {Qt::Key_Home, 0}};
    for (const auto& s : steps) {
        SCOPED_TRACE(s.key);
        galvtest::KeyClick(Grid(), s.key);
        EXPECT_EQ(Row(), s.row);
        EXPECT_EQ(galv::cp1250::toUnicode(form->CurrentRemedy()), Cell(s.row));
        if (Cell(s.row).startsWith('#')) continue;  // an additional text has no tab of a remedy
        ASSERT_GE(form->Tabs().size(), 2u);
        EXPECT_EQ(galv::cp1250::toUnicode(form->Tabs()[1].PackAbbrev), Cell(s.row));
    }
    ClickTab(1);
    galvtest::ClickInto(form->MMMemo);
    galvtest::KeyClick(form->MMMemo, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(form->MMMemo->textCursor().selectedText().size(), form->MMMemo->document()->characterCount() - 1);
    galvtest::KeyClick(form->MMMemo, Qt::Key_Escape);
    EXPECT_FALSE(form->isVisible());
}

// The grouping button pressed while no list is shown is what the next list follows, whatever left the
// browser without results.
TEST_F(BrowserResults, GroupingPressedWithoutResultsShapesTheNextList) {
    form->RunOptionsDialog = [](TMMOptionsForm& f) {
        f.OkClick();
        return true;
    };
    const struct {
        const char* name;
        std::function<void()> dropResults;
    } cases[] = {
        {"at the start", [] {}},
        {"after a search that found nothing", [&] { Search(QStringLiteral("qqqq")); }},
        {"after the options' OK",
         [&] {
             Search(QStringLiteral("hlava"));
             Click(Button("OptionsButton"));
         }},
        {"after a single source was chosen",
         [&] {
             Search(QStringLiteral("hlava"));
             EnterSingleMode(*form);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.dropResults();
        ASSERT_FALSE(form->ResultsShown());
        ASSERT_TRUE(form->Results().empty());
        Click(Button("GroupByRemediesToolBar"));
        const bool grouped = Button("GroupByRemediesToolBar")->isChecked();
        Search(QStringLiteral("hlava"));
        ASSERT_TRUE(form->ResultsShown());
        EXPECT_EQ(Grid()->model()->columnCount(), grouped ? 2 : 3);
        EXPECT_EQ(form->Options().GroupByRemedies, grouped);
        // One click turns the list the other way.
        Click(Button("GroupByRemediesToolBar"));
        EXPECT_EQ(Grid()->model()->columnCount(), grouped ? 3 : 2);
        Click(Button("GroupByRemediesToolBar"));
        Search(QStringLiteral("qqqq"));
    }
    // A list sorted by the sources' column, then grouping pressed with no list: the grouped list has no
    // such column, so the sort goes back to the remedies, and stays so when the list is ungrouped again.
    if (Button("GroupByRemediesToolBar")->isChecked()) Click(Button("GroupByRemediesToolBar"));
    Search(QStringLiteral("hlava"));
    ClickHeader(2);
    Search(QStringLiteral("qqqq"));
    Click(Button("GroupByRemediesToolBar"));
    Search(QStringLiteral("hlava"));
    Click(Button("GroupByRemediesToolBar"));
    ASSERT_EQ(Grid()->model()->columnCount(), 3);
    Search(QStringLiteral("hlava"));
    for (int r = 1; r < Grid()->model()->rowCount(); ++r)
        EXPECT_LE(Cell(r - 1).toLower().localeAwareCompare(Cell(r).toLower()), 0) << "sorted by remedy at row " << r;
}

// Choosing single mode through the options dialog in its one-source form.
void EnterSingleMode(TMainMMForm& form) {
    form.RunOptionsDialog = [](TMMOptionsForm& f) {
        f.MMList->topLevelItem(0)->setCheckState(0, Qt::Checked);
        f.OkClick();
        return true;
    };
    QTest::mouseClick(form.DisplaySingleMMButton, Qt::LeftButton);
    ASSERT_TRUE(form.Options().DisplaySingle);
    ASSERT_TRUE(form.DisplaySingleMMButton->isChecked());
}

TEST_F(BrowserResults, WhatShowsResultsOrAnyRemedyLeavesSingleModeWithItsButton) {
    Search(QStringLiteral("hlava"));
    Click(Button("SaveResultsButton"));
    int bell = -1;
    for (const TRemedyInfo& r : form->Packs().Main->Remedies())
        if (r.Abbrev == "Bell.") bell = r.RemedyId;
    const struct {
        const char* name;
        std::function<void()> act;
    } cases[] = {
        {"search", [&] { Search(QStringLiteral("strach")); }},
        {"loaded file", [&] { Click(Button("LoadResultsButton")); }},
        {"main window's remedy", [&] { form->ShowRemedy(bell); }},
        {"main window's question", [&] { form->HasMMText(bell); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EnterSingleMode(*form);
        c.act();
        EXPECT_FALSE(form->Options().DisplaySingle);
        EXPECT_FALSE(form->DisplaySingleMMButton->isChecked());
    }
}

// The raw file: the container count and the first container's query text, as stored.
QString StoredQuery(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    const QByteArray b = f.readAll();
    auto u32 = [&](int at) {
        return static_cast<uint32_t>(static_cast<uint8_t>(b[at])) | static_cast<uint32_t>(static_cast<uint8_t>(b[at + 1])) << 8 |
               static_cast<uint32_t>(static_cast<uint8_t>(b[at + 2])) << 16 | static_cast<uint32_t>(static_cast<uint8_t>(b[at + 3])) << 24;
    };
    if (b.size() < 8 || u32(0) == 0) return {};
    const uint32_t n = u32(4);
    return galv::cp1250::toUnicode(std::string(b.constData() + 8, std::min<size_t>(n, static_cast<size_t>(b.size() - 8))));
}

// The marked ranges of the current text view.
std::vector<std::pair<int, int>> Marks(QTextEdit* memo) {
    std::vector<std::pair<int, int>> out;
    for (QTextBlock b = memo->document()->begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().background().color() == QColor(255, 0, 0))
                out.emplace_back(it.fragment().position(), it.fragment().length());
    return out;
}

TEST_F(BrowserResults, ALoadedFileGivesItsQueryAndComparesAsItsSearchDid) {
    // Two alternatives: the box gets the first one, as the file holds it.
    Search(QStringLiteral("hlava+noha"));
    ASSERT_TRUE(form->ResultsShown());
    Click(Button("SaveResultsButton"));
    ASSERT_EQ(StoredQuery(file), QStringLiteral("hlava"));
    Search(QStringLiteral("strach"));
    Click(Button("LoadResultsButton"));
    EXPECT_EQ(form->SearchComboBox->currentText(), QStringLiteral("hlava"));

    // An exact phrase searched without diacritics: the file holds it folded; loaded after a plain
    // search, with the diacritics button either way, the shown text marks the phrase alone.
    Click(Button("ExactMatchButton"));
    Search(QString::fromUtf8("otáčaní hlavy"));
    ASSERT_TRUE(form->ResultsShown()) << "the demo has the phrase";
    Click(Button("SaveResultsButton"));
    EXPECT_EQ(StoredQuery(file), QStringLiteral("otacani hlavy"));
    std::vector<std::pair<int, int>> expected;
    for (bool dc : {false, true}) {
        SCOPED_TRACE(dc);
        Click(Button("ExactMatchButton"));  // up: the next search is a plain one
        Search(QStringLiteral("hlava"));
        if (Button("DCButton")->isChecked() != dc) Click(Button("DCButton"));
        Click(Button("LoadResultsButton"));
        ASSERT_TRUE(form->ResultsShown());
        EXPECT_EQ(form->SearchComboBox->currentText(), QStringLiteral("otacani hlavy"));
        ASSERT_GE(form->Tabs().size(), 2u);
        ClickTab(1);
        const auto marks = Marks(form->MMMemo);
        ASSERT_FALSE(marks.empty());
        for (const auto& [at, len] : marks) EXPECT_EQ(len, 13) << "the phrase, not its words";
        if (expected.empty()) expected = marks;
        else EXPECT_EQ(marks, expected);
        Click(Button("ExactMatchButton"));  // down again for the loop's first click
    }
}

// The main pack's rows of the hit list, sorted (a file keeps the main pack's texts alone).
std::vector<QString> MainPackRows(const TMainMMForm& form) {
    std::vector<QString> rows;
    for (const TResultIndex& r : form.Results())
        for (int32_t i = 0; i < r.SourceIds.Count(); ++i)
            if (r.PackIndexes[i] == -1) rows.push_back(galv::cp1250::toUnicode(r.Abbrev) + ':' + QString::number(r.SourceIds[i]));
    std::sort(rows.begin(), rows.end());
    return rows;
}

// A search of '+' alternatives saved with its button and loaded with the other lists the main pack's
// texts it listed, in every mode of the toolbar, the later alternatives' too.
TEST_F(BrowserResults, ALoadedFileOfAlternativesListsWhatItsSearchListed) {
    const struct {
        const char* mode;
        bool all, paragraph, sentence, exact;
    } modes[] = {{"any", false, false, false, false},
                 {"all", true, false, false, false},
                 {"paragraph", true, true, false, false},
                 {"sentence", true, false, true, false},
                 {"exact", true, false, false, true}};
    for (const auto& m : modes) {
        for (const char* query : {"hlava + kosti", "kosti + bolesť hlavy", "hlava + bolesť kosti"}) {
            SCOPED_TRACE(std::string(m.mode) + ": " + query);
            if (Button("MatchesOnAllToolBar")->isChecked() != m.all) Click(Button("MatchesOnAllToolBar"));
            for (const auto& [name, down] : {std::pair{"SameParagraphToolBar", m.paragraph},
                                             std::pair{"SameSentenceToolBar", m.sentence},
                                             std::pair{"ExactMatchButton", m.exact}})
                if (Button(name)->isChecked() != down) Click(Button(name));
            Search(QString::fromUtf8(query));
            ASSERT_TRUE(form->ResultsShown());
            const std::vector<QString> searched = MainPackRows(*form);
            ASSERT_FALSE(searched.empty());
            Click(Button("SaveResultsButton"));
            Search(QStringLiteral("strach"));
            Click(Button("LoadResultsButton"));
            ASSERT_TRUE(form->ResultsShown());
            EXPECT_EQ(MainPackRows(*form), searched);
            EXPECT_EQ(Grid()->model()->rowCount(), static_cast<int>(searched.size()));
        }
    }
}

// A search that fails tells its error and nothing else: no "nothing found" after it, and the list,
// the save button and the results button follow the emptied results.
TEST_F(BrowserResults, AFailedSearchTellsOnlyItsError) {
    Search(QStringLiteral("hlava"));
    ASSERT_TRUE(form->ResultsShown());
    form.reset();
    TMMBrowserHooks hooks;
    // The remedy list of the query asks for a name the packs lack; the answer fails as a damaged
    // file would.
    hooks.PickRemedy = [](const std::string&) -> std::string { throw std::runtime_error("Index damaged"); };
    OpenWith(hooks);
    Search(QStringLiteral("hlava"));
    ASSERT_TRUE(form->ResultsShown());
    prompt.Clear();
    Search(QStringLiteral("hlava [Xyzzy]"));
    ASSERT_EQ(prompt.History().size(), 1u);
    EXPECT_EQ(prompt.History()[0].text, QStringLiteral("Index damaged"));
    EXPECT_FALSE(form->ResultsShown());
    EXPECT_TRUE(form->Results().empty());
    EXPECT_FALSE(Button("SaveResultsButton")->isEnabled());
    EXPECT_FALSE(Button("ResultsHideListButton")->isEnabled());
    EXPECT_FALSE(Grid()->isVisible());
}

// Showing a text with hits paints what is pending before the text is parsed and marked: work queued
// before the tab was clicked runs once the text is there and before its marks are.
TEST_F(BrowserResults, PendingPaintingRunsBeforeTheMarking) {
    Search(QStringLiteral("hlava"));
    ASSERT_TRUE(form->ResultsShown());
    ASSERT_GE(form->Tabs().size(), 2u);
    bool ran = false;
    int marksThen = -1;
    QString textThen;
    QMetaObject::invokeMethod(
        form.get(),
        [&] {
            ran = true;
            textThen = form->MMMemo->toPlainText();
            marksThen = static_cast<int>(Marks(form->MMMemo).size());
        },
        Qt::QueuedConnection);
    ClickTab(1);
    ASSERT_TRUE(ran) << "the queued work ran while the tab was shown";
    EXPECT_FALSE(textThen.isEmpty());
    EXPECT_EQ(marksThen, 0);
    EXPECT_FALSE(Marks(form->MMMemo).empty());
}

// Hits in additional texts only: no remedy to read, but the hit list shows.
TEST_F(BrowserResults, HitsOnlyInAdditionalTextsStillShowTheList) {
    Search(QStringLiteral("hlava noha"));
    ASSERT_TRUE(form->ResultsShown());
    ASSERT_EQ(form->Results().size(), 1u);
    ASSERT_NE(form->Results().front().Abbrev.find('#'), std::string::npos) << "the demo's hits of this query";
    ASSERT_EQ(form->MainPageControl->count(), 1);
    EXPECT_EQ(form->MainPageControl->tabText(0), QString::fromUtf8("Výsledky vyhľadávania"));
    EXPECT_TRUE(Grid()->isVisible());
    EXPECT_EQ(Grid()->model()->rowCount(), 1);
    EXPECT_FALSE(form->MMMemo->isVisible());
}

TEST_F(BrowserResults, FindButtonsFollowTheTabAndFindTheFirstWord) {
    Search(QStringLiteral("hlava bolí"));
    ASSERT_TRUE(form->ResultsShown());
    ASSERT_EQ(form->MainPageControl->currentIndex(), 0);
    EXPECT_FALSE(form->SearchTextButton->isEnabled());
    EXPECT_FALSE(form->SearchAgainTextButton->isEnabled());
    form->FindDialog->SetFindText(QStringLiteral("iné"));
    ClickTab(1);
    EXPECT_TRUE(form->SearchTextButton->isEnabled());
    EXPECT_TRUE(form->SearchAgainTextButton->isEnabled());
    EXPECT_EQ(form->FindDialog->FindText(), QStringLiteral("hlava"));  // the first word of the query
    // Grouping the list while a text is read leaves the text in front.
    Click(Button("GroupByRemediesToolBar"));
    EXPECT_TRUE(form->MMMemo->isVisible());
    EXPECT_FALSE(Grid()->isVisible());
    ClickTab(0);
    EXPECT_FALSE(form->SearchTextButton->isEnabled());
}

TEST_F(BrowserResults, PreviewTakesTheSettingsFont) {
    Search(QStringLiteral("hlava"));
    ASSERT_TRUE(form->ResultsShown());
    // A row of the folder pack, which has no fonts of its own.
    int row = -1;
    for (int r = 0; r < Grid()->model()->rowCount() && row < 0; ++r) {
        ClickRow(r);
        galvtest::KeyClick(Grid(), Qt::Key_Return);
        if (form->Preview() && form->Preview()->PackIndex() == 0) row = r;
    }
    ASSERT_GE(row, 0) << "a hit of the folder pack";
    const QFont f = form->Preview()->PreviewMemo->font();
    EXPECT_EQ(f.family(), QStringLiteral("DejaVu Sans Mono"));
    EXPECT_EQ(f.pointSize(), 13);
}

// Without user packs a word that matches nothing is offered suggestions; the chosen one replaces the
// word as typed in the box, whatever its capitals and diacritics.
class BrowserSuggestions : public viewer_test::DemoBrowserTest {
protected:
    void SetUp() override {
        viewer_test::App();
        scope = std::make_unique<galv::TPromptScope>(&prompt);
        AddDemoPacks(dir.path());  // no user pack registered
        Open();
    }
};

TEST_F(BrowserSuggestions, ChosenSuggestionReplacesTheTypedWord) {
    const struct {
        const char* typed;
        const char* asked;  // the word the dialog names
        const char* box;    // after the choice
    } cases[] = {
        {"Strachx", "strachx", "Strach"},
        {"STRACHX", "strachx", "STRACH"},
        {"StraCHX", "strachx", "Strach"},
        {"Straché", "strache", "Strach"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        QString asked;
        QStringList offered;
        form->RunSuggestions = [&](TSuggestionsForm& f) {
            f.show();
            asked = f.statictext1->text();
            for (int i = 0; i < f.ListBox1->count(); ++i) offered << f.ListBox1->item(i)->text();
            f.ListBox1->setCurrentRow(0);
            QTest::mouseClick(f.BitBtn1, Qt::LeftButton);
        };
        Search(QString::fromUtf8(c.typed) + QStringLiteral(" hlava"));
        EXPECT_EQ(asked, QString::fromUtf8(c.asked));
        ASSERT_FALSE(offered.isEmpty());
        EXPECT_EQ(offered.front(), QStringLiteral("strach"));
        EXPECT_EQ(form->SearchComboBox->currentText(), QString::fromUtf8(c.box) + QStringLiteral(" hlava"));
    }
}

}  // namespace
