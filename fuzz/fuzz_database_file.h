#pragma once
// The fuzz input as a database file of its own (no journal left from the run before), in a folder
// that lives as long as the process.
#include <QFile>
#include <QTemporaryDir>
#include <cstdint>

namespace galvfuzz {

inline const QTemporaryDir& WorkFolder() {
    static QTemporaryDir dir;
    return dir;
}

// Returns the file name, empty when it could not be written.
inline QString InputDatabaseFile(const char* name, const uint8_t* data, size_t size) {
    const QString file = WorkFolder().path() + QLatin1Char('/') + QLatin1String(name);
    QFile::remove(file);
    QFile::remove(file + QStringLiteral("-journal"));
    QFile f(file);
    if (!f.open(QIODevice::WriteOnly)) return {};
    f.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
    return file;
}

}  // namespace galvfuzz
