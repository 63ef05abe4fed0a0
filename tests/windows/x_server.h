#pragma once
// What only a real window system shows: the test runs its windows in a child process on an X server of
// its own (Xvfb, 1366 x 768) with the openbox window manager, asks the X server itself where a frame
// stands and what lies under the pointer, and clicks through it (XTest), as a user's mouse does. Qt's
// own view of a window (frameGeometry(), widgetAt(), QTest's clicks) may differ from the server's, and
// then it is the server's that the user sees.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>
#include <QPoint>
#include <QProcess>
#include <QRect>
#include <QStandardPaths>
#include <QWidget>
#include <QMainWindow>
#include <QMenuBar>
#include <QTest>
#include <QWindow>
#include <QtGui/qguiapplication_platform.h>
#include <algorithm>
#include <cstdlib>
#include <initializer_list>
#include <memory>
#include <vector>
#include <xcb/xcb.h>
#include <xcb/xtest.h>

namespace galvtest {

// A child of this test program that runs one test on an X server of its own with openbox. Several may
// run at once: each server takes a display number of its own (-displayfd), so they never race for one.
class TXChild {
public:
    TXChild() = default;
    TXChild(const TXChild&) = delete;
    TXChild& operator=(const TXChild&) = delete;
    ~TXChild() {
        if (FProcess.state() != QProcess::NotRunning) {
            FProcess.terminate();
            if (!FProcess.waitForFinished(5000)) FProcess.kill();
        }
    }

    // Starts test (suite.name) with the variables of env ("NAME=value") added.
    void Start(const QString& test, const QStringList& env) {
        ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty() ||
                     QStandardPaths::findExecutable(QStringLiteral("openbox")).isEmpty())
            << "Xvfb and openbox are needed: scripts/deps.sh --test installs them";
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        for (const QString& v : env) e.insert(v.section(QLatin1Char('='), 0, 0), v.section(QLatin1Char('='), 1));
        e.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        e.remove(QStringLiteral("DISPLAY"));
        FProcess.setProcessEnvironment(e);
        FProcess.setProcessChannelMode(QProcess::ForwardedChannels);
        // The server and the window manager live as long as the test; a terminated child takes them along.
        static const QString script = QStringLiteral(R"(
d=$(mktemp -d)
Xvfb -displayfd 3 -screen 0 1366x768x24 -nolisten tcp 3>"$d/display" >/dev/null 2>&1 & x=$!
for i in $(seq 200); do [ -s "$d/display" ] && break; kill -0 $x 2>/dev/null || break; sleep 0.05; done
[ -s "$d/display" ] || { echo "Xvfb did not start" >&2; kill $x 2>/dev/null; rm -rf "$d"; exit 97; }
export DISPLAY=:$(head -n 1 "$d/display")
openbox >"$d/openbox.log" 2>&1 & wm=$!
"$0" --gtest_filter="$1" & t=$!
trap 'kill $t 2>/dev/null' TERM
wait $t; status=$?
[ $status -eq 0 ] || { echo "openbox said:"; cat "$d/openbox.log"; } >&2
kill $wm $x 2>/dev/null; wait $wm $x 2>/dev/null; rm -rf "$d"
exit $status)");
        FProcess.start(QStringLiteral("bash"),
                       {QStringLiteral("-c"), script, QCoreApplication::applicationFilePath(), test});
        ASSERT_TRUE(FProcess.waitForStarted());
    }

    // Waits for the child; true when its test ran and passed.
    bool Passed(int ms) {
        if (!FProcess.waitForFinished(ms)) {
            ADD_FAILURE() << "the child under the window manager did not end within " << ms << " ms";
            return false;
        }
        return FProcess.exitStatus() == QProcess::NormalExit && FProcess.exitCode() == 0;
    }

private:
    QProcess FProcess;
};

// The X server this program's windows are on (null off X).
inline xcb_connection_t* XConnection() {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

inline xcb_window_t XRoot() { return xcb_setup_roots_iterator(xcb_get_setup(XConnection())).data->root; }

template <class T>
using TXReply = std::unique_ptr<T, decltype(&std::free)>;

template <class T>
TXReply<T> XReply(T* reply) {
    return TXReply<T>(reply, &std::free);
}

// The X window of a top-level widget as the server has it now (Qt may make it anew when it is shown).
inline xcb_window_t XWindowOf(const QWidget* w) {
    const QWindow* handle = w ? w->window()->windowHandle() : nullptr;
    return handle ? static_cast<xcb_window_t>(handle->winId()) : XCB_NONE;
}

// Where the frame of the top-level widget w stands on the server: the client's place on the root window
// less the frame extents the window manager put on it. Null while the window manager has not told them.
inline QRect XFrameGeometry(const QWidget* w) {
    xcb_connection_t* c = XConnection();
    const xcb_window_t win = XWindowOf(w);
    if (!c || win == XCB_NONE) return {};
    const auto atom = XReply(xcb_intern_atom_reply(c, xcb_intern_atom(c, 1, 18, "_NET_FRAME_EXTENTS"), nullptr));
    if (!atom || atom->atom == XCB_NONE) return {};
    const auto extents =
        XReply(xcb_get_property_reply(c, xcb_get_property(c, 0, win, atom->atom, XCB_ATOM_CARDINAL, 0, 4), nullptr));
    const auto at = XReply(xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, win, XRoot(), 0, 0), nullptr));
    const auto geometry = XReply(xcb_get_geometry_reply(c, xcb_get_geometry(c, win), nullptr));
    if (!extents || !at || !geometry || extents->format != 32 || xcb_get_property_value_length(extents.get()) != 16)
        return {};
    const auto* e = static_cast<const uint32_t*>(xcb_get_property_value(extents.get()));  // left, right, top, bottom
    return QRect(at->dst_x - int(e[0]), at->dst_y - int(e[2]), geometry->width + int(e[0] + e[1]),
                 geometry->height + int(e[2] + e[3]));
}

// The window on the root window that the pointer is over, as the server decides where a click goes.
inline xcb_window_t XWindowUnderPointer() {
    xcb_connection_t* c = XConnection();
    const auto reply = XReply(xcb_query_pointer_reply(c, xcb_query_pointer(c, XRoot()), nullptr));
    return reply ? reply->child : XCB_NONE;
}

// The window on the root window that holds w's window: the window manager's frame around it, or the
// window itself when nothing manages it.
inline xcb_window_t XTopLevelOf(const QWidget* w) {
    xcb_connection_t* c = XConnection();
    xcb_window_t win = XWindowOf(w);
    while (win != XCB_NONE) {
        const auto tree = XReply(xcb_query_tree_reply(c, xcb_query_tree(c, win), nullptr));
        if (!tree) return XCB_NONE;
        if (tree->parent == tree->root) return win;
        win = tree->parent;
    }
    return XCB_NONE;
}

// The pointer moved to the global point `at`, as a mouse moves it; the server has taken it on return.
inline void XMovePointer(QPoint at) {
    xcb_connection_t* c = XConnection();
    xcb_test_fake_input(c, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, XRoot(), int16_t(at.x()), int16_t(at.y()), 0);
    XReply(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));  // a round trip
}

// A left click at the global point `at`, through the server: the window the server finds there gets it.
inline void XClick(QPoint at) {
    xcb_connection_t* c = XConnection();
    XMovePointer(at);
    xcb_test_fake_input(c, XCB_BUTTON_PRESS, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    xcb_test_fake_input(c, XCB_BUTTON_RELEASE, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    xcb_flush(c);
}

// X key symbols of the keys the tests press besides letters.
constexpr uint32_t kControl = 0xffe3, kAlt = 0xffe9, kReturn = 0xff0d;

// Keys pressed in order and released in reverse through the server, as a keyboard types them: the keys
// of the X key symbols on the server's keyboard map (kControl, kReturn, 'p').
inline void XKeys(std::initializer_list<uint32_t> keysyms) {
    xcb_connection_t* c = XConnection();
    const xcb_setup_t* setup = xcb_get_setup(c);
    const int count = setup->max_keycode - setup->min_keycode + 1;
    const auto map = XReply(
        xcb_get_keyboard_mapping_reply(c, xcb_get_keyboard_mapping(c, setup->min_keycode, uint8_t(count)), nullptr));
    ASSERT_TRUE(map);
    const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(map.get());
    const int per = map->keysyms_per_keycode;
    std::vector<uint8_t> codes;
    for (uint32_t keysym : keysyms) {
        int k = 0;
        while (k < count * per && syms[k] != keysym) ++k;
        ASSERT_LT(k, count * per) << "the keyboard map has no key for keysym " << keysym;
        codes.push_back(uint8_t(setup->min_keycode + k / per));
    }
    for (uint8_t code : codes) xcb_test_fake_input(c, XCB_KEY_PRESS, code, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    for (auto code = codes.rbegin(); code != codes.rend(); ++code)
        xcb_test_fake_input(c, XCB_KEY_RELEASE, *code, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    xcb_flush(c);
}

// A program folder for a child: no tips at the start, and a main window that is not maximised, so that
// the window manager places the windows as it does on a user's desktop.
inline void WriteChildStartOptions(const QString& dir) {
    QFile::remove(dir + QStringLiteral("/Help/tips.txt"));
    QFile cfg(dir + QStringLiteral("/galv.cfg"));
    ASSERT_TRUE(cfg.open(QIODevice::WriteOnly | QIODevice::Truncate));
    cfg.write("[Options]\r\nRunMaximized=False\r\nShowTipsOnStartup=False\r\n");
}

// A window manager has announced itself on the root window (EWMH's supporting-WM check).
inline bool XWindowManagerRunning() {
    xcb_connection_t* c = XConnection();
    const auto atom = XReply(xcb_intern_atom_reply(c, xcb_intern_atom(c, 1, 24, "_NET_SUPPORTING_WM_CHECK"), nullptr));
    if (!atom || atom->atom == XCB_NONE) return false;
    const auto check =
        XReply(xcb_get_property_reply(c, xcb_get_property(c, 0, XRoot(), atom->atom, XCB_ATOM_WINDOW, 0, 1), nullptr));
    return check && xcb_get_property_value_length(check.get()) == 4;
}

// Shown and framed by the window manager, as the X server sees it.
inline bool XFramed(const QWidget* w) {
    return w && w->isVisible() && w->windowHandle() && w->windowHandle()->isExposed() && XFrameGeometry(w).isValid();
}

// The one of windows whose frame the X server stacks highest (null when none is framed).
inline QWidget* XTopmost(const std::vector<QWidget*>& windows) {
    xcb_connection_t* c = XConnection();
    const auto tree = XReply(xcb_query_tree_reply(c, xcb_query_tree(c, XRoot()), nullptr));
    if (!tree) return nullptr;
    const xcb_window_t* frames = xcb_query_tree_children(tree.get());
    const int count = xcb_query_tree_children_length(tree.get());
    QWidget* top = nullptr;
    int topAt = -1;
    for (QWidget* w : windows) {
        if (!XFramed(w)) continue;
        const xcb_window_t frame = XTopLevelOf(w);
        for (int i = 0; i < count; ++i)  // bottom first
            if (frames[i] == frame && i > topAt) {
                top = w;
                topAt = i;
            }
    }
    return top;
}

inline bool XCovered(QPoint at, const std::vector<QWidget*>& windows) {
    return std::any_of(windows.begin(), windows.end(),
                       [&](const QWidget* w) { return XFramed(w) && XFrameGeometry(w).contains(at); });
}

// The user comes back to the main window with a click on a free part of its menu bar (right of the
// menus, where a click opens nothing), and the window manager makes it the active window.
inline void XClickMainWindow(QMainWindow& form, const std::vector<QWidget*>& others) {
    QMenuBar* bar = form.menuBar();
    const QList<QAction*> menus = bar->actions();
    const int freeFrom = menus.isEmpty() ? 0 : bar->actionGeometry(menus.back()).right() + 20;
    QPoint at;
    for (int x = freeFrom; x < bar->width() - 10 && at.isNull(); x += 25) {
        const QPoint p = bar->mapToGlobal(QPoint(x, bar->height() / 2));
        if (!XCovered(p, others)) at = p;
    }
    ASSERT_FALSE(at.isNull()) << "the other windows cover the main window's menu bar";
    XClick(at);
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &form; }, 5000))
        << "the click did not make the main window active";
}

}  // namespace galvtest
