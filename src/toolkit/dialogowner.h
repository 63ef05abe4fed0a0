#pragma once
// The window a dialog or message opens over. A dialog owned by a window that is not in front (a window
// that stays on top covers its owner) would block the program from behind; so a dialog belongs to
// the modal dialog in front, else to the window whose control the user is operating (a menu counts
// as the window it belongs to), else to the window its caller names, else to the active window; and
// when a window of that one's that stays on top lies over it, to that window.
class QEvent;
class QObject;
class QWidget;

namespace galv {

QWidget* DialogOwner(QWidget* requested = nullptr);

// Kept by the application object while it delivers a user's input event: the window operated.
class TInputWindowScope {
public:
    TInputWindowScope(QObject* receiver, const QEvent* event);
    ~TInputWindowScope();
    TInputWindowScope(const TInputWindowScope&) = delete;
    TInputWindowScope& operator=(const TInputWindowScope&) = delete;

private:
    QWidget* FPrevious;
    bool FSet = false;
};

}  // namespace galv
