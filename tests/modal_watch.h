#pragma once
// A modal dialog is shown by a command that waits in the dialog's own event loop until it ends; the
// test answers it from there, as a user does once it is up.
#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <functional>

namespace galvtest {

// While alive, each modal dialog that shows is handed to close() once.
class TModalWatch {
public:
    explicit TModalWatch(std::function<void(QWidget*)> close) : close_(std::move(close)) {
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            QWidget* m = QApplication::activeModalWidget();
            if (!m || !m->isVisible() || m == last_) return;
            last_ = m;
            close_(m);
        });
        timer_.start(10);
    }

private:
    QTimer timer_;
    std::function<void(QWidget*)> close_;
    QPointer<QWidget> last_;
};

}  // namespace galvtest
