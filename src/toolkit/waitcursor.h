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

// A question or dialog in the middle of long work waits for the user under the normal cursor; the
// work's hourglass comes back when the scope ends. Where no work is going on, no cursor is forced.
class TQuestionCursor {
public:
    TQuestionCursor() : active_(QGuiApplication::overrideCursor() != nullptr) {
        if (active_) QGuiApplication::setOverrideCursor(QCursor(Qt::ArrowCursor));
    }
    ~TQuestionCursor() {
        if (active_) QGuiApplication::restoreOverrideCursor();
    }
    TQuestionCursor(const TQuestionCursor&) = delete;
    TQuestionCursor& operator=(const TQuestionCursor&) = delete;

private:
    bool active_;
};

}  // namespace galv
