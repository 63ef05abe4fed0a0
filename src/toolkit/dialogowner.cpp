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
}  // namespace

QWidget* DialogOwner(QWidget* requested) {
    if (QWidget* modal = shownWindow(QApplication::activeModalWidget())) return modal;
    if (QWidget* input = shownWindow(g_input)) return input;
    if (QWidget* own = shownWindow(requested)) return own;
    if (QWidget* active = QApplication::activeWindow()) return active;
    return ownWindow(requested);
}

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
