#pragma once
// Small helpers shared by the index tests: byte files and a repertory database in a temp folder.
#include <QFile>
#include <QString>
#include <cstdint>
#include <string>
#include <vector>

#include "storage/base/codepage.h"
#include "storage/db/sqlitedb.h"

namespace galv::indextest {

inline std::string readBytes(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return "<missing>";
    QByteArray b = f.readAll();
    return std::string(b.constData(), static_cast<size_t>(b.size()));
}

inline void writeBytes(const QString& path, const std::string& bytes) {
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) f.write(bytes.data(), static_cast<qint64>(bytes.size()));
}

inline std::string le32(std::initializer_list<int32_t> values) {
    std::string s;
    for (int32_t v : values)
        for (int i = 0; i < 4; ++i) s.push_back(static_cast<char>((static_cast<uint32_t>(v) >> (8 * i)) & 0xFF));
    return s;
}

// Code page 1250 text from a UTF-8 literal.
inline std::string cp(const char* utf8) { return cp1250::fromUtf8(utf8); }

inline std::string sqlText(const std::string& cp1250Text) {
    std::string q;
    for (char c : cp1250Text) {
        q.push_back(c);
        if (c == '\'') q.push_back('\'');
    }
    return "'" + cp1250::toUtf8(q) + "'";
}

}  // namespace galv::indextest
