#include "storage/gui/windowplace.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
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

}  // namespace

void CentreOn(QWidget* window, const QWidget* owner) {
    if (!window) return;
    const QWidget* ownerWindow = owner ? owner->window() : nullptr;
    QScreen* screen = ownerWindow ? ownerWindow->screen() : QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->availableGeometry() : QRect();
    const QRect around = ownerWindow && ownerWindow->isVisible() ? ownerWindow->frameGeometry() : area;
    if (!around.isValid()) return;
    QPoint topLeft = around.center() - QPoint(window->width() / 2, window->height() / 2);
    if (area.isValid()) {
        topLeft.setX(std::max(area.left(), std::min(topLeft.x(), area.right() + 1 - window->width())));
        topLeft.setY(std::max(area.top(), std::min(topLeft.y(), area.bottom() + 1 - window->height())));
    }
    window->move(topLeft);
}

void CentreOnOwnerWhenFirstShown(QWidget* window) {
    if (window) window->installEventFilter(new TFirstShowCentring(window));
}

}  // namespace galv
