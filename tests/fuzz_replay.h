#pragma once
// Replays a fuzz target's seed corpus (fuzz/corpus/<name>/) through the target in the ordinary build.
// A target aborts on a broken invariant, which fails the test. Returns the number of inputs replayed.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <cstddef>
#include <cstdint>

namespace galvtest {

inline int ReplayFuzzCorpus(const char* corpus, int (*target)(const uint8_t*, size_t)) {
    const QDir dir(QStringLiteral(GALV_SOURCE_DIR "/fuzz/corpus/") + corpus);
    int n = 0;
    for (const QString& name : dir.entryList(QDir::Files)) {
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name.toStdString();
        const QByteArray data = f.readAll();
        SCOPED_TRACE(name.toStdString());
        target(reinterpret_cast<const uint8_t*>(data.constData()), static_cast<size_t>(data.size()));
        ++n;
    }
    return n;
}

}  // namespace galvtest
