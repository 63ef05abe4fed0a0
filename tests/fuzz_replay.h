#pragma once
// Replays a fuzz target's seed corpus (fuzz/corpus/<name>/) through the target with the ordinary build.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <cstddef>
#include <cstdint>

namespace galvtest {

// With damaged set, each file also goes through cut in half and with every 97th byte flipped.
inline int ReplayCorpus(const char* corpus, int (*target)(const uint8_t*, size_t), bool damaged = false) {
    const QDir dir(QStringLiteral(GALV_SOURCE_DIR "/fuzz/corpus/") + corpus);
    int n = 0;
    for (const QString& name : dir.entryList(QDir::Files)) {
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name.toStdString();
        QByteArray data = f.readAll();
        SCOPED_TRACE(name.toStdString());
        target(reinterpret_cast<const uint8_t*>(data.constData()), static_cast<size_t>(data.size()));
        if (damaged) {
            target(reinterpret_cast<const uint8_t*>(data.constData()), static_cast<size_t>(data.size() / 2));
            for (qsizetype i = 0; i < data.size(); i += 97) data[i] = static_cast<char>(data[i] ^ 0x5A);
            target(reinterpret_cast<const uint8_t*>(data.constData()), static_cast<size_t>(data.size()));
        }
        ++n;
    }
    return n;
}

}  // namespace galvtest
