/*
 * Owns the patient store for the window's lifetime: finds the database file, opens it and passes
 * cases on to it.
 */
#include "workspace/windows/patmanform.h"

#include "patients/core/patdata.h"
#include "storage/base/inifile.h"
#include "storage/gui/formfont.h"

namespace galv {

TPatManForm::TPatManForm(const QString& appFolder, QWidget* owner)
    : QWidget(owner, Qt::Window), FPatData(std::make_unique<TPatData>()) {
    setObjectName(QStringLiteral("PatManForm"));
    SetDesktopFont(this);
    setWindowTitle(QString::fromUtf8("Správa údajov o pacientoch"));
    FPatData->SetAppFolder(appFolder);
    // Needs the folder set above. Running it here as well as in the destructor also clears files
    // left by a run that ended early.
    FPatData->DeleteTempFiles();
    const TIniFile ini(appFolder + QStringLiteral("/galv.cfg"));
    DatabaseFileName = ini.ReadString(QStringLiteral("Patient Management System"), QStringLiteral("File name"));
    // Qt uses forward slashes, so a path written with backslashes is converted.
    DatabaseFileName.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (DatabaseFileName.isEmpty()) DatabaseFileName = appFolder + QStringLiteral("/patdata.db3");
    // A file that does not open leaves the store closed; the patient window offers another one.
    try {
        FPatData->Open(DatabaseFileName);
    } catch (const std::exception&) {
    }
}

TPatManForm::~TPatManForm() { FPatData->DeleteTempFiles(); }

bool TPatManForm::StorePatientCase(const QString& fileName, const std::string& bytes) {
    // Every result other than Stored counts as failure.
    return FPatData->StorePatientCase(fileName, bytes) == TCaseStoreResult::Stored;
}

}  // namespace galv
