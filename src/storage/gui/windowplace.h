#pragma once
// Where a window opens: the windows whose design gives no place of their own open centred on the
// main window (their owner), not at the screen's corner where the platform would put them.
class QPoint;
class QRect;
class QWidget;

namespace galv {

// Moves window so that it stands centred on owner's window (the screen when owner is null), kept
// inside the screen's work area.
void CentreOn(QWidget* window, const QWidget* owner);
// A shown window that has just grown is moved, as little as it takes, back inside the screen's work
// area (a dialog whose details open below it would run past the bottom of a small screen).
void KeepOnScreen(QWidget* window);
// The window opens centred on its owner the first time it is shown in a run; afterwards it opens
// where the user left it.
void CentreOnOwnerWhenFirstShown(QWidget* window);

// Places the window's frame, not its client area, with its top-left at topLeft: the settings files keep
// where the frame stood. A window manager gives the frame only when it puts the window on the screen,
// so a window made but not yet there is placed again once it is there and its frame is known.
void MoveFrameTo(QWidget* window, const QPoint& topLeft);
// The frame's top-left and the client size of the window as it stands when neither maximised nor full
// screen: what MoveFrameTo and resize take to bring it back there.
QRect NormalFrameGeometry(const QWidget* window);

// A command brings its window forward: shown, back from the taskbar when it was minimised (a
// maximised window stays maximised), raised and active.
void BringForward(QWidget* window);

}  // namespace galv
