// What importing a packed file takes, against the room it was given: each kind of content, at its
// costliest per byte, is imported in a freshly started process of its own (this program again, so
// that nothing of the parent's heap is inherited: a free block the parent left would take the
// import's first large buffer and keep its pages). The peak above the child's start is measured at
// two member sizes; the slope between them, the cost of one more byte of the member without the
// fixed few megabytes any import touches, must stay within the memory factor the room check weighs
// before unpacking, and the writes within the disk it asks for. Where a text of the file costs more
// per byte than that (characters of three UTF-8 bytes), the import weighs it when it reads it: with
// the least room the check admits the file is refused, leaving the patient file as it was, and with
// twice that room it is imported within it.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <malloc.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <map>
#include <tuple>
#include <fstream>
#include <memory>

#include "exchange_bytes.h"
#include "ground/messages/messages.h"
#include "ground/messages/prompt.h"
#include "patients/core/exchange.h"
#include "patients/core/exchange_archive.h"
#include "peak_memory.h"
#include "storage/services/services.h"

namespace {

using galv::exchange::kImportDiskFactor;
using galv::exchange::kImportMemoryFactor;
using galv::exchange::TUnpackRoom;

constexpr size_t kSmall = 4u << 20, kLarge = 16u << 20;
constexpr char kChildVar[] = "GALV_ROOM_CHILD";
// Children measured at once (each takes up to about 30 times its member).
constexpr size_t kSideBySide = 4;

// Bytes a folder's files take, its subfolders included.
qint64 folderBytes(const QString& folder) {
    qint64 n = 0;
    for (const QFileInfo& f : QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot)) n += f.size();
    for (const QFileInfo& d : QDir(folder).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot)) n += folderBytes(d.filePath());
    return n;
}

// The least disk room the check admits for a member: what it asks on every volume.
uint64_t leastDisk(uint64_t member) { return (member + member / 64) * kImportDiskFactor; }

// The rows of a patient file's tables of persons, diagnoses, objects, treatments, types and remedies.
std::vector<int> rowsOf(const QString& db) {
    galv::TPatData store;
    store.Open(db);
    std::vector<int> rows;
    for (const char* table : {"PERSON", "STATES", "STATERESOURCES", "TREATMENTRESOURCES", "TREATMENTTYPES", "REMEDIES"})
        store.Query(QStringLiteral("SELECT COUNT(*) FROM ") + table,
                    [&](galv::TDISqlite3UniDirQuery& q) { rows.push_back(q.AsInteger(0)); });
    return rows;
}

// A kind's packed file at one member size, made once for the runs that import it.
struct TPacked {
    QString pmc;
    size_t size = 0;    // the kind's content
    size_t member = 0;  // the exchange file around it
};

// One import: a kind at a member size, in a program folder of its own with an empty patient file
// (and the person a replacing kind replaces), given memory and disk room of times the least the
// check admits.
struct TRun {
    const galvtest::TContentKind* kind = nullptr;
    const TPacked* packed = nullptr;
    int roomTimes = 1;  // 1: the least room the check admits; 2: twice that
    bool asked = false;  // as the window imports: asking about the person, the type, the remedy
    std::unique_ptr<QTemporaryDir> dir;
    QProcess child;
    qint64 before = 0;  // the folder's bytes besides the packed file
    // What the child told.
    long long peak = -1, longestQuestion = -1;
    bool ok = false, refused = false, told = false;

    QString Db() const { return dir->filePath("patdata.db3"); }
    QString Pmc() const { return dir->filePath("kind.pmc"); }
    qint64 Written() const { return folderBytes(dir->path()) - QFileInfo(Pmc()).size(); }
    uint64_t Memory() const { return roomTimes * kImportMemoryFactor * packed->member; }
    uint64_t Disk() const { return roomTimes * leastDisk(packed->member); }
    bool Start(const QString& self) {
        dir = std::make_unique<QTemporaryDir>();
        if (!dir->isValid() || !galv::TPatData::CreateEmptyDatabase(Db()) || !QFile::copy(packed->pmc, Pmc())) return false;
        {
            galv::TPatData store;
            store.Open(Db());
            galvtest::PrepareForKind(*kind, packed->size, store);
        }
        before = Written();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(kChildVar,
                   QStringLiteral("%1\n%2\n%3\n%4").arg(dir->path()).arg(Memory()).arg(Disk()).arg(asked ? 1 : 0));
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(self, {QStringLiteral("--gtest_filter=ExchangeImportRoom.ChildImportsOneFile")});
        return child.waitForStarted();
    }
    void Finish() {
        child.waitForFinished(600000);
        std::ifstream in(dir->filePath("told.txt").toStdString());
        int okFlag = 0, refusedFlag = 0;
        told = static_cast<bool>(in >> peak >> okFlag >> refusedFlag >> longestQuestion);
        ok = okFlag != 0;
        refused = refusedFlag != 0;
    }
    int FreePages() const {
        galv::TPatData store;
        store.Open(Db());
        int freePages = -1;
        store.Query(QStringLiteral("PRAGMA freelist_count"), [&](galv::TDISqlite3UniDirQuery& q) { freePages = q.AsInteger(0); });
        return freePages;
    }
};

}  // namespace

// The child's side: one import of its folder's packed file with the room it was told (answering every
// question with its first choice when asked), its peak above the start, whether it succeeded, whether
// it was refused as a file that cannot be imported and the longest question's length, in told.txt.
TEST(ExchangeImportRoom, ChildImportsOneFile) {
    const QStringList told = qEnvironmentVariable(kChildVar).split('\n');
    if (told.size() != 4) GTEST_SKIP() << "runs only as a child of the room test";
    // Every large buffer gets pages of its own from the start, as it does at the member sizes where
    // the factor matters (tens of megabytes and more), whatever the allocator's own settings.
    mallopt(M_MMAP_THRESHOLD, 1 << 20);
    const QString folder = told[0];
    const TUnpackRoom room{told[1].toULongLong(), {told[2].toULongLong()}};
    galv::TScriptedPrompt quiet;
    galv::TPromptScope scope(&quiet);
    const bool asked = told[3] == QLatin1String("1");
    for (int i = 0; i < 3; ++i) quiet.AnswerChoice(0);
    bool ok = false;
    const long long peak = galvtest::PeakAbove([&] {
        galv::TPatData store;
        store.SetAppFolder(folder);
        store.Open(folder + "/patdata.db3");
        galv::TPatExchange exchange(store);
        exchange.RoomSource = [&] { return room; };
        ok = asked ? exchange.ImportPatients(folder + "/kind.pmc").Ok
                   : exchange.ImportPatients(folder + "/kind.pmc", galv::TPatExchange::TDuplicate::Replace, true).Ok;
        return true;
    });
    const auto& shown = quiet.History();
    const bool refused = std::any_of(shown.begin(), shown.end(), [](const galv::TScriptedPrompt::Shown& s) {
        return s.text == galv::Msg(galv::MsgId::ExcImportDamaged);
    });
    qsizetype longest = 0;
    for (const auto& s : shown) longest = std::max(longest, s.text.size());
    std::ofstream((folder + "/told.txt").toStdString()) << peak << ' ' << ok << ' ' << refused << ' ' << longest << '\n';
}

TEST(ExchangeImportRoom, EveryKindOfContentStaysWithinTheRoomItWasGiven) {
    const QString self = QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
    QTemporaryDir packs;
    ASSERT_TRUE(packs.isValid());
    const auto& kinds = galvtest::ContentKinds();
    std::vector<std::array<TPacked, 2>> packed(kinds.size());
    std::vector<std::unique_ptr<TRun>> runs;
    for (size_t k = 0; k < kinds.size(); ++k) {
        for (size_t s = 0; s < 2; ++s) {
            TPacked& p = packed[k][s];
            p.size = s == 0 ? kSmall : kLarge;
            const std::string x = galvtest::OneKindExchange(kinds[k], p.size);
            const QString pmx = packs.filePath(QStringLiteral("kind%1-%2.pmx").arg(k).arg(s));
            p.pmc = packs.filePath(QStringLiteral("kind%1-%2.pmc").arg(k).arg(s));
            galv::VexaServices.SaveStringToFile(pmx, x);
            ASSERT_TRUE(galv::exchange::PackFile(pmx, p.pmc)) << kinds[k].name;
            QFile::remove(pmx);
            p.member = x.size();
            const int format = kinds[k].format;
            const bool questioned = format == galvtest::kKindReplacedSurname || format == galvtest::kKindType ||
                                    format == galvtest::kKindRemedyName;
            for (int times : {1, 2})
                for (bool asked : {false, true})
                    if ((times == 1 || (kinds[k].threeBytes && s == 0)) && (!asked || questioned)) {
                        auto run = std::make_unique<TRun>();
                        run->kind = &kinds[k];
                        run->packed = &p;
                        run->roomTimes = times;
                        run->asked = asked;
                        runs.push_back(std::move(run));
                    }
        }
    }
    // The children run a few at a time; each run's folder goes once its figures are taken.
    struct TFigures {
        long long peak[2] = {-1, -1};
        bool ok[2] = {false, false}, refused[2] = {false, false};
    };
    std::map<std::tuple<const galvtest::TContentKind*, int, bool>, TFigures> figures;
    for (size_t first = 0; first < runs.size(); first += kSideBySide) {
        const size_t end = std::min(runs.size(), first + kSideBySide);
        for (size_t i = first; i < end; ++i) ASSERT_TRUE(runs[i]->Start(self)) << runs[i]->kind->name;
        for (size_t i = first; i < end; ++i) {
            TRun& r = *runs[i];
            r.Finish();
            SCOPED_TRACE(r.kind->name + " at " + std::to_string(r.packed->member >> 20) + " MB, room times " +
                         std::to_string(r.roomTimes) + (r.asked ? ", asked" : ""));
            ASSERT_TRUE(r.told) << "the child told nothing";
            ASSERT_GE(r.peak, 0);
            const int s = r.packed == &packed[static_cast<size_t>(r.kind - kinds.data())][0] ? 0 : 1;
            TFigures& f = figures[{r.kind, r.roomTimes, r.asked}];
            // A question shows a few lines: a text of megabytes would be laid out whole.
            EXPECT_LE(r.longestQuestion, 1000);
            f.peak[s] = r.peak;
            f.ok[s] = r.ok;
            f.refused[s] = r.refused;
            const qint64 written = r.Written() - r.before;
            if (r.ok) {
                // The check asks for at least the room the import's writes took: the patient file's
                // growth and the copies in FILES (a replaced person's row of the same size is written
                // over in place). Nothing is written twice, so no page is left free.
                EXPECT_LE(static_cast<uint64_t>(std::max<qint64>(written, 0)), r.Disk())
                    << "wrote " << written / double(r.packed->member) << " times the member";
                if (r.kind->format != galvtest::kKindReplacedSurname && r.roomTimes == 1) {
                    EXPECT_GT(written, qint64(r.packed->member));
                    EXPECT_FALSE((TUnpackRoom{uint64_t(1) << 50, {static_cast<uint64_t>(written) - 1}}.Fits(r.packed->member)))
                        << "wrote " << written / double(r.packed->member) << " times the member";
                }
                EXPECT_EQ(r.FreePages(), 0);
                // The person of the file's name replaced, the questions asked.
                if (r.kind->format == galvtest::kKindReplacedSurname) {
                    EXPECT_EQ(rowsOf(r.Db()).at(0), 1);
                }
                if (r.asked) {
                    EXPECT_GT(r.longestQuestion, 0);
                }
            } else {
                // Refused as a file that cannot be imported, and nothing of it stays: the person
                // (a replaced one as she was), no diagnosis, type or remedy of the file, no copy.
                EXPECT_TRUE(r.refused) << "the import failed otherwise";
                EXPECT_TRUE(r.kind->threeBytes) << "refused";
                EXPECT_LE(static_cast<uint64_t>(r.peak), r.Memory());
                QTemporaryDir other;
                const QString db = other.filePath("patdata.db3");
                ASSERT_TRUE(galv::TPatData::CreateEmptyDatabase(db));
                {
                    galv::TPatData store;
                    store.Open(db);
                    galvtest::PrepareForKind(*r.kind, r.packed->size, store);
                }
                EXPECT_EQ(rowsOf(r.Db()), rowsOf(db));
                EXPECT_FALSE(QDir(r.dir->filePath("FILES")).exists() &&
                             !QDir(r.dir->filePath("FILES")).isEmpty(QDir::Files | QDir::NoDotAndDotDot));
            }
            r.dir.reset();
        }
    }
    // Per kind and room: the slope between the two sizes against the room's factor; a binary object's
    // slope is what documents are held to (their plain text is read without a model of their
    // paragraphs, after the document's own statement).
    double binary = 0;
    for (const galvtest::TContentKind& kind : kinds) {
        for (int times : {1, 2})
        for (bool asked : {false, true}) {
            const auto at = figures.find({&kind, times, asked});
            if (at == figures.end()) continue;
            const TFigures& f = at->second;
            const std::string name = kind.name + (asked ? ", asked" : "");
            SCOPED_TRACE(name + ", room times " + std::to_string(times));
            const size_t k = static_cast<size_t>(&kind - kinds.data());
            if (times == 2) {
                // Twice the least room: every text is imported, within that room.
                const double x = static_cast<double>(f.peak[0]) / static_cast<double>(packed[k][0].member);
                EXPECT_TRUE(f.ok[0]) << "not imported with twice the least room";
                EXPECT_LE(x, static_cast<double>(2 * kImportMemoryFactor)) << "peak " << x << " times the member";
                std::printf("%-47s room x2: %6.2f x the member, start included\n", name.c_str(), x);
                continue;
            }
            const double slope = static_cast<double>(f.peak[1] - f.peak[0]) /
                                 static_cast<double>(packed[k][1].member - packed[k][0].member);
            if (!kind.threeBytes) {
                EXPECT_TRUE(f.ok[0] && f.ok[1]) << "not imported with the least room";
            }
            if (!(f.ok[0] && f.ok[1])) {
                std::printf("%-47s room x1: refused\n", name.c_str());
                continue;
            }
            EXPECT_LE(slope, static_cast<double>(times * kImportMemoryFactor)) << "peak " << slope << " times the member";
            if (kind.format == 7) binary = slope;
            if (kind.format == 0 || kind.format == 5 || kind.format == galvtest::kKindNotes) {
                EXPECT_LE(slope, binary * 1.05) << "peak " << slope << " times the member, a binary object's " << binary;
            }
            std::printf("%-47s room x1: %6.2f x the member (%lld / %lld bytes above the start)\n", name.c_str(),
                        slope, f.peak[0], f.peak[1]);
        }
    }
}
