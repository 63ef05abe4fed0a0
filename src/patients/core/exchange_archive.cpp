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

bool TUnpackRoom::Fits(uint64_t memberSize) const {
    if (memberSize > Memory / kImportMemoryFactor) return false;
    for (const TDisk& d : Disks)
        if (d.Copies > 0 && memberSize > d.Free / static_cast<uint64_t>(d.Copies)) return false;
    return true;
}

TUnpackRoom UnpackRoom(const QString& folder, const QStringList& objectFolders) {
    TUnpackRoom room;
    room.Memory = availableMemory();
    // One entry per volume: the objects land on each of theirs at most once (the worst case puts all
    // of them on one), the member on the private folder's.
    std::vector<QString> roots;
    const auto add = [&](const QString& path, bool objects) {
        QStorageInfo disk(path);
        if (!disk.isValid()) disk = QStorageInfo(QFileInfo(path).absolutePath());
        const QString root = disk.isValid() ? disk.rootPath() : path;
        const auto at = std::find(roots.begin(), roots.end(), root);
        if (at != roots.end()) {
            if (objects && at - roots.begin() == 0 && room.Disks[0].Copies == 1) ++room.Disks[0].Copies;
            return;
        }
        roots.push_back(root);
        const qint64 free = disk.isValid() ? disk.bytesAvailable() : 0;
        room.Disks.push_back({free > 0 ? static_cast<uint64_t>(free) : 0, 1});
    };
    add(folder, false);
    for (const QString& f : objectFolders) add(f, true);
    return room;
}

QString UnpackSingle(const QString& archiveName, const QString& folder, const TUnpackRoom& room) {
    try {
        // Opening a name that is not there would create an empty archive under it.
        if (!QFileInfo(TArchiveManager::ArchiveFileName(archiveName)).isFile()) return {};
        TArchiveManager m;
        m.OpenArchive(archiveName, false);
        const auto& headers = m.CentralDir().Headers;
        // An exchange archive holds its one file. A few kilobytes of blocks can stand for gigabytes of
        // output, so the size the directory states is weighed, with what its import takes, before a
        // byte is written; a member that decodes to more than it states fails at that point.
        if (headers.size() != 1 || !room.Fits(headers[0].UncompressedSize)) return {};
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
