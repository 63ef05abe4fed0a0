#include "materia_medica/browser/mmsourcesettings.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <set>

#include "storage/base/codepage.h"

namespace galv::mm {

namespace {
// Each written file is synced to disk; at the end of a run most files are as they were, and skipping
// those keeps closing the program quick with many packs.
bool SameBytes(const QString& file, const std::string& bytes) {
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly) || f.size() != static_cast<qint64>(bytes.size())) return false;
    return f.readAll() == QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size()));
}
void UpdateIfChanged(const TIniFile& ini, const QString& file) {
    if (!SameBytes(file, ini.ToBytes())) ini.UpdateFile(file);
}
}  // namespace
namespace {

const QString kOptions = QStringLiteral("Search options");
const QString kLabels = QStringLiteral("Source labels");
const QString kIds = QStringLiteral("Search in MM");
const QString kUsed = QStringLiteral("Use materia medicas");
const QString kColors = QStringLiteral("Colors in MM");

// Pieces between commas; an empty piece between two commas is a piece (that is no number).
std::vector<QString> SplitCommas(const QString& text) {
    std::vector<QString> out;
    QString piece;
    bool open = false;
    for (QChar c : text) {
        if (c == QLatin1Char(',')) {
            out.push_back(piece);
            piece.clear();
            open = false;
        } else {
            piece += c;
            open = true;
        }
    }
    if (open) out.push_back(piece);
    return out;
}

void AppendDefaults(std::vector<TUsedSourceRec>& list, int packIndex, const std::vector<TSourcesInfo>& sources) {
    for (const TSourcesInfo& s : sources) list.push_back({s.SourceId, true, -1, packIndex});
}

bool HasSource(const std::vector<TSourcesInfo>& sources, int id) {
    for (const TSourcesInfo& s : sources)
        if (s.SourceId == id) return true;
    return false;
}

}  // namespace

QString PackSettingsFile(const TDatabase& db) {
    if (db.Kind() == TPackKind::Descriptor) {
        QString p = db.DescriptorPath();
        if (p.endsWith(QStringLiteral(".mmd"), Qt::CaseInsensitive)) p.chop(4);
        return p + QStringLiteral(".cfg");
    }
    return db.Folder() + QStringLiteral("galv.cfg");
}

bool SaveSourceSettings(const std::vector<TUsedSourceRec>& list, int packIndex, std::vector<TSourcesInfo>& sources,
                        TIniFile& ini, const QString& labelFile) {
    QString ids, colors, used;
    for (size_t i = 0; i < list.size(); ++i) {
        const TUsedSourceRec& r = list[i];
        if (r.PackIndex != packIndex) continue;
        // The comma is left off only after the last entry of the whole list.
        const QString sep = i + 1 < list.size() ? QStringLiteral(",") : QString();
        ids += QString::number(r.SourceId) + sep;
        colors += QString::number(r.Color) + sep;
        used += r.Used ? QLatin1Char('Y') : QLatin1Char('N');
    }
    ini.WriteString(kOptions, kIds, ids);
    ini.WriteString(kOptions, kUsed, used);
    ini.WriteString(kOptions, kColors, colors);
    for (const TSourcesInfo& s : sources)
        if (!s.Label.empty()) ini.WriteString(kLabels, QString::number(s.SourceId), cp1250::toUnicode(s.Label));

    if (labelFile.isEmpty() || !QFileInfo(labelFile).isFile()) return true;
    std::string out;
    for (TSourcesInfo& s : sources) {
        // ';' separates id and label in the file, so a label cannot hold one.
        for (char& c : s.Label)
            if (c == ';') c = ',';
        if (!s.Label.empty()) out += std::to_string(s.SourceId) + ";" + s.Label + "\r\n";
    }
    if (SameBytes(labelFile, out)) return true;
    QSaveFile f(labelFile);
    if (!f.open(QIODevice::WriteOnly)) return false;
    f.write(out.data(), static_cast<qint64>(out.size()));
    return f.commit();
}

void LoadSourceSettings(std::vector<TUsedSourceRec>& list, int packIndex, std::vector<TSourcesInfo>& sources,
                        const TIniFile& ini, bool hasLabelFile) {
    // The packs read before keep their entries and their places; this pack's entries follow them, so the
    // main pack's sources come first and the user packs' follow in their order (the stored keys are per
    // pack: the order between packs is not kept). Stale entries of this pack are dropped.
    std::vector<TUsedSourceRec> others;
    for (const TUsedSourceRec& r : list)
        if (r.PackIndex != packIndex) others.push_back(r);
    std::vector<TUsedSourceRec> mine;

    const QString ids = ini.ReadString(kOptions, kIds);
    const QString colors = ini.ReadString(kOptions, kColors);
    const QString used = ini.ReadString(kOptions, kUsed);
    bool defaults = ids.isEmpty() || used.isEmpty();
    if (!defaults) {
        std::set<int> seen;
        for (const QString& piece : SplitCommas(ids)) {
            const std::optional<int> id = TIniFile::TextToInteger(piece);
            if (!id) continue;
            // An id the pack lacks, or one named twice, means the stored list no longer fits the pack.
            if (!HasSource(sources, *id) || !seen.insert(*id).second) {
                defaults = true;
                break;
            }
            mine.push_back({*id, true, -1, packIndex});
        }
    }
    if (!defaults) {
        // The i-th flag belongs to the i-th entry; surplus flags are ignored.
        for (int i = 0; i < used.size() && i < static_cast<int>(mine.size()); ++i)
            if (used[i] == QLatin1Char('N')) mine[static_cast<size_t>(i)].Used = false;
        const std::vector<QString> pieces = SplitCommas(colors);
        for (size_t k = 0; k < pieces.size() && k < mine.size(); ++k)
            if (const std::optional<int> c = TIniFile::TextToInteger(pieces[k])) mine[k].Color = *c;
    }
    if (defaults || mine.size() != sources.size()) {
        mine.clear();
        AppendDefaults(mine, packIndex, sources);
    }

    for (TSourcesInfo& s : sources) {
        if (!s.Label.empty()) continue;
        // A pack without a label file keeps its labels in its settings file only.
        if (!hasLabelFile) s.Label = cp1250::fromUnicode(ini.ReadString(kLabels, QString::number(s.SourceId)));
        if (s.Label.empty()) s.Label = s.Author;
    }

    list = std::move(others);
    list.insert(list.end(), mine.begin(), mine.end());
}

bool ReadLabelFile(const QString& labelFile, std::vector<TSourcesInfo>& sources) {
    std::string data;
    try {
        data = TDatabase::LoadFileToMemory(labelFile);
    } catch (const std::exception&) {
        return false;
    }
    return ReadSourceLabels(data, sources);
}

bool IsSourceUsed(const std::vector<TUsedSourceRec>& list, int sourceId, int packIndex) {
    for (const TUsedSourceRec& r : list)
        if (r.SourceId == sourceId && r.PackIndex == packIndex && r.Used) return true;
    return false;
}

int GetSourceColor(const std::vector<TUsedSourceRec>& list, int sourceId, int packIndex) {
    const TUsedSourceRec* r = nullptr;
    for (const TUsedSourceRec& e : list)
        if (e.SourceId == sourceId && e.PackIndex == packIndex) {
            r = &e;
            break;
        }
    return r ? r->Color : 0;
}

void UseAllSources(std::vector<TUsedSourceRec>& list) {
    for (TUsedSourceRec& r : list) r.Used = true;
}

bool SaveSettings(TDatabase& db) {
    TIniFile ini(PackSettingsFile(db));  // read afresh: other writers' keys in the file stay
    const bool labels = SaveSourceSettings(db.Options().UsedSources, db.PackIndex(), db.SourcesForEdit(), ini,
                                           db.FileNames()[pfLabels]);
    UpdateIfChanged(ini, PackSettingsFile(db));
    return labels;
}

void LoadSettings(TDatabase& db) {
    const QString labelFile = db.FileNames()[pfLabels];
    const bool hasLabelFile = !labelFile.isEmpty() && QFileInfo(labelFile).isFile();
    LoadSourceSettings(db.Options().UsedSources, db.PackIndex(), db.SourcesForEdit(), TIniFile(PackSettingsFile(db)),
                       hasLabelFile);
}

QStringList SaveBrowserAtExit(const TMMBrowserSettings& settings, const QString& settingsFile,
                              const std::vector<TDatabase*>& packs) {
    QStringList failed;
    try {
        TIniFile ini(settingsFile);
        settings.Save(ini);
        UpdateIfChanged(ini, settingsFile);
    } catch (const std::exception&) {
        failed << settingsFile;
    }
    for (TDatabase* db : packs) {
        if (!db) continue;
        const QString file = PackSettingsFile(*db);
        try {
            if (!SaveSettings(*db)) failed << db->FileNames()[pfLabels];
        } catch (const std::exception&) {
            failed << file;
        }
    }
    return failed;
}

}  // namespace galv::mm
