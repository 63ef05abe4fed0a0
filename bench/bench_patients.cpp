// The patient store on a synthetic file (galvtool patients make-bench: 2,000 persons with 5
// diagnoses of 3 objects and 2 treatments each), the encrypted file beside a plain copy of it in one
// run: opening, the person grid, one person's diagnoses and history, saving a diagnosis with three
// 100 KB objects, deleting a person; and reading 100 KB of RTF.
#include <benchmark/benchmark.h>

#include <QFile>
#include <QTemporaryDir>

#include <iostream>
#include <memory>
#include <random>

#include "bench_data.h"
#include "patients/core/patdata.h"
#include "patients/core/rtf.h"
#include "storage/services/services.h"

namespace {

// Times TPatData on a generated encrypted file and on a plain copy with the same rows, and times
// ReadRtf on generated text. files makes both files once, store keeps one open TPatData for each,
// and the argument chooses between them, 0 for plain and 1 for encrypted. Benchmarks that use the
// files call ready first and stop if making them failed. Saving and deleting change the shared
// files for whatever runs later, so the order of registration at the end matters. Person ids are
// taken to run from 0 to kPersons - 1.
constexpr int kPersons = 2000;

// The encrypted file and its plain copy (same schema, same rows).
struct Files {
    QTemporaryDir dir;
    QString encrypted, plain;
    // Set only as the constructor's last step, so an early return leaves it false.
    bool ok = false;
    Files() {
        encrypted = dir.filePath("patbench.db3");
        plain = dir.filePath("plain.db3");
        if (!galvbench::RunTool({"patients", "make-bench", encrypted, "--persons", QString::number(kPersons)})) return;
        galv::TDISQLite3Database db(encrypted.toStdString());
        db.Password = galv::TPatData::GetDatabasePassword();
        db.Open();
        // Attaching lets one connection read main and write p, so rows are copied by INSERT ...
        // SELECT without passing through this program.
        db.Execute("ATTACH '" + plain.toStdString() + "' AS p KEY ''");
        std::vector<std::pair<std::string, std::string>> tables;
        // The list is gathered in full before the loop below creates anything, so no table is made
        // while this query is still reading the schema.
        db.Execute("SELECT name, sql FROM sqlite_master WHERE type = 'table' ORDER BY rowid",
                   [&](const std::vector<std::string>& row) { tables.push_back({row[0], row[1]}); });
        // One transaction for the whole copy; otherwise each statement would commit by itself.
        db.Execute("BEGIN");
        for (const auto& [name, sql] : tables) {
            // SQLite stores the statement starting with "CREATE TABLE ", so cutting that off
            // leaves the name first: "CREATE TABLE T(A)" becomes "CREATE TABLE p.T(A)". The same
            // definition gives the same column order, on which SELECT * relies.
            db.Execute("CREATE TABLE p." + sql.substr(std::string("CREATE TABLE ").size()));
            db.Execute("INSERT INTO p." + name + " SELECT * FROM main." + name);
        }
        db.Execute("COMMIT");
        // Neither DETACH nor VACUUM may run inside a transaction, so both come after the COMMIT.
        // With p detached, VACUUM rewrites the encrypted file; the copy was just written table by
        // table.
        db.Execute("DETACH p");
        // Both files compact, so that the comparison measures the page codec and not the layout that
        // the generator's interleaved inserts leave behind.
        db.Execute("VACUUM");
        ok = true;
    }
    QString Path(bool enc) const { return enc ? encrypted : plain; }
    static std::string Password(bool enc) { return enc ? galv::TPatData::GetDatabasePassword() : std::string(); }
};

Files& files() {
    static Files f;
    return f;
}

// An open store on one of the two files, kept for the whole run.
galv::TPatData& store(bool enc) {
    static std::unique_ptr<galv::TPatData> s[2];
    // The bool serves as the index: 0 plain, 1 encrypted. Each store is opened at its first use,
    // which falls before the caller's timed loop.
    if (!s[enc]) {
        s[enc] = std::make_unique<galv::TPatData>();
        s[enc]->SetAppFolder(files().dir.path());
        s[enc]->Open(files().Path(enc), Files::Password(enc));
    }
    return *s[enc];
}

// SkipWithError does not leave the benchmark function, so the caller must return when this gives
// false.
bool ready(benchmark::State& state) {
    if (files().ok) return true;
    state.SkipWithError("galvtool patients make-bench failed");
    return false;
}

void label(benchmark::State& state) { state.SetLabel(state.range(0) ? "encrypted" : "plain"); }

void BM_Patients_Open(benchmark::State& state) {
    if (!ready(state)) return;
    // A store of its own, so that the shared ones are not reopened. The same object is opened
    // again in each iteration.
    galv::TPatData data;
    for (auto _ : state) data.Open(files().Path(state.range(0)), Files::Password(state.range(0)));
    label(state);
}

void BM_Patients_PersonGrid(benchmark::State& state) {
    if (!ready(state)) return;
    galv::TPatData& data = store(state.range(0));
    for (auto _ : state) benchmark::DoNotOptimize(data.FillPersonGrid());
    label(state);
}

// Clicking a person: the person's fields, the diagnosis grid and the history tree.
void BM_Patients_PersonDiagnosesHistory(benchmark::State& state) {
    if (!ready(state)) return;
    galv::TPatData& data = store(state.range(0));
    // The fixed seed gives both files the same sequence of persons.
    std::mt19937 rng(5);
    for (auto _ : state) {
        const int id = static_cast<int>(rng() % kPersons);
        benchmark::DoNotOptimize(data.ShowPerson(id));
        benchmark::DoNotOptimize(data.FillStatesGrid(id));
        benchmark::DoNotOptimize(data.FillHistoryTree(id));
    }
    label(state);
}

void BM_Patients_SaveDiagnosis3x100KB(benchmark::State& state) {
    if (!ready(state)) return;
    galv::TPatData& data = store(state.range(0));
    std::mt19937 rng(9);
    std::vector<galv::TObjectNodeRec> objects(3);
    const int formats[] = {2, 7, 3};
    for (int i = 0; i < 3; ++i) {
        std::string bytes(100 * 1024, '\0');
        // Random bytes, written to files before the loop so that making them is not timed.
        for (char& c : bytes) c = static_cast<char>(rng());
        objects[i].FileName = files().dir.filePath(QStringLiteral("object%1.bin").arg(i));
        galv::VexaServices.SaveStringToFile(objects[i].FileName, bytes);
        objects[i].FormatId = formats[i];
    }
    galv::TStateRec st;
    st.Date = QDateTime(QDate(2025, 6, 1), QTime(10, 0));
    st.Type = QStringLiteral("kontrola");
    const galv::TRichText text = galv::TRichText::FromRtf("{\\rtf1\\ansi Kontrola po liečbe\\par}");
    for (auto _ : state) {
        // InsertState gets a new copy each time, so no change it makes to the nodes can reach the
        // next iteration.
        std::vector<galv::TObjectNodeRec> nodes = objects;
        data.InsertState(static_cast<int>(rng() % kPersons), st, text, nodes);
    }
    label(state);
}

void BM_Patients_DeletePerson(benchmark::State& state) {
    if (!ready(state)) return;
    galv::TPatData& data = store(state.range(0));
    // Counts down from the highest id, so each iteration deletes a person not yet deleted in this
    // call.
    int next = kPersons - 1;
    for (auto _ : state) {
        if (next < 0) {
            state.SkipWithError("out of persons");
            break;
        }
        data.DeletePerson(next--);
    }
    label(state);
}

void BM_Patients_ReadRtf100KB(benchmark::State& state) {
    galv::TRtfDocument doc;
    std::mt19937 rng(3);
    const QString words[] = {QStringLiteral("bolesť"), QStringLiteral("hlavy"), QStringLiteral("ráno"),
                             QStringLiteral("ťažkosti"), QStringLiteral("žalúdok"), QStringLiteral("úzkosť")};
    std::string rtf;
    while (rtf.size() < 100 * 1024) {
        galv::TRtfParagraph p;
        p.Bullet = rng() % 4 == 0;
        for (int r = 0; r < 4; ++r) {
            galv::TRtfRun run;
            run.Font = QStringLiteral("Arial");
            run.Bold = rng() % 2;
            for (int w = 0; w < 8; ++w) run.Text += words[rng() % 6] + QLatin1Char(' ');
            p.Runs.push_back(run);
        }
        doc.Paragraphs.push_back(p);
        // WriteRtf renders the whole document anew, so it is called only at every 50th paragraph.
        // The loop's size check sees a change only then, and the text ends somewhat above 100 KB.
        if (doc.Paragraphs.size() % 50 == 0) rtf = galv::WriteRtf(doc);
    }
    for (auto _ : state) benchmark::DoNotOptimize(galv::ReadRtf(rtf));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(rtf.size()));
}

BENCHMARK(BM_Patients_Open)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Patients_PersonGrid)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Patients_PersonDiagnosesHistory)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
// The fixed count makes both files grow alike, by 100 diagnoses with 300 objects.
BENCHMARK(BM_Patients_SaveDiagnosis3x100KB)->Arg(0)->Arg(1)->Iterations(100)->Unit(benchmark::kMillisecond)->UseRealTime();
// With a fixed count the library need not call the function again with more iterations, which
// would start once more at id 1999, already deleted. 200 also stays well below the 2000 persons.
BENCHMARK(BM_Patients_DeletePerson)->Arg(0)->Arg(1)->Iterations(200)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Patients_ReadRtf100KB)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
