#pragma once
// Runs galvtool of this build as the user would from a shell, and keeps what it said.
#include <QProcess>
#include <QString>
#include <QStringList>

namespace galvtest {

struct ToolRun {
    int code = -1;  // -1 when it did not finish in time
    QString out, err;
    QStringList Lines() const { return out.split('\n', Qt::SkipEmptyParts); }
};

inline ToolRun galvtool(const QStringList& args, int timeoutMs = 180000) {
    QProcess p;
    p.start(QStringLiteral(GALV_BIN_DIR "/galvtool"), args);
    ToolRun r;
    if (!p.waitForFinished(timeoutMs)) return r;
    r.code = p.exitCode();
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

}  // namespace galvtest
