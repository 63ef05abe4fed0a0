#include "patients/core/exchange_archive.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>

#include <algorithm>
#include <unistd.h>

#include "storage/archive/archivemanager.h"

namespace galv::exchange {

namespace {

// Memory the system can still give without swapping (the kernel's estimate; the free pages where
// there is none).
uint64_t availableMemory() {
    QFile f(QStringLiteral("/proc/meminfo"));
    if (f.open(QIODevice::ReadOnly)) {
        for (QByteArray line = f.readLine(); !line.isEmpty(); line = f.readLine()) {
            if (!line.startsWith("MemAvailable:")) continue;
            bool ok = false;
            const qulonglong kb = line.mid(13).trimmed().split(' ').value(0).toULongLong(&ok);
            if (ok) return static_cast<uint64_t>(kb) * 1024;
        }
    }
    const long pages = sysconf(_SC_AVPHYS_PAGES), size = sysconf(_SC_PAGESIZE);
    return pages > 0 && size > 0 ? static_cast<uint64_t>(pages) * static_cast<uint64_t>(size) : 0;
}

}  // namespace

bool PackFile(const QString& fileName, const QString& archiveName) {
    try {
        // Only the name goes in: readers elsewhere split a stored name at '\' alone, and the folder
        // would tell every recipient where this machine kept its files.
        const QFileInfo file(fileName);
        TArchiveManager m;
        m.OpenArchive(archiveName, false);
        const int added = m.AddList({file.fileName()}, file.absolutePath());
        m.CloseArchive();
        return added == 1 && QFileInfo(archiveName).isFile();
    } catch (const std::exception&) {
        return false;
    }
}

uint64_t UnpackRoom(const QString& folder) {
    const QStorageInfo disk(folder);
    const uint64_t free = disk.isValid() && disk.bytesAvailable() > 0 ? static_cast<uint64_t>(disk.bytesAvailable()) : 0;
    return std::min(free, availableMemory());
}

QString UnpackSingle(const QString& archiveName, const QString& folder, uint64_t room) {
    try {
        // Opening a name that is not there would create an empty archive under it.
        if (!QFileInfo(TArchiveManager::ArchiveFileName(archiveName)).isFile()) return {};
        TArchiveManager m;
        m.OpenArchive(archiveName, false);
        const auto& headers = m.CentralDir().Headers;
        // An exchange archive holds its one file. A few kilobytes of blocks can stand for gigabytes of
        // output, so the size the directory states is weighed before a byte is written; a member that
        // decodes to more than it states fails at that point.
        if (headers.size() != 1 || headers[0].UncompressedSize > room) return {};
        const QString name = headers[0].Name();
        m.DestinationFolder = folder;
        const TArchiveManager::TExtractTotals totals = m.ExtractList({0});
        m.CloseArchive();
        if (totals.Files != 1 || totals.Failed != 0) return {};
        return QDir(folder).filePath(name);
    } catch (const std::exception&) {
        return {};
    }
}

QString UnpackSingle(const QString& archiveName, const QString& folder) {
    return UnpackSingle(archiveName, folder, UnpackRoom(folder));
}

}  // namespace galv::exchange
