// The preview of hit rows over the demo's main and folder pack (both have a source with id 1).
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QStatusBar>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>
#include <QToolButton>

#include "gui_keys.h"
#include "materia_medica/browser/mmsourcesettings.h"
#include "materia_medica/demo/mmdemo.h"
#include "materia_medica/ui/mmpreviewform.h"
#include "storage/base/codepage.h"

#include "materia_medica/ui/viewer_test_app.h"

using namespace galv;
using namespace galv::mm;

namespace {
using viewer_test::App;

// Opens the preview window on hand-made hit rows and checks its tabs, text, keys and messages
// against two real demo databases. The form reaches them through the host's Pack callback, and
// both databases share one options object, whose used-source list decides which tabs appear and in
// what colour. Stepping, deleting and messages go to callbacks that only record, so a test reads
// steps, deleted and messages afterwards. The demo files must be written before the databases are
// opened on them, and the settings loaded before a test looks up an entry. As dir and options are
// declared before the databases, they outlive them.
struct PreviewFixture : ::testing::Test {
    QTemporaryDir dir;
    TMMSearchOptions options;
    std::unique_ptr<TDatabase> main, folder;
    TMMBrowserSettings settings;
    // What the host answers about the row's place. The form asks for it, so a test that changes
    // these values calls UpdateNavigationButtons afterwards.
    bool first = true, last = false;
    int steps = 0;
    std::vector<std::pair<int, int>> deleted;
    QStringList messages;

    void SetUp() override {
        App();
        AddDemoPacks(dir.path());
        main = std::make_unique<TDatabase>(true, QString(), -1, dir.path() + "/", &options);
        folder = std::make_unique<TDatabase>(true, QString(), 0, dir.path() + "/MMPacks/Poranenia/", &options);
        LoadSettings(*main);
        LoadSettings(*folder);
    }
    TPreviewForm::THost Host() {
        TPreviewForm::THost h;
        // A null pointer for an index other than -1 and 0 plays the part of a pack that is not
        // registered.
        h.Pack = [this](int p) { return p == -1 ? main.get() : p == 0 ? folder.get() : nullptr; };
        h.UsedSources = &options.UsedSources;
        h.Settings = &settings;
        h.IsFirstRow = [this] { return first; };
        h.IsLastRow = [this] { return last; };
        h.GotoNextHitRemedy = [this] { ++steps; };
        h.GotoPreviousHitRemedy = [this] { --steps; };
        // Recorded as pack first and id second, while the hit sources of a row are written as id
        // first and pack second.
        h.DeleteResult = [this](int pack, int id) { deleted.push_back({pack, id}); };
        h.ShowMessage = [this](const QString& t) { messages << t; };
        return h;
    }
    // Returns a reference into the shared list, so assigning to it changes what the next form
    // sees. A missing entry throws and fails the test instead of giving a record to write to by
    // mistake.
    TUsedSourceRec& Entry(int id, int pack) {
        for (TUsedSourceRec& r : options.UsedSources)
            if (r.SourceId == id && r.PackIndex == pack) return r;
        throw std::runtime_error("no entry");
    }
};

void ShotPreview(QWidget* w, const char* name) {
    const QString shots = qEnvironmentVariable("GALV_SCREENSHOT_DIR");
    // Lets pending layout and painting finish, so that the picture shows the window's final state.
    QApplication::processEvents();
    if (!shots.isEmpty()) w->grab().save(QDir(shots).filePath(name));
}

}  // namespace

TEST_F(PreviewFixture, GroupedRowTabsForUsedDisplayableSourcesOfEachPack) {
    Entry(2, -1).Used = false;
    Entry(1, 0).Color = 255;
    TPreviewForm f(Host());
    TPreviewRow row;
    row.Remedy = "Arn.";
    row.Grouped = true;
    // Five hits give two tabs: source 2 is switched off above, source 4 gets no tab, and the
    // second {1, -1} repeats the first. {1, 0} keeps its own tab, because the same id in another
    // pack is another source.
    row.HitSources = {{1, -1}, {2, -1}, {1, 0}, {4, -1}, {1, -1}};
    f.OpenPreview(row);
    ASSERT_TRUE(f.Available());
    ASSERT_EQ(f.TabCount(), 2);
    EXPECT_EQ((std::pair{f.TabSourceId(0), f.TabPackIndex(0)}), (std::pair{1, -1}));
    EXPECT_EQ((std::pair{f.TabSourceId(1), f.TabPackIndex(1)}), (std::pair{1, 0}));
    EXPECT_EQ(f.PreviewPageControl->tabTextColor(1), QColor(255, 0, 0));
    EXPECT_EQ(f.PreviewPageControl->tabTextColor(0), QColor(Qt::black));
    EXPECT_TRUE(f.StatusBar->currentMessage().startsWith(QString::fromUtf8("Eva Horáková")));
    // The second tab reads its own pack's text (in full: no search marked anything).
    f.FullDisplayToolBar->click();
    // From here on the folder pack's tab is the active one, which is why both deletions below are
    // recorded as {0, 1}.
    f.PreviewPageControl->setCurrentIndex(1);
    EXPECT_TRUE(f.PreviewMemo->toPlainText().contains(QString::fromUtf8("Arnica")));
    EXPECT_TRUE(f.StatusBar->currentMessage().startsWith(QString::fromUtf8("Peter Lesný")));
    // Delete in the text, and Alt+D, remove the hit of the active tab.
    galvtest::ClickInto(f.PreviewMemo);
    galvtest::KeyClick(f.PreviewMemo, Qt::Key_Delete);
    EXPECT_EQ(deleted, (std::vector<std::pair<int, int>>{{0, 1}}));
    galvtest::KeyClick(f.PreviewMemo, Qt::Key_D, Qt::AltModifier);
    EXPECT_EQ(deleted, (std::vector<std::pair<int, int>>{{0, 1}, {0, 1}}));
    // F3 and Enter find the word again, from the caret on.
    galvtest::ClickAt(f.PreviewMemo->viewport(), QPoint(1, 1));  // the caret at the top
    f.SetFindText(QStringLiteral("a"));
    galvtest::KeyClick(f.PreviewMemo, Qt::Key_F3);
    // The expected positions are looked up in lower case, so a capital "A" counts as a match too.
    // Enter must then go on to the next one, searched from first + 1.
    const QString text = f.PreviewMemo->toPlainText().toLower();
    const int first = static_cast<int>(text.indexOf(QStringLiteral("a")));
    ASSERT_GE(first, 0);
    EXPECT_EQ(f.PreviewMemo->textCursor().selectionStart(), first);
    galvtest::KeyClick(f.PreviewMemo, Qt::Key_Return);
    EXPECT_EQ(f.PreviewMemo->textCursor().selectionStart(), text.indexOf(QStringLiteral("a"), first + 1));
    ShotPreview(&f, "mm_preview_grouped.png");
}

// A row that is not grouped names its source by title and short name, not by id; the form has to
// find id 1 from these texts.
TEST_F(PreviewFixture, RowOfOneSourceAndItsFullText) {
    TPreviewForm f(Host());
    TPreviewRow row;
    row.Remedy = "Acon.";
    row.SourceTitle = cp1250::fromUtf8("Eva Horáková: Praktická materia medica");
    row.ShortName = cp1250::fromUtf8("Horáková");
    f.OpenPreview(row);
    ASSERT_TRUE(f.Available());
    ASSERT_EQ(f.TabCount(), 1);
    EXPECT_EQ(f.SourceId(), 1);
    EXPECT_EQ(f.windowTitle(), "Acon.");
    const QString marked = f.PreviewMemo->toPlainText();
    // The caret on a line of the marked text; the full text opens at that line.
    QTextCursor c(f.PreviewMemo->document()->findBlockByNumber(1));
    f.PreviewMemo->setTextCursor(c);
    const QString line = c.block().text();
    f.FullDisplayToolBar->click();
    const QString full = f.PreviewMemo->toPlainText();
    EXPECT_GE(full.size(), marked.size());
    EXPECT_TRUE(f.PreviewMemo->textCursor().block().text().contains(line));
    ShotPreview(&f, "mm_preview.png");

    // Stepping: previous disabled on the first row; Alt+N steps, from the keyboard as from the button.
    first = true;
    last = false;
    // Needed after the two flags change, since the buttons do not follow them on their own.
    f.UpdateNavigationButtons();
    EXPECT_FALSE(f.PrevRemedyButton->isEnabled());
    EXPECT_TRUE(f.NextRemedyButton->isEnabled());
    f.NextRemedyButton->click();
    galvtest::ClickInto(f.PreviewMemo);
    galvtest::KeyClick(f.PreviewMemo, Qt::Key_N, Qt::AltModifier);
    galvtest::KeyClick(f.PreviewMemo, Qt::Key_P, Qt::AltModifier);  // disabled: nothing
    // One step from the click and one from Alt+N. Had Alt+P worked in spite of the disabled
    // button, the count would be back at 1.
    EXPECT_EQ(steps, 2);
    // Esc closes the window, which keeps its place.
    galvtest::KeyClick(f.PreviewMemo, Qt::Key_Escape);
    EXPECT_FALSE(f.isVisible());
    EXPECT_TRUE(settings.GetWindowRect(kRectPreview).Stored());
}

TEST_F(PreviewFixture, RowsThatCannotShow) {
    struct Case {
        const char* name;
        const char *title, *shortName;
        int pack;
    } cases[] = {
        {"not displayable", "Interné poznámky", "Interné", -1},
        {"no such source", "Nikto", "Nik", -1},
        {"no such pack", "Eva Horáková: Praktická materia medica", "Horáková", 5},
    };
    for (const Case& c : cases) {
        TPreviewForm f(Host());
        TPreviewRow row;
        row.Remedy = "Acon.";
        row.SourceTitle = cp1250::fromUtf8(c.title);
        row.ShortName = cp1250::fromUtf8(c.shortName);
        row.PackIndex = c.pack;
        f.OpenPreview(row);
        EXPECT_FALSE(f.Available()) << c.name;
        EXPECT_EQ(f.windowTitle(), "Acon. (not available)") << c.name;
        EXPECT_EQ(f.TabCount(), 0) << c.name;
    }
    // Every hit source switched off: no tab, the message instead.
    for (TUsedSourceRec& r : options.UsedSources) r.Used = false;
    TPreviewForm f(Host());
    TPreviewRow row;
    row.Remedy = "Arn.";
    row.Grouped = true;
    row.HitSources = {{1, -1}, {1, 0}};
    f.OpenPreview(row);
    EXPECT_EQ(f.TabCount(), 0);
    // Exactly one message in the whole test: the three single rows above reported their failure in
    // the title alone.
    EXPECT_EQ(messages, QStringList{QString::fromUtf8("Zvolená Matéria Medica nie je dostupná")});
}
