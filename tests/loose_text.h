#pragma once
// Rubric texts compared as a reader would: lower case, blanks ignored (the word index writes
// "Lenden-und" where the book and its tree have "Lenden- und").
#include <QString>

namespace galvtest {

inline QString Loose(const QString& text) {
    QString out;
    for (QChar c : text)
        if (!c.isSpace()) out += c.toLower();
    return out;
}

}  // namespace galvtest
