// Linked into the test programs of the window folders.
//
// QTest (Qt 6.4) releases a modifier key with the modifier still set, so after a key click with Ctrl
// the application takes Ctrl as held, and item views then toggle where they would select. Each test
// starts with no key held, whatever a test before it in the same process pressed.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QWidget>

namespace {

class TReleaseKeysListener : public testing::EmptyTestEventListener {
    void OnTestStart(const testing::TestInfo&) override {
        if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return;
        if (QGuiApplication::keyboardModifiers() == Qt::NoModifier) return;
        QWidget target;
        QTest::keyRelease(&target, Qt::Key_Control);
    }
};

const bool kListening = [] {
    testing::UnitTest::GetInstance()->listeners().Append(new TReleaseKeysListener);
    return true;
}();

}  // namespace
