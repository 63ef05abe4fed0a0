#include "patients/core/exchange_archive.h"

#include <QDir>
#include <QFileInfo>

#include "storage/archive/resource.h"

namespace galv::exchange {

bool PackFile(const QString& fileName, const QString& archiveName) {
    try {
        TResource res;
        return res.AddFile(fileName, archiveName) && QFileInfo(archiveName).isFile();
    } catch (const std::exception&) {
        return false;
    }
}

QString UnpackSingle(const QString& archiveName, const QString& folder) {
    try {
        TResource res;
        // The archive's name may lack an extension; the manager would look for another one then.
        if (!res.ExtractFiles(archiveName, folder)) return {};
    } catch (const std::exception&) {
        return {};
    }
    const QStringList members = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
    if (members.size() != 1) return {};
    return QDir(folder).filePath(members.front());
}

}  // namespace galv::exchange
