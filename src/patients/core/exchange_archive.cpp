#include "patients/core/exchange_archive.h"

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
    // Any one volume may be the patient file's (the worst case puts everything on one).
    const uint64_t withPages = memberSize + memberSize / 64;
    return std::all_of(Disks.begin(), Disks.end(), [&](uint64_t free) { return withPages <= free / kImportDiskFactor; });
}

TUnpackRoom UnpackRoom(const QStringList& objectFolders) {
    TUnpackRoom room;
    room.Memory = availableMemory();
    // One entry per volume: what may land on two folders of one volume is weighed once.
    std::vector<QString> roots;
    for (const QString& path : objectFolders) {
        QStorageInfo disk(path);
        if (!disk.isValid()) disk = QStorageInfo(QFileInfo(path).absolutePath());
        const QString root = disk.isValid() ? disk.rootPath() : path;
        if (std::find(roots.begin(), roots.end(), root) != roots.end()) continue;
        roots.push_back(root);
        const qint64 free = disk.isValid() ? disk.bytesAvailable() : 0;
        room.Disks.push_back(free > 0 ? static_cast<uint64_t>(free) : 0);
    }
    return room;
}

bool UnpackSingle(const QString& archiveName, const TUnpackRoom& room, std::string& member) {
    member.clear();
    try {
        // Opening a name that is not there would create an empty archive under it.
        if (!QFileInfo(TArchiveManager::ArchiveFileName(archiveName)).isFile()) return false;
        TArchiveManager m;
        m.OpenArchive(archiveName, false);
        const auto& headers = m.CentralDir().Headers;
        // An exchange archive holds its one file. A few kilobytes of blocks can stand for gigabytes of
        // output, so the size the directory states is weighed, with what its import takes, before a
        // byte is unpacked; a member that decodes to more than it states fails at that point.
        if (headers.size() != 1 || !room.Fits(headers[0].UncompressedSize)) return false;
        if (m.ExtractToString(0, member)) return true;
    } catch (const std::exception&) {
    }
    member = std::string();
    return false;
}

}  // namespace galv::exchange
