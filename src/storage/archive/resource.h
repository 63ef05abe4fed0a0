#pragma once
// TResource: what the patient exchange files use of the archiver. Each call opens the archive, works
// and closes it again.
#include <QString>
#include <functional>

#include "storage/archive/archivemanager.h"

namespace galv {

class TResource {
public:
    TResource();
    ~TResource();

    // Every log line of the manager, prefixed "ArchiveMan: ".
    std::function<void(const QString&)> OnAddLog;
    std::function<void()> OnCentralDirChange;
    TArchivePrompts& Prompts() { return FManager.Prompts; }
    TArchiveManager& Manager() { return FManager; }

    // Adds one file, creating the archive without asking when it does not exist. False at once when
    // an archive is already open here; otherwise whether the file was added.
    bool AddFile(const QString& fileName, const QString& archiveName);
    // Extracts every member (memberName empty) or the first whose name matches memberName without
    // regard to case. False when the archive does not exist, when nothing was extracted, or when a
    // member failed (its output is not left behind).
    bool ExtractFiles(const QString& archiveName, const QString& destFolder, const QString& memberName = {});

private:
    TArchiveManager FManager;
};

}  // namespace galv
