#include "storage/db/codecvfs.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <new>
#include <vector>

namespace galv::codecvfs {

namespace {

using pagecodec::CodecKeyPtr;

enum class Kind { Plain, Db, Journal };

struct CodecFile {
    sqlite3_file base;  // must stay first: the engine sees this
    Kind kind = Kind::Plain;
    CodecKeyPtr key;
    uint32_t pageSize = 0;      // 0 while not known
    CodecFile* db = nullptr;    // journal: its database file (closed after the journal)
    std::vector<uint8_t> buf;   // outgoing pages are encrypted here; the engine's buffer stays plain
    // Journal records are written and read as page number, image, checksum in three calls.
    int64_t pgnoOff = -1;
    uint32_t pgno = 0;
    int64_t imageOff = -1;
    uint32_t sumPlain = 0;
    uint32_t sumEnc = 0;
    sqlite3_file* real = nullptr;
};

constexpr size_t kRealOffset = (sizeof(CodecFile) + 15) & ~size_t(15);
constexpr char kHeaderMagic[] = "SQLite format 3";  // 16 bytes with the terminator

sqlite3_vfs* g_real = nullptr;
sqlite3_vfs g_vfs;

struct Pending {
    bool armed = false;
    CodecKeyPtr key;
};
thread_local Pending t_pending;

uint32_t be32(const uint8_t* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}
void putBe32(uint8_t* p, uint32_t v) {
    p[0] = uint8_t(v >> 24);
    p[1] = uint8_t(v >> 16);
    p[2] = uint8_t(v >> 8);
    p[3] = uint8_t(v);
}
bool validPageSize(uint32_t ps) { return ps >= 512 && ps <= 65536 && (ps & (ps - 1)) == 0; }
// The page size field of a database header (1 stands for 65536), 0 when it is not a header.
uint32_t headerPageSize(const uint8_t* p) {
    if (std::memcmp(p, kHeaderMagic, 16) != 0) return 0;
    uint32_t v = (uint32_t(p[16]) << 8) | p[17];
    if (v == 1) v = 65536;
    return validPageSize(v) ? v : 0;
}
// The part of a journal record's checksum that depends on the image: every 200th byte from the end.
uint32_t imageSum(const uint8_t* page, uint32_t ps) {
    uint32_t s = 0;
    for (int i = int(ps) - 200; i > 0; i -= 200) s += page[i];
    return s;
}

CodecFile* asCodec(sqlite3_file* f) { return reinterpret_cast<CodecFile*>(f); }
sqlite3_file* realOf(sqlite3_file* f) { return asCodec(f)->real; }

void setPageSize(CodecFile* f, uint32_t ps) {
    f->pageSize = ps;
    if (f->buf.size() < ps) f->buf.resize(ps);
}

// ---- forwarding -----------------------------------------------------------------------------------

int xClose(sqlite3_file* pFile) {
    CodecFile* f = asCodec(pFile);
    int rc = SQLITE_OK;
    if (f->real->pMethods) rc = f->real->pMethods->xClose(f->real);
    f->~CodecFile();
    pFile->pMethods = nullptr;
    return rc;
}
int xReadPlain(sqlite3_file* f, void* p, int n, sqlite3_int64 off) {
    return realOf(f)->pMethods->xRead(realOf(f), p, n, off);
}
int xWritePlain(sqlite3_file* f, const void* p, int n, sqlite3_int64 off) {
    return realOf(f)->pMethods->xWrite(realOf(f), p, n, off);
}
int xTruncate(sqlite3_file* f, sqlite3_int64 size) {
    CodecFile* c = asCodec(f);
    c->pgnoOff = c->imageOff = -1;
    return realOf(f)->pMethods->xTruncate(realOf(f), size);
}
int xSync(sqlite3_file* f, int flags) { return realOf(f)->pMethods->xSync(realOf(f), flags); }
int xFileSize(sqlite3_file* f, sqlite3_int64* size) { return realOf(f)->pMethods->xFileSize(realOf(f), size); }
int xLock(sqlite3_file* f, int l) { return realOf(f)->pMethods->xLock(realOf(f), l); }
int xUnlock(sqlite3_file* f, int l) { return realOf(f)->pMethods->xUnlock(realOf(f), l); }
int xCheckReservedLock(sqlite3_file* f, int* out) {
    return realOf(f)->pMethods->xCheckReservedLock(realOf(f), out);
}
int xFileControl(sqlite3_file* f, int op, void* arg) {
    return realOf(f)->pMethods->xFileControl(realOf(f), op, arg);
}
int xSectorSize(sqlite3_file* f) { return realOf(f)->pMethods->xSectorSize(realOf(f)); }
int xDeviceCharacteristics(sqlite3_file* f) {
    return realOf(f)->pMethods->xDeviceCharacteristics(realOf(f));
}
int xDeviceCharacteristicsKeyed(sqlite3_file* f) {
    // Batch-atomic writes would let the engine skip the rollback journal's page images.
    return xDeviceCharacteristics(f) & ~SQLITE_IOCAP_BATCH_ATOMIC;
}
int xShmMap(sqlite3_file* f, int pg, int pgsz, int extend, void volatile** pp) {
    sqlite3_file* r = realOf(f);
    if (r->pMethods->iVersion < 2 || !r->pMethods->xShmMap) return SQLITE_IOERR;
    return r->pMethods->xShmMap(r, pg, pgsz, extend, pp);
}
int xShmLock(sqlite3_file* f, int offset, int n, int flags) {
    sqlite3_file* r = realOf(f);
    if (r->pMethods->iVersion < 2 || !r->pMethods->xShmLock) return SQLITE_IOERR;
    return r->pMethods->xShmLock(r, offset, n, flags);
}
void xShmBarrier(sqlite3_file* f) {
    sqlite3_file* r = realOf(f);
    if (r->pMethods->iVersion >= 2 && r->pMethods->xShmBarrier) r->pMethods->xShmBarrier(r);
}
int xShmUnmap(sqlite3_file* f, int del) {
    sqlite3_file* r = realOf(f);
    if (r->pMethods->iVersion < 2 || !r->pMethods->xShmUnmap) return SQLITE_OK;
    return r->pMethods->xShmUnmap(r, del);
}
int xFetch(sqlite3_file* f, sqlite3_int64 off, int amt, void** pp) {
    sqlite3_file* r = realOf(f);
    if (r->pMethods->iVersion < 3 || !r->pMethods->xFetch) {
        *pp = nullptr;
        return SQLITE_OK;
    }
    return r->pMethods->xFetch(r, off, amt, pp);
}
int xUnfetch(sqlite3_file* f, sqlite3_int64 off, void* p) {
    sqlite3_file* r = realOf(f);
    if (r->pMethods->iVersion < 3 || !r->pMethods->xUnfetch) return SQLITE_OK;
    return r->pMethods->xUnfetch(r, off, p);
}

// ---- the database file of a keyed database --------------------------------------------------------

// The page size without a plain header: the first two blocks of page 1 decrypt alike whatever the
// page size is. A wrong key leaves it unknown, and the engine then rejects the garbage header.
void learnDbPageSize(CodecFile* f) {
    if (f->pageSize) return;
    uint8_t h[32];
    if (f->real->pMethods->xRead(f->real, h, sizeof h, 0) != SQLITE_OK) return;
    pagecodec::DecryptPage(*f->key, 1, h, sizeof h);
    if (uint32_t ps = headerPageSize(h)) setPageSize(f, ps);
}

// Reads that are not one whole page (the header at open, the change counter at every transaction, a
// short file): for each touched page only the blocks that cover the request are read again raw, with
// the ciphertext block before them as IV. Bytes beyond the last whole block of the file stay as the
// engine's zero fill.
int dbReadPieces(CodecFile* f, uint8_t* out, int amt, int64_t off, int64_t fileSize) {
    const int64_t ps = f->pageSize ? f->pageSize : 65536;  // unknown: wrong key, any garbage will do
    uint8_t raw[65536 + 16];
    int64_t pos = off;
    const int64_t end = std::min<int64_t>(off + amt, fileSize);
    while (pos < end) {
        const int64_t pgStart = pos / ps * ps;
        const auto pgno = static_cast<uint32_t>(pos / ps + 1);
        const int64_t stop = std::min<int64_t>(end, pgStart + ps);
        const int64_t wholeEnd = pgStart + std::min<int64_t>(ps, fileSize - pgStart) / 16 * 16;
        const int64_t b0 = pgStart + (pos - pgStart) / 16 * 16;
        const int64_t b1 = std::min<int64_t>(wholeEnd, pgStart + (stop - pgStart + 15) / 16 * 16);
        if (b1 > b0) {
            const int64_t from = b0 > pgStart ? b0 - 16 : b0;
            int rc = f->real->pMethods->xRead(f->real, raw, static_cast<int>(b1 - from), from);
            if (rc != SQLITE_OK) return rc;
            uint8_t iv[16];
            uint8_t* blocks = raw + (b0 - from);
            if (b0 > pgStart) {
                std::memcpy(iv, raw, 16);
            } else {
                pagecodec::PageIV(pgno, iv);
            }
            pagecodec::DecryptBlocks(*f->key, iv, blocks, static_cast<size_t>(b1 - b0));
            const int64_t copyEnd = std::min(stop, b1);
            if (copyEnd > pos) std::memcpy(out + (pos - off), blocks + (pos - b0), static_cast<size_t>(copyEnd - pos));
            if (copyEnd < stop) std::memset(out + (copyEnd - off), 0, static_cast<size_t>(stop - copyEnd));
        } else {
            std::memset(out + (pos - off), 0, static_cast<size_t>(stop - pos));
        }
        pos = stop;
    }
    return SQLITE_OK;
}

// A read inside one page (the header, the change counter at every transaction): the blocks that cover
// it are read in one call, with the ciphertext block before them as IV. SQLITE_IOERR_SHORT_READ when
// the file ends before them; the caller then takes the careful way.
int dbReadInPage(CodecFile* f, uint8_t* out, int amt, int64_t off) {
    const int64_t ps = f->pageSize;
    const int64_t pgStart = off / ps * ps;
    const int64_t b0 = off / 16 * 16;
    const int64_t b1 = (off + amt + 15) / 16 * 16;
    const int64_t from = b0 > pgStart ? b0 - 16 : b0;
    uint8_t* raw = f->buf.data();  // b1 - from <= page size
    int rc = f->real->pMethods->xRead(f->real, raw, static_cast<int>(b1 - from), from);
    if (rc != SQLITE_OK) return rc;
    uint8_t iv[16];
    if (b0 > pgStart) {
        std::memcpy(iv, raw, 16);
    } else {
        pagecodec::PageIV(static_cast<uint32_t>(pgStart / ps + 1), iv);
    }
    uint8_t* blocks = raw + (b0 - from);
    pagecodec::DecryptBlocks(*f->key, iv, blocks, static_cast<size_t>(b1 - b0));
    std::memcpy(out, blocks + (off - b0), static_cast<size_t>(amt));
    return SQLITE_OK;
}

int xReadDb(sqlite3_file* pFile, void* p, int amt, sqlite3_int64 off) {
    CodecFile* f = asCodec(pFile);
    auto* out = static_cast<uint8_t*>(p);
    learnDbPageSize(f);
    if (const uint32_t ps = f->pageSize) {
        // The usual calls cost one read each: whole pages, and small reads inside page 1.
        int rc;
        if (uint32_t(amt) == ps && off % ps == 0) {
            rc = f->real->pMethods->xRead(f->real, f->buf.data(), amt, off);
            if (rc == SQLITE_OK) pagecodec::DecryptPageTo(*f->key, static_cast<uint32_t>(off / ps + 1), f->buf.data(), out, ps);
        } else if (amt > 0 && off / ps == (off + amt - 1) / ps) {
            rc = dbReadInPage(f, out, amt, off);
        } else {
            rc = SQLITE_IOERR_SHORT_READ;
        }
        if (rc != SQLITE_IOERR_SHORT_READ) return rc;
    }
    // The end of the file, an unknown page size or a read across pages.
    int rc = f->real->pMethods->xRead(f->real, out, amt, off);
    if (rc != SQLITE_OK && rc != SQLITE_IOERR_SHORT_READ) return rc;
    sqlite3_int64 size = 0;
    if (int rs = f->real->pMethods->xFileSize(f->real, &size); rs != SQLITE_OK) return rs;
    int rp = dbReadPieces(f, out, amt, off, size);
    return rp != SQLITE_OK ? rp : rc;
}

int xWriteDb(sqlite3_file* pFile, const void* p, int amt, sqlite3_int64 off) {
    CodecFile* f = asCodec(pFile);
    const auto* in = static_cast<const uint8_t*>(p);
    // Page 1 tells the page size; it is written first whenever the file is new or rewritten whole.
    if (off == 0 && amt >= 32) {
        uint32_t ps = headerPageSize(in);
        if (ps && uint32_t(amt) == ps && ps != f->pageSize) setPageSize(f, ps);
    }
    if (!f->pageSize) {
        if (!validPageSize(uint32_t(amt)) || off % amt != 0) return SQLITE_IOERR_WRITE;
        setPageSize(f, uint32_t(amt));
    }
    const uint32_t ps = f->pageSize;
    if (uint32_t(amt) == ps && off % ps == 0) {
        pagecodec::EncryptPage(*f->key, static_cast<uint32_t>(off / ps + 1), in, f->buf.data(), ps);
        return f->real->pMethods->xWrite(f->real, f->buf.data(), amt, off);
    }
    // Anything else (the engine writes whole pages; a backup between page sizes may not): rewrite each
    // touched page from its start, since CBC carries a change to every later block of the page.
    sqlite3_int64 size = 0;
    int rc = f->real->pMethods->xFileSize(f->real, &size);
    if (rc != SQLITE_OK) return rc;
    std::vector<uint8_t> page(ps);
    int64_t pos = off;
    const int64_t end = off + amt;
    while (pos < end) {
        const int64_t pgStart = pos / ps * ps;
        const auto pgno = static_cast<uint32_t>(pos / ps + 1);
        const int64_t have = std::clamp<int64_t>(size - pgStart, 0, ps);
        std::fill(page.begin(), page.end(), 0);
        if (have > 0) {
            rc = f->real->pMethods->xRead(f->real, page.data(), static_cast<int>(have), pgStart);
            if (rc != SQLITE_OK && rc != SQLITE_IOERR_SHORT_READ) return rc;
            pagecodec::DecryptPage(*f->key, pgno, page.data(), static_cast<size_t>(have) & ~size_t(15));
        }
        const int64_t stop = std::min<int64_t>(end, pgStart + ps);
        std::memcpy(page.data() + (pos - pgStart), in + (pos - off), static_cast<size_t>(stop - pos));
        const int64_t used = std::max<int64_t>(have, stop - pgStart);
        const size_t len = std::min<size_t>(ps, (static_cast<size_t>(used) + 15) & ~size_t(15));
        pagecodec::EncryptPage(*f->key, pgno, page.data(), page.data(), len);
        rc = f->real->pMethods->xWrite(f->real, page.data(), static_cast<int>(len), pgStart);
        if (rc != SQLITE_OK) return rc;
        pos = stop;
    }
    return SQLITE_OK;
}

// ---- the rollback journal of a keyed database -----------------------------------------------------

// Records follow a sector-aligned header: page number at 8k, image at 8k + 4, so an image is the only
// page-sized transfer at an offset of 4 modulo 8 (headers sit at multiples of the sector size).
bool isImage(uint32_t ps, int amt, int64_t off) { return ps && uint32_t(amt) == ps && (off & 7) == 4; }

uint32_t journalPageSize(CodecFile* f) {
    if (f->pageSize) return f->pageSize;
    uint8_t h[28];
    if (f->real->pMethods->xRead(f->real, h, sizeof h, 0) == SQLITE_OK && validPageSize(be32(h + 24))) {
        setPageSize(f, be32(h + 24));
    } else if (f->db && f->db->pageSize) {
        setPageSize(f, f->db->pageSize);
    }
    return f->pageSize;
}

int recordPageNumber(CodecFile* f, int64_t imageOff, uint32_t* pgno) {
    if (f->pgnoOff == imageOff - 4) {
        *pgno = f->pgno;
        return SQLITE_OK;
    }
    uint8_t b[4];
    int rc = f->real->pMethods->xRead(f->real, b, 4, imageOff - 4);
    if (rc == SQLITE_OK) *pgno = be32(b);
    return rc;
}

int xReadJournal(sqlite3_file* pFile, void* p, int amt, sqlite3_int64 off) {
    CodecFile* f = asCodec(pFile);
    auto* out = static_cast<uint8_t*>(p);
    int rc = f->real->pMethods->xRead(f->real, out, amt, off);
    if (rc != SQLITE_OK) return rc;  // a record cut short by a crash is not played back anyway
    if (amt == 4) {
        if (f->imageOff >= 0 && off == f->imageOff + f->pageSize) {
            // The stored checksum sums the encrypted image; the engine sums the plain one.
            putBe32(out, be32(out) - f->sumEnc + f->sumPlain);
            f->imageOff = -1;
        }
        f->pgnoOff = off;
        f->pgno = be32(out);
        return rc;
    }
    const uint32_t ps = journalPageSize(f);
    if (!isImage(ps, amt, off)) return rc;
    uint32_t pgno = 0;
    if (int r = recordPageNumber(f, off, &pgno); r != SQLITE_OK) return r;
    f->sumEnc = imageSum(out, ps);
    pagecodec::DecryptPage(*f->key, pgno, out, ps);
    f->sumPlain = imageSum(out, ps);
    f->imageOff = off;
    return rc;
}

int xWriteJournal(sqlite3_file* pFile, const void* p, int amt, sqlite3_int64 off) {
    CodecFile* f = asCodec(pFile);
    const auto* in = static_cast<const uint8_t*>(p);
    if (amt == 4) {
        uint32_t v = be32(in);
        if (f->imageOff >= 0 && off == f->imageOff + f->pageSize) {
            uint8_t b[4];
            putBe32(b, v - f->sumPlain + f->sumEnc);
            f->imageOff = -1;
            return f->real->pMethods->xWrite(f->real, b, 4, off);
        }
        f->pgnoOff = off;
        f->pgno = v;
        return f->real->pMethods->xWrite(f->real, in, amt, off);
    }
    if (off % 512 == 0 && amt >= 28 && validPageSize(be32(in + 24))) setPageSize(f, be32(in + 24));
    const uint32_t ps = journalPageSize(f);
    if (!isImage(ps, amt, off)) return f->real->pMethods->xWrite(f->real, in, amt, off);
    uint32_t pgno = 0;
    if (int r = recordPageNumber(f, off, &pgno); r != SQLITE_OK) return r;
    f->sumPlain = imageSum(in, ps);
    pagecodec::EncryptPage(*f->key, pgno, in, f->buf.data(), ps);
    f->sumEnc = imageSum(f->buf.data(), ps);
    f->imageOff = off;
    return f->real->pMethods->xWrite(f->real, f->buf.data(), amt, off);
}

// ---- method tables --------------------------------------------------------------------------------

const sqlite3_io_methods kPlainMethods = {
    3,          xClose,        xReadPlain,  xWritePlain,           xTruncate, xSync,      xFileSize, xLock,
    xUnlock,    xCheckReservedLock, xFileControl, xSectorSize, xDeviceCharacteristics, xShmMap, xShmLock,
    xShmBarrier, xShmUnmap,    xFetch,      xUnfetch};
const sqlite3_io_methods kDbMethods = {
    1,       xClose,    xReadDb,      xWriteDb,    xTruncate,
    xSync,   xFileSize, xLock,        xUnlock,     xCheckReservedLock,
    xFileControl, xSectorSize, xDeviceCharacteristicsKeyed, nullptr, nullptr,
    nullptr, nullptr,   nullptr,      nullptr};
const sqlite3_io_methods kJournalMethods = {
    1,       xClose,    xReadJournal, xWriteJournal, xTruncate,
    xSync,   xFileSize, xLock,        xUnlock,       xCheckReservedLock,
    xFileControl, xSectorSize, xDeviceCharacteristicsKeyed, nullptr, nullptr,
    nullptr, nullptr,   nullptr,      nullptr};

bool isOurs(const sqlite3_file* f) {
    return f && (f->pMethods == &kPlainMethods || f->pMethods == &kDbMethods || f->pMethods == &kJournalMethods);
}

// ---- the VFS --------------------------------------------------------------------------------------

int vfsOpen(sqlite3_vfs*, const char* zName, sqlite3_file* pFile, int flags, int* pOutFlags) {
    CodecFile* f = new (pFile) CodecFile();
    f->base.pMethods = nullptr;
    f->real = reinterpret_cast<sqlite3_file*>(reinterpret_cast<char*>(pFile) + kRealOffset);
    std::memset(f->real, 0, static_cast<size_t>(g_real->szOsFile));
    if (flags & SQLITE_OPEN_MAIN_DB) {
        if (t_pending.armed) {
            f->key = t_pending.key;
            t_pending.armed = false;
        }
        if (f->key) f->kind = Kind::Db;
    } else if ((flags & (SQLITE_OPEN_MAIN_JOURNAL | SQLITE_OPEN_WAL)) && zName) {
        sqlite3_file* dbf = sqlite3_database_file_object(zName);
        if (isOurs(dbf) && asCodec(dbf)->kind == Kind::Db) {
            if (flags & SQLITE_OPEN_WAL) {
                // Shared-memory-free WAL (exclusive locking mode) would bypass the journal codec.
                f->~CodecFile();
                pFile->pMethods = nullptr;
                return SQLITE_CANTOPEN;
            }
            f->db = asCodec(dbf);
            f->key = f->db->key;
            f->kind = Kind::Journal;
        }
    }
    int rc = g_real->xOpen(g_real, zName, f->real, flags, pOutFlags);
    if (rc != SQLITE_OK) {
        f->~CodecFile();
        pFile->pMethods = nullptr;
        return rc;
    }
    switch (f->kind) {
    case Kind::Plain: f->base.pMethods = &kPlainMethods; break;
    case Kind::Db: f->base.pMethods = &kDbMethods; break;
    case Kind::Journal: f->base.pMethods = &kJournalMethods; break;
    }
    return SQLITE_OK;
}

int vfsDelete(sqlite3_vfs*, const char* z, int sync) { return g_real->xDelete(g_real, z, sync); }
int vfsAccess(sqlite3_vfs*, const char* z, int flags, int* out) { return g_real->xAccess(g_real, z, flags, out); }
int vfsFullPathname(sqlite3_vfs*, const char* z, int n, char* out) {
    return g_real->xFullPathname(g_real, z, n, out);
}
void* vfsDlOpen(sqlite3_vfs*, const char* z) { return g_real->xDlOpen(g_real, z); }
void vfsDlError(sqlite3_vfs*, int n, char* z) { g_real->xDlError(g_real, n, z); }
void (*vfsDlSym(sqlite3_vfs*, void* h, const char* z))(void) { return g_real->xDlSym(g_real, h, z); }
void vfsDlClose(sqlite3_vfs*, void* h) { g_real->xDlClose(g_real, h); }
int vfsRandomness(sqlite3_vfs*, int n, char* z) { return g_real->xRandomness(g_real, n, z); }
int vfsSleep(sqlite3_vfs*, int us) { return g_real->xSleep(g_real, us); }
int vfsCurrentTime(sqlite3_vfs*, double* t) { return g_real->xCurrentTime(g_real, t); }
int vfsGetLastError(sqlite3_vfs*, int n, char* z) {
    return g_real->xGetLastError ? g_real->xGetLastError(g_real, n, z) : 0;
}
int vfsCurrentTimeInt64(sqlite3_vfs*, sqlite3_int64* t) {
    if (g_real->iVersion >= 2 && g_real->xCurrentTimeInt64) return g_real->xCurrentTimeInt64(g_real, t);
    double d = 0;
    int rc = g_real->xCurrentTime(g_real, &d);
    *t = static_cast<sqlite3_int64>(d * 86400000.0);
    return rc;
}

void registerVfs() {
    g_real = sqlite3_vfs_find(nullptr);
    std::memset(&g_vfs, 0, sizeof g_vfs);
    g_vfs.iVersion = 2;
    g_vfs.szOsFile = static_cast<int>(kRealOffset) + g_real->szOsFile;
    g_vfs.mxPathname = g_real->mxPathname;
    g_vfs.zName = "galv-codec";
    g_vfs.xOpen = vfsOpen;
    g_vfs.xDelete = vfsDelete;
    g_vfs.xAccess = vfsAccess;
    g_vfs.xFullPathname = vfsFullPathname;
    g_vfs.xDlOpen = vfsDlOpen;
    g_vfs.xDlError = vfsDlError;
    g_vfs.xDlSym = vfsDlSym;
    g_vfs.xDlClose = vfsDlClose;
    g_vfs.xRandomness = vfsRandomness;
    g_vfs.xSleep = vfsSleep;
    g_vfs.xCurrentTime = vfsCurrentTime;
    g_vfs.xGetLastError = vfsGetLastError;
    g_vfs.xCurrentTimeInt64 = vfsCurrentTimeInt64;
    sqlite3_vfs_register(&g_vfs, 0);
}

}  // namespace

const char* VfsName() {
    static std::once_flag once;
    std::call_once(once, registerVfs);
    return g_vfs.zName;
}

int64_t KeyedFileSize(sqlite3* db, const char* schema) {
    sqlite3_file* file = nullptr;
    if (sqlite3_file_control(db, schema, SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK || !file) return -1;
    if (file->pMethods != &kDbMethods) return -1;
    sqlite3_int64 size = 0;
    if (file->pMethods->xFileSize(file, &size) != SQLITE_OK) return -1;
    return size;
}

TOpenKeyScope::TOpenKeyScope(pagecodec::CodecKeyPtr key)
    : previousArmed_(t_pending.armed), previousKey_(std::move(t_pending.key)) {
    t_pending.armed = true;
    t_pending.key = std::move(key);
}

TOpenKeyScope::~TOpenKeyScope() {
    t_pending.armed = previousArmed_;
    t_pending.key = std::move(previousKey_);
}

bool TOpenKeyScope::Used() const { return !t_pending.armed; }

}  // namespace galv::codecvfs
