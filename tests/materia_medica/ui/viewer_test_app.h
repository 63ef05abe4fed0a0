#pragma once
// The application object of the viewer tests and the character format at a place of the viewer.
#include <QApplication>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>

namespace viewer_test {

inline QApplication& App() {
    if (auto* a = qobject_cast<QApplication*>(QCoreApplication::instance())) return *a;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "galv_tests";
    static char* argv[] = {name, nullptr};
    return *new QApplication(argc, argv);
}

// The character format at (line, column) of the viewer.
inline QTextCharFormat FormatAt(QTextEdit& e, int line, int col) {
    QTextCursor c(e.document()->findBlockByNumber(line));
    c.setPosition(c.position() + col + 1);
    return c.charFormat();
}

}  // namespace viewer_test
