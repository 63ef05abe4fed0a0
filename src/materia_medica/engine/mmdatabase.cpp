/*
 * Opens a pack and answers questions about it. The constructor hands over to Open, which settles
 * the file names, refuses a pack without its index files, opens the text data as a stream and
 * parses the smaller tables into memory. The order counts: remedies come before the text index,
 * whose entries copy them, and sources get unique author names before those become default labels.
 * A failure on the way ends as one EMMPackError. The lookups then scan the loaded vectors from
 * start to end, so table order decides which of several equal ids or names is found.
 */
#include "materia_medica/engine/mmdatabase.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <unordered_set>

#include "materia_medica/engine/mmcipher.h"
#include "storage/base/codepage.h"
#include "storage/base/inifile.h"
#include "storage/services/services.h"

namespace galv::mm {

namespace {

// Indexed by TPackFile, as are the two arrays below: a role added or moved in the enum must be
// added or moved in each of them.
const char* const kMainNames[pfCount] = {"MM_PrimIndex.idx", "MM_SecIndex.idx", "MM_RemInfo.dat",
                                         "MM_SourceInfo.dat", "MM_Text.idx",    "MM_Text.dat",
                                         "MM_Words.idx",     "MM_Words_p.idx",  "MM_Font.dat",
                                         "MM_Labels.txt"};
// The two empty names mean that a folder pack has no font file and no label file; Open turns them
// into empty paths and the later steps skip them.
const char* const kFolderNames[pfCount] = {"C_PrimIndex.idx", "C_SecIndex.idx", "C_RemInfo.dat", "C_SourceInfo.dat",
                                           "C_Text.idx",      "C_Text.dat",     "C_Words.idx",   "C_Words_p.idx",
                                           "",                ""};
const char* const kDescriptorKeys[pfCount] = {"Primary index file", "Secondary index file", "Remedy info file",
                                              "Source info file",   "Text index file",      "Text data file",
                                              "Words file",         "DC words file",        "Font file",
                                              "Label file"};
const char* const kDescriptorSection = "Materia Medica Pack Descriptor File";

// Reads little-endian fields of a table read whole; any field past the end fails the opening.
class TRecordReader {
public:
    // Keeps a view and no copy, so the string behind it must outlive the reader and stay unchanged
    // while it is read.
    explicit TRecordReader(std::string_view d) : d_(d) {}
    bool AtEnd() const { return pos_ >= d_.size(); }
    // The lowest byte comes first: the bytes 34 12 read with width 2 give 0x1234. Width may be at
    // most 4, the size of the result.
    uint32_t Num(int width) {
        Need(static_cast<size_t>(width));
        uint32_t v = 0;
        for (int i = 0; i < width; ++i) v |= static_cast<uint32_t>(static_cast<unsigned char>(d_[pos_ + i])) << (8 * i);
        pos_ += static_cast<size_t>(width);
        return v;
    }
    // A length of 0 gives an empty string and leaves the position where it was.
    std::string Bytes(size_t n) {
        Need(n);
        std::string s(d_.substr(pos_, n));
        pos_ += n;
        return s;
    }

private:
    void Need(size_t n) const {
        // Compares with what is left instead of adding n to the position, so a huge length from
        // the file cannot wrap around and pass. The subtraction cannot go below zero, as the
        // position moves only after this check.
        if (n > d_.size() - pos_) throw EMMPackError();
    }
    std::string_view d_;
    size_t pos_ = 0;
};

// For the tables a pack cannot do without: an empty name and a failed read both end the opening
// with the same error.
std::string ReadWhole(const QString& path) {
    if (path.isEmpty()) throw EMMPackError();
    try {
        return TDatabase::LoadFileToMemory(path);
    } catch (const std::exception&) {
        throw EMMPackError();
    }
}

// The whole text must be a number: "-5" passes, while "12 ", "+5" and an empty text fail. After a
// failure out may still have changed, since "12x" stores 12 before the rest is refused.
bool ParseInt(std::string_view s, int& out) {
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return !s.empty() && ec == std::errc() && p == s.data() + s.size();
}

// The packs come from a system whose file names ignore case: a name that does not exist as written is
// looked up folder by folder without regard to case. Nothing found: the name as written.
QString ExistingFileIgnoringCase(const QString& path) {
    if (path.isEmpty() || QFileInfo::exists(path)) return path;
    const QFileInfo fi(path);
    const QString parent = fi.path();
    // Ends the climb: at a root the parent is the path itself or the name is empty, and without
    // this the recursion would not stop.
    if (parent == path || fi.fileName().isEmpty()) return path;
    // The parent is settled first, so wrong case in several folders of one path is put right from
    // the top down.
    const QString dir = ExistingFileIgnoringCase(parent);
    if (!QFileInfo(dir).isDir()) return path;
    const QString name = fi.fileName();
    // Hidden and system entries are listed too, or a file with such an attribute would count as
    // absent.
    const QStringList entries = QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& e : entries)
        if (e.compare(name, Qt::CaseInsensitive) == 0) return QDir(dir).filePath(e);
    return path;
}

// Descriptor values use '\' between folders, as the packs were made on Windows.
QString DescriptorFile(const QString& folder, QString value) {
    value.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // An empty value has to stay empty: joined to the folder it would name the folder itself and
    // no longer read as "no such file".
    return value.isEmpty() ? QString() : folder + value;
}

}  // namespace

std::string TDatabase::LoadFileToMemory(const QString& fileName) { return VexaServices.LoadFileToString(fileName); }

bool TDatabase::IsOpenPack(const QString& sourceTablePath) {
    std::string data;
    try {
        data = LoadFileToMemory(sourceTablePath);
    } catch (const std::exception&) {
        return true;
    }
    // Works on the copy in memory; the file keeps its bytes. The comparison below wants at least
    // one byte after the mark, the same condition ReadSources sets before it accepts the table.
    DecipherPack(data, kSourceTablePassword);
    return data.size() > kSourceTableMagic.size() && data.compare(0, kSourceTableMagic.size(), kSourceTableMagic) == 0;
}

TDatabase::TDatabase(bool inMemoryIndex, const QString& descriptorPath, int packIndex, const QString& folder,
                     TMMSearchOptions* options)
    : FOptions(options) {
    // A caller's record is only pointed to and must outlive the pack; the record made here belongs
    // to the pack and goes with it.
    if (!FOptions) {
        FOwnOptions = std::make_unique<TMMSearchOptions>();
        FOptions = FOwnOptions.get();
    }
    FFolder = folder;
    // File names are later appended directly to the folder, so it needs a closing separator. An
    // empty folder stays empty, which keeps the names relative instead of pointing them at the
    // root.
    if (!FFolder.isEmpty() && !FFolder.endsWith(QLatin1Char('/')) && !FFolder.endsWith(QLatin1Char('\\')))
        FFolder += QLatin1Char('/');
    FPackIndex = packIndex;
    FPrimaryInMemory = inMemoryIndex;
    FIndexFailed = false;
    try {
        Open(descriptorPath);
    } catch (...) {
        // Nothing of a pack that failed stays allocated.
        FFontEntries.clear();
        FTextStream.reset();
        FTextCache.clear();
        FMarkedCache.clear();
        FTextIndex.clear();
        FWords.clear();
        FWordsDC.clear();
        FRemedies.clear();
        FSources.clear();
        // Whatever was thrown, even a failed allocation, reaches the caller as EMMPackError, so
        // callers have one type to catch.
        throw EMMPackError();
    }
}

TDatabase::~TDatabase() = default;

// A descriptor path takes precedence over the pack index; without one, index -1 selects the main
// pack and other values a folder pack. Each branch must set the kind, the names, FUserMade and
// FCompressed, because the shared steps below depend on them.
void TDatabase::Open(const QString& descriptorPath) {
    FFileNames.assign(pfCount, QString());
    if (!descriptorPath.isEmpty()) {
        FKind = TPackKind::Descriptor;
        FDescriptorPath = ExistingFileIgnoringCase(descriptorPath);
        const QFileInfo di(FDescriptorPath);
        if (!di.isFile()) throw EMMPackError();
        const TIniFile ini(FDescriptorPath);
        // The section tells a pack descriptor from any other INI file; without it the keys would
        // merely read as empty.
        if (!ini.SectionExists(QLatin1String(kDescriptorSection))) throw EMMPackError();
        const QString dir = di.path() + QLatin1Char('/');
        for (int i = 0; i < pfCount; ++i)
            FFileNames[i] = ExistingFileIgnoringCase(
                DescriptorFile(dir, ini.ReadString(QLatin1String(kDescriptorSection), QLatin1String(kDescriptorKeys[i]))));
        // Decides whether ReadSources deciphers the table, so it has to be known before that call.
        FUserMade = IsOpenPack(FFileNames[pfSources]);
        // The extension alone marks compressed text data, in upper or lower case.
        FCompressed = FFileNames[pfTextData].toUpper().endsWith(QLatin1String(".ZCD"));
    } else if (FPackIndex == -1) {
        FKind = TPackKind::Main;
        for (int i = 0; i < pfCount; ++i) FFileNames[i] = ExistingFileIgnoringCase(FFolder + QLatin1String(kMainNames[i]));
        const QString zcd = ExistingFileIgnoringCase(FFolder + QStringLiteral("MM_Text.zcd"));
        FCompressed = false;
        if (QFileInfo(zcd).isFile()) {
            // The text file nearer in age to the primary index is the one that belongs to it.
            const QFileInfo dat(FFileNames[pfTextData]);
            const qint64 prim = QFileInfo(FFileNames[pfPrimary]).lastModified().toMSecsSinceEpoch();
            const qint64 zcdAge = QFileInfo(zcd).lastModified().toMSecsSinceEpoch();
            // With the index written at 1000, the .dat at 990 and the .zcd at 1030, the distances
            // are 10 and 30 and the .dat is taken. At equal distances, or with no .dat, the .zcd
            // is used.
            bool takeDat = false;
            if (dat.isFile()) {
                const qint64 d1 = std::llabs(dat.lastModified().toMSecsSinceEpoch() - prim);
                const qint64 d2 = std::llabs(zcdAge - prim);
                takeDat = d1 < d2;
            }
            if (!takeDat) {
                FFileNames[pfTextData] = zcd;
                FCompressed = true;
            }
        }
        FUserMade = false;
    } else {
        FKind = TPackKind::Folder;
        for (int i = 0; i < pfCount; ++i)
            FFileNames[i] =
                kFolderNames[i][0] ? ExistingFileIgnoringCase(FFolder + QLatin1String(kFolderNames[i])) : QString();
        // Set without looking at the file, so ReadSources refuses a folder pack whose source table
        // is not enciphered.
        FUserMade = true;
        FCompressed = false;
    }
    // A pack without its index files is of no use: fail now rather than at the first search.
    for (int f : {pfPrimary, pfSecondary, pfWords})
        if (FFileNames[f].isEmpty() || !QFileInfo(FFileNames[f]).isFile()) throw EMMPackError();

    // The text data is not read into memory; the stream stays open as a member, and its size gives
    // the end of the last chunk.
    FTextStream = std::make_unique<QFile>(FFileNames[pfTextData]);
    if (FFileNames[pfTextData].isEmpty() || !FTextStream->open(QIODevice::ReadOnly)) throw EMMPackError();
    FTextSize = static_cast<uint64_t>(FTextStream->size());

    // Fonts are optional: a missing file leaves the list empty and the opening goes on.
    if (!FFileNames[pfFont].isEmpty() && QFileInfo(FFileNames[pfFont]).isFile()) ReadFonts(FFileNames[pfFont]);
    ReadRemedies(ReadWhole(FFileNames[pfRemedies]));
    ReadSources(ReadWhole(FFileNames[pfSources]));
    MakeAuthorsUnique();
    // Must follow MakeAuthorsUnique, so that equal authors get different labels, and come before
    // LoadLabels, which replaces only the labels its file names.
    for (TSourcesInfo& s : FSources) s.Label = s.Author;
    ReadTextIndex(ReadWhole(FFileNames[pfTextIndex]), FTextSize);

    // Texts per remedy id in shown and in hidden sources (a source id the pack lacks counts in neither).
    int displayable[256];
    std::fill(std::begin(displayable), std::end(displayable), -1);
    // Runs backwards so that the first record of a repeated id is written last and wins, in
    // agreement with IsSourceDisplayable. The index fits the array because a source id in the
    // table is one byte.
    for (auto it = FSources.rbegin(); it != FSources.rend(); ++it) displayable[it->SourceId] = it->Displayable ? 1 : 0;
    std::vector<std::pair<int, int>> counts(65536, {0, 0});
    for (const TTextIndex& t : FTextIndex) {
        // The text index stores source ids in two bytes, so values above 255 can occur and must be
        // stopped before they index the array.
        if (t.SourceId < 0 || t.SourceId > 255 || displayable[t.SourceId] < 0) continue;
        auto& c = counts[static_cast<size_t>(t.Remedy.RemedyId)];
        ++(displayable[t.SourceId] ? c.first : c.second);
    }
    for (TRemedyInfo& r : FRemedies) {
        const auto& c = counts[static_cast<size_t>(r.RemedyId)];
        // A remedy with 0 shown and 3 hidden texts gets the flag; one with 1 shown and 3 hidden
        // does not, nor does one without texts.
        r.TextsOnlyHidden = c.second >= 1 && c.first == 0;
    }
    // The result is ignored: a label file that cannot be read or stops early does not fail the
    // opening.
    if (!FFileNames[pfLabels].isEmpty() && QFileInfo(FFileNames[pfLabels]).isFile()) LoadLabels();
}

void TDatabase::ReadFonts(const QString& path) {
    std::string data;
    try {
        data = LoadFileToMemory(path);
    } catch (const std::exception&) {
        return;  // an unreadable font file is no font file
    }
    for (const std::string& line : SplitLines(data)) {
        // remedy;source;font;size;  — a line whose numbers do not parse, or without a font name, is skipped.
        size_t p[4];
        // Finds up to four semicolons. In "12;3;Serif;10;" they stand at 2, 4, 10 and 13, so the
        // font name is the 5 characters from 5 and the size the 2 characters from 11.
        size_t from = 0;
        int found = 0;
        for (; found < 4; ++found) {
            const size_t s = line.find(';', from);
            if (s == std::string::npos) break;
            p[found] = s;
            from = s + 1;
        }
        if (found < 3) continue;
        TFontRec f;
        std::string_view l(line);
        if (!ParseInt(l.substr(0, p[0]), f.RemedyId) || !ParseInt(l.substr(p[0] + 1, p[1] - p[0] - 1), f.SourceId))
            continue;
        f.FontName = line.substr(p[1] + 1, p[2] - p[1] - 1);
        if (f.FontName.empty()) continue;
        // Without the semicolon after the size the line gives no size of its own.
        f.FontSize = -1;
        // "12;3;Serif;10" has three semicolons and keeps size -1, while "12;3;Serif;;" has four
        // with nothing between the last two, so the whole line is dropped.
        if (found == 4 && !ParseInt(l.substr(p[2] + 1, p[3] - p[2] - 1), f.FontSize)) continue;
        FFontEntries.push_back(std::move(f));
    }
}

// A record is a 2-byte id, the abbreviation and the name, each after its own 2-byte length, and 2
// more bytes. Records have no fixed size, so one wrong length shifts whatever follows it.
void TDatabase::ReadRemedies(const std::string& data) {
    TRecordReader r(data);
    while (!r.AtEnd()) {
        TRemedyInfo info;
        info.RemedyId = static_cast<int>(r.Num(2));
        info.Abbrev = r.Bytes(r.Num(2));
        info.Name = r.Bytes(r.Num(2));
        // The value is not used, but the bytes must be consumed or the next record would start two
        // bytes early.
        r.Num(2);
        info.RemedyIdCopy = info.RemedyId;
        FRemedies.push_back(std::move(info));
    }
    // A table without records is refused like a damaged one; ReadSources and ReadTextIndex do the
    // same.
    if (FRemedies.empty()) throw EMMPackError();
}

// Takes its own copy of the data because deciphering changes it in place.
void TDatabase::ReadSources(std::string data) {
    std::string_view body(data);
    if (FUserMade && FKind != TPackKind::Main) {
        DecipherPack(data, kSourceTablePassword);
        // The view must be taken anew, since deciphering may have changed the string's length or
        // moved its buffer.
        body = data;
        if (body.size() <= kSourceTableMagic.size() || body.substr(0, kSourceTableMagic.size()) != kSourceTableMagic)
            throw EMMPackError();
        // Moves only the view past the mark; the records are then read as in a plain table.
        body.remove_prefix(kSourceTableMagic.size());
    }
    TRecordReader r(body);
    while (!r.AtEnd()) {
        TSourcesInfo s;
        s.SourceId = static_cast<int>(r.Num(1));
        s.Author = r.Bytes(r.Num(2));
        s.ShortName = r.Bytes(r.Num(2));
        // Only the value 1 makes a source displayable; any other value hides it.
        s.Displayable = r.Num(1) == 1;
        FSources.push_back(std::move(s));
    }
    if (FSources.empty()) throw EMMPackError();
}

// Numbers equal authors without regard to case: "Lectures", "LECTURES" and "lectures" become
// "Lectures [1]", "LECTURES [2]" and "lectures [3]". Those already numbered no longer match when
// their own turn comes, so they get no second suffix.
void TDatabase::MakeAuthorsUnique() {
    for (size_t i = 0; i < FSources.size(); ++i) {
        const std::string upper = cp1250::toUpper(FSources[i].Author);
        int next = 2;
        for (size_t j = i + 1; j < FSources.size(); ++j) {
            if (cp1250::toUpper(FSources[j].Author) != upper) continue;
            FSources[j].Author += " [" + std::to_string(next++) + "]";
        }
        // The first of a group is numbered only after the scan, when it is known that it has a
        // namesake; a single author keeps the plain name.
        if (next > 2) FSources[i].Author += " [1]";
    }
}

void TDatabase::ReadTextIndex(const std::string& data, uint64_t textSize) {
    // The first remedy record of each id.
    std::vector<int> firstOfId(65536, -1);
    // Counts down so that the lowest position of a repeated id remains. The table has a slot for
    // each 2-byte id, so no id from the file can fall outside it.
    for (size_t i = FRemedies.size(); i-- > 0;) firstOfId[static_cast<size_t>(FRemedies[i].RemedyId)] = static_cast<int>(i);
    TRecordReader r(data);
    // An entry takes 8 bytes in the file: 2 for the remedy, 2 for the source and 4 for the offset.
    FTextIndex.reserve(data.size() / 8);
    while (!r.AtEnd()) {
        TTextIndex t;
        const int remedyId = static_cast<int>(r.Num(2));
        t.SourceId = static_cast<int>(r.Num(2));
        t.Offset = r.Num(4);
        // A remedy id the remedy table lacks leaves the entry without a remedy record: it names no remedy.
        const int first = firstOfId[static_cast<size_t>(remedyId)];
        // This is a copy: later changes to FRemedies, such as TextsOnlyHidden set by Open, do not
        // reach it.
        if (first >= 0) t.Remedy = FRemedies[static_cast<size_t>(first)];
        FTextIndex.push_back(std::move(t));
    }
    if (FTextIndex.empty()) throw EMMPackError();
    // Chunks follow each other in file order: an offset that goes backwards or past the text data
    // would give a negative or oversized chunk.
    for (size_t i = 0; i < FTextIndex.size(); ++i) {
        // Offsets 0, 120 and 300 with 450 bytes of text give the lengths 120, 180 and 150. Two
        // equal offsets give an empty chunk, which is accepted; 0, 300, 120 fails at the second
        // entry because 300 lies past its end.
        const uint64_t end = i + 1 < FTextIndex.size() ? FTextIndex[i + 1].Offset : textSize;
        if (FTextIndex[i].Offset > end || end > textSize) throw EMMPackError();
        FTextIndex[i].Length = static_cast<uint32_t>(end - FTextIndex[i].Offset);
    }
}

bool ReadSourceLabels(std::string_view data, std::vector<TSourcesInfo>& sources) {
    for (const std::string& line : SplitLines(data)) {
        const size_t semi = line.find(';');
        int id = 0;
        // An unreadable line ends the reading, and the lines after it are not tried.
        if (semi == std::string::npos || !ParseInt(std::string_view(line).substr(0, semi), id)) return false;
        // Only the first semicolon separates, so "5;Part A; Part B" gives the label "Part A; Part
        // B". Sources that share the id all receive it, and an id the pack lacks changes nothing.
        for (TSourcesInfo& s : sources)
            if (s.SourceId == id) s.Label = line.substr(semi + 1);
    }
    return true;
}

bool TDatabase::LoadLabels() {
    std::string data;
    try {
        data = LoadFileToMemory(FFileNames[pfLabels]);
    } catch (const std::exception&) {
        return false;
    }
    return ReadSourceLabels(data, FSources);
}

void TDatabase::AddDefaultUsedSources() {
    for (const TSourcesInfo& s : FSources) {
        // Entries are looked up by source id and pack index together, as the list may be shared by
        // several packs. One that exists is left alone, which keeps the user's settings.
        if (FOptions->FindUsedSource(s.SourceId, FPackIndex)) continue;
        TUsedSourceRec r;
        r.SourceId = s.SourceId;
        r.PackIndex = FPackIndex;
        FOptions->UsedSources.push_back(r);
    }
}

std::string TDatabase::GetRemedyAbbrev(int remedyId) const {
    for (const TRemedyInfo& r : FRemedies)
        if (r.RemedyId == remedyId) return r.Abbrev;
    return {};
}

// Compares exactly, with case; FindRemedyByAbbrev is the one that ignores it. Here, as there, -1
// means not found.
int TDatabase::GetRemedyId(const std::string& abbrev) const {
    for (const TRemedyInfo& r : FRemedies)
        if (r.Abbrev == abbrev) return r.RemedyId;
    return -1;
}

int TDatabase::FindRemedyByAbbrev(const std::string& text) const {
    // Both sides are put in upper case by the code page 1250 rules, so accented letters match as
    // well as plain ones.
    const std::string t = cp1250::toUpper(text);
    for (const TRemedyInfo& r : FRemedies)
        if (cp1250::toUpper(r.Abbrev) == t) return r.RemedyIdCopy;
    return -1;
}

int TDatabase::FindRemedyByName(const std::string& text) const {
    const std::string t = cp1250::toUpper(text);
    for (const TRemedyInfo& r : FRemedies)
        if (cp1250::toUpper(r.Name) == t) return r.RemedyIdCopy;
    return -1;
}

std::string TDatabase::GetSourceTitle(int sourceId) const {
    for (const TSourcesInfo& s : FSources)
        if (s.SourceId == sourceId) return s.Author;
    return {};
}

std::string TDatabase::GetSourceLabel(int sourceId) const {
    for (const TSourcesInfo& s : FSources)
        if (s.SourceId == sourceId) return s.Label;
    return {};
}

std::string TDatabase::GetSourceTitleByShortName(const std::string& shortName) const {
    for (const TSourcesInfo& s : FSources)
        if (s.ShortName == shortName) return s.Author;
    return {};
}

// The scan goes on after a hit, so the last record of a repeated id counts, whereas GetSourceTitle
// returns the first. GetSourceIdByShortName likewise takes the last match.
std::string TDatabase::GetSourceShortName(int sourceId) const {
    std::string found;
    for (const TSourcesInfo& s : FSources)
        if (s.SourceId == sourceId) found = s.ShortName;
    return found;
}

int TDatabase::GetSourceIdByShortName(const std::string& shortName) const {
    int found = -1;
    for (const TSourcesInfo& s : FSources)
        if (s.ShortName == shortName) found = s.SourceId;
    return found;
}

bool TDatabase::IsSourceDisplayable(int sourceId) const {
    for (const TSourcesInfo& s : FSources)
        if (s.SourceId == sourceId) return s.Displayable;
    // An unknown source counts as hidden, which keeps its texts out of FillMMData and
    // ListRemedies.
    return false;
}

bool TDatabase::HasRemedyText(int remedyId) const {
    // Source ids repeat across packs: the entry must be this pack's.
    for (const TTextIndex& t : FTextIndex) {
        // An entry without a remedy record carries id 0, so without the first test it would match
        // a question about remedy 0.
        if (!t.HasRemedy() || t.Remedy.RemedyId != remedyId) continue;
        for (const TUsedSourceRec& u : FOptions->UsedSources)
            if (u.SourceId == t.SourceId && u.PackIndex == FPackIndex && u.Used) return true;
    }
    return false;
}

// Adds one source id and one value per matching text, so the two lists stay equally long and
// belong together by position. With clear false the new pairs follow the old ones, but the
// abbreviation is replaced in either case.
void TDatabase::FillMMData(const std::string& abbrev, TMMData& data, int value, bool clear) const {
    if (clear) {
        data.SourceIds.clear();
        data.Values.clear();
    }
    data.Abbrev = abbrev;
    for (const TTextIndex& t : FTextIndex) {
        if (t.Remedy.Abbrev != abbrev || !IsSourceDisplayable(t.SourceId)) continue;
        data.SourceIds.push_back(t.SourceId);
        data.Values.push_back(value);
    }
}

// Empties names but not noRemedy, where new entries join those the caller passed in. Names appear
// once each, in the order in which the text index first mentions them.
void TDatabase::ListRemedies(std::vector<std::string>& names, std::vector<TNoRemData>& noRemedy, bool single) const {
    names.clear();
    std::unordered_set<std::string> listed;
    const TMMSearchOptions& o = *FOptions;
    for (const TTextIndex& t : FTextIndex) {
        if (!t.HasRemedy()) continue;  // a text of a remedy the table lacks has no name to list
        bool qualifies;
        if (single) {
            // The pack index is compared too, since the same source id may mean a different source
            // in another pack.
            qualifies = t.SourceId == o.SingleSourceId && IsSourceDisplayable(t.SourceId) && o.SingleMMPack == FPackIndex;
        } else {
            qualifies = false;
            if (IsSourceDisplayable(t.SourceId))
                for (const TUsedSourceRec& u : o.UsedSources)
                    if (u.SourceId == t.SourceId && u.PackIndex == FPackIndex && u.Used) qualifies = true;
        }
        if (!qualifies) continue;
        // An abbreviation with '#' does not go into names: its remedy id is gathered in noRemedy,
        // with one entry for each source of a pack.
        if (t.Remedy.Abbrev.find('#') != std::string::npos) {
            TNoRemData* entry = nullptr;
            for (TNoRemData& n : noRemedy)
                if (n.SourceId == t.SourceId && n.PackIndex == FPackIndex) entry = &n;
            if (entry) {
                // A remedy may have several texts in one source, so the id is added only if it is
                // not there yet.
                if (entry->RemedyIds.IndexOf(t.Remedy.RemedyId) < 0) entry->RemedyIds.Add(t.Remedy.RemedyId);
            } else {
                TNoRemData n;
                n.ShortName = GetSourceShortName(t.SourceId);
                n.Author = GetSourceTitle(t.SourceId);
                n.SourceId = t.SourceId;
                n.PackIndex = FPackIndex;
                n.RemedyIds.Add(t.Remedy.RemedyId);
                noRemedy.push_back(std::move(n));
            }
        } else if (listed.insert(t.Remedy.Abbrev).second) {
            names.push_back(t.Remedy.Abbrev);
        }
    }
}

// An entry for the exact remedy ends the search; until then each entry of the source overwrites
// the one before. With entries for remedies 1, 7 and 9 of a source, remedy 7 gets its own font and
// remedy 20 that of the last entry, 9. A source without entries gives an empty name and size -1.
TFontRec TDatabase::GetSourceFont(int remedyId, int sourceId) const {
    TFontRec font;
    font.RemedyId = remedyId;
    font.SourceId = sourceId;
    for (const TFontRec& f : FFontEntries) {
        if (f.SourceId != sourceId) continue;
        font.FontName = f.FontName;
        font.FontSize = f.FontSize;
        if (f.RemedyId == remedyId) break;
    }
    return font;
}

}  // namespace galv::mm
