// The browser's toolbar driven by mouse and keys: its controls in order with their captions and hints,
// the search switches as the settings give them and as the user sets them (and what is saved), the
// query box with its history, the diacritics button, and the status line around a search.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QTableView>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include "demo_browser_test.h"
#include "materia_medica/engine/mmsearch.h"
#include "storage/base/codepage.h"
#include "storage/base/inifile.h"

using namespace galv::mm;

namespace {

class BrowserToolbar : public viewer_test::DemoBrowserTest {
protected:
    // Adds keys to the browser's "Search options" and opens the browser anew with them.
    void Reopen(const std::vector<std::pair<const char*, const char*>>& keys) {
        form.reset();
        galv::TIniFile ini(dir.filePath(QStringLiteral("galv.cfg")));
        for (const auto& [k, v] : keys) ini.WriteString(QStringLiteral("Search options"), QString::fromUtf8(k), QString::fromUtf8(v));
        ini.UpdateFile(dir.filePath(QStringLiteral("galv.cfg")));
        Open();
    }
    QString Box() const { return form->SearchComboBox->currentText(); }
    // The settings file's lines as it lies on the disk.
    QStringList SavedLines() const {
        QFile f(dir.filePath(QStringLiteral("galv.cfg")));
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        return galv::cp1250::toUnicode(std::string(bytes.constData(), static_cast<size_t>(bytes.size())))
            .split(QStringLiteral("\r\n"));
    }
};

TEST_F(BrowserToolbar, ControlsInTheirOrderWithCaptionsAndHints) {
    EXPECT_EQ(form->MMToolbar->windowTitle(), QString::fromUtf8("Typ vyhľadávania"));
    EXPECT_FALSE(form->MMToolbar->isMovable());
    const struct {
        const char* name;
        const char* caption;  // "" for a button showing an image
        const char* hint;
    } expected[] = {
        {"SearchComboBox", "", ""},
        {"SearchMMtButton", "", "Vyhľadanie"},
        {"MatchesOnAllToolBar", "", "Musí obsahovať všetky slová"},
        {"SameParagraphToolBar", "", "Všetky slová musia byť v tom istom odseku"},
        {"SameSentenceToolBar", "", "Všetky slová musia byť v tej istej vete"},
        {"ExactMatchButton", "", "Hľadať len presne zadaný text"},
        {"SelectRemediesButton", "", "Hľadať len v určitých liekoch (F5)"},
        {"GroupByRemediesToolBar", "", "Zoskupiť výsledky vyhľadávania podľa liekov"},
        {"SaveResultsButton", "", "Uloženie výsledkov vyhľadávania"},
        {"LoadResultsButton", "", "Otvorenie výsledkov vyhľadávania"},
        {"SynonymButton", "S", "Synonymá"},
        {"DCButton", "ô", ""},
        {"MMFirstUpperCaseButton", "Tt", "Veľké začiatočné písmeno pri vyhľadávaní"},
        {"MMAllUpperCaseButton", "TT", "Veľké všetky písmená pri vyhľadávaní"},
        {"ResultsHideListButton", "", "Zobraziť / skryť výsledky vyhľadávania"},
        {"DisplaySingleMMButton", "", "Zobrazenie jednej Matérie Medicy"},
        {"OptionsButton", "", "Nastavenia vyhľadávania"},
        {"SearchTextButton", "", "Vyhľadanie slova (Ctrl + F)"},
        {"SearchAgainTextButton", "", "Vyhľadanie ďalšieho slova (F3)"},
        {"FoundWordsButton", "", "Zobrazenie vyhľadávaných slov"},
    };
    const QList<QAction*> actions = form->MMToolbar->actions();
    ASSERT_EQ(actions.size(), static_cast<int>(std::size(expected)));
    for (int i = 0; i < actions.size(); ++i) {
        QWidget* w = form->MMToolbar->widgetForAction(actions[i]);
        ASSERT_NE(w, nullptr);
        SCOPED_TRACE(expected[i].name);
        EXPECT_EQ(w->objectName(), QString::fromLatin1(expected[i].name));
        EXPECT_EQ(w->toolTip(), QString::fromUtf8(expected[i].hint));
        if (auto* b = qobject_cast<QToolButton*>(w)) {
            EXPECT_EQ(b->text(), QString::fromUtf8(expected[i].caption));
            // A button without a caption draws an image of the program's set.
            EXPECT_EQ(b->icon().isNull(), *expected[i].caption != '\0');
        }
    }
    EXPECT_EQ(form->SearchComboBox->width(), 289);
    EXPECT_TRUE(form->SearchComboBox->isEditable());
    // At the window's size every control shows whole, the diacritics button too once a search has read
    // the packs' lists: none is pushed into the toolbar's overflow.
    ASSERT_EQ(form->size(), QSize(804, 604));
    Search(QStringLiteral("hlava"));
    ASSERT_TRUE(actions[11]->isVisible());
    QTest::qWait(0);
    for (QAction* a : actions) {
        QWidget* w = form->MMToolbar->widgetForAction(a);
        EXPECT_TRUE(w->isVisible()) << w->objectName().toStdString();
        EXPECT_LE(w->geometry().right(), form->MMToolbar->width()) << w->objectName().toStdString();
    }
    const QString shots = qEnvironmentVariable("GALV_SCREENSHOT_DIR");
    if (!shots.isEmpty()) form->grab().save(shots + "/mm_browser_toolbar.png");
}

// The switches as the settings file gives them, then as the user clicks them, and what is saved.
TEST_F(BrowserToolbar, SwitchesTakeTheSettingsAndAreSavedAsSet) {
    struct Case {
        const char* name;
        std::vector<std::pair<const char*, const char*>> keys;
        std::vector<std::pair<const char*, bool>> down;
        bool subEnabled;  // paragraph, sentence and exact match are enabled
        bool grouped, sameSentence;
    };
    const Case cases[] = {
        {"defaults",
         {},
         {{"MatchesOnAllToolBar", true}, {"SameParagraphToolBar", false}, {"SameSentenceToolBar", true},
          {"ExactMatchButton", false}, {"GroupByRemediesToolBar", false}, {"SynonymButton", true},
          {"MMFirstUpperCaseButton", false}, {"MMAllUpperCaseButton", false}},
         true, false, true},
        {"any word, grouped, capitals",
         {{"Search type", "0"}, {"Must be in the same sentence", "1"}, {"Group by remedies", "1"}, {"Use synonyms", "0"},
          {"All letters uppercase", "1"}, {"First letter uppercase", "1"}},
         {{"MatchesOnAllToolBar", false}, {"SameSentenceToolBar", false}, {"GroupByRemediesToolBar", true},
          {"SynonymButton", false}, {"MMFirstUpperCaseButton", false}, {"MMAllUpperCaseButton", true}},
         false, true, false},
        {"exact match",
         {{"Search type", "1"}, {"Exact match", "1"}, {"Group by remedies", "0"}, {"Use synonyms", "1"},
          {"All letters uppercase", "0"}, {"First letter uppercase", "1"}},
         {{"ExactMatchButton", true}, {"SameSentenceToolBar", false}, {"SameParagraphToolBar", false},
          {"MMFirstUpperCaseButton", true}, {"MMAllUpperCaseButton", false}},
         true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Reopen(c.keys);
        for (const auto& [name, down] : c.down) EXPECT_EQ(Button(name)->isChecked(), down) << name;
        for (const char* name : {"SameParagraphToolBar", "SameSentenceToolBar", "ExactMatchButton"})
            EXPECT_EQ(Button(name)->isEnabled(), c.subEnabled) << name;
        EXPECT_EQ(form->Options().SameSentence, c.sameSentence);
        EXPECT_EQ(form->Options().AllUpperCase, Button("MMAllUpperCaseButton")->isChecked());
        EXPECT_EQ(form->Options().FirstUpperCase, Button("MMFirstUpperCaseButton")->isChecked());
        // The hit list of the next search is grouped as the settings say.
        Search(QStringLiteral("hlava"));
        ASSERT_TRUE(form->ResultsShown());
        EXPECT_EQ(form->StringGrid1->model()->columnCount(), c.grouped ? 2 : 3);
    }
    // From the last case: the user switches to any word, no synonyms, all capitals, then closes.
    Click(Button("MatchesOnAllToolBar"));
    Click(Button("SynonymButton"));
    Click(Button("MMAllUpperCaseButton"));
    Click(Button("GroupByRemediesToolBar"));
    EXPECT_FALSE(Button("ExactMatchButton")->isChecked());
    EXPECT_FALSE(Button("MMFirstUpperCaseButton")->isChecked());
    form.reset();
    const QStringList lines = SavedLines();
    for (const char* line : {"Search type=0", "Must be in the same paragraph=0", "Must be in the same sentence=0",
                             "Exact match=0", "Use synonyms=0", "All letters uppercase=1", "First letter uppercase=0",
                             "Group by remedies=1"})
        EXPECT_TRUE(lines.contains(QString::fromLatin1(line))) << line;
    Open();
    EXPECT_FALSE(Button("MatchesOnAllToolBar")->isChecked());
    EXPECT_TRUE(Button("MMAllUpperCaseButton")->isChecked());
    EXPECT_TRUE(Button("GroupByRemediesToolBar")->isChecked());
}

// Buttons of one group exclude each other and may all be up; all words governs the three below it.
TEST_F(BrowserToolbar, GroupsOfSwitchesAndTheirOptions) {
    Reopen({{"Search type", "1"}, {"Must be in the same sentence", "0"}});
    const struct {
        const char* clicked;
        std::vector<const char*> down;  // of the five group buttons and all words
        bool paragraph, sentence, exact, all;
    } steps[] = {
        {"SameParagraphToolBar", {"MatchesOnAllToolBar", "SameParagraphToolBar"}, true, false, false, true},
        {"SameSentenceToolBar", {"MatchesOnAllToolBar", "SameSentenceToolBar"}, false, true, false, true},
        // Exact match keeps its phrase in one sentence; the sentence button goes up all the same.
        {"ExactMatchButton", {"MatchesOnAllToolBar", "ExactMatchButton"}, false, true, true, true},
        {"ExactMatchButton", {"MatchesOnAllToolBar"}, false, false, false, true},
        {"SameSentenceToolBar", {"MatchesOnAllToolBar", "SameSentenceToolBar"}, false, true, false, true},
        {"MatchesOnAllToolBar", {}, false, false, false, false},
    };
    const char* const group[] = {"MatchesOnAllToolBar", "SameParagraphToolBar", "SameSentenceToolBar", "ExactMatchButton"};
    for (const auto& s : steps) {
        SCOPED_TRACE(s.clicked);
        Click(Button(s.clicked));
        for (const char* name : group) {
            const bool want = std::find_if(s.down.begin(), s.down.end(), [&](const char* d) { return std::string(d) == name; }) != s.down.end();
            EXPECT_EQ(Button(name)->isChecked(), want) << name;
        }
        EXPECT_EQ(form->Options().SameParagraph, s.paragraph);
        EXPECT_EQ(form->Options().SameSentence, s.sentence);
        EXPECT_EQ(form->Options().ExactMatch, s.exact);
        EXPECT_EQ(form->Options().MatchAllWords, s.all);
    }
    // Without all words the three cannot be pressed.
    EXPECT_FALSE(Button("SameParagraphToolBar")->isEnabled());
    Click(Button("SameParagraphToolBar"));
    EXPECT_FALSE(form->Options().SameParagraph);
    // The case buttons: one at most.
    Click(Button("MMFirstUpperCaseButton"));
    Click(Button("MMAllUpperCaseButton"));
    EXPECT_FALSE(Button("MMFirstUpperCaseButton")->isChecked());
    EXPECT_TRUE(form->Options().AllUpperCase);
    EXPECT_FALSE(form->Options().FirstUpperCase);
    Click(Button("MMAllUpperCaseButton"));
    EXPECT_FALSE(form->Options().AllUpperCase);
    Click(Button("SynonymButton"));
    EXPECT_EQ(form->Options().UseSynonyms, Button("SynonymButton")->isChecked());
}

// Enter pressed in the query box as a keyboard sends it: one search, and the hit list in front without
// a preview, though the key's release reaches the list; an Enter pressed in the list opens its row.
TEST_F(BrowserToolbar, EnterInTheQueryBoxSearchesOnceAndOpensNoPreview) {
    int searches = 0;
    std::vector<std::string> previews;
    TMMBrowserHooks hooks;
    hooks.AddToSearchHistory = [&](const QString&) { ++searches; };
    hooks.OpenPreview = [&](const std::string& remedy, int, int) { previews.push_back(remedy); };
    OpenWith(hooks);
    Search(QStringLiteral("hlava"));
    EXPECT_EQ(searches, 1);
    ASSERT_TRUE(form->ResultsShown());
    EXPECT_EQ(QApplication::focusWidget(), form->StringGrid1);
    EXPECT_TRUE(previews.empty());
    galvtest::KeyClick(form->StringGrid1, Qt::Key_Return);
    ASSERT_EQ(previews.size(), 1u);
    EXPECT_EQ(galv::cp1250::toUnicode(previews[0]), form->StringGrid1->currentIndex().siblingAtColumn(0).data().toString());
    EXPECT_EQ(searches, 1);
}

// The history keeps a query as cleaned, before the case buttons change it; choosing an entry of the
// box's list puts it into the box.
TEST_F(BrowserToolbar, HistoryKeepsTheCleanedQueryAndFillsTheBox) {
    Click(Button("MMFirstUpperCaseButton"));
    Search(QString::fromUtf8("hlava, bolesť."));
    EXPECT_EQ(Box(), QString::fromUtf8("Hlava Bolesť"));
    ASSERT_FALSE(form->Settings().History.isEmpty());
    EXPECT_EQ(form->Settings().History.front(), QString::fromUtf8("hlava bolesť"));
    Click(Button("MMFirstUpperCaseButton"));
    Search(QStringLiteral("strach"));
    QStringList listed;
    for (int i = 0; i < form->SearchComboBox->count(); ++i) listed << form->SearchComboBox->itemText(i);
    EXPECT_EQ(listed, form->Settings().History);
    ASSERT_GE(listed.size(), 2);
    EXPECT_EQ(listed.mid(0, 2), (QStringList{QStringLiteral("strach"), QString::fromUtf8("hlava bolesť")}));
    // Down in the box steps to the next entry of the list.
    galvtest::ClickInto(form->SearchComboBox);
    galvtest::KeyClick(form->SearchComboBox, Qt::Key_Down);
    EXPECT_EQ(Box(), QString::fromUtf8("hlava bolesť"));
    EXPECT_EQ(form->GetSearchText(false), QStringLiteral("hlava"));
    // The history comes back with the next run, as the box's list.
    Open();
    EXPECT_EQ(form->SearchComboBox->itemText(0), QStringLiteral("strach"));
}

// The diacritics button, once the packs' lists allow it: off folds the query, on gives the typed
// text back while the box still holds its folded form.
TEST_F(BrowserToolbar, DiacriticsButtonFoldsAndRestoresTheQuery) {
    QToolButton* dc = Button("DCButton");
    EXPECT_FALSE(dc->isVisible());  // no pack's lists were read yet
    Search(QStringLiteral("hlava"));
    QTRY_VERIFY2(dc->isVisible(), "the demo packs have lists with diacritics");
    EXPECT_TRUE(dc->isEnabled());
    EXPECT_EQ(dc->isChecked(), form->Options().UseDiacritics);
    if (!dc->isChecked()) Click(dc);
    ASSERT_TRUE(form->Options().UseDiacritics);
    form->SearchComboBox->setEditText(QString::fromUtf8("bolesť hlavy"));
    const struct {
        const char* typed;  // typed over the box first, nullptr to keep it
        bool on;
        const char* box;
    } steps[] = {
        {nullptr, false, "bolest hlavy"},
        {nullptr, true, "bolesť hlavy"},
        {nullptr, false, "bolest hlavy"},
        {"noha", true, "noha"},  // another text stays as it is
    };
    for (const auto& s : steps) {
        if (s.typed) form->SearchComboBox->setEditText(QString::fromUtf8(s.typed));
        Click(dc);
        EXPECT_EQ(dc->isChecked(), s.on);
        EXPECT_EQ(form->Options().UseDiacritics, s.on);
        EXPECT_EQ(Box(), QString::fromUtf8(s.box));
    }
}

// Records every text a label paints.
class TPaintedTexts : public QObject {
public:
    explicit TPaintedTexts(QLabel* label) : FLabel(label) { label->installEventFilter(this); }
    QStringList Texts;
    bool eventFilter(QObject* o, QEvent* e) override {
        if (o == FLabel && e->type() == QEvent::Paint) Texts << FLabel->text();
        return false;
    }

private:
    QLabel* FLabel;
};

// A search tells what it does: the first-use index reading with its progress, "Vyhľadávam..." painted
// before the search runs, then the count of hits and the time; a loaded file tells its count too.
TEST_F(BrowserToolbar, StatusLineAroundASearchAndALoadedFile) {
    QStringList progress;
    QObject::connect(form->LoadProgressBar, &QProgressBar::valueChanged, form.get(), [&](int v) {
        progress << QString::number(v) + ' ' + form->MMInfoLabel->text() + (form->LoadProgressBar->isVisible() ? "" : " hidden");
    });
    TPaintedTexts painted(form->SearchTimeLabel);
    Search(QStringLiteral("hlava"));
    ASSERT_TRUE(form->ResultsShown());
    ASSERT_FALSE(progress.isEmpty());
    EXPECT_EQ(progress.front(), QStringLiteral("0 Initializing index files for the first use..."));
    EXPECT_TRUE(progress.contains(QStringLiteral("50 Initializing index files for the first use...")));
    EXPECT_FALSE(form->LoadProgressBar->isVisible());
    EXPECT_TRUE(painted.Texts.contains(QString::fromUtf8("Vyhľadávam...")));
    int hits = 0;
    for (const TResultIndex& r : form->Results()) hits += r.SourceIds.Count();
    ASSERT_GT(hits, 1);
    EXPECT_EQ(form->SearchTimeLabel->text(), ResultCountText(hits));
    EXPECT_TRUE(form->SearchInfoLabel->text().endsWith(QString::fromUtf8(" sekúnd")));
    // A second search reads no index again.
    progress.clear();
    Search(QStringLiteral("strach"));
    EXPECT_TRUE(progress.isEmpty());

    // Saved and loaded back: the count of the file's hits, not the counts of the tree.
    const QString file = dir.filePath(QStringLiteral("hlava.gvs"));
    form.reset();
    TMMBrowserHooks hooks;
    hooks.ChooseResultsFile = [&](QString& name, bool) {
        name = file;
        return true;
    };
    OpenWith(hooks);
    Search(QStringLiteral("hlava"));
    Click(Button("SaveResultsButton"));
    Search(QStringLiteral("qqqq"));  // nothing: the tree's counts take the status line
    ASSERT_FALSE(form->ResultsShown());
    const QString other = form->SearchTimeLabel->text();
    EXPECT_TRUE(other.endsWith(QString::fromUtf8(" Matérie Medicy")) || other.endsWith(QString::fromUtf8(" Matérií Medíc")))
        << other.toStdString();
    Click(Button("LoadResultsButton"));
    ASSERT_TRUE(form->ResultsShown());
    hits = 0;
    for (const TResultIndex& r : form->Results()) hits += r.SourceIds.Count();
    EXPECT_EQ(form->SearchTimeLabel->text(), ResultCountText(hits));  // the main pack's hits, as saved
    EXPECT_NE(form->SearchTimeLabel->text(), other);
}

// What the main pack's opening tells: nothing when it opens, the emergency mode when its index is read
// from the file, and the message at the browser's creation when there is no pack at all.
TEST_F(BrowserToolbar, MainPackOpeningTold) {
    EXPECT_TRUE(form->SearchTimeLabel->text().trimmed().isEmpty() ||
                !form->SearchTimeLabel->text().contains(QString::fromUtf8("núdzový")));
    form.reset();
    TMMBrowserHooks hooks;
    std::vector<bool> asked;
    hooks.OpenMainPack = [&](const QString& folder, bool inMemory, TMMSearchOptions& options) {
        asked.push_back(inMemory);
        return std::make_unique<TDatabase>(false, QString(), -1, folder, &options);
    };
    prompt.Clear();
    form = std::make_unique<TMainMMForm>(dir.path(), hooks);
    EXPECT_EQ(asked, std::vector<bool>{true});
    EXPECT_EQ(form->SearchTimeLabel->text(), QString::fromUtf8("Používa sa núdzový režim"));
    EXPECT_TRUE(prompt.History().empty());
    // Searching works the same from the file.
    form->FormShow();
    form->show();
    Search(QStringLiteral("hlava"));
    EXPECT_TRUE(form->ResultsShown());

    form.reset();
    QTemporaryDir empty;
    prompt.Clear();
    form = std::make_unique<TMainMMForm>(empty.path(), TMMBrowserHooks{});
    ASSERT_EQ(prompt.History().size(), 1u);  // at once, before the window was ever shown
    EXPECT_EQ(prompt.History().back().text,
              QString::fromUtf8("Nie je možné otvoriť indexové súbory. Kontaktujte distribútora software"));
    form->FormShow();
    EXPECT_EQ(prompt.History().size(), 1u);  // told once
}

}  // namespace
