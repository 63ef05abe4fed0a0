/*
 * Opens or creates an archive, adds files to it and extracts members to disk or into a string,
 * reporting through optional callbacks. FArchive is null while no archive is open; adding writes a
 * complete new archive, closes the old one, replaces it and opens the result. Both ways of
 * extracting run through ExpandMember, which passes checked blocks to a write function. Adding and
 * expanding share the buffers FBlock and FCoded, and headers are used by reference into the open
 * archive, so a callback must not start another operation or close the archive midway.
 */
#include "storage/archive/archivemanager.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <algorithm>
#include <cstring>

#include "storage/archive/archiveerrors.h"
#include "storage/archive/blockcodec.h"
#include "storage/base/codepage.h"

namespace galv {

using bwarc::kBlockSize;

namespace {

// Packs year, month and day into the high word, and hour, minute and half seconds into the low
// one. 15 March 2024, 10:30:44 gives the date 44<<9 | 3<<5 | 15 = 22639 and the time 10<<11 |
// 30<<5 | 22 = 21462. An odd second is rounded down.
uint32_t ToDosDateTime(const QDateTime& when) {
    const QDateTime local = when.toLocalTime();
    QDate d = local.date();
    QTime t = local.time();
    if (!d.isValid() || d.year() < 1980) return (1u << 5 | 1u) << 16;  // 1 Jan 1980, 00:00
    // The year has seven bits, so 1980 + 127 = 2107 is the last one that fits; later dates become
    // its last storable moment.
    if (d.year() > 2107) {
        d = QDate(2107, 12, 31);
        t = QTime(23, 59, 58);
    }
    const uint32_t date = static_cast<uint32_t>((d.year() - 1980) << 9 | d.month() << 5 | d.day());
    const uint32_t time = static_cast<uint32_t>(t.hour() << 11 | t.minute() << 5 | t.second() / 2);
    return date << 16 | time;
}

QDateTime FromDosDateTime(uint32_t v) {
    const uint32_t date = v >> 16, time = v & 0xFFFF;
    const QDate d(static_cast<int>((date >> 9) + 1980), static_cast<int>((date >> 5) & 15), static_cast<int>(date & 31));
    const QTime t(static_cast<int>(time >> 11), static_cast<int>((time >> 5) & 63), static_cast<int>((time & 31) * 2));
    if (!d.isValid() || !t.isValid()) return {};
    return QDateTime(d, t, Qt::LocalTime);
}

void WriteAll(QIODevice& out, const void* data, int64_t size) {
    // A short write counts as a failure too, not only a negative result.
    if (out.write(static_cast<const char*>(data), size) != size)
        throw EArchiveError("Stream write error: " + out.errorString().toStdString());
}

// Offsets and sizes are stored in 32 bits: an archive may not grow past them.
void CheckArchiveSize(int64_t position) {
    if (position > static_cast<int64_t>(UINT32_MAX))
        throw EArchiveError("The archive would grow beyond 4 GB; files were not added.");
}

}  // namespace

// The name is appended to the destination folder, so it has to be one plain component: empty, "."
// and ".." denote folders, and a separator would lead into another one. Both separators are
// refused on either platform.
bool IsSafeMemberName(const std::string& namePart) {
    return !namePart.empty() && namePart != "." && namePart != ".." &&
           namePart.find_first_of("/\\") == std::string::npos;
}

TArchiveManager::TArchiveManager()
    : FCompressor(std::make_unique<bwarc::TCompressor>()), FExpander(std::make_unique<bwarc::TExpander>()) {}

TArchiveManager::~TArchiveManager() = default;

void TArchiveManager::DoProgress(int percent) {
    if (OnProgress) OnProgress(percent);
}
void TArchiveManager::DoStatus(const QString& text) {
    if (OnStatus) OnStatus(text);
}
void TArchiveManager::AddLog(const QString& text) {
    if (OnLog) OnLog(text);
}

// Without a callback the answer is Yes: a missing archive is created, a duplicate name is added
// and an existing file is overwritten.
TPromptAnswer TArchiveManager::Ask(const QString& text, const QString& caption, bool withCancel) {
    return Prompts.Ask ? Prompts.Ask(text, caption, withCancel) : TPromptAnswer::Yes;
}

void TArchiveManager::ShowMessage(const QString& text, const QString& caption) {
    AddLog(text);
    if (Prompts.ShowMessage) Prompts.ShowMessage(text, caption);
}

// The static empty directory lets callers get a reference even while no archive is open. A
// reference into an open archive ends with CloseArchive.
const TCentralDir& TArchiveManager::CentralDir() const {
    static const TCentralDir empty;
    return FArchive ? FArchive->CentralDir() : empty;
}

QString TArchiveManager::ArchiveFileName(const QString& fileName) {
    QString full = QFileInfo(fileName).absoluteFilePath();
    const QString name = QFileInfo(full).fileName();
    // Only the last component is examined, so a dot in a folder name does not count. "backup"
    // becomes "backup." here and gets the extension below, "backup." gets just the extension, and
    // "backup.dat" stays as it is.
    if (!name.contains(QLatin1Char('.'))) full += QLatin1Char('.');
    if (full.endsWith(QLatin1Char('.'))) full += QLatin1String(kDefaultExtension);
    return full;
}

// The previous archive is closed first, so a refusal or a failure here leaves the manager with no
// archive open.
void TArchiveManager::OpenArchive(const QString& fileName, bool askToCreate) {
    CloseArchive();
    const QString full = ArchiveFileName(fileName);
    if (!QFileInfo::exists(full)) {
        // No and Cancel both end in EUserCancel; with askToCreate false the file is created
        // without a question.
        if (askToCreate &&
            Ask("The archive file " + full + " does not exist. Do you want to create a new file?",
                "Create new archive?", true) != TPromptAnswer::Yes)
            throw EUserCancel("Create new archive cancelled");
        QSaveFile f(full);
        const std::string empty = bwarc::EmptyArchiveBytes();
        if (!f.open(QIODevice::WriteOnly)) throw EArchiveError("Cannot create file \"" + full.toStdString() + "\". " + f.errorString().toStdString());
        WriteAll(f, empty.data(), static_cast<int64_t>(empty.size()));
        if (!f.commit()) throw EArchiveError("Cannot create file \"" + full.toStdString() + "\". " + f.errorString().toStdString());
    }
    // The constructor checks the directory and throws on damage, so FArchive and FFullName change
    // only for an archive that was accepted. The callback comes after both, so its handler can
    // already read the new CentralDir.
    FArchive = std::make_unique<TArchiveFile>(full);
    FFullName = full;
    if (OnCentralDirChange) OnCentralDirChange();
    AddLog("Archive Opened - " + full);
    AddLog("CentralDir Loaded");
}

void TArchiveManager::CloseArchive() {
    if (!FArchive) return;
    FArchive.reset();
    AddLog("Archive Closed - " + FFullName);
}

// Returns how many files were added. A folder, a file that cannot be opened, one that is too large
// or a declined duplicate is skipped and the rest go on; a read or write error throws and drops
// the whole batch. The archive is rewritten even when every file was skipped.
int TArchiveManager::AddList(const QStringList& fileNames, const QString& folder) {
    if (fileNames.isEmpty() || !FArchive) return 0;
    const QString archiveName = FFullName;
    TArchiveFile& old = *FArchive;
    const TCentralDir& oldDir = old.CentralDir();

    // The new archive is written beside the old one and renamed over it only when complete, so a
    // failure or a crash leaves the old archive as it was.
    QSaveFile temp(archiveName);
    if (!temp.open(QIODevice::WriteOnly))
        throw EArchiveError("Cannot create file \"" + archiveName.toStdString() + "\". " + temp.errorString().toStdString());
    WriteAll(temp, bwarc::kSignature, 4);
    int64_t pos = 4;

    // The old members' blocks keep their offsets: copied as they are, without decoding.
    {
        std::vector<char> piece(bwarc::kCopyPieceSize);
        for (int64_t at = 4; at < oldDir.DirOffset;) {
            const int64_t n = std::min<int64_t>(bwarc::kCopyPieceSize, oldDir.DirOffset - at);
            old.ReadAt(at, piece.data(), n);
            WriteAll(temp, piece.data(), n);
            at += n;
        }
        // The new blocks start where the old directory stood; the directory itself is written
        // again behind them.
        pos = oldDir.DirOffset;
    }

    std::vector<TCentralFileHeader> added;
    // Compares only the last part of the names, as Unicode and without case, so "a\X.txt" and
    // "b\x.TXT" clash. Looking through added as well catches a name given twice in the same call.
    auto nameExists = [&](const std::string& namePart) {
        auto same = [&](const TCentralFileHeader& h) {
            return cp1250::toUnicode(h.NamePart).compare(cp1250::toUnicode(namePart), Qt::CaseInsensitive) == 0;
        };
        return std::any_of(oldDir.Headers.begin(), oldDir.Headers.end(), same) ||
               std::any_of(added.begin(), added.end(), same);
    };

    std::vector<uint8_t>& raw = FBlock;
    raw.resize(static_cast<size_t>(kBlockSize));
    std::vector<uint8_t>& coded = FCoded;
    for (const QString& name : fileNames) {
        DoStatus("Adding file - " + name);
        // The folder serves only to find the file; the archive stores the name as it was passed
        // in.
        const QString source = folder.isEmpty() ? name : QDir(folder).filePath(name);
        const QFileInfo info(source);
        if (info.isDir()) {
            ShowMessage("Could not add: '" + name + "'. Adding of folders is not supported.", "Error");
            continue;
        }
        TCentralFileHeader h;
        h.SetStoredName(cp1250::fromUnicode(name));
        if (nameExists(h.NamePart) &&
            Ask("A file of name '" + cp1250::toUnicode(h.NamePart) +
                    "' already exists in the archive. Do you still want to add the file?",
                "Confirmation", false) != TPromptAnswer::Yes)
            continue;
        QFile in(source);
        if (!in.open(QIODevice::ReadOnly)) {
            ShowMessage("Cannot open file: '" + name + "'.\rIt will not be added.", " Error");
            continue;
        }
        const int64_t size = in.size();
        if (size > static_cast<int64_t>(UINT32_MAX)) {
            ShowMessage("Could not add: '" + name + "'. Files of 4 GB or more are not supported.", "Error");
            continue;
        }
        h.DosDateTime = ToDosDateTime(info.lastModified());
        h.Attributes = bwarc::kAttrArchive | (info.isWritable() ? 0 : bwarc::kAttrReadOnly);
        AddLog(QStringLiteral("File size = %1 bytes  (Num blocks=%2)").arg(size).arg((size + kBlockSize - 1) / kBlockSize));
        // The cast loses nothing: pos starts from a 32-bit offset and CheckArchiveSize runs before
        // each advance.
        h.FirstBlockOffset = static_cast<uint32_t>(pos);
        uint64_t total = 0;
        for (int block = 0;; ++block) {
            const qint64 n = in.read(reinterpret_cast<char*>(raw.data()), kBlockSize);
            if (n < 0) throw EArchiveError("Read error in \"" + source.toStdString() + "\". " + in.errorString().toStdString());
            if (n == 0) break;
            // The file may have grown since its size was taken. The stored size follows the bytes
            // really read, so it has to be limited here again.
            if (total + static_cast<uint64_t>(n) > UINT32_MAX)
                throw EArchiveError("\"" + source.toStdString() + "\" grew beyond 4 GB while it was added.");
            coded.clear();
            const uint32_t c = FCompressor->CompressBlock(raw.data(), static_cast<int32_t>(n), coded);
            // coded holds the block header and the data, and pos moves by both; c counts the data
            // alone, which is what CompressedSize sums up.
            CheckArchiveSize(pos + static_cast<int64_t>(coded.size()));
            WriteAll(temp, coded.data(), static_cast<int64_t>(coded.size()));
            pos += static_cast<int64_t>(coded.size());
            ++h.BlockCount;
            h.CompressedSize += c;
            total += static_cast<uint64_t>(n);
            h.UncompressedSize = static_cast<uint32_t>(total);
            AddLog(QStringLiteral("Block %1 OK, (Raw size=%2 Compressed= %3)").arg(block).arg(n).arg(c));
            // A short block is the last one. A file that fills its blocks exactly ends at the n ==
            // 0 test in the next round, without an empty block, so BlockCount matches the count
            // ReadDirectory works out from the size.
            if (n < kBlockSize) break;
        }
        added.push_back(std::move(h));
    }

    // The directory: the old records, then the new ones, and the end record.
    std::string dir;
    // The old records come first, so existing members keep their indexes and the new ones follow.
    for (const auto& h : oldDir.Headers) h.AppendTo(dir);
    for (const auto& h : added) h.AppendTo(dir);
    const int64_t dirOffset = pos;
    // The limit only keeps the cast in range; an offset that is too large is rejected just below,
    // before the directory is written.
    dir += bwarc::EndRecordBytes(static_cast<uint32_t>(std::min<int64_t>(dirOffset, UINT32_MAX)));
    CheckArchiveSize(dirOffset);
    CheckArchiveSize(dirOffset + static_cast<int64_t>(dir.size()));
    WriteAll(temp, dir.data(), static_cast<int64_t>(dir.size()));

    // The old file must be closed before the commit, since Windows does not let an open file be
    // replaced this way. From here on old and oldDir refer to a destroyed object. If the commit
    // fails, the old archive stays on disk but is no longer open.
    CloseArchive();
    if (!temp.commit())
        throw EArchiveError("Cannot replace \"" + archiveName.toStdString() + "\". " + temp.errorString().toStdString());
    // Opening it again runs the new directory through the same checks as any other archive.
    OpenArchive(archiveName, true);
    return static_cast<int>(added.size());
}

// Indexes out of range are passed over, and a file the user declines to overwrite is logged before
// the next one is tried. A cancel or any other error leaves the loop and the totals are not
// returned, while files already extracted stay on disk.
TArchiveManager::TExtractTotals TArchiveManager::ExtractList(const std::vector<int>& members) {
    TExtractTotals totals;
    if (!FArchive) return totals;
    for (int index : members) {
        if (index < 0 || index >= static_cast<int>(CentralDir().Headers.size())) continue;
        try {
            ExtractMember(CentralDir().Headers[static_cast<size_t>(index)], totals);
        } catch (const EFileNotExtracted& e) {
            AddLog(QString::fromStdString(e.what()));
        }
    }
    return totals;
}

// A name that is refused or a CRC mismatch counts as Failed and returns normally; the other
// failures throw and count nowhere. Files and Bytes grow only after the file has been committed.
void TArchiveManager::ExtractMember(const TCentralFileHeader& h, TExtractTotals& totals) {
    DoProgress(0);
    DoStatus(QString());
    if (!IsSafeMemberName(h.NamePart)) {
        ++totals.Failed;
        ShowMessage("Cannot extract '" + cp1250::toUnicode(h.StoredName) + "': not a plain file name.", "Error");
        return;
    }
    QString folder = DestinationFolder;
    // An empty DestinationFolder gives a bare name, which is taken relative to the current
    // directory.
    if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/'))) folder += QLatin1Char('/');
    const QString dest = folder + h.Name();

    if (QFileInfo::exists(dest)) {
        switch (Ask("The file " + dest + " exists. Do you want to overwrite the file?", "Warning", true)) {
            case TPromptAnswer::Yes:
                // QSaveFile refuses to open over a file that is not writable, as an earlier
                // extraction may have left it, so the owner's write permission is added first.
                if (!QFile::setPermissions(dest, QFile::permissions(dest) | QFileDevice::WriteOwner))
                    throw EArchiveError("Cannot clear dest file attributes");
                break;
            case TPromptAnswer::No:
                throw EFileNotExtracted();
            case TPromptAnswer::Cancel:
                throw EUserCancel("Extract operation cancelled");
        }
    }
    DoStatus("Extracting " + dest);

    // Written beside the destination and renamed over it only when every block decoded and matched.
    QSaveFile out(dest);
    if (!out.open(QIODevice::WriteOnly))
        throw EArchiveError("Cannot create file \"" + dest.toStdString() + "\". " + out.errorString().toStdString());
    // If ExpandMember throws, out is destroyed without a commit, so the destination keeps its old
    // content in that case too.
    if (!ExpandMember(h, [&](const uint8_t* block, int32_t n) { WriteAll(out, block, n); })) {
        out.cancelWriting();
        ++totals.Failed;
        return;
    }
    if (!out.commit())
        throw EArchiveError("Cannot write \"" + dest.toStdString() + "\". " + out.errorString().toStdString());

    // The stored time and attributes, as the source file had them.
    const QDateTime when = FromDosDateTime(h.DosDateTime);
    // The time is set before write permission is taken away, because the file has to be opened for
    // writing. A failure here is ignored and the file still counts as extracted.
    if (when.isValid()) {
        QFile f(dest);
        if (f.open(QIODevice::ReadWrite)) f.setFileTime(when, QFileDevice::FileModificationTime);
    }
    if (h.Attributes & bwarc::kAttrReadOnly)
        QFile::setPermissions(dest, QFile::permissions(dest) & ~(QFileDevice::WriteOwner | QFileDevice::WriteUser |
                                                                 QFileDevice::WriteGroup | QFileDevice::WriteOther));
    ++totals.Files;
    totals.Bytes += h.UncompressedSize;
}

// Appends to out and keeps what it held. False means no archive, a bad index or a CRC mismatch;
// structural damage throws. After a failure out may already hold the blocks before the bad one, so
// the caller must discard them.
bool TArchiveManager::ExtractToString(int index, std::string& out) {
    if (!FArchive || index < 0 || index >= static_cast<int>(CentralDir().Headers.size())) return false;
    const TCentralFileHeader& h = CentralDir().Headers[static_cast<size_t>(index)];
    DoProgress(0);
    out.reserve(out.size() + h.UncompressedSize);
    return ExpandMember(h, [&](const uint8_t* block, int32_t n) {
        out.append(reinterpret_cast<const char*>(block), static_cast<size_t>(n));
    });
}

// Calls write once for each block, in order and only after its CRC matched. The buffer is reused
// for the next block, so write must consume the bytes before it returns. A CRC mismatch returns
// false, while sizes that contradict each other throw EArchiveCorrupt.
bool TArchiveManager::ExpandMember(const TCentralFileHeader& h,
                                   const std::function<void(const uint8_t* block, int32_t n)>& write) {
    AddLog(QStringLiteral("Total number of blocks - %1").arg(h.BlockCount));
    std::vector<uint8_t>& coded = FCoded;
    std::vector<uint8_t>& block = FBlock;
    block.resize(static_cast<size_t>(kBlockSize));
    int64_t at = h.FirstBlockOffset;
    uint64_t written = 0, codedTotal = 0;
    for (uint32_t n = 0; n < h.BlockCount; ++n) {
        uint8_t header[bwarc::kDataBlockHeaderSize];
        FArchive->ReadAt(at, header, bwarc::kDataBlockHeaderSize);
        const auto bh = bwarc::TDataBlockHeader::ReadFrom(header);
        at += bwarc::kDataBlockHeaderSize;
        // Checked before the buffer is resized, so a damaged number cannot demand up to 4 GB of
        // memory. The subtraction cannot go negative, because ReadAt has just accepted the header
        // that ends at this position.
        if (bh.CompressedSize > static_cast<uint64_t>(CentralDir().DirOffset - at))
            throw EArchiveCorrupt("a block's coded size runs past the member area");
        coded.resize(bh.CompressedSize);
        FArchive->ReadAt(at, coded.data(), bh.CompressedSize);
        at += bh.CompressedSize;
        codedTotal += bh.CompressedSize;
        // The expected length is a full block until less is left: a member of two and a half
        // blocks expects full, full, half.
        const uint64_t remaining = h.UncompressedSize - written;
        const auto r = FExpander->ExpandBlock(bh, coded.data(), static_cast<int32_t>(std::min<uint64_t>(remaining, kBlockSize)),
                                              block.data());
        if (!r.CrcOk) {
            AddLog(QStringLiteral("Block %1 Expand Error.").arg(n));
            ShowMessage("CRC does not match!", QString());
            return false;
        }
        write(block.data(), r.Length);
        written += static_cast<uint64_t>(r.Length);
        AddLog(QStringLiteral("Block %1 Expand and CRC32 Check OK.").arg(n));
        // Three blocks report 33, 66 and 100. The product is formed in 64 bits, and a member
        // without blocks never gets here to divide by zero.
        DoProgress(static_cast<int>((static_cast<uint64_t>(n) + 1) * 100 / h.BlockCount));
        if (Prompts.ProcessMessages) Prompts.ProcessMessages();
    }
    // These totals are known only after the last block was handed over: ExtractMember has not
    // committed yet and drops its file, but a string already holds the data. An empty member skips
    // the loop and passes with both totals at zero.
    if (written != h.UncompressedSize) throw EArchiveCorrupt("the member decodes to another size than stored");
    if (codedTotal != h.CompressedSize) throw EArchiveCorrupt("the member's coded size differs from the stored one");
    return true;
}

}  // namespace galv
