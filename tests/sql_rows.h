#pragma once
// The rows of a statement as "a|b|c" lines, for comparing database contents in tests.
#include <QStringList>
#include <string>

#include "storage/db/sqlitedb.h"

namespace galvtest {

inline QStringList SqlRows(galv::TDISQLite3Database& db, const std::string& sql) {
    QStringList rows;
    db.Execute(sql, [&](const std::vector<std::string>& r) {
        QStringList cells;
        for (const std::string& c : r) cells << QString::fromStdString(c);
        rows << cells.join('|');
    });
    return rows;
}

}  // namespace galvtest
