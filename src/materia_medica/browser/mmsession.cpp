/*
 * Builds the working set of a browser run: settings first, then the main pack, then the custom
 * packs, and last the source preparation that needs them all open. FMain and FCustom own the
 * engines, while Packs holds plain pointers to them that are renewed after each change. Options is
 * the live copy of the switches; Save merges it back into the settings.
 */
#include "materia_medica/browser/mmsession.h"

#include <QDir>

#include "materia_medica/browser/mmsourcesettings.h"


namespace galv::mm {

TMMBrowserSession::TMMBrowserSession(const QString& programFolder, TMainPackOpener openMainPack)
    : FFolder(QDir(programFolder).absolutePath()) {
    Settings.Load(TIniFile(SettingsFile()));
    Options = Settings.Options;
    Options.UsedSources.clear();
    if (!openMainPack)
        openMainPack = [](const QString& folder, bool inMemory, TMMSearchOptions& options) {
            return std::make_unique<TDatabase>(inMemory, QString(), -1, folder, &options);
        };
    try {
        // Only an exception from this first attempt sets MainPackFailed.
        FMain = openMainPack(FFolder + "/", true, Options);
    } catch (const std::exception&) {
        MainPackFailed = true;
    }
    if (FMain && FMain->IndexFailed()) {
        // The primary index could not be held in memory: read from the file instead, and when even
        // that fails the browser goes on without a main pack, saying nothing more.
        FMain.reset();
        try {
            FMain = openMainPack(FFolder + "/", false, Options);
        } catch (const std::exception&) {
        }
    }
    Packs.Main = FMain.get();
    // Holds references to Options and Settings.CustomPacks, so registrations reach the settings
    // directly and the session must not be moved.
    FCustom = std::make_unique<TCustomPacks>(Options, Settings.CustomPacks, RegisteredPackFactory(FFolder, Options));
    FCustom->OpenCustomPacks();
    SyncCustom();
    PreparePackSources(Packs.All());
}

QString TMMBrowserSession::SettingsFile() const { return FFolder + QStringLiteral("/galv.cfg"); }

void TMMBrowserSession::SyncCustom() {
    Packs.Custom.clear();
    for (const auto& p : FCustom->Packs()) Packs.Custom.push_back(p.get());
}

int TMMBrowserSession::RunHandOver(const std::function<void()>& onFailure) {
    const int n = FCustom->RunHandOver(FFolder, onFailure);
    SyncCustom();
    return n;
}

bool TMMBrowserSession::RegisterCustomPack(const QString& name, const QString& path) {
    const bool ok = FCustom->RegisterCustomPack(name, path);
    SyncCustom();
    return ok;
}

void TMMBrowserSession::RemoveCustomPack(int index) {
    FCustom->RemoveCustomPack(index);
    SyncCustom();
}

QStringList TMMBrowserSession::Save() {
    TMMBrowserSettings s = Settings;
    s.Options = Options;
    // The used sources are left out of the copy only; the running session keeps its list.
    s.Options.UsedSources.clear();
    return SaveBrowserAtExit(s, SettingsFile(), Packs.All());
}

}  // namespace galv::mm
