#pragma once
// Keys as the keyboard delivers them: to the window that has the focus and there to its focus widget,
// never to a widget a test picks. The window is made active first, as the user's click on it does.
#include <QApplication>
#include <QString>
#include <QTest>
#include <QWidget>

namespace galvtest {

// Makes the window active and waits until it is: the keys that follow go to its focus widget.
inline bool ActivateForKeys(QWidget* window) {
    window->activateWindow();
    return QTest::qWaitForWindowActive(window);
}

// One key, with modifiers, to the focus widget.
inline void KeyToFocus(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(static_cast<QWidget*>(nullptr), key, modifiers);
}

// Text typed key by key to the focus widget; a letter the test keyboard has no key for (á, č...) comes
// as a key event that carries it as text.
inline void TypeToFocus(const QString& text) {
    for (const QChar c : text) {
        if (c.unicode() < 128)
            QTest::keyClick(static_cast<QWidget*>(nullptr), c.toLatin1());
        else
            QTest::sendKeyEvent(QTest::Click, static_cast<QWidget*>(nullptr), Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

// A click into an edit (it takes the focus, as a mouse click gives it), then its text replaced by typing.
inline void ClickAndTypeOver(QWidget* edit, const QString& text) {
    QTest::mouseClick(edit, Qt::LeftButton, Qt::NoModifier, QPoint(4, edit->height() / 2));
    KeyToFocus(Qt::Key_A, Qt::ControlModifier);
    KeyToFocus(Qt::Key_Delete);
    TypeToFocus(text);
}

}  // namespace galvtest
