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
    void ClickRow(int row) { QTest::mouseClick(Grid()->viewport(), Qt::LeftButton, {}, Grid()->visualRect(Grid()->model()->index(row, 0)).center()); }
    void ClickHeader(int col) {
        QHeaderView* h = Grid()->horizontalHeader();
        QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, QPoint(h->sectionPosition(col) + 5, h->height() / 2));
    }
    void ClickTab(int tab) {
        TMMTabStrip* t = form->MainPageControl;
        QTest::mouseClick(t, Qt::LeftButton, {}, t->TabRect(tab).center());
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
    // Grouped and ungrouped: the row number stays while the list has it.
    Click(Button("GroupByRemediesToolBar"));
    const int grouped = Row();
    EXPECT_EQ(grouped, std::min(2, Grid()->model()->rowCount() - 1));
    Click(Button("GroupByRemediesToolBar"));
    EXPECT_EQ(Row(), grouped);
    ClickRow(2);
    // The preview steps on from the kept row after a sort.
    Grid()->setFocus();
    QTest::keyClick(Grid(), Qt::Key_Return);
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

TEST_F(BrowserResults, TreeTabsAndRowInStepAfterASearchAndALoadedFile) {
    Search(QStringLiteral("hlava"));
    ASSERT_TRUE(form->ResultsShown());
    ExpectInStep();
    // Another remedy read from the tree, then a new search: in step again.
    ClickRow(Grid()->model()->rowCount() - 1);
    Click(Button("SaveResultsButton"));
    Search(QStringLiteral("strach"));
    ExpectInStep();
    Click(Button("LoadResultsButton"));
    ASSERT_TRUE(form->ResultsShown());
    ExpectInStep();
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
        QTest::keyClick(Grid(), Qt::Key_Return);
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
