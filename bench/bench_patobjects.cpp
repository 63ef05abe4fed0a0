// Patient objects at their real size, each beside its yardstick in the same run:
// - the import of a packed exchange file holding one stored 100 MB object, against one prebuilt INSERT
//   of the same object through the store's engine (time; and the peak resident memory above the
//   process's start, each measured in a process of its own since the peak is a process-lifetime one);
// - the peak of importing a member of about 100 MB of each kind of content the import stores (a
//   binary object, a text object, the diagnosis's own text, an RTF object, a treatment's notes, a
//   text field of each byte class) per byte of the member: the factor the room check of a packed file
//   must cover; and of the window's import, which asks about the person, the type and the remedy;
// - saving a diagnosis that attaches a new 30 MB object stored in the database, against one prebuilt
//   statement of it;
// - the import of 4,000 copied objects sharing one file name, against 4,000 distinct names;
// - a small packed file whose member states 1 GB or 4.29 GB: refused before anything is unpacked.
#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <cstring>
#include <functional>
#include <iostream>
#include <map>
#include <string>

#include "../tests/patients/exchange_bytes.h"
#include "../tests/peak_memory.h"
#include "ground/messages/prompt.h"
#include "patients/core/exchange.h"
#include "patients/core/exchange_archive.h"
#include "patients/core/patdata.h"
#include "storage/services/services.h"

namespace {

using namespace galv;

constexpr size_t kLarge = 100u << 20;
constexpr size_t kSave = 30u << 20;
constexpr int kManyObjects = 4000;

// Content that packs to almost nothing (zero bytes), so that the exchange file is a few kilobytes and
// the archiver's share of the import is the least it can be. Content that does not pack (a real scan)
// spends most of its import in the archiver's decoding instead.
std::string content(size_t size) { return std::string(size, '\0'); }

struct Files {
    QTemporaryDir dir;
    TScriptedPrompt quiet;
    TPromptScope scope{&quiet};
    QString empty, largePmc, sameNames, distinctNames, saveObject;
    std::string largeInsert, saveInsert;  // the prebuilt statements
    bool ok = false;
    Files() {
        empty = dir.filePath("empty.db3");
        if (!TPatData::CreateEmptyDatabase(empty)) return;
        const std::string large = content(kLarge);
        const QString pmx = dir.filePath("large.pmx");
        VexaServices.SaveStringToFile(pmx, galvtest::OnePersonExchange("Veľká", {{7, 0, large, "", "", ""}}));
        largePmc = dir.filePath("large.pmc");
        if (!exchange::PackFile(pmx, largePmc)) return;
        QFile::remove(pmx);
        largeInsert = "INSERT INTO STATERESOURCES VALUES (0, 7, 0, " + TVexaServices::StringToBlobLiteral(large) + ", '', '')";
        const std::string save = content(kSave);
        saveObject = dir.filePath("scan.jpg");
        VexaServices.SaveStringToFile(saveObject, save);
        saveInsert = "INSERT INTO STATERESOURCES VALUES (1, 7, 0, " + TVexaServices::StringToBlobLiteral(save) + ", '', '')";
        std::vector<galvtest::TExchangeObject> same, distinct;
        for (int i = 0; i < kManyObjects; ++i) {
            same.push_back({1, 1, "obsah " + std::to_string(i), "", "", "a.txt"});
            distinct.push_back({1, 1, "obsah " + std::to_string(i), "", "", "a" + std::to_string(i) + ".txt"});
        }
        sameNames = dir.filePath("same.pms");
        distinctNames = dir.filePath("distinct.pms");
        VexaServices.SaveStringToFile(sameNames, galvtest::OnePersonExchange("Veľká", same));
        VexaServices.SaveStringToFile(distinctNames, galvtest::OnePersonExchange("Veľká", distinct));
        ok = true;
    }
    // A fresh empty patient file in a fresh program folder.
    QString Fresh(const QString& name) const {
        const QString folder = dir.filePath(name);
        QDir(folder).removeRecursively();
        QDir().mkpath(folder);
        QFile::copy(empty, folder + "/patdata.db3");
        return folder;
    }
};

Files& files() {
    static Files f;
    return f;
}

bool ready(benchmark::State& state) {
    if (files().ok) return true;
    state.SkipWithError("the benchmark's files could not be made");
    return false;
}

bool importInto(const QString& folder, const QString& file,
                TPatExchange::TDuplicate duplicates = TPatExchange::TDuplicate::Add) {
    TPatData store;
    store.SetAppFolder(folder);
    store.Open(folder + "/patdata.db3");
    return TPatExchange(store).ImportPatients(file, duplicates, true).Ok;
}

void prebuiltInsert(const QString& folder, const std::string& sql) {
    TDISQLite3Database db((folder + "/patdata.db3").toStdString());
    db.Password = TPatData::GetDatabasePassword();
    db.Open();
    db.Execute("BEGIN");
    db.Execute(sql);
    db.Execute("COMMIT");
}

// --- time ---

void BM_PatObjects_Import100MB(benchmark::State& state) {
    if (!ready(state)) return;
    for (auto _ : state) {
        state.PauseTiming();
        const QString folder = files().Fresh("import100");
        state.ResumeTiming();
        if (!importInto(folder, files().largePmc)) state.SkipWithError("import failed");
    }
    state.counters["pmc_kB"] = static_cast<double>(QFileInfo(files().largePmc).size()) / 1024.0;
}
BENCHMARK(BM_PatObjects_Import100MB)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_PatObjects_PrebuiltInsert100MB(benchmark::State& state) {
    if (!ready(state)) return;
    for (auto _ : state) {
        state.PauseTiming();
        const QString folder = files().Fresh("prebuilt100");
        state.ResumeTiming();
        prebuiltInsert(folder, files().largeInsert);
    }
}
BENCHMARK(BM_PatObjects_PrebuiltInsert100MB)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_PatObjects_SaveDiagnosis30MB(benchmark::State& state) {
    if (!ready(state)) return;
    TStateRec st;
    st.Date = QDateTime(QDate(2025, 6, 1), QTime(10, 0));
    st.Type = QStringLiteral("kontrola");
    const TRichText text = TRichText::FromRtf("{\\rtf1\\ansi Sn\\'edmka\\par}");
    for (auto _ : state) {
        state.PauseTiming();
        const QString folder = files().Fresh("save30");
        TPatData store;
        store.SetAppFolder(folder);
        store.Open(folder + "/patdata.db3");
        std::vector<TObjectNodeRec> nodes(1);
        nodes[0].FileName = files().saveObject;
        nodes[0].FormatId = 7;
        TPersonRec person;
        person.Surname = QStringLiteral("Veľká");
        const int persId = store.InsertPerson(person);
        state.ResumeTiming();
        store.InsertState(persId, st, text, nodes);
    }
}
BENCHMARK(BM_PatObjects_SaveDiagnosis30MB)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

void BM_PatObjects_PrebuiltInsert30MB(benchmark::State& state) {
    if (!ready(state)) return;
    for (auto _ : state) {
        state.PauseTiming();
        const QString folder = files().Fresh("prebuilt30");
        state.ResumeTiming();
        prebuiltInsert(folder, files().saveInsert);
    }
}
BENCHMARK(BM_PatObjects_PrebuiltInsert30MB)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

// 4,000 copied objects: 0 every one named "a.txt", 1 each its own name.
void BM_PatObjects_ImportCopies(benchmark::State& state) {
    if (!ready(state)) return;
    const bool distinct = state.range(0) != 0;
    for (auto _ : state) {
        state.PauseTiming();
        const QString folder = files().Fresh("copies");
        state.ResumeTiming();
        if (!importInto(folder, distinct ? files().distinctNames : files().sameNames)) state.SkipWithError("import failed");
        state.PauseTiming();
        if (QDir(folder + "/FILES").entryList(QDir::Files).size() != kManyObjects) state.SkipWithError("copies missing");
        state.ResumeTiming();
    }
    state.SetLabel(distinct ? "distinct names" : "one name");
}
BENCHMARK(BM_PatObjects_ImportCopies)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

// A small packed file stating a member of 1 GB or of 4.29 GB (every block present): refused as
// damaged on a machine that cannot hold what its import needs (4.29 GB takes 60 GB at the import's
// factor), or else unpacked and found damaged.
void BM_PatObjects_ImportStatedSize(benchmark::State& state) {
    if (!ready(state)) return;
    const auto blocks = static_cast<uint32_t>(state.range(0) == 1 ? 2621 : 10485);
    const QString file = files().dir.filePath("stated.pmc");
    VexaServices.SaveStringToFile(file, galvtest::ZeroBlocksArchive(files().dir.path(), blocks));
    for (auto _ : state) {
        state.PauseTiming();
        const QString folder = files().Fresh("stated");
        state.ResumeTiming();
        if (importInto(folder, file)) state.SkipWithError("imported");
    }
    state.counters["file_kB"] = static_cast<double>(QFileInfo(file).size()) / 1024.0;
    state.counters["stated_GB"] = static_cast<double>(uint64_t(blocks) * 409600) / 1e9;
}
BENCHMARK(BM_PatObjects_ImportStatedSize)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// --- peak resident memory, each in a process of its own ---

// The packed file of one kind of content (galvtest::ContentKinds) and the size of its member, made
// on first use.
struct TKindFile {
    QString pmc;
    size_t member = 0;
};
const TKindFile& kindFile(size_t kind) {
    static std::map<size_t, TKindFile> made;
    auto [at, added] = made.try_emplace(kind);
    if (!added) return at->second;
    const std::string x = galvtest::OneKindExchange(galvtest::ContentKinds().at(kind), kLarge);
    const QString pmx = files().dir.filePath(QStringLiteral("kind%1.pmx").arg(kind));
    VexaServices.SaveStringToFile(pmx, x);
    const QString pmc = files().dir.filePath(QStringLiteral("kind%1.pmc").arg(kind));
    if (exchange::PackFile(pmx, pmc)) {
        at->second.pmc = pmc;
        at->second.member = x.size();
    }
    QFile::remove(pmx);
    return at->second;
}

// The child: one import (replacing a person of the file's name), the same import as the window runs
// it (asking about the person, the type and the remedy, each answered with the first choice), or one
// prebuilt statement, printing the peak above its start in bytes.
int runChild(const std::string& what, const QString& folder, const QString& file) {
    TScriptedPrompt quiet;
    TPromptScope scope(&quiet);
    for (int i = 0; i < 3; ++i) quiet.AnswerChoice(0);
    std::string sql;
    if (what == "prebuilt")
        sql = "INSERT INTO STATERESOURCES VALUES (0, 7, 0, " + TVexaServices::StringToBlobLiteral(content(kLarge)) + ", '', '')";
    const long long bytes = galvtest::PeakAbove([&] {
        if (what == "import") return importInto(folder, file, TPatExchange::TDuplicate::Replace);
        if (what == "asked") {
            TPatData store;
            store.SetAppFolder(folder);
            store.Open(folder + "/patdata.db3");
            return TPatExchange(store).ImportPatients(file).Ok;
        }
        prebuiltInsert(folder, sql);
        return true;
    });
    if (bytes < 0) return 2;
    std::cout << bytes << std::endl;
    return 0;
}

// The peak of a child's work in bytes, an import replacing a person of the file's name; -1 when it
// failed. prepare readies the patient file.
double childPeak(const char* what, const QString& file, const std::function<void(TPatData&)>& prepare = {}) {
    const QString folder = files().Fresh(QStringLiteral("peak-") + what);
    if (prepare) {
        TPatData store;
        store.Open(folder + "/patdata.db3");
        prepare(store);
    }
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget(),
            {QStringLiteral("--peak-child"), QLatin1String(what), folder, file});
    if (!p.waitForFinished(1800000) || p.exitCode() != 0) return -1;
    return QString::fromLatin1(p.readAllStandardOutput()).trimmed().toDouble();
}

void peak(benchmark::State& state, const char* what) {
    if (!ready(state)) return;
    double bytes = 0;
    for (auto _ : state) {
        bytes = childPeak(what, files().largePmc);
        if (bytes < 0) {
            state.SkipWithError("the measuring process failed");
            return;
        }
    }
    state.counters["peak_MB"] = bytes / (1 << 20);
    state.counters["x_object"] = bytes / static_cast<double>(kLarge);
}
void BM_PatObjects_PrebuiltInsert100MBPeak(benchmark::State& state) { peak(state, "prebuilt"); }
BENCHMARK(BM_PatObjects_PrebuiltInsert100MBPeak)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// One kind's import: its peak per byte of the member, the figure kImportMemoryFactor must cover.
void importPeak(benchmark::State& state, const char* what) {
    if (!ready(state)) return;
    const auto kind = static_cast<size_t>(state.range(0));
    const TKindFile& f = kindFile(kind);
    if (f.member == 0) {
        state.SkipWithError("the packed file could not be made");
        return;
    }
    double bytes = 0;
    for (auto _ : state) {
        bytes = childPeak(what, f.pmc, [&](TPatData& store) {
            galvtest::PrepareForKind(galvtest::ContentKinds()[kind], kLarge, store);
        });
        if (bytes < 0) {
            state.SkipWithError("the measuring process failed");
            return;
        }
    }
    state.SetLabel(galvtest::ContentKinds()[kind].name);
    state.counters["member_MB"] = static_cast<double>(f.member) / (1 << 20);
    state.counters["peak_MB"] = bytes / (1 << 20);
    state.counters["x_member"] = bytes / static_cast<double>(f.member);
    state.counters["factor"] = static_cast<double>(exchange::kImportMemoryFactor);
}
void BM_PatObjects_ImportPeak(benchmark::State& state) { importPeak(state, "import"); }
BENCHMARK(BM_PatObjects_ImportPeak)
    ->DenseRange(0, static_cast<int>(galvtest::ContentKinds().size()) - 1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();

// The window's import of the kinds whose text a question shows: a person of the file's name, a type
// and a remedy the patient file lacks.
void BM_PatObjects_ImportPeakAsked(benchmark::State& state) { importPeak(state, "asked"); }
void askedKinds(benchmark::internal::Benchmark* b) {
    for (size_t i = 0; i < galvtest::ContentKinds().size(); ++i) {
        const int format = galvtest::ContentKinds()[i].format;
        if (format == galvtest::kKindReplacedSurname || format == galvtest::kKindType ||
            format == galvtest::kKindRemedyName)
            b->Arg(static_cast<int64_t>(i));
    }
}
BENCHMARK(BM_PatObjects_ImportPeakAsked)->Apply(askedKinds)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    if (argc == 5 && std::strcmp(argv[1], "--peak-child") == 0)
        return runChild(argv[2], QString::fromLocal8Bit(argv[3]), QString::fromLocal8Bit(argv[4]));
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
