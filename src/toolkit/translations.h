#pragma once
// Qt's own texts in Slovak: the file dialogs and their overwrite question, the standard buttons, the
// context menus of the line edits, the print dialogs. A Slovak desktop shows them so; here they come
// from Qt's Slovak translation files, installed before the first window is made.
#include <QStringList>

class QCoreApplication;

namespace galv {

// Loads qtbase_sk (and qtmultimedia_sk when present) from Qt's translations folder and installs them
// on app. Returns the files that were installed; without them Qt's texts stay English. On a system
// without a locale (C) it also makes Slovak the default locale, for dates and numbers.
QStringList InstallSlovakTranslations(QCoreApplication& app);

}  // namespace galv
