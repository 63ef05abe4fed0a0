// The import into the workspace's base database; apart, so the import itself needs no workspace.
#include "workspace/core/userremedies.h"
#include "workspace/core/workspace.h"

namespace galv {

TUserRemedyImport ImportUserRemediesFrom(TWorkspace& ws, const QString& file) {
    return ImportUserRemediesFrom(ws.BaseDatabase, file);
}

}  // namespace galv
