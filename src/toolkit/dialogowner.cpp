#include "toolkit/dialogowner.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QWidget>

namespace galv {

namespace {
QPointer<QWidget> g_input;

bool isInput(QEvent::Type t) {
    switch (t) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::Shortcut:
        case QEvent::ContextMenu:
            return true;
        default:
            return false;
    }
}

// The window a widget belongs to; a popup (a menu) belongs to the window that opened it.
QWidget* ownWindow(QWidget* w) {
    QWidget* win = w ? w->window() : nullptr;
    while (win && (win->windowType() == Qt::Popup || win->windowType() == Qt::ToolTip) && win->parentWidget())
        win = win->parentWidget()->window();
    return win;
}

// The window itself when it is shown, else the nearest shown window that keeps it (a dialog that has
// just closed hands on to its owner).
QWidget* shownWindow(QWidget* w) {
    for (QWidget* win = ownWindow(w); win; win = win->parentWidget() ? ownWindow(win->parentWidget()) : nullptr)
        if (win->isVisible()) return win;
    return nullptr;
}

bool staysOnTop(const QWidget* w) { return w->windowFlags().testFlag(Qt::WindowStaysOnTopHint); }

// A shown window that can own a dialog: no popup, tooltip or splash screen.
bool canOwnDialogs(const QWidget* top) {
    const Qt::WindowType type = top->windowType();
    return top->isVisible() && type != Qt::Popup && type != Qt::ToolTip && type != Qt::SplashScreen;
}

bool owns(const QWidget* owner, const QWidget* w) {
    for (const QWidget* p = w->parentWidget(); p; p = p->parentWidget())
        if (p == owner) return true;
    return false;
}

// A window of w's that stays on top (the patient window, the browser, a tool window) and lies over w
// hides a dialog opened over w, which then blocks the program unseen. The dialog belongs to that window
// instead and opens in front of it: the active one when the user is there, else the first found.
QWidget* inFront(QWidget* w) {
    if (!w || staysOnTop(w)) return w;
    QWidget* found = nullptr;
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (top == w || !canOwnDialogs(top) || top->isMinimized() || !staysOnTop(top) || !owns(w, top)) continue;
        if (!top->frameGeometry().intersects(w->frameGeometry())) continue;
        if (top == QApplication::activeWindow()) return top;
        if (!found) found = top;
    }
    return found ? found : w;
}

QWidget* chosenOwner(QWidget* requested) {
    if (QWidget* modal = shownWindow(QApplication::activeModalWidget())) return modal;
    if (QWidget* input = shownWindow(g_input)) return input;
    if (QWidget* own = shownWindow(requested)) return own;
    if (QWidget* active = QApplication::activeWindow()) return active;
    if (QWidget* own = ownWindow(requested)) return own;
    // No window is active (one was just closed and the window system has not handed the focus on):
    // the program's main window, the one shown window that belongs to no other.
    for (QWidget* top : QApplication::topLevelWidgets())
        if (!top->parentWidget() && canOwnDialogs(top)) return top;
    return nullptr;
}
}  // namespace

QWidget* DialogOwner(QWidget* requested) { return inFront(chosenOwner(requested)); }

TInputWindowScope::TInputWindowScope(QObject* receiver, const QEvent* event) : FPrevious(g_input) {
    if (!event || !isInput(event->type()) || !receiver || !receiver->isWidgetType()) return;
    if (QWidget* win = ownWindow(static_cast<QWidget*>(receiver)); win && win->windowType() != Qt::Popup) {
        g_input = win;
        FSet = true;
    }
}

TInputWindowScope::~TInputWindowScope() {
    if (FSet) g_input = FPrevious;
}

}  // namespace galv
