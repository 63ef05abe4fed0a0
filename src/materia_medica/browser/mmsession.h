#pragma once
// The browser's packs and settings: opened from the program folder's galv.cfg and written back at the
// end of the run. The browser window holds one; galvtool and the benchmarks use one without the window.
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

#include "materia_medica/browser/mmbrowser.h"
#include "materia_medica/browser/mmbrowsersettings.h"
#include "materia_medica/browser/mmpacks.h"

namespace galv::mm {

// Opens the main pack of a program folder (with its primary index in memory or read from the file).
// Throws EMMPackError.
using TMainPackOpener =
    std::function<std::unique_ptr<TDatabase>(const QString& folder, bool inMemoryIndex, TMMSearchOptions& options)>;

class TMMBrowserSession {
public:
    // Reads the settings and opens the main pack and the registered packs as the browser's creation
    // does (labels, each pack's used sources, unique short names). A main pack that fails leaves Main
    // null; one that cannot hold its primary index in memory is opened again reading it from the file.
    explicit TMMBrowserSession(const QString& programFolder, TMainPackOpener openMainPack = {});

    // The installer's hand-over files; the number of packs registered.
    int RunHandOver(const std::function<void()>& onFailure = {});
    bool RegisterCustomPack(const QString& name, const QString& path);
    void RemoveCustomPack(int index);
    // The settings and every pack's source settings; the files that could not be written.
    QStringList Save();

    QString SettingsFile() const;
    // The main pack could not be opened at all (the browser tells the user so).
    bool MainPackFailed = false;
    TMMBrowserSettings Settings;
    TMMSearchOptions Options;
    TMMPacks Packs;

private:
    void SyncCustom();
    QString FFolder;
    std::unique_ptr<TDatabase> FMain;
    std::unique_ptr<TCustomPacks> FCustom;
};

}  // namespace galv::mm
