// galvtool import-user-remedies: the user-remedy import of the program on a program folder.
#include <QDir>
#include <cstdio>
#include <memory>

#include "command.h"
#include "workspace/core/userremedies.h"
#include "workspace/core/workspace.h"
#include "workspace/repertory/repdb_databases.h"
#include "workspace/types/options.h"

using namespace galvtool;

namespace {

// Copies user remedies from an older base database into a program folder and reports the outcome.
// The folder is made absolute and stored in the workspace before SetBaseDatabasePath, which gets
// nothing but that workspace; the import then runs on it, and its message is printed on success
// and on refusal alike.
int RunImportUserRemedies(const Args& a) {
    if (a.size() != 2) throw UsageError{"expected DIR OLDBASE"};
    galv::TWorkspace ws;
    ws.AppFolder = QDir(QString::fromStdString(a[0])).absolutePath();
    galv::SetBaseDatabasePath(ws);
    const galv::TUserRemedyImport r = galv::ImportUserRemediesFrom(ws, QString::fromStdString(a[1]));
    std::printf("%s\n", r.Message.toUtf8().constData());
    return r.Imported ? 0 : 1;
}

}  // namespace

GALV_COMMAND("import-user-remedies", "DIR OLDBASE",
             "copies the user remedies (numbers above 9999) of an older base database into DIR/base.db3 with "
             "the import dialog's checks; prints the message shown; exit 0 when imported",
             RunImportUserRemedies);
