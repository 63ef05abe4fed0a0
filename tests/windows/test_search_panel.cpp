// The word-search page on the offscreen platform, on repertory 1000 of the demo program folder: what
// a query lists and the status shows, the no-result message, the switches, the back-and-forward
// history, incremental search in the list, the rubrics handed to the desktop and dragged.
#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QDirIterator>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>
#include <QVBoxLayout>
#include <set>

#include "ground/messages/messages.h"
#include "storage/base/codepage.h"
#include "demo_folder.h"
#include "windows/qt_testapp.h"
#include "workspace/core/workspace.h"
#include "workspace/desktop/rubricclipboard.h"
#include "workspace/repertory/index_aux.h"
#include "workspace/repertory/remedies.h"
#include "workspace/repertory/repdb_databases.h"
#include "gui_keys.h"
#include "workspace/repertory/repdb_demo.h"
#include "workspace/repertory/repertory_open.h"
#include "workspace/search/history.h"
#include "workspace/search/wordsearch.h"
#include "toolkit/prompt.h"
#include "workspace/windows/search_panel.h"

using namespace galv;
using galvtest::App;
using galvtest::Drain;

namespace {

QString u(const char* utf8) { return QString::fromUtf8(utf8); }

// Key presses carrying text to the focused widget w, also letters the test library has no key for.
void Type(QWidget* w, const QString& text) { galvtest::TypeKeys(w, text); }

class SearchPanelTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { App(); }

    void SetUp() override { Open(galvtest::DemoTemplate()); }
    void TearDown() override { Drain(); }

    void Open(const QString& folder) {
        ws.AppFolder = folder;
        ws.FOptions = std::make_unique<TOptionsItem>();
        OpenWorkspaceDatabases(ws);
        LoadRemedyList(ws);
        ASSERT_TRUE(OpenRepertory(ws, 1000).Opened);

        auto* layout = new QVBoxLayout(&window);
        for (QWidget* w : std::initializer_list<QWidget*>{box, searchButton, tree, addButton, countLabel, timeLabel})
            layout->addWidget(w);
        box->setEditable(true);
        for (QAction* a : {synonyms, diacritics, firstUpper, allUpper}) {
            a->setCheckable(true);
            window.addAction(a);
        }
        synonyms->setChecked(true);
        widgets.KeywordEdit = box;
        widgets.ListSympButton = searchButton;
        widgets.ListSymptomTree = tree;
        widgets.AddToSympButton = addButton;
        widgets.CountPanel = countLabel;
        widgets.TimePanel = timeLabel;
        widgets.SynonymButton = synonyms;
        widgets.DCButton = diacritics;
        widgets.FirstUpperCaseButton = firstUpper;
        widgets.AllUpperCaseButton = allUpper;
        widgets.BackButton = back;
        widgets.ForwardButton = forward;
        panel = std::make_unique<TSearchPanel>(ws, engine, history, widgets);
        QObject::connect(panel.get(), &TSearchPanel::AddRubricsRequested,
                         [this](const std::vector<TDraggedRubric>& r) { added.push_back(r); });
        QObject::connect(panel.get(), &TSearchPanel::FocusedRubricChanged, [this](int32_t id) { focused.push_back(id); });
        window.resize(700, 500);
        window.show();
        ASSERT_TRUE(galvtest::ActivateWindowOf(&window));
    }

    // The query in the box, then a click into the box and Enter there.
    void Search(const QString& query) {
        box->setEditText(query);
        galvtest::ClickInto(box);
        galvtest::KeyClick(box, Qt::Key_Return);
        Drain();
    }
    std::vector<int32_t> Ids() const {
        std::vector<int32_t> out;
        for (int i = 0; i < panel->Model()->RubricCount(); ++i) out.push_back(panel->Model()->Hit(i).SymId);
        return out;
    }
    std::set<int32_t> IdSet() const {
        const auto v = Ids();
        return {v.begin(), v.end()};
    }
    QString Text(int row) const { return panel->Model()->index(row, 0).data().toString(); }
    // Rubrics whose text (any phrase) holds the word, read from the database.
    std::set<int32_t> RubricsWith(const QString& word) {
        std::set<int32_t> out;
        ws.ReadQuery.Open("SELECT DISTINCT SymId FROM SymptomsSVK WHERE SymName LIKE '%" + word.toStdString() + "%'");
        for (; !ws.ReadQuery.Eof(); ws.ReadQuery.Next()) out.insert(ws.ReadQuery.AsInteger(0));
        ws.ReadQuery.Close();
        return out;
    }
    QString NothingFound() const { return Msg(MsgId::SearchNothingFound) + "\n" + Msg(MsgId::SearchNothingFoundHint); }
    int Messages(TPromptKind kind) const {
        int n = 0;
        for (const auto& s : prompt.History()) n += s.kind == kind;
        return n;
    }

    TScriptedPrompt prompt;
    TPromptScope scope{&prompt};
    TWorkspace ws;
    TWordSearchEngine engine;
    TSearchHistory history;
    QWidget window;
    QComboBox* box = new QComboBox(&window);
    QPushButton* searchButton = new QPushButton(&window);
    QTreeView* tree = new QTreeView(&window);
    QPushButton* addButton = new QPushButton(&window);
    QLabel* countLabel = new QLabel(&window);
    QLabel* timeLabel = new QLabel(&window);
    QAction* synonyms = new QAction(&window);
    QAction* diacritics = new QAction(&window);
    QAction* firstUpper = new QAction(&window);
    QAction* allUpper = new QAction(&window);
    QAction* back = new QAction(&window);
    QAction* forward = new QAction(&window);
    TSearchWidgets widgets;
    std::unique_ptr<TSearchPanel> panel;
    std::vector<std::vector<TDraggedRubric>> added;
    std::vector<int32_t> focused;
};

TEST_F(SearchPanelTest, QueryListsItsRubricsWithStatusFocusAndStaticTexts) {
    synonyms->setChecked(false);
    Search(u("  úzkosť!"));
    EXPECT_EQ(box->currentText(), u("úzkosť"));  // what was searched: trimmed, punctuation gone
    const std::set<int32_t> expect = RubricsWith(u("úzkosť"));
    ASSERT_FALSE(expect.empty());
    EXPECT_EQ(IdSet(), expect);
    EXPECT_EQ(countLabel->text(), u("%1 rubrík").arg(expect.size()));
    EXPECT_TRUE(QRegularExpression(u("^\\d+\\%1\\d\\d sek\\.$").arg(QLocale().decimalPoint())).match(timeLabel->text()).hasMatch())
        << timeLabel->text().toStdString();
    EXPECT_TRUE(prompt.History().empty());
    // The list is in collation order, its first rubric focused and the only one selected, the list focused.
    for (int i = 1; i < panel->Model()->RubricCount(); ++i)
        EXPECT_LE(engine.Collation().Compare(Text(i - 1), Text(i)), 0) << i;
    EXPECT_EQ(tree->currentIndex(), panel->Model()->index(0, 0));
    EXPECT_EQ(tree->selectionModel()->selectedRows().size(), 1);
    EXPECT_TRUE(tree->hasFocus());
    EXPECT_EQ(panel->FocusedSymId(), Ids()[0]);
    ASSERT_FALSE(focused.empty());
    EXPECT_EQ(focused.back(), Ids()[0]);

    // Remedy counts and note marks after the text, when shown.
    const QModelIndex first = panel->Model()->index(0, 0);
    EXPECT_EQ(first.data(TSearchListModel::StaticTextRole).toString(), QString());
    ws.FGeneralInfo.ShowRemedyCount = true;
    const int remedies = GetRemedyCount(ws.FGeneralInfo.RemedyCountImage, Ids()[0]);
    ASSERT_GT(remedies, 0);
    EXPECT_TRUE(first.data(TSearchListModel::StaticTextRole).toString().startsWith(u("( %1 )").arg(remedies)));
    tree->viewport()->repaint();  // the bold static text is painted after the rubric's text
    ws.FGeneralInfo.ShowRemedyCount = false;
    Search(u("bolesť"));
    bool noted = false;
    for (int i = 0; i < panel->Model()->RubricCount(); ++i) {
        const bool note = HasNotes(ws.FGeneralInfo.NotesImage, panel->Model()->Hit(i).SymId);
        EXPECT_EQ(panel->Model()->index(i, 0).data(TSearchListModel::StaticTextRole).toString(), note ? u(" *") : QString());
        noted = noted || note;
    }
    EXPECT_TRUE(noted);

    // The repertory closed under the list: nothing is read from its freed index.
    CloseRepertory(ws);
    EXPECT_EQ(Text(0), QString());
    EXPECT_FALSE(panel->Model()->hasChildren(panel->Model()->index(0, 0)));
    tree->viewport()->repaint();
}

TEST_F(SearchPanelTest, OtherPhrasesShowBelowTheirRubricOnExpanding) {
    synonyms->setChecked(false);
    Search(u("bolenie"));  // the second phrase of the pain rubrics; each is shown by its first phrase
    ASSERT_GT(panel->Model()->RubricCount(), 0);
    EXPECT_EQ(IdSet(), RubricsWith(u("bolenie")));
    const QModelIndex rubric = panel->Model()->index(0, 0);
    EXPECT_TRUE(Text(0).contains(u("bolesť"))) << Text(0).toStdString();
    EXPECT_TRUE(panel->Model()->hasChildren(rubric));
    focused.clear();
    tree->expand(rubric);
    Drain();
    ASSERT_GE(panel->Model()->rowCount(rubric), 1);
    const QModelIndex phrase = panel->Model()->index(0, 0, rubric);
    EXPECT_TRUE(phrase.data().toString().contains(u("bolenie"))) << phrase.data().toString().toStdString();
    EXPECT_EQ(phrase.data(TSearchListModel::SymIdRole).toInt(), Ids()[0]);
    EXPECT_TRUE(phrase.data(TSearchListModel::StaticTextRole).toString().isEmpty());
    // A phrase is no other rubric: the focus there is not reported.
    tree->setCurrentIndex(phrase);
    EXPECT_TRUE(focused.empty());
    EXPECT_EQ(panel->FocusedSymId(), -1);
    // Rubrics of one phrase have nothing to expand.
    Search(u("žiarlivosť"));
    for (int i = 0; i < panel->Model()->RubricCount(); ++i)
        EXPECT_FALSE(panel->Model()->hasChildren(panel->Model()->index(i, 0))) << Text(i).toStdString();
}

TEST_F(SearchPanelTest, NothingFoundShowsTheMessage) {
    struct Case {
        const char* query;
    } cases[] = {{"xqzvw"}, {"-úzkosť"}, {"- + -"}, {"!?."}, {"[*"}};
    for (const Case& c : cases) {
        prompt.Clear();
        Search(u("úzkosť"));
        ASSERT_GT(panel->Model()->RubricCount(), 0);
        Search(u(c.query));
        EXPECT_EQ(panel->Model()->RubricCount(), 0) << c.query;
        EXPECT_EQ(countLabel->text(), u("0 rubrík")) << c.query;
        ASSERT_EQ(prompt.History().size(), 1u) << c.query;
        EXPECT_EQ(prompt.History()[0].kind, TPromptKind::Information);
        EXPECT_EQ(prompt.History()[0].text, NothingFound());
    }
    // A character the code page cannot hold is left out of the box: what is searched is what it shows.
    prompt.Clear();
    Search(u("hlava\xe5\xa4\xb4"));
    EXPECT_EQ(box->currentText(), u("hlava"));
    EXPECT_GT(panel->Model()->RubricCount(), 0);
    EXPECT_TRUE(prompt.History().empty());
    // Without an open repertory: its error, and the list and status stay.
    Search(u("úzkosť"));
    const QString count = countLabel->text();
    const int listed = panel->Model()->RubricCount();
    ws.FRepInfo->Opened = false;
    prompt.Clear();
    EXPECT_EQ(panel->SearchRubrics(u("plač"), true, true), 0);
    ASSERT_EQ(prompt.History().size(), 1u);
    EXPECT_EQ(prompt.History()[0].kind, TPromptKind::Error);
    EXPECT_EQ(prompt.History()[0].text, Msg(MsgId::RepertoryNotInitialized));
    EXPECT_EQ(panel->Model()->RubricCount(), listed);
    EXPECT_EQ(countLabel->text(), count);
}

TEST_F(SearchPanelTest, SwitchesChangeWhatIsFound) {
    struct Case {
        const char* query;
        bool exact;
        bool useSynonyms;
        int caseMode;  // 0 none, 1 first capital, 2 all capitals
        const char* shown;  // the box afterwards
        std::set<int32_t> expect;
    } cases[] = {
        {"zavrat", false, false, 0, "zavrat", RubricsWith(u("závrat"))},  // folded: finds závrat
        {"zavrat", true, false, 0, "zavrat", {}},                          // exact diacritics: nothing
        {"závrat", true, false, 0, "závrat", RubricsWith(u("závrat"))},
        {"úzkosť", false, true, 0, "úzkosť", {}},  // filled below: with the synonyms strach, obava, nepokoj
        {"úzkosť", false, false, 0, "úzkosť", RubricsWith(u("úzkosť"))},
        {"myseľ úzkosť", false, false, 1, "Myseľ Úzkosť", {}},  // filled below: both words
        {"noci", false, false, 0, "noci", RubricsWith(u("noci"))},  // also "polnoci"
        {"noci", false, false, 2, "NOCI", RubricsWith(u(" noci"))},  // the whole word only
    };
    cases[3].expect = RubricsWith(u("úzkosť"));
    for (int32_t id : RubricsWith(u("myseľ")))
        if (RubricsWith(u("úzkosť")).count(id)) cases[5].expect.insert(id);
    for (const char* w : {"strach", "obava", "nepokoj"})
        for (int32_t id : RubricsWith(u(w))) cases[3].expect.insert(id);
    for (const Case& c : cases) {
        diacritics->setChecked(c.exact);
        synonyms->setChecked(c.useSynonyms);
        firstUpper->setChecked(c.caseMode == 1);
        allUpper->setChecked(c.caseMode == 2);
        EXPECT_EQ(panel->CaseMode(), c.caseMode);
        Search(u(c.query));
        EXPECT_EQ(box->currentText(), u(c.shown)) << c.query;
        EXPECT_EQ(IdSet(), c.expect) << c.query << " exact " << c.exact << " synonyms " << c.useSynonyms;
    }
    EXPECT_LT(RubricsWith(u(" noci")).size(), RubricsWith(u("noci")).size());

    // Reload synonyms: a copy of the folder whose synonyms.cfg gets a new line.
    QTemporaryDir own;
    galvtest::CopyDemoTo(own.path());
    panel->RepertoryClosing();
    CloseRepertory(ws);
    ws.AppFolder = own.path();
    ASSERT_TRUE(OpenRepertory(ws, 1000).Opened);
    panel->RepertoryOpened();
    diacritics->setChecked(true);
    synonyms->setChecked(true);
    firstUpper->setChecked(false);
    allUpper->setChecked(false);
    Search(u("plač"));
    const std::set<int32_t> before = IdSet();
    EXPECT_EQ(before, RubricsWith(u("plač")));
    galvtest::WriteFile(own.filePath("synonyms.cfg"), QByteArray::fromStdString(cp1250::fromUtf8("plač;hnev\r\n")));
    panel->ReloadSynonyms();
    Search(u("plač"));
    std::set<int32_t> expect = before;
    for (int32_t id : RubricsWith(u("hnev"))) expect.insert(id);
    EXPECT_EQ(IdSet(), expect);
    EXPECT_GT(expect.size(), before.size());
}

TEST_F(SearchPanelTest, BackAndForwardRestoreTheQueriesAndTheirSwitches) {
    EXPECT_FALSE(back->isEnabled());
    EXPECT_FALSE(forward->isEnabled());
    synonyms->setChecked(false);
    Search(u("zavrat"));  // folded
    const std::vector<int32_t> zavrat = Ids();
    ASSERT_FALSE(zavrat.empty());
    diacritics->setChecked(true);
    Search(u("úzkosť"));
    const std::vector<int32_t> uzkost = Ids();
    Search(u("plač"));
    Search(u("úzkosť"));
    EXPECT_EQ(history.Entries().size(), 4u);
    QStringList items;
    for (int i = 0; i < box->count(); ++i) items << box->itemText(i);
    EXPECT_EQ(items, (QStringList{u("úzkosť"), u("plač"), u("zavrat")}));
    EXPECT_TRUE(back->isEnabled());
    EXPECT_FALSE(forward->isEnabled());

    back->trigger();
    EXPECT_EQ(box->currentText(), u("plač"));
    back->trigger();
    back->trigger();
    // The entry's own switches: folded, though exact diacritics are on now.
    EXPECT_EQ(box->currentText(), u("zavrat"));
    EXPECT_EQ(Ids(), zavrat);
    EXPECT_EQ(tree->currentIndex(), panel->Model()->index(0, 0));
    EXPECT_TRUE(tree->hasFocus());
    EXPECT_FALSE(back->isEnabled());
    EXPECT_TRUE(forward->isEnabled());
    EXPECT_TRUE(prompt.History().empty());
    forward->trigger();
    EXPECT_EQ(box->currentText(), u("úzkosť"));
    EXPECT_EQ(Ids(), uzkost);

    // A new search drops the later entries.
    Search(u("hnev"));
    EXPECT_EQ(history.Entries().size(), 3u);
    EXPECT_FALSE(forward->isEnabled());
    EXPECT_TRUE(back->isEnabled());

    // A cross reference followed from the third rubric: back focuses that rubric again, forward asks
    // for the references once more.
    ASSERT_GE(panel->Model()->RubricCount(), 3);
    const int32_t from = Ids()[2];
    std::vector<int32_t> asked;
    QObject::connect(panel.get(), &TSearchPanel::XRefRubricsRequested, [&](int32_t id) {
        asked.push_back(id);
        panel->ShowRubrics({zavrat[1], zavrat[0]});
    });
    panel->AddXRefHistory(from);
    panel->ShowRubrics({zavrat[1], zavrat[0]});
    EXPECT_EQ(Ids(), (std::vector<int32_t>{zavrat[0], zavrat[1]}));  // in list order
    EXPECT_EQ(countLabel->text(), u("2 rubrík"));
    back->trigger();
    EXPECT_EQ(box->currentText(), u("hnev"));
    EXPECT_EQ(panel->FocusedSymId(), from);
    EXPECT_EQ(tree->selectionModel()->selectedRows().size(), 1);
    forward->trigger();
    EXPECT_EQ(asked, std::vector<int32_t>{from});
    EXPECT_EQ(Ids(), (std::vector<int32_t>{zavrat[0], zavrat[1]}));
    EXPECT_EQ(box->currentText(), u("hnev"));

    panel->RepertoryClosing();
    EXPECT_EQ(panel->Model()->RubricCount(), 0);
    EXPECT_TRUE(history.Entries().empty());
    EXPECT_FALSE(back->isEnabled());
    EXPECT_EQ(engine.Index(), nullptr);
}

TEST_F(SearchPanelTest, DropDownHoldsTheTenLatestQueries) {
    synonyms->setChecked(false);
    for (const char* q : {"plač", "hnev", "PLAČ", "strach", "obava", "smútok", "hlava", "oko", "ucho", "nos", "tvár", "ústa"})
        Search(u(q));
    QStringList items;
    for (int i = 0; i < box->count(); ++i) items << box->itemText(i);
    EXPECT_EQ(items, (QStringList{u("ústa"), u("tvár"), u("nos"), u("ucho"), u("oko"), u("hlava"), u("smútok"),
                                  u("obava"), u("strach"), u("PLAČ")}));
    EXPECT_EQ(history.Entries().size(), 12u);
}

TEST_F(SearchPanelTest, TypingInTheListMovesTheFocus) {
    synonyms->setChecked(false);
    Search(u("bolesť"));
    ASSERT_GT(panel->Model()->RubricCount(), 10);
    auto startsWith = [&](const char* prefix) { return Text(tree->currentIndex().row()).startsWith(u(prefix)); };
    // The first rubric from the focused one whose text starts with the typed letters, folded on both sides.
    galvtest::ClickInto(tree);
    Type(tree, u("zal"));
    EXPECT_TRUE(startsWith("Žalúdok")) << Text(tree->currentIndex().row()).toStdString();
    const int stomach = tree->currentIndex().row();
    EXPECT_EQ(tree->selectionModel()->selectedRows().size(), 1);
    Type(tree, u("údok, bolesť, v t"));  // goes on within the typed text
    EXPECT_TRUE(startsWith("Žalúdok, bolesť, v t")) << Text(tree->currentIndex().row()).toStdString();
    EXPECT_GE(tree->currentIndex().row(), stomach);
    // After the timeout a new text starts; the search wraps around to the top of the list.
    QTest::qWait(TSearchPanel::kIncrementalSearchTimeoutMs + 150);
    Type(tree, u("HLA"));
    EXPECT_TRUE(startsWith("Hlava")) << Text(tree->currentIndex().row()).toStdString();
    QTest::qWait(TSearchPanel::kIncrementalSearchTimeoutMs + 150);
    Type(tree, u("žal"));
    EXPECT_EQ(tree->currentIndex().row(), stomach);
    // Letters nothing starts with leave the focus where it is.
    Type(tree, u("qq"));
    EXPECT_EQ(tree->currentIndex().row(), stomach);
}

TEST_F(SearchPanelTest, RubricsGoToTheDesktopAndAreDragged) {
    synonyms->setChecked(false);
    Search(u("bolesť"));
    ASSERT_GE(panel->Model()->RubricCount(), 3);
    TSearchListModel* m = panel->Model();
    auto rubric = [&](int row) { return TDraggedRubric{m->Hit(row).SymId, cp1250::fromUnicode(Text(row))}; };
    auto same = [](const std::vector<TDraggedRubric>& a, const std::vector<TDraggedRubric>& b) {
        if (a.size() != b.size()) return false;
        for (size_t i = 0; i < a.size(); ++i)
            if (a[i].SymId != b[i].SymId || a[i].Name != b[i].Name) return false;
        return true;
    };

    // Enter in the list adds the focused rubric.
    galvtest::ClickInto(tree);
    galvtest::KeyClick(tree, Qt::Key_Return);
    ASSERT_EQ(added.size(), 1u);
    EXPECT_TRUE(same(added[0], {rubric(0)}));
    EXPECT_TRUE(cp1250::toUnicode(added[0][0].Name).contains(u("bolesť")));

    // The add button: every selected rubric in list order, a rubric and its own phrase once.
    tree->expand(m->index(2, 0));
    Drain();
    QItemSelection sel;
    sel.select(m->index(2, 0), m->index(2, 0));
    sel.select(m->index(0, 0), m->index(0, 0));
    if (m->rowCount(m->index(2, 0)) > 0) sel.select(m->index(0, 0, m->index(2, 0)), m->index(0, 0, m->index(2, 0)));
    tree->selectionModel()->select(sel, QItemSelectionModel::ClearAndSelect);
    QTest::mouseClick(addButton, Qt::LeftButton);
    ASSERT_EQ(added.size(), 2u);
    EXPECT_TRUE(same(added[1], {rubric(0), rubric(2)}));

    // A double-click on a rubric.
    tree->selectionModel()->setCurrentIndex(m->index(1, 0), QItemSelectionModel::ClearAndSelect);
    const QRect r = tree->visualRect(m->index(1, 0));
    QTest::mousePress(tree->viewport(), Qt::LeftButton, {}, r.center());
    QTest::mouseRelease(tree->viewport(), Qt::LeftButton, {}, r.center());
    QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, r.center());
    ASSERT_GE(added.size(), 3u);
    EXPECT_TRUE(same(added.back(), {rubric(1)}));

    // Dragged, the selected rubrics travel as the rubric list of the desktops.
    EXPECT_TRUE(m->flags(m->index(1, 0)) & Qt::ItemIsDragEnabled);
    EXPECT_EQ(m->mimeTypes(), QStringList{QString::fromLatin1(kRubricListMimeType)});
    std::unique_ptr<QMimeData> data(m->mimeData({m->index(2, 0), m->index(1, 0)}));
    ASSERT_NE(data, nullptr);
    EXPECT_TRUE(same(DecodeRubricList(data->data(QString::fromLatin1(kRubricListMimeType))), {rubric(1), rubric(2)}));
    EXPECT_EQ(m->mimeData({}), nullptr);
}

}  // namespace
