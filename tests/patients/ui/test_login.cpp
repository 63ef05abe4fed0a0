// The access-password dialog: first password, log-in in any letter case, wrong entries, the change
// flow and the main window's entry rules.
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "patients/ui/loginform.h"
#include "patients/ui/patwindow_fixture.h"

using namespace galv;
using namespace galvtest;

namespace {
// One row drives one fresh dialog. The fields up to pressChange set the scene, from the stored
// password to the button pressed; accepted and the fields after it are the expected outcome.
struct LoginCase {
    const char* name;
    const char* stored;  // nullptr: no password stored
    TLoginLayout layout;
    const char* first;
    const char* second;
    bool pressChange;  // the change button instead of the main one
    bool accepted;
    const char* message;         // the one box shown, nullptr: none
    const char* storedAfter;     // nullptr: as before
    TLoginLayout layoutAfter;
};

// The rows show that letter case never counts: "Tajné" and "TAJNÉ" match as a new pair, and a
// stored "demo" is met by "DeMo". Pressing the change button ends with accepted false even after
// the right password, because it only leads on to the new-password layout.
const LoginCase kLogin[] = {
    {"set", nullptr, TLoginLayout::NewPassword, "Tajné", "TAJNÉ", false, true, "Heslo bolo úspešne zmenené.", "Tajné",
     TLoginLayout::NewPassword},
    {"mismatch", nullptr, TLoginLayout::NewPassword, "abc", "abd", false, false,
     "Zadané heslá nie sú rovnaké. Zadajte nové heslo znova.", nullptr, TLoginLayout::NewPassword},
    {"upper-case log-in", "demo", TLoginLayout::LogIn, "DeMo", "", false, true, nullptr, nullptr, TLoginLayout::LogIn},
    {"wrong", "demo", TLoginLayout::LogIn, "demo2", "", false, false, "Bolo zadané nesprávne heslo", nullptr,
     TLoginLayout::LogIn},
    {"change with the right one", "demo", TLoginLayout::LogIn, "DEMO", "", true, false, nullptr, nullptr,
     TLoginLayout::NewPassword},
    {"change with a wrong one", "demo", TLoginLayout::LogIn, "x", "", true, false,
     "Bolo zadané nesprávne heslo. Na zmenu hesla je potrebné najskôr zadať správne heslo.", nullptr,
     TLoginLayout::LogIn},
    {"cancel of a new one", nullptr, TLoginLayout::NewPassword, "abc", "abc", true, false, nullptr, nullptr,
     TLoginLayout::NewPassword},
    {"nothing stored lets in", nullptr, TLoginLayout::LogIn, "", "", false, true, nullptr, nullptr,
     TLoginLayout::LogIn},
    {"import prompt", "demo", TLoginLayout::ImportPrompt, "x", "", false, true, nullptr, nullptr,
     TLoginLayout::ImportPrompt},
};
}  // namespace

// Each row gets its own data object and dialog, but all of them open the same database file, so a
// row's result stays there for the next one.
TEST_F(PatWindowTest, LoginDialogAnswersEachEntryAsTheUserExpects) {
    for (const LoginCase& c : kLogin) {
        SCOPED_TRACE(c.name);
        TPatData data;
        data.SetAppFolder(dir.path());
        data.Open(Path("patdata.db3"));
        // The starting state is written for each row. The row "set" leaves "Tajné" behind, for
        // example, and "mismatch" right after it needs a database with no password at all, hence
        // the DELETE rather than an empty text.
        if (c.stored)
            data.SetPassword(QString::fromUtf8(c.stored));
        else
            data.Exec(QStringLiteral("DELETE FROM DATAPASSWORD"));
        // Drops the boxes of earlier rows, so that Messages() below holds only what this row
        // caused.
        prompt.Clear();
        TGalvLoginForm dialog(&data);
        dialog.SetLayout(c.layout);
        dialog.Heslo1Edit->setText(QString::fromUtf8(c.first));
        dialog.Heslo2Edit->setText(QString::fromUtf8(c.second));
        (c.pressChange ? dialog.ZmenitHesloButton : dialog.PrihlasitButton)->setEnabled(true);
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        // The new-password layout starts with its change button disabled, and a disabled button
        // ignores clicks. The row "cancel of a new one" could not press it without the enabling
        // done above.
        Press(c.pressChange ? dialog.ZmenitHesloButton : dialog.PrihlasitButton);
        EXPECT_EQ(dialog.Accepted, c.accepted);
        if (c.message) {
            ASSERT_EQ(Messages(), QStringList{QString::fromUtf8(c.message)});
        } else {
            EXPECT_TRUE(Messages().isEmpty()) << Messages().join('|').toStdString();
        }
        QString now;
        // The return value tells whether a password record exists, and the text comes back through
        // the argument. The two are checked apart because an empty stored password and a missing
        // one behave differently.
        const bool has = data.GetPassword(now);
        if (c.storedAfter) {
            EXPECT_EQ(now, QString::fromUtf8(c.storedAfter)) << "stored exactly as typed";
        } else {
            // An entry that changes nothing must also not create a record: with nothing stored
            // before, nothing may be stored after.
            EXPECT_EQ(has, c.stored != nullptr);
            if (c.stored) { EXPECT_EQ(now, QString::fromUtf8(c.stored)); }
        }
        EXPECT_EQ(dialog.Layout(), c.layoutAfter);
        // Holds only for "change with the right one". The wrong password stays in the log-in
        // layout, and the cancel row did not start from it.
        if (c.pressChange && c.layoutAfter == TLoginLayout::NewPassword && c.layout == TLoginLayout::LogIn) {
            EXPECT_TRUE(dialog.Heslo1Edit->text().isEmpty());
            EXPECT_EQ(dialog.ZmenitHesloButton->text(), QString::fromUtf8("&Zrušiť"));
            EXPECT_TRUE(dialog.ZmenitHesloButton->isEnabled());
            // 163 is the height with two edits; the layouts with a single edit are 100 high.
            EXPECT_EQ(dialog.height(), 163);
        }
    }
}

TEST_F(PatWindowTest, LoginLayoutsShowTheirCaptionsAndMaskTheEdits) {
    struct Row {
        TLoginLayout layout;
        const char *label1, *main, *change;
        bool secondShown, changeShown, changeEnabled;
        int height;
    };
    const Row rows[] = {
        {TLoginLayout::LogIn, "Heslo", "&Prihlásiť", "&Zmeniť heslo", false, true, true, 100},
        {TLoginLayout::NewPassword, "Nové heslo", "&OK", "&Zrušiť", true, true, false, 163},
        {TLoginLayout::ImportPrompt, "Heslo", "&OK", nullptr, false, false, false, 100},
    };
    for (const Row& r : rows) {
        // The layouts need no patient data, so the dialog is made without any.
        TGalvLoginForm dialog(nullptr);
        dialog.SetLayout(r.layout);
        dialog.show();
        EXPECT_EQ(dialog.windowTitle(), QString::fromUtf8("Heslo"));
        EXPECT_EQ(dialog.Label1->text(), QString::fromUtf8(r.label1));
        EXPECT_EQ(dialog.PrihlasitButton->text(), QString::fromUtf8(r.main));
        if (r.change) { EXPECT_EQ(dialog.ZmenitHesloButton->text(), QString::fromUtf8(r.change)); }
        EXPECT_EQ(dialog.Heslo2Edit->isVisible(), r.secondShown);
        EXPECT_EQ(dialog.ZmenitHesloButton->isVisible(), r.changeShown);
        EXPECT_EQ(dialog.ZmenitHesloButton->isEnabled(), r.changeEnabled);
        EXPECT_EQ(dialog.height(), r.height);
        EXPECT_EQ(dialog.Heslo1Edit->echoMode(), QLineEdit::Password);
        // QRect::bottom() is the last row inside the rectangle, so + 1 gives the first row below
        // the edit and + 5 is the gap. An edit at y 20 with height 21 has its bottom at 40, which
        // puts the box at 46.
        if (!r.secondShown) { EXPECT_EQ(dialog.UkazatHesloButton->y(), dialog.Heslo1Edit->geometry().bottom() + 1 + 5); }
        // One press unmasks both edits, also in the layouts where the second one is hidden.
        Press(dialog.UkazatHesloButton);
        EXPECT_EQ(dialog.Heslo1Edit->echoMode(), QLineEdit::Normal);
        EXPECT_EQ(dialog.Heslo2Edit->echoMode(), QLineEdit::Normal);
        ClickInto(dialog.Heslo1Edit);
        // Sent as key presses instead of setText, because the replacement is a rule about typed
        // characters.
        TypeKeys(dialog.Heslo1Edit, QStringLiteral("a\"b"));
        EXPECT_EQ(dialog.Heslo1Edit->text(), QStringLiteral("a'b")) << "a typed double quote becomes a single one";
    }
}

// Changing the password keeps the show-password box as the user set it, and both edits follow it.
TEST_F(PatWindowTest, SwitchingToTheNewPasswordLayoutKeepsTheShowPasswordBox) {
    for (const bool ticked : {false, true}) {
        SCOPED_TRACE(ticked ? "shown" : "masked");
        TGalvLoginForm dialog(nullptr);
        dialog.show();
        if (ticked) QTest::mouseClick(dialog.UkazatHesloButton, Qt::LeftButton);
        // With no data behind the dialog there is no password to check, so the button goes
        // straight to the new-password layout.
        QTest::mouseClick(dialog.ZmenitHesloButton, Qt::LeftButton);
        ASSERT_EQ(dialog.Layout(), TLoginLayout::NewPassword);
        EXPECT_EQ(dialog.UkazatHesloButton->isChecked(), ticked);
        const QLineEdit::EchoMode mode = ticked ? QLineEdit::Normal : QLineEdit::Password;
        EXPECT_EQ(dialog.Heslo1Edit->echoMode(), mode);
        EXPECT_EQ(dialog.Heslo2Edit->echoMode(), mode);
    }
}

namespace {
// Answers the next modal password dialog with a text and its main button (or closes it).
void AnswerLoginLater(const QString& text, bool press, bool* seen) {
    // The caller is about to block inside a modal dialog, so the answer has to come from a timer
    // that runs in the dialog's own event loop. The lambda copies its captures since this function
    // returns first; the bool behind seen must outlive the wait.
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [=] {
        // Gives null both when no modal widget is up and when it is of another class; the timer
        // then tries again 10 ms later.
        auto* d = qobject_cast<TGalvLoginForm*>(QApplication::activeModalWidget());
        if (!d) return;
        // Stopped before anything is pressed: the press may open a message box with its own event
        // loop, where another tick would answer a second time. deleteLater is used because the
        // timer is still emitting its signal.
        timer->stop();
        timer->deleteLater();
        *seen = true;
        d->Heslo1Edit->setText(text);
        d->Heslo2Edit->setText(text);
        if (press)
            Press(d->PrihlasitButton);
        else
            d->reject();
    });
    timer->start();
}
}  // namespace

TEST_F(PatWindowTest, MainWindowEntryAsksThePasswordOncePerRun) {
    Make();
    bool seen = false;
    AnswerLoginLater(QStringLiteral("zle"), false, &seen);
    EXPECT_FALSE(form->ShowFromMainWindow()) << "the dialog closed without logging in";
    EXPECT_TRUE(seen);
    EXPECT_FALSE(form->isVisible());
    // A dialog closed without logging in leaves the access pending, so the next request asks
    // again.
    EXPECT_TRUE(form->AccessPending);

    seen = false;
    AnswerLoginLater(QStringLiteral("DEMO"), true, &seen);
    EXPECT_TRUE(form->ShowFromMainWindow());
    EXPECT_TRUE(seen);
    EXPECT_TRUE(form->isVisible());
    EXPECT_FALSE(form->AccessPending);
    form->hide();

    // No answer is queued for this third request, so a dialog here would have nobody to close it.
    seen = false;
    EXPECT_TRUE(form->ShowFromMainWindow());
    EXPECT_FALSE(seen) << "later requests in the run show the window at once";
}

// An empty stored password and a missing one are different cases: the first opens the window
// without a question, the second makes the user choose a password before entering.
TEST_F(PatWindowTest, EntryWithAnEmptyOrMissingPassword) {
    {
        // The inner scope ends this data object before the window under test opens the same file.
        TPatData data;
        data.Open(Path("patdata.db3"));
        data.SetPassword(QString());
    }
    Make();
    EXPECT_TRUE(form->ShowFromMainWindow()) << "an empty stored password asks nothing";
    EXPECT_FALSE(form->AccessPending);
    EXPECT_TRUE(Messages().isEmpty());
    // The first window has to go before the password record is deleted, so that the second one
    // starts from the changed database.
    form.reset();

    {
        TPatData data;
        data.Open(Path("patdata.db3"));
        data.Exec(QStringLiteral("DELETE FROM DATAPASSWORD"));
    }
    Make();
    bool seen = false;
    // The helper puts the text into both edits, so the new password passes the comparison of the
    // two.
    AnswerLoginLater(QStringLiteral("nove"), true, &seen);
    EXPECT_TRUE(form->ShowFromMainWindow());
    EXPECT_TRUE(seen);
    EXPECT_EQ(Messages(), QStringList({Msg(MsgId::PmNoPasswordYet), Msg(MsgId::LoginChanged)}));
    QString stored;
    EXPECT_TRUE(form->PatData().GetPassword(stored));
    EXPECT_EQ(stored, QStringLiteral("nove"));
}
