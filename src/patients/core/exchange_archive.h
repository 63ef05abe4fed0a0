#pragma once
// The archiver as the exchange files use it, kept apart: the archive's headers have names of their
// own that clash with the prompt's.
#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

namespace galv::exchange {
// Packs one file into a new archive as a member named by the file's own name, without its folder;
// false when the archive was not made.
bool PackFile(const QString& fileName, const QString& archiveName);
// What the import of an unpacked exchange file may take. It holds the member in memory and builds
// each object's statement from it while the engine decodes the statement's literal: up to
// kImportMemoryFactor times the member at its peak. On disk the member lands in the private folder,
// and its objects land again in the patient file and in FILES.
inline constexpr uint64_t kImportMemoryFactor = 8;
struct TUnpackRoom {
    uint64_t Memory = 0;  // what the system can still give
    // Every volume the import writes to: its free space and how many times the member may land there
    // (the private folder's once, the objects' once more, twice when they share one volume).
    struct TDisk {
        uint64_t Free = 0;
        int Copies = 1;
    };
    std::vector<TDisk> Disks;
    bool Fits(uint64_t memberSize) const;
};
// The room of this machine: unpacking into folder, the objects going to objectFolders.
TUnpackRoom UnpackRoom(const QString& folder, const QStringList& objectFolders = {});
// Extracts the one member of an exchange archive into an empty folder; the member's path, empty when
// the archive is damaged, holds no member or several, or states a size whose import would not fit the
// room (checked before anything is written).
QString UnpackSingle(const QString& archiveName, const QString& folder, const TUnpackRoom& room);
QString UnpackSingle(const QString& archiveName, const QString& folder);
}  // namespace galv::exchange
