#pragma once
// A modal dialog is shown by a command that waits in the dialog's own event loop until it ends; the
// test answers it from there, as a user does once it is up.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <string>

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

// A modal window the test did not expect: the test fails, naming it, and the window is ended (a
// message box without an escape button ignores a close), so that the command which showed it returns.
inline void CloseUnexpectedModal(QWidget* m) {
    std::string what = m->metaObject()->className();
    if (!m->windowTitle().isEmpty()) what += " \"" + m->windowTitle().toStdString() + "\"";
    if (auto* box = qobject_cast<QMessageBox*>(m)) what += ": " + box->text().toStdString();
    ADD_FAILURE() << "an unexpected modal window came up: " << what;
    if (auto* d = qobject_cast<QDialog*>(m)) d->done(QDialog::Rejected);
    else m->close();
}

}  // namespace galvtest
