// What importing a packed file takes, against what the room check weighed before unpacking it: each
// kind of content, at its costliest per byte, is imported in a process of its own, whose peak above its
// start must stay within the check's memory factor and whose writes within the disk the check asks for.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <malloc.h>

#include <memory>

#include "exchange_bytes.h"
#include "ground/messages/prompt.h"
#include "patients/core/exchange.h"
#include "patients/core/exchange_archive.h"
#include "peak_memory.h"
#include "storage/services/services.h"

namespace {

using galv::exchange::kImportMemoryFactor;
using galv::exchange::TUnpackRoom;

constexpr size_t kMember = 10u << 20;
constexpr uint64_t kLots = uint64_t(1) << 50;

// Bytes a folder's files take, its subfolders included.
qint64 folderBytes(const QString& folder) {
    qint64 n = 0;
    for (const QFileInfo& f : QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot)) n += f.size();
    for (const QFileInfo& d : QDir(folder).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot)) n += folderBytes(d.filePath());
    return n;
}

// One kind's packed file in a program folder of its own, with an empty patient file.
struct TCase {
    const galvtest::TContentKind& kind;
    QTemporaryDir dir;
    QString db, pmc;
    size_t member = 0;
    qint64 before = 0;  // the folder's bytes besides the packed file
    galvtest::TPeakChild child;
    explicit TCase(const galvtest::TContentKind& k) : kind(k) {
        db = dir.filePath("patdata.db3");
        pmc = dir.filePath("kind.pmc");
        const QString pmx = dir.filePath("kind.pmx");
        const std::string x = galvtest::OneKindExchange(kind, kMember);
        member = x.size();
        galv::VexaServices.SaveStringToFile(pmx, x);
        if (!galv::TPatData::CreateEmptyDatabase(db) || !galv::exchange::PackFile(pmx, pmc)) member = 0;
        galv::TPatData store;
        store.Open(db);
        galvtest::PrepareForKind(kind, kMember, store);
        QFile::remove(pmx);
        before = written();
    }
    qint64 written() const { return folderBytes(dir.path()) - QFileInfo(pmc).size(); }
};

}  // namespace

TEST(ExchangeImportRoom, EveryKindOfContentStaysWithinTheCheck) {
    std::vector<std::unique_ptr<TCase>> cases;
    for (const galvtest::TContentKind& kind : galvtest::ContentKinds()) {
        cases.push_back(std::make_unique<TCase>(kind));
        ASSERT_GT(cases.back()->member, 0u) << kind.name;
    }
    // The imports run side by side, each in its process.
    for (const auto& c : cases)
        c->child = galvtest::StartPeakInChild([&c] {
            // Large buffers get pages of their own, as every buffer of a member of the size where the
            // factor matters does; left to itself the allocator keeps buffers of a few megabytes in
            // its heap, and the figure would depend on what went before.
            mallopt(M_MMAP_THRESHOLD, 1 << 20);
            galv::TScriptedPrompt quiet;
            galv::TPromptScope scope(&quiet);
            galv::TPatData store;
            store.SetAppFolder(c->dir.path());
            store.Open(c->db);
            return galv::TPatExchange(store).ImportPatients(c->pmc, galv::TPatExchange::TDuplicate::Replace, true).Ok;
        });
    double binary = 0;  // a binary object's peak per byte of its member
    for (const auto& c : cases) {
        SCOPED_TRACE(c->kind.name);
        const long long peak = galvtest::WaitForPeak(c->child);
        EXPECT_GT(peak, 0) << "the import failed";
        const double times = static_cast<double>(peak) / static_cast<double>(c->member);
        EXPECT_LE(static_cast<uint64_t>(peak), kImportMemoryFactor * c->member) << "peak " << times << " times the member";
        // A document costs what bytes cost: its plain text is read without a model of its paragraphs,
        // after the document's own statement.
        const int format = c->kind.format;
        if (format == 7) binary = times;
        if (format == 0 || format == 5 || format == galvtest::kKindNotes) {
            EXPECT_LE(times, binary * 1.05) << "peak " << times << " times the member, a binary object's " << binary;
        }
        // The check asks for at least the room the import's writes took: the patient file's growth and
        // the copies in FILES (a replaced person's row of the same size is written over in place).
        // Nothing is written twice, so no page is left free.
        const qint64 written = c->written() - c->before;
        if (format != galvtest::kKindReplacedSurname) {
            EXPECT_GT(written, qint64(c->member));
            EXPECT_FALSE((TUnpackRoom{kLots, {static_cast<uint64_t>(written) - 1}}.Fits(c->member)))
                << "wrote " << written / double(c->member) << " times the member";
        }
        galv::TPatData store;
        store.Open(c->db);
        int freePages = -1;
        store.Query(QStringLiteral("PRAGMA freelist_count"), [&](galv::TDISqlite3UniDirQuery& q) { freePages = q.AsInteger(0); });
        EXPECT_EQ(freePages, 0);
    }
}
