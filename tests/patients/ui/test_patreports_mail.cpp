// E-mail of a report: the PDF in the temporary folder handed to the mail program, or, without one,
// the user told where the file is.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QPrintPreviewDialog>
#include <QFile>

#include "../../windows/qt_testapp.h"
#include "ground/messages/messages.h"
#include "modal_watch.h"
#include "ground/messages/prompt.h"
#include "patients/ui/patreports_wiring.h"
#include "toolkit/prompt.h"
#include "toolkit/shell.h"

using namespace galv;

namespace {
// A scripted prompt and a recording shell for the life of a case.
struct TMailScope {
    // Members are built before this body runs, so the shell exists when its address is handed
    // over, and the prompt is already in scope.
    TMailScope() {
        galvtest::App();
        SetShell(&shell);
    }
    // A destructor's body runs before the members are destroyed, so the pointer is withdrawn while
    // the shell still exists.
    ~TMailScope() { SetShell(nullptr); }
    TScriptedPrompt prompt;
    // Declared after the prompt it points to, so it is built later and destroyed first. Swapping
    // the two would leave it holding the address of a destroyed prompt.
    TPromptScope scope{&prompt};
    TRecordingShell shell;
};
}  // namespace

TEST(PatientReportMail, PdfGoesToTheMailProgramOrTheUserIsToldWhereItIs) {
    galvtest::App();
    struct Case {
        const char* name;
        bool mailClient;
        const char* document;
        // The name expected in the temporary folder. A slash would split the path, so the title
        // "Diagnóza - 1/2" must come out as "Diagnóza - 1_2.pdf".
        const char* fileName;
    } cases[] = {{"mail program", true, "Zoznam pacientov", "Zoznam pacientov.pdf"},
                 {"none", false, "Zoznam pacientov", "Zoznam pacientov.pdf"},
                 {"title with a slash", true, "Diagnóza - 1/2", "Diagnóza - 1_2.pdf"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new scope for each case, so the mailed files and prompts of one case are not counted
        // in the next.
        TMailScope m;
        TScriptedPrompt& prompt = m.prompt;
        TRecordingShell& shell = m.shell;
        shell.mailClient = c.mailClient;
        TPatientPrintout p;
        p.DocumentName = QString::fromUtf8(c.document);
        p.Title = p.DocumentName;
        p.Columns = {QStringLiteral("Meno")};
        p.Weights = {1};
        p.Rows = {{QStringLiteral("Nováková")}};
        const QString expected = QDir(QDir::tempPath()).filePath(QString::fromUtf8(c.fileName));
        // A PDF left by an earlier run would let the open below succeed even if this run wrote
        // nothing.
        QFile::remove(expected);
        const QString file = MailPatientPrintout(p);
        EXPECT_EQ(file, expected);
        // Holds for the case without a mail program too: the recording shell lists the file it was
        // asked to mail, whether or not a client is there to take it.
        EXPECT_EQ(shell.mailed, QStringList{expected});
        QFile pdf(expected);
        ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
        EXPECT_TRUE(pdf.read(5) == "%PDF-");
        pdf.close();
        if (c.mailClient) {
            EXPECT_TRUE(prompt.History().empty());
        } else {
            // The size is asserted first because the next line indexes the history.
            ASSERT_EQ(prompt.History().size(), 1u);
            EXPECT_EQ(prompt.History()[0].text, MsgFmt(MsgId::PrNoMailClient, {QDir::toNativeSeparators(expected)}));
        }
        QFile::remove(expected);
    }
}

TEST(PatientReportMail, UnwritableFileIsReportedAndNothingIsMailed) {
    TMailScope m;
    TScriptedPrompt& prompt = m.prompt;
    TRecordingShell& shell = m.shell;
    TPatientPrintout p;
    p.DocumentName = QStringLiteral("blokovaný");
    const QString target = QDir(QDir::tempPath()).filePath(QStringLiteral("blokovaný.pdf"));
    // A plain file of that name would make mkpath fail, so it is cleared first.
    QFile::remove(target);
    ASSERT_TRUE(QDir().mkpath(target));  // a folder where the file should go
    EXPECT_TRUE(MailPatientPrintout(p).isEmpty());
    // Removed before the checks, so that a failing assertion does not leave the folder behind to
    // block later runs.
    QDir().rmdir(target);
    EXPECT_TRUE(shell.mailed.isEmpty());
    ASSERT_EQ(prompt.History().size(), 1u);
    EXPECT_EQ(prompt.History()[0].text, MsgFmt(MsgId::PrPdfNotWritten, {QDir::toNativeSeparators(target)}));
}

TEST(PatientReportMail, PreviewOffersTheMailCommand) {
    TMailScope m;
    TScriptedPrompt& prompt = m.prompt;
    TRecordingShell& shell = m.shell;
    TPatientPrintout p;
    p.DocumentName = QStringLiteral("História pacienta");
    // Stays empty if the watch finds no mail action, and the caption check after the block then
    // fails.
    QString caption;
    {
        // The preview's mail command chosen once the preview is up; the preview closed then.
        const galvtest::TModalWatch watch([&caption](QWidget* m) {
            auto* dialog = qobject_cast<QPrintPreviewDialog*>(m);
            if (!dialog) return galvtest::CloseUnexpectedModal(m);
            if (auto* mail = dialog->findChild<QAction*>(QStringLiteral("MailPdfAction"))) {
                caption = mail->text();
                mail->trigger();
            }
            // Reached with or without the mail action, so a missing action ends as a failed check
            // and not as a preview left open.
            dialog->reject();
        });
        PreviewPatientPrintout(nullptr, p);
    }
    EXPECT_EQ(caption, Msg(MsgId::PrMailPdf));
    ASSERT_EQ(shell.mailed.size(), 1);
    EXPECT_TRUE(shell.mailed[0].endsWith(QStringLiteral("História pacienta.pdf")));
    EXPECT_TRUE(prompt.History().empty());
    // The path is taken from the shell's record, so exactly the file that was mailed is cleaned
    // up.
    QFile::remove(shell.mailed[0]);
}
