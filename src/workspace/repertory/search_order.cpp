/*
 * Stores the sorted order of an index's rubrics in a file, so that it can be reused while the
 * index stays the same. WriteSearchOrder ranks the rubric texts and saves the ranks with a hash of
 * the index and a fingerprint of the collation. LoadSearchOrder accepts a file only when its
 * layout, checksum, ranks and index hash all fit, and otherwise leaves StoredOrder empty. The
 * fingerprint is not compared here; it travels in StoredOrder for whoever uses the ranks.
 */
#include "workspace/repertory/search_order.h"

#include <QFile>
#include <bit>
#include <cstring>

#include "storage/base/codepage.h"
#include "workspace/repertory/collation.h"
#include "workspace/repertory/index_files.h"
#include "workspace/repertory/searchdata.h"

namespace galv {

namespace {

constexpr char kMagic[8] = {'G', 'A', 'L', 'V', 'O', 'R', 'D', '\x01'};
// DecodeSearchOrder reads at the fixed offsets this gives: index hash at 8, collation at 16, count
// at 24, ranks from 28.
constexpr size_t kHeaderSize = 8 + 8 + 8 + 4;  // magic, index hash, collation, count
constexpr size_t kTrailerSize = 8;              // hash of everything before it

// A quick 64-bit hash over bytes: it only has to notice that an index changed, not resist forgery.
class THash {
public:
    // Takes eight bytes a step. A rest of one to seven bytes is padded with zeros and its length
    // put in the free top byte, so 11 bytes give one full word and a tail marked 3. The split into
    // calls counts: 3 bytes and then 5 hash differently from 8 at once, so both sides must feed
    // the same pieces.
    void Add(const void* data, size_t n) {
        const char* p = static_cast<const char*>(data);
        FLength += n;
        while (n >= 8) {
            uint64_t w;
            std::memcpy(&w, p, 8);
            Mix(w);
            p += 8;
            n -= 8;
        }
        uint64_t tail = 0;
        if (n) {
            std::memcpy(&tail, p, n);
            Mix(tail ^ (uint64_t{n} << 56));
        }
    }
    void AddInt(uint64_t v) { Add(&v, sizeof v); }
    uint64_t Value() const {
        // Works on a copy of the state, so more data can be added after reading a value.
        uint64_t h = FState ^ FLength;
        h ^= h >> 33;
        h *= 0xFF51AFD7ED558CCDull;
        h ^= h >> 33;
        return h;
    }

private:
    void Mix(uint64_t w) {
        FState = (FState ^ w) * 0x9E3779B97F4A7C15ull;
        // Multiplication carries only towards the high bits; the shift brings them back down so
        // that they affect the low ones too.
        FState ^= FState >> 29;
    }
    uint64_t FState = 0x243F6A8885A308D3ull;
    uint64_t FLength = 0;
};

void put64(std::string& out, uint64_t v) {
    char b[8];
    std::memcpy(b, &v, 8);
    out.append(b, 8);
}

uint64_t get64(const char* p) {
    uint64_t v;
    // Copied rather than cast, because p points into a byte buffer with no promised alignment.
    std::memcpy(&v, p, 8);
    return v;
}

int32_t get32(const char* p) {
    int32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

}  // namespace

static_assert(std::endian::native == std::endian::little, "the order file is written as little-endian");

// Relies on the rows of one rubric standing next to each other. SymIds 4, 4, 7, 7, 9 give the
// first rows 0, 2, 4; an empty index gives an empty list.
std::vector<int32_t> RubricFirstRows(const TRepSearchData& index) {
    std::vector<int32_t> first;
    for (int32_t r = 0; r < index.RowCount; ++r)
        if (r == 0 || index.Rows[r].SymId != index.Rows[r - 1].SymId) first.push_back(r);
    return first;
}

std::vector<int32_t> ComputeSearchOrder(const TRepSearchData& index, const std::vector<int32_t>& firstRows,
                                        const TRubricCollation& collation, bool displayUppercase) {
    std::vector<std::string> texts;
    std::vector<int32_t> ids;
    texts.reserve(firstRows.size());
    ids.reserve(firstRows.size());
    for (int32_t row : firstRows) {
        std::string t = index.DecodeSymptomText(row);
        // Uppercased before ranking, since changing the case can change the order. Entry i of
        // texts and ids belongs to firstRows[i].
        texts.push_back(displayUppercase ? cp1250::toUpper(t) : std::move(t));
        ids.push_back(index.Rows[row].SymId);
    }
    return collation.Ranks(texts, ids);
}

uint64_t SearchIndexHash(const TRepSearchData& index) {
    THash h;
    // Each length goes in ahead of its data, so bytes that move from one part to the next still
    // change the hash.
    h.AddInt(index.WordListImage.size());
    h.Add(index.WordListImage.data(), index.WordListImage.size());
    h.AddInt(index.WordOffsets.size());
    h.Add(index.WordOffsets.data(), index.WordOffsets.size() * sizeof(int32_t));
    h.AddInt(index.SymptomTextImage.size());
    h.Add(index.SymptomTextImage.data(), index.SymptomTextImage.size());
    h.AddInt(index.Rows.size());
    h.Add(index.Rows.data(), index.Rows.size() * sizeof(TSymptomIndexEntry));
    return h.Value();
}

// Identifies a collation by how it ranks sample texts, so a change in its behaviour shows even
// under the same settings. Editing the probes changes the fingerprints, and stored ones then no
// longer match.
uint64_t CollationFingerprint(const TRubricCollation& collation, bool displayUppercase) {
    // Texts whose relative order differs between collations: case, diacritics, "ch", digits,
    // punctuation and blanks (code page 1250).
    static const char* const kProbes[] = {
        "a", "A", "\xE1", "\xC1", "\xE4", "b", "c", "\xE8", "\xC8", "ch", "Ch", "CH", "h", "hz", "i", "\xED",
        "l", "\xBE", "\xE5", "n", "\xF2", "o", "\xF4", "\xF3", "r", "\xE0", "s", "\x9A", "\x8A", "t", "\x9D",
        "u", "\xFA", "\xF9", "y", "\xFD", "z", "\x9E", "\x8E", "\xDF", "ss", "1", "2", "10", "9", "a b", "ab",
        "a-b", "a,b", "a (b)", "(a)", "a.b", "a'b", "a/b", "-a", " a", "", "ae", "\xE4z", "oe", "\xF6", "cz",
        "\xE8" "a", "d\xBE", "dz", "d\x9E", "Bolest", "bolest", "bolesti", "Bolest hlavy", "bolest, hlava",
    };
    std::vector<std::string> texts;
    std::vector<int32_t> ids;
    for (const char* p : kProbes) {
        texts.emplace_back(p);
        if (displayUppercase) texts.back() = cp1250::toUpper(texts.back());
        ids.push_back(static_cast<int32_t>(ids.size()));
    }
    const std::vector<int32_t> rank = collation.Ranks(texts, ids);
    THash h;
    h.AddInt(collation.UsesLocale() ? 1 : 0);
    h.AddInt(displayUppercase ? 1 : 0);
    h.Add(rank.data(), rank.size() * sizeof(int32_t));
    return h.Value();
}

// Three rubrics give 28 + 12 + 8 = 48 bytes. The final hash covers header and ranks, so it has to
// be computed after both are in place.
std::string EncodeSearchOrder(const TStoredSearchOrder& order) {
    std::string out(kMagic, sizeof kMagic);
    put64(out, order.IndexHash);
    put64(out, order.Collation);
    const int32_t n = static_cast<int32_t>(order.Rank.size());
    out.append(reinterpret_cast<const char*>(&n), 4);
    out.append(reinterpret_cast<const char*>(order.Rank.data()), order.Rank.size() * sizeof(int32_t));
    THash h;
    h.Add(out.data(), out.size());
    put64(out, h.Value());
    return out;
}

// Writes to out only after the last test, so a refused file leaves it unchanged.
bool DecodeSearchOrder(std::string_view bytes, int32_t rubrics, TStoredSearchOrder& out) {
    if (rubrics <= 0 || bytes.size() < kHeaderSize + kTrailerSize) return false;
    // The size test above keeps this unsigned subtraction from wrapping round.
    const size_t body = bytes.size() - kHeaderSize - kTrailerSize;
    if (body % 4 != 0 || body / 4 != static_cast<size_t>(rubrics)) return false;
    const char* p = bytes.data();
    if (std::memcmp(p, kMagic, sizeof kMagic) != 0 || get32(p + 24) != rubrics) return false;
    THash h;
    h.Add(p, bytes.size() - kTrailerSize);
    if (h.Value() != get64(p + bytes.size() - kTrailerSize)) return false;
    std::vector<int32_t> rank(static_cast<size_t>(rubrics));
    std::memcpy(rank.data(), p + kHeaderSize, body);
    std::vector<bool> seen(static_cast<size_t>(rubrics), false);
    for (int32_t r : rank) {
        // The ranks must be a permutation of 0 to rubrics-1: 0, 2, 1 passes, while 0, 2, 2 and 0,
        // 1, 3 fail. The checksum shows only that the bytes are as they were written.
        if (r < 0 || r >= rubrics || seen[static_cast<size_t>(r)]) return false;
        seen[static_cast<size_t>(r)] = true;
    }
    out.IndexHash = get64(p + 8);
    out.Collation = get64(p + 16);
    out.Rank = std::move(rank);
    return true;
}

void LoadSearchOrder(TRepSearchData& index, const QString& fileName) {
    // Cleared first, so each early return means that there is no stored order.
    index.StoredOrder = {};
    if (fileName.isEmpty() || index.RowCount == 0) return;
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly)) return;
    // The file's own size is checked against the index before anything is allocated for it.
    const qint64 expected = static_cast<qint64>(kHeaderSize + kTrailerSize) + qint64{4} * index.RowCount;
    // RowCount is only an upper bound, as a rubric may span several rows: 5 rows allow up to 56
    // bytes, and with 3 rubrics DecodeSearchOrder then insists on 48.
    if (f.size() < static_cast<qint64>(kHeaderSize + kTrailerSize) || f.size() > expected) return;
    const QByteArray bytes = f.readAll();
    if (bytes.size() != f.size()) return;
    const std::vector<int32_t> first = RubricFirstRows(index);
    TStoredSearchOrder order;
    if (!DecodeSearchOrder(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())),
                           static_cast<int32_t>(first.size()), order))
        return;
    // Hashes the whole index, so it comes after the cheaper tests.
    if (order.IndexHash != SearchIndexHash(index)) return;
    index.StoredOrder = std::move(order);
}

void WriteSearchOrder(const TRepSearchData& index, const QString& fileName) {
    const TRubricCollation collation;
    TStoredSearchOrder order;
    order.IndexHash = SearchIndexHash(index);
    // Fingerprint and ranks must come from the same collation and case setting, or the file would
    // describe an order it does not hold.
    order.Collation = CollationFingerprint(collation, false);
    order.Rank = ComputeSearchOrder(index, RubricFirstRows(index), collation, false);
    SaveIndexFile(fileName, EncodeSearchOrder(order));
}

}  // namespace galv
