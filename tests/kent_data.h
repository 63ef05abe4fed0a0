#pragma once
// Where the kent-de repertory (plain text, read-only) is: GALV_KENT_DIR when set, else the shared
// data beside the checkout, else the workplace's shared folder. Empty when none holds it; the tests
// that need it skip then.
#include <QFile>
#include <QString>

namespace galvtest {

inline QString KentDeFolder() {
    const QString candidates[] = {qEnvironmentVariable("GALV_KENT_DIR"),
                                  QStringLiteral(GALV_SOURCE_DIR "/../shared/data/kent-de"),
                                  QStringLiteral("/work/shared/data/kent-de")};
    for (const QString& dir : candidates)
        if (!dir.isEmpty() && QFile::exists(dir + QStringLiteral("/kent_sym"))) return dir;
    return {};
}

}  // namespace galvtest
