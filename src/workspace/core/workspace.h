#pragma once
// The workspace: the state the main window owns and many parts of the program read and change
// (the F... members). Windows hold a reference to it; the logic is tested without a window.
#include <QString>
#include <QStringList>
#include <memory>

#include "workspace/types/options.h"

namespace galv {

class TWorkspace {
public:
    TWorkspace();
    ~TWorkspace();

    QString AppFolder;  // the program folder, without a trailing separator
    QString FilePath(const QString& name) const { return AppFolder + QLatin1Char('/') + name; }

    std::unique_ptr<TOptionsItem> FOptions;
    QStringList FMRUList;  // at most five case files, newest first
    QString FCaseFileName;
    bool FCaseModified = false;
};

}  // namespace galv
