#include "materia_medica/browser/mmsession.h"

#include <QDir>

#include "materia_medica/browser/mmsourcesettings.h"


namespace galv::mm {

TMMBrowserSession::TMMBrowserSession(const QString& programFolder) : FFolder(QDir(programFolder).absolutePath()) {
    Settings.Load(TIniFile(SettingsFile()));
    Options = Settings.Options;
    Options.UsedSources.clear();
    try {
        FMain = std::make_unique<TDatabase>(true, QString(), -1, FFolder + "/", &Options);
        Packs.Main = FMain.get();
    } catch (const std::exception&) {
        Packs.Main = nullptr;
    }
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
    s.Options.UsedSources.clear();
    return SaveBrowserAtExit(s, SettingsFile(), Packs.All());
}

}  // namespace galv::mm
