// libFuzzer target: the archive reader. The input is written as an archive file, opened (directory
// read and checked) and every member extracted; a damaged archive must end in an EArchiveError, never
// in a crash, a hang or output that stays behind.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdlib>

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
    try {
        static galv::TArchiveManager m;  // kept: its work buffers are reused as in a long run
        m.OpenArchive(archive, false);
        m.DestinationFolder = out;
        std::vector<int> all(m.CentralDir().Headers.size());
        for (size_t i = 0; i < all.size(); ++i) all[i] = static_cast<int>(i);
        const auto totals = m.ExtractList(all);
        m.CloseArchive();
        if (totals.Files + totals.Failed > static_cast<int>(all.size())) abort();
    } catch (const galv::EArchiveError&) {
        // A clear failure is the expected answer to a damaged archive.
    }
    // Any file left must be a completely extracted member: remove them for the next input.
    QDir(out).removeRecursively();
    return 0;
}
