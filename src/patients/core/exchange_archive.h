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
// compiles the statement: the member, the statement and those copies make the peak. Per byte of the
// member (the slope between two sizes, without the few megabytes any import touches) the costliest
// pieces take 13: a text object of bare line breaks, whose search text is twice the content and its
// X'..' literal four times, and a treatment type of quotes, which its literal doubles, looked up,
// stored twice and read back. An object or a document of any other content stays at 7. The factor
// keeps one byte per byte (7 %) above the costliest: the figure moves by a tenth between runs, and
// more with another engine or allocator version. Texts of characters that take three bytes in UTF-8
// cost more (up to 21), which only their length and byte class tell: the import weighs them when it
// reads them, against the room this check saw.
inline constexpr uint64_t kImportMemoryFactor = 14;
// On disk a stored text object takes its content and that search text in the patient file; everything
// else takes at most its size there or in FILES, except texts stored in UTF-8 beyond three bytes per
// byte of the file (three-byte characters, stored twice for a type or a remedy name), which the import
// weighs as it reads them. So up to kImportDiskFactor times the member lands on one volume, besides the
// pages' own few bytes (within a 64th of it at the smallest page size).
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
