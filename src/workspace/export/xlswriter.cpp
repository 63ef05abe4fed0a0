/*
 * Writes the workbook as a BIFF8 stream inside a compound file. A first pass over the cells
 * collects the distinct fonts, colours, cell formats and texts and notes each cell's indexes; the
 * second part writes these tables and then the sheet, whose records refer to them by index alone.
 * The order in which a table is filled must therefore be the order in which it is written. TBytes
 * builds a record's body, TStream puts the type and length before it, and CompoundFile wraps the
 * finished stream in sectors.
 */
#include "workspace/export/xlswriter.h"

#include <QHash>
#include <algorithm>
#include <cstring>
#include <map>
#include <stdexcept>
#include <tuple>

namespace galv {

namespace {

constexpr int kMaxRecordData = 8224;  // BIFF8 record body limit; longer data goes on in CONTINUE records
// The most characters Excel takes in one cell; it also keeps a string's length within the 16-bit
// field of the shared-string table.
constexpr int kMaxTextLength = 32767;
constexpr int kStyleXfCount = 15;  // XF 0 ... 14 are style formats
constexpr int kPlainXf = kStyleXfCount;  // the columns' default: the default font, no fill
constexpr int kFirstCellXf = kPlainXf + 1;  // the cells' formats follow
// Indexes below 8 are built-in colours; the 56 palette entries take 8 to 63.
constexpr int kFirstCustomColour = 8;
constexpr int kPaletteSize = 56;

// A growing buffer that writes values low byte first, as both file formats want. The bytes are
// split off by shifts, so the result does not depend on the machine's own byte order.
class TBytes {
public:
    void U8(unsigned v) { FData.append(static_cast<char>(v & 0xFF)); }
    void U16(unsigned v) {
        U8(v);
        U8(v >> 8);
    }
    void U32(uint32_t v) {
        U16(v & 0xFFFF);
        U16(v >> 16);
    }
    void F64(double v) {
        uint64_t bits;
        std::memcpy(&bits, &v, sizeof bits);
        U32(static_cast<uint32_t>(bits));
        U32(static_cast<uint32_t>(bits >> 32));
    }
    void Utf16(const QString& s) {
        for (QChar c : s) U16(c.unicode());
    }
    void Append(const QByteArray& b) { FData.append(b); }
    void Zeros(int n) { FData.append(n, '\0'); }
    int Size() const { return static_cast<int>(FData.size()); }
    QByteArray& Data() { return FData; }
    void Clear() { FData.clear(); }

private:
    QByteArray FData;
};

class TStream {
public:
    // Appends one record and empties body, so that a caller can fill the same buffer for the next
    // one. Nothing is split here: a body must already fit in kMaxRecordData.
    void Record(unsigned type, TBytes& body) {
        FOut.U16(type);
        FOut.U16(static_cast<unsigned>(body.Size()));
        FOut.Append(body.Data());
        body.Clear();
    }
    int Size() const { return FOut.Size(); }
    QByteArray& Data() { return FOut.Data(); }
    // Patches a 32-bit value written earlier (the sheet's offset in BOUNDSHEET).
    void Patch32(int at, uint32_t v) {
        // The four bytes must already have been written; they are overwritten in place and the
        // size stays the same.
        for (int i = 0; i < 4; ++i) FOut.Data()[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
    }

private:
    TBytes FOut;
};

QString Clip(const QString& s) { return s.size() > kMaxTextLength ? s.left(kMaxTextLength) : s; }

void Bof(TStream& s, unsigned kind) {
    TBytes b;
    b.U16(0x0600);  // BIFF8
    b.U16(kind);
    b.U16(0x0DBB);
    b.U16(0x07CC);
    b.U32(0);
    b.U32(0x06);
    s.Record(0x0809, b);
}

void Eof(TStream& s) {
    TBytes b;
    s.Record(0x000A, b);
}

// The shared-string table: strings are written as UTF-16 and split between records as the format
// asks, a string's character data going on after a one-byte flag at the start of a CONTINUE record.
void WriteSst(TStream& s, const std::vector<QString>& strings, uint32_t total) {
    TBytes body;
    body.U32(total);
    body.U32(static_cast<uint32_t>(strings.size()));
    unsigned type = 0x00FC;
    // The first flush writes the SST record, and every later one a CONTINUE record.
    auto flush = [&] {
        s.Record(type, body);
        type = 0x003C;
    };
    for (const QString& str : strings) {
        if (body.Size() + 3 + 2 > kMaxRecordData) flush();  // header and one character stay together
        body.U16(static_cast<unsigned>(str.size()));
        // Flag for 16-bit characters; it has to agree with Utf16 below and with the flag repeated
        // after a split.
        body.U8(0x01);
        qsizetype pos = 0;
        while (pos < str.size()) {
            // Rounded down, so a character is never cut in half. The first string starts after 8 +
            // 3 bytes and has room for (8224 - 11) / 2 = 4106 characters; one of 5000 leaves 894
            // for the next record.
            const qsizetype room = (kMaxRecordData - body.Size()) / 2;
            if (room <= 0) {
                flush();
                body.U8(0x01);
                continue;
            }
            const qsizetype n = std::min(room, str.size() - pos);
            body.Utf16(str.mid(pos, n));
            pos += n;
        }
    }
    // Writes what is left; without any strings this is still a table, with both counts zero.
    flush();
}

// Everything in which cell formats differ here. Cells with equal keys share one XF record, and the
// ordering serves the map that finds them.
struct TXfKey {
    int Font;
    TSheetAlign Align;
    int Colour;  // palette index, -1 none
    bool operator<(const TXfKey& o) const {
        return std::tie(Font, Align, Colour) < std::tie(o.Font, o.Align, o.Colour);
    }
};

void FontRecord(TStream& s, const TSheetFont& f) {
    TBytes b;
    // Heights are in twentieths of a point: size 8 is written as 160.
    b.U16(static_cast<unsigned>(std::clamp(f.Size, 1, 409) * 20));
    b.U16((f.Bold ? 0x0001 : 0) | (f.Italic ? 0x0002 : 0));  // readers take bold from the flags too
    b.U16(0x7FFF);  // automatic colour
    b.U16(f.Bold ? 700 : 400);
    b.U16(0);
    b.U8(0);
    b.U8(0);
    b.U8(f.Name.isEmpty() ? 0 : 1);  // character set
    b.U8(0);
    // The length has to fit in the single byte that follows.
    const QString name = f.Name.left(255);
    b.U8(static_cast<unsigned>(name.size()));
    b.U8(0x01);
    b.Utf16(name);
    s.Record(0x0031, b);
}

// Left is written as 1, not as 0 (general), because general would move numbers to the right.
unsigned AlignCode(TSheetAlign align) { return align == TSheetAlign::Centre ? 2 : align == TSheetAlign::Right ? 3 : 1; }

// alc: horizontal alignment, 0 general, 1 left, 2 centred, 3 right.
void XfRecord(TStream& s, int font, bool style, unsigned alc, int colour) {
    TBytes b;
    b.U16(static_cast<unsigned>(font));
    b.U16(0);                          // General
    b.U16(style ? 0xFFF5 : 0x0001);    // style: locked, style, no parent; cell: locked, parent 0
    b.U8(alc | (2 << 4));              // vertical: bottom
    b.U8(0);
    b.U8(0);
    b.U8(style ? 0 : (1 << 3 | 1 << 4 | 1 << 6));  // font, alignment and pattern set here
    b.U32(0);                           // no borders
    b.U32(colour >= 0 ? (1u << 26) : 0);  // solid pattern
    const unsigned fore = colour >= 0 ? static_cast<unsigned>(colour) : 0x40;
    // Two 7-bit palette indexes in one field, the fill colour low and the pattern's background
    // above it. Colour 10 gives 0x208A; without a fill the low part is 0x40, the automatic colour.
    b.U16(fore | (0x41u << 7));
    s.Record(0x00E0, b);
}

}  // namespace

namespace {

// The compound file around the stream: 512-byte sectors, the stream first, then the directory, the
// FAT and, for files above about 7 MB, the extra FAT index sectors.
QByteArray CompoundFile(QByteArray stream) {
    constexpr uint32_t kEnd = 0xFFFFFFFE, kFree = 0xFFFFFFFF, kFatSect = 0xFFFFFFFD, kDifSect = 0xFFFFFFFC;
    // Streams below the 4096-byte cutoff given in the header would have to live in the mini
    // stream, so short ones are padded up to it.
    if (stream.size() < 4096) stream.append(4096 - stream.size(), '\0');  // no mini stream
    // Taken before the padding to whole sectors: 5000 bytes are recorded as 5000 but fill 10
    // sectors.
    const uint32_t streamSize = static_cast<uint32_t>(stream.size());
    if (stream.size() % 512) stream.append(512 - stream.size() % 512, '\0');
    const uint32_t w = static_cast<uint32_t>(stream.size() / 512);
    uint32_t fat = 1, dif = 0;
    // The FAT also has an entry for each of its own sectors and for the extra index sectors, so
    // its size is raised until it covers itself. With w = 127 one sector is too few, as 127 + 1 +
    // 1 = 129 entries are needed; with two, 130 entries fit.
    for (;;) {
        // The header lists 109 FAT sectors and each extra sector 127 more, so 110 FAT sectors need
        // one extra.
        dif = fat > 109 ? (fat - 109 + 126) / 127 : 0;
        const uint32_t need = (w + 1 + fat + dif + 127) / 128;
        if (need <= fat) break;
        fat = need;
    }
    // Sector numbers count from the end of the header. They hold only if the parts are appended
    // below in this same order: stream, directory, FAT, extra index.
    const uint32_t dirSector = w, firstFat = w + 1, firstDif = w + 1 + fat;

    TBytes h;
    h.U32(0xE011CFD0);
    h.U32(0xE11AB1A1);
    h.Zeros(16);
    h.U16(0x003E);
    h.U16(0x0003);
    h.U16(0xFFFE);
    // Sector sizes as powers of two: 9 for 512 bytes, then 6 for the 64-byte mini sectors.
    h.U16(9);
    h.U16(6);
    h.Zeros(6);
    h.U32(0);
    h.U32(fat);
    h.U32(dirSector);
    h.U32(0);
    h.U32(4096);
    h.U32(kEnd);
    h.U32(0);
    h.U32(dif ? firstDif : kEnd);
    h.U32(dif);
    for (uint32_t i = 0; i < 109; ++i) h.U32(i < fat ? firstFat + i : kFree);

    TBytes dir;
    // One directory entry of exactly 128 bytes, so that the four below fill a sector. The name is
    // padded to 64 bytes, and its length counts bytes with the closing zero: "Workbook" gives (8 +
    // 1) * 2 = 18.
    auto entry = [&dir](const QString& name, unsigned type, uint32_t child, uint32_t start, uint32_t size) {
        const qsizetype before = dir.Size();
        dir.Utf16(name);
        dir.U16(0);
        dir.Zeros(64 - (dir.Size() - before));
        dir.U16(name.isEmpty() ? 0 : static_cast<unsigned>((name.size() + 1) * 2));
        dir.U8(type);
        dir.U8(1);  // black
        dir.U32(0xFFFFFFFF);
        dir.U32(0xFFFFFFFF);
        dir.U32(child);
        dir.Zeros(16 + 4 + 16);
        dir.U32(start);
        dir.U32(size);
        dir.U32(0);
    };
    // Entry 1, the workbook, is the root's only child; the root itself has no data because there
    // is no mini stream.
    entry(QStringLiteral("Root Entry"), 5, 1, kEnd, 0);
    entry(QStringLiteral("Workbook"), 2, 0xFFFFFFFF, 0, streamSize);
    entry(QString(), 0, 0xFFFFFFFF, 0, 0);
    entry(QString(), 0, 0xFFFFFFFF, 0, 0);

    TBytes fatBytes;
    // Each stream sector names its successor and the last one ends the chain: with w = 10, entries
    // 0 to 8 hold 1 to 9 and entry 9 holds kEnd.
    for (uint32_t i = 0; i < w; ++i) fatBytes.U32(i + 1 < w ? i + 1 : kEnd);
    fatBytes.U32(kEnd);  // the directory
    for (uint32_t i = 0; i < fat; ++i) fatBytes.U32(kFatSect);
    for (uint32_t i = 0; i < dif; ++i) fatBytes.U32(kDifSect);
    while (fatBytes.Size() < static_cast<int>(fat * 512)) fatBytes.U32(kFree);

    TBytes difBytes;
    for (uint32_t d = 0; d < dif; ++d) {
        for (uint32_t i = 0; i < 127; ++i) {
            // Goes on where the header's list of 109 stopped.
            const uint32_t k = 109 + d * 127 + i;
            difBytes.U32(k < fat ? firstFat + k : kFree);
        }
        // The last of the 128 values links to the next index sector or ends the chain.
        difBytes.U32(d + 1 < dif ? firstDif + d + 1 : kEnd);
    }

    QByteArray out = h.Data();
    out.append(stream);
    out.append(dir.Data());
    out.append(fatBytes.Data());
    out.append(difBytes.Data());
    return out;
}

}  // namespace

// The tables have to be complete before the first byte is written, because they stand ahead of the
// cells that use them; hence one pass to collect and one to write. Both passes skip the same
// unused cells, so the -1 left in cellXf is never written.
QByteArray XlsFileBytes(const TWorkbook& book) {
    // Fonts, colours and cell formats in use, each once.
    std::vector<TSheetFont> fonts{TSheetFont{QStringLiteral("Arial"), 10, false, false}};
    std::vector<int> colours;  // Windows colour values by palette slot
    std::map<TXfKey, int> xfIndex;
    std::vector<TXfKey> xfs;
    std::vector<QString> strings;
    QHash<QString, uint32_t> stringIndex;
    uint32_t stringTotal = 0;
    std::vector<int> cellXf(book.Cells.size(), -1);
    std::vector<uint32_t> cellSst(book.Cells.size(), 0);

    for (size_t i = 0; i < book.Cells.size(); ++i) {
        const TSheetCell& c = book.Cells[i];
        if (!c.Used) continue;
        auto f = std::find(fonts.begin(), fonts.end(), c.Font);
        // Growing the vector invalidates f, so the iterator returned by insert replaces it.
        if (f == fonts.end()) f = fonts.insert(fonts.end(), c.Font);
        int colour = -1;
        if (c.Background >= 0) {
            auto k = std::find(colours.begin(), colours.end(), c.Background);
            // Two of the 56 slots are kept for black and white, which leaves 54. Once they are
            // full, a further new colour stays at -1 and its cells are written without a fill.
            if (k == colours.end() && colours.size() < kPaletteSize - 2) k = colours.insert(colours.end(), c.Background);
            if (k != colours.end()) colour = kFirstCustomColour + 2 + static_cast<int>(k - colours.begin());
        }
        // The default font fills indexes 0 to 3 and index 4 does not exist in the format.
        const int font = f == fonts.begin() ? 0 : static_cast<int>(f - fonts.begin()) + 4;
        const TXfKey key{font, c.Align, colour};
        auto x = xfIndex.find(key);
        // A new key's index follows from its place in xfs: the first gets 16, after 15 style
        // formats and the plain one.
        if (x == xfIndex.end()) {
            x = xfIndex.emplace(key, kFirstCellXf + static_cast<int>(xfs.size())).first;
            xfs.push_back(key);
        }
        cellXf[i] = x->second;
        if (!c.IsNumber && !c.Text.isEmpty()) {
            // Clipped before the lookup, so texts that differ only beyond the limit share one
            // entry.
            const QString text = Clip(c.Text);
            auto s = stringIndex.find(text);
            if (s == stringIndex.end()) {
                s = stringIndex.insert(text, static_cast<uint32_t>(strings.size()));
                strings.push_back(text);
            }
            cellSst[i] = *s;
            // Counts uses, not distinct texts: three cells with the same text add 3 here and one
            // entry to strings.
            ++stringTotal;
        }
    }
    // Thrown before any output is built; ExportGrid lets it pass and has not opened its file by
    // then.
    if (xfs.size() + kFirstCellXf > 4050) throw std::length_error("too many cell formats");

    TStream s;
    TBytes b;
    Bof(s, 0x0005);
    b.U16(1200);  // UTF-16
    s.Record(0x0042, b);
    b.U16(0);
    b.U16(0);
    b.U16(0x3000);
    b.U16(0x2000);
    b.U16(0x0038);
    b.U16(0);
    b.U16(0);
    b.U16(1);
    b.U16(0x0258);
    s.Record(0x003D, b);  // WINDOW1
    // Four copies fill font indexes 0 to 3. The next font written is then number 5 for readers,
    // matching the position plus 4 given to the cells.
    for (int k = 0; k < 4; ++k) FontRecord(s, fonts[0]);
    for (size_t i = 1; i < fonts.size(); ++i) FontRecord(s, fonts[i]);
    for (int i = 0; i < kStyleXfCount; ++i) XfRecord(s, 0, true, AlignCode(TSheetAlign::Left), -1);
    XfRecord(s, 0, false, 0, -1);  // kPlainXf
    // Must keep the order of xfs, since cellXf already holds the resulting indexes.
    for (const TXfKey& k : xfs) XfRecord(s, k.Font, false, AlignCode(k.Align), k.Colour);
    b.U16(0x8000);
    b.U8(0);
    b.U8(0xFF);
    s.Record(0x0293, b);  // STYLE "Normal"
    b.U16(kPaletteSize);
    for (int i = 0; i < kPaletteSize; ++i) {
        int v = i == 0 ? 0x000000 : 0xFFFFFF;
        // Slot i is palette index i + 8, so colours[0] in slot 2 is the index 10 that the first
        // pass gave out.
        if (i >= 2 && i - 2 < static_cast<int>(colours.size())) v = colours[i - 2];
        b.U8(v & 0xFF);
        b.U8((v >> 8) & 0xFF);
        b.U8((v >> 16) & 0xFF);
        b.U8(0);
    }
    s.Record(0x0092, b);  // PALETTE
    // The sheet's offset is the first field of the next record, right behind its 4-byte type and
    // length.
    const int boundSheetAt = s.Size() + 4;
    // Excel takes at most 31 characters in a sheet name.
    const QString sheetName = book.SheetName.isEmpty() ? QStringLiteral("Sheet1") : book.SheetName.left(31);
    b.U32(0);
    b.U8(0);
    b.U8(0);
    b.U8(static_cast<unsigned>(sheetName.size()));
    b.U8(0x01);
    b.Utf16(sheetName);
    s.Record(0x0085, b);
    WriteSst(s, strings, stringTotal);
    Eof(s);

    // The size at this moment is where the sheet's BOF will start, so the patch has to stand
    // between the end of the globals and that BOF.
    s.Patch32(boundSheetAt, static_cast<uint32_t>(s.Size()));
    Bof(s, 0x0010);
    for (int c = 0; c < book.ColCount; ++c) {
        b.U16(static_cast<unsigned>(c));
        b.U16(static_cast<unsigned>(c));
        // Widths are in 1/256 of a character, rounded and kept within 16 bits: 11.194 characters,
        // from 75 pixels, give 2866.
        b.U16(static_cast<unsigned>(std::clamp(book.ColumnWidths[c] * 256.0 + 0.5, 0.0, 65535.0)));
        // Cells the grid leaves empty and the rows below it take the plain format, not a cell's.
        b.U16(kPlainXf);
        b.U16(0);
        b.U16(0);
        s.Record(0x007D, b);  // COLINFO
    }
    b.U32(0);
    // The end of the used range is exclusive, so the counts themselves are written.
    b.U32(static_cast<uint32_t>(book.RowCount));
    b.U16(0);
    b.U16(static_cast<unsigned>(book.ColCount));
    b.U16(0);
    s.Record(0x0200, b);  // DIMENSIONS
    for (int r = 0; r < book.RowCount; ++r)
        for (int c = 0; c < book.ColCount; ++c) {
            const size_t i = static_cast<size_t>(r) * book.ColCount + c;
            const TSheetCell& cell = book.Cells[i];
            if (!cell.Used) continue;
            // Row numbers have 16 bits here; the limit of kSheetMaxRows that ExportGrid applies
            // keeps them in range.
            b.U16(static_cast<unsigned>(r));
            b.U16(static_cast<unsigned>(c));
            b.U16(static_cast<unsigned>(cellXf[i]));
            // A number is tested first, since its cell also has a text; that text has no entry in
            // the string table.
            if (cell.IsNumber) {
                b.F64(cell.Number);
                s.Record(0x0203, b);  // NUMBER
            } else if (!cell.Text.isEmpty()) {
                b.U32(cellSst[i]);
                s.Record(0x00FD, b);  // LABELSST
            } else {
                // Used but empty, such as a silver header cell: the record carries only the
                // format, so the fill still shows.
                s.Record(0x0201, b);  // BLANK
            }
        }
    b.U16(0x06B6);
    b.U16(0);
    b.U16(0);
    b.U16(64);
    b.U16(0);
    b.U16(0);
    b.U16(0);
    b.U32(0);
    s.Record(0x023E, b);  // WINDOW2
    // The format allows 1026 ranges per record, which makes 2 + 1026 * 8 = 8210 bytes and stays
    // below the record limit. Without merges nothing is written.
    for (size_t first = 0; first < book.Merges.size(); first += 1026) {
        const size_t n = std::min<size_t>(1026, book.Merges.size() - first);
        b.U16(static_cast<unsigned>(n));
        for (size_t k = first; k < first + n; ++k) {
            const TSheetMerge& m = book.Merges[k];
            // Both rows come before both columns, unlike the field order of TSheetMerge.
            b.U16(static_cast<unsigned>(m.Row));
            b.U16(static_cast<unsigned>(m.LastRow));
            b.U16(static_cast<unsigned>(m.Col));
            b.U16(static_cast<unsigned>(m.LastCol));
        }
        s.Record(0x00E5, b);  // MERGEDCELLS
    }
    Eof(s);
    // The stream's buffer is handed over because s is not used again.
    return CompoundFile(std::move(s.Data()));
}

}  // namespace galv
