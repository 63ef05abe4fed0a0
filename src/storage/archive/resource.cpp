/*
 * Runs one add or one extraction per call on an archive opened for it, and passes the manager's
 * log lines and directory changes on to the owner's callbacks. The archive is opened first and the
 * session object made next, so its destructor closes the archive on a return or an exception.
 */
#include "storage/archive/resource.h"

#include <QFileInfo>

namespace galv {

namespace {

// Shows the wait cursor for the call and closes the archive on every way out.
class TArchiveSession {
public:
    explicit TArchiveSession(TArchiveManager& m) : FManager(m) {
        if (FManager.Prompts.WaitCursor) FManager.Prompts.WaitCursor(true);
    }
    ~TArchiveSession() {
        FManager.CloseArchive();
        if (FManager.Prompts.WaitCursor) FManager.Prompts.WaitCursor(false);
    }

private:
    TArchiveManager& FManager;
};

}  // namespace

TResource::TResource() {
    // The callbacks are tested at each event, so the owner may set or replace them after
    // construction.
    FManager.OnLog = [this](const QString& text) {
        if (OnAddLog) OnAddLog("ArchiveMan: " + text);
    };
    FManager.OnCentralDirChange = [this] {
        if (OnCentralDirChange) OnCentralDirChange();
    };
}

TResource::~TResource() = default;

bool TResource::AddFile(const QString& fileName, const QString& archiveName) {
    // This must come before the session exists, whose destructor would close the archive already
    // in use.
    if (FManager.IsOpen()) return false;
    FManager.OpenArchive(archiveName, false);
    TArchiveSession session(FManager);
    return FManager.AddList({fileName}) > 0;
}

bool TResource::ExtractFiles(const QString& archiveName, const QString& destFolder, const QString& memberName) {
    // AddFile relies on the same open call to create a missing archive, so extraction checks for
    // the file first.
    if (!QFileInfo::exists(TArchiveManager::ArchiveFileName(archiveName))) return false;
    FManager.OpenArchive(archiveName, false);
    TArchiveSession session(FManager);
    FManager.DestinationFolder = destFolder;
    // An empty folder stays empty, since a lone '/' would mean the root.
    if (!FManager.DestinationFolder.isEmpty() && !FManager.DestinationFolder.endsWith(QLatin1Char('/')))
        FManager.DestinationFolder += QLatin1Char('/');
    std::vector<int> members;
    const auto& headers = FManager.CentralDir().Headers;
    for (int i = 0; i < static_cast<int>(headers.size()); ++i) {
        if (memberName.isEmpty()) {
            members.push_back(i);
        } else if (headers[static_cast<size_t>(i)].Name().compare(memberName, Qt::CaseInsensitive) == 0) {
            members.push_back(i);
            break;
        }
    }
    const auto totals = FManager.ExtractList(members);
    return totals.Files > 0 && totals.Failed == 0;
}

}  // namespace galv
