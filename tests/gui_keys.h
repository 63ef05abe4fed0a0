#pragma once
// Typing in the window tests, as a keyboard delivers it.
#include <QString>
#include <QTest>
#include <QWidget>

namespace galvtest {

// Types text into a widget key by key; a letter the test keyboard has no key for (á, č...) comes as a
// key event that carries it as text.
inline void TypeKeys(QWidget* w, const QString& text) {
    for (const QChar c : text) {
        if (c.unicode() < 128) QTest::keyClick(w, c.toLatin1());
        else QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

}  // namespace galvtest
