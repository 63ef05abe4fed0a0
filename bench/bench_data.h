#pragma once
// The program folders the benchmarks run on, made once per run by galvtool in a temporary folder:
// kent-de imported from ../shared/data (68,742 rubrics) and the synthetic 200,000-rubric repertory
// of make-bench. GALV_BENCH_KENT_DIR and GALV_BENCH_DIR name folders made earlier, to save the time.
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <cstdlib>
#include <iostream>
#include <memory>

namespace galvbench {

inline bool RunTool(const QStringList& args) {
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(QStringLiteral(GALV_BIN_DIR "/galvtool"), args);
    if (!p.waitForFinished(900000) || p.exitCode() != 0) {
        std::cerr << "galvtool " << args.join(' ').toStdString() << " failed\n";
        return false;
    }
    return true;
}

// The folder of one data set (repertory 1000), empty when it could not be made.
inline QString BenchFolder(bool kent) {
    static std::unique_ptr<QTemporaryDir> tmp[2];
    static QString dirs[2];
    const int i = kent ? 0 : 1;
    if (!dirs[i].isEmpty()) return dirs[i];
    if (const char* env = std::getenv(kent ? "GALV_BENCH_KENT_DIR" : "GALV_BENCH_DIR"); env && *env &&
        QFile::exists(QString::fromLocal8Bit(env) + "/repertories.db3"))
        return dirs[i] = QString::fromLocal8Bit(env);
    tmp[i] = std::make_unique<QTemporaryDir>();
    const QString dir = tmp[i]->path();
    const bool ok = kent ? RunTool({"import-text-repertory", QStringLiteral(GALV_SOURCE_DIR "/../shared/data/kent-de"), dir})
                         : RunTool({"make-bench", dir});
    return dirs[i] = ok ? dir : QString();
}

}  // namespace galvbench
