/*
 * Reads the word index files of a repertory whole into memory, checks once that their offsets,
 * word numbers and rubric ids agree, and then answers lookups by word number, byte offset, row or
 * rubric id. LoadSearchIndex fills an object of its own and hands it over as its last act, so an
 * exception leaves the caller's index as it was. The lookup methods index the images directly and
 * lean on those checks, so a check dropped from loading would have to return in them. Nothing here
 * changes the images, offsets or rows once they are loaded.
 */
#include "workspace/repertory/searchdata.h"

#include <QDir>
#include <QFile>
#include <algorithm>
#include <bit>
#include <cstring>

#include "ground/messages/messages.h"
#include "storage/base/codepage.h"
#include "workspace/repertory/index_chars.h"
#include "workspace/types/repinfo.h"

namespace galv {

static_assert(std::endian::native == std::endian::little, "index images are read in place as little-endian");

namespace {

// A rubric id beyond this is taken for damage: the first-phrase table is allocated by the highest id.
constexpr int32_t kMaxSymIdLimit = 1 << 24;

[[noreturn]] void damaged(const QString& name) {
    throw EIndexFile(name, MsgFmt(MsgId::RepertoryFileDamaged, {QDir::toNativeSeparators(name)}));
}

// Reads a whole file into storage obtained from alloc(size) (which may reject the size by throwing).
template <class Alloc>
void readWhole(const QString& name, Alloc alloc) {
    QFile f(name);
    if (!f.open(QIODevice::ReadOnly))
        throw EIndexFile(name, MsgFmt(MsgId::IndexFileUnreadable, {QDir::toNativeSeparators(name)}));
    const qint64 size = f.size();
    // The upper bound lets every size and offset fit the int32_t fields they are cast to later.
    if (size < 0 || size > INT32_MAX) damaged(name);
    char* dst = alloc(static_cast<size_t>(size));
    qint64 done = 0;
    // A read may return fewer bytes than asked, so it is repeated; zero or an error ends the loop,
    // and the count check below turns a short file into an exception.
    while (done < size) {
        qint64 n = f.read(dst + done, size - done);
        if (n <= 0) break;
        done += n;
    }
    if (done != size) throw EIndexFile(name, MsgFmt(MsgId::IndexFileUnreadable, {QDir::toNativeSeparators(name)}));
}

void readString(const QString& name, std::string& out) {
    readWhole(name, [&](size_t n) {
        out.resize(n);
        return out.data();
    });
}

}  // namespace

TRepSearchData::TRepSearchData() {
    for (TSearch* s : {&WordSearch, &PlainWordSearch, &SymptomSearch, &RangeSearch}) s->SetCaseSensitive(true);
}

TRepSearchData::~TRepSearchData() = default;

void LoadSearchIndex(std::unique_ptr<TRepSearchData>& data, const TIndexFileNames& names, int32_t& maxSymId) {
    auto d = std::make_unique<TRepSearchData>();

    readString(names.WordList, d->WordListImage);
    readString(names.PlainWordList, d->PlainWordListImage);
    readWhole(names.WordIndex, [&](size_t n) {
        // The size must be a whole number of 4-byte offsets and is limited before the vector is
        // allocated, so a wrong file cannot ask for a huge table.
        if (n % 4 != 0 || n / 4 > static_cast<size_t>(kMaxIndexWords)) damaged(names.WordIndex);
        d->WordOffsets.resize(n / 4);
        return reinterpret_cast<char*>(d->WordOffsets.data());
    });
    readString(names.SymptomsList, d->SymptomTextImage);
    readWhole(names.SymptomsIndex, [&](size_t n) {
        // A file of 36 bytes gives three rows; one of 30 bytes is refused.
        if (n % sizeof(TSymptomIndexEntry) != 0) damaged(names.SymptomsIndex);
        d->Rows.resize(n / sizeof(TSymptomIndexEntry));
        return reinterpret_cast<char*>(d->Rows.data());
    });

    // Word lists: same size, a blank first and last; every offset names a blank followed by a
    // non-empty word, in increasing order.
    const std::string& wrd = d->WordListImage;
    const std::string& wrdp = d->PlainWordListImage;
    // The empty test must come first, since front() needs at least one character. The folded list
    // needs no such test because its size must equal that of a list already known to be non-empty.
    if (wrd.empty() || wrd.front() != ' ' || wrd.back() != ' ') damaged(names.WordList);
    if (wrdp.size() != wrd.size() || wrdp.front() != ' ' || wrdp.back() != ' ') damaged(names.PlainWordList);
    d->WordListSize = static_cast<int32_t>(wrd.size());
    d->WordCount = static_cast<int32_t>(d->WordOffsets.size());
    {
        // Starting at -2 lets the first offset be 0 but not negative. Later offsets must lie at
        // least 2 apart, a blank and one letter, and the last needs room for a blank, a letter and
        // the closing blank: in " a b " (size 5) the offsets are 0 and 2, and 2 is the highest
        // allowed. The range tests stand before wrd[off] so that the image is not read out of
        // bounds.
        int32_t prev = -2;
        for (int32_t off : d->WordOffsets) {
            if (off < prev + 2 || off > d->WordListSize - 3 || wrd[off] != ' ' || wrdp[off] != ' ')
                damaged(names.WordIndex);
            prev = off;
        }
        // With the first word at offset 0, FindWordByOffset has a word at or before any offset
        // from 0 up.
        if (d->WordCount > 0 && d->WordOffsets[0] != 0) damaged(names.WordIndex);
    }

    // Rubric texts: every word reference is a bar and three digits naming an existing word.
    d->SymptomTextSize = static_cast<int32_t>(d->SymptomTextImage.size());
    {
        const unsigned char* p = reinterpret_cast<const unsigned char*>(d->SymptomTextImage.data());
        const int32_t size = d->SymptomTextSize;
        for (int32_t i = 0; i < size; ++i) {
            if (p[i] != '|') continue;
            if (size - i < 4) damaged(names.SymptomsList);
            int a = Base62DigitValue(p[i + 1]), b = Base62DigitValue(p[i + 2]), c = Base62DigitValue(p[i + 3]);
            // A negative value of any of the three digits makes the OR negative, so one test
            // covers all. The digit values 0, 1, 0 give word number 62, which needs a list of at
            // least 63 words.
            if ((a | b | c) < 0 || (a * kBase62 + b) * kBase62 + c >= d->WordCount) damaged(names.SymptomsList);
            i += 3;
        }
    }

    // Rows: text offsets inside the image and never decreasing, rubric ids from 1.
    d->RowCount = static_cast<int32_t>(d->Rows.size());
    int32_t maxId = 0;
    {
        // Equal neighbouring offsets pass, as does an offset equal to the image size; such a row
        // simply has empty text. Starting at 0 rejects a negative first offset.
        int32_t prev = 0;
        for (const TSymptomIndexEntry& r : d->Rows) {
            if (r.Offset < prev || r.Offset > d->SymptomTextSize || r.SymId < 1 || r.SymId > kMaxSymIdLimit)
                damaged(names.SymptomsIndex);
            prev = r.Offset;
            maxId = std::max(maxId, r.SymId);
        }
        // The rows of one rubric follow each other: a rubric id met again after another one would
        // give the rubric two texts and two places in the search list.
        std::vector<bool> seen(static_cast<size_t>(maxId) + 1, false);
        for (int32_t i = 0; i < d->RowCount; ++i) {
            const int32_t id = d->Rows[i].SymId;
            // Only the start of a run is looked up: ids 5, 5, 7 pass, while 5, 7, 5 fails at the
            // third row.
            if (i > 0 && id == d->Rows[i - 1].SymId) continue;
            if (seen[static_cast<size_t>(id)]) damaged(names.SymptomsIndex);
            seen[static_cast<size_t>(id)] = true;
        }
    }

    // No row's text starts inside a word reference: its rubric would lose the word to the one before.
    {
        const char* text = d->SymptomTextImage.data();
        const size_t size = d->SymptomTextImage.size();
        size_t row = 0;
        // Bars and row offsets both ascend, so one pass over the two is enough. With a bar at 10,
        // a row may start at 10 or 14, but not at 11, 12 or 13.
        for (const void* q = std::memchr(text, '|', size); q;) {
            const auto at = static_cast<int32_t>(static_cast<const char*>(q) - text);
            while (row < d->Rows.size() && d->Rows[row].Offset <= at) ++row;
            if (row < d->Rows.size() && d->Rows[row].Offset <= at + 3) damaged(names.SymptomsIndex);
            const size_t next = static_cast<size_t>(at) + 4;  // the digits hold no bar (checked above)
            q = next < size ? std::memchr(text + next, '|', size - next) : nullptr;
        }
    }
    d->MaxSymId = maxId;
    // Ids without a phrase 1 row keep -1, including ids that no row uses. If a rubric had several
    // such rows, the last would win.
    d->FirstPhrase.assign(static_cast<size_t>(maxId), -1);
    for (int32_t i = 0; i < d->RowCount; ++i)
        if (d->Rows[i].PhraseId == 1) d->FirstPhrase[d->Rows[i].SymId - 1] = i;

    // The searchers get the addresses only after the images have their final size. Moving the
    // unique_ptr below does not move the object, so these addresses stay good.
    d->WordSearch.SetBuffer(d->WordListImage.data(), d->WordListSize);
    d->PlainWordSearch.SetBuffer(d->PlainWordListImage.data(), d->WordListSize);
    d->SymptomSearch.SetBuffer(d->SymptomTextImage.data(), d->SymptomTextSize);

    // This comes after the images and rows are filled, because the stored order is accepted only
    // if it was computed from this very index.
    LoadSearchOrder(*d, names.SearchOrder);

    // Both results are set only here, after the steps that can throw.
    maxSymId = maxId;
    data = std::move(d);
}

void LoadSearchIndex(std::unique_ptr<TRepSearchData>& data, TRepGeneralInfoData& repInfo) {
    int32_t maxSymId = 0;
    LoadSearchIndex(data, IndexFileNamesOf(repInfo), maxSymId);
    repInfo.MaxSymId = maxSymId;
}

void FreeSearchIndex(std::unique_ptr<TRepSearchData>& data) { data.reset(); }

// A word runs from after its own blank to the next word's blank, or to the closing blank for the
// last. In " head pain " (size 11, offsets 0 and 5) word 0 is bytes 1 to 4 and word 1 is bytes 6
// to 9. The folded list shares the offsets, which loading checked against both images.
std::string TRepSearchData::GetIndexWord(int32_t number, bool folded) const {
    if (number < 0 || number >= WordCount) return {};
    const int32_t begin = WordOffsets[number] + 1;
    const int32_t end = number + 1 < WordCount ? WordOffsets[number + 1] : WordListSize - 1;
    const std::string& img = folded ? PlainWordListImage : WordListImage;
    return img.substr(static_cast<size_t>(begin), static_cast<size_t>(end - begin));
}

int32_t TRepSearchData::FindWordByOffset(int32_t offset) const {
    if (offset < 0 || WordCount == 0) return -1;
    // The search finds the first word starting beyond offset, and the one before it is the answer:
    // with offsets 0 and 5, offset 4 gives word 0 and offset 5 gives word 1. An offset past the
    // list gives the last word.
    auto it = std::upper_bound(WordOffsets.begin(), WordOffsets.end(), offset);
    return static_cast<int32_t>(it - WordOffsets.begin()) - 1;
}

int32_t TRepSearchData::FindSymptomEntryByOffset(int32_t offset) const {
    if (offset < 0 || offset >= SymptomTextSize || RowCount == 0) return -1;
    auto it = std::upper_bound(Rows.begin(), Rows.end(), offset,
                               [](int32_t o, const TSymptomIndexEntry& r) { return o < r.Offset; });
    // Among rows that share an offset this takes the last, the one that can hold text. It is -1
    // when offset lies before the first row's text.
    int32_t row = static_cast<int32_t>(it - Rows.begin()) - 1;
    if (row < 0) return -1;
    while (row > 0 && Rows[row - 1].SymId == Rows[row].SymId) --row;
    return row;
}

// On false, begin and end keep their old values. The range covers this row alone, whereas
// FillSymptomHit spans the whole rubric.
bool TRepSearchData::RowTextRange(int32_t row, int32_t& begin, int32_t& end) const {
    if (row < 0 || row >= RowCount) return false;
    begin = Rows[row].Offset;
    end = row + 1 < RowCount ? Rows[row + 1].Offset : SymptomTextSize;
    return true;
}

bool TRepSearchData::FillSymptomHit(int32_t row, TSymptomHit& hit) const {
    if (row < 0 || row >= RowCount) return false;
    int32_t next = row + 1;
    while (next < RowCount && Rows[next].SymId == Rows[row].SymId) ++next;
    // The length reaches to the next rubric: rows at 0, 20 and 35, the first two of one rubric,
    // give 35 for row 0. Starting from row 1 would lose the first 20 bytes.
    const int32_t end = next < RowCount ? Rows[next].Offset : SymptomTextSize;
    hit.Row = row;
    hit.SymId = Rows[row].SymId;
    hit.PhraseId = Rows[row].PhraseId;
    // The pointer leads into the image, so a hit must not outlive the index.
    hit.Text = SymptomTextImage.data() + Rows[row].Offset;
    hit.Length = end - Rows[row].Offset;
    hit.Matched = false;
    return true;
}

std::string TRepSearchData::DecodeSymptomText(int32_t row) const {
    int32_t begin = 0, end = 0;
    if (!RowTextRange(row, begin, end)) return {};
    const char* p = SymptomTextImage.data();
    std::string out;
    out.reserve(static_cast<size_t>(end - begin) * 3);
    for (int32_t i = begin; i < end; ++i) {
        const char c = p[i];
        if (c == '|') {
            // References were checked against the word count when the index was loaded; a row
            // boundary inside one would only come from a damaged file.
            if (end - i < 4) break;
            const int32_t number = Base62ToInt(p + i + 1, kWordNumberWidth);
            // The digits are stepped over before the number is tested, so a skipped reference does
            // not leave them in the text.
            i += kWordNumberWidth;
            if (number < 0 || number >= WordCount) continue;
            // Adjacent references carry no blank between them, so one is added here, except at the
            // start and after a blank, an opening parenthesis or a hyphen. In "|000,|001" the
            // comma has already put out ", ", so no second blank follows.
            if (!out.empty() && out.back() != ' ' && out.back() != '(' && out.back() != '-') out.push_back(' ');
            const int32_t wb = WordOffsets[number] + 1;
            const int32_t we = number + 1 < WordCount ? WordOffsets[number + 1] : WordListSize - 1;
            out.append(WordListImage, static_cast<size_t>(wb), static_cast<size_t>(we - wb));
        } else if (c == ',') {
            out += ", ";
        } else if (c == '(') {
            out += " (";
        } else {
            out.push_back(c);
        }
    }
    if (!out.empty()) out[0] = cp1250::upper(out[0]);
    return out;
}

int32_t TRepSearchData::GetFirstPhraseEntry(int32_t symId) const {
    if (symId < 1 || symId > MaxSymId) return -1;
    return FirstPhrase[symId - 1];
}

// A rubric without a phrase 1 row gives an empty text, the same as an id out of range.
std::string TRepSearchData::GetRubricText(int32_t symId, bool displayUppercase) const {
    const int32_t row = GetFirstPhraseEntry(symId);
    if (row < 0) return {};
    std::string text = DecodeSymptomText(row);
    return displayUppercase ? cp1250::toUpper(text) : text;
}

}  // namespace galv
