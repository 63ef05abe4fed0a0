// A run that crashed left its case in temp.gvc. The next start may wait in a message of its own (a
// damaged statistics file) and in the tip window long before the main window shows; the autosave of
// the new run must neither overwrite that copy nor make one up in that time, so that the recovery
// question offers exactly what the crashed run had, and only after a crash.
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSet>
#include <QTimer>

#include "app/program.h"
#include "demo_folder.h"
#include "ground/messages/messages.h"
#include "gui_keys.h"
#include "modal_watch.h"
#include "patients/core/patdata.h"
#include "storage/base/codepage.h"
#include "toolkit/prompt.h"
#include "toolkit/tipform.h"
#include "windows/mainform_fixture.h"
#include "workspace/desktop/desktops.h"
#include "workspace/windows/mainform.h"

using namespace galv;
using namespace galvtest;

namespace {

// Each start-up window stays open this long, many autosave intervals.
constexpr int kHoldMs = 500;
constexpr const char* kIntervalMs = "40";

// A case of two rubrics as bytes of a case file, and its picture.
QByteArray MakeCase(const QString& dir, QStringList& picture) {
    TScriptedPrompt prompt;
    TPromptScope scope(&prompt);
    TMainForm form(dir);
    TDesktops& d = form.Desktops();
    for (auto [symId, name] : {std::pair{934, "Kašeľ, dráždivý"}, std::pair{936, "Kašeľ, dráždivý, dopoludnia"}})
        EXPECT_EQ(d.AddRubricToDesktop(cp1250::fromUnicode(QString::fromUtf8(name)), symId), TAddRubricResult::Added);
    picture = CasePicture(d);
    const std::string text = d.SaveCaseText(nullptr);
    return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}

// Clicks a button of a modal window, as the user does once it is up.
void Press(QAbstractButton* button) {
    ActivateWindowOf(button);
    ClickAt(button, button->rect().center());
}

}  // namespace

TEST(RecoveryCopyAtStart, KeptUnchangedUntilTheQuestionAndNeverMadeUp) {
    App();
    struct Case {
        const char* what;
        bool crashed;  // temp.gvc left before the start
        bool tips;
    } cases[] = {
        {"a crash, the damaged file's message held", true, false},
        {"a crash, the message and the tip window held", true, true},
        {"a normal end before, the message held", false, false},
        {"a normal end before, the message and the tip window held", false, true},
    };
    const QByteArray savedInterval = qgetenv("GALV_AUTOSAVE_MS");
    qputenv("GALV_AUTOSAVE_MS", kIntervalMs);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        CopyDemoWithPacksTo(dir.path());
        ASSERT_TRUE(TPatData::CreateEmptyDatabase(dir.filePath("patdata.db3")));
        if (!c.tips) QFile::remove(dir.filePath("Help/tips.txt"));
        WriteFile(dir.filePath("galv.cfg"), QByteArray("[Options]\r\nRunMaximized=False\r\nShowTipsOnStartup=") +
                                                (c.tips ? "True" : "False") + "\r\n");
        QStringList picture;
        const QByteArray crashedCase = MakeCase(dir.path(), picture);
        ASSERT_EQ(picture.size(), 3);
        const QString temp = dir.filePath("temp.gvc");
        ASSERT_FALSE(QFile::exists(temp));
        if (c.crashed) WriteFile(temp, crashedCase);
        // The category statistics no longer match the remedies: a message at the repertory's opening.
        const QString stats = dir.filePath("Data/ht_remcats_1000.idx");
        ASSERT_TRUE(QFile::exists(stats));
        ASSERT_TRUE(QFile::resize(stats, QFileInfo(stats).size() - 8));

        bool damageTold = false, tipShown = false, asked = false;
        QByteArray tempWhenAsked;
        QSet<QWidget*> seen;
        const TModalWatch watch([&](QWidget* m) {
            if (seen.contains(m)) return;  // back in front after a window it opened
            seen.insert(m);
            auto* box = qobject_cast<QMessageBox*>(m);
            if (box && box->text() == Msg(MsgId::RemCatStatsDamaged)) {
                damageTold = true;
                QPointer<QAbstractButton> ok = box->button(QMessageBox::Ok);
                QTimer::singleShot(kHoldMs, [ok] {
                    if (ok) Press(ok);
                });
            } else if (auto* tip = qobject_cast<TTipForm*>(m)) {
                tipShown = true;
                QPointer<QPushButton> close = tip->CloseButton;
                QTimer::singleShot(kHoldMs, [close] {
                    if (close) Press(close);
                });
            } else if (box && box->text() == Msg(MsgId::AskRecoverCase)) {
                asked = true;
                tempWhenAsked = ReadFile(temp);
                QAbstractButton* yes = box->button(QMessageBox::Yes);
                ASSERT_NE(yes, nullptr);
                EXPECT_EQ(yes->text().remove(QLatin1Char('&')), QString::fromUtf8("Áno"));
                Press(yes);
            } else {
                CloseUnexpectedModal(m);
            }
        });

        TProgram program(dir.path());
        TMainForm& form = *program.MainForm();
        form.show();
        // The window's deferred work: the tips (unless shown in the message's wait), then the question.
        WaitFor([&] { return asked || (!c.crashed && (!c.tips || tipShown) && QApplication::activeModalWidget() == nullptr); },
                10000);
        Drain();
        EXPECT_TRUE(damageTold);
        EXPECT_EQ(tipShown, c.tips);
        EXPECT_EQ(asked, c.crashed) << "the question only after a run that did not end normally";
        if (c.crashed) {
            EXPECT_TRUE(tempWhenAsked == crashedCase) << "temp.gvc was written before the question";
            EXPECT_EQ(CasePicture(form.Desktops()), picture) << "Áno brings the crashed run's case back";
        }
    }
    if (savedInterval.isEmpty())
        qunsetenv("GALV_AUTOSAVE_MS");
    else
        qputenv("GALV_AUTOSAVE_MS", savedInterval);
}
