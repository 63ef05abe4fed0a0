#pragma once
// The fuzz input as a database file of its own (no journal or log left from the run before), in a
// folder that lives as long as the process.
#include <QFile>
#include <QTemporaryDir>
#include <cstdint>

namespace galvfuzz {

inline const QTemporaryDir& WorkFolder() {
    static QTemporaryDir dir;
    return dir;
}

// A database file with the engine's files beside it (journal, write-ahead log and its index), so
// that nothing of one input is read with the next.
inline void RemoveDatabaseFiles(const QString& file) {
    for (const char* suffix : {"", "-journal", "-wal", "-shm"}) QFile::remove(file + QLatin1String(suffix));
}

// Returns the file name, empty when it could not be written.
inline QString InputDatabaseFile(const char* name, const uint8_t* data, size_t size) {
    const QString file = WorkFolder().path() + QLatin1Char('/') + QLatin1String(name);
    RemoveDatabaseFiles(file);
    QFile f(file);
    if (!f.open(QIODevice::WriteOnly)) return {};
    f.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
    return file;
}

}  // namespace galvfuzz
