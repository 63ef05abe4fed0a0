// The search-results file (.gvs): the main pack's containers with the query, its options and the found
// words. Little-endian; a string is a 32-bit length and its code page 1250 bytes.
#include <QFile>
#include <QSaveFile>

#include <algorithm>
#include <climits>
#include <cstring>
#include <set>

#include "ground/messages/messages.h"
#include "materia_medica/engine/mmsearch.h"

namespace galv::mm {

namespace {

void Put(std::string& out, uint64_t v, int width) {
    for (int i = 0; i < width; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

void PutString(std::string& out, const std::string& s) {
    Put(out, s.size(), 4);
    out += s;
}

class TReader {
public:
    explicit TReader(std::string_view b) : FB(b) {}
    uint32_t Get(int width) {
        Need(static_cast<size_t>(width));
        uint32_t v = 0;
        for (int i = 0; i < width; ++i) v |= static_cast<uint32_t>(static_cast<unsigned char>(FB[FPos + i])) << (8 * i);
        FPos += static_cast<size_t>(width);
        return v;
    }
    int32_t GetInt() { return static_cast<int32_t>(Get(4)); }
    bool GetBool() { return Get(1) != 0; }
    std::string GetString() {
        const uint32_t n = Get(4);
        Need(n);
        std::string s(FB.substr(FPos, n));
        FPos += n;
        return s;
    }
    // A count of records of at least minSize bytes each that the rest of the file can hold.
    uint32_t GetCount(size_t minSize) {
        const uint32_t n = Get(4);
        if (n > Left() / minSize) Fail();
        return n;
    }
    size_t Left() const { return FB.size() - FPos; }
    [[noreturn]] static void Fail() { throw EResultsFileError("damaged"); }

private:
    void Need(size_t n) const {
        if (n > Left()) Fail();
    }
    std::string_view FB;
    size_t FPos = 0;
};

constexpr size_t kMinHit = 2 + 1 + 1 + 4 + 4 + 4;
constexpr size_t kOccurrence = 4 + 4 + 4 + 1;

// A later container's included-word count, read off its saved hits: under the paragraph or sentence
// rule the most words one place holds, otherwise the most tags a hit has (the tags number the words
// from 0, so one tag beyond them names a word as well).
int32_t SavedWordCount(const TSearchResultContainer& c) {
    int64_t count = 0;
    for (const TSearchHit& h : c.Hits) {
        if (h.Eliminated) continue;
        if (c.SameParagraph || c.SameSentence) {
            for (const TOccurrence& o : h.Occurrences)
                if (!o.ExcludedWord) count = std::max<int64_t>(count, o.WordCount);
        } else {
            count = std::max<int64_t>(count, h.Tags.Count());
            for (int32_t t : h.Tags) count = std::max<int64_t>(count, int64_t{t} + 1);
        }
    }
    return static_cast<int32_t>(std::min<int64_t>(count, INT32_MAX));
}

}  // namespace

std::string ResultsFileBytes(const TDatabase& db, const std::vector<std::string>& foundWords) {
    return ResultsFileBytesOf(db.ResultContainers, foundWords);
}

std::string ResultsFileBytesOf(const std::vector<TSearchResultContainer>& containers,
                               const std::vector<std::string>& foundWords) {
    std::string out;
    Put(out, containers.size(), 4);
    bool head = true;
    for (const TSearchResultContainer& c : containers) {
        if (head) {
            PutString(out, c.QueryText);
            Put(out, static_cast<uint32_t>(c.IncludedWordCount), 4);
            Put(out, c.AllWords, 1);
            Put(out, c.SameParagraph, 1);
            Put(out, c.SameSentence, 1);
            Put(out, c.ExactMatch, 1);
            Put(out, foundWords.size(), 4);
            for (const std::string& w : foundWords) PutString(out, w);
            head = false;
        }
        // Only the texts the search listed for this alternative: under all words a text that holds some of
        // its words is a hit that never qualified, and a later container is not filtered again on loading.
        uint32_t hits = 0;
        for (const TSearchHit& h : c.Hits) hits += HitQualifies(c, h) ? 1 : 0;
        Put(out, hits, 4);
        for (const TSearchHit& h : c.Hits) {
            if (!HitQualifies(c, h)) continue;
            Put(out, h.RemedyId, 2);
            Put(out, h.SourceId, 1);
            Put(out, 0, 1);
            Put(out, static_cast<uint32_t>(h.PackIndex), 4);
            uint32_t occ = 0;
            for (const TOccurrence& o : h.Occurrences) occ += o.ExcludedWord ? 0 : 1;
            Put(out, occ, 4);
            for (const TOccurrence& o : h.Occurrences) {
                if (o.ExcludedWord) continue;
                Put(out, static_cast<uint32_t>(o.Position), 4);
                Put(out, static_cast<uint32_t>(o.WordCount), 4);
                Put(out, static_cast<uint32_t>(o.LastTag), 4);
                Put(out, 0, 1);
            }
            Put(out, static_cast<uint32_t>(h.Tags.Count()), 4);
            for (int32_t t : h.Tags) Put(out, static_cast<uint32_t>(t), 4);
        }
    }
    return out;
}

TResultsFile ParseResultsFile(std::string_view bytes, const TDatabase* db) {
    TReader r(bytes);
    TResultsFile f;
    const uint32_t count = r.GetCount(4);
    std::set<int> remedies, sources;
    if (db) {
        for (const TRemedyInfo& x : db->Remedies()) remedies.insert(x.RemedyId);
        for (const TSourcesInfo& x : db->Sources()) sources.insert(x.SourceId);
    }
    f.Containers.reserve(count);
    for (uint32_t ci = 0; ci < count; ++ci) {
        TSearchResultContainer c;
        if (ci == 0) {
            c.QueryText = r.GetString();
            c.IncludedWordCount = r.GetInt();
            c.AllWords = r.GetBool();
            c.SameParagraph = r.GetBool();
            c.SameSentence = r.GetBool();
            c.ExactMatch = r.GetBool();
            const uint32_t words = r.GetCount(4);
            f.FoundWords.reserve(words);
            for (uint32_t i = 0; i < words; ++i) f.FoundWords.push_back(r.GetString());
        }
        const uint32_t hits = r.GetCount(kMinHit);
        c.Hits.reserve(hits);
        for (uint32_t hi = 0; hi < hits; ++hi) {
            TSearchHit h;
            h.RemedyId = static_cast<uint16_t>(r.Get(2));
            h.SourceId = static_cast<uint8_t>(r.Get(1));
            h.Eliminated = r.GetBool();
            h.PackIndex = r.GetInt();
            const uint32_t occ = r.GetCount(kOccurrence);
            h.Occurrences.reserve(occ);
            for (uint32_t k = 0; k < occ; ++k) {
                TOccurrence o;
                o.Position = r.GetInt();
                o.WordCount = r.GetInt();
                o.LastTag = r.GetInt();
                o.ExcludedWord = r.GetBool();
                h.Occurrences.push_back(o);
            }
            const uint32_t tags = r.GetCount(4);
            for (uint32_t k = 0; k < tags; ++k) h.Tags.Add(r.GetInt());
            const bool known = !db || (remedies.count(h.RemedyId) && sources.count(h.SourceId) &&
                                       h.PackIndex == db->PackIndex());
            if (known) c.Hits.push_back(std::move(h));
        }
        f.Containers.push_back(std::move(c));
    }
    if (r.Left() != 0) TReader::Fail();
    return f;
}

bool SaveResults(TDatabase& db, TMMSearchState& state) {
    QString name;
    if (!state.Host || !state.Host->SaveResultsFileName(name)) return false;
    state.Host->SetBusy(true);
    const std::string bytes = ResultsFileBytes(db, state.FoundWords);
    QSaveFile f(name);
    const bool ok = f.open(QIODevice::WriteOnly) &&
                    f.write(bytes.data(), static_cast<qint64>(bytes.size())) == static_cast<qint64>(bytes.size()) &&
                    f.commit();
    state.Host->SetBusy(false);
    if (!ok) state.Host->ShowError(MsgFmt(MsgId::MMResultFileUnwritable, {name}));
    return ok;
}

bool LoadResults(TDatabase& db, TMMSearchState& state, TResultList& results) {
    QString name;
    if (!state.Host || !state.Host->OpenResultsFileName(name)) return false;
    return LoadResultsFile(db, state, results, name);
}

bool LoadResultsFile(TDatabase& db, TMMSearchState& state, TResultList& results, const QString& fileName) {
    // The whole file is read and checked before anything changes.
    TResultsFile file;
    {
        QFile f(fileName);
        if (!f.open(QIODevice::ReadOnly)) {
            if (state.Host) state.Host->ShowError(MsgFmt(MsgId::MMResultFileUnreadable, {fileName}));
            return false;
        }
        // A result file holds a few bytes per hit; anything this large is not one.
        constexpr qint64 kMaxResultsFile = 256LL << 20;
        if (f.size() > kMaxResultsFile) {
            if (state.Host) state.Host->ShowError(MsgFmt(MsgId::MMResultFileDamaged, {fileName}));
            return false;
        }
        const QByteArray data = f.readAll();
        try {
            file = ParseResultsFile(std::string_view(data.constData(), static_cast<size_t>(data.size())), &db);
        } catch (const EResultsFileError&) {
            if (state.Host) state.Host->ShowError(MsgFmt(MsgId::MMResultFileDamaged, {fileName}));
            return false;
        }
    }
    db.ClearMarkedTextCache();
    state.FoundWords.clear();
    UseAllSources(db);
    results.clear();
    TMMSearchOptions& o = db.Options();
    const bool all = o.MatchAllWords, para = o.SameParagraph, sent = o.SameSentence, exact = o.ExactMatch;
    if (state.Host) {
        state.Host->ShowResultList();
        state.Host->SetBusy(true);
    }
    for (TSearchResultContainer& c : db.ResultContainers) FreeResultList(c);
    db.ResultContainers = std::move(file.Containers);
    if (!db.ResultContainers.empty()) {
        TSearchResultContainer& first = db.ResultContainers.front();
        db.SearchMode = !first.AllWords ? 1 : (first.SameParagraph || first.SameSentence) ? 2 : 0;
        o.MatchAllWords = first.AllWords;
        o.SameParagraph = first.SameParagraph;
        o.SameSentence = first.SameSentence;
        o.ExactMatch = first.ExactMatch;
        if (state.Host) state.Host->SetSearchText(first.QueryText);
        state.FoundWords = file.FoundWords;
        // The file keeps the query and options of the first alternative alone. A later container was
        // searched with the same options (a one-word alternative without the paragraph or sentence rule,
        // as a search relieves it; its hits show one word a place) and its saved hits are the texts that
        // qualified for it; its word count is what those hits show. The hit views read both. A file
        // written by an older version also holds, under all words without paragraph or sentence, texts
        // with only some of the alternative's words: fewer tags than the count, or a tag beyond another
        // hit's. They did not qualify then and are left out now.
        for (size_t i = 1; i < db.ResultContainers.size(); ++i) {
            TSearchResultContainer& c = db.ResultContainers[i];
            c.AllWords = first.AllWords;
            c.SameParagraph = first.SameParagraph;
            c.SameSentence = first.SameSentence;
            c.ExactMatch = first.ExactMatch;
            if (c.AllWords) {
                c.IncludedWordCount = SavedWordCount(c);
                if (c.IncludedWordCount <= 1 && (c.SameParagraph || c.SameSentence)) {
                    c.SameParagraph = c.SameSentence = false;
                    c.IncludedWordCount = SavedWordCount(c);
                }
            }
            for (TSearchHit& h : c.Hits)
                if (!HitQualifies(c, h)) h.Eliminated = true;
        }
        SetExactMatch(db, first.ExactMatch);
        // The hit views and the highlighter look for the query put into the query box: the first one.
        SetQueryText(db, first.QueryText);
        // The file does not say whether its query was folded; a query with no letter that folding changes
        // reads the same either way, and one with such a letter was searched with diacritics.
        o.QueryFolded = HasNoDiacritics(first.QueryText);
        // The hit views and the highlighter compare as the saved search did.
        o.ExactResults = first.ExactMatch;
        if (state.FilterHitsImpl) state.FilterHitsImpl(db, results, first, true, first.IncludedWordCount);
        else FilterHits(db, results, first, true, first.IncludedWordCount);
        // The phrase is the first alternative's: it judges the first container's texts alone.
        if (first.ExactMatch) FilterExactPhrase(db, results, first.QueryText);
        for (size_t i = 1; i < db.ResultContainers.size(); ++i) {
            TSearchResultContainer& c = db.ResultContainers[i];
            if (state.FilterHitsImpl) state.FilterHitsImpl(db, results, c, true, c.IncludedWordCount);
            else FilterHits(db, results, c, true, c.IncludedWordCount);
        }
    } else {
        SetQueryText(db, std::string());
        o.QueryFolded = true;
        o.ExactResults = false;
    }
    GetResultCountText(db, state, results, nullptr, 0);
    if (state.Host) state.Host->SetBusy(false);
    o.MatchAllWords = all;
    o.SameParagraph = para;
    o.SameSentence = sent;
    o.ExactMatch = exact;
    return true;
}

}  // namespace galv::mm
