/*
 * These tests drive the block codec first and then the archive built on it. A block is sorted into
 * a column, turned into move-to-front values and symbols, coded behind a 20-byte header and then
 * taken back step by step; helpers make repeatable input so that exact coded bytes can be
 * compared. The container tests use a temporary folder per test, add files, and read the archive
 * back as raw bytes, through the manager or by extraction. Several of them change bytes at known
 * offsets and expect a refusal that leaves no output. Prompts are replaced by lambdas that record
 * the question and supply the answer.
 */
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <random>

#include "storage/archive/archiveerrors.h"
#include "storage/archive/blockcodec.h"
#include "storage/archive/blocksort.h"
#include "storage/archive/mtfcoder.h"
#include "storage/archive/resource.h"

using namespace galv;
using bwarc::kBlockSize;

namespace {

// The arithmetic is unsigned and wraps modulo 2^32, so a given seed yields the same bytes on every
// platform; the codec's table of expected CRCs and coded bytes depends on that. Bits 16 and up are
// used because the low bits of such a generator repeat after a short period. A small mod gives a
// small alphabet: with 4 the bytes are 0 to 3, which makes long repeats and many zero runs.
std::string Lcg(size_t n, uint32_t seed, uint32_t mod = 256) {
    std::string out(n, '\0');
    uint32_t x = seed;
    for (auto& c : out) {
        x = x * 1103515245u + 12345u;
        c = static_cast<char>((x >> 16) % mod);
    }
    return out;
}

std::string AllByteValues(size_t repeat = 1) {
    std::string s;
    for (size_t r = 0; r < repeat; ++r)
        for (int b = 0; b < 256; ++b) s.push_back(static_cast<char>(b));
    return s;
}

// The fixed seed makes every call start the same sequence, so Text(2000) is the beginning of
// Text(3000), and a test can call it again to get the expected content instead of keeping a copy.
// Accented words add bytes above 127.
std::string Text(size_t n) {
    static const char* words[] = {"Hlava", "bolesť", "ráno", "horšie", "po", "jedle", "Mind", "anxiety", "night",
                                  "worse", "cold", "amel.", "Arn.", "Bell.", "Calc.", "Nux-v.", "Puls.", "Sulph."};
    std::mt19937 rng(3);
    std::string s;
    while (s.size() < n) {
        // The divisor must equal the number of entries in words: a larger one would read past the
        // array, a smaller one would leave words out, and either would change the text.
        s += words[rng() % 18];
        s += rng() % 9 == 0 ? "\r\n" : " ";
    }
    // The loop stops at or past n, so the surplus is cut here. The cut may fall inside a word or a
    // multi-byte character, which does not matter because the data is handled as bytes.
    s.resize(n);
    return s;
}

// A file that cannot be opened gives a marker text instead of an empty string, so that a missing
// output is not taken for a correctly extracted 0-byte member.
std::string ReadFile(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return "(missing)";
    return f.readAll().toStdString();
}

// The function returns void because gtest's ASSERT macros need it. A failed assertion leaves just
// this function and the calling test goes on, with the failure recorded. Opening with WriteOnly
// truncates, so an existing file is replaced whole.
void WriteFile(const QString& path, const std::string& data) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(data.data(), static_cast<qint64>(data.size())), static_cast<qint64>(data.size()));
}

// The caller must make sure that four bytes exist from the given offset on, as there is no range
// check here. The same holds for SetLe32, which overwrites four bytes in place and leaves the
// length alone.
uint32_t Le32(const std::string& s, size_t at) {
    return bwarc::GetLE32(reinterpret_cast<const uint8_t*>(s.data() + at));
}
void SetLe32(std::string& s, size_t at, uint32_t v) { bwarc::PutLE32(reinterpret_cast<uint8_t*>(s.data() + at), v); }

// Compresses one block and expands it again, passing the header and the coded bytes separately as
// the expander wants them. The checks are EXPECT and not ASSERT because the function returns a
// value; the caller still has to compare the returned bytes. The block must not be longer than
// kBlockSize, the size of the buffer it is expanded into.
std::string Roundtrip(const std::string& block, bwarc::TDataBlockHeader* header = nullptr) {
    bwarc::TCompressor c;
    std::vector<uint8_t> out;
    c.CompressBlock(reinterpret_cast<const uint8_t*>(block.data()), static_cast<int32_t>(block.size()), out);
    const auto h = bwarc::TDataBlockHeader::ReadFrom(out.data());
    // The compressed size in the header counts the coded bytes without the header itself: for the
    // block "A" it is 3 and the output is 23 bytes long.
    EXPECT_EQ(h.CompressedSize + bwarc::kDataBlockHeaderSize, out.size());
    if (header) *header = h;
    bwarc::TExpander e;
    std::vector<uint8_t> back(kBlockSize);
    const auto r = e.ExpandBlock(h, out.data() + bwarc::kDataBlockHeaderSize, kBlockSize, back.data());
    EXPECT_TRUE(r.CrcOk);
    // The buffer is a full block long, so the length reported by the expander decides how much of
    // it is content.
    return std::string(reinterpret_cast<const char*>(back.data()), static_cast<size_t>(r.Length));
}

// gtest builds a new fixture for each test, so tests share no files; QTemporaryDir deletes the
// folder with its content when the fixture goes.
class ArchiveTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString Path(const QString& name) const { return dir.filePath(name); }
    // Writes a source file into the test's folder and returns its full path, ready to be handed to
    // AddFile or AddList. A folder inside the name, as in "sub/CASE.PMS", must have been made
    // before.
    QString Source(const QString& name, const std::string& data) {
        const QString p = Path(name);
        WriteFile(p, data);
        return p;
    }
    // mkpath also succeeds for a folder that is already there, so the function can be called again
    // for the same name; files in it stay.
    QString OutDir(const QString& name = "out") {
        QDir(dir.path()).mkpath(name);
        return Path(name);
    }
};

}  // namespace

// ------------------------------------------------------------------------------------------------
// Block codec

TEST(BlockCodec, CodedBitsMatchTheFormat) {
    // Written independently from the format description (suffix order, move-to-front, zero runs and
    // the two-level model); a change here breaks archives already written.
    struct Case {
        std::string data;
        uint32_t crc;
        // Sorting covers n + 1 rows, the suffixes of the block including the empty one, which
        // comes first as row 0. endMarker is the row of the whole block and primary the row of the
        // suffix that starts at the second byte. For "ABC" the rows are "", "ABC", "BC", "C",
        // which gives marker 1 and primary 2. For 1000 times 'x' the longer suffix sorts later, so
        // the whole block is row 1000 and the suffix one byte shorter is row 999.
        uint32_t primary, endMarker, codedSize, codedCrc;
        // Holds at most the first 16 coded bytes in hex, to show where a difference begins; the
        // CRC of the coded bytes covers the rest.
        const char* codedStart;
    } cases[] = {
        {"A", 0xd3d99e8b, 0, 1, 3, 0xdceb83b5, "4b9fec"},
        {"ABC", 0xa3830348, 2, 1, 5, 0x06477f4d, "4b33cb85a0"},
        {"abracadabra abracadabra", 0x05100e4e, 15, 7, 13, 0xed83cbdd, "3f09b97c2c627d4ecaffa7ccd3"},
        {AllByteValues(), 0x29058c73, 2, 1, 270, 0x0aae83d6, "1a063761e9f4a26bf40307c02cafd312"},
        {std::string(1000, 'x'), 0x3b41c9e6, 999, 1000, 6, 0x04fee9b6, "35fa1c8fb8a6"},
        {Lcg(3000, 7), 0x22559028, 918, 1266, 3061, 0x40ced3b7, "4e5e0f9832fdec933bd91b67bc16e158"},
        {Lcg(5000, 9, 4), 0x945b49ff, 4957, 1243, 1298, 0x7edc0119, "eb1739d82acfc326b0a06fe7bc34cad3"},
        {Lcg(30000, 11), 0xfaa99559, 25379, 15648, 30218, 0x382542ca, "1e4be96752fc59d3693509673aa82c2b"},
    };
    for (const auto& c : cases) {
        bwarc::TCompressor comp;
        std::vector<uint8_t> out;
        comp.CompressBlock(reinterpret_cast<const uint8_t*>(c.data.data()), static_cast<int32_t>(c.data.size()), out);
        // The header is read right below, so a shorter output has to end the test here.
        ASSERT_GE(out.size(), 20u);
        EXPECT_EQ(std::string(out.begin(), out.begin() + 4), "DATA");
        const auto h = bwarc::TDataBlockHeader::ReadFrom(out.data());
        EXPECT_EQ(h.Crc, c.crc) << c.data.size();
        EXPECT_EQ(h.PrimaryIndex, c.primary) << c.data.size();
        EXPECT_EQ(h.EndMarkerIndex, c.endMarker) << c.data.size();
        EXPECT_EQ(h.CompressedSize, c.codedSize) << c.data.size();
        const uint8_t* coded = out.data() + 20;
        EXPECT_EQ(crc32(0, coded, h.CompressedSize), c.codedCrc) << c.data.size();
        std::string hex;
        for (size_t i = 0; i < std::min<size_t>(16, h.CompressedSize); ++i) {
            char b[3];
            std::snprintf(b, sizeof b, "%02x", coded[i]);
            hex += b;
        }
        EXPECT_EQ(hex, c.codedStart);
    }
}

// The adaptive models against the rule written out plainly: frequencies, positions and cumulative
// counts after every update, for the head model and each group model, with skewed and shifting symbol
// choices (the head model's large increment lifts frequencies over their neighbours).
TEST(BlockCodec, ModelsFollowTheUpdateRule) {
    // Positions 1 to n hold the symbols. Position 0 has frequency 0 and position n + 1 keeps
    // frequency 1 and belongs to no symbol, so the total starts at n + 1. It favours plainness
    // over speed: each cumulative count is summed again when asked for.
    struct RefModel {
        int low, n, inc, limit;
        std::vector<uint32_t> freq;
        std::vector<int> sym;
        RefModel(int lo, int hi, int increment, int lim)
            : low(lo), n(hi - lo + 1), inc(increment), limit(lim), freq(size_t(n) + 2, 1), sym(size_t(n) + 2, -1) {
            freq[0] = 0;
            for (int p = 1; p <= n; ++p) sym[size_t(p)] = lo + p - 1;
        }
        // The sum runs over the positions after p, so cum(0) is the total and cum(n + 1) is 0; the
        // counts fall as the position rises.
        uint32_t cum(int p) const {
            uint32_t c = 0;
            for (int q = p + 1; q <= n + 1; ++q) c += freq[size_t(q)];
            return c;
        }
        // Halving comes first and is judged on the total before the increment, so the total may
        // stand at or above the limit until the next update. Rounding up keeps 1 at 1, so no
        // symbol loses its last count, while position 0 stays 0: frequencies 5, 1, 0 become 3, 1,
        // 0.
        void update(int p) {
            if (cum(0) >= uint32_t(limit))
                for (auto& f : freq) f = (f + 1) / 2;
            // The symbol moves to the first position of its run of equal frequencies before it is
            // raised. In a new model for symbols 2 and 3, updating position 2 walks back to 1,
            // swaps the two symbols and gives position 1 the frequency 2. The walk ends at
            // position 1 at the latest, because frequency 0 at position 0 differs from all the
            // others.
            int i = p;
            while (freq[size_t(i)] == freq[size_t(i) - 1]) --i;
            std::swap(sym[size_t(i)], sym[size_t(p)]);
            freq[size_t(i)] += uint32_t(inc);
        }
    };
    struct Config {
        int low, high, inc, limit;
    };
    // The first entry is the head model, with symbols 0 to 8; entry c from 1 on is group c + 1.
    // Group k starts at symbol 2^(k-1), so group 4 covers 8 to 15, and the last one, group 8, runs
    // on to 257. Order matters here, because the loop finds the model under test from the index.
    const Config configs[] = {{0, 8, 32, 4096},     {2, 3, 1, 256},      {4, 7, 1, 256},    {8, 15, 1, 128},
                              {16, 31, 1, 1024},    {32, 63, 1, 2048},   {64, 127, 1, 4096}, {128, 257, 1, 8192}};
    std::mt19937 rng(5);
    for (size_t c = 0; c < std::size(configs); ++c) {
        const Config& cf = configs[c];
        SCOPED_TRACE(cf.low);
        bwarc::THeadAriModel head;
        head.Init();
        bwarc::TGroupAriModel& m = c == 0 ? head.Head : head.Groups[c + 1];
        RefModel ref(cf.low, cf.high, cf.inc, cf.limit);
        const int n = cf.high - cf.low + 1;
        // The number of steps has to take every model past its limit, or halving would go
        // untested. The slowest is 128 to 257: its total starts at 131 and grows by 1, so it
        // reaches 8192 after 8061 updates. The head model starts at 10 and grows by 32, so it gets
        // to 4096 after 128.
        for (int step = 0; step < 20000; ++step) {
            // A favourite symbol that changes now and then, other symbols less and less often.
            const int favourite = (step / 3000 * 7) % n;
            // The distribution may give different numbers with another standard library. That does
            // no harm, since both models get the same symbols and no fixed result is expected. The
            // cap keeps the offset below n, which may be as small as 2.
            const int offset = std::min<int>(n - 1, static_cast<int>(std::geometric_distribution<>(0.3)(rng)));
            const int symbol = cf.low + (favourite + offset) % n;
            // The position has to be looked up anew for each step, because an update can move the
            // symbol, and both models must be updated at the same position to stay comparable.
            const int p = m.PositionOf(symbol);
            ASSERT_EQ(ref.sym[size_t(p)], symbol) << "step " << step;
            m.Update(p);
            ref.update(p);
            for (int q = 0; q <= n + 1; ++q) ASSERT_EQ(m.Cum()[q], ref.cum(q)) << "step " << step << " position " << q;
            for (int q = 1; q <= n; ++q) ASSERT_EQ(m.SymbolAt(q), ref.sym[size_t(q)]) << "step " << step;
        }
    }
}

// A run of zeros is written as digits worth 1 (symbol 0) or 2 (symbol 1), the lowest place first,
// with places worth 1, 2, 4 and so on. Four zeros are therefore {1, 0}, 2*1 + 1*2, and seven are
// {0, 0, 0}, 1 + 2 + 4. The longest run, a whole block, has no symbols listed and is checked by
// decoding alone.
TEST(BlockCodec, ZeroRunDigits) {
    struct Case {
        int run;
        std::vector<uint16_t> symbols;
    } cases[] = {{1, {0}}, {2, {1}}, {3, {0, 0}}, {4, {1, 0}}, {7, {0, 0, 0}}, {409600, {}}};
    for (const auto& c : cases) {
        std::vector<uint8_t> values(static_cast<size_t>(c.run), 0);
        std::vector<uint16_t> symbols;
        bwarc::ValuesToSymbols(values.data(), c.run, symbols);
        if (!c.symbols.empty()) {
            EXPECT_EQ(symbols, c.symbols) << c.run;
        }
        // Filled with 9 and not with 0, so that the buffer does not already look like the expected
        // zeros.
        std::vector<uint8_t> back(kBlockSize, 9);
        bwarc::TColumnDecoder dec(back.data(), kBlockSize);
        for (auto s : symbols) ASSERT_TRUE(dec.Put(s));
        ASSERT_TRUE(dec.Finish());
        EXPECT_EQ(dec.Count(), c.run);
    }
}

// The column's decoder turns the symbols of move-to-front values and zero runs back into the bytes, and
// counts every byte value as it goes; it refuses a byte past its room.
TEST(BlockCodec, ColumnDecoderGivesTheBytesAndTheirCounts) {
    for (const std::string& column : {Text(5000), Lcg(4099, 4, 3), AllByteValues(3), std::string(300, 'q') + "ab"}) {
        const auto n = static_cast<int32_t>(column.size());
        std::vector<uint8_t> values(column.size());
        bwarc::MoveToFrontEncode(reinterpret_cast<const uint8_t*>(column.data()), n, values.data());
        std::vector<uint16_t> symbols;
        bwarc::ValuesToSymbols(values.data(), n, symbols);
        std::string back(column.size(), '\0');
        bwarc::TColumnDecoder dec(reinterpret_cast<uint8_t*>(back.data()), n);
        for (auto s : symbols) ASSERT_TRUE(dec.Put(s));
        ASSERT_TRUE(dec.Finish());
        EXPECT_EQ(back, column);
        int32_t expected[256] = {};
        for (char c : column) ++expected[static_cast<uint8_t>(c)];
        // The byte counts matter beyond this test: Inverse takes such counts along with the column
        // to rebuild the block.
        EXPECT_TRUE(std::equal(expected, expected + 256, dec.Counts()));
        bwarc::TColumnDecoder small(reinterpret_cast<uint8_t*>(back.data()), n - 1);
        bool fits = true;
        // The short circuit stops feeding symbols after the first refusal. The refusal may come
        // from a Put or from Finish, so the check below accepts both. This decoder writes into the
        // buffer of the first one, which has been compared by now.
        for (auto s : symbols) fits = fits && small.Put(s);
        EXPECT_FALSE(fits && small.Finish()) << "one byte too many";
    }
}

TEST(BlockCodec, RoundTripsBlocksOfEveryKind) {
    // AllByteValues(1600) is 409600 bytes, exactly a full block. The list goes from one byte to
    // that limit and from one repeated value to noise, so both very long runs and output that
    // hardly shrinks pass through the coder.
    const std::string blocks[] = {
        "A", "AB", "BA", std::string(2, '\0'), std::string(kBlockSize, 'q'), std::string(kBlockSize, '\0'), AllByteValues(),
        AllByteValues(1600), Text(kBlockSize), Lcg(kBlockSize, 1), Lcg(kBlockSize, 2, 2), "abababababababab",
        std::string(100, '\xFF') + "a",
    };
    for (const auto& b : blocks) {
        bwarc::TDataBlockHeader h;
        EXPECT_EQ(Roundtrip(b, &h), b) << b.size();
        // The CRC in the header is zlib's CRC-32 of the plain bytes, not of the coded ones, so it
        // can be judged only after the block has been rebuilt.
        EXPECT_EQ(h.Crc, crc32(0, reinterpret_cast<const Bytef*>(b.data()), static_cast<uInt>(b.size())));
    }
}

// Two outcomes must be kept apart: sizes and indexes that cannot be right throw, while a block
// that decodes but has the wrong CRC returns with CrcOk false. One expander serves the whole test,
// so a failure that left bad state behind would show in the last check.
TEST(BlockCodec, DamagedBlocksFailCleanly) {
    const std::string block = Text(5000);
    bwarc::TCompressor c;
    std::vector<uint8_t> good;
    c.CompressBlock(reinterpret_cast<const uint8_t*>(block.data()), static_cast<int32_t>(block.size()), good);
    const auto h0 = bwarc::TDataBlockHeader::ReadFrom(good.data());
    bwarc::TExpander e;
    std::vector<uint8_t> out(kBlockSize);
    const uint8_t* coded = good.data() + 20;

    // A shorter limit than the block: refused before anything is written past it.
    EXPECT_THROW(e.ExpandBlock(h0, coded, 4999, out.data()), EArchiveCorrupt);
    // The 5000-byte block has rows 0 to 5000, so 5001 is the first index out of range. The other
    // two are the largest signed 32-bit value, where adding 1 would overflow, and the pattern that
    // reads as -1 when signed. Each index is damaged alone, starting from the good header.
    for (uint32_t bad : {5001u, 0x7FFFFFFFu, 0xFFFFFFFFu}) {
        auto h = h0;
        h.PrimaryIndex = bad;
        EXPECT_THROW(e.ExpandBlock(h, coded, kBlockSize, out.data()), EArchiveCorrupt);
        h = h0;
        h.EndMarkerIndex = bad;
        EXPECT_THROW(e.ExpandBlock(h, coded, kBlockSize, out.data()), EArchiveCorrupt);
    }
    auto h = h0;
    // The two indexes name different rows in a sound block. If they were equal, the walk would
    // start on the marker row, which holds no byte.
    h.PrimaryIndex = h.EndMarkerIndex;
    EXPECT_THROW(e.ExpandBlock(h, coded, kBlockSize, out.data()), EArchiveCorrupt);
    h = h0;
    h.Crc ^= 1;
    EXPECT_FALSE(e.ExpandBlock(h, coded, kBlockSize, out.data()).CrcOk);
    // Too few coded bytes: the decoder gets at most 20 zero bytes more.
    h = h0;
    h.CompressedSize = 2;
    try {
        e.ExpandBlock(h, coded, kBlockSize, out.data());
        ADD_FAILURE() << "no error";
    } catch (const EArchiveError& ex) {
        SUCCEED() << ex.what();
    }
    // Random bits never crash the expander.
    std::mt19937 rng(1);
    // The outcome of a round is left open, as noise may by chance decode to something. An
    // EArchiveError is accepted, whereas an exception of another type would leave the loop and
    // fail the test. The small indexes let some rounds get past the range checks.
    for (int round = 0; round < 300; ++round) {
        std::vector<uint8_t> noise(1 + rng() % 400);
        for (auto& b : noise) b = static_cast<uint8_t>(rng());
        bwarc::TDataBlockHeader hn;
        hn.CompressedSize = static_cast<uint32_t>(noise.size());
        hn.PrimaryIndex = rng() % 50;
        hn.EndMarkerIndex = rng() % 50;
        try {
            e.ExpandBlock(hn, noise.data(), kBlockSize, out.data());
        } catch (const EArchiveError&) {
        }
    }
    // The expander still works after failures.
    EXPECT_TRUE(e.ExpandBlock(h0, coded, kBlockSize, out.data()).CrcOk);
}

// The rebuilding of a block from its column, against the definition walked the plain way (one row
// after the other from the primary row): the same bytes and the same verdict, for sound columns of
// every kind and lengths both even and odd, and for columns whose indexes do not fit them.
TEST(BlockCodec, UnsortingFollowsTheDefinition) {
    // Rebuilds a block from its column by the definition and returns false if the walk meets the
    // marker row before n bytes are out. For "ABC" the column is "CAB" with marker 1: rows 0, 2
    // and 3 hold C, A and B. From primary 2 the walk takes row 2 (A), row 3 (B) and row 0 (C).
    // From primary 3 it takes B and C, then lands on row 1 and fails.
    const auto definition = [](const std::string& col, int32_t primary, int32_t marker, std::string& out) {
        const auto n = static_cast<int32_t>(col.size());
        // The column has n bytes for n + 1 rows, because the marker row has none; i therefore
        // counts bytes and r counts rows, and the two drift apart by one after the marker.
        std::vector<uint32_t> byteOf(static_cast<size_t>(n) + 1, 0), next(static_cast<size_t>(n) + 1, 0);
        for (int32_t i = 0, r = 0; r <= n; ++r)
            if (r != marker) byteOf[static_cast<size_t>(r)] = static_cast<uint8_t>(col[static_cast<size_t>(i++)]);
        // The sum starts at 1 because row 0 belongs to the empty suffix. start[b] is the first row
        // whose suffix begins with byte b: for "CAB" that is A = 1, B = 2, C = 3.
        uint32_t start[256], sum = 1, count[256] = {};
        for (char c : col) ++count[static_cast<uint8_t>(c)];
        for (int b = 0; b < 256; ++b) start[b] = sum, sum += count[b];
        // Row 0, the empty suffix, holds the last byte of the block, so what would follow it is
        // the whole block again, which is the marker row. In a sound column the walk gets there
        // only after all n bytes.
        next[0] = static_cast<uint32_t>(marker);
        for (int32_t r = 0; r <= n; ++r)
            if (r != marker) next[start[byteOf[static_cast<size_t>(r)]]++] = static_cast<uint32_t>(r);
        out.assign(static_cast<size_t>(n), '\0');
        uint32_t r = static_cast<uint32_t>(primary);
        for (int32_t k = 0; k < n; ++k) {
            if (r == static_cast<uint32_t>(marker)) return false;
            out[static_cast<size_t>(k)] = static_cast<char>(byteOf[r]);
            r = next[r];
        }
        return true;
    };
    bwarc::TBlockSorter sorter;
    bwarc::TBlockUnsorter unsorter;
    std::mt19937 rng(7);
    const std::string blocks[] = {"A", "AB", "ABC", std::string(4, '\0'), std::string(5, 'q'), AllByteValues(),
                                  Text(4001), Lcg(5000, 3), Lcg(4099, 4, 3), "abababababababa", Text(33), Lcg(40, 5, 3),
                                  Lcg(31, 6, 2)};
    for (const std::string& b : blocks) {
        std::string col(b.size(), '\0');
        const auto n = static_cast<int32_t>(b.size());
        const auto r = sorter.Forward(reinterpret_cast<const uint8_t*>(b.data()), n, reinterpret_cast<uint8_t*>(col.data()));
        int32_t counts[256] = {};
        for (char c : col) ++counts[static_cast<uint8_t>(c)];
        // The sound indexes, and others that do not fit the column: every pair for a short block.
        std::vector<std::pair<int32_t, int32_t>> indexes = {{r.Primary, r.EndMarker}};
        // The condition on n is inside the loop head, so blocks longer than 40 bytes skip the
        // loop. A block of 40 gives 41 * 41 pairs; for 5000 bytes the number would be far too
        // large, and the random pairs below have to do.
        for (int32_t p = 0; n <= 40 && p <= n; ++p)
            for (int32_t m = 0; m <= n; ++m) indexes.push_back({p, m});
        for (int k = 0; k < 40; ++k) indexes.push_back({static_cast<int32_t>(rng() % (n + 1)), static_cast<int32_t>(rng() % (n + 1))});
        for (const auto& [primary, marker] : indexes) {
            // Equal indexes are left out because the expander refuses them before a block is
            // unsorted, so Inverse need not give a meaning to them.
            if (primary == marker) continue;
            std::string expected, got(b.size(), '\0');
            const bool defined = definition(col, primary, marker, expected);
            const bool ok = unsorter.Inverse(reinterpret_cast<const uint8_t*>(col.data()), counts, n, primary, marker,
                                             reinterpret_cast<uint8_t*>(got.data()));
            ASSERT_EQ(ok, defined) << b.size() << " " << primary << " " << marker;
            // After a failure just the verdict has to agree; what was written to the buffer by
            // then is not compared.
            if (ok) {
                ASSERT_EQ(got, expected) << b.size() << " " << primary << " " << marker;
            }
            // The definition itself is checked here too: with the sorter's own indexes the result
            // must be the original block and not merely the same as the other method's.
            if (primary == r.Primary && marker == r.EndMarker) {
                EXPECT_EQ(got, b);
            }
        }
    }
}

// ------------------------------------------------------------------------------------------------
// Archive container and manager

TEST_F(ArchiveTest, RoundTripsFilesOfEveryKind) {
    struct Case {
        const char* name;
        std::string data;
        uint32_t blocks;
    } cases[] = {
        {"empty.pms", "", 0},
        {"one.bin", "x", 1},
        {"exact.bin", Lcg(kBlockSize, 5), 1},
        {"exact_plus_one.bin", Lcg(kBlockSize + 1, 6), 2},
        {"equal.bin", std::string(kBlockSize * 2 + 17, 'e'), 3},
        {"allbytes.bin", AllByteValues(2000), 2},
        {"text.txt", Text(1000000), 3},
        {"random.bin", Lcg(700000, 8), 2},
    };
    const QString archive = Path("a.pmc");
    // Each file is added by a new TResource, so the archive is opened, rewritten and closed again
    // for every member, and what earlier rounds stored must survive.
    for (const auto& c : cases) {
        TResource r;
        ASSERT_TRUE(r.AddFile(Source(c.name, c.data), archive)) << c.name;
    }
    TArchiveManager m;
    m.OpenArchive(archive, false);
    const auto& headers = m.CentralDir().Headers;
    ASSERT_EQ(headers.size(), std::size(cases));
    // Members stand in the order in which they were added, so the index serves for both lists. The
    // block count is the size divided by 409600, rounded up: 1000000 bytes need 3 blocks, 409600
    // need 1 and one byte more needs 2.
    for (size_t i = 0; i < headers.size(); ++i) {
        EXPECT_EQ(headers[i].Name(), cases[i].name);
        EXPECT_EQ(headers[i].BlockCount, cases[i].blocks) << cases[i].name;
        EXPECT_EQ(headers[i].UncompressedSize, cases[i].data.size());
        // Into memory as well: the same bytes.
        std::string member;
        ASSERT_TRUE(m.ExtractToString(static_cast<int>(i), member)) << cases[i].name;
        EXPECT_EQ(member, cases[i].data) << cases[i].name;
    }
    m.CloseArchive();

    TResource r;
    ASSERT_TRUE(r.ExtractFiles(archive, OutDir()));
    for (const auto& c : cases) EXPECT_EQ(ReadFile(Path("out/") + c.name), c.data) << c.name;
}

TEST_F(ArchiveTest, LayoutOfSmallArchives) {
    const QString archive = Path("x.pmc");
    TArchiveManager m;
    // With false as the second argument a missing archive is created without a question; true
    // would ask first.
    m.OpenArchive(archive, false);
    m.CloseArchive();
    // An empty archive is the 4-byte signature and a 12-byte end record: "ECDR", the block size
    // (00 40 06 00 is 409600) and the offset of the directory, here 4. The explicit length 8 is
    // needed because the literal contains zero bytes.
    EXPECT_EQ(ReadFile(archive), std::string("BWAR") + "ECDR" + std::string("\x00\x40\x06\x00\x04\x00\x00\x00", 8));

    // A 0-byte member: no blocks, its first-block offset where blocks would start (4).
    const QString src = Source("e.pms", "");
    TResource r;
    ASSERT_TRUE(r.AddFile(src, archive));
    const std::string bytes = ReadFile(archive);
    const std::string stored = src.toStdString();
    // The parts are the archive signature, the record signature, 24 bytes of fixed fields, the
    // name with its terminating zero and the end record. The name is the full path, as it was
    // handed to AddFile.
    ASSERT_EQ(bytes.size(), 4 + 4 + 24 + stored.size() + 1 + 12);
    EXPECT_EQ(bytes.substr(4, 4), "CFHS");
    EXPECT_EQ(Le32(bytes, 8), 0u);   // compressed
    EXPECT_EQ(Le32(bytes, 12), 0u);  // uncompressed
    EXPECT_EQ(Le32(bytes, 16), 0u);  // blocks
    EXPECT_EQ(Le32(bytes, 20), 4u);  // first block offset
    EXPECT_EQ(Le32(bytes, 28) & bwarc::kAttrArchive, bwarc::kAttrArchive);
    EXPECT_EQ(bytes.substr(32, stored.size() + 1), stored + std::string(1, '\0'));
    EXPECT_EQ(Le32(bytes, bytes.size() - 4), 4u);

    // A one-byte member: one block with P = 0 and E = 1.
    const QString one = Path("one.pmc");
    ASSERT_TRUE(r.AddFile(Source("one", "z"), one));
    const std::string ob = ReadFile(one);
    EXPECT_EQ(ob.substr(4, 4), "DATA");
    EXPECT_EQ(Le32(ob, 16), 0u);
    EXPECT_EQ(Le32(ob, 20), 1u);
    const uint32_t c = Le32(ob, 12);
    // The 24 is made up of the 4-byte archive signature and the 20-byte block header.
    EXPECT_EQ(Le32(ob, ob.size() - 4), 24 + c);  // the directory right after the coded bytes
}

TEST_F(ArchiveTest, SecondMemberKeepsTheFirstMembersBytes) {
    const QString archive = Path("a.pmc");
    TResource r;
    ASSERT_TRUE(r.AddFile(Source("first.txt", Text(500000)), archive));
    const std::string before = ReadFile(archive);
    const uint32_t d1 = Le32(before, before.size() - 4);
    ASSERT_TRUE(r.AddFile(Source("second.bin", Lcg(1000, 3)), archive));
    const std::string after = ReadFile(archive);
    EXPECT_EQ(after.substr(0, d1), before.substr(0, d1));
    const uint32_t d2 = Le32(after, after.size() - 4);
    // The directory part compared is what lies between the directory offset and the 12-byte end
    // record. It can stay the same because the offset of the first block is counted from the start
    // of the archive, and new blocks go in after the old ones.
    EXPECT_EQ(after.substr(d2, before.size() - d1 - 12), before.substr(d1, before.size() - d1 - 12))
        << "the first member's record leads the new directory unchanged";
    // Nothing but the archive and the two sources is left in the folder (no temporary file).
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 3);
}

// The new archive is a new file renamed over the old one: a reader of the old file keeps reading the
// old archive whole, and an add that fails half-way leaves the old archive as it was.
TEST_F(ArchiveTest, AddingReplacesTheArchiveByRename) {
    const QString archive = Path("a.pmc");
    TResource r;
    ASSERT_TRUE(r.AddFile(Source("first.txt", Text(50000)), archive));
    const std::string before = ReadFile(archive);
    // The handle has to be opened before the second add: it stays with the old file after the
    // rename, whereas opening by name afterwards would give the new one.
    QFile old(archive);
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    ASSERT_TRUE(r.AddFile(Source("second.txt", Text(7000)), archive));
    EXPECT_EQ(old.readAll().toStdString(), before) << "the old file was written over in place";
    EXPECT_GT(ReadFile(archive).size(), before.size());

    // A source that opens but cannot be read fails the add after the new archive was begun.
    const std::string two = ReadFile(archive);
    // On Linux this file opens, but reading it from offset 0 fails, which gives an error in the
    // middle of an add. Where it cannot be opened, the part is skipped. The good third.txt comes
    // first in the list so that the new archive already has content when the error strikes.
    if (QFile probe("/proc/self/mem"); probe.open(QIODevice::ReadOnly)) {
        TArchiveManager m;
        m.OpenArchive(archive, false);
        EXPECT_THROW(m.AddList({Source("third.txt", Text(3000)), "/proc/self/mem"}), EArchiveError);
        m.CloseArchive();
        EXPECT_EQ(ReadFile(archive), two);
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 4) << "a temporary file was left behind";
    }
}

TEST_F(ArchiveTest, NamesExtensionsAndDuplicates) {
    EXPECT_EQ(TArchiveManager::ArchiveFileName(Path("noext")), Path("noext.bw"));
    EXPECT_EQ(TArchiveManager::ArchiveFileName(Path("dot.")), Path("dot.bw"));
    EXPECT_EQ(TArchiveManager::ArchiveFileName(Path("x.pmc")), Path("x.pmc"));

    const QString archive = Path("noext");
    std::vector<QString> asked;
    TPromptAnswer answer = TPromptAnswer::No;
    TArchiveManager m;
    // The lambda refers to answer and does not copy it, so assigning answer later in the test
    // changes the reply to the next question.
    m.Prompts.Ask = [&](const QString& text, const QString& caption, bool) {
        asked.push_back(caption + ": " + text);
        return answer;
    };
    // Refusing to create the archive ends the call with an exception, and no file may appear.
    EXPECT_THROW(m.OpenArchive(archive, true), EUserCancel);
    EXPECT_FALSE(QFileInfo::exists(Path("noext.bw")));
    answer = TPromptAnswer::Yes;
    m.OpenArchive(archive, true);
    EXPECT_TRUE(QFileInfo::exists(Path("noext.bw")));
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0], "Create new archive?: The archive file " + Path("noext.bw") +
                            " does not exist. Do you want to create a new file?");

    const QString a = Source("Case.pms", "one");
    QDir(dir.path()).mkpath("sub");
    const QString b = Source("sub/CASE.PMS", "two");
    // AddList returns the number of files really added. A duplicate that the user declines, a
    // folder or a missing file lowers the number but does not stop the rest.
    EXPECT_EQ(m.AddList({a}), 1);
    answer = TPromptAnswer::No;  // same name part, other case and folder: asked, skipped
    EXPECT_EQ(m.AddList({b}), 0);
    EXPECT_EQ(asked.back(),
              "Confirmation: A file of name 'CASE.PMS' already exists in the archive. Do you still want to add the file?");
    answer = TPromptAnswer::Yes;
    EXPECT_EQ(m.AddList({b}), 1);
    ASSERT_EQ(m.CentralDir().Headers.size(), 2u);
    EXPECT_EQ(m.CentralDir().Headers[1].StoredName, b.toStdString());

    // Folders and unreadable files are reported and skipped; the rest is added.
    std::vector<QString> shown;
    m.Prompts.ShowMessage = [&](const QString& text, const QString& caption) { shown.push_back(caption + "|" + text); };
    EXPECT_EQ(m.AddList({Path("sub"), Path("missing.txt"), Source("ok.txt", "ok")}), 1);
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0], "Error|Could not add: '" + Path("sub") + "'. Adding of folders is not supported.");
    // The space before Error and the carriage return are part of the expected text; trimming them
    // would break the comparison.
    EXPECT_EQ(shown[1], " Error|Cannot open file: '" + Path("missing.txt") + "'.\rIt will not be added.");
    m.CloseArchive();

    // The first member whose name part matches, without regard to case.
    TResource r;
    EXPECT_FALSE(r.ExtractFiles(Path("noext"), OutDir("o1"), "nothing.pms"));
    EXPECT_TRUE(QDir(Path("o1")).isEmpty());
    // Both members match "case.pms", so the content "one" shows that the earlier one was taken.
    // The archive is given without its extension, which shows that extraction completes the name
    // as opening does.
    EXPECT_TRUE(r.ExtractFiles(Path("noext"), OutDir("o2"), "case.pms"));
    EXPECT_EQ(ReadFile(Path("o2/Case.pms")), "one");
    EXPECT_FALSE(r.ExtractFiles(Path("absent.pmc"), OutDir("o3")));
}

TEST_F(ArchiveTest, ExistingDestinationQuestion) {
    const QString archive = Path("a.pmc");
    TResource r;
    ASSERT_TRUE(r.AddFile(Source("m.txt", "new"), archive));
    const QString out = OutDir();
    struct Case {
        TPromptAnswer answer;
        bool result;
        const char* content;
    } cases[] = {{TPromptAnswer::No, false, "old"}, {TPromptAnswer::Cancel, false, "old"}, {TPromptAnswer::Yes, true, "new"}};
    for (const auto& c : cases) {
        // Written again for every case, so that the question comes up and the content shows
        // whether this round replaced it.
        WriteFile(out + "/m.txt", "old");
        TResource x;
        x.Prompts().Ask = [&](const QString&, const QString& caption, bool withCancel) {
            EXPECT_EQ(caption, "Warning");
            EXPECT_TRUE(withCancel);
            return c.answer;
        };
        // No and Cancel both keep the old file but differ for the caller: No skips the member and
        // the call returns false, Cancel ends the whole call with EUserCancel.
        if (c.answer == TPromptAnswer::Cancel) {
            EXPECT_THROW(x.ExtractFiles(archive, out), EUserCancel);
        } else {
            EXPECT_EQ(x.ExtractFiles(archive, out), c.result);
        }
        EXPECT_EQ(ReadFile(out + "/m.txt"), c.content);
    }
}

TEST_F(ArchiveTest, StoredTimeAttributesLogAndEvents) {
    const QString src = Source("t.txt", "time");
    const QDateTime when(QDate(2021, 3, 14), QTime(15, 9, 26), Qt::LocalTime);
    {
        QFile f(src);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        // The time is set after the content has been written, since writing would set it to the
        // current time. The block closes the file before it is added.
        ASSERT_TRUE(f.setFileTime(when, QFileDevice::FileModificationTime));
    }
    const QString archive = Path("a.pmc");
    TResource r;
    std::vector<QString> log;
    int dirChanges = 0;
    r.OnAddLog = [&](const QString& s) { log.push_back(s); };
    r.OnCentralDirChange = [&] { ++dirChanges; };
    int cursor = 0;
    // Each switching on must be matched by a switching off; a sum of 0 after the call shows that
    // the wait cursor was not left on.
    r.Prompts().WaitCursor = [&](bool on) { cursor += on ? 1 : -1; };
    ASSERT_TRUE(r.AddFile(src, archive));
    EXPECT_EQ(cursor, 0);
    EXPECT_EQ(dirChanges, 2);  // opened, then reopened after the rewrite
    EXPECT_NE(std::find(log.begin(), log.end(), "ArchiveMan: File size = 4 bytes  (Num blocks=1)"), log.end());
    EXPECT_NE(std::find(log.begin(), log.end(), "ArchiveMan: Archive Closed - " + archive), log.end());

    ASSERT_TRUE(r.ExtractFiles(archive, OutDir()));
    EXPECT_NE(std::find(log.begin(), log.end(), "ArchiveMan: Block 0 Expand and CRC32 Check OK."), log.end());
    EXPECT_EQ(QFileInfo(Path("out/t.txt")).lastModified(), when);  // even seconds survive exactly
}

// ------------------------------------------------------------------------------------------------
// Damaged archives: every count, size, offset and index is checked; a failure leaves no output.

namespace {

struct Layout {  // of a one-member archive with one block
    size_t dataAt = 4, dirAt = 0;
    uint32_t coded = 0;
};

// Reads the size of the coded bytes from the first block header, which starts at 4, and the
// directory offset from the last four bytes. It expects at least one block; without one, offset 12
// would lie outside a block header.
Layout LayoutOf(const std::string& a) {
    Layout l;
    l.coded = Le32(a, 12);
    l.dirAt = Le32(a, a.size() - 4);
    return l;
}

}  // namespace

TEST_F(ArchiveTest, DamagedArchivesFailWithAClearMessage) {
    const std::string content = Text(30000);
    const QString archive = Path("good.pmc");
    {
        TResource r;
        ASSERT_TRUE(r.AddFile(Source("member.txt", content), archive));
    }
    const std::string good = ReadFile(archive);
    const Layout l = LayoutOf(good);
    ASSERT_EQ(l.dirAt, 24 + l.coded);

    // Offsets used below: the block's CRC is at 8, its coded size at 12, primary at 16, marker at
    // 20 and the coded bits from 24. In the directory record the compressed size is at +4, the
    // size at +8, the block count at +12 and the first block's offset at +16. From the end, 4 back
    // is the directory offset, 8 back the block size and 13 back the zero that ends the name. A
    // size of 30001 still fits one block, so the number of blocks cannot give it away.
    struct Case {
        const char* what;
        std::function<void(std::string&)> damage;
    } cases[] = {
        {"signature", [](std::string& a) { a[0] = 'X'; }},
        {"too short", [](std::string& a) { a.resize(10); }},
        {"cut end", [](std::string& a) { a.resize(a.size() - 5); }},
        {"directory offset past the end", [](std::string& a) { SetLe32(a, a.size() - 4, static_cast<uint32_t>(a.size())); }},
        {"directory offset 0", [](std::string& a) { SetLe32(a, a.size() - 4, 0); }},
        {"directory offset into data", [&](std::string& a) { SetLe32(a, a.size() - 4, 24); }},
        {"record signature", [&](std::string& a) { a[l.dirAt] = 'X'; }},
        {"end record block size", [](std::string& a) { SetLe32(a, a.size() - 8, 1000); }},
        {"name without terminator", [&](std::string& a) { a[a.size() - 13] = 'x'; }},
        {"block count", [&](std::string& a) { SetLe32(a, l.dirAt + 12, 2); }},
        {"size grows a block", [&](std::string& a) { SetLe32(a, l.dirAt + 8, kBlockSize + 1); }},
        {"size one more", [&](std::string& a) { SetLe32(a, l.dirAt + 8, 30001); }},
        {"size one less", [&](std::string& a) { SetLe32(a, l.dirAt + 8, 29999); }},
        {"first block offset", [&](std::string& a) { SetLe32(a, l.dirAt + 16, 0xFFFFFFF0u); }},
        {"compressed size", [&](std::string& a) { SetLe32(a, l.dirAt + 4, l.coded + 1); }},
        {"stored compressed size smaller", [&](std::string& a) { SetLe32(a, l.dirAt + 4, l.coded - 1); }},
        {"block signature", [](std::string& a) { a[4] = 'd'; }},
        {"coded size past the end", [](std::string& a) { SetLe32(a, 12, 0xFFFFFF00u); }},
        {"coded size short", [](std::string& a) { SetLe32(a, 12, 3); }},
        {"primary index", [](std::string& a) { SetLe32(a, 16, 30001); }},
        {"end-marker index", [](std::string& a) { SetLe32(a, 20, 0x80000000u); }},
        {"crc", [](std::string& a) { a[8] ^= 0x40; }},
        {"coded bits", [&](std::string& a) { a[24 + l.coded / 2] ^= 0x10; }},
        {"coded bits zeroed", [&](std::string& a) { std::memset(a.data() + 24, 0, l.coded); }},
    };
    for (const auto& c : cases) {
        // Damage is done to a new copy, so a case shows the effect of one change and not of those
        // before it.
        std::string bad = good;
        c.damage(bad);
        const QString path = Path("bad.pmc");
        WriteFile(path, bad);
        // A folder of its own for each case, so that output left by one cannot be blamed on
        // another.
        const QString out = OutDir(QString("out_") + QString(c.what).replace(' ', '_'));
        TResource r;
        std::vector<QString> shown;
        r.Prompts().ShowMessage = [&](const QString& text, const QString&) { shown.push_back(text); };
        bool ok = true;
        std::string error;
        try {
            // A refusal may arrive in two ways, as an exception or as false with a message shown,
            // and the test accepts either as long as there is some text for the user.
            ok = r.ExtractFiles(path, out);
        } catch (const EArchiveError& e) {
            ok = false;
            error = e.what();
        }
        EXPECT_FALSE(ok) << c.what;
        EXPECT_TRUE(!error.empty() || !shown.empty()) << c.what << ": no message";
        EXPECT_TRUE(QDir(out).isEmpty()) << c.what << ": output left behind";
        EXPECT_EQ(ReadFile(path), bad) << c.what << ": the archive was changed";
    }
}

// A CRC error stops the member concerned but not the run: its output is removed, the next member
// is still extracted, and the result is false because one failed.
TEST_F(ArchiveTest, CrcMismatchFailsOnlyItsMember) {
    const QString archive = Path("a.pmc");
    TResource r;
    ASSERT_TRUE(r.AddFile(Source("a.txt", Text(2000)), archive));
    ASSERT_TRUE(r.AddFile(Source("b.txt", Text(3000)), archive));
    std::string bytes = ReadFile(archive);
    // Offset 8 comes after the 4-byte archive signature and the 4-byte "DATA", so this flips one
    // bit in the stored CRC and leaves the coded bits as they were.
    bytes[8] ^= 1;  // the first member's block CRC
    WriteFile(archive, bytes);
    std::vector<QString> shown;
    r.Prompts().ShowMessage = [&](const QString& text, const QString&) { shown.push_back(text); };
    EXPECT_FALSE(r.ExtractFiles(archive, OutDir()));
    EXPECT_EQ(shown, std::vector<QString>{"CRC does not match!"});
    EXPECT_FALSE(QFileInfo::exists(Path("out/a.txt")));
    EXPECT_EQ(ReadFile(Path("out/b.txt")), Text(3000));
    // Into memory: the damaged member fails, the other one comes out whole.
    TArchiveManager m;
    m.OpenArchive(archive, false);
    std::string a, b;
    EXPECT_FALSE(m.ExtractToString(0, a));
    EXPECT_TRUE(m.ExtractToString(1, b));
    EXPECT_EQ(b, Text(3000));
    EXPECT_FALSE(m.ExtractToString(2, b)) << "no such member";
}

// What counts is the part after the last slash or backslash, whatever the platform. If that part
// is empty, "." or "..", the member is refused.
TEST_F(ArchiveTest, MemberNamesCannotLeaveTheDestination) {
    // Stored names as another program could have written them; only the name part is ever used.
    struct Case {
        std::string stored;
        const char* extractedAs;  // nullptr: refused
    } cases[] = {
        {"C:\\Data\\case.pms", "case.pms"},
        {"../../evil.txt", "evil.txt"},
        {"..\\..\\evil2.txt", "evil2.txt"},
        {"/etc/passwd2", "passwd2"},
        {"..", nullptr},
        {"dir\\..", nullptr},
        {"dir/.", nullptr},
        {"", nullptr},
        {"folder/", nullptr},
    };
    for (const auto& c : cases) {
        // Build the archive with a placeholder name of the same length, then put the name in.
        const QString archive = Path("n.pmc");
        // The archive is removed first, as otherwise the member would be appended to the one from
        // the round before and the extraction would see both.
        QFile::remove(archive);
        const std::string placeholder(c.stored.size(), 'p');
        const QString src = Source(QString::fromStdString(placeholder.empty() ? "q" : placeholder), "payload");
        TArchiveManager m;
        m.OpenArchive(archive, false);
        // The file is given relative to the folder in the second argument, so the bare name is
        // stored and not a full path; the replacement relies on this, since it overwrites exactly
        // that many bytes.
        ASSERT_EQ(m.AddList({placeholder.empty() ? QString("q") : QString::fromStdString(placeholder)}, dir.path()), 1);
        m.CloseArchive();
        std::string bytes = ReadFile(archive);
        // The name follows the 4-byte record signature and 24 bytes of fixed fields. A replacement
        // of equal length moves nothing. For the empty name the single "q" is erased, which shifts
        // the end record by one byte, but the directory offset stays right because it points to
        // the start of the record, before the name.
        const size_t nameAt = Le32(bytes, bytes.size() - 4) + 28;
        if (c.stored.empty()) bytes.erase(nameAt, 1);
        else bytes.replace(nameAt, c.stored.size(), c.stored);
        WriteFile(archive, bytes);
        QFile::remove(src);

        const QString out = OutDir("names/sub");
        TResource r;
        const bool ok = r.ExtractFiles(archive, out);
        EXPECT_EQ(ok, c.extractedAs != nullptr) << c.stored;
        const QStringList made = QDir(out).entryList(QDir::Files | QDir::NoDotAndDotDot);
        if (c.extractedAs) {
            EXPECT_EQ(made, QStringList{c.extractedAs}) << c.stored;
            // The folder is used again by the next case, whose listing must show its own file
            // alone.
            QFile::remove(out + "/" + c.extractedAs);
        } else {
            EXPECT_TRUE(made.isEmpty()) << c.stored;
        }
        // The destination is one level below names, so a member that climbed out by a single ".."
        // would turn up here.
        EXPECT_TRUE(QDir(Path("names")).entryList(QDir::Files).isEmpty()) << c.stored;
    }
}
