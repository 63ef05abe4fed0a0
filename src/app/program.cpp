#include "app/program.h"

#include <QApplication>

#include "app/wings.h"
#include "patients/ui/exportdataform.h"
#include "workspace/windows/mainform.h"
#include "patients/ui/patient_exchange_wiring.h"
#include "patients/ui/searchpmsform.h"
#include "toolkit/splashform.h"
#include "workspace/windows/symremform.h"

namespace galv {

TProgram::TProgram(const QString& appFolder) {
    // The main window opens the materia medica browser and the patient manager through these.
    InstallProgramWings();
    {
        // Visible and painted before the long creation of the main window starts.
        std::unique_ptr<TSplashForm> splash = std::make_unique<TSplashForm>();
        splash->show();
        splash->repaint();
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        stepLog_ << QStringLiteral("TSplashForm.Show");

        mainForm_ = std::make_unique<TMainForm>(appFolder);
        stepLog_ << QStringLiteral("TMainForm");
        // The later windows are owned by the main window, so they stay in front of it and have no
        // taskbar button of their own.
        symRemForm_ = new TSymRemForm(mainForm_.get());
        mainForm_->SetSymRemForm(symRemForm_);
        stepLog_ << QStringLiteral("TSymRemForm");
        searchPMSForm_ = new TSearchPMSForm(mainForm_.get());
        stepLog_ << QStringLiteral("TSearchPMSForm");
        exportDataForm_ = new TExportDataForm(mainForm_.get());
        stepLog_ << QStringLiteral("TExportDataForm");
        if (mainForm_->PatManForm) WirePatientExchange(*mainForm_->PatManForm, *exportDataForm_, *searchPMSForm_);

        splash->hide();
        stepLog_ << QStringLiteral("TSplashForm.Hide");
    }
}

TProgram::~TProgram() = default;

int TProgram::Run() {
    mainForm_->show();
    return QApplication::exec();
}

}  // namespace galv
