#pragma once
// TDatabase: the text engine of one materia medica pack ("MM Pack"): its remedy, source and text
// tables, the word index and the enciphered (and maybe deflated) text chunks. Three kinds of pack:
// the main pack (MM_ files in the program folder), a folder pack (C_ files) and a descriptor pack
// (an INI file naming the files). Every file came from outside: each record, count and offset is
// checked against its file before use.
#include <QFile>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "materia_medica/engine/mmmarkup.h"
#include "materia_medica/engine/mmoptions.h"
#include "materia_medica/engine/mmresults.h"
#include "storage/util/bytebuffer.h"
#include "storage/util/intlist.h"

namespace galv::mm {

// The opening failed; the text is always "Cannot open MM Pack".
class EMMPackError : public std::runtime_error {
public:
    EMMPackError() : std::runtime_error("Cannot open MM Pack") {}
};

// A posting block that leaves the primary index (the Slovak message for the user).
class EMMIndexError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

enum class TPackKind { Main, Folder, Descriptor };

struct TRemedyInfo {
    std::string Abbrev;
    int RemedyId = 0;
    std::string Name;
    int RemedyIdCopy = 0;  // what the lookups by name and abbreviation return
    bool TextsOnlyHidden = false;
};

struct TSourcesInfo {
    int SourceId = 0;
    std::string Author;  // made unique within the pack
    std::string ShortName;
    bool Displayable = false;
    std::string Label;
};

// Reads "id;label" lines of a label file into the sources' labels; false at the first line without ';'
// or number (labels read so far stay).
bool ReadSourceLabels(std::string_view data, std::vector<TSourcesInfo>& sources);

struct TTextIndex {
    int SourceId = 0;
    TRemedyInfo Remedy;  // empty (ids 0, no abbreviation) when the remedy table lacks the stored id
    uint32_t Offset = 0;
    uint32_t Length = 0;  // up to the next chunk, the last to the end of the text data
    bool HasRemedy() const { return !Remedy.Abbrev.empty(); }
};

struct TFontRec {
    int RemedyId = 0;
    int SourceId = 0;
    std::string FontName;
    int FontSize = -1;
};

struct TNoRemData {
    std::string ShortName;
    std::string Author;
    int SourceId = 0;
    int PackIndex = -1;
    TIntList RemedyIds;
};

struct TMMData {
    std::string Abbrev;
    std::vector<int> SourceIds;
    std::vector<int> Values;
};

struct TWords {
    std::string Word;
    int Number = 0;
};

struct TSaveData {
    std::string Key;
    int SourceId = 0;
    int Variant = 0;  // marked texts: which hit view (phrase restriction, attributes)
    std::string Text;
};

// One word in one text.
struct TPostingBlock {
    uint16_t RemedyId = 0;
    uint8_t SourceId = 0;
    std::vector<uint16_t> Paragraphs;
    std::vector<uint16_t> Sentences;
};

// Progress of InitIndex: a percentage and the label text (an empty label: done, hide the display).
using TIndexProgress = std::function<void(int percent, const QString& label)>;

class TDatabase {
public:
    static constexpr size_t kCacheLimit = 200;
    static constexpr size_t kCacheTrim = 10;
    static constexpr size_t kMaxTextSize = 64u << 20;

    // DescriptorPath non-empty: a descriptor pack; else PackIndex -1: the main pack in Folder, any other:
    // a folder pack in Folder. Options is the browser's record (shared by all packs); nullptr gives the
    // pack a record of its own. Throws EMMPackError, leaving nothing allocated.
    TDatabase(bool inMemoryIndex, const QString& descriptorPath, int packIndex, const QString& folder,
              TMMSearchOptions* options = nullptr);
    ~TDatabase();
    TDatabase(const TDatabase&) = delete;
    TDatabase& operator=(const TDatabase&) = delete;

    // Reads the source table and tells whether it is enciphered ("#a$x@" after deciphering); a file
    // that cannot be read counts as enciphered, so that the opening then fails on it.
    static bool IsOpenPack(const QString& sourceTablePath);

    TPackKind Kind() const { return FKind; }
    bool Compressed() const { return FCompressed; }
    bool UserMade() const { return FUserMade; }
    int PackIndex() const { return FPackIndex; }
    void SetPackIndex(int v) { FPackIndex = v; }  // a pack before it was removed
    const QString& Folder() const { return FFolder; }
    const QString& DescriptorPath() const { return FDescriptorPath; }
    // The ten file names: primary index, secondary index, remedies, sources, text index, text data,
    // words, words with diacritics, font, labels (empty: none).
    const std::vector<QString>& FileNames() const { return FFileNames; }
    const std::vector<TRemedyInfo>& Remedies() const { return FRemedies; }
    const std::vector<TSourcesInfo>& Sources() const { return FSources; }
    std::vector<TSourcesInfo>& SourcesForEdit() { return FSources; }  // labels and short names
    const std::vector<TTextIndex>& TextIndex() const { return FTextIndex; }
    const std::vector<TFontRec>& FontEntries() const { return FFontEntries; }
    TMMSearchOptions& Options() { return *FOptions; }
    const TMMSearchOptions& Options() const { return *FOptions; }

    // Appends the used-source entries of this pack (every source, used, no colour) when the list
    // has none of them: the default until the user's source settings are read.
    void AddDefaultUsedSources();

    // Lookups.
    std::string GetRemedyAbbrev(int remedyId) const;
    int GetRemedyId(const std::string& abbrev) const;
    int FindRemedyByAbbrev(const std::string& text) const;
    int FindRemedyByName(const std::string& text) const;
    std::string GetSourceTitle(int sourceId) const;
    std::string GetSourceLabel(int sourceId) const;
    std::string GetSourceTitleByShortName(const std::string& shortName) const;
    std::string GetSourceShortName(int sourceId) const;
    int GetSourceIdByShortName(const std::string& shortName) const;
    bool IsSourceDisplayable(int sourceId) const;
    bool HasRemedyText(int remedyId) const;
    void FillMMData(const std::string& abbrev, TMMData& data, int value, bool clear) const;
    void ListRemedies(std::vector<std::string>& names, std::vector<TNoRemData>& noRemedy) const {
        ListRemedies(names, noRemedy, FOptions->DisplaySingle);
    }
    // single: the single source's remedies only, else those of every used source (whatever the mode).
    void ListRemedies(std::vector<std::string>& names, std::vector<TNoRemData>& noRemedy, bool single) const;
    TFontRec GetSourceFont(int remedyId, int sourceId) const;
    // Reads "id;label" lines of the label file into the sources' labels; false when it stopped early.
    bool LoadLabels();

    // Word index.
    void InitIndex(const TIndexProgress& progress = {});
    bool IndexReady() const { return FIndexReady; }
    bool IndexFailed() const { return FIndexFailed; }
    bool InitFailed() const { return FInitFailed; }
    bool WordsPresent() const { return FWordsPresent; }
    bool PrimaryIndexInMemory() const { return FPrimaryInMemory; }
    void SetPrimaryIndexInMemory(bool v) { FPrimaryInMemory = v; }
    void SetIndexFailed(bool v) { FIndexFailed = v; }
    int Format() const { return FFormat; }
    bool RecordList() const { return FRecordList; }
    const std::vector<TWords>& Words() const { return FWords; }
    const std::vector<TWords>& WordsDC() const { return FWordsDC; }
    int GetSecondaryCount() const { return static_cast<int>(FSecondary.Size() / 4); }
    // Throws std::out_of_range for an entry the table does not have.
    uint32_t GetSecondaryEntry(int i) const;
    static int CombineWordNumber(uint8_t high, uint16_t low) { return high * 65535 + low; }
    static std::string LoadFileToMemory(const QString& fileName);
    // The word number of the block at a primary-index offset (formats 0 to 2 and others).
    int64_t ReadPostings(uint64_t offset) const;
    // Delivers the blocks of a word number in the search's order, the first marked. Throws
    // EMMIndexError on a block that leaves the primary index. Nothing before InitIndex or after it failed.
    void ForEachBlock(int64_t wordNumber, const std::function<void(const TPostingBlock&, bool first)>& onBlock) const;

    // Texts.
    std::string GetText(const std::string& abbrev, int sourceId);
    std::string GetTextPassword() const;
    // The hit view of text (the plain text of that remedy and source) for the current results.
    std::string GetMarkedText(const std::string& text, int remedyId, bool phraseOnly, bool withAttributes,
                              bool showHourglass, int sourceId);
    bool CollectHits(int remedyId, int sourceId, std::vector<THitPair>& list) const;
    // The viewer's lines and ranges of a text, with this pack's font for it.
    TRenderPlan RenderPlan(const std::string& text, int sourceId, int remedyId) const;

    // Search state read by the hit view: 0 all words, 1 any word, 2 all words in one paragraph/sentence.
    int SearchMode = 0;
    std::vector<TSearchResultContainer> ResultContainers;
    // The hourglass of GetMarkedText; the window layer sets it.
    std::function<void(bool busy)> OnBusy;

    void ClearTextCache() { FTextCache.clear(); }
    void ClearMarkedTextCache() { FMarkedCache.clear(); }
    void AddToTextCache(const std::string& key, int sourceId, const std::string& text);
    void AddToMarkedTextCache(const std::string& key, int sourceId, int variant, const std::string& text);
    bool FindInTextCache(const std::string& key, int sourceId, std::string& text) const;
    bool FindInMarkedTextCache(const std::string& key, int sourceId, int variant, std::string& text) const;
    void TrimCaches();
    size_t TextCacheCount() const { return FTextCache.size(); }
    const std::vector<TSaveData>& TextCache() const { return FTextCache; }

private:
    void Open(const QString& descriptorPath);
    void ReadFonts(const QString& path);
    void ReadRemedies(const std::string& data);
    void ReadSources(std::string data);
    void MakeAuthorsUnique();
    void ReadTextIndex(const std::string& data, uint64_t textSize);
    void InitIndexSteps(const TIndexProgress& progress);
    void ReadBlock(uint64_t offset, TPostingBlock& block) const;
    bool ReadPrimary(uint64_t offset, void* dst, size_t n) const;
    void ResetIndex();

    TPackKind FKind = TPackKind::Main;
    std::unique_ptr<TMMSearchOptions> FOwnOptions;
    TMMSearchOptions* FOptions = nullptr;

    TByteBuffer FPrimaryImage;
    std::unique_ptr<QFile> FPrimaryStream;
    uint64_t FPrimarySize = 0;
    std::vector<TWords> FWords, FWordsDC;
    TByteBuffer FSecondary;  // the table of offsets as the file holds it: 32-bit little-endian entries
    std::vector<TTextIndex> FTextIndex;
    std::unique_ptr<QFile> FTextStream;
    uint64_t FTextSize = 0;
    bool FPrimaryInMemory = true;
    bool FIndexFailed = false;
    bool FInitFailed = false;  // InitIndex failed: the pack has no index, texts or hits for this run
    std::vector<TSaveData> FTextCache, FMarkedCache;
    bool FIndexReady = false;
    QString FFolder;
    bool FWordsPresent = false;
    bool FCompressed = false;
    bool FRecordList = false;
    // The record list, slot by slot: slot w holds the offsets FRecordOffsets[FRecordStart[w]] up to
    // FRecordStart[w + 1] (32-bit little-endian), in the order of the file's records. Slots past the
    // highest word number the file names are empty and not held.
    std::vector<uint32_t> FRecordStart;
    TByteBuffer FRecordOffsets;
    void ReadRecordList(TByteBuffer& sec);
    QString FDescriptorPath;
    std::vector<QString> FFileNames;
    bool FUserMade = false;
    int FPackIndex = -1;
    std::vector<TFontRec> FFontEntries;
    std::vector<TRemedyInfo> FRemedies;
    std::vector<TSourcesInfo> FSources;
    int FFormat = 0;
    int FWordWidth = 2;
};

// The roles of the ten pack files, in the order of FileNames().
enum TPackFile { pfPrimary, pfSecondary, pfRemedies, pfSources, pfTextIndex, pfTextData, pfWords, pfWordsDC,
                 pfFont, pfLabels, pfCount };

}  // namespace galv::mm
