/*
 * Opens the registered custom packs and keeps three things in step: the registered list, the
 * engines, and the pack numbers in the used-source list. A pack's number is its position among the
 * opened engines, so removal has to renumber everything behind it. Paths are brought to one form
 * before opening or comparing, which lets differently written paths count as the same pack.
 * Hand-over files go through the same registration as a single pack, and short names are made
 * unique over all the packs given.
 */
#include "materia_medica/browser/mmpacks.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <unordered_map>

#include "materia_medica/browser/mmsourcesettings.h"
#include "materia_medica/engine/mmmarkup.h"
#include "storage/base/codepage.h"

namespace galv::mm {

void RemovePackSources(std::vector<TUsedSourceRec>& list, int packIndex) {
    std::erase_if(list, [packIndex](const TUsedSourceRec& r) { return r.PackIndex == packIndex; });
}

namespace {

// "[n]" at the end raised by one; any other name gets "[1]".
std::string NextSuffixed(const std::string& name) {
    // "Alpha[9]" gives "Alpha[10]". Empty brackets fail the length test and non-digits fail the
    // next one, so "Alpha[]" becomes "Alpha[][1]".
    if (!name.empty() && name.back() == ']') {
        const size_t open = name.rfind('[');
        if (open != std::string::npos && open + 2 < name.size()) {
            const std::string digits = name.substr(open + 1, name.size() - open - 2);
            // Fewer than nine digits keeps std::stoi and the addition within int; a longer number
            // is treated as plain text and gets "[1]" appended.
            if (std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }) &&
                digits.size() < 9)
                return name.substr(0, open) + "[" + std::to_string(std::stoi(digits) + 1) + "]";
        }
    }
    return name + "[1]";
}

}  // namespace

void MakeSourceNamesUnique(const std::vector<std::vector<TSourcesInfo>*>& packs) {
    // Capitalised names with their count, so each test is a lookup instead of a walk over every source.
    std::unordered_map<std::string, int> count;
    for (const auto* p : packs)
        for (const TSourcesInfo& s : *p) ++count[cp1250::toUpper(s.ShortName)];
    // Each source that still shares its name gives it up, so the last holder keeps it. Three
    // sources named "Alpha" become "Alpha[1]", "Alpha[2]" and "Alpha": the count falls from 3 to
    // 1, and the third no longer sees a duplicate.
    for (auto* p : packs)
        for (TSourcesInfo& s : *p) {
            std::string key = cp1250::toUpper(s.ShortName);
            if (count[key] < 2) continue;
            --count[key];
            do {
                s.ShortName = NextSuffixed(s.ShortName);
                key = cp1250::toUpper(s.ShortName);
            } while (count[key] > 0);
            // The new name is counted at once, so later sources cannot take it too.
            ++count[key];
        }
}

// The pointers must not be null. Names are compared only after the loop because the count has to
// cover every pack, and the collected pointers let the renaming act on the packs' own lists.
void PreparePackSources(const std::vector<TDatabase*>& packs) {
    std::vector<std::vector<TSourcesInfo>*> sources;
    for (TDatabase* p : packs) {
        p->AddDefaultUsedSources();
        LoadSettings(*p);  // the engine read its label file when it opened
        sources.push_back(&p->SourcesForEdit());
    }
    MakeSourceNamesUnique(sources);
}

bool IsDescriptorPath(const QString& path) { return path.toLower().endsWith(QStringLiteral(".mmd")); }

QString NormalisePackPath(const QString& path, const QString& programFolder) {
    QString p = path.trimmed();
    if (p.isEmpty()) return p;
    // Must be tested before the separators are replaced, as a leading '\' could no longer be told
    // from '/' afterwards. With program folder "C:/Galv", "\Packs\One" becomes
    // "C:/Galv/Packs/One/".
    if (p.startsWith(QLatin1Char('\\'))) {
        QString base = programFolder;
        if (!base.endsWith(QLatin1Char('/'))) base += QLatin1Char('/');
        p = base + p.mid(1);
    }
    p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // Runs after the replacement, so a folder that ended in '\' does not get a second separator.
    if (!IsDescriptorPath(p) && !p.endsWith(QLatin1Char('/'))) p += QLatin1Char('/');
    return p;
}

QString ConfirmedPackPath(const QString& typed) {
    // Empty input stays empty; a separator added to it would turn it into the root folder.
    if (typed.isEmpty() || IsDescriptorPath(typed)) return typed;
    if (typed.endsWith(QLatin1Char('/')) || typed.endsWith(QLatin1Char('\\'))) return typed;
    return typed + QLatin1Char('/');
}

std::unique_ptr<TDatabase> OpenRegisteredPack(const TCustomMMPackData& pack, int packIndex, TMMSearchOptions& options) {
    // The descriptor takes precedence when both paths are set.
    if (!pack.Descriptor.isEmpty())
        return std::make_unique<TDatabase>(true, pack.Descriptor, packIndex, QString(), &options);
    return std::make_unique<TDatabase>(true, QString(), packIndex, pack.Folder, &options);
}

TCustomPacks::Factory RegisteredPackFactory(const QString& programFolder, TMMSearchOptions& options) {
    // The folder is captured by value but options by reference, so options must outlive the
    // factory. Only the copy is normalised; the registered record keeps its path as stored.
    return [programFolder, &options](const TCustomMMPackData& p, int i) {
        TCustomMMPackData opened = p;
        if (!opened.Descriptor.isEmpty()) opened.Descriptor = NormalisePackPath(p.Descriptor, programFolder);
        else opened.Folder = NormalisePackPath(p.Folder, programFolder);
        return OpenRegisteredPack(opened, i, options);
    };
}

TCustomPacks::TCustomPacks(TMMSearchOptions& options, std::vector<TCustomMMPackData>& data, Factory factory)
    : FOptions(options), FData(data), FFactory(std::move(factory)) {
    // The fallback opens paths as they stand, without normalising. It captures this, so the object
    // has to stay where it was built.
    if (!FFactory)
        FFactory = [this](const TCustomMMPackData& p, int i) { return OpenRegisteredPack(p, i, FOptions); };
}

TDatabase* TCustomPacks::Pack(int index) const {
    return index >= 0 && static_cast<size_t>(index) < FPacks.size() ? FPacks[static_cast<size_t>(index)].get() : nullptr;
}

void TCustomPacks::OpenCustomPacks() {
    FPacks.clear();
    std::vector<TCustomMMPackData> kept;
    for (const TCustomMMPackData& p : FData) {
        try {
            // The index counts opened engines, not registered records, so a dropped pack leaves no
            // gap: if the second of three fails, the third opens as 1. The kept list then replaces
            // FData, and both run parallel again.
            std::unique_ptr<TDatabase> db = FFactory(p, static_cast<int>(FPacks.size()));
            if (!db) continue;
            FPacks.push_back(std::move(db));
            kept.push_back(p);
        } catch (const std::exception&) {
            // A pack that cannot be opened any more is forgotten.
        }
    }
    FData = std::move(kept);
}

bool TCustomPacks::RegisterCustomPack(const QString& name, const QString& path) {
    TCustomMMPackData p;
    p.Name = name;
    (IsDescriptorPath(path) ? p.Descriptor : p.Folder) = path;
    // Opening may add entries to the used-source list, so this copy is what the exception path
    // restores.
    const std::vector<TUsedSourceRec> before = FOptions.UsedSources;
    const int index = static_cast<int>(FPacks.size());
    try {
        std::unique_ptr<TDatabase> db = FFactory(p, index);
        if (!db) return false;
        LoadSettings(*db);  // the engine read its label file when it opened
        // Both lists grow only after opening and loading have succeeded, so an exception from
        // those steps leaves them untouched.
        FData.push_back(p);
        FPacks.push_back(std::move(db));
        return true;
    } catch (const std::exception&) {
        FOptions.UsedSources = before;
        return false;
    }
}

void TCustomPacks::RemoveCustomPack(int index) {
    if (index < 0 || static_cast<size_t>(index) >= FData.size()) return;
    FData.erase(FData.begin() + index);
    // Engines may already have been freed while the registration remains, hence the separate
    // check.
    if (static_cast<size_t>(index) < FPacks.size()) {
        // The removed pack's entries must go before the renumbering below, or the next pack's
        // entries would take the same index and be deleted with them.
        RemovePackSources(FOptions.UsedSources, FPacks[static_cast<size_t>(index)]->PackIndex());
        FPacks.erase(FPacks.begin() + index);
    }
    // Removing pack 1 turns entries of 2 into 1 and of 3 into 2; entries with a lower index, such
    // as -1, stay.
    for (TUsedSourceRec& r : FOptions.UsedSources)
        if (r.PackIndex > index) --r.PackIndex;
    // Each moved engine takes its new index, so its entries and its settings at exit stay its own.
    for (size_t i = static_cast<size_t>(index); i < FPacks.size(); ++i) FPacks[i]->SetPackIndex(static_cast<int>(i));
}

int TCustomPacks::RunHandOver(const QString& programFolder, const std::function<void()>& onFailure) {
    QString base = programFolder;
    if (!base.endsWith(QLatin1Char('/'))) base += QLatin1Char('/');
    int registered = 0;
    for (int n = 0; n <= 100; ++n) {
        const QString file = base + QStringLiteral("InstallMM.%1").arg(n, 3, 10, QLatin1Char('0'));
        if (!QFileInfo(file).isFile()) continue;
        QFile f(file);
        if (!f.open(QIODevice::ReadOnly)) continue;
        const QByteArray data = f.readAll();
        f.close();
        bool any = false;
        for (const std::string& raw : SplitLines(std::string_view(data.constData(), static_cast<size_t>(data.size())))) {
            if (raw.empty()) continue;
            const QString line = cp1250::toUnicode(raw);
            const qsizetype semi = line.indexOf(QLatin1Char(';'));
            // A line reads "name;path". Without a semicolon, or with nothing behind it, the path
            // is empty and the line is reported as a failure.
            const QString path = semi < 0 ? QString() : NormalisePackPath(line.mid(semi + 1), base);
            if (path.isEmpty()) {
                if (onFailure) onFailure();
                continue;
            }
            // Both sides are normalised, so a pack stored relative to the program folder is
            // recognised by its full path.
            const bool known = std::any_of(FData.begin(), FData.end(), [&](const TCustomMMPackData& d) {
                return NormalisePackPath(d.Descriptor.isEmpty() ? d.Folder : d.Descriptor, base) == path;
            });
            if (known || RegisterCustomPack(line.left(semi), path)) {
                any = true;
                registered += known ? 0 : 1;
            } else if (onFailure) {
                onFailure();
            }
        }
        // A file in which no line succeeded stays and is tried again at the next call.
        if (any) QFile::remove(file);
    }
    return registered;
}

}  // namespace galv::mm
