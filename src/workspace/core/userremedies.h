#pragma once
// Copying the user remedies (numbers above 9999) of an older base.db3 into the current one, with
// every check the import dialog makes. A damaged older file is refused. The current base database is
// changed by one INSERT in a transaction of its own, committed only when it copied, from the older
// table itself, every user remedy counted there, so a failure leaves it as it was; the older file never
// stays attached.
#include <QString>

namespace galv {

class TWorkspace;
class TDISQLite3Database;

constexpr int kLastBuiltInRemedyId = 9999;

struct TUserRemedyImport {
    bool Imported = false;
    bool Error = false;  // the message is an error (else information)
    QString Message;
};

// ImportButtonClick: the file's checks, then ImportUserRemedies into the workspace's BaseDatabase.
TUserRemedyImport ImportUserRemediesFrom(TWorkspace& ws, const QString& fileName);
// The same into a base database handle (named; opened here when it is not).
TUserRemedyImport ImportUserRemediesFrom(TDISQLite3Database& base, const QString& fileName);

}  // namespace galv
