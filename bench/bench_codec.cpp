// The page codec against plain SQLite, side by side in one run: the same read-heavy and write-heavy
// workloads on a plain database (stock engine, default VFS) and on an encrypted one of the same size,
// both with a small page cache so that pages keep coming from the file. Each iteration runs one batch
// on each database in turn, so both see the same machine; the counters give operations per second
// and the ratio encrypted/plain. The file cipher's throughput follows.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QFile>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "storage/crypto/filecipher.h"
#include "storage/db/sqlitedb.h"

namespace {

constexpr int kRows = 300000;        // ~200 bytes a row: a file of about 70 MB
constexpr int kCachePages = 200;     // 800 KiB of page cache
constexpr int kReadBatch = 2000;     // point lookups per batch
constexpr int kWriteBatch = 200;     // row changes per transaction

using Clock = std::chrono::steady_clock;

void check(sqlite3* db, int rc) {
    if (rc != SQLITE_OK && rc != SQLITE_ROW && rc != SQLITE_DONE) throw std::runtime_error(sqlite3_errmsg(db));
}
void exec(sqlite3* db, const char* sql) { check(db, sqlite3_exec(db, sql, nullptr, nullptr, nullptr)); }

const std::string kFill =
    "CREATE TABLE t (id INTEGER PRIMARY KEY, k INTEGER, payload BLOB);"
    "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < " + std::to_string(kRows) + ") "
    "INSERT INTO t SELECT x, abs(random()) % 1000000, randomblob(180) FROM c;"
    "CREATE INDEX t_k ON t(k);";

struct Databases {
    QTemporaryDir dir;
    sqlite3* plain = nullptr;
    galv::TDISQLite3Database encrypted;
    double plainMB = 0, encMB = 0;

    Databases() {
        if (!dir.isValid()) throw std::runtime_error("no temporary folder");
        const std::string plainPath = dir.filePath("plain.db").toStdString();
        check(nullptr, sqlite3_open_v2(plainPath.c_str(), &plain, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr));
        exec(plain, "BEGIN");
        exec(plain, kFill.c_str());
        exec(plain, "COMMIT");

        encrypted.DatabaseName = dir.filePath("encrypted.db").toStdString();
        encrypted.Password = "benchmark password";
        encrypted.CreateDatabase();
        encrypted.Execute("BEGIN");
        encrypted.Execute(kFill);
        encrypted.Execute("COMMIT");

        const std::string cache = "PRAGMA cache_size=" + std::to_string(kCachePages);
        exec(plain, cache.c_str());
        encrypted.Execute(cache);
        plainMB = double(QFile(QString::fromStdString(plainPath)).size()) / 1e6;
        encMB = double(QFile(QString::fromStdString(encrypted.DatabaseName)).size()) / 1e6;
        std::fprintf(stderr, "databases: plain %.1f MB, encrypted %.1f MB, page cache %d pages\n", plainMB, encMB,
                     kCachePages);
    }
    ~Databases() { sqlite3_close(plain); }
};

Databases& dbs() {
    static Databases d;
    return d;
}

struct Stmt {
    sqlite3_stmt* s = nullptr;
    Stmt(sqlite3* db, const char* sql) { check(db, sqlite3_prepare_v2(db, sql, -1, &s, nullptr)); }
    ~Stmt() { sqlite3_finalize(s); }
};

// Random lookups by key through the index, reading the row behind it, and a short range by rowid.
double readBatch(sqlite3* db, std::mt19937& rng) {
    Stmt byKey(db, "SELECT payload FROM t WHERE k = ?");
    Stmt range(db, "SELECT sum(length(payload)) FROM t WHERE id BETWEEN ? AND ? + 20");
    std::uniform_int_distribution<int> key(0, 999999), id(1, kRows - 20);
    const auto t0 = Clock::now();
    int64_t bytes = 0;
    for (int i = 0; i < kReadBatch; ++i) {
        sqlite3_stmt* s = (i % 10 == 9) ? range.s : byKey.s;
        sqlite3_reset(s);
        if (s == range.s) {
            const int from = id(rng);
            sqlite3_bind_int(s, 1, from);
            sqlite3_bind_int(s, 2, from);
        } else {
            sqlite3_bind_int(s, 1, key(rng));
        }
        int rc;
        while ((rc = sqlite3_step(s)) == SQLITE_ROW) bytes += sqlite3_column_bytes(s, 0);
        check(db, rc);
    }
    benchmark::DoNotOptimize(bytes);
    return std::chrono::duration<double>(Clock::now() - t0).count();
}

// One transaction of random updates (payload and indexed key) and a few inserts and deletes.
double writeBatch(sqlite3* db, std::mt19937& rng) {
    Stmt update(db, "UPDATE t SET payload = randomblob(180), k = ? WHERE id = ?");
    Stmt insert(db, "INSERT INTO t (k, payload) VALUES (?, randomblob(180))");
    Stmt remove(db, "DELETE FROM t WHERE id = (SELECT max(id) FROM t)");
    std::uniform_int_distribution<int> key(0, 999999), id(1, kRows);
    const auto t0 = Clock::now();
    exec(db, "BEGIN");
    for (int i = 0; i < kWriteBatch; ++i) {
        sqlite3_stmt* s = i % 10 == 8 ? insert.s : i % 10 == 9 ? remove.s : update.s;
        sqlite3_reset(s);
        if (s == update.s) {
            sqlite3_bind_int(s, 1, key(rng));
            sqlite3_bind_int(s, 2, id(rng));
        } else if (s == insert.s) {
            sqlite3_bind_int(s, 1, key(rng));
        }
        check(db, sqlite3_step(s));
    }
    exec(db, "COMMIT");
    return std::chrono::duration<double>(Clock::now() - t0).count();
}

template <double (*Batch)(sqlite3*, std::mt19937&)>
void sideBySide(benchmark::State& state, int opsPerBatch) {
    Databases& d = dbs();
    std::mt19937 rngPlain(42), rngEnc(42);  // the same operations on both
    double plainSec = 0, encSec = 0;
    int64_t batches = 0;
    for (auto _ : state) {
        plainSec += Batch(d.plain, rngPlain);
        encSec += Batch(d.encrypted.Handle(), rngEnc);
        ++batches;
    }
    const double ops = double(batches) * opsPerBatch;
    state.counters["plain_ops_s"] = ops / plainSec;
    state.counters["encrypted_ops_s"] = ops / encSec;
    state.counters["ratio_enc_plain"] = plainSec / encSec;
    state.counters["db_MB"] = std::min(d.plainMB, d.encMB);
}

void BM_Codec_ReadHeavy(benchmark::State& state) { sideBySide<readBatch>(state, kReadBatch); }
void BM_Codec_WriteHeavy(benchmark::State& state) { sideBySide<writeBatch>(state, kWriteBatch); }

BENCHMARK(BM_Codec_ReadHeavy)->Unit(benchmark::kMillisecond)->MinTime(8.0)->UseRealTime();
BENCHMARK(BM_Codec_WriteHeavy)->Unit(benchmark::kMillisecond)->MinTime(8.0)->UseRealTime();

// The file cipher over a 32 MB file: decryption as it is, encryption with a fresh input every time
// (it deletes its input).
constexpr qint64 kFileBytes = 32 << 20;

QString makeFile(const QTemporaryDir& dir, const char* name) {
    const QString p = dir.filePath(name);
    QFile f(p);
    if (!f.open(QIODevice::WriteOnly)) throw std::runtime_error("cannot write a benchmark file");
    std::mt19937 rng(1);
    QByteArray chunk(1 << 20, '\0');
    for (qint64 done = 0; done < kFileBytes; done += chunk.size()) {
        for (auto& c : chunk) c = static_cast<char>(rng());
        f.write(chunk);
    }
    return p;
}

void BM_FileCipher_Encrypt(benchmark::State& state) {
    QTemporaryDir dir;
    galv::TCrypter crypter;
    for (auto _ : state) {
        state.PauseTiming();
        const QString in = makeFile(dir, "plain");
        state.ResumeTiming();
        crypter.EncryptFile(in, dir.filePath("enc"), "file password");
    }
    state.SetBytesProcessed(state.iterations() * kFileBytes);
}

void BM_FileCipher_Decrypt(benchmark::State& state) {
    QTemporaryDir dir;
    galv::TCrypter crypter;
    const QString in = makeFile(dir, "cipher");
    for (auto _ : state) crypter.DecryptFile(in, dir.filePath("plain"), "file password");
    state.SetBytesProcessed(state.iterations() * kFileBytes);
}

BENCHMARK(BM_FileCipher_Encrypt)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(BM_FileCipher_Decrypt)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
