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
// What the import of an unpacked exchange file may take. It holds the member in memory and stores
// each piece of it through a statement of its own, whose literal the engine copies twice while it
// compiles the statement: the member, the statement and those copies make the peak. The costliest
// pieces peak at 13 times the member (13.7 at a member of 10 MB, where the few megabytes any import
// takes count too): a text object of bare line breaks, whose search text is twice the content and its
// X'..' literal four times, and texts of quotes, which their literal doubles, looked up before they
// are stored. An object or a document of any other content stays at 7.
inline constexpr uint64_t kImportMemoryFactor = 14;
// On disk a stored text object takes its content and that search text in the patient file; everything
// else takes at most its size there or in FILES. So up to kImportDiskFactor times the member lands on
// one volume, besides the pages' own few bytes (within a 64th of it at the smallest page size).
inline constexpr uint64_t kImportDiskFactor = 3;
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
