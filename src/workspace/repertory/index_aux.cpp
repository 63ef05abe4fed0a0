/*
 * Builds, loads and reads four binary index files derived from the repertory database. Three are
 * flat tables addressed directly by id, which the builders fill in memory and save whole; the
 * fourth is a run of variable-length records, streamed to disk and read back in sequence. Numbers
 * are stored low byte first. The tables carry no header, so a reader depends on the same offset
 * formula as its builder, and for the category statistics also on a row length taken from the
 * database.
 */
#include "workspace/repertory/index_aux.h"

#include <QDir>
#include <QFile>
#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "ground/messages/messages.h"
#include "storage/db/sqlitedb.h"
#include "storage/util/filebuffer.h"
#include "workspace/repertory/index_files.h"

namespace galv {

namespace {

// Tables are allocated by the highest id the database reports; anything above these is taken for
// damage rather than a reason to allocate gigabytes.
constexpr int64_t kMaxRubricId = 1 << 24;
constexpr int64_t kMaxRemCatBytes = int64_t(256) << 20;

[[noreturn]] void damaged(const QString& name) {
    throw EIndexFile(name, MsgFmt(MsgId::RepertoryFileDamaged, {QDir::toNativeSeparators(name)}));
}

// The integer of the first column of a one-value statement; 0 when it is null or there is no row.
int64_t scalar(TDISqlite3UniDirQuery& q, const std::string& sql) {
    // The query is closed before and after, so the caller can open its next statement on it at
    // once.
    if (q.Active()) q.Close();
    q.Open(sql);
    int64_t v = (!q.Eof() && !q.IsNull(0)) ? q.AsInt64(0) : 0;
    q.Close();
    return v;
}

inline int32_t getInt32(const unsigned char* p) {
    // Joining single bytes works at any alignment and on any byte order; the unsigned casts keep
    // the top byte's shift out of the sign bit.
    uint32_t v = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
    return static_cast<int32_t>(v);
}

inline void setInt32(std::string& s, size_t at, int32_t v) {
    s[at] = static_cast<char>(v);
    s[at + 1] = static_cast<char>(v >> 8);
    s[at + 2] = static_cast<char>(v >> 16);
    s[at + 3] = static_cast<char>(v >> 24);
}

}  // namespace

// ---- remedy counts ----

void BuildRemedyCountIndex(const std::string& /*symptomTable*/, const std::string& bridgeTable,
                           const QString& fileName, TDISqlite3UniDirQuery& query) {
    if (query.Active()) query.Close();
    query.Open("SELECT MAX(SymId) FROM " + bridgeTable);
    const bool none = query.Eof() || query.IsNull(0);
    // One more than the highest id, since the count of rubric n takes bytes 2n - 1 and 2n. A
    // highest id of 3 gives m = 4 and 8 bytes, with rubric 3 at bytes 5 and 6. An empty bridge
    // table gives an empty file.
    const int64_t m = none ? 0 : query.AsInt64(0) + 1;
    query.Close();
    if (m < 0 || m > kMaxRubricId) throw std::runtime_error("Rubric id out of range: " + std::to_string(m - 1));
    std::string bytes(static_cast<size_t>(m * 2), '\0');
    query.Open("SELECT SymId, COUNT(*) AS RemCount FROM " + bridgeTable + " GROUP BY SymId ORDER BY SymId");
    while (!query.Eof()) {
        const int64_t symId = query.AsInt64(0);
        int64_t count = query.AsInt64(1);
        // Rubric ids below 1 have no place in the table.
        if (symId >= 1 && symId < m) {
            // The file holds signed 16-bit counts.
            if (count > 32767) count = 32767;
            // Low byte first: a count of 300 is stored as 0x2C, 0x01.
            bytes[static_cast<size_t>(2 * symId - 1)] = static_cast<char>(count & 0xFF);
            bytes[static_cast<size_t>(2 * symId)] = static_cast<char>((count >> 8) & 0xFF);
        }
        query.Next();
    }
    query.Close();
    SaveIndexFile(fileName, bytes);
}

std::string LoadRemedyCountIndex(const QString& fileName) {
    std::string image = ReadIndexFile(fileName);
    if (image.size() % 2 != 0) damaged(fileName);
    return image;
}

int GetRemedyCount(std::string_view image, int32_t symId) {
    // Byte 2n must lie inside the image: with 8 bytes, rubric 3 needs 7 and is read, rubric 4
    // needs 9 and yields 0. The 64-bit product cannot overflow for a large id.
    if (symId < 1 || static_cast<int64_t>(symId) * 2 + 1 > static_cast<int64_t>(image.size())) return 0;
    const auto* p = reinterpret_cast<const unsigned char*>(image.data()) + (2 * static_cast<size_t>(symId) - 1);
    return static_cast<int16_t>(static_cast<uint16_t>(p[0] | (p[1] << 8)));
}

// ---- notes ----

void BuildNotesIndex(const QString& fileName, TDISqlite3UniDirQuery& query) {
    const int64_t m = scalar(query, "SELECT MAX(SymId) FROM Symptoms");
    if (m < 0 || m > kMaxRubricId) throw std::runtime_error("Rubric id out of range: " + std::to_string(m));
    // Starts with every rubric marked as having no notes; the rows below only set flags.
    std::string bytes(static_cast<size_t>(m), '\0');
    query.Open("SELECT SymId FROM SymNotesBridge GROUP BY SymId");
    while (!query.Eof()) {
        const int64_t symId = query.AsInt64(0);
        if (symId >= 1 && symId <= m) bytes[static_cast<size_t>(symId - 1)] = 1;
        query.Next();
    }
    query.Close();
    SaveIndexFile(fileName, bytes);
}

std::string LoadNotesIndex(const QString& fileName) { return ReadIndexFile(fileName); }

bool HasNotes(std::string_view image, int32_t symId) {
    // The lower bound is tested first, as the index symId - 1 would wrap around for 0.
    return symId >= 1 && static_cast<size_t>(symId) <= image.size() && image[static_cast<size_t>(symId) - 1] == 1;
}

// ---- category-remedy statistics ----

TRemCatDims ReadRemCatDims(TDISqlite3UniDirQuery& query) {
    TRemCatDims d;
    const int64_t n = scalar(query, "SELECT MAX(RemId) FROM Remedies WHERE SymCount>0");
    const int64_t c = scalar(query, "SELECT MAX(CatId) FROM Categories");
    // Null results arrive as 0 and negative ones are raised to 0, so an empty database gives an
    // empty table.
    d.RemCount = static_cast<int32_t>(std::clamp<int64_t>(n, 0, INT32_MAX));
    d.CatCount = static_cast<int32_t>(std::clamp<int64_t>(c, 0, INT32_MAX));
    return d;
}

void BuildRemCatStatsIndex(const QString& fileName, TDISqlite3UniDirQuery& query) {
    const TRemCatDims dims = ReadRemCatDims(query);
    const int64_t n = dims.RemCount, c = dims.CatCount;
    if (n * c * 8 > kMaxRemCatBytes) throw std::runtime_error("Category statistics table too large");
    std::string bytes(static_cast<size_t>(n * c * 8), '\0');
    query.Open("SELECT CatId, RemId, CatRemSymCount, CatRemPercent FROM RemCatStats");
    while (!query.Eof()) {
        const int64_t cat = query.AsInt64(0), rem = query.AsInt64(1);
        // Rows outside the table (a category or remedy above the maxima) have no place in it.
        if (cat >= 1 && cat <= c && rem >= 1 && rem <= n) {
            // One row of n pairs per category, 8 bytes a pair. With n = 100, category 2 and remedy
            // 3 give (100 + 2) * 8 = 816: the count is at 816 and the percent at 820.
            const size_t at = static_cast<size_t>((n * (cat - 1) + (rem - 1)) * 8);
            setInt32(bytes, at, query.AsInteger(2));
            setInt32(bytes, at + 4, query.AsInteger(3));
        }
        query.Next();
    }
    query.Close();
    SaveIndexFile(fileName, bytes);
}

TRemCatStatsLoad LoadRemCatStats(const QString& fileName, TDISqlite3UniDirQuery& query) {
    TRemCatStatsLoad r;
    const TRemCatDims dims = ReadRemCatDims(query);
    // The row length comes from the database as it is now, not from the file. If the highest
    // remedy id has changed since the file was built, the offsets no longer fit its rows;
    // SizeMatches reports a size that differs.
    r.RowLength = dims.RemCount;
    r.Image = ReadIndexFile(fileName);
    r.Size = static_cast<int32_t>(r.Image.size());
    r.SizeMatches = static_cast<int64_t>(r.Size) == int64_t(dims.CatCount) * dims.RemCount * 8;
    return r;
}

bool GetRemCatStats(std::string_view image, int32_t rowLength, int32_t catId, int32_t remId, int32_t& symCount,
                    int32_t& percent) {
    // A remedy beyond the row would land in the next category: with rows of 100, remedy 101 of
    // category 1 has the offset of remedy 1 of category 2. On false the output arguments stay
    // untouched.
    if (catId < 1 || remId < 1 || remId > rowLength) return false;
    const int64_t at = (int64_t(rowLength) * (catId - 1) + (remId - 1)) * 8;
    if (at + 8 > static_cast<int64_t>(image.size())) return false;
    const auto* p = reinterpret_cast<const unsigned char*>(image.data()) + at;
    symCount = getInt32(p);
    percent = getInt32(p + 4);
    return true;
}

// ---- synthetic materia medica ----

void BuildSynMMIndex(const std::string& bridgeTable, TDISqlite3UniDirQuery& maxQuery, const QString& fileName,
                     TDISqlite3UniDirQuery& rowQuery) {
    const int64_t maxRem = scalar(maxQuery, "SELECT MAX(RemId) FROM GalvBaseData.Remedies");
    if (rowQuery.Active()) rowQuery.Close();
    rowQuery.Open("SELECT SymId, RemId, RemGrade FROM " + bridgeTable + " ORDER BY SymId, RemId");

    TIndexFileSet set;
    QFile file(set.Add(fileName));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw EIndexFile(fileName, MsgFmt(MsgId::IndexFileNotWritten, {QDir::toNativeSeparators(fileName)}));
    TFileStreamBuffer out(2000000, &file);

    std::vector<uint32_t> record;  // header (SymId, k) and entries
    record.reserve(static_cast<size_t>(std::clamp<int64_t>(maxRem, 0, 65535)) + 2);
    int64_t current = -1;
    // The entry count is known only once the rubric's rows have ended, so it is filled in here. A
    // record with nothing but its header is not written, nor is the empty one before the first
    // row.
    auto flush = [&] {
        if (record.size() > 2) {
            record[1] = static_cast<uint32_t>(record.size() - 2);
            out.Write(record.data(), static_cast<int32_t>(record.size() * 4));
        }
    };
    while (!rowQuery.Eof()) {
        const int64_t symId = rowQuery.AsInt64(0);
        const int64_t remId = rowQuery.AsInt64(1);
        const int64_t grade = rowQuery.AsInt64(2);
        // The query sorts by SymId, so a new id means that the previous rubric is complete.
        if (symId != current) {
            flush();
            record.assign({static_cast<uint32_t>(symId), 0u});
            current = symId;
        }
        // An entry keeps the remedy number in 16 bits; a repeated bridge row adds nothing, so no record
        // holds more entries than there are remedies.
        const bool fits = symId >= 1 && symId <= INT32_MAX && remId >= 1 && remId <= 65535 && remId <= maxRem &&
                          grade >= 0 && grade <= 32767;
        // Rows are sorted by remedy within a rubric, so a repeat directly follows its first entry
        // and comparing with the last one is enough; the first grade is kept. Remedy 12 with grade
        // 3 becomes 12 + 3 * 65536 = 196620.
        if (fits && (record.size() == 2 || (record.back() & 0xFFFF) != static_cast<uint32_t>(remId)))
            record.push_back(static_cast<uint32_t>(remId) | static_cast<uint32_t>(grade) << 16);
        rowQuery.Next();
    }
    // No later row follows the last rubric to trigger its writing.
    flush();
    rowQuery.Close();
    // The stream buffer must be emptied into the file before the file's own flush, whose result
    // then covers the last bytes as well.
    out.Flush();
    if (!file.flush())
        throw EIndexFile(fileName, MsgFmt(MsgId::IndexFileNotWritten, {QDir::toNativeSeparators(fileName)}));
    file.close();
    // Reached only after the data is flushed and the file closed; an exception on the way leaves
    // the set uncommitted.
    set.Commit();
}

// The index is not checked here; it must lie in 0 .. Count - 1.
int32_t TSynMMRecord::RemId(int32_t i) const { return getInt32(Entries + 4 * i) & 0xFFFF; }
int32_t TSynMMRecord::Grade(int32_t i) const {
    // The unsigned shift fills with zeros, so a grade with its top bit set does not turn negative.
    return static_cast<int32_t>(static_cast<uint32_t>(getInt32(Entries + 4 * i)) >> 16);
}

bool TSynMMReader::Next(TSynMMRecord& record) {
    // Damage is final: once found, further calls keep returning false.
    if (FDamaged || FPos >= FImage.size()) return false;
    const size_t left = FImage.size() - FPos;
    const auto* p = reinterpret_cast<const unsigned char*>(FImage.data()) + FPos;
    if (left < 8) {
        FDamaged = true;
        return false;
    }
    const int32_t symId = getInt32(p);
    const int32_t count = getInt32(p + 4);
    // Dividing the space left avoids overflow from a huge count. With 20 bytes left, (20 - 8) / 4
    // allows 3 entries. The test for a negative count must come before the cast to size_t.
    if (symId < 1 || count < 0 || static_cast<size_t>(count) > (left - 8) / 4) {
        FDamaged = true;
        return false;
    }
    record.SymId = symId;
    record.Count = count;
    // Points into the image, which must therefore outlive the record.
    record.Entries = p + 8;
    FPos += 8 + static_cast<size_t>(count) * 4;
    return true;
}

std::string CheckSynMMImage(std::string_view image) {
    TSynMMReader reader(image);
    TSynMMRecord rec;
    int32_t prev = 0;
    while (reader.Next(rec)) {
        // Starting from 0, this demands strictly ascending ids, so a repeated rubric is refused as
        // well.
        if (rec.SymId <= prev) return "rubric ids out of order";
        prev = rec.SymId;
    }
    // Next returns false both at the end and on damage, so only Damaged tells them apart. An empty
    // image passes.
    return reader.Damaged() ? "record does not fit the file" : std::string();
}

std::string LoadSynMMIndex(const QString& fileName) {
    std::string image = ReadIndexFile(fileName);
    if (!CheckSynMMImage(image).empty()) damaged(fileName);
    return image;
}

}  // namespace galv
