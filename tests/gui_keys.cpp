// Linked into the test programs of the window folders.
#include "gui_keys.h"

#include "galvtool/gui_input.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QGuiApplication>
#include <QPointer>
#include <QTest>
#include <QWidget>
#include <QWindow>

namespace galvtest {

namespace {

QString Describe(const QWidget* w) {
    if (!w) return QStringLiteral("nothing");
    QString name = QString::fromLatin1(w->metaObject()->className());
    if (!w->objectName().isEmpty()) name += QLatin1Char(' ') + w->objectName();
    if (const QWidget* p = w->parentWidget(); p && !w->isWindow())
        name += QStringLiteral(" in ") + QString::fromLatin1(p->metaObject()->className()) +
                (p->objectName().isEmpty() ? QString() : QLatin1Char(' ') + p->objectName());
    return name;
}

// The widget that takes the focus when w is clicked: its focus proxy, as far as it leads.
QWidget* Focused(QWidget* w) {
    while (w && w->focusProxy()) w = w->focusProxy();
    return w;
}

// True when a key pressed now reaches `to`; records a failure naming both otherwise. The window of `to`
// is made active first, as the user's work in it has made it (an editor a command opened, a window
// just shown); that leaves the focus inside it where it is.
bool Reaches(QWidget* to) {
    if (to) ActivateWindowOf(to);
    if (!QGuiApplication::focusWindow()) {
        ADD_FAILURE() << "no window has the keyboard focus; a key for " << Describe(to).toStdString() << " goes nowhere";
        return false;
    }
    QWidget* target = KeyTarget();
    if (target == to) return true;
    ADD_FAILURE() << "a key would reach " << Describe(target).toStdString() << ", not " << Describe(to).toStdString();
    return false;
}

// The window active and its layouts done, so a control stands where it is drawn.
void ReadyToClick(QWidget* w) {
    ActivateWindowOf(w);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
}

// A control that takes the focus on a click has it afterwards.
void ExpectFocusAfterClick(QWidget* w) {
    QWidget* want = Focused(w);
    if (!(want->focusPolicy() & Qt::ClickFocus) || QApplication::focusWidget() == want) return;
    ADD_FAILURE() << "a click into " << Describe(w).toStdString() << " left the focus on "
                  << Describe(QApplication::focusWidget()).toStdString();
}

void LetModifiersGo(Qt::KeyboardModifiers modifiers) {
    if (modifiers != Qt::NoModifier) ReleaseModifiers();
}

}  // namespace

bool ActivateWindowOf(QWidget* w) {
    QWidget* window = w ? w->window() : nullptr;
    if (!window) return false;
    // A popup menu or a combo box's list takes the keys without being the active window.
    if (QApplication::activePopupWidget() && QApplication::activePopupWidget()->isAncestorOf(w)) return true;
    if (window == QApplication::activePopupWidget()) return true;
    // Active for the application and for the window system alike (a tool window of its own may be the
    // active one while this one counts as active too).
    auto active = [window] {
        return QApplication::activeWindow() == window && window->windowHandle() &&
               QGuiApplication::focusWindow() == window->windowHandle();
    };
    if (active()) return true;
    window->raise();
    window->activateWindow();
    if (QTest::qWaitFor(active, 1000)) return true;
    // Offscreen, a window hidden while active keeps the window system's focus when it shows again, so
    // no activation reaches the application; a window manager would activate it.
    if (window->windowHandle() && QGuiApplication::focusWindow() == window->windowHandle()) QApplication::setActiveWindow(window);
    return QTest::qWaitFor(active);
}

void ClickAt(QWidget* w, QPoint at, Qt::KeyboardModifiers modifiers, Qt::MouseButton button) {
    if (!ActivateWindowOf(w))
        ADD_FAILURE() << "the window of " << Describe(w).toStdString() << " is not active (the active one: "
                      << Describe(QApplication::activeWindow()).toStdString() << ", the focus window: "
                      << (QGuiApplication::focusWindow() ? QGuiApplication::focusWindow()->objectName().toStdString() : "none")
                      << ", shown " << w->window()->isVisible() << ", modal " << Describe(QApplication::activeModalWidget()).toStdString()
                      << ", popup " << Describe(QApplication::activePopupWidget()).toStdString() << ")";
    QTest::mouseClick(w, button, modifiers, at);
}

void ClickItem(QAbstractItemView* view, const QModelIndex& index, Qt::KeyboardModifiers modifiers, Qt::MouseButton button) {
    ReadyToClick(view);
    view->scrollTo(index);
    // The part of the item the view shows (a wide item in a narrow view is cut at its edge).
    const QRect r = view->visualRect(index).intersected(view->viewport()->rect());
    if (r.isEmpty()) {
        ADD_FAILURE() << "no item to click in " << Describe(view).toStdString();
        return;
    }
    ClickAt(view->viewport(), r.center(), modifiers, button);
    ExpectFocusAfterClick(view);
}

void ClickInto(QWidget* w) {
    if (!w) {
        ADD_FAILURE() << "no control to click into";
        return;
    }
    ReadyToClick(w);
    QPoint point;
    QWidget* at = galvtool::ClickSpot(w, point);
    ClickAt(at, point);
    // A click on a list-only combo box opens its list; Esc closes it again and leaves the box focused.
    if (qobject_cast<QComboBox*>(w) && !static_cast<QComboBox*>(w)->isEditable() && QApplication::activePopupWidget())
        QTest::keyClick(static_cast<QWidget*>(nullptr), Qt::Key_Escape);
    ExpectFocusAfterClick(w);
}

QWidget* ClickAndSelectAll(QWidget* field) {
    ClickInto(field);
    KeyClick(field, Qt::Key_A, Qt::ControlModifier);
    return field;
}

QWidget* KeyTarget() {
    if (QWidget* grabber = QWidget::keyboardGrabber()) return grabber;
    if (QWidget* popup = QApplication::activePopupWidget()) return popup->focusWidget() ? popup->focusWidget() : popup;
    return QApplication::focusWidget();
}

void KeyPress(QWidget* to, Qt::Key key, Qt::KeyboardModifiers modifiers) {
    if (Reaches(to)) QTest::keyPress(static_cast<QWidget*>(nullptr), key, modifiers);
}

void KeyRelease(QWidget* to, Qt::Key key, Qt::KeyboardModifiers modifiers) {
    if (Reaches(to)) QTest::keyRelease(static_cast<QWidget*>(nullptr), key, modifiers);
    LetModifiersGo(modifiers);
}

void KeyClick(QWidget* to, Qt::Key key, Qt::KeyboardModifiers modifiers) {
    if (Reaches(to)) QTest::keyClick(static_cast<QWidget*>(nullptr), key, modifiers);
    LetModifiersGo(modifiers);
}

void TypeKeys(QWidget* to, const QString& text) {
    for (const QChar c : text) {
        if (!Reaches(to)) return;
        galvtool::TypeKeys(QString(c));
    }
}

void TypeText(QWidget* to, const QString& text) {
    if (Reaches(to)) QTest::sendKeyEvent(QTest::Click, static_cast<QWidget*>(nullptr), Qt::Key_unknown, text, Qt::NoModifier);
}

void Shortcut(QWidget* window, Qt::Key key, Qt::KeyboardModifiers modifiers) {
    if (!ActivateWindowOf(window)) {
        ADD_FAILURE() << "the window of " << Describe(window).toStdString() << " is not active";
        return;
    }
    QWidget* target = KeyTarget();
    if (!target || target->window() != window->window()) {
        ADD_FAILURE() << "the keys go to " << Describe(target).toStdString() << ", outside " << Describe(window).toStdString();
        return;
    }
    QTest::keyClick(static_cast<QWidget*>(nullptr), key, modifiers);
    LetModifiersGo(modifiers);
}

void ReleaseModifiers() { galvtool::ReleaseModifiers(); }

}  // namespace galvtest

namespace {

// Each test starts with no key held, whatever a test before it in the same process pressed.
class TReleaseKeysListener : public testing::EmptyTestEventListener {
    void OnTestStart(const testing::TestInfo&) override {
        if (qobject_cast<QApplication*>(QCoreApplication::instance())) galvtest::ReleaseModifiers();
    }
};

const bool kListening = [] {
    testing::UnitTest::GetInstance()->listeners().Append(new TReleaseKeysListener);
    return true;
}();

}  // namespace
