/*
 * Installs Qt's Slovak base and multimedia translations and returns the names of those that
 * loaded; one that fails is skipped without an error.
 */
#include "workspace/windows/translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace galv {

QStringList InstallSlovakTranslations(QCoreApplication& app) {
    QStringList installed;
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    for (const char* name : {"qtbase_sk", "qtmultimedia_sk"}) {
        // Owned by the application: they must outlive every window.
        auto* translator = new QTranslator(&app);
        if (translator->load(QString::fromLatin1(name), folder) && QCoreApplication::installTranslator(translator)) {
            installed << QString::fromLatin1(name);
        } else {
            // Not installed, so it is freed now instead of staying with the application until its
            // end.
            delete translator;
        }
    }
    return installed;
}

}  // namespace galv
