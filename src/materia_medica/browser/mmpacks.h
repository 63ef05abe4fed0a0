#pragma once
// Custom packs beside the main one: the registered list, the engines opened for it, the installer's
// hand-over files and short names made unique across all open packs.
#include <QString>

#include <functional>
#include <memory>
#include <vector>

#include "materia_medica/browser/mmbrowsersettings.h"
#include "materia_medica/engine/mmdatabase.h"

namespace galv::mm {

// Removes every used-source entry of packIndex; the others keep their order.
void RemovePackSources(std::vector<TUsedSourceRec>& list, int packIndex);

// Gives sources whose short names are equal in capitals (across all the given packs, in order)
// numbered suffixes "[1]", "[2]", ... until no other source shares the name.
void MakeSourceNamesUnique(const std::vector<std::vector<TSourcesInfo>*>& packs);

// The opened packs' share of the used-source list (main pack first): each pack's labels and settings,
// then unique short names across all of them.
void PreparePackSources(const std::vector<TDatabase*>& packs);

// A path as stored or handed over: a leading '\' or '/' means the program folder; '\' becomes '/';
// a folder path ends with '/'. Descriptor paths (".mmd", any case) keep their file name.
QString NormalisePackPath(const QString& path, const QString& programFolder);
bool IsDescriptorPath(const QString& path);

// The path typed or chosen in the new-pack dialog as registered: a folder gets its trailing separator.
QString ConfirmedPackPath(const QString& typed);

// Opens engines for registered packs and keeps them parallel to the registered list.
class TCustomPacks {
public:
    using Factory = std::function<std::unique_ptr<TDatabase>(const TCustomMMPackData& pack, int packIndex)>;

    TCustomPacks(TMMSearchOptions& options, std::vector<TCustomMMPackData>& data, Factory factory);

    // Opens every registered pack; a pack that fails is dropped from the registered list silently.
    void OpenCustomPacks();
    void FreeCustomPacks() { FPacks.clear(); }

    // Registers and opens one pack and adds its sources to the used-source list. On failure the
    // registered list and the used-source list are exactly as before and false is returned.
    bool RegisterCustomPack(const QString& name, const QString& path);
    // Closes and unregisters pack index; the later packs (their engines and entries) move down by one.
    void RemoveCustomPack(int index);

    // Runs the installer's hand-over files "InstallMM.000" .. "InstallMM.100" of programFolder. A file is
    // deleted once one of its lines registered; a line naming an already registered pack counts as
    // registered and adds no copy. Returns the number of packs registered.
    int RunHandOver(const QString& programFolder, const std::function<void()>& onFailure = {});

    const std::vector<std::unique_ptr<TDatabase>>& Packs() const { return FPacks; }
    TDatabase* Pack(int index) const;

private:
    TMMSearchOptions& FOptions;
    std::vector<TCustomMMPackData>& FData;
    Factory FFactory;
    std::vector<std::unique_ptr<TDatabase>> FPacks;
};

// The engine for a registered pack: descriptor path or folder, in-memory index.
std::unique_ptr<TDatabase> OpenRegisteredPack(const TCustomMMPackData& pack, int packIndex, TMMSearchOptions& options);
// Opens registered packs whose paths may start with '\' (the program folder) and use '\' as separator.
TCustomPacks::Factory RegisteredPackFactory(const QString& programFolder, TMMSearchOptions& options);

}  // namespace galv::mm
