// The encrypted database format, checked against a few lines of AES-CBC of the test's own, and the
// behaviour of keyed databases: wrong keys, rollback, VACUUM, ATTACH.
#include <gtest/gtest.h>
#include <nettle/aes.h>
#include <nettle/cbc.h>
#include <nettle/pbkdf2.h>
#include <sqlite3.h>

#include <QTemporaryDir>

#include <cstring>
#include <fstream>
#include <iterator>
#include <functional>
#include <string>
#include <vector>

#include "storage/db/codecvfs.h"
#include "storage/db/pagecodec.h"
#include "storage/db/sqlitedb.h"

using namespace galv;

namespace {

using Bytes = std::vector<uint8_t>;

// Reads the raw bytes on disk, past the codec. A file that cannot be opened gives an empty result,
// not an error.
Bytes readFile(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(f), {});
}
void writeFile(const std::string& path, const Bytes& b) {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}
bool contains(const Bytes& hay, const std::string& needle) {
    return std::search(hay.begin(), hay.end(), needle.begin(), needle.end()) != hay.end();
}
// The literal has 15 characters, so comparing 16 bytes also checks the terminating zero, which
// belongs to the SQLite header.
bool hasPlainHeader(const Bytes& b) { return b.size() >= 16 && std::memcmp(b.data(), "SQLite format 3", 16) == 0; }
bool exists(const std::string& path) { return std::ifstream(path).good(); }

// The format as it is defined, written out independently of the codec's code.
struct RefKey {
    // AES uses different round keys for each direction, so both schedules are prepared once and
    // kept.
    aes256_ctx enc, dec;
    explicit RefKey(const std::string& password) {
        static const uint8_t salt[16] = {0x3f, 0x9a, 0x0c, 0x5e, 0x72, 0xb1, 0xd8, 0x4e,
                                         0x6a, 0x07, 0xc3, 0x9e, 0x15, 0xf2, 0xb8, 0xd0};
        // All 60 bytes are derived, but the AES-256 schedules below read only the first 32.
        uint8_t dk[60];
        pbkdf2_hmac_sha256(password.size(), reinterpret_cast<const uint8_t*>(password.data()), 1024, 16, salt,
                           60, dk);
        aes256_set_encrypt_key(&enc, dk);
        aes256_set_decrypt_key(&dec, dk);
    }
    // The IV is the page number in little-endian order, written four times: page 0x0102 gives 02
    // 01 00 00 repeated. It depends on nothing else, so equal content on the same page encrypts
    // equally.
    static void iv(uint32_t pgno, uint8_t out[16]) {
        for (int i = 0; i < 16; i += 4) {
            out[i] = pgno & 0xFF;
            out[i + 1] = (pgno >> 8) & 0xFF;
            out[i + 2] = (pgno >> 16) & 0xFF;
            out[i + 3] = pgno >> 24;
        }
    }
    // Works in place, and len must be a multiple of the 16-byte AES block. The IV is rebuilt for
    // each call because cbc_decrypt overwrites it while chaining; every page therefore stands
    // alone.
    void decryptPage(uint32_t pgno, uint8_t* p, size_t len) const {
        uint8_t v[16];
        iv(pgno, v);
        cbc_decrypt(&dec, (nettle_cipher_func*)aes256_decrypt, 16, v, len, p, p);
    }
    void encryptPage(uint32_t pgno, uint8_t* p, size_t len) const {
        uint8_t v[16];
        iv(pgno, v);
        cbc_encrypt(&enc, (nettle_cipher_func*)aes256_encrypt, 16, v, len, p, p);
    }
    // Takes the bytes by value, so the caller keeps the encrypted copy. Page numbers start at 1:
    // with 4096-byte pages, offset 4096 is page 2. A tail shorter than a page is left as it is.
    Bytes decryptFile(Bytes b, size_t ps) const {
        for (size_t off = 0; off + ps <= b.size(); off += ps) decryptPage(uint32_t(off / ps + 1), &b[off], ps);
        return b;
    }
    Bytes encryptFile(Bytes b, size_t ps) const {
        for (size_t off = 0; off + ps <= b.size(); off += ps) encryptPage(uint32_t(off / ps + 1), &b[off], ps);
        return b;
    }
};

// SQLite stores the numbers in its journal headers and records big-endian, whatever the host's
// order.
uint32_t be32(const uint8_t* p) { return (uint32_t(p[0]) << 24) | (p[1] << 16) | (p[2] << 8) | p[3]; }

std::string scalar(TDISQLite3Database& db, const std::string& sql) {
    TDISqlite3UniDirQuery q(&db);
    q.Open(sql);
    return q.Eof() ? std::string("<none>") : q.AsUtf8(0);
}

// A table spread over many pages, each row carrying a marker that must never reach the disk plain.
void fill(TDISQLite3Database& db, const std::string& table, int rows, const std::string& marker) {
    // Ids start at 1 while the number after the marker starts at 0, so the row with id 400 carries
    // "-399". The single transaction spares a commit for each row.
    db.Execute("CREATE TABLE " + table + " (id INTEGER PRIMARY KEY, txt TEXT)");
    db.Execute("BEGIN");
    for (int i = 0; i < rows; ++i)
        db.Execute("INSERT INTO " + table + " (txt) VALUES ('" + marker + "-" + std::to_string(i) +
                   "' || hex(randomblob(40)))");
    db.Execute("COMMIT");
}

// Row count and a hash of every row in order (short enough to print when it differs).
std::string digest(TDISQLite3Database& db, const std::string& table) {
    const std::string all =
        scalar(db, "SELECT group_concat(id || '=' || txt, ',') FROM (SELECT * FROM " + table + " ORDER BY id)");
    // The rows hold random data and std::hash is only stable within one run, so a digest can be
    // compared with another from the same test but never with a stored constant.
    return scalar(db, "SELECT count(*) FROM " + table) + ":" + std::to_string(std::hash<std::string>{}(all));
}

// Each test gets its own temporary directory, which is removed with its files when the fixture is
// destroyed.
class PageCodec : public ::testing::Test {
protected:
    QTemporaryDir tmp;
    std::string path(const std::string& name) const { return tmp.filePath(QString::fromStdString(name)).toStdString(); }

    // Builds a database with a filled table t and returns its file name. The connection is closed
    // on return, so callers may read or replace the raw file. With pageSize 0 the engine's default
    // applies, and the tests that decrypt such files count on it being 4096.
    std::string makeDb(const std::string& name, const std::string& password, int rows = 300,
                       const std::string& marker = "MARKERTEXT", int pageSize = 0) {
        TDISQLite3Database db(path(name));
        db.Password = password;
        db.CreateDatabase();
        // Must come before fill creates the first table, because SQLite fixes the page size once
        // the file has content.
        if (pageSize) db.Execute("PRAGMA page_size=" + std::to_string(pageSize));
        fill(db, "t", rows, marker);
        return db.DatabaseName;
    }
};

}  // namespace

TEST(PageCodecKey, DerivationMatchesPbkdf2Reference) {
    // PBKDF2-HMAC-SHA-256("heslo", fixed salt, 1024, 60) as computed by Python's hashlib.
    static const char* expected =
        "830fdc06b9605faf6a27e525e7000b1f501fce6db9129e9469eb1e9d4e8afdbedaf7595ae28dfaff853ecd569adb1bb79bb6cecabe"
        "180cfc1829717b";
    auto key = pagecodec::DeriveKey("heslo");
    std::string hex;
    for (uint8_t b : key->derived) {
        char h[3];
        std::snprintf(h, sizeof h, "%02x", b);
        hex += h;
    }
    EXPECT_EQ(hex, expected);
}

TEST_F(PageCodec, FileWrittenByCodecDecryptsPageByPageToPlainDatabase) {
    // The smallest and the largest page size SQLite allows, with the default between them.
    for (int ps : {512, 4096, 65536}) {
        SCOPED_TRACE(ps);
        const std::string name = "enc" + std::to_string(ps) + ".db";
        std::string file = makeDb(name, "tajné heslo", 400, "MARKERTEXT", ps);
        Bytes raw = readFile(file);
        ASSERT_EQ(raw.size() % size_t(ps), 0u);
        ASSERT_GT(raw.size(), size_t(ps));
        EXPECT_FALSE(hasPlainHeader(raw));
        EXPECT_FALSE(contains(raw, "MARKERTEXT"));
        // The marker covers row data; this covers the schema text, which SQLite keeps in the file
        // as the original SQL.
        EXPECT_FALSE(contains(raw, "CREATE TABLE"));

        Bytes plain = RefKey("tajné heslo").decryptFile(raw, size_t(ps));
        ASSERT_TRUE(hasPlainHeader(plain));
        // Header bytes 16 and 17 hold the page size big-endian. 65536 does not fit in two bytes,
        // so the format stores it as 1.
        EXPECT_EQ((plain[16] << 8 | plain[17]), ps == 65536 ? 1 : ps);
        // The decrypted copy is opened without a password, so it passes only if the codec and the
        // reference agree on key, IV and page numbering.
        writeFile(path("plain" + std::to_string(ps) + ".db"), plain);
        TDISQLite3Database db(path("plain" + std::to_string(ps) + ".db"));
        EXPECT_EQ(scalar(db, "PRAGMA integrity_check"), "ok");
        EXPECT_EQ(scalar(db, "SELECT count(*) FROM t"), "400");
        EXPECT_EQ(scalar(db, "SELECT substr(txt, 1, 14) FROM t WHERE id = 400"), "MARKERTEXT-399");
    }
}

TEST_F(PageCodec, PlainFileEncryptedOutsideIsReadAndWrittenThroughCodec) {
    std::string file = makeDb("plain.db", "", 300);
    // The lambda closes its connection before returning; the file is overwritten below and must
    // not be open then.
    const std::string before = [&] {
        TDISQLite3Database db(file);
        return digest(db, "t");
    }();
    Bytes raw = readFile(file);
    ASSERT_TRUE(hasPlainHeader(raw));
    RefKey key("abc");
    writeFile(file, key.encryptFile(raw, 4096));

    {
        TDISQLite3Database db(file);
        db.Password = "abc";
        EXPECT_EQ(digest(db, "t"), before);
        db.Execute("INSERT INTO t (txt) VALUES ('written through the codec')");
    }
    Bytes back = key.decryptFile(readFile(file), 4096);
    writeFile(path("check.db"), back);
    TDISQLite3Database check(path("check.db"));
    EXPECT_EQ(scalar(check, "PRAGMA integrity_check"), "ok");
    // The table held ids 1 to 300, so the row inserted through the codec gets 301.
    EXPECT_EQ(scalar(check, "SELECT txt FROM t WHERE id = 301"), "written through the codec");
}

// The codec's file object seen directly: page-number IVs, determinism, partial reads of page 1.
TEST_F(PageCodec, SamePlainPageAtDifferentPageNumbersGivesDifferentCiphertext) {
    std::string plainFile = makeDb("src.db", "", 50);
    Bytes page1 = readFile(plainFile);
    page1.resize(4096);

    sqlite3_vfs* vfs = sqlite3_vfs_find(codecvfs::VfsName());
    ASSERT_NE(vfs, nullptr);
    // A VFS expects its caller to provide szOsFile bytes for the file object, so this buffer must
    // outlive every call on file up to xClose.
    std::vector<char> mem(size_t(vfs->szOsFile));
    auto* file = reinterpret_cast<sqlite3_file*>(mem.data());
    const std::string target = path("pages.db");
    {
        // xOpen has no parameter for a key, so the scope hands it over. It ends before the first
        // write, which means the file object has to hold on to the key itself.
        codecvfs::TOpenKeyScope scope(pagecodec::DeriveKey("pw"));
        int outFlags = 0;
        ASSERT_EQ(vfs->xOpen(vfs, target.c_str(), file,
                             SQLITE_OPEN_MAIN_DB | SQLITE_OPEN_CREATE | SQLITE_OPEN_READWRITE, &outFlags),
                  SQLITE_OK);
        EXPECT_TRUE(scope.Used());
    }
    // The same plain page is written as page 1 and as page 2, so only the page number can make the
    // two ciphertexts differ.
    ASSERT_EQ(file->pMethods->xWrite(file, page1.data(), 4096, 0), SQLITE_OK);
    ASSERT_EQ(file->pMethods->xWrite(file, page1.data(), 4096, 4096), SQLITE_OK);
    Bytes first = readFile(target);
    ASSERT_EQ(first.size(), 8192u);
    EXPECT_FALSE(std::equal(first.begin(), first.begin() + 4096, first.begin() + 4096));
    // Rewriting a page with the same content gives the same ciphertext (no random IV).
    ASSERT_EQ(file->pMethods->xWrite(file, page1.data(), 4096, 4096), SQLITE_OK);
    EXPECT_EQ(readFile(target), first);

    // The engine's own partial reads of page 1: the header at open and the change counter.
    struct Case {
        int amt;
        int64_t off;
    };
    // The expected plain content of the whole file, so a file offset can be used directly as an
    // index into it.
    Bytes twice = page1;
    twice.insert(twice.end(), page1.begin(), page1.end());
    for (Case c : {Case{100, 0}, Case{16, 24}, Case{4096, 0}, Case{4096, 4096}, Case{32, 4096 + 48},
                   Case{64, 4096 - 32}, Case{7, 4099}, Case{8192, 0}}) {
        SCOPED_TRACE(c.off);
        Bytes got(size_t(c.amt));
        // The ranges include reads that start inside a 16-byte cipher block (offsets 24 and 4099),
        // one that crosses from page 1 into page 2 (64 bytes at 4064) and one that spans both
        // pages (8192 at 0). Each must return exactly the requested plain bytes.
        ASSERT_EQ(file->pMethods->xRead(file, got.data(), c.amt, c.off), SQLITE_OK);
        EXPECT_TRUE(std::equal(got.begin(), got.end(), twice.begin() + c.off));
    }
    // Past the end: the engine's zero fill comes back as it is.
    Bytes past(4096, 0xAA);
    // The buffer starts as 0xAA, so zeros afterwards prove they were filled in. Decrypting that
    // fill would hand the engine noise instead of an empty page.
    EXPECT_EQ(file->pMethods->xRead(file, past.data(), 4096, 8192), SQLITE_IOERR_SHORT_READ);
    EXPECT_EQ(past, Bytes(4096, 0));
    file->pMethods->xClose(file);
}

TEST_F(PageCodec, WrongKeyFailsAsNotADatabaseAndChangesNothing) {
    const std::string keyed = makeDb("keyed.db", "right", 100);
    const std::string plain = makeDb("plain.db", "", 100);
    struct Case {
        const char* what;
        std::string file;
        std::string password;
    };
    const Case cases[] = {{"wrong password", keyed, "wrong"},
                          {"password on a plain file", plain, "right"},
                          {"no password on an encrypted file", keyed, ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Bytes before = readFile(c.file);
        TDISQLite3Database db(c.file);
        db.Password = c.password;
        // Stands outside the try block because opening must succeed even with a wrong key; the
        // mismatch only appears when the first statement reads the file.
        db.Open();
        try {
            db.Execute("INSERT INTO t (txt) VALUES ('x')");
            ADD_FAILURE() << "no error";
        } catch (const ESQLite3& e) {
            EXPECT_EQ(e.ErrorCode(), SQLITE_NOTADB);
            EXPECT_STREQ(e.what(), "SQLite Error 26 - file is not a database");
        }
        // The failure must persist: a second statement on the same connection may not get through
        // either.
        EXPECT_THROW(scalar(db, "SELECT count(*) FROM t"), ESQLite3);
        db.Close();
        EXPECT_EQ(readFile(c.file), before);
        EXPECT_FALSE(exists(c.file + "-journal"));
    }
    // Opening with the right password shows that the failed attempts left the keyed file usable.
    TDISQLite3Database ok(keyed);
    ok.Password = "right";
    EXPECT_EQ(scalar(ok, "SELECT count(*) FROM t"), "100");
}

TEST_F(PageCodec, RollbackRestoresPagesFromEncryptedJournal) {
    const std::string file = makeDb("rb.db", "pw", 2000, "OLDMARKER");
    TDISQLite3Database db(file);
    db.Password = "pw";
    const std::string before = digest(db, "t");
    const Bytes rawBefore = readFile(file);
    // The original pages in plain form, against which the journal's images are compared below.
    const Bytes plainBefore = RefKey("pw").decryptFile(rawBefore, 4096);

    db.Execute("PRAGMA cache_size=5");  // the transaction spills pages to the file before it ends
    db.Execute("BEGIN");
    db.Execute("UPDATE t SET txt = 'NEWMARKER' || id || hex(randomblob(60))");
    db.Execute("DELETE FROM t WHERE id % 3 = 0");
    // If no page had reached the file, the rollback could simply drop the cache and would not need
    // the journal at all.
    EXPECT_NE(readFile(file), rawBefore) << "nothing spilled";

    // The journal: the engine's headers and records, every image encrypted under its own page number,
    // its checksum summed over the encrypted image.
    Bytes j = readFile(file + "-journal");
    ASSERT_GT(j.size(), 4096u * 4);
    EXPECT_FALSE(contains(j, "OLDMARKER"));
    // The first journal header gives the sector size at offset 20 and the page size at offset 24.
    // Headers fill a whole sector, and each record is a 4-byte page number, the page image and a
    // 4-byte checksum, hence ps + 8.
    const uint32_t sector = be32(&j[20]), ps = be32(&j[24]);
    ASSERT_EQ(ps, 4096u);
    RefKey key("pw");
    int checked = 0;
    // A spill can close one group of records and start another with its own header, so the walk
    // goes from header to header.
    for (size_t hdr = 0; hdr + sector <= j.size();) {
        uint32_t nRec = be32(&j[hdr + 8]);
        const uint32_t cksumInit = be32(&j[hdr + 12]);
        // The count may not have been filled in yet while the transaction runs. It is then worked
        // out from the bytes left after this header.
        if (nRec == 0 || nRec == 0xFFFFFFFF) nRec = uint32_t((j.size() - hdr - sector) / (ps + 8));
        size_t off = hdr + sector;
        for (uint32_t r = 0; r < nRec && off + ps + 8 <= j.size(); ++r, off += ps + 8) {
            const uint32_t pgno = be32(&j[off]);
            uint32_t sum = cksumInit;
            // SQLite's checksum adds every 200th byte, counted back from the end of the page, to
            // the header's start value. For 4096-byte pages these are offsets 3896, 3696 and so on
            // down to 96. The bytes come from j, still encrypted.
            for (int i = int(ps) - 200; i > 0; i -= 200) sum += j[off + 4 + size_t(i)];
            EXPECT_EQ(be32(&j[off + 4 + ps]), sum) << "record at " << off;
            Bytes image(j.begin() + long(off + 4), j.begin() + long(off + 4 + ps));
            // The IV follows the page number stored in the record, not the image's place in the
            // journal.
            key.decryptPage(pgno, image.data(), ps);
            // The journal keeps pages that existed before the transaction. The check also keeps
            // the comparison below inside plainBefore.
            ASSERT_LE(size_t(pgno) * ps, plainBefore.size());
            EXPECT_TRUE(std::equal(image.begin(), image.end(), plainBefore.begin() + long(size_t(pgno - 1) * ps)))
                << "page " << pgno;
            ++checked;
        }
        // The next header starts on a sector boundary, so the offset is rounded up: with 512-byte
        // sectors, 8720 becomes 9216.
        hdr = (off + sector - 1) / sector * sector;
    }
    // Guards against a walk that found no records and so compared nothing.
    EXPECT_GT(checked, 3);

    db.Execute("ROLLBACK");
    EXPECT_EQ(digest(db, "t"), before);
    EXPECT_EQ(scalar(db, "PRAGMA integrity_check"), "ok");
    // Reopening drops the page cache, so the next digest comes from the pages restored on disk.
    db.Close();
    db.Open();
    EXPECT_EQ(digest(db, "t"), before);
    EXPECT_FALSE(contains(readFile(file), "NEWMARKER"));

    // A savepoint rolled back inside a committed transaction (statement journal in memory).
    db.Execute("BEGIN; SAVEPOINT s; UPDATE t SET txt = 'gone'; ROLLBACK TO s; RELEASE s; COMMIT");
    EXPECT_EQ(digest(db, "t"), before);
}

TEST_F(PageCodec, VacuumKeepsFileEncryptedUnderSamePassword) {
    const std::string file = makeDb("v.db", "pw", 2000, "VACMARKER");
    {
        TDISQLite3Database db(file);
        db.Password = "pw";
        db.Execute("DELETE FROM t WHERE id % 2 = 0");
        db.Execute("CREATE INDEX t_txt ON t(txt)");
        // Measured after the deletion and the new index, so that the smaller size below is due to
        // VACUUM alone.
        const size_t sizeBefore = readFile(file).size();
        db.Execute("VACUUM");
        EXPECT_LT(readFile(file).size(), sizeBefore);
        EXPECT_EQ(scalar(db, "SELECT count(*) FROM t"), "1000");
        // A plain copy through VACUUM INTO would take the pages out of the codec.
        EXPECT_THROW(db.Execute("VACUUM INTO '" + path("copy.db") + "'"), ESQLite3);
        // The refusal must come before the target file is created, not after a partial copy.
        EXPECT_FALSE(exists(path("copy.db")));
    }
    Bytes raw = readFile(file);
    EXPECT_FALSE(hasPlainHeader(raw));
    EXPECT_FALSE(contains(raw, "VACMARKER"));
    // Decrypting with the reference key shows that the pages VACUUM rewrote still carry the IVs of
    // their final page numbers.
    writeFile(path("check.db"), RefKey("pw").decryptFile(raw, 4096));
    TDISQLite3Database check(path("check.db"));
    EXPECT_EQ(scalar(check, "PRAGMA integrity_check"), "ok");
    EXPECT_EQ(scalar(check, "SELECT count(*) FROM t"), "1000");
    TDISQLite3Database none(file);
    EXPECT_THROW(scalar(none, "SELECT count(*) FROM t"), ESQLite3);
}

// A new page size through VACUUM, and WAL (which exclusive locking mode allows without shared
// memory), would leave a keyed file that no longer opens; they are refused, and the file stays whole.
TEST_F(PageCodec, PageSizeChangeAndWalAreRefusedOnKeyedFiles) {
    const std::string file = makeDb("k.db", "pw", 500);
    TDISQLite3Database db(file);
    db.Password = "pw";
    const std::string before = digest(db, "t");
    for (const char* sql : {"PRAGMA page_size=8192; VACUUM", "PRAGMA main.page_size=1024",
                            "PRAGMA locking_mode=EXCLUSIVE; PRAGMA journal_mode=WAL",
                            "PRAGMA main.journal_mode=wal"}) {
        SCOPED_TRACE(sql);
        try {
            db.Execute(sql);
            ADD_FAILURE() << "accepted";
        } catch (const ESQLite3& e) {
            // SQLITE_AUTH is the code for a denied operation, which tells a deliberate refusal
            // from an I/O or format error.
            EXPECT_EQ(e.ErrorCode(), SQLITE_AUTH);
        }
        // The connection must stay writable after each refusal. The row is deleted again so that
        // the final digest can still equal the first.
        db.Execute("INSERT INTO t (txt) VALUES ('x'); DELETE FROM t WHERE txt = 'x'");
    }
    // A changed page size or journal mode could go unnoticed on the live connection, so the file
    // is opened afresh before the checks.
    db.Close();
    db.Open();
    EXPECT_EQ(digest(db, "t"), before);
    EXPECT_EQ(scalar(db, "PRAGMA page_size"), "4096");
    EXPECT_EQ(scalar(db, "PRAGMA journal_mode"), "delete");
    // A page size chosen before the first table is the file's own.
    TDISQLite3Database fresh(path("fresh.db"));
    fresh.Password = "pw";
    fresh.CreateDatabase();
    fresh.Execute("PRAGMA page_size=8192; CREATE TABLE a (b)");
    EXPECT_EQ(scalar(fresh, "PRAGMA page_size"), "8192");
}

TEST_F(PageCodec, AttachTakesKeyFromKeyClause) {
    const std::string plain = makeDb("base.db", "", 50, "PLAINROW");
    const std::string same = makeDb("same.db", "pw", 50, "SAMEROW");
    const std::string other = makeDb("other.db", "other", 50, "OTHERROW");
    const std::string main = makeDb("main.db", "pw", 10, "MAINROW");

    TDISQLite3Database db(main);
    db.Password = "pw";
    // The form the program writes: a plain file with an empty key.
    db.Execute("ATTACH DATABASE '" + plain + "' AS GalvBaseData KEY ''");
    // The empty key means a plain file; the keyed main database's own key must not be applied
    // here.
    EXPECT_EQ(scalar(db, "SELECT count(*) FROM GalvBaseData.t"), "50");
    // Copies rows from the plain file into the keyed one, which gives the later search for
    // PLAINROW in the main file something to catch.
    db.Execute("CREATE TABLE copied AS SELECT * FROM GalvBaseData.t");
    db.Execute("DETACH DATABASE GalvBaseData");
    // No KEY clause: the main database's key; a text key: its own.
    db.Execute("ATTACH '" + same + "' AS s; ATTACH DATABASE '" + other + "' AS o KEY 'oth' || 'er'");
    EXPECT_EQ(scalar(db, "SELECT count(*) FROM s.t"), "50");
    // The key was given as an expression, so this only works if it is evaluated before use.
    EXPECT_EQ(scalar(db, "SELECT count(*) FROM o.t"), "50");
    // A new file attached without a key is created under the main database's key.
    db.Execute("ATTACH '" + path("new.db") + "' AS n; CREATE TABLE n.x AS SELECT * FROM s.t");
    // Through a query object too, with a blob key.
    {
        TDISqlite3UniDirQuery q(&db);
        // The blob's bytes serve as the password, so they must open the same file that the text
        // key opened above.
        q.Open("ATTACH '" + other + "' AS o2 KEY X'" + std::string("6F74686572") + "'");
    }
    EXPECT_EQ(scalar(db, "SELECT count(*) FROM o2.t"), "50");

    struct Bad {
        std::string sql;
        int code;
        // Null where only the error code is checked.
        const char* message;
    };
    const Bad bad[] = {{"ATTACH '" + plain + "' AS p1 KEY 1", SQLITE_ERROR, "Invalid key value"},
                       {"ATTACH '" + plain + "' AS p2 KEY 2.5", SQLITE_ERROR, "Invalid key value"},
                       {"ATTACH '" + plain + "' AS p3", SQLITE_NOTADB, nullptr},
                       {"ATTACH '" + same + "' AS p4 KEY ''", SQLITE_NOTADB, nullptr}};
    // Numeric keys are refused, not converted to text. In the last two cases the key is acceptable
    // but does not fit: p3 has no KEY clause, so the plain file is read with the main key, and p4
    // reads an encrypted file as plain.
    for (const Bad& b : bad) {
        SCOPED_TRACE(b.sql);
        try {
            db.Execute(b.sql);
            scalar(db, "SELECT count(*) FROM sqlite_master");
            // An error that ATTACH does not raise itself has to surface when the attached tables
            // are read, so each alias is tried until something throws.
            for (const char* s : {"p1", "p2", "p3", "p4"}) scalar(db, std::string("SELECT count(*) FROM ") + s + ".t");
            ADD_FAILURE() << "no error";
        } catch (const ESQLite3& e) {
            EXPECT_EQ(e.ErrorCode(), b.code) << e.what();
            if (b.message) {
                EXPECT_EQ(e.EngineMessage(), b.message);
            }
        }
    }
    // Closed first, so that the raw files are read with no connection holding them.
    db.Close();

    EXPECT_TRUE(hasPlainHeader(readFile(plain)));
    for (const std::string& f : {main, path("new.db")}) {
        Bytes raw = readFile(f);
        EXPECT_FALSE(hasPlainHeader(raw)) << f;
        EXPECT_FALSE(contains(raw, "PLAINROW")) << f;
        EXPECT_FALSE(contains(raw, "SAMEROW")) << f;
    }
    // Decrypting with "pw" proves that the new file took the main database's key and not one of
    // the other attached files' keys.
    writeFile(path("newcheck.db"), RefKey("pw").decryptFile(readFile(path("new.db")), 4096));
    TDISQLite3Database check(path("newcheck.db"));
    EXPECT_EQ(scalar(check, "SELECT count(*) FROM x"), "50");

    // A plain main database attaches an encrypted file by its key.
    TDISQLite3Database p(plain);
    p.Execute("ATTACH '" + other + "' AS o KEY 'other'");
    EXPECT_EQ(scalar(p, "SELECT count(*) FROM o.t"), "50");
}
