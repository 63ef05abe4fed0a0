/*
 * Makes printouts from the patient window's data and passes them to a replaceable output, by
 * default a preview that can also mail the pages as a PDF. The constructor ties the print menu and
 * the toolbar signals to the click handlers. A handler gives Run a function that makes the
 * printout; Run calls it and hands the result to Output.
 */
#include "patients/ui/patreports_wiring.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QRegularExpression>
#include <QToolBar>
#include <QLocale>
#include <QPrintPreviewDialog>
#include <QPrinter>

#include "ground/messages/prompt.h"
#include "patients/core/patdata.h"
#include "patients/ui/diagnosisobjects.h"
#include "patients/ui/patmanform.h"
#include "ground/messages/messages.h"
#include "toolkit/icons.h"
#include "toolkit/waitcursor.h"
#include "toolkit/prompt.h"
#include "toolkit/shell.h"

namespace galv {

void PreviewPatientPrintout(QWidget* parent, const TPatientPrintout& printout) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(printout.DocumentName);
    QPrintPreviewDialog dialog(&printer, parent);
    dialog.setWindowTitle(printout.DocumentName);
    // The preview asks for its pages again when its settings change, so painting must be
    // repeatable. The captured reference stays valid because exec below returns before the
    // caller's printout goes away.
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog,
                     [&printout](QPrinter* p) { PaintPatientPrintout(*p, printout); });
    if (auto* bar = dialog.findChild<QToolBar*>()) {
        bar->addSeparator();
        QAction* mail = bar->addAction(TIcons::Icon(TIcon::Web), Msg(MsgId::PrMailPdf));
        mail->setObjectName(QStringLiteral("MailPdfAction"));
        QObject::connect(mail, &QAction::triggered, &dialog, [&printout] { MailPatientPrintout(printout); });
    }
    dialog.setWindowState(dialog.windowState() | Qt::WindowMaximized);
    dialog.exec();
}

QString MailPatientPrintout(const TPatientPrintout& printout) {
    QString name = printout.DocumentName.isEmpty() ? Msg(MsgId::PrRichTextName) : printout.DocumentName;
    // A title may hold characters a file name cannot.
    name.replace(QRegularExpression(QStringLiteral("[/\\\\:*?\"<>|]")), QStringLiteral("_"));
    // A document named "Text: 1/2" gives "Text_ 1_2.pdf" here. The file is left in place, since
    // the caller gets its path.
    const QString file = QDir(QDir::tempPath()).filePath(name + QStringLiteral(".pdf"));
    bool written = false;
    {
        // The inner block ends the wait cursor before a message can appear.
        TWaitCursor wait;
        written = WritePatientPdf(file, printout);
    }
    if (!written) {
        Prompt().Error(MsgFmt(MsgId::PrPdfNotWritten, {QDir::toNativeSeparators(file)}));
        return {};
    }
    // The path is returned even when no mail program took the file: a result that is not empty
    // means written, not sent.
    if (!Shell().MailAttachment(file)) Prompt().Information(MsgFmt(MsgId::PrNoMailClient, {QDir::toNativeSeparators(file)}));
    return file;
}

QString DiagnosisPrintTitle(const QString& tabCaption, const QString& surname, const QString& name,
                            const QString& title, const QDate& date) {
    // With tab T, surname S and name N, a blank title gives "T - S N (date)" and the title " Dr "
    // gives "T - S N, Dr (date)".
    QString t = tabCaption + QStringLiteral(" - ") + surname + QLatin1Char(' ') + name;
    if (!title.trimmed().isEmpty()) t += QStringLiteral(", ") + title.trimmed();
    return t + QStringLiteral(" (") + QLocale().toString(date, QLocale::ShortFormat) + QLatin1Char(')');
}

QString TreatmentPrintTitle(const QString& tabCaption, const QDate& date) {
    return tabCaption + QStringLiteral(" - ") + QLocale().toString(date, QLocale::ShortFormat);
}

TPatientReportsWiring::TPatientReportsWiring(TPatManForm& form) : QObject(&form), FForm(form) {
    PrintPopupMenu = new TPrintPopupMenu(&form);
    // Run looks at Output on every call, so a replacement set later takes effect at the next
    // print.
    Output = [this](const TPatientPrintout& p) { PreviewPatientPrintout(&FForm, p); };
    connect(PrintPopupMenu->PrintPersonListMenuItem, &QAction::triggered, this, [this] { PrintPersonListMenuItemClick(); });
    connect(PrintPopupMenu->PrintHistoryMenuItem, &QAction::triggered, this, [this] { PrintHistoryMenuItemClick(); });
    // The print buttons of the diagnosis text's and the treatment notes' toolbars.
    connect(&form, &TPatManForm::PrintDiagnosisRequested, this, &TPatientReportsWiring::PrintButtonClick);
    connect(&form, &TPatManForm::PrintTreatmentRequested, this, &TPatientReportsWiring::TrPrintButtonClick);
    // The hook is set before UpdateHookCommands runs, so that call already finds it.
    form.Hooks.PrintReports = [this](QWidget* button) { PrintPopupMenu->popup(TPrintPopupMenu::PopupPosition(button)); };
    form.UpdateHookCommands();
}

// The data is loaded and converted under the wait cursor, which is gone before Output opens its
// dialog. With an empty Output the printout is made and dropped.
void TPatientReportsWiring::Run(const std::function<TPatientPrintout()>& make) {
    TPatientPrintout p;
    {
        TWaitCursor wait;
        p = make();
    }
    if (Output) Output(p);
}

void TPatientReportsWiring::PrintPersonListMenuItemClick() {
    Run([this] { return PersonListPrintout(LoadPersonReport(FForm.PatData())); });
}

void TPatientReportsWiring::PrintHistoryMenuItemClick() {
    Run([this] { return HistoryPrintout(LoadHistoryReport(FForm.PatData(), FForm.SelectedPersonId())); });
}

// Title and text are read before Run. Capturing these locals by reference is sound because Run
// calls the function before it returns and does not keep it.
void TPatientReportsWiring::PrintButtonClick() {
    const QString title = FForm.DiagnosisPrintTitle();
    const std::string rtf = FForm.DiagnosisRtf();
    Run([&] { return RichTextPrintout(title, rtf); });
}

void TPatientReportsWiring::TrPrintButtonClick() {
    const QString title = FForm.TreatmentPrintTitle();
    const std::string rtf = FForm.TreatmentRtf();
    Run([&] { return RichTextPrintout(title, rtf); });
}

}  // namespace galv
