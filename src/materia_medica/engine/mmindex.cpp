// The word index of a pack: the two word lists, the primary index of posting blocks (held in memory,
// or read through a stream when it cannot be) and the secondary index that leads from a word number
// to its blocks (a table of offsets sorted by word number, or a list of records per word number).
#include <QFileInfo>

#include <algorithm>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <string_view>

#include "ground/messages/messages.h"
#include "materia_medica/engine/mmdatabase.h"

namespace galv::mm {

namespace {

void SplitWords(std::string_view data, std::vector<TWords>& out) {
    out.clear();
    size_t start = 0;
    for (;;) {
        const size_t blank = data.find(' ', start);
        if (blank == std::string_view::npos) break;  // characters after the last blank form no word
        TWords w;
        w.Word = std::string(data.substr(start, blank - start));
        w.Number = static_cast<int>(out.size());
        out.push_back(std::move(w));
        start = blank + 1;
    }
}

uint32_t LittleEndian(const unsigned char* p, int width) {
    uint32_t v = 0;
    for (int i = 0; i < width; ++i) v |= static_cast<uint32_t>(p[i]) << (8 * i);
    return v;
}

[[noreturn]] void IndexDamaged() { throw EMMIndexError(Msg(MsgId::MMIndexDamaged).toStdString()); }

}  // namespace

uint32_t TDatabase::GetSecondaryEntry(int i) const {
    if (i < 0 || static_cast<size_t>(i) >= FSecondary.Size() / 4) throw std::out_of_range("secondary index entry");
    return LittleEndian(reinterpret_cast<const unsigned char*>(FSecondary.Data()) + 4 * static_cast<size_t>(i), 4);
}

void TDatabase::ResetIndex() {
    FPrimaryImage.Clear();
    FPrimaryStream.reset();
    FPrimarySize = 0;
    FSecondary.Clear();
    FRecordStart.clear();
    FRecordStart.shrink_to_fit();
    FRecordOffsets.Clear();
    FWords.clear();
    FWordsDC.clear();
    FIndexReady = false;
}

void TDatabase::InitIndex(const TIndexProgress& progress) {
    // A pack whose index failed stays without one for the rest of the run.
    if (FIndexReady || FInitFailed) return;
    try {
        InitIndexSteps(progress);
    } catch (...) {
        // The pack stays open: its tables and text stream remain valid, but it has no index, and its
        // texts and hits come back empty.
        ResetIndex();
        FInitFailed = true;
        FTextCache.clear();
        FMarkedCache.clear();
        if (progress) progress(0, QString());
    }
}

void TDatabase::InitIndexSteps(const TIndexProgress& progress) {
    auto step = [&](int percent, const QString& label) {
        if (progress) progress(percent, label);
    };
    const QString label = Msg(MsgId::MMInitializingIndex);
    FWordsPresent = true;
    FSecondary.Clear();
    step(0, label);

    if (FPrimaryInMemory) {
        try {
            FPrimaryImage.ReadFile(FFileNames[pfPrimary]);
            FPrimarySize = FPrimaryImage.Size();
        } catch (const std::exception&) {
            FPrimaryImage.Clear();
            FPrimaryInMemory = false;
        }
    }
    step(25, label);
    if (!FPrimaryInMemory) {
        FPrimaryStream = std::make_unique<QFile>(FFileNames[pfPrimary]);
        if (!FPrimaryStream->open(QIODevice::ReadOnly)) {
            FPrimaryStream.reset();
            FIndexFailed = true;
            throw std::runtime_error("primary index");
        }
        FPrimarySize = static_cast<uint64_t>(FPrimaryStream->size());
    }
    unsigned char format = 0;
    if (!ReadPrimary(0, &format, 1)) throw std::runtime_error("primary index");
    FFormat = format;
    switch (format) {
        case 0: case 3: FWordWidth = 2; break;
        case 1: case 4: FWordWidth = 3; break;
        default: FWordWidth = 4; break;
    }
    FRecordList = format >= 3 && format <= 5;
    step(50, label);

    // One block serves the word lists and then the record list, so their pages are touched once.
    TByteBuffer scratch;
    scratch.ReadFile(FFileNames[pfWords]);
    if (scratch.Size() == 0) FWordsPresent = false;
    step(75, label);
    SplitWords(scratch.View(), FWords);

    bool dcUsable = false;
    if (!FFileNames[pfWordsDC].isEmpty() && QFileInfo(FFileNames[pfWordsDC]).isFile()) {
        try {
            scratch.ReadFile(FFileNames[pfWordsDC]);
            SplitWords(scratch.View(), FWordsDC);
            dcUsable = scratch.Size() > 0 && FWordsDC.size() == FWords.size();
        } catch (const std::exception&) {
            FWordsDC.clear();
        }
    }
    if (!dcUsable) {
        FOptions->DiacriticsAvailable = false;
        FOptions->UseDiacritics = false;
    }

    step(100, label);
    if (FRecordList) {
        scratch.ReadFile(FFileNames[pfSecondary]);
        ReadRecordList(scratch);
    } else {
        // The table is used as the file holds it.
        FSecondary.ReadFile(FFileNames[pfSecondary]);
    }
    FIndexReady = true;
    step(100, QString());
}

void TDatabase::ReadRecordList(TByteBuffer& sec) {
    const auto* p = reinterpret_cast<const unsigned char*>(sec.Data());
    const size_t size = sec.Size();
    const size_t slotCount = size / 8;
    const size_t header = static_cast<size_t>(FWordWidth) + 4;
    const auto wordAt = [&](size_t pos) {
        return FWordWidth == 3 ? static_cast<uint32_t>(CombineWordNumber(p[pos], static_cast<uint16_t>(LittleEndian(p + pos + 1, 2))))
                               : LittleEndian(p + pos, FWordWidth);
    };
    // First the records are checked and the offsets of each slot counted.
    std::vector<uint32_t> counts;
    bool ascending = true;
    int64_t previous = -1;
    size_t total = 0;
    for (size_t pos = 0; pos < size;) {
        if (size - pos < header) throw std::runtime_error("secondary index");
        const uint32_t word = wordAt(pos);
        const uint32_t n = LittleEndian(p + pos + FWordWidth, 4);
        pos += header;
        if (n > (size - pos) / 4) throw std::runtime_error("secondary index");
        // A word number without a slot is beyond what the format can hold.
        if (word >= slotCount) throw std::runtime_error("secondary index");
        if (word >= counts.size()) counts.resize(std::max<size_t>(word + 1, counts.size() * 2), 0);
        counts[word] += n;
        ascending = ascending && static_cast<int64_t>(word) > previous;
        previous = word;
        total += n;
        pos += 4 * static_cast<size_t>(n);
    }
    if (total > std::numeric_limits<uint32_t>::max()) throw std::runtime_error("secondary index");
    size_t last = counts.size();
    while (last > 0 && counts[last - 1] == 0) --last;
    FRecordStart.assign(last + 1, 0);
    for (size_t w = 0; w < last; ++w) FRecordStart[w + 1] = FRecordStart[w] + counts[w];
    if (!ascending) {
        // Several records of one slot, or slots out of order: each offset goes to its slot's place.
        FRecordOffsets.Resize(4 * total);
        std::vector<uint32_t> at(FRecordStart.begin(), FRecordStart.end() - 1);
        for (size_t pos = 0; pos < size;) {
            const uint32_t word = wordAt(pos);
            const uint32_t n = LittleEndian(p + pos + FWordWidth, 4);
            pos += header;
            // A slot past the last one holding offsets has no place (an empty record of a high word).
            if (n > 0) {
                std::memcpy(FRecordOffsets.Data() + 4 * static_cast<size_t>(at[word]), p + pos, 4 * static_cast<size_t>(n));
                at[word] += n;
            }
            pos += 4 * static_cast<size_t>(n);
        }
        return;
    }
    // The usual file, one record per slot in slot order: the offsets close up over the record headers
    // in place, and the file's own block becomes the list.
    size_t to = 0;
    for (size_t pos = 0; pos < size;) {
        const uint32_t n = LittleEndian(p + pos + FWordWidth, 4);
        pos += header;
        std::memmove(sec.Data() + to, p + pos, 4 * static_cast<size_t>(n));
        to += 4 * static_cast<size_t>(n);
        pos += 4 * static_cast<size_t>(n);
    }
    sec.Resize(to);
    FRecordOffsets = std::move(sec);
}

bool TDatabase::ReadPrimary(uint64_t offset, void* dst, size_t n) const {
    if (offset > FPrimarySize || n > FPrimarySize - offset) return false;
    if (FPrimaryInMemory) {
        std::memcpy(dst, FPrimaryImage.Data() + offset, n);
        return true;
    }
    if (!FPrimaryStream || !FPrimaryStream->seek(static_cast<qint64>(offset))) return false;
    return FPrimaryStream->read(static_cast<char*>(dst), static_cast<qint64>(n)) == static_cast<qint64>(n);
}

int64_t TDatabase::ReadPostings(uint64_t offset) const {
    unsigned char b[4];
    if (!ReadPrimary(offset, b, static_cast<size_t>(FWordWidth))) IndexDamaged();
    if (FWordWidth == 3) return CombineWordNumber(b[0], static_cast<uint16_t>(LittleEndian(b + 1, 2)));
    return LittleEndian(b, FWordWidth);
}

void TDatabase::ReadBlock(uint64_t offset, TPostingBlock& block) const {
    if (FPrimaryInMemory) {
        // The image: read the counts and lists in place, each checked against the image's end.
        const auto* img = reinterpret_cast<const unsigned char*>(FPrimaryImage.Data());
        const uint64_t size = FPrimarySize;
        if (offset > size || size - offset < 7) IndexDamaged();
        const unsigned char* p = img + offset;
        block.RemedyId = static_cast<uint16_t>(p[0] | (p[1] << 8));
        block.SourceId = p[2];
        const size_t np = static_cast<size_t>(p[3] | (p[4] << 8));
        uint64_t at = offset + 5;
        if (size - at < 2 * np + 2) IndexDamaged();
        block.Paragraphs.resize(np);
        p = img + at;
        for (size_t i = 0; i < np; ++i) block.Paragraphs[i] = static_cast<uint16_t>(p[2 * i] | (p[2 * i + 1] << 8));
        at += 2 * np;
        p = img + at;
        const size_t ns = static_cast<size_t>(p[0] | (p[1] << 8));
        at += 2;
        if (size - at < 2 * ns) IndexDamaged();
        block.Sentences.resize(ns);
        p = img + at;
        for (size_t i = 0; i < ns; ++i) block.Sentences[i] = static_cast<uint16_t>(p[2 * i] | (p[2 * i + 1] << 8));
        return;
    }
    unsigned char head[5];
    if (!ReadPrimary(offset, head, 5)) IndexDamaged();
    block.RemedyId = static_cast<uint16_t>(LittleEndian(head, 2));
    block.SourceId = head[2];
    offset += 5;
    auto readList = [&](uint16_t count, std::vector<uint16_t>& out) {
        out.resize(count);
        if (count == 0) return;
        const size_t bytes = 2u * count;
        if (FPrimaryInMemory) {
            if (offset > FPrimarySize || bytes > FPrimarySize - offset) IndexDamaged();
            const auto* src = reinterpret_cast<const unsigned char*>(FPrimaryImage.Data() + offset);
            for (uint16_t i = 0; i < count; ++i) out[i] = static_cast<uint16_t>(src[2 * i] | (src[2 * i + 1] << 8));
        } else {
            std::string buf(bytes, '\0');
            if (!ReadPrimary(offset, buf.data(), bytes)) IndexDamaged();
            const auto* src = reinterpret_cast<const unsigned char*>(buf.data());
            for (uint16_t i = 0; i < count; ++i) out[i] = static_cast<uint16_t>(src[2 * i] | (src[2 * i + 1] << 8));
        }
        offset += bytes;
    };
    readList(static_cast<uint16_t>(LittleEndian(head + 3, 2)), block.Paragraphs);
    unsigned char cnt[2];
    if (!ReadPrimary(offset, cnt, 2)) IndexDamaged();
    offset += 2;
    readList(static_cast<uint16_t>(LittleEndian(cnt, 2)), block.Sentences);
}

void TDatabase::ForEachBlock(int64_t wordNumber,
                             const std::function<void(const TPostingBlock&, bool first)>& onBlock) const {
    if (!FIndexReady || FInitFailed || wordNumber < 0) return;
    TPostingBlock block;
    if (FRecordList) {
        if (static_cast<uint64_t>(wordNumber) + 1 >= FRecordStart.size()) return;
        const auto* list = reinterpret_cast<const unsigned char*>(FRecordOffsets.Data());
        const size_t w = static_cast<size_t>(wordNumber);
        for (uint32_t i = FRecordStart[w]; i < FRecordStart[w + 1]; ++i) {
            ReadBlock(LittleEndian(list + 4 * static_cast<size_t>(i), 4), block);
            onBlock(block, i == FRecordStart[w]);
        }
        return;
    }
    const auto* table = reinterpret_cast<const unsigned char*>(FSecondary.Data());
    const auto entry = [&](size_t i) -> uint64_t { return LittleEndian(table + 4 * i, 4); };
    int low = 0, high = GetSecondaryCount() - 1, middle = -1;
    while (low <= high) {
        const int m = low + (high - low) / 2;
        const int64_t w = ReadPostings(entry(static_cast<size_t>(m)));
        if (w == wordNumber) {
            middle = m;
            break;
        }
        if (wordNumber < w) high = m - 1;
        else low = m + 1;
    }
    if (middle < 0) return;
    const uint64_t width = static_cast<uint64_t>(FWordWidth);
    ReadBlock(entry(static_cast<size_t>(middle)) + width, block);
    onBlock(block, true);
    for (int i = middle - 1; i >= 0 && ReadPostings(entry(static_cast<size_t>(i))) == wordNumber; --i) {
        ReadBlock(entry(static_cast<size_t>(i)) + width, block);
        onBlock(block, false);
    }
    const size_t count = static_cast<size_t>(GetSecondaryCount());
    for (size_t i = static_cast<size_t>(middle) + 1; i < count && ReadPostings(entry(i)) == wordNumber; ++i) {
        ReadBlock(entry(i) + width, block);
        onBlock(block, false);
    }
}

}  // namespace galv::mm
