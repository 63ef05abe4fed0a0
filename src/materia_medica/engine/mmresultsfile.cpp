// The search-results file (.gvs): the main pack's containers with the query, its options and the found
// words. Little-endian; a string is a 32-bit length and its code page 1250 bytes.
#include <QFile>
#include <QSaveFile>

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
        uint32_t hits = 0;
        for (const TSearchHit& h : c.Hits) hits += h.Eliminated ? 0 : 1;
        Put(out, hits, 4);
        for (const TSearchHit& h : c.Hits) {
            if (h.Eliminated) continue;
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
    for (size_t i = 0; i < db.ResultContainers.size(); ++i) {
        TSearchResultContainer& c = db.ResultContainers[i];
        if (i == 0) {
            db.SearchMode = !c.AllWords ? 1 : (c.SameParagraph || c.SameSentence) ? 2 : 0;
            o.MatchAllWords = c.AllWords;
            o.SameParagraph = c.SameParagraph;
            o.SameSentence = c.SameSentence;
            o.ExactMatch = c.ExactMatch;
            if (state.Host) state.Host->SetSearchText(c.QueryText);
            state.FoundWords = file.FoundWords;
        }
        SetExactMatch(db, c.ExactMatch);
        SetQueryText(db, c.QueryText);
        if (state.FilterHitsImpl) state.FilterHitsImpl(db, results, c, true, c.IncludedWordCount);
        else FilterHits(db, results, c, true, c.IncludedWordCount);
    }
    // The file does not say whether its query was folded; a query with no letter that folding changes
    // reads the same either way, and one with such a letter was searched with diacritics.
    const std::string stored = db.ResultContainers.empty() ? std::string() : db.ResultContainers.front().QueryText;
    // The file keeps the first container's query alone (the later ones are empty); the hit views and the
    // highlighter look for that, the text put into the query box.
    SetQueryText(db, stored);
    o.QueryFolded = HasNoDiacritics(stored);
    // The hit views and the highlighter compare as the saved search did.
    o.ExactResults = !db.ResultContainers.empty() && db.ResultContainers.front().ExactMatch;
    if (!db.ResultContainers.empty() && db.ResultContainers.back().ExactMatch)
        FilterExactPhrase(db, results, db.ResultContainers.front().QueryText);
    GetResultCountText(db, state, results, nullptr, 0);
    if (state.Host) state.Host->SetBusy(false);
    o.MatchAllWords = all;
    o.SameParagraph = para;
    o.SameSentence = sent;
    o.ExactMatch = exact;
    return true;
}

}  // namespace galv::mm
