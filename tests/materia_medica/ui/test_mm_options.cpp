// The options dialog driven by its buttons: order, checks, colours, labels, refusal, single choice.
#include <gtest/gtest.h>

#include <QApplication>
#include <QColor>
#include <QDir>
#include <QDropEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include "gui_keys.h"
#include "ground/messages/messages.h"
#include "ground/messages/prompt.h"
#include "materia_medica/ui/mmoptionsform.h"
#include "storage/base/codepage.h"

#include "materia_medica/ui/viewer_test_app.h"

using namespace galv;
using namespace galv::mm;

namespace {

using viewer_test::App;

// Drives the options dialog over small in-memory packs and a used-source list, with callbacks
// standing in for the colour dialog and the label store. A test calls App() before it makes a
// widget, builds the form from the fixture's Host(), and acts through methods, items, mouse or
// keys. It then reads the outcome in one of two places: the dialog's own rows, through Orders, or
// the fixture's list, which OK rewrites and Dump prints. Since that list belongs to the fixture, a
// second form in the same test starts from what the first one saved.
TSourcesInfo Src(int id, const char* author, const char* shortName, bool displayable = true) {
    return {id, cp1250::fromUtf8(author), cp1250::fromUtf8(shortName), displayable, ""};
}

// Source id 1 exists in both packs, so a source is identified only by id and pack index together;
// code that compared ids alone would mix up "Kent MM" and "Det". Pack -1 has an empty name here,
// and the dialog shows a title of its own for it. "Hid" is the one source that cannot be
// displayed.
struct OptionsFixture : ::testing::Test {
    std::vector<TOptionsPack> packs = {
        {-1, "", {Src(1, "Kent", "Kent MM"), Src(2, "Boericke", "Boer"), Src(3, "Skryté", "Hid", false)}},
        {0, "Detská", {Src(1, "Detská MM", "Det")}},
    };
    // Each record is source id, used, colour, pack index. A colour of -1 means none is set, and
    // 255 is red. The order differs from that of the packs, so a dialog that filled its rows pack
    // by pack would fail the order checks.
    std::vector<TUsedSourceRec> list = {{2, true, 255, -1}, {1, true, -1, 0}, {1, false, -1, -1}, {3, true, -1, -1}};
    TMMBrowserSettings settings;
    std::map<std::pair<int, int>, QString> labels;
    // The answer the colour callback gives; empty stands for a cancelled colour dialog.
    std::optional<QColor> colour;

    // The callbacks capture the fixture, not copies of its data, so a test can change packs or
    // colour after calling this and the form sees the new value at its next call. UsedSources
    // points at the fixture's list, which is how OK becomes visible to Dump.
    TMMOptionsForm::THost Host() {
        TMMOptionsForm::THost h;
        h.Packs = [this] { return packs; };
        h.UsedSources = &list;
        h.Settings = &settings;
        // Keyed by pack first and source id second, the reverse of the order in which the list
        // records hold them.
        h.SetSourceLabel = [this](int pack, int id, const QString& l) { labels[{pack, id}] = l; };
        h.ChooseColor = [this](const QColor&) { return colour; };
        return h;
    }
    // One word per record: id, Y or N for used, the colour after a colon unless it is -1, then the
    // pack after "@". {2, true, 255, -1} gives "2Y:255@-1 ". Every record ends in a space, so the
    // expected strings do too.
    static std::string Dump(const std::vector<TUsedSourceRec>& l) {
        std::string s;
        for (const TUsedSourceRec& r : l)
            s += std::to_string(r.SourceId) + (r.Used ? "Y" : "N") + (r.Color == -1 ? "" : ":" + std::to_string(r.Color)) +
                 "@" + std::to_string(r.PackIndex) + " ";
        return s;
    }
    // Prints rows from top to bottom with their priority number. Checked rows count up from 1 and
    // an unchecked row has 0, so "Boer=1 Det=2 Kent MM=0 Hid=3 " shows both the order and the
    // checks.
    static std::string Orders(const TMMOptionsForm& f) {
        std::string s;
        for (const TOptionNodeRec& r : f.Rows()) s += r.ShortName.toStdString() + "=" + std::to_string(r.DisplayOrder) + " ";
        return s;
    }
    // Row numbers are the current positions from the top, so after a move they mean other sources.
    // The old selection is cleared first, because setSelected alone would add to it.
    static void Select(TMMOptionsForm& f, std::initializer_list<int> rows) {
        f.MMList->clearSelection();
        for (int r : rows) f.MMList->topLevelItem(r)->setSelected(true);
    }
};

}  // namespace

// The unchecked Kent MM takes no number, so Hid after it gets 3 and not 4.
TEST_F(OptionsFixture, FillNumbersTheListsPriority) {
    App();
    TMMOptionsForm f(Host());
    // Rows in the list's order, so that their numbers follow them.
    EXPECT_EQ(Orders(f), "Boer=1 Det=2 Kent MM=0 Hid=3 ");
    EXPECT_EQ(f.Rows()[0].Color, 255);
    EXPECT_EQ(f.MMList->topLevelItem(1)->text(4), QString::fromUtf8("Detská"));
    EXPECT_EQ(f.MMList->topLevelItem(0)->text(4), QString::fromUtf8("Hlavný MM Pack"));
    // A source the list lacks follows at the end, checked.
    packs[1].Sources.push_back(Src(4, "Nová", "New"));
    // A new form is needed to see the added source: the first one was filled from the packs as
    // they were when it was built.
    TMMOptionsForm g(Host());
    EXPECT_EQ(Orders(g), "Boer=1 Det=2 Kent MM=0 Hid=3 New=4 ");
}

// OK without a move keeps the order the user set; a move changes it.
TEST_F(OptionsFixture, OkKeepsTheOrderOfTheRows) {
    App();
    const std::string before = Dump(list);
    {
        TMMOptionsForm f(Host());
        f.OkClick();
        EXPECT_EQ(Dump(list), before);
    }
    TMMOptionsForm f(Host());
    // Row 3 is Hid. Moved to the top, it becomes the first record, and the other three keep their
    // order, including the unused one, which stays in the list as "1N".
    Select(f, {3});
    f.MoveTop();
    f.OkClick();
    EXPECT_EQ(Dump(list), "3Y@-1 2Y:255@-1 1Y@0 1N@-1 ");
}

// The row pressed and dropped on the last row goes after it; on another row, before that one.
TEST_F(OptionsFixture, DroppedRowsGoBeforeTheRowOrAfterTheLast) {
    App();
    // Kent MM keeps 0 wherever it lands, so only the other three are renumbered. Dropping row 0 on
    // row 2 puts Boer just above Kent MM, while dropping it on row 3, the last, puts it below.
    const struct {
        int pressed, droppedOn;
        const char* orders;
    } cases[] = {
        {0, 3, "Det=1 Kent MM=0 Hid=2 Boer=3 "},
        {0, 2, "Det=1 Boer=2 Kent MM=0 Hid=3 "},
        {3, 0, "Hid=1 Boer=2 Det=3 Kent MM=0 "},
        {2, -1, "Boer=1 Det=2 Hid=3 Kent MM=0 "},  // below every row: after the last
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.orders);
        TMMOptionsForm f(Host());
        // The form has to be shown first, since the pointer positions below come from the laid-out
        // rows.
        f.show();
        QWidget* view = f.MMList->viewport();
        const QPoint from = f.MMList->visualItemRect(f.MMList->topLevelItem(c.pressed)).center();
        // A plain click makes the pressed row the selected one before the drop arrives. The drag
        // itself is not started with the mouse; its events are built by hand below.
        QTest::mousePress(view, Qt::LeftButton, {}, from);
        QTest::mouseRelease(view, Qt::LeftButton, {}, from);
        // Two pixels above the viewport's lower edge lies below the four rows, which is the case
        // of a drop on no row at all.
        const QPoint to = c.droppedOn < 0 ? QPoint(from.x(), view->height() - 2)
                                          : f.MMList->visualItemRect(f.MMList->topLevelItem(c.droppedOn)).center();
        std::unique_ptr<QMimeData> data(f.MMList->model()->mimeData({f.MMList->model()->index(c.pressed, 0)}));
        // As a drag brings it: entering the list, moving over the row, then the drop.
        QDragEnterEvent enter(to, Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view, &enter);
        QDragMoveEvent move(to, Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view, &move);
        QDropEvent drop(to, Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view, &drop);
        EXPECT_EQ(Orders(f), c.orders);
        // Guards against a drop that copies the row or loses it, as the view's default handling of
        // a move could do when the drag did not start from the view.
        EXPECT_EQ(f.MMList->topLevelItemCount(), 4);
    }
}

// Without a remembered place the dialog stands in the middle of the main window.
TEST_F(OptionsFixture, CentredOnTheMainWindow) {
    App();
    QWidget main;
    main.setGeometry(0, 0, 800, 600);  // the offscreen screen
    main.show();
    // The dialog's parent is this smaller window, whose centre is near (220, 170), while the main
    // window's is near (400, 300). The two lie far enough apart to show which of them the dialog
    // was centred on.
    QWidget browser(&main, Qt::Window);
    browser.setGeometry(20, 20, 400, 300);
    TMMOptionsForm f(Host(), &browser);
    f.show();
    // Centred on the main window, kept on the screen where it is larger than the room it leaves.
    const QRect screen = main.screen()->availableGeometry();
    const QRect g = f.geometry();
    EXPECT_TRUE(screen.contains(g) || g.width() > screen.width() || g.height() > screen.height());
    // Each direction is checked only if the dialog fits the screen that way; a dialog larger than
    // the screen cannot be both centred and kept on it. Two pixels are allowed for rounding.
    if (g.width() <= screen.width()) {
        EXPECT_LE(std::abs(g.center().x() - main.geometry().center().x()), 2);
    }
    if (g.height() <= screen.height()) {
        EXPECT_LE(std::abs(g.center().y() - main.geometry().center().y()), 2);
    }
    f.hide();
}

// Each case gets its own form and none presses OK, so all of them start from Boer, Det, Kent MM
// (unchecked), Hid.
TEST_F(OptionsFixture, MovesAndChecks) {
    App();
    struct Case {
        const char* name;
        std::initializer_list<int> selected;
        // A pointer to a member function, so that one table can hold all the button actions.
        void (TMMOptionsForm::*action)();
        const char* orders;
    } cases[] = {
        {"up", {1, 3}, &TMMOptionsForm::MoveUp, "Det=1 Boer=2 Hid=3 Kent MM=0 "},
        {"up stops at the first row", {0, 1}, &TMMOptionsForm::MoveUp, "Boer=1 Det=2 Kent MM=0 Hid=3 "},
        {"down", {0, 2}, &TMMOptionsForm::MoveDown, "Det=1 Boer=2 Hid=3 Kent MM=0 "},
        {"top keeps selection order", {2, 3}, &TMMOptionsForm::MoveTop, "Kent MM=0 Hid=1 Boer=2 Det=3 "},
        {"bottom", {0, 1}, &TMMOptionsForm::MoveBottom, "Kent MM=0 Hid=1 Boer=2 Det=3 "},
        {"select all", {}, &TMMOptionsForm::SelectAll, "Boer=1 Det=2 Kent MM=3 Hid=4 "},
        {"unselect all keeps the selected", {2}, &TMMOptionsForm::UnselectAll, "Boer=0 Det=0 Kent MM=1 Hid=0 "},
        {"unselect all without selection", {}, &TMMOptionsForm::UnselectAll, "Boer=1 Det=0 Kent MM=0 Hid=0 "},
    };
    for (const Case& c : cases) {
        TMMOptionsForm f(Host());
        // An empty list leaves nothing selected, which matters to UnselectAll: it then keeps the
        // first row checked. With Kent MM selected it checks that row, although it was unchecked
        // before, and clears the rest.
        Select(f, c.selected);
        (f.*c.action)();
        EXPECT_EQ(Orders(f), c.orders) << c.name;
    }
    // The last checked row cannot be unchecked.
    TMMOptionsForm f(Host());
    f.UnselectAll();
    // After UnselectAll without a selection, Boer is the only checked row. The attempt to clear it
    // must leave it at 1, so that at least one source stays chosen.
    f.MMList->topLevelItem(0)->setCheckState(0, Qt::Unchecked);
    EXPECT_EQ(Orders(f), "Boer=1 Det=0 Kent MM=0 Hid=0 ");
}

TEST_F(OptionsFixture, ColoursOkAndLabels) {
    App();
    TMMOptionsForm f(Host());
    Select(f, {0, 3});
    colour = QColor(0, 128, 255);
    f.ChooseSelectedColor();
    // Det had no colour. After the cancelled choice its record must still print without one, as
    // "1Y@0".
    Select(f, {1});
    colour.reset();  // cancelled colour dialog
    f.ChooseSelectedColor();
    // Column 2 holds the label. Row 2 is Kent MM, source 1 of pack -1, so the text must arrive
    // under the key (-1, 1) and not under that of Det, which has the same id.
    f.MMList->topLevelItem(2)->setText(2, "nový; popis");
    f.OkClick();
    EXPECT_EQ(f.result(), QDialog::Accepted);
    // 0x00BBGGRR: blue 255, green 128, red 0.
    EXPECT_EQ(Dump(list), "2Y:16744448@-1 1Y@0 1N@-1 3Y:16744448@-1 ");
    EXPECT_EQ(labels[std::make_pair(-1, 1)], "nový; popis");
    EXPECT_TRUE(settings.GetWindowRect(kRectOptions).Stored());
    // The low byte is red, so 255 is pure red and not blue.
    EXPECT_EQ(TMMOptionsForm::ToQColor(255), QColor(255, 0, 0));
}

// The keys of the list as a keyboard delivers them: F2 names the focused row in place, F4 opens the
// colour menu (its first item chosen with the keys), Enter is OK; Esc closes without taking the list.
TEST_F(OptionsFixture, KeysRenameHighlightConfirmAndClose) {
    App();
    {
        TMMOptionsForm f(Host());
        f.show();
        galvtest::ClickItem(f.MMList, f.MMList->model()->index(0, 0));
        galvtest::KeyClick(f.MMList, Qt::Key_F2);
        QLineEdit* editor = nullptr;
        // The editor is a child of the list's viewport that exists only while a label is edited,
        // so the test waits until it is both found and visible.
        ASSERT_TRUE(QTest::qWaitFor([&] { return (editor = f.MMList->viewport()->findChild<QLineEdit*>()) && editor->isVisible(); }))
            << "the label opened for editing";
        // Selects the old label, so that the typed text replaces it instead of being added to it.
        galvtest::KeyClick(editor, Qt::Key_A, Qt::ControlModifier);
        galvtest::TypeKeys(editor, QStringLiteral("Boericke MM"));
        galvtest::KeyClick(editor, Qt::Key_Return);
        QApplication::processEvents();  // the view takes the editor's text in a queued call
        EXPECT_EQ(f.MMList->topLevelItem(0)->text(2), QStringLiteral("Boericke MM"));
        colour = QColor(0, 0, 255);
        QMenu* colours = nullptr;
        // The form may own several menus; the colour menu is recognised by the text of its first
        // action.
        for (QMenu* m : f.findChildren<QMenu*>())
            if (!m->actions().isEmpty() && m->actions().front()->text() == galv::Msg(galv::MsgId::MmdSetColour)) colours = m;
        ASSERT_TRUE(colours);
        // Queued before F4 is sent, so that the keys arrive from the event loop while the menu is
        // open. An ASSERT in here leaves only the lambda, and the test goes on after it.
        QTimer::singleShot(0, [colours] {
            ASSERT_EQ(QApplication::activePopupWidget(), colours) << "the colour menu is open";
            ASSERT_TRUE(QTest::qWaitForWindowExposed(colours)) << "the keys come once the menu is on the screen";
            galvtest::KeyClick(colours, Qt::Key_Down);
            galvtest::KeyClick(colours, Qt::Key_Return);
        });
        galvtest::KeyClick(f.MMList, Qt::Key_F4);
        // With the editor closed, Return in the list means OK; earlier, in the editor, it only
        // confirmed the label. Blue 255 in the third byte makes the saved colour 255 * 65536 =
        // 16711680.
        galvtest::KeyClick(f.MMList, Qt::Key_Return);
        EXPECT_EQ(f.result(), QDialog::Accepted);
        EXPECT_EQ(Dump(list), "2Y:16711680@-1 1Y@0 1N@-1 3Y@-1 ");
        EXPECT_EQ(labels[std::make_pair(-1, 2)], QStringLiteral("Boericke MM"));
    }
    // Starts from the list the first dialog saved. Det is unchecked here, so Esc has a real change
    // to throw away.
    TMMOptionsForm f(Host());
    f.show();
    galvtest::ClickItem(f.MMList, f.MMList->model()->index(1, 0));
    f.MMList->topLevelItem(1)->setCheckState(0, Qt::Unchecked);
    galvtest::KeyClick(f.MMList, Qt::Key_Escape);
    EXPECT_FALSE(f.isVisible());
    EXPECT_EQ(f.result(), QDialog::Rejected);
    EXPECT_EQ(Dump(list), "2Y:16711680@-1 1Y@0 1N@-1 3Y@-1 ") << "the list stays as it was";
}

TEST_F(OptionsFixture, OnlyHiddenSourcesAreRefusedUnlessNoneCanShow) {
    App();
    {
        TMMOptionsForm f(Host());
        Select(f, {3});
        f.UnselectAll();  // only the non-displayable row stays checked
        TScriptedPrompt prompt;
        // Takes the dialog's messages into the scripted prompt, so that the refusal is recorded
        // instead of waiting for a user.
        TPromptScope scope(&prompt);
        f.show();
        f.OkClick();
        ASSERT_EQ(prompt.History().size(), 1u);
        EXPECT_TRUE(prompt.History().back().text.startsWith(QString::fromUtf8("Zvolili ste si len")));
        EXPECT_TRUE(f.isVisible());
        // Cancel still leaves, and labels are handed over on Cancel too.
        f.MMList->topLevelItem(0)->setText(2, "zrušené");
        f.reject();
        EXPECT_FALSE(f.isVisible());
        EXPECT_EQ(labels[std::make_pair(-1, 2)], QString::fromUtf8("zrušené"));
    }
    // With Hid as the only source there is nothing displayable to ask for, so the same choice that
    // was refused above is accepted.
    packs = {{-1, "", {Src(3, "Skryté", "Hid", false)}}};
    list = {{3, true, -1, -1}};
    TMMOptionsForm f(Host());
    f.OkClick();
    EXPECT_EQ(f.result(), QDialog::Accepted);  // nothing displayable: the dialog is never a trap
}

TEST_F(OptionsFixture, SingleChoice) {
    App();
    QLocale::setDefault(QLocale(QLocale::Slovak, QLocale::Slovakia));
    TMMOptionsForm::THost h = Host();
    // The source checked at the start, given as id and pack. Id 1 alone would fit both Kent MM and
    // Det.
    h.SingleSourceId = 1;
    h.SingleMMPack = 0;
    TMMOptionsForm f(h);
    f.SetSingleChoice();
    EXPECT_EQ(f.windowTitle(), QString::fromUtf8("Zvolenie Matérie Medicy"));
    QStringList names;
    for (const TOptionNodeRec& r : f.Rows()) names << r.ShortName;
    EXPECT_EQ(names, (QStringList{"Boer", "Det", "Kent MM"}));  // hidden row gone, sorted
    EXPECT_EQ(f.MMList->topLevelItem(1)->checkState(0), Qt::Checked);  // same id 1, but pack 0
    // Checking one row clears the other, so exactly one source is chosen when OK is pressed.
    f.MMList->topLevelItem(0)->setCheckState(0, Qt::Checked);
    EXPECT_EQ(f.MMList->topLevelItem(1)->checkState(0), Qt::Unchecked);
    const std::string before = Dump(list);
    f.show();
    const QString shots = qEnvironmentVariable("GALV_SCREENSHOT_DIR");
    if (!shots.isEmpty()) f.grab().save(QDir(shots).filePath("mm_options_single.png"));
    f.OkClick();
    // In this mode OK reports the choice through these getters and leaves the used-source list
    // untouched.
    EXPECT_EQ(f.ChosenSourceId(), 2);
    EXPECT_EQ(f.ChosenPackIndex(), -1);
    EXPECT_EQ(Dump(list), before);
}

// Checks nothing by itself: it writes a picture if the environment names a folder and is skipped
// otherwise.
TEST_F(OptionsFixture, Screenshot) {
    App();
    const QString shots = qEnvironmentVariable("GALV_SCREENSHOT_DIR");
    if (shots.isEmpty()) GTEST_SKIP();
    TMMOptionsForm f(Host());
    f.show();
    Select(f, {1});
    f.grab().save(QDir(shots).filePath("mm_options.png"));
}

// Brought back from the taskbar, the dialog keeps the row the user clicked.
TEST_F(OptionsFixture, ARestoreKeepsTheRowTheUserChose) {
    App();
    TMMOptionsForm f(Host());
    f.show();
    // Lets the pending show events run before the click; the calls after minimising and restoring
    // do the same for the changes of window state.
    QApplication::processEvents();
    QTreeWidgetItem* row = f.MMList->topLevelItem(2);
    QTest::mouseClick(f.MMList->viewport(), Qt::LeftButton, Qt::NoModifier, f.MMList->visualItemRect(row).center());
    ASSERT_EQ(f.MMList->currentItem(), row);
    f.showMinimized();
    QApplication::processEvents();
    f.showNormal();
    QApplication::processEvents();
    EXPECT_EQ(f.MMList->currentItem(), row);
}
