// libFuzzer target: the archive reader. The input is written as an archive file, opened (directory
// read and checked) and every member extracted, to files and into memory; a damaged archive must end in
// an EArchiveError, never in a crash, a hang or output that stays behind.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "storage/archive/archiveerrors.h"
#include "storage/archive/archivemanager.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // In memory when possible: every extracted member is synced to disk before it is renamed into place.
    static QTemporaryDir dir(QDir("/dev/shm").exists() ? QStringLiteral("/dev/shm/fuzz_archive-XXXXXX")
                                                       : QDir::tempPath() + QStringLiteral("/fuzz_archive-XXXXXX"));
    static const QString archive = dir.filePath("input.pmc");
    static const QString out = dir.filePath("out");
    {
        QFile f(archive);
        if (!f.open(QIODevice::WriteOnly)) abort();
        f.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
    }
    QDir().mkpath(out);
    static galv::TArchiveManager m;  // kept: its work buffers are reused as in a long run
    try {
        m.OpenArchive(archive, false);
    } catch (const galv::EArchiveError&) {
        return 0;  // a clear failure is the expected answer to a damaged archive
    }
    const size_t members = m.CentralDir().Headers.size();
    for (size_t i = 0; i < members; ++i) {
        // Memory is reserved for the size a member states (its users weigh that size first).
        const uint64_t stated = m.CentralDir().Headers[i].UncompressedSize;
        if (stated > (64u << 20)) continue;
        try {
            std::string member;
            if (m.ExtractToString(static_cast<int>(i), member) && member.size() != stated) abort();
        } catch (const galv::EArchiveError&) {
        }
    }
    try {
        m.DestinationFolder = out;
        std::vector<int> all(members);
        for (size_t i = 0; i < all.size(); ++i) all[i] = static_cast<int>(i);
        const auto totals = m.ExtractList(all);
        if (totals.Files + totals.Failed > static_cast<int>(all.size())) abort();
    } catch (const galv::EArchiveError&) {
    }
    m.CloseArchive();
    // Any file left must be a completely extracted member: remove them for the next input.
    QDir(out).removeRecursively();
    return 0;
}
