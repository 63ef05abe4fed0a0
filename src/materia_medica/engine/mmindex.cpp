// The word index of a pack: the two word lists, the primary index of posting blocks (held in memory,
// or read through a stream when it cannot be) and the secondary index that leads from a word number
// to its blocks (a table of offsets sorted by word number, or a list of records per word number).
#include <QFileInfo>

#include <cstring>

#include "ground/messages/messages.h"
#include "materia_medica/engine/mmdatabase.h"

namespace galv::mm {

namespace {

void SplitWords(const std::string& data, std::vector<TWords>& out) {
    out.clear();
    size_t start = 0;
    for (;;) {
        const size_t blank = data.find(' ', start);
        if (blank == std::string::npos) break;  // characters after the last blank form no word
        TWords w;
        w.Word = data.substr(start, blank - start);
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

void TDatabase::ResetIndex() {
    FPrimaryImage.clear();
    FPrimaryImage.shrink_to_fit();
    FPrimaryStream.reset();
    FPrimarySize = 0;
    FSecondary.clear();
    FSecondary.shrink_to_fit();
    FRecordSlots.clear();
    FRecordSlots.shrink_to_fit();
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
    FSecondary.clear();
    step(0, label);

    if (FPrimaryInMemory) {
        try {
            FPrimaryImage = LoadFileToMemory(FFileNames[pfPrimary]);
            FPrimarySize = FPrimaryImage.size();
        } catch (const std::exception&) {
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

    const std::string words = LoadFileToMemory(FFileNames[pfWords]);
    if (words.empty()) FWordsPresent = false;
    step(75, label);
    SplitWords(words, FWords);

    bool dcUsable = false;
    if (!FFileNames[pfWordsDC].isEmpty() && QFileInfo(FFileNames[pfWordsDC]).isFile()) {
        try {
            const std::string dc = LoadFileToMemory(FFileNames[pfWordsDC]);
            SplitWords(dc, FWordsDC);
            dcUsable = !dc.empty() && FWordsDC.size() == FWords.size();
        } catch (const std::exception&) {
            FWordsDC.clear();
        }
    }
    if (!dcUsable) {
        FOptions->DiacriticsAvailable = false;
        FOptions->UseDiacritics = false;
    }

    step(100, label);
    const std::string sec = LoadFileToMemory(FFileNames[pfSecondary]);
    const auto* p = reinterpret_cast<const unsigned char*>(sec.data());
    if (FRecordList) {
        const size_t slotCount = sec.size() / 8;
        FRecordSlots.assign(slotCount, TIntList());
        size_t pos = 0;
        while (pos < sec.size()) {
            if (sec.size() - pos < static_cast<size_t>(FWordWidth) + 4) throw std::runtime_error("secondary index");
            const uint32_t word = FWordWidth == 3 ? static_cast<uint32_t>(CombineWordNumber(p[pos], LittleEndian(p + pos + 1, 2)))
                                                  : LittleEndian(p + pos, FWordWidth);
            pos += static_cast<size_t>(FWordWidth);
            const uint32_t n = LittleEndian(p + pos, 4);
            pos += 4;
            if (n > (sec.size() - pos) / 4) throw std::runtime_error("secondary index");
            // A word number without a slot is beyond what the format can hold.
            if (word >= slotCount) throw std::runtime_error("secondary index");
            TIntList& slot = FRecordSlots[word];
            slot.SetCapacity(slot.Count() + static_cast<int32_t>(n));
            for (uint32_t i = 0; i < n; ++i, pos += 4) slot.Add(static_cast<int32_t>(LittleEndian(p + pos, 4)));
        }
    } else {
        FSecondary.resize(sec.size() / 4);
        for (size_t i = 0; i < FSecondary.size(); ++i) FSecondary[i] = LittleEndian(p + 4 * i, 4);
    }
    FIndexReady = true;
    step(100, QString());
}

bool TDatabase::ReadPrimary(uint64_t offset, void* dst, size_t n) const {
    if (offset > FPrimarySize || n > FPrimarySize - offset) return false;
    if (FPrimaryInMemory) {
        std::memcpy(dst, FPrimaryImage.data() + offset, n);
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
        const auto* img = reinterpret_cast<const unsigned char*>(FPrimaryImage.data());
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
            const auto* src = reinterpret_cast<const unsigned char*>(FPrimaryImage.data() + offset);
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
        if (static_cast<uint64_t>(wordNumber) >= FRecordSlots.size()) return;
        bool first = true;
        for (int32_t offset : FRecordSlots[static_cast<size_t>(wordNumber)]) {
            ReadBlock(static_cast<uint32_t>(offset), block);
            onBlock(block, first);
            first = false;
        }
        return;
    }
    int low = 0, high = static_cast<int>(FSecondary.size()) - 1, middle = -1;
    while (low <= high) {
        const int m = low + (high - low) / 2;
        const int64_t w = ReadPostings(FSecondary[static_cast<size_t>(m)]);
        if (w == wordNumber) {
            middle = m;
            break;
        }
        if (wordNumber < w) high = m - 1;
        else low = m + 1;
    }
    if (middle < 0) return;
    const uint64_t width = static_cast<uint64_t>(FWordWidth);
    ReadBlock(FSecondary[static_cast<size_t>(middle)] + width, block);
    onBlock(block, true);
    for (int i = middle - 1; i >= 0 && ReadPostings(FSecondary[static_cast<size_t>(i)]) == wordNumber; --i) {
        ReadBlock(FSecondary[static_cast<size_t>(i)] + width, block);
        onBlock(block, false);
    }
    for (size_t i = static_cast<size_t>(middle) + 1;
         i < FSecondary.size() && ReadPostings(FSecondary[i]) == wordNumber; ++i) {
        ReadBlock(FSecondary[i] + width, block);
        onBlock(block, false);
    }
}

}  // namespace galv::mm
