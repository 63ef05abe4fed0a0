#pragma once
// Shows the hourglass for the life of a scope; the cursor comes back also when the work throws.
#include <QApplication>
#include <QCursor>

namespace galv {

class TWaitCursor {
public:
    TWaitCursor() {
        if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
            QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
            active_ = true;
        }
    }
    ~TWaitCursor() {
        if (active_) QGuiApplication::restoreOverrideCursor();
    }
    TWaitCursor(const TWaitCursor&) = delete;
    TWaitCursor& operator=(const TWaitCursor&) = delete;

private:
    bool active_ = false;
};

}  // namespace galv
