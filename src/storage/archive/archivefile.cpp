/*
 * Writes the member records and the end record as bytes, and parses them back when an archive is
 * opened. The constructor takes the file size and then runs ReadDirectory, which goes from the
 * last four bytes to the directory, walks its records and stores DirOffset last. ReadAt bounds its
 * reads by that offset, so it refuses all data until the directory has been accepted. AppendTo and
 * the parsing loop spell out the same byte offsets by hand and must be changed together.
 */
#include "storage/archive/archivefile.h"

#include <cstring>

#include "storage/archive/archiveerrors.h"
#include "storage/archive/blockcodec.h"
#include "storage/base/codepage.h"

namespace galv {

using bwarc::GetLE32;
using bwarc::PutLE32;

// The separator stays with the folder: "docs\a.txt" gives FolderPart "docs\" and NamePart "a.txt".
// A name that ends in a separator leaves NamePart empty.
void TCentralFileHeader::SetStoredName(std::string name) {
    StoredName = std::move(name);
    // Archives made on either platform: a folder ends at the last backslash or slash.
    const size_t cut = StoredName.find_last_of("\\/");
    if (cut == std::string::npos) {
        FolderPart.clear();
        NamePart = StoredName;
    } else {
        FolderPart = StoredName.substr(0, cut + 1);
        NamePart = StoredName.substr(cut + 1);
    }
}

QString TCentralFileHeader::Name() const { return cp1250::toUnicode(NamePart); }

// Appends 28 fixed bytes, the name and a zero byte. The reader finds the end of the name by that
// zero, so StoredName must not contain one itself.
void TCentralFileHeader::AppendTo(std::string& out) const {
    uint8_t fixed[kFixedSize];
    std::memcpy(fixed, "CFHS", 4);
    PutLE32(fixed + 4, CompressedSize);
    PutLE32(fixed + 8, UncompressedSize);
    PutLE32(fixed + 12, BlockCount);
    PutLE32(fixed + 16, FirstBlockOffset);
    PutLE32(fixed + 20, DosDateTime);
    PutLE32(fixed + 24, Attributes);
    out.append(reinterpret_cast<const char*>(fixed), kFixedSize);
    out.append(StoredName);
    out.push_back('\0');
}

namespace bwarc {

std::string EndRecordBytes(uint32_t dirOffset) {
    uint8_t rec[kEndRecordSize];
    std::memcpy(rec, "ECDR", 4);
    PutLE32(rec + 4, static_cast<uint32_t>(kBlockSize));
    PutLE32(rec + 8, dirOffset);
    return std::string(reinterpret_cast<const char*>(rec), kEndRecordSize);
}

// 16 bytes in all, the smallest size ReadDirectory accepts; offset 4 puts the directory right
// behind the signature.
std::string EmptyArchiveBytes() { return std::string(kSignature, 4) + EndRecordBytes(4); }

}  // namespace bwarc

TArchiveFile::TArchiveFile(const QString& fileName) : FFileName(fileName), FFile(fileName) {
    if (!FFile.open(QIODevice::ReadOnly))
        throw EArchiveError("Cannot open file \"" + fileName.toStdString() + "\". " + FFile.errorString().toStdString());
    FSize = FFile.size();
    ReadDirectory();
}

void TArchiveFile::ReadAt(int64_t offset, void* data, int64_t count) {
    if (offset < 0 || count < 0 || offset + count > FDir.DirOffset) throw EArchiveCorrupt("data past the member area");
    if (!FFile.seek(offset)) throw ESeekError();
    if (FFile.read(static_cast<char*>(data), count) != count)
        throw EArchiveError("Read error in \"" + FFileName.toStdString() + "\". " + FFile.errorString().toStdString());
}

void TArchiveFile::ReadDirectory() {
    uint8_t sig[4] = {};
    const qint64 got = FFile.read(reinterpret_cast<char*>(sig), 4);
    // Tested before the length, so a short file of another kind is reported by its signature and
    // not as cut short.
    if (got == 4 && std::memcmp(sig, bwarc::kSignature, 4) != 0) throw ESignatureWrong();
    if (got != 4 || FSize < 4 + bwarc::kEndRecordSize) throw EArchiveCorrupt("the file is too short");

    // The directory and the end record are read whole; their size is bounded by the file.
    uint8_t tail[4];
    if (!FFile.seek(FSize - 4) || FFile.read(reinterpret_cast<char*>(tail), 4) != 4)
        throw EArchiveError("Read error in \"" + FFileName.toStdString() + "\".");
    const int64_t dirOffset = GetLE32(tail);
    const int64_t endRecordAt = FSize - bwarc::kEndRecordSize;
    // Equality with endRecordAt is valid: it is an archive without members.
    if (dirOffset < 4 || dirOffset > endRecordAt) throw EArchiveCorrupt("directory offset out of range");
    if (!FFile.seek(dirOffset)) throw ESeekError();
    const QByteArray dirBytes = FFile.read(FSize - dirOffset);
    if (dirBytes.size() != FSize - dirOffset) throw EArchiveError("Read error in \"" + FFileName.toStdString() + "\".");
    const auto* d = reinterpret_cast<const uint8_t*>(dirBytes.constData());
    const int64_t size = dirBytes.size();
    const int64_t endAt = endRecordAt - dirOffset;  // where "ECDR" must stand

    int64_t p = 0;
    for (;;) {
        if (size - p < 4) throw EArchiveCorrupt("the directory is cut short");
        if (std::memcmp(d + p, "ECDR", 4) == 0) {
            // Standing exactly at endAt also guarantees the 12 bytes of the record, so the block
            // size can be read below.
            if (p != endAt) throw EArchiveCorrupt("the end record is misplaced");
            if (GetLE32(d + p + 4) != static_cast<uint32_t>(bwarc::kBlockSize))
                throw EArchiveCorrupt("unsupported block size");
            break;
        }
        if (std::memcmp(d + p, "CFHS", 4) != 0) throw ESignatureWrong();
        if (endAt - p < TCentralFileHeader::kFixedSize) throw EArchiveCorrupt("a member record is cut short");
        TCentralFileHeader h;
        h.CompressedSize = GetLE32(d + p + 4);
        h.UncompressedSize = GetLE32(d + p + 8);
        h.BlockCount = GetLE32(d + p + 12);
        h.FirstBlockOffset = GetLE32(d + p + 16);
        h.DosDateTime = GetLE32(d + p + 20);
        h.Attributes = GetLE32(d + p + 24);
        const int64_t nameAt = p + TCentralFileHeader::kFixedSize;
        // The search stops at endAt, so a name without its zero cannot run on into the end record.
        const void* zero = std::memchr(d + nameAt, 0, static_cast<size_t>(endAt - nameAt));
        if (!zero) throw EArchiveCorrupt("a member name without its terminator");
        const int64_t nameEnd = static_cast<const uint8_t*>(zero) - d;
        h.SetStoredName(std::string(reinterpret_cast<const char*>(d + nameAt), static_cast<size_t>(nameEnd - nameAt)));
        p = nameEnd + 1;

        // Rounded up, in 64 bits so that sizes near 4 GB do not wrap: 0 bytes need no block, one
        // byte more than a block needs two.
        const uint64_t blocks = (static_cast<uint64_t>(h.UncompressedSize) + bwarc::kBlockSize - 1) / bwarc::kBlockSize;
        if (h.BlockCount != blocks) throw EArchiveCorrupt("block count does not match the member size");
        // The member's extent counts a header for each block as well as the coded bytes; it may
        // end exactly at the directory.
        const uint64_t end = static_cast<uint64_t>(h.FirstBlockOffset) +
                             static_cast<uint64_t>(h.BlockCount) * bwarc::kDataBlockHeaderSize + h.CompressedSize;
        if (h.FirstBlockOffset < 4 || end > static_cast<uint64_t>(dirOffset))
            throw EArchiveCorrupt("member data lies outside the archive");
        if (h.BlockCount == 0 && h.CompressedSize != 0) throw EArchiveCorrupt("an empty member with coded data");
        FDir.Headers.push_back(std::move(h));
    }
    // Set only after every record has passed, which opens the member area to ReadAt.
    FDir.DirOffset = dirOffset;
}

}  // namespace galv
