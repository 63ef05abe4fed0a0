// Text chunks of a pack: read at the text index's offset, deciphered, inflated in compressed packs,
// kept in a bounded cache; and the hit view that reduces a text to its hit lines or sentences.
#include <zlib.h>

#include "ground/messages/messages.h"
#include "materia_medica/engine/mmcipher.h"
#include "materia_medica/engine/mmdatabase.h"

namespace galv::mm {

namespace {

// Both EMMTextError messages serve the reading of a text: this one for a chunk that cannot be read
// or unpacked, the other for a text above the size limit.
[[noreturn]] void TextDamaged() { throw EMMTextError(Msg(MsgId::MMTextDamaged).toStdString()); }

// A whole zlib stream, refused when it inflates to more than the limit.
std::string Inflate(const std::string& in, size_t limit) {
    z_stream z{};
    if (inflateInit(&z) != Z_OK) TextDamaged();
    std::string out;
    // The first guess is four times the packed size, at least 4096 bytes and at most the limit:
    // 500 bytes in give a buffer of 4096, 10000 give 40000. The loop doubles it when it proves too
    // small.
    out.resize(std::min<size_t>(limit, std::max<size_t>(4096, in.size() * 4)));
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
    z.avail_in = static_cast<uInt>(in.size());
    size_t produced = 0;
    int rc = Z_OK;
    for (;;) {
        // A full buffer without the stream's end means more text is to come. At the limit that is
        // refused, so a small chunk cannot claim unbounded memory.
        if (produced == out.size()) {
            if (out.size() >= limit) {
                inflateEnd(&z);
                throw EMMTextError(Msg(MsgId::MMTextTooLong).toStdString());
            }
            out.resize(std::min(limit, out.size() * 2));
        }
        z.next_out = reinterpret_cast<Bytef*>(out.data() + produced);
        z.avail_out = static_cast<uInt>(out.size() - produced);
        rc = inflate(&z, Z_NO_FLUSH);
        produced = out.size() - z.avail_out;
        if (rc == Z_STREAM_END) break;
        // Z_BUF_ERROR with the output used up only asks for more room, which the next round gives.
        // With room left it means that the input ended before the stream did, so the chunk is
        // damaged. The zlib state is released before each throw.
        if (rc != Z_OK && !(rc == Z_BUF_ERROR && z.avail_out == 0)) {
            inflateEnd(&z);
            TextDamaged();
        }
    }
    inflateEnd(&z);
    out.resize(produced);
    return out;
}

// Gives each pair of view options its own number from 0 to 3, so the cache keeps the views of one
// text apart: phrase only with attributes is 1 + 2 = 3.
int MarkedVariant(bool phraseOnly, bool withAttributes) { return (phraseOnly ? 1 : 0) | (withAttributes ? 2 : 0); }

}  // namespace

// Must give the password WritePack enciphered the chunks with, otherwise the deciphered bytes are
// useless.
std::string TDatabase::GetTextPassword() const {
    return FUserMade && FKind != TPackKind::Main ? std::string(kUserTextPassword) : MainTextPassword();
}

// Returns an empty text when the pack failed to open, has no such text or has no text data, and
// throws EMMTextError when the data is there but cannot be used. The first index entry of a remedy
// and source wins.
std::string TDatabase::GetText(const std::string& abbrev, int sourceId) {
    if (FInitFailed) return {};
    std::string text;
    if (FindInTextCache(abbrev, sourceId, text)) return text;
    const std::string password = GetTextPassword();
    const TTextIndex* entry = nullptr;
    for (const TTextIndex& t : FTextIndex) {
        if (t.Remedy.Abbrev == abbrev && t.SourceId == sourceId) {
            entry = &t;
            break;
        }
    }
    if (!entry || !FTextStream) return {};
    // Offsets and lengths were checked against the text data when the pack was opened.
    std::string chunk(entry->Length, '\0');
    if (!FTextStream->seek(entry->Offset) ||
        FTextStream->read(chunk.data(), entry->Length) != static_cast<qint64>(entry->Length))
        TextDamaged();
    // The reverse of the writing order: WritePack deflates first and enciphers the result.
    DecipherPack(chunk, password);
    if (FCompressed) {
        text = Inflate(chunk, kMaxTextSize);
    } else {
        if (chunk.size() > kMaxTextSize) throw EMMTextError(Msg(MsgId::MMTextTooLong).toStdString());
        text = std::move(chunk);
    }
    AddToTextCache(abbrev, sourceId, text);
    return text;
}

// Entries are appended at the back, so the front holds the oldest by insertion, however recently
// they were read. kCacheTrim must not exceed the size of a cache that is over kCacheLimit, or the
// erase would run past its end.
void TDatabase::TrimCaches() {
    for (std::vector<TSaveData>* c : {&FTextCache, &FMarkedCache})
        if (c->size() > kCacheLimit) c->erase(c->begin(), c->begin() + kCacheTrim);
}

// One entry per abbreviation and source: when the key is already there, the old text stays and the
// new one is ignored.
void TDatabase::AddToTextCache(const std::string& key, int sourceId, const std::string& text) {
    std::string dummy;
    if (FindInTextCache(key, sourceId, dummy)) return;
    FTextCache.push_back({key, sourceId, 0, text});
    TrimCaches();
}

void TDatabase::AddToMarkedTextCache(const std::string& key, int sourceId, int variant, const std::string& text) {
    std::string dummy;
    if (FindInMarkedTextCache(key, sourceId, variant, dummy)) return;
    FMarkedCache.push_back({key, sourceId, variant, text});
    TrimCaches();
}

bool TDatabase::FindInTextCache(const std::string& key, int sourceId, std::string& text) const {
    for (const TSaveData& d : FTextCache) {
        if (d.SourceId == sourceId && d.Key == key) {
            text = d.Text;
            return true;
        }
    }
    return false;
}

bool TDatabase::FindInMarkedTextCache(const std::string& key, int sourceId, int variant, std::string& text) const {
    for (const TSaveData& d : FMarkedCache) {
        if (d.SourceId == sourceId && d.Variant == variant && d.Key == key) {
            text = d.Text;
            return true;
        }
    }
    return false;
}

// Gathers the distinct positions to show for one remedy and source from the '+' alternatives. The
// first alternative that brings a position decides its sentence flag; the return value is true
// when at least one counted occurrence came from a same-sentence search.
bool TDatabase::CollectHits(int remedyId, int sourceId, std::vector<THitPair>& list) const {
    list.clear();
    bool sentence = false;
    for (const TSearchResultContainer& c : ResultContainers) {
        for (const TSearchHit& h : c.Hits) {
            if (h.RemedyId != remedyId || h.SourceId != sourceId || h.Eliminated) continue;
            const TOccurrence* previous = nullptr;
            for (const TOccurrence& o : h.Occurrences) {
                // Neighbours with equal positions count once, and the first of them decides for
                // the run: positions 4, 4, 7 give 4 and 7. previous moves on even when the
                // occurrence is then skipped.
                const bool sameAsPrevious = previous && previous->Position == o.Position;
                previous = &o;
                if (o.ExcludedWord || sameAsPrevious) continue;
                // In mode 2 only a position whose word count equals the number of included words
                // of its alternative is shown.
                if (SearchMode == 2 && o.WordCount != c.IncludedWordCount) continue;
                if (c.SameSentence) sentence = true;
                bool present = false;
                for (const THitPair& p : list) present = present || p.Position == o.Position;
                if (!present) list.push_back({o.Position, c.SameSentence});
            }
        }
    }
    return sentence;
}

// The cached view is found by remedy, source and variant alone. Neither the text nor the hits are
// part of the key, so views of an earlier search must be out of the cache before new hits are
// shown.
std::string TDatabase::GetMarkedText(const std::string& text, int remedyId, bool phraseOnly, bool withAttributes,
                                     bool showHourglass, int sourceId) {
    const std::string key = GetRemedyAbbrev(remedyId);
    const int variant = MarkedVariant(phraseOnly, withAttributes);
    std::string result;
    if (FindInMarkedTextCache(key, sourceId, variant, result)) return result;
    // Switches the busy state off on each way out, also when building the view throws.
    struct TBusy {
        const std::function<void(bool)>* f;
        ~TBusy() {
            if (f && *f) (*f)(false);
        }
    } busy{showHourglass ? &OnBusy : nullptr};
    if (showHourglass && OnBusy) OnBusy(true);
    std::vector<THitPair> hits;
    const bool sentenceMode = CollectHits(remedyId, sourceId, hits);
    if (!hits.empty()) {
        std::string body = text, table;
        TakeSegmentTable(body, &table);
        result = BuildMarkedText(std::move(body), 1, phraseOnly, withAttributes, sentenceMode, table, hits, *FOptions);
    }
    // An empty view is stored too, so a text without hits is not searched through again.
    AddToMarkedTextCache(key, sourceId, variant, result);
    return result;
}

// Mind the order: the source comes first here, while GetSourceFont takes the remedy first.
TRenderPlan TDatabase::RenderPlan(const std::string& text, int sourceId, int remedyId) const {
    TRenderPlan plan = MakeRenderPlan(text);
    const TFontRec font = GetSourceFont(remedyId, sourceId);
    plan.FontName = font.FontName;
    plan.FontSize = font.FontSize;
    return plan;
}

}  // namespace galv::mm
