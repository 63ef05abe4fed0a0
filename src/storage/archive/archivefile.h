#pragma once
// The archive container: "BWAR", the data blocks of every member, the central directory of member
// records ("CFHS") and the end record ("ECDR" with the directory offset as the file's last four bytes).
// Opening an archive reads and checks the whole directory, so nothing read from it is used unchecked.
#include <QFile>
#include <QString>
#include <cstdint>
#include <string>
#include <vector>

namespace galv {

struct TCentralFileHeader {
    static constexpr int32_t kFixedSize = 28;  // signature and six numbers, before the name

    uint32_t CompressedSize = 0;    // sum of the blocks' coded sizes, headers not counted
    uint32_t UncompressedSize = 0;
    uint32_t BlockCount = 0;
    uint32_t FirstBlockOffset = 0;
    uint32_t DosDateTime = 0;       // MS-DOS date (high word) and time (low word), local time
    uint32_t Attributes = 0;        // DOS file attributes
    std::string StoredName;         // code page 1250, as given when adding
    std::string FolderPart;         // up to the last '\' or '/'
    std::string NamePart;           // the rest: the only part used when extracting

    void SetStoredName(std::string name);
    QString Name() const;            // NamePart as Unicode
    void AppendTo(std::string& out) const;
};

struct TCentralDir {
    std::vector<TCentralFileHeader> Headers;
    int64_t DirOffset = -1;
};

namespace bwarc {
constexpr char kSignature[] = "BWAR";
constexpr int32_t kEndRecordSize = 12;
constexpr int32_t kCopyPieceSize = 262144;
// The bytes of an archive without members: the signature and the end record with D = 4.
std::string EmptyArchiveBytes();
std::string EndRecordBytes(uint32_t dirOffset);

// DOS attributes as stored: the archive bit, and read-only when the file cannot be written.
constexpr uint32_t kAttrReadOnly = 0x01;
constexpr uint32_t kAttrArchive = 0x20;
}  // namespace bwarc

// An archive opened for reading, with its directory read and checked.
class TArchiveFile {
public:
    // Raises ESignatureWrong or EArchiveCorrupt for a damaged archive, EArchiveError when the file
    // cannot be read.
    explicit TArchiveFile(const QString& fileName);
    const QString& FileName() const { return FFileName; }
    const TCentralDir& CentralDir() const { return FDir; }
    int64_t FileSize() const { return FSize; }
    // Reads exactly count bytes at offset, which must lie before the directory.
    void ReadAt(int64_t offset, void* data, int64_t count);
    QFile& File() { return FFile; }

private:
    void ReadDirectory();
    QString FFileName;
    QFile FFile;
    int64_t FSize = 0;
    TCentralDir FDir;
};

}  // namespace galv
