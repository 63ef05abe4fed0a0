#pragma once
// The archiver as the exchange files use it, kept apart: the archive's headers have names of their
// own that clash with the prompt's.
#include <QString>
#include <QStringList>
#include <cstdint>
#include <string>
#include <vector>

namespace galv::exchange {
// Packs one file into a new archive as a member named by the file's own name, without its folder;
// false when the archive was not made.
bool PackFile(const QString& fileName, const QString& archiveName);
// What the import of an unpacked exchange file may take. It holds the member in memory and builds
// each object's statement from it while the engine decodes the statement's literal: up to
// kImportMemoryFactor times the member at its peak. On disk its objects land in the patient file or
// in FILES, at most the member's size on any one volume.
inline constexpr uint64_t kImportMemoryFactor = 8;
struct TUnpackRoom {
    uint64_t Memory = 0;          // what the system can still give
    std::vector<uint64_t> Disks;  // the free space of every volume the objects may land on
    bool Fits(uint64_t memberSize) const;
};
// The room of this machine, the objects going to objectFolders.
TUnpackRoom UnpackRoom(const QStringList& objectFolders);
// Unpacks the one member of an exchange archive into member (held in memory, never written to disk);
// false when the archive is damaged, holds no member or several, or states a size whose import would
// not fit the room (checked before anything is unpacked).
bool UnpackSingle(const QString& archiveName, const TUnpackRoom& room, std::string& member);
}  // namespace galv::exchange
