#pragma once
// The main block: creates the program's first windows in their fixed order while the splash window
// is up, then runs the event loop. The program folder is the executable's folder; no command line,
// environment variable or registry value is read.
#include <QString>
#include <QStringList>
#include <memory>

namespace galv {

class TExportDataForm;
class TMainForm;
class TSearchPMSForm;
class TSplashForm;
class TSymRemForm;

class TProgram {
public:
    // Splash up; main window, symptom-remedy window, patient search and patient export windows
    // created; splash down and freed.
    explicit TProgram(const QString& appFolder);
    // The main window goes last; the windows it owns go with it.
    ~TProgram();
    TProgram(const TProgram&) = delete;
    TProgram& operator=(const TProgram&) = delete;

    // Shows the main window and runs the event loop until it closes; returns the exit code.
    int Run();

    TMainForm* MainForm() const { return mainForm_.get(); }
    TSymRemForm* SymRemForm() const { return symRemForm_; }
    TSearchPMSForm* SearchPMSForm() const { return searchPMSForm_; }
    TExportDataForm* ExportDataForm() const { return exportDataForm_; }

    // What the main block did, in order.
    const QStringList& StepLog() const { return stepLog_; }

private:
    std::unique_ptr<TMainForm> mainForm_;
    TSymRemForm* symRemForm_ = nullptr;        // owned by the main window
    TSearchPMSForm* searchPMSForm_ = nullptr;  // owned by the main window
    TExportDataForm* exportDataForm_ = nullptr;  // owned by the main window
    QStringList stepLog_;
};

}  // namespace galv
