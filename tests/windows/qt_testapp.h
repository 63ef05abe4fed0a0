#pragma once
// One application object per test program, made on first use, on the offscreen platform unless the
// environment chose another. It is the program's own application class, so exceptions thrown in
// event handlers are caught as in the program.
#include <QApplication>
#include <QByteArray>
#include <QDeadlineTimer>
#include <QFile>
#include <QString>
#include <QWidget>
#include <functional>

#include "toolkit/application.h"

namespace galvtest {

inline QApplication& App() {
    if (auto* a = qobject_cast<QApplication*>(QCoreApplication::instance())) return *a;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "galv_tests";
    static char* argv[] = {name, nullptr};
    static galv::TGalvApplication* app = new galv::TGalvApplication(argc, argv);
    return *app;
}

// Runs the event loop until the condition holds or the time is up; returns the condition.
inline bool WaitFor(const std::function<bool()>& condition, int ms = 3000) {
    QDeadlineTimer deadline(ms);
    while (!condition()) {
        if (deadline.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

// Lets the queued work of the current events run.
inline void Drain() {
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
}

inline void WriteFile(const QString& fileName, const QByteArray& bytes) {
    QFile f(fileName);
    if (f.open(QIODevice::WriteOnly)) f.write(bytes);
}

// With GALV_SCREENSHOT_DIR set, a picture of the widget goes there, to be looked at by a person.
inline void Screenshot(QWidget& w, const QString& name) {
    const QString dir = qEnvironmentVariable("GALV_SCREENSHOT_DIR");
    if (!dir.isEmpty()) w.grab().save(dir + QLatin1Char('/') + name);
}

inline QByteArray ReadFile(const QString& fileName) {
    QFile f(fileName);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace galvtest
