// The typing helper of the window tests: a key for a widget of a window that does not have the keyboard
// fails the test instead of landing elsewhere, and the helper never activates a window on its own.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QScreen>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>
#include <functional>
#include <memory>

#include "gui_keys.h"
#include "windows/qt_testapp.h"

using namespace galvtest;

namespace {

// A window named `name` with one line edit.
struct TTypedWindow {
    QWidget window;
    QLineEdit* edit = new QLineEdit(&window);
    TTypedWindow(const QString& name, QPoint at) {
        window.setObjectName(name);
        edit->setObjectName(name + QStringLiteral("Edit"));
        (new QVBoxLayout(&window))->addWidget(edit);
        window.setGeometry(QRect(at, QSize(240, 80)));
        window.show();
    }
};

class GuiKeysTest : public testing::Test {
protected:
    void SetUp() override {
        App();
        const QPoint corner = QGuiApplication::primaryScreen()->availableGeometry().topLeft();
        first = std::make_unique<TTypedWindow>(QStringLiteral("first"), corner + QPoint(20, 20));
        second = std::make_unique<TTypedWindow>(QStringLiteral("second"), corner + QPoint(300, 20));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&second->window));
        ClickInto(second->edit);
        ClickInto(first->edit);  // the keyboard is in the first window, on its field
        ASSERT_EQ(QApplication::activeWindow(), &first->window);
        ASSERT_EQ(QApplication::focusWidget(), first->edit);
        ASSERT_EQ(second->window.focusWidget(), second->edit) << "the second window's field holds its focus";
    }
    void TearDown() override { ReleaseModifiers(); }

    std::unique_ptr<TTypedWindow> first;
    std::unique_ptr<TTypedWindow> second;
};

struct TSend {
    const char* what;
    std::function<void(QWidget*)> send;
};

const std::vector<TSend>& Sends() {
    static const std::vector<TSend> sends = {
        {"KeyClick", [](QWidget* to) { KeyClick(to, Qt::Key_X); }},
        {"KeyClick with Ctrl", [](QWidget* to) { KeyClick(to, Qt::Key_A, Qt::ControlModifier); }},
        {"KeyPress", [](QWidget* to) { KeyPress(to, Qt::Key_X); }},
        {"KeyRelease", [](QWidget* to) { KeyRelease(to, Qt::Key_X); }},
        {"TypeKeys", [](QWidget* to) { TypeKeys(to, QString::fromUtf8("abč")); }},
        {"TypeText", [](QWidget* to) { TypeText(to, QString::fromUtf8("ďalej")); }},
    };
    return sends;
}

}  // namespace

// Every key function, for a field whose window is shown and holds the field's focus but is not the
// active one, fails naming the active window and the expected one, sends nothing, and leaves the
// keyboard where it was.
TEST_F(GuiKeysTest, AKeyForAWindowThatIsNotActiveFailsAndGoesNowhere) {
    for (const TSend& s : Sends()) {
        SCOPED_TRACE(s.what);
        EXPECT_NONFATAL_FAILURE(s.send(second->edit),
                                "the keyboard is not in the window of QLineEdit secondEdit in QWidget second: the active "
                                "window is QWidget first, not QWidget second");
        EXPECT_EQ(QApplication::activeWindow(), &first->window) << "the helper activated no window";
        EXPECT_EQ(QApplication::focusWidget(), first->edit);
        EXPECT_EQ(first->edit->text(), QString()) << "nothing was typed anywhere";
        EXPECT_EQ(second->edit->text(), QString());
    }
}

// The same keys reach the field once the user clicks into its window; the other window keeps its text.
TEST_F(GuiKeysTest, AClickIntoTheWindowBringsTheKeyboardThere) {
    ClickInto(second->edit);
    EXPECT_EQ(QApplication::activeWindow(), &second->window);
    TypeKeys(second->edit, QString::fromUtf8("abč"));
    TypeText(second->edit, QString::fromUtf8("ďalej"));
    EXPECT_EQ(second->edit->text(), QString::fromUtf8("abčďalej"));
    EXPECT_EQ(first->edit->text(), QString());
    // A window the window manager activates, as it does one the program has just shown, takes them too.
    ASSERT_TRUE(ActivateWindowOf(first->edit));
    KeyClick(first->edit, Qt::Key_Z);
    EXPECT_EQ(first->edit->text(), QStringLiteral("z"));
}

// Where the keyboard is not, the failure says where it is: in an open popup menu, on another widget of
// the active window, with a window just closed, in no window at all; and a key sent for no named widget
// is refused.
TEST_F(GuiKeysTest, TheFailureNamesWhereTheKeyboardIs) {
    {
        QMenu menu(&first->window);
        menu.setObjectName(QStringLiteral("menu"));
        menu.addAction(QStringLiteral("Položka"));
        menu.popup(first->edit->mapToGlobal(QPoint(0, first->edit->height())));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&menu));
        ASSERT_EQ(QApplication::activePopupWidget(), &menu);
        EXPECT_NONFATAL_FAILURE(KeyClick(first->edit, Qt::Key_X), "the active window is QMenu menu, not QWidget first");
        KeyClick(&menu, Qt::Key_Escape);
        EXPECT_FALSE(menu.isVisible());
    }
    // The closed menu leaves the keyboard in the window under it.
    KeyClick(first->edit, Qt::Key_Y);
    EXPECT_EQ(first->edit->text(), QStringLiteral("y"));

    auto* other = new QLineEdit(&first->window);
    other->setObjectName(QStringLiteral("other"));
    first->window.layout()->addWidget(other);
    EXPECT_NONFATAL_FAILURE(KeyClick(other, Qt::Key_X), "a key would reach QLineEdit firstEdit in QWidget first, not "
                                                         "QLineEdit other in QWidget first");
    EXPECT_NONFATAL_FAILURE(KeyClick(nullptr, Qt::Key_X), "no widget named for the key to reach");

    // The window closed while it had the keyboard: the other window does not have it until it is activated.
    ClickInto(first->edit);
    first->window.hide();
    Drain();
    EXPECT_NONFATAL_FAILURE(KeyClick(second->edit, Qt::Key_X),
                            "the active window is nothing, not QWidget second (the window system's focus: QWidget first;");
    second->window.hide();
    Drain();
    EXPECT_NONFATAL_FAILURE(KeyClick(first->edit, Qt::Key_X), "the active window is nothing, not QWidget first");
    EXPECT_NONFATAL_FAILURE(ActivateWindowOf(first->edit), "the window of QLineEdit firstEdit in QWidget first does not "
                                                           "become active");
    EXPECT_EQ(first->edit->text(), QStringLiteral("y"));
    EXPECT_EQ(second->edit->text(), QString());
}
