#include "galvtool/gui_input.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QGuiApplication>
#include <QKeySequence>
#include <QLineEdit>
#include <QMetaEnum>
#include <QTest>
#include <QWidget>

namespace galvtool {

bool ShowActive(QWidget* window) {
    window->show();
    window->activateWindow();
    return QTest::qWaitForWindowActive(window);
}

void ClickInto(QWidget* control) {
    QWidget* at = control;
    QPoint point = control->rect().center();
    if (auto* box = qobject_cast<QComboBox*>(control); box && box->lineEdit()) {
        at = box->lineEdit();
        point = QPoint(at->width() - 3, at->height() / 2);
    } else if (qobject_cast<QLineEdit*>(control)) {
        point = QPoint(control->width() - 3, control->height() / 2);
    } else if (auto* view = qobject_cast<QAbstractItemView*>(control)) {
        at = view->viewport();
        const QModelIndex current = view->currentIndex();
        point = current.isValid() ? view->visualRect(current).center() : QPoint(at->width() - 3, at->height() - 3);
    }
    QTest::mouseClick(at, Qt::LeftButton, Qt::NoModifier, point);
}

bool PressKey(const QString& name) {
    bool ok = false;
    const int code = QMetaEnum::fromType<Qt::Key>().keyToValue(("Key_" + name.toStdString()).c_str(), &ok);
    QKeyCombination key(Qt::NoModifier, static_cast<Qt::Key>(code));
    if (!ok) {
        const QKeySequence sequence = QKeySequence::fromString(name, QKeySequence::PortableText);
        if (sequence.count() != 1 || sequence[0].key() == Qt::Key_unknown) return false;
        key = sequence[0];
    }
    if (!QGuiApplication::focusWindow()) return false;
    // With a null widget the key goes through the window system to whatever has the focus.
    QTest::keyClick(static_cast<QWidget*>(nullptr), key.key(), key.keyboardModifiers());
    // QTest lets a modifier key go with the modifier still set; the application is told it is up.
    if (key.keyboardModifiers() != Qt::NoModifier) {
        QWidget nobody;
        QTest::keyRelease(&nobody, Qt::Key_Control);
    }
    return true;
}

bool TypeKeys(const QString& text) {
    if (!QGuiApplication::focusWindow()) return false;
    for (const QChar c : text) {
        if (c.unicode() < 128) QTest::keyClick(static_cast<QWidget*>(nullptr), c.toLatin1());
        else QTest::sendKeyEvent(QTest::Click, static_cast<QWidget*>(nullptr), Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
    return true;
}

}  // namespace galvtool
