// Patient exchange files and the patient search on the store's synthetic file (galvtool patients
// make-bench: 2,000 persons with 5 diagnoses of 3 objects and 2 treatments each): the export of every
// person plain, packed and enciphered (beside the archiver packing the same file), the import of 200
// persons into an empty encrypted file and into an empty plain one, and the search without and with
// object contents.
#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "ground/messages/prompt.h"
#include "bench_data.h"
#include "../tests/patients/exchange_bytes.h"
#include "patients/core/exchange.h"
#include "patients/core/exchange_archive.h"
#include "patients/core/patsearch.h"
#include "storage/services/services.h"

namespace {

constexpr int kImportPersons = 200;

struct Files {
    QTemporaryDir dir;
    galv::TScriptedPrompt quiet;
    galv::TPromptScope scope{&quiet};
    galv::TPatData data;
    QString db, emptyEncrypted, emptyPlain, plainExport, importFile;
    std::vector<int> all;  // every person, in the export tree's order
    bool ok = false;
    Files() {
        db = dir.filePath("patbench.db3");
        if (!galvbench::RunTool({"patients", "make-bench", db})) return;
        data.SetAppFolder(dir.path());
        data.Open(db);
        emptyEncrypted = dir.filePath("empty.db3");
        emptyPlain = dir.filePath("empty-plain.db3");
        if (!galv::TPatData::CreateEmptyDatabase(emptyEncrypted)) return;
        // The same schema in a plain SQLite file.
        galv::TDISQLite3Database enc(emptyEncrypted.toStdString());
        enc.Password = galv::TPatData::GetDatabasePassword();
        enc.Open();
        enc.Execute("ATTACH '" + emptyPlain.toStdString() + "' AS p KEY ''");
        std::vector<std::string> tables;
        enc.Execute("SELECT sql FROM sqlite_master WHERE type = 'table' ORDER BY rowid",
                    [&](const std::vector<std::string>& row) { tables.push_back(row[0]); });
        for (const std::string& sql : tables) enc.Execute("CREATE TABLE p." + sql.substr(std::string("CREATE TABLE ").size()));
        enc.Execute("DETACH p");
        galv::TPatExchange ex(data);
        std::vector<int> some;
        for (const galv::TExportNodeRec& n : ex.FillExportTree(-1)) {
            all.push_back(n.PersId);
            if (static_cast<int>(some.size()) < kImportPersons) some.push_back(n.PersId);
        }
        plainExport = ex.ExportPatients(all, true, false, {}, dir.filePath("all.pms"));
        importFile = ex.ExportPatients(some, true, false, {}, dir.filePath("some.pms"));
        ok = !plainExport.isEmpty() && !importFile.isEmpty();
    }
};

Files& files() {
    static Files f;
    return f;
}

bool ready(benchmark::State& state) {
    if (files().ok) return true;
    state.SkipWithError("the benchmark's patient file could not be made");
    return false;
}

// The exchange file of every person with objects: 0 plain, 1 packed, 2 enciphered.
void BM_Exchange_Export(benchmark::State& state) {
    if (!ready(state)) return;
    const std::vector<int>& ids = files().all;
    const bool compress = state.range(0) == 1;
    const QString password = state.range(0) == 2 ? QStringLiteral("heslo") : QString();
    for (auto _ : state) {
        const QString out = galv::TPatExchange(files().data).ExportPatients(ids, true, compress, password,
                                                                          files().dir.filePath("bench.pms"));
        if (out.isEmpty()) state.SkipWithError("export failed");
    }
    state.SetBytesProcessed(state.iterations() * QFileInfo(files().plainExport).size());
    static const char* const labels[] = {"plain", "packed", "enciphered"};
    state.SetLabel(labels[state.range(0)]);
}
BENCHMARK(BM_Exchange_Export)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->Iterations(2);

// The archiver alone on the same plain file.
void BM_Exchange_ArchiverPack(benchmark::State& state) {
    if (!ready(state)) return;
    const QString archive = files().dir.filePath("pack.pmc");
    for (auto _ : state) {
        QFile::remove(archive);
        if (!galv::exchange::PackFile(files().plainExport, archive)) state.SkipWithError("pack failed");
    }
    state.SetBytesProcessed(state.iterations() * QFileInfo(files().plainExport).size());
}
BENCHMARK(BM_Exchange_ArchiverPack)->Unit(benchmark::kMillisecond)->Iterations(2);

// 200 persons into an empty file: 1 encrypted, 0 plain SQLite. One transaction per person.
void BM_Exchange_Import(benchmark::State& state) {
    if (!ready(state)) return;
    const bool enc = state.range(0) != 0;
    const QString target = files().dir.filePath("import.db3");
    for (auto _ : state) {
        state.PauseTiming();
        QFile::remove(target);
        QFile::copy(enc ? files().emptyEncrypted : files().emptyPlain, target);
        galv::TPatData store;
        store.SetAppFolder(files().dir.path());
        store.Open(target, enc ? galv::TPatData::GetDatabasePassword() : std::string());
        galv::TPatExchange ex(store);
        state.ResumeTiming();
        if (!ex.ImportPatients(files().importFile, galv::TPatExchange::TDuplicate::Add, true).Ok)
            state.SkipWithError("import failed");
    }
    state.SetBytesProcessed(state.iterations() * QFileInfo(files().importFile).size());
    state.SetLabel(enc ? "encrypted" : "plain");
}
BENCHMARK(BM_Exchange_Import)->DenseRange(0, 1)->Unit(benchmark::kMillisecond)->Iterations(2);

// One person whose copied object names its file with 5,000,000 characters, imported into an empty
// file: the name is cut to its 200 bytes once, not a character at a time.
void BM_Exchange_ImportLongObjectName(benchmark::State& state) {
    QTemporaryDir dir;
    const std::string file =
        galvtest::OnePersonExchange("Dlhy", {{1, 1, "obsah", "", "", std::string(5'000'000, 'n') + ".txt"}});
    const QString input = dir.filePath("long.pms");
    galv::VexaServices.SaveStringToFile(input, file);
    const QString empty = dir.filePath("empty.db3");
    if (!galv::TPatData::CreateEmptyDatabase(empty)) return state.SkipWithError("no patient file");
    galv::TScriptedPrompt quiet;
    galv::TPromptScope scope(&quiet);
    for (auto _ : state) {
        state.PauseTiming();
        const QString target = dir.filePath("import.db3");
        QFile::remove(target);
        QDir(dir.filePath("FILES")).removeRecursively();
        QFile::copy(empty, target);
        galv::TPatData store;
        store.SetAppFolder(dir.path());
        store.Open(target);
        galv::TPatExchange ex(store);
        state.ResumeTiming();
        if (!ex.ImportPatients(input, galv::TPatExchange::TDuplicate::Add, true).Ok) state.SkipWithError("import failed");
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(file.size()));
}
BENCHMARK(BM_Exchange_ImportLongObjectName)->Unit(benchmark::kMillisecond)->Iterations(3);

// The dialog's search over every record: 0 without, 1 with object contents.
void BM_Exchange_Search(benchmark::State& state) {
    if (!ready(state)) return;
    galv::TSearchOptions o;
    o.DiagnosisItems[4] = state.range(0) != 0;
    galv::TPatSearch search(files().data);
    for (auto _ : state) benchmark::DoNotOptimize(search.Run(QStringLiteral("bolesť"), o));
    state.SetLabel(state.range(0) ? "with contents" : "without contents");
}
BENCHMARK(BM_Exchange_Search)->DenseRange(0, 1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
