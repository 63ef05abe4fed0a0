#pragma once
// The report commands of the patient window: the print button's menu, the patient list and the
// selected patient's history, and the printouts of the diagnosis text and the treatment notes.
// The printouts go to an output that tests replace (the maximised print preview by default).
#include <QDate>
#include <QObject>
#include <functional>

#include "patients/ui/patreportprinter.h"

class QWidget;

namespace galv {

class TPatManForm;
class TPrintPopupMenu;

// The print preview, maximised, with printing and e-mail; the pages painted by the report painter.
void PreviewPatientPrintout(QWidget* parent, const TPatientPrintout& printout);
// Writes the printout as "<document name>.pdf" into the temporary folder and hands it to the
// desktop's mail program; without one the user is told where the file is. Returns the file written
// (empty when it could not be).
QString MailPatientPrintout(const TPatientPrintout& printout);

// "<tab> - Surname Name[, Title] (date)" and "<tab> - date".
QString DiagnosisPrintTitle(const QString& tabCaption, const QString& surname, const QString& name,
                            const QString& title, const QDate& date);
QString TreatmentPrintTitle(const QString& tabCaption, const QDate& date);

class TPatientReportsWiring : public QObject {
    Q_OBJECT
public:
    // Installs itself as the window's report command (the print button opens the menu).
    explicit TPatientReportsWiring(TPatManForm& form);

    TPrintPopupMenu* PrintPopupMenu;
    std::function<void(const TPatientPrintout&)> Output;

    void PrintPersonListMenuItemClick();
    void PrintHistoryMenuItemClick();
    // The formatted text of the diagnosis tab and of the treatment tab.
    void PrintButtonClick();
    void TrPrintButtonClick();

private:
    void Run(const std::function<TPatientPrintout()>& make);
    TPatManForm& FForm;
};

}  // namespace galv
