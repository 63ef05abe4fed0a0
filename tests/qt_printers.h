#pragma once
// How failure messages show Qt strings: their text in quotes. Every test file of a program must see
// the same printers (gtest's templates would differ from file to file otherwise), so this header is
// part of each test program's precompiled header.
#include <QString>
#include <ostream>

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
