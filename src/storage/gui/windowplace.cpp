#include "storage/gui/windowplace.h"

#include <QDeadlineTimer>
#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <algorithm>

namespace galv {

namespace {

// Watches the window's first Show event, which comes before the window is put on the screen.
class TFirstShowCentring : public QObject {
public:
    explicit TFirstShowCentring(QWidget* window) : QObject(window), FWindow(window) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == FWindow && event->type() == QEvent::Show) {
            FWindow->removeEventFilter(this);
            CentreOn(FWindow, FWindow->parentWidget());
            deleteLater();
        }
        return false;
    }

private:
    QWidget* FWindow;
};

// Watches a window that a move reached before its frame was known (made, not yet on the screen): the
// platform took the frame's place for the client's. Once the window is exposed and the window manager
// has told the frame's margins, the client is put where the frame stands at topLeft. The margins may
// come after the first expose (the window manager may still be busy with a dialog that just closed and
// the focus), so until they do it looks again, for a while. The window's own margins are read, not the
// widget's copy of them: the widget takes them only when the window moves or is resized, and a frame
// told after that leaves the copy stale (frameGeometry() then says the frame stands where the client does).
class TFramePlacer : public QObject {
public:
    TFramePlacer(QWidget* window, const QPoint& topLeft)
        : QObject(window->windowHandle()), FWindow(window), FTopLeft(topLeft) {
        FPoll.setInterval(kPollMs);
        connect(&FPoll, &QTimer::timeout, this, [this] {
            if (Place() || FDeadline.hasExpired()) Finish();
        });
    }
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Expose || !static_cast<QWindow*>(watched)->isExposed() || FPoll.isActive())
            return false;
        if (Place()) {
            Finish();
        } else {
            FDeadline.setRemainingTime(kWaitMs);
            FPoll.start();
        }
        return false;
    }
    void Finish() {
        FPoll.stop();
        if (QWindow* handle = FWindow->windowHandle()) handle->removeEventFilter(this);
        deleteLater();
    }

private:
    static constexpr int kPollMs = 20;
    // A window manager that draws no frame at all never tells margins.
    static constexpr int kWaitMs = 3000;

    // True when nothing is left to do: the frame stands at topLeft, was put there, or the window is
    // not at a place of its own (maximised, full screen or minimised by now).
    bool Place() {
        QWindow* handle = FWindow->windowHandle();
        if (!handle || (FWindow->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized)))
            return true;
        const QMargins margins = handle->frameMargins();
        if (margins.isNull()) return false;
        if (handle->framePosition() != FTopLeft)
            FWindow->setGeometry(QRect(FTopLeft + QPoint(margins.left(), margins.top()), FWindow->size()));
        return true;
    }

    QWidget* FWindow;
    QPoint FTopLeft;
    QTimer FPoll;
    QDeadlineTimer FDeadline;
};

// The top-left nearest to topLeft at which a window of the given size lies inside area; a window
// taller or wider than the area keeps its top or left edge on the area's.
QPoint insideArea(QPoint topLeft, const QSize& size, const QRect& area) {
    topLeft.setX(std::max(area.left(), std::min(topLeft.x(), area.right() + 1 - size.width())));
    topLeft.setY(std::max(area.top(), std::min(topLeft.y(), area.bottom() + 1 - size.height())));
    return topLeft;
}

}  // namespace

void MoveFrameTo(QWidget* window, const QPoint& topLeft) {
    if (!window) return;
    QWindow* handle = window->windowHandle();
    // Only the latest place counts.
    if (handle)
        for (QObject* child : handle->children())
            if (auto* earlier = dynamic_cast<TFramePlacer*>(child)) earlier->Finish();
    window->move(topLeft);
    if (!handle || handle->isExposed()) return;
    handle->installEventFilter(new TFramePlacer(window, topLeft));
}

QRect NormalFrameGeometry(const QWidget* window) {
    if (!(window->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen))) return QRect(window->pos(), window->size());
    // The place it comes back to is known as the client's; the frame stands off it by its margins.
    const QRect normal = window->normalGeometry();
    return QRect(normal.topLeft() - (window->geometry().topLeft() - window->frameGeometry().topLeft()), normal.size());
}

void CentreOn(QWidget* window, const QWidget* owner) {
    if (!window) return;
    const QWidget* ownerWindow = owner ? owner->window() : nullptr;
    QScreen* screen = ownerWindow ? ownerWindow->screen() : QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->availableGeometry() : QRect();
    const QRect around = ownerWindow && ownerWindow->isVisible() ? ownerWindow->frameGeometry() : area;
    if (!around.isValid()) return;
    const QPoint topLeft = around.center() - QPoint(window->width() / 2, window->height() / 2);
    window->move(area.isValid() ? insideArea(topLeft, window->size(), area) : topLeft);
}

void KeepOnScreen(QWidget* window) {
    if (!window || !window->isVisible() || (window->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)))
        return;
    QScreen* screen = window->screen();
    const QRect area = screen ? screen->availableGeometry() : QRect();
    if (!area.isValid()) return;
    // The frame's margins stay what they were; the size may have changed just now.
    const QRect frame = window->frameGeometry(), client = window->geometry();
    const QSize outer = window->size() + QSize(frame.width() - client.width(), frame.height() - client.height());
    const QPoint topLeft = insideArea(frame.topLeft(), outer, area);
    if (topLeft != frame.topLeft()) window->move(topLeft);
}

void CentreOnOwnerWhenFirstShown(QWidget* window) {
    if (window) window->installEventFilter(new TFirstShowCentring(window));
}

void BringForward(QWidget* window) {
    if (!window) return;
    // show() alone leaves a minimised window on the taskbar; showNormal() would drop a maximised state.
    if (window->windowState() & Qt::WindowMinimized) window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    window->show();
    window->raise();
    window->activateWindow();
}

}  // namespace galv
