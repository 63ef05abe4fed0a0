// The browser's small dialogs driven as a user would: suggestions, the remedy picker, found words.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QGuiApplication>
#include <QScreen>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#include <functional>

#include "gui_keys.h"
#include "modal_watch.h"
#include "materia_medica/ui/mmdialogs.h"

#include "materia_medica/ui/viewer_test_app.h"

using namespace galv::mm;

namespace {

using viewer_test::App;

// Runs show, which brings up the modal dialog; action works on the dialog once it is up. A dialog the
// action leaves open fails the test and is closed, so that show returns.
template <class Dialog>
void WhenShown(const std::function<void(Dialog*)>& action, const std::function<void()>& show) {
    bool shown = false;
    // The watch has to stand before show() runs, because show() does not return until the modal
    // dialog is closed; the action can only run from inside that call.
    const galvtest::TModalWatch watch([&](QWidget* m) {
        auto* d = dynamic_cast<Dialog*>(m);
        // A modal window of another type is passed to CloseUnexpectedModal and leaves shown false,
        // so it does not count as the dialog waited for.
        if (!d) return galvtest::CloseUnexpectedModal(m);
        shown = true;
        action(d);
        // The dialog is used again after the action, so an action may close it but must not delete
        // it.
        if (d->isVisible()) {
            ADD_FAILURE() << d->metaObject()->className() << " stayed open";
            d->reject();
        }
    });
    show();
    // Without this check a dialog that never came up would skip the action and its expectations
    // unnoticed.
    if (!shown) ADD_FAILURE() << "no dialog shown";
}

void Shot(QWidget* w, const char* name) {
    // Pictures are taken only when the variable names a folder; the result of save is not checked,
    // so a failed write does not fail a test.
    const QString dir = qEnvironmentVariable("GALV_SCREENSHOT_DIR");
    if (!dir.isEmpty()) w->grab().save(QDir(dir).filePath(name));
}

}  // namespace

TEST(SuggestionsForm, WaysOfClosing) {
    App();
    struct Case {
        const char* name;
        std::function<void(TSuggestionsForm*)> act;
        bool accepted;
        const char* chosen;
    } cases[] = {
        {"Esc keeps the word",
         [](TSuggestionsForm* f) {
             galvtest::ClickInto(f->ListBox1);
             galvtest::KeyClick(f->ListBox1, Qt::Key_Escape);
         },
         false, ""},
        {"Enter takes the first",
         [](TSuggestionsForm* f) {
             Shot(f, "mm_suggestions.png");
             EXPECT_EQ(f->statictext1->text(), QString::fromUtf8("bolest"));
             // The list has the focus once the dialog is up: Enter needs no click first.
             ASSERT_TRUE(galvtest::ActivateWindowOf(f));
             galvtest::KeyClick(f->ListBox1, Qt::Key_Return);
         },
         true, "bolesť"},
        {"double click on the second",
         [](TSuggestionsForm* f) {
             QListWidgetItem* item = f->ListBox1->item(1);
             // Emitting the signal by hand does not move the current row as a real double click
             // would, so the row is set first.
             f->ListBox1->setCurrentItem(item);
             emit f->ListBox1->itemDoubleClicked(item);
         },
         true, "bolesti"},
        {"cancel after moving", [](TSuggestionsForm* f) {
             // The second row is made current before cancelling, to show that a row moved to does
             // not reach the chosen word.
             f->ListBox1->setCurrentRow(1);
             f->BitBtn2->click();
         }, false, ""},
    };
    for (const Case& c : cases) {
        // Each case starts with an empty word, so the cases expecting "" show that a rejected
        // dialog leaves it empty.
        QString chosen;
        bool ok = false;
        WhenShown<TSuggestionsForm>(c.act, [&] {
            ok = TSuggestionsForm::Choose(nullptr, "bolest", {QString::fromUtf8("bolesť"), "bolesti"}, chosen);
        });
        EXPECT_EQ(ok, c.accepted) << c.name;
        EXPECT_EQ(chosen, QString::fromUtf8(c.chosen)) << c.name;
    }
    QString chosen = "x";
    // Called outside WhenShown, which would fail here for want of a dialog.
    EXPECT_FALSE(TSuggestionsForm::Choose(nullptr, "w", {}, chosen));  // never shown without suggestions
}

TEST(SelectRemedyForm, PicksOneOrSeveral) {
    App();
    QLocale::setDefault(QLocale(QLocale::Slovak, QLocale::Slovakia));  // the user's collation
    // By code points the order would be Ars., Sulph., acon., Čeľ., so both ends of the list tell
    // the two orders apart. The ids differ from the sorted rows as well: Sulph. is in row 3 and
    // has id 3, but acon. is in row 0 and has id 1.
    const std::vector<TSelectRemedyForm::TPickerNode> nodes = {
        {"Sulph.", 3}, {"acon.", 1}, {"Ars.", 2}, {QString::fromUtf8("Čeľ."), 4}};
    {
        TSelectRemedyForm picker;
        picker.Fill(nodes);
        picker.SetUnrecognisedName("Acnt.");
        QStringList order;
        for (int i = 0; i < picker.SelectRemedyTree->topLevelItemCount(); ++i)
            order << picker.SelectRemedyTree->topLevelItem(i)->text(0);
        EXPECT_EQ(order.first(), "acon.");  // collation, not code points
        EXPECT_EQ(order.last(), "Sulph.");
        // OK without moving takes the focused node.
        WhenShown<TSelectRemedyForm>([](TSelectRemedyForm* f) {
            Shot(f, "mm_picker.png");
            f->SelectRemedyTree->setCurrentItem(f->SelectRemedyTree->topLevelItem(0));
            f->OKButton->click();
        }, [&] { picker.exec(); });
        EXPECT_TRUE(picker.Confirmed());
        EXPECT_EQ(picker.ChosenId(), 1);
        // Typing in the list goes to the first remedy beginning with the letters; OK takes it.
        WhenShown<TSelectRemedyForm>([](TSelectRemedyForm* f) {
            galvtest::ClickInto(f->SelectRemedyTree);
            galvtest::TypeKeys(f->SelectRemedyTree, QStringLiteral("su"));
            EXPECT_EQ(f->SelectRemedyTree->currentItem()->text(0), QStringLiteral("Sulph."));
            f->OKButton->click();
        }, [&] { picker.exec(); });
        EXPECT_TRUE(picker.Confirmed());
        EXPECT_EQ(picker.ChosenId(), 3);
        // A second showing starts again: Esc gives no remedy.
        WhenShown<TSelectRemedyForm>([](TSelectRemedyForm* f) {
            galvtest::ClickInto(f->SelectRemedyTree);
            galvtest::KeyClick(f->SelectRemedyTree, Qt::Key_Escape);
        }, [&] { picker.exec(); });
        // The same picker was confirmed with id 3 just before, so false here means the earlier
        // result was cleared.
        EXPECT_FALSE(picker.Confirmed());
    }
    TSelectRemedyForm picker;
    picker.Fill(nodes);
    picker.SetMultiSelect();
    // isHidden is asked because the picker is not up yet: isVisible would be false for any child
    // of a window not shown.
    EXPECT_TRUE(picker.Label3->isHidden());
    WhenShown<TSelectRemedyForm>([](TSelectRemedyForm* f) {
        QTreeWidget* t = f->SelectRemedyTree;
        // Row 3 is selected before row 0, so the names must come in the order of selecting, not in
        // that of the tree.
        t->topLevelItem(3)->setSelected(true);  // Sulph. first
        t->topLevelItem(0)->setSelected(true);
        f->OKButton->click();
    }, [&] { picker.exec(); });
    ASSERT_TRUE(picker.Confirmed());
    EXPECT_EQ(AppendRemedyList("bolest ", picker.SelectedNames()), "bolest [Sulph.; acon.]");
    // The brackets are added even for an empty list, and no space before them: the one after
    // "bolest" above comes from the query itself.
    EXPECT_EQ(AppendRemedyList("q", {}), "q[]");
}

// Adding replaces the query with the selected words in capitals, while excluding keeps it and
// appends each word with a minus. Only unaccented letters are raised: "žalúdok" gives "žALúDOK".
// The query "x " already ends in a space and gets no second one.
TEST(FoundWords, AddAndExclude) {
    App();
    struct Case {
        const char* name;
        const char* query;
        std::vector<int> selected;
        const char* afterAdd;      // nullptr: unchanged
        const char* afterExclude;  // nullptr: unchanged
    } cases[] = {
        {"two words", "hlava", {0, 1}, "BOLEST HLAVY", "hlava -BOLEST -HLAVY"},
        {"accents stay small", "x ", {2}, "žALúDOK", "x -žALúDOK"},
        {"none selected", "hlava", {}, nullptr, "hlava"},
        {"none selected, empty query", "", {}, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        for (bool exclude : {false, true}) {
            TFoundWordsForm form;
            form.SetWords({"bolest", "hlavy", QString::fromUtf8("žalúdok")});
            for (int i : c.selected) form.FoundWordsListBox->item(i)->setSelected(true);
            QString box = QString::fromUtf8(c.query);
            // Tells a query written back unchanged from one not written: excluding with nothing
            // selected sets "hlava" again, but an empty query is left alone.
            bool set = false;
            form.GetWholeSearchText = [&] { return box; };
            form.SetSearchText = [&](const QString& t) {
                box = t;
                set = true;
            };
            (exclude ? form.RemoveWordsButton : form.AddWordsButton)->click();
            const char* expected = exclude ? c.afterExclude : c.afterAdd;
            EXPECT_EQ(set, expected != nullptr) << c.name << exclude;
            if (expected) {
                EXPECT_EQ(box, QString::fromUtf8(expected)) << c.name << exclude;
            }
            if (!exclude && std::string(c.name) == "two words") {
                form.show();
                Shot(&form, "mm_found_words.png");
            }
        }
    }
}

TEST(WindowRect, AppliedOnlyWhenStoredAndKeptOnScreen) {
    App();
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    struct Case {
        const char* name;
        TWindowRectRec rect;
        bool onScreen, designSize, maximized;
    } cases[] = {
        {"stored", {20, 30, 200, 300, false}, true, false, false},
        {"off every screen", {-20000, -20000, 200, 300, false}, true, false, false},
        {"width -1 keeps the design", {20, 30, 200, -1, false}, true, true, false},
        {"maximised", {20, 30, 200, 300, true}, true, false, true},
    };
    for (const Case& c : cases) {
        QDialog d;
        // A size that no case stores, so a dialog left at its own size can be recognised.
        d.resize(111, 77);
        ApplyWindowRect(&d, c.rect);
        // The rectangle at -20000 must be moved until it overlaps the screen, yet its stored size
        // still applies, as the next check expects.
        EXPECT_EQ(d.geometry().intersects(screen), c.onScreen) << c.name;
        // The maximised case also keeps 111 by 77, although its rectangle holds 200 and 300.
        EXPECT_EQ(d.size() == QSize(111, 77), c.designSize || c.maximized) << c.name;
        EXPECT_EQ(d.windowState().testFlag(Qt::WindowMaximized), c.maximized) << c.name;
    }
    TMMBrowserSettings s;
    QDialog d;
    d.setGeometry(40, 50, 210, 160);
    // The way back: the geometry of a dialog never shown is stored under kRectOptions and read
    // from the same settings object, with no file between.
    StoreWindowRect(&d, s, kRectOptions);
    const TWindowRectRec r = s.GetWindowRect(kRectOptions);
    EXPECT_EQ((std::vector<int>{r.Left, r.Top, r.Width, r.Height}), (std::vector<int>{40, 50, 210, 160}));
}
