// libFuzzer target: opening a materia medica pack, every lookup, its texts and the word index.
// The input is split into the pack's files: byte 0 picks the kind (main, main compressed, folder,
// descriptor, descriptor compressed), then each file in turn as a 16-bit length and its bytes (an
// input that ends early leaves the remaining files missing). A damaged pack must end in the opening
// failure, a text error or an index error, never in a crash or a read past a buffer.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "materia_medica/engine/mmdatabase.h"

namespace {

// Truncating means the file holds exactly these bytes. A file that cannot be opened is a fault of
// the test machine, not of the pack, so it aborts instead of passing as a missing file.
void Put(const QString& path, const std::string& bytes) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) abort();
    f.write(bytes.data(), static_cast<qint64>(bytes.size()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace galv::mm;
    // One directory serves every input of the process; shared memory is preferred because files
    // are rewritten on each run.
    static QTemporaryDir dir(QDir("/dev/shm").exists() ? QStringLiteral("/dev/shm/fuzz_mmpack-XXXXXX")
                                                       : QDir::tempPath() + QStringLiteral("/fuzz_mmpack-XXXXXX"));
    if (size < 1) return 0;
    const int kind = data[0] % 5;
    const QString folder = dir.path() + "/pack/";
    // Emptied first, or a file left by an earlier input would fill in for one this input leaves
    // missing, and a crash could not be replayed from its input alone.
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    // The three tables run in parallel: a slot has the same role in each, and slot 3 must stay the
    // text data because the renaming below tests for it.
    static const char* const kMain[] = {"MM_RemInfo.dat", "MM_SourceInfo.dat", "MM_Text.idx", "MM_Text.dat",
                                        "MM_PrimIndex.idx", "MM_SecIndex.idx", "MM_Words.idx", "MM_Words_p.idx",
                                        "MM_Font.dat", "MM_Labels.txt"};
    static const char* const kFolder[] = {"C_RemInfo.dat", "C_SourceInfo.dat", "C_Text.idx", "C_Text.dat",
                                          "C_PrimIndex.idx", "C_SecIndex.idx", "C_Words.idx", "C_Words_p.idx", "", ""};
    static const char* const kDesc[] = {"rem.dat", "src.dat", "text.idx", "text.dat", "prim.idx",
                                        "sec.idx", "w.idx",   "wp.idx",   "font.dat", "labels.txt"};
    size_t pos = 1;
    for (int i = 0; i < 10 && pos + 2 <= size; ++i) {
        // The length is little-endian and cut to what is left: bytes 5 and 1 ask for 5 + 256 =
        // 261, but with 100 bytes remaining n is 100. The loop condition guarantees both length
        // bytes exist.
        const size_t n = std::min<size_t>(data[pos] | (data[pos + 1] << 8), size - pos - 2);
        pos += 2;
        const std::string bytes(reinterpret_cast<const char*>(data + pos), n);
        pos += n;
        const char* name = kind == 2 ? kFolder[i] : kind >= 3 ? kDesc[i] : kMain[i];
        // A folder pack has no file for the last two slots. Their bytes are already consumed here.
        if (!*name) continue;
        QString file = folder + name;
        // The input bytes go in as they are, nothing is compressed here, and no .dat file is
        // written beside it.
        if (i == 3 && (kind == 1)) file = folder + "MM_Text.zcd";
        if (i == 3 && (kind == 4)) file = folder + "text.ZCD";
        Put(file, bytes);
    }
    QString mmd;
    if (kind >= 3) {
        mmd = folder + "pack.mmd";
        // The descriptor is fixed text, not fuzzed. Its names must match kDesc and the renamed
        // text file, including the capitals of .ZCD on case-sensitive file systems.
        Put(mmd, std::string("[Materia Medica Pack Descriptor File]\r\nPrimary index file=prim.idx\r\nSecondary index "
                             "file=sec.idx\r\nRemedy info file=rem.dat\r\nSource info file=src.dat\r\nText index "
                             "file=text.idx\r\nText data file=")
                     .append(kind == 4 ? "text.ZCD" : "text.dat")
                     .append("\r\nWords file=w.idx\r\nDC words file=wp.idx\r\nFont file=font.dat\r\nLabel "
                             "file=labels.txt\r\n"));
    }
    // Declared before db, which receives its address, so it is destroyed after db.
    TMMSearchOptions options;
    std::unique_ptr<TDatabase> db;
    try {
        db = std::make_unique<TDatabase>(true, mmd, kind == 2 ? 1 : kind >= 3 ? 0 : -1, folder, &options);
    } catch (const EMMPackError&) {
        // Only the opening failure ends the run quietly; another exception type escapes and counts
        // as a finding.
        return 0;
    }
    db->AddDefaultUsedSources();
    for (const TRemedyInfo& r : db->Remedies()) {
        (void)db->GetRemedyAbbrev(r.RemedyId);
        (void)db->GetRemedyId(r.Abbrev);
        (void)db->FindRemedyByName(r.Name);
        (void)db->FindRemedyByAbbrev(r.Abbrev);
        (void)db->HasRemedyText(r.RemedyId);
    }
    for (const TSourcesInfo& s : db->Sources()) {
        (void)db->GetSourceTitle(s.SourceId);
        (void)db->GetSourceIdByShortName(s.ShortName);
        (void)db->GetSourceFont(1, s.SourceId);
    }
    std::vector<std::string> names;
    std::vector<TNoRemData> noRemedy;
    db->ListRemedies(names, noRemedy);
    TMMData mm;
    TSearchResultContainer c;
    for (const TTextIndex& t : db->TextIndex()) {
        db->FillMMData(t.Remedy.Abbrev, mm, 0, true);
        TSearchHit h;
        // The casts keep only the low bits: a source number of 300 would become 44.
        h.RemedyId = static_cast<uint16_t>(t.Remedy.RemedyId);
        h.SourceId = static_cast<uint8_t>(t.SourceId);
        // The last entry starts with 70000, beyond what 16 bits hold.
        h.Occurrences = {{0, 1, 0, false}, {2, 1, 0, false}, {70000, 1, 0, false}};
        c.Hits.push_back(h);
    }
    // push_back stores a copy, so setting SameSentence afterwards affects only the second
    // container. Both are in place before the texts are marked below.
    db->ResultContainers.push_back(c);
    c.SameSentence = true;
    db->ResultContainers.push_back(c);
    for (const TTextIndex& t : db->TextIndex()) {
        // Caught per text, so one damaged text does not keep the later ones from being tried.
        try {
            const std::string text = db->GetText(t.Remedy.Abbrev, t.SourceId);
            if (text.size() > TDatabase::kMaxTextSize) abort();
            (void)db->RenderPlan(text, t.SourceId, t.Remedy.RemedyId);
            (void)db->GetMarkedText(text, t.Remedy.RemedyId, true, true, false, t.SourceId);
        } catch (const EMMTextError&) {
        }
    }
    db->InitIndex();
    if (db->IndexReady()) {
        try {
            const int64_t n = static_cast<int64_t>(db->Words().size());
            // At most 64 words are walked, which bounds the time a large word list can take.
            for (int64_t w = 0; w < std::min<int64_t>(n, 64); ++w)
                db->ForEachBlock(w, [](const TPostingBlock& b, bool) {
                    if (b.Paragraphs.size() > 65535 || b.Sentences.size() > 65535) abort();
                });
            // Asked for whatever the list's size; cut to 16 bits this number would be 4. An index
            // error is an accepted answer.
            db->ForEachBlock(65540, [](const TPostingBlock&, bool) {});
        } catch (const EMMIndexError&) {
        }
    } else if (db->TextIndex().size() && !db->GetText(db->TextIndex()[0].Remedy.Abbrev, db->TextIndex()[0].SourceId).empty() &&
               db->InitFailed()) {
        // The condition runs left to right: the text index is known to be non-empty before its
        // first entry is used, and the text is fetched before InitFailed is asked.
        abort();  // a pack whose index failed gives no texts
    }
    return 0;
}
