#include "galvtool/gui_input.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QGuiApplication>
#include <QKeySequence>
#include <QLineEdit>
#include <QMetaEnum>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextEdit>
#include <QWidget>

namespace galvtool {

bool ShowActive(QWidget* window) {
    window->show();
    window->activateWindow();
    return QTest::qWaitForWindowActive(window);
}

QWidget* ClickSpot(QWidget* control, QPoint& at) {
    QWidget* w = control;
    at = control->rect().center();
    // Near the far end of a field: the caret goes after the text the field shows.
    auto end = [&](QWidget* field) {
        w = field;
        at = QPoint(field->width() - 3, field->height() / 2);
    };
    auto below = [&](QWidget* viewport) {
        w = viewport;
        at = QPoint(viewport->width() - 3, viewport->height() - 3);
    };
    if (auto* box = qobject_cast<QComboBox*>(control); box && box->lineEdit()) {
        end(box->lineEdit());
    } else if (qobject_cast<QLineEdit*>(control)) {
        end(control);
    } else if (auto* view = qobject_cast<QAbstractItemView*>(control)) {
        const QModelIndex current = view->currentIndex();
        if (current.isValid()) view->scrollTo(current);
        // The part of the item the view shows (a wide item in a narrow view is cut at its edge).
        const QRect shown = view->visualRect(current).intersected(view->viewport()->rect());
        if (current.isValid() && !shown.isEmpty()) {
            w = view->viewport();
            at = shown.center();
        } else {
            below(view->viewport());  // past the last column and row
        }
    } else if (auto* text = qobject_cast<QTextEdit*>(control)) {
        below(text->viewport());
    } else if (auto* plain = qobject_cast<QPlainTextEdit*>(control)) {
        below(plain->viewport());
    }
    return w;
}

void ClickInto(QWidget* control) {
    QPoint at;
    QWidget* w = ClickSpot(control, at);
    QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, at);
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
    if (key.keyboardModifiers() != Qt::NoModifier) ReleaseModifiers();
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

void ReleaseModifiers() {
    if (QGuiApplication::keyboardModifiers() == Qt::NoModifier) return;
    // A release with no modifier set, to a widget of its own: the application's state follows it.
    QWidget nobody;
    QTest::keyRelease(&nobody, Qt::Key_Control);
}

}  // namespace galvtool
