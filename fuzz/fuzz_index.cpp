// libFuzzer target: a repertory's index files as the opening reads them. One input holds the ten
// files (ht_wrd, ht_wrdp, ht_wrdi, ht_symp, ht_sympi, ht_rcnt, ht_notes, ht_remcats, ht_synmm and the
// stored display order ht_order) separated by kIndexFileSeparator. Each is loaded as the opening
// loads it; whatever loads is walked through every reader and decoder, and searched, where the
// program's search must agree with the plain scan.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "../tests/workspace/search_reference.h"
#include "workspace/repertory/index_aux.h"
#include "workspace/repertory/index_files.h"
#include "workspace/repertory/searchdata.h"
#include "workspace/search/wordsearch.h"

namespace fuzzindex {

using namespace galv;

constexpr std::string_view kIndexFileSeparator = "\n=====\n";
// The dimensions of ht_remcats come from the base database: N remedies, C categories.
constexpr int32_t kRemCount = 4;
constexpr int32_t kCatCount = 2;

std::vector<std::string_view> Split(std::string_view input) {
    std::vector<std::string_view> parts;
    for (;;) {
        const size_t at = input.find(kIndexFileSeparator);
        if (at == std::string_view::npos || parts.size() == 9) {
            parts.push_back(input);
            break;
        }
        parts.push_back(input.substr(0, at));
        input.remove_prefix(at + kIndexFileSeparator.size());
    }
    parts.resize(10);
    return parts;
}

void Write(const QString& name, std::string_view bytes) {
    QFile f(name);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) __builtin_trap();
    f.write(bytes.data(), static_cast<qint64>(bytes.size()));
}

void Check(bool ok) {
    if (!ok) __builtin_trap();
}

void WalkSearchIndex(const TRepSearchData& d) {
    for (int32_t n = -1; n <= d.WordCount; ++n) {
        (void)d.GetIndexWord(n, false);
        (void)d.GetIndexWord(n, true);
    }
    for (int32_t off = -1; off <= d.WordListSize + 1; ++off) {
        const int32_t w = d.FindWordByOffset(off);
        Check(w >= -1 && w < d.WordCount);
    }
    for (int32_t off = -1; off <= d.SymptomTextSize + 1; ++off) {
        const int32_t row = d.FindSymptomEntryByOffset(off);
        Check(row >= -1 && row < d.RowCount);
    }
    for (int32_t row = -1; row <= d.RowCount; ++row) {
        TSymptomHit hit;
        if (d.FillSymptomHit(row, hit)) {
            Check(hit.Text >= d.SymptomTextImage.data() && hit.Length >= 0 &&
                  hit.Text + hit.Length <= d.SymptomTextImage.data() + d.SymptomTextSize);
        }
        (void)d.DecodeSymptomText(row);
        int32_t begin = 0, end = 0;
        if (d.RowTextRange(row, begin, end)) Check(0 <= begin && begin <= end && end <= d.SymptomTextSize);
    }
    for (int32_t id = -1; id <= d.MaxSymId + 1; ++id) {
        const int32_t row = d.GetFirstPhraseEntry(id);
        Check(row >= -1 && row < d.RowCount);
        (void)d.GetRubricText(id, id % 2 == 0);
    }
}

void SearchIndex(const TRepSearchData& d) {
    static TWordSearchEngine* engine = new TWordSearchEngine;
    static TQueryData* scanData = new TQueryData;
    engine->Attach(&d);
    std::vector<std::string> queries = {"a", "*e*", "?"};
    if (d.WordCount > 0) {
        queries.push_back(d.GetIndexWord(0));
        queries.push_back(d.GetIndexWord(d.WordCount - 1) + " -" + d.GetIndexWord(0));
        queries.push_back(d.GetIndexWord(d.WordCount / 2) + " + " + d.GetIndexWord(0).substr(0, 2) + "*");
    }
    for (const std::string& q : queries) {
        for (bool fold : {true, false}) {
            const TWordSearchResult fast = engine->Search(q, fold, false);
            const searchref::TReferenceResult ref =
                searchref::ReferenceSearch(d, *scanData, engine->Collation(), q, fold, false);
            Check(fast.End == ref.End && fast.Rubrics.size() == ref.Rubrics.size());
            for (size_t i = 0; i < fast.Rubrics.size(); ++i) Check(fast.Rubrics[i].SymId == ref.Rubrics[i].SymId);
            for (const TRubricHit& h : fast.Rubrics) (void)engine->HitText(h);
        }
    }
    engine->Attach(nullptr);
}

int Run(const uint8_t* data, size_t size) {
    static QTemporaryDir* dir = new QTemporaryDir;
    const TIndexFileNames names = MakeIndexFileNames(dir->path(), 1000);
    const std::vector<std::string_view> parts = Split(std::string_view(reinterpret_cast<const char*>(data), size));
    const QString files[10] = {names.WordList,    names.PlainWordList, names.WordIndex,   names.SymptomsList,
                               names.SymptomsIndex, names.RemedyCount, names.NotesIndex, names.RemCatStats,
                               names.SynMM,       names.SearchOrder};
    for (int i = 0; i < 10; ++i) Write(files[i], parts[static_cast<size_t>(i)]);

    // In the opening's order; a damaged file is reported (EIndexFile) and the repertory stays closed.
    std::unique_ptr<TRepSearchData> index;
    try {
        int32_t maxSymId = 0;
        LoadSearchIndex(index, names, maxSymId);
        Check(index && maxSymId == index->MaxSymId);
    } catch (const EIndexFile&) {
        Check(!index);
    }
    std::string counts, notes, remcats, synmm;
    try {
        counts = LoadRemedyCountIndex(names.RemedyCount);
    } catch (const EIndexFile&) {
    }
    try {
        notes = LoadNotesIndex(names.NotesIndex);
    } catch (const EIndexFile&) {
    }
    try {
        // A size that does not fit the dimensions is reported and tolerated; the readers stay inside.
        remcats = ReadIndexFile(names.RemCatStats);
    } catch (const EIndexFile&) {
    }
    try {
        synmm = LoadSynMMIndex(names.SynMM);
        Check(CheckSynMMImage(synmm).empty());
    } catch (const EIndexFile&) {
    }

    const int32_t maxId = index ? index->MaxSymId : 64;
    for (int32_t id = -2; id <= std::max<int32_t>(maxId, static_cast<int32_t>(counts.size() / 2)) + 2; ++id) {
        (void)GetRemedyCount(counts, id);
        (void)HasNotes(notes, id);
    }
    for (int32_t c = -1; c <= kCatCount + 1; ++c)
        for (int32_t r = -1; r <= kRemCount + 1; ++r) {
            int32_t symCount = 0, percent = 0;
            (void)GetRemCatStats(remcats, kRemCount, c, r, symCount, percent);
        }
    // The synthetic materia medica walks whatever image it has, checked or not.
    for (std::string_view image : {std::string_view(synmm), parts[8]}) {
        TSynMMReader reader(image);
        TSynMMRecord rec;
        while (reader.Next(rec))
            for (int32_t i = 0; i < rec.Count; ++i) (void)(rec.RemId(i) + rec.Grade(i));
    }

    if (index) {
        WalkSearchIndex(*index);
        SearchIndex(*index);
    }
    return 0;
}

}  // namespace fuzzindex

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) { return fuzzindex::Run(data, size); }
