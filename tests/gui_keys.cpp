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

// The top-level widget of a window of the window system, described.
QString DescribeWindow(const QWindow* window) {
    if (!window) return QStringLiteral("none");
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->windowHandle() == window) return Describe(w);
    return QString::fromLatin1(window->metaObject()->className()) + QLatin1Char(' ') + window->objectName();
}

// The window that takes the keys now: an open popup (a menu, a combo box's list), or the application's
// active window, shown, while the window system's focus is on it; null when the keyboard is in none.
// Offscreen, a popup that closes leaves the window system's focus on no window, where a window manager
// leaves it on the window under the popup; the application's active window stays that window.
QWidget* KeyboardWindow() {
    if (QWidget* popup = QApplication::activePopupWidget()) return popup;
    QWidget* active = QApplication::activeWindow();
    const QWindow* focus = QGuiApplication::focusWindow();
    if (!active || !active->isVisible() || (focus && focus != active->windowHandle())) return nullptr;
    return active;
}

// True when a key pressed now reaches `to`; records a failure naming both otherwise. The keyboard must
// be in the window of `to` already: a test makes it active as the user does (a click into it, or the
// window manager's activation of a window the program has just shown), the helper never does.
bool Reaches(QWidget* to) {
    if (!to) {
        ADD_FAILURE() << "no widget named for the key to reach (the keys go to " << Describe(KeyTarget()).toStdString() << ")";
        return false;
    }
    QWidget* keyboard = KeyboardWindow();
    QWidget* expected = to->window();
    if (keyboard != expected) {
        QString active = Describe(keyboard);
        if (QWidget* app = QApplication::activeWindow(); !keyboard && app)
            active = Describe(app) + (app->isVisible() ? QStringLiteral(" for the application only") : QStringLiteral(", hidden"));
        ADD_FAILURE() << "the keyboard is not in the window of " << Describe(to).toStdString() << ": the active window is "
                      << active.toStdString() << ", not " << Describe(expected).toStdString()
                      << " (the window system's focus: " << DescribeWindow(QGuiApplication::focusWindow()).toStdString()
                      << "; " << Describe(expected).toStdString() << " is " << (expected->isVisible() ? "shown" : "hidden")
                      << ")";
        return false;
    }
    QWidget* target = KeyTarget();
    if (target == to) return true;
    ADD_FAILURE() << "a key would reach " << Describe(target).toStdString() << ", not " << Describe(to).toStdString();
    return false;
}

// Makes w's window the active one, as a window manager does; false when it does not become active.
bool Activate(QWidget* w) {
    QWidget* window = w ? w->window() : nullptr;
    if (!window || !window->isVisible()) return false;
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

// The window active and its layouts done, so a control stands where it is drawn.
void ReadyToClick(QWidget* w) {
    Activate(w);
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
    if (Activate(w)) return true;
    ADD_FAILURE() << "the window of " << Describe(w).toStdString() << " does not become active (the active window: "
                  << Describe(QApplication::activeWindow()).toStdString() << ", the window system's focus: "
                  << DescribeWindow(QGuiApplication::focusWindow()).toStdString() << ", shown " << (w && w->window()->isVisible())
                  << ", modal " << Describe(QApplication::activeModalWidget()).toStdString() << ", popup "
                  << Describe(QApplication::activePopupWidget()).toStdString() << ")";
    return false;
}

void ClickAt(QWidget* w, QPoint at, Qt::KeyboardModifiers modifiers, Qt::MouseButton button) {
    ActivateWindowOf(w);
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
    // A click on a list-only combo box opens its list; Esc, pressed once the list is on the screen,
    // closes it again and leaves the box focused. (Offscreen, the activation that showing the list
    // brings would otherwise arrive after the list closed and make the hidden list the active window.)
    if (QWidget* list = QApplication::activePopupWidget();
        list && qobject_cast<QComboBox*>(w) && !static_cast<QComboBox*>(w)->isEditable()) {
        if (!QTest::qWaitForWindowExposed(list)) ADD_FAILURE() << "the list of " << Describe(w).toStdString() << " does not show";
        QTest::keyClick(static_cast<QWidget*>(nullptr), Qt::Key_Escape);
    }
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
    if (!ActivateWindowOf(window)) return;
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
