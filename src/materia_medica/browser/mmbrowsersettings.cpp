/*
 * Moves the browser's settings between memory and the sections of a TIniFile, and keeps the list
 * of recent queries in order. Load overwrites the switches, rectangles, history and packs: missing
 * keys get defaults, and switches that contradict each other are settled, so the result can differ
 * from the stored text. Save writes the same keys from the state as it stands, but erases the
 * history and pack sections first and numbers their entries afresh from 0. A key name or section
 * name changed in one of the two has to change in the other.
 */
#include "materia_medica/browser/mmbrowsersettings.h"

#include <algorithm>

namespace galv::mm {
namespace {

const QString kOptions = QStringLiteral("Search options");
const QString kHistory = QStringLiteral("Search history");
const QString kNames = QStringLiteral("Custom Materia Medicae - names");
const QString kFolders = QStringLiteral("Custom Materia Medicae - folders");
const QString kDescriptors = QStringLiteral("Custom Materia Medicae - descriptors");
// Inclusive upper bound for pack keys in Load: "10000" still counts, "10001" is passed over.
constexpr int kMaxPackKey = 10000;

// The position is the PageControlStyle value: Load compares with the first two texts and Save
// indexes by the number, so the order must stay in step with 0, 1 and 2.
const char* const kStyles[] = {"Collapsed", "Full Size", "Variable"};

// Anything but 0 counts as true, so a stored "2" switches an option on just as "1" does.
bool ReadBool(const TIniFile& ini, const char* key, bool def) {
    return ini.ReadInteger(kOptions, QLatin1String(key), def ? 1 : 0) != 0;
}

void WriteBool(TIniFile& ini, const char* key, bool v) { ini.WriteString(kOptions, QLatin1String(key), v ? "1" : "0"); }

QString RectSection(int slot) { return QStringLiteral("Window rect") + QString::number(slot); }

}  // namespace

void TMMBrowserSettings::Load(const TIniFile& ini) {
    TMMSearchOptions& o = Options;
    o.SingleSourceId = ini.ReadInteger(kOptions, QStringLiteral("Single Materia Medica number"), -1);
    o.DisplaySingle = ReadBool(ini, "Display single Materia Medica", false);
    o.MatchAllWords = ReadBool(ini, "Search type", true);
    o.SameParagraph = ReadBool(ini, "Must be in the same paragraph", false);
    o.SameSentence = ReadBool(ini, "Must be in the same sentence", true);
    o.GroupByRemedies = ReadBool(ini, "Group by remedies", false);
    o.UseSynonyms = ReadBool(ini, "Use synonyms", true);
    o.UseDiacritics = ReadBool(ini, "Pouzivat diakritiku", false);
    o.SingleMMPack = ini.ReadInteger(kOptions, QStringLiteral("SingleCustomMMPack"), -1);
    o.AllUpperCase = ReadBool(ini, "All letters uppercase", false);
    o.FirstUpperCase = ReadBool(ini, "First letter uppercase", false);
    o.ExactMatch = ReadBool(ini, "Exact match", false);
    // An exact match implies the same sentence, whatever was stored. The word check further down
    // can still undo this: with "Exact match" 1 and "Search type" 0, SameSentence becomes true
    // here and false there.
    if (o.ExactMatch) o.SameSentence = true;

    const QString style = ini.ReadString(kOptions, QStringLiteral("Page control style"), QStringLiteral("Variable"));
    // Text that matches neither of the first two styles ends as 2, the same value as the default
    // "Variable".
    PageControlStyle = style == QLatin1String(kStyles[0]) ? 0 : style == QLatin1String(kStyles[1]) ? 1 : 2;

    WindowRects.assign(3, {});
    for (int slot = 0; slot < 3; ++slot) {
        TWindowRectRec& r = WindowRects[static_cast<size_t>(slot)];
        const QString sec = RectSection(slot);
        r.Left = ini.ReadInteger(sec, QStringLiteral("Left"), -1);
        // The keys "Right" and "Bottom" hold a width and a height, not edges, and Save writes them
        // the same way. Left 100 with Right 800 is a window that ends at 900.
        r.Width = ini.ReadInteger(sec, QStringLiteral("Right"), -1);
        r.Top = ini.ReadInteger(sec, QStringLiteral("Top"), -1);
        r.Height = ini.ReadInteger(sec, QStringLiteral("Bottom"), -1);
        r.Maximized = ini.ReadInteger(sec, QStringLiteral("Maximized"), 0) != 0;
    }

    // When both are stored as on, all capitals wins, so at most one of the two is set after
    // loading.
    if (o.AllUpperCase && o.FirstUpperCase) o.FirstUpperCase = false;

    History.clear();
    // The bound is inclusive, so up to 101 entries are read. Empty values are skipped and gaps
    // close up: keys "0" and "2" become entries 0 and 1.
    for (int k = 0; k <= kMaxHistory; ++k) {
        const QString v = ini.ReadString(kHistory, QString::number(k));
        if (!v.isEmpty()) History << v;
    }

    // Paragraph and sentence limits are kept only when all words must match. This has to follow
    // the exact match step above, which may just have set SameSentence.
    if ((o.SameParagraph || o.SameSentence) && !o.MatchAllWords) o.SameParagraph = o.SameSentence = false;

    CustomPacks.clear();
    // Only the keys present are visited: reading 10001 absent keys three times would be wasted work.
    std::vector<int> keys;
    // A pack's parts are spread over three sections under one number, so the keys of all three are
    // gathered and duplicates removed afterwards.
    for (const QString& sec : {kNames, kFolders, kDescriptors})
        for (const QString& k : ini.Keys(sec)) {
            const std::optional<int> n = TIniFile::TextToInteger(k);
            // The values are looked up below by the plain decimal form of the number. A key such
            // as "007" would be sought as "7", so only keys already in that form are taken.
            if (n && *n >= 0 && *n <= kMaxPackKey && QString::number(*n) == k.trimmed()) keys.push_back(*n);
        }
    // Numeric order puts 2 before 10, and unique only removes neighbours, so the sort must come
    // first. Names 0, 1 with folder 0 and descriptor 1 give 0, 0, 1, 1 and then 0, 1.
    std::sort(keys.begin(), keys.end());
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    for (int n : keys) {
        const QString key = QString::number(n);
        TCustomMMPackData p;
        p.Name = ini.ReadString(kNames, key);
        const QString folder = ini.ReadString(kFolders, key);
        const QString descriptor = ini.ReadString(kDescriptors, key);
        // A folder pack is one whenever its folder is stored, even without a name.
        if (!folder.isEmpty()) {
            p.Folder = folder;
        } else if (!descriptor.isEmpty()) {
            p.Descriptor = descriptor;
        } else {
            // A name without a folder or descriptor gives nothing to open, so it makes no pack.
            continue;
        }
        CustomPacks.push_back(p);
    }
}

void TMMBrowserSettings::Save(TIniFile& ini) const {
    const TMMSearchOptions& o = Options;
    // The clamp keeps the index inside kStyles when PageControlStyle was set out of range; 7 is
    // stored as "Variable".
    ini.WriteString(kOptions, QStringLiteral("Page control style"),
                    QLatin1String(kStyles[std::clamp(PageControlStyle, 0, 2)]));
    WriteBool(ini, "Search type", o.MatchAllWords);
    WriteBool(ini, "Must be in the same paragraph", o.SameParagraph);
    WriteBool(ini, "Group by remedies", o.GroupByRemedies);
    WriteBool(ini, "Display single Materia Medica", o.DisplaySingle);
    ini.WriteInteger(kOptions, QStringLiteral("Single Materia Medica number"), o.SingleSourceId);
    ini.WriteInteger(kOptions, QStringLiteral("SingleCustomMMPack"), o.SingleMMPack);
    WriteBool(ini, "Use synonyms", o.UseSynonyms);
    WriteBool(ini, "Pouzivat diakritiku", o.UseDiacritics);
    WriteBool(ini, "First letter uppercase", o.FirstUpperCase);
    WriteBool(ini, "All letters uppercase", o.AllUpperCase);
    WriteBool(ini, "Must be in the same sentence", o.SameSentence);
    WriteBool(ini, "Exact match", o.ExactMatch);

    ini.EraseSection(kHistory);
    for (int k = 0; k < History.size() && k <= kMaxHistory; ++k) ini.WriteString(kHistory, QString::number(k), History[k]);

    // At least three sections are written even if fewer slots exist; GetWindowRect supplies -1 for
    // the absent ones.
    const size_t rectCount = std::max<size_t>(3, WindowRects.size());
    for (size_t i = 0; i < rectCount; ++i) {
        const TWindowRectRec r = GetWindowRect(static_cast<int>(i));
        const QString sec = RectSection(static_cast<int>(i));
        ini.WriteInteger(sec, QStringLiteral("Left"), r.Left);
        ini.WriteInteger(sec, QStringLiteral("Right"), r.Width);
        ini.WriteInteger(sec, QStringLiteral("Top"), r.Top);
        ini.WriteInteger(sec, QStringLiteral("Bottom"), r.Height);
        ini.WriteString(sec, QStringLiteral("Maximized"), r.Maximized ? "1" : "0");
    }

    // All three sections go, because packs are renumbered and may change kind: an old folder left
    // under key 1 would win over a new descriptor there at the next Load.
    ini.EraseSection(kNames);
    ini.EraseSection(kFolders);
    ini.EraseSection(kDescriptors);
    for (size_t i = 0; i < CustomPacks.size(); ++i) {
        const TCustomMMPackData& p = CustomPacks[i];
        const QString key = QString::number(i);
        ini.WriteString(kNames, key, p.Name);
        if (p.Descriptor.isEmpty() && !p.Folder.isEmpty())
            ini.WriteString(kFolders, key, p.Folder);
        else
            ini.WriteString(kDescriptors, key, p.Descriptor);
    }
}

// Slots are created on demand, and those skipped on the way keep the -1 defaults. The parameter
// order differs from the field order of TWindowRectRec, which the braces below follow.
void TMMBrowserSettings::SetWindowRect(int slot, int left, bool maximized, int height, int width, int top) {
    if (slot < 0) return;
    if (static_cast<size_t>(slot) >= WindowRects.size()) WindowRects.resize(static_cast<size_t>(slot) + 1);
    WindowRects[static_cast<size_t>(slot)] = {left, top, height, width, maximized};
}

TWindowRectRec TMMBrowserSettings::GetWindowRect(int slot) const {
    if (slot < 0 || static_cast<size_t>(slot) >= WindowRects.size()) return {};
    return WindowRects[static_cast<size_t>(slot)];
}

bool AddToSearchHistory(QStringList& history, const QString& text) {
    if (text.trimmed().isEmpty()) return false;
    // The first entry is stored but false is returned, so the result does not tell whether the
    // list changed.
    if (history.isEmpty()) {
        history << text;
        return false;
    }
    const qsizetype found = [&] {
        for (qsizetype i = 0; i < history.size(); ++i)
            if (history[i].compare(text, Qt::CaseInsensitive) == 0) return i;
        return qsizetype(-1);
    }();
    // A query already on top leaves the list alone, including the old entry's upper and lower
    // case.
    if (found == 0) return false;
    if (found > 0) history.removeAt(found);
    // With "a", "b", "c" and the text "B", entry 1 is removed and the list becomes "B", "a", "c".
    // Load may deliver 101 entries, so the trimming is a loop: a new text makes 102 and two are
    // dropped.
    history.insert(0, text);
    while (history.size() > kMaxHistory) history.removeLast();
    return true;
}

}  // namespace galv::mm
