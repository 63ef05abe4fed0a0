#pragma once
// Typing in the window tests, as a keyboard delivers it. A key goes through the window system's queue
// to the widget that has the focus (QApplication::focusWidget(), or a popup's or a grabber's), the
// release as well: to whatever has the focus once the press was handled. The keyboard is in the active
// window only: the test makes a window active as the user does (a click into it, or the window
// manager's activation of a window the program has just shown, ActivateWindowOf), clicks into the
// control, and names the widget it expects the keys to reach. A key fails the test when the window of
// that widget is not the active one, or when it would reach another widget of it (the edit inside a
// combo box, a view's viewport: widgets no keyboard reaches). The key functions never activate a window.
#include <QPoint>
#include <QString>
#include <Qt>

class QAbstractItemView;
class QModelIndex;
class QWidget;

namespace galvtest {

// Makes w's window the active one, as a window manager does when the program shows it or the user
// clicks into it (offscreen a window just shown is not active yet), and waits until it is. The test
// fails, naming the window that is active instead, when it does not become active; false then.
bool ActivateWindowOf(QWidget* w);

// A left click into a control where a user clicks to type into it: a line edit or an editable combo
// box at the end of its text, a text editor below its text, an item view on its current item (on a
// free spot without one), anything else in its middle (a list-only combo box's list, opened by the
// click, closed again with Esc). The window is made active first. The test fails
// when the control (or the widget it hands its focus to) does not hold the focus afterwards.
void ClickInto(QWidget* w);
// ClickInto, then Ctrl+A, so that what is typed next replaces the field's text; returns the field.
QWidget* ClickAndSelectAll(QWidget* field);
// A click at a point of w (w's coordinates), with modifiers; it activates w's window, as a click does.
void ClickAt(QWidget* w, QPoint at, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
             Qt::MouseButton button = Qt::LeftButton);
// A click on an item of a view (scrolled into sight first).
void ClickItem(QAbstractItemView* view, const QModelIndex& index, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
               Qt::MouseButton button = Qt::LeftButton);

// The widget a key pressed now reaches: the keyboard grabber, an open popup's focus widget, or the
// focus widget of the active window.
QWidget* KeyTarget();

// One key pressed and released at the widget that has the focus; `to` is the widget the test expects
// that to be, in the active window. Modifiers are let go afterwards.
void KeyClick(QWidget* to, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
void KeyPress(QWidget* to, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
void KeyRelease(QWidget* to, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
// Types text key by key into the focused widget `to`; a letter the test keyboard has no key for (á,
// č...) comes as a key event that carries it as text.
void TypeKeys(QWidget* to, const QString& text);
// One key press carrying the whole text, as an input method or an emoji keyboard delivers it.
void TypeText(QWidget* to, const QString& text);
// A shortcut of a window: the key goes to whatever has the focus in it (the window is made active).
void Shortcut(QWidget* window, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);

// QTest (Qt 6.4) releases a modifier key with the modifier still set, so after a key click with Ctrl
// the application would take Ctrl as held; this lets it go.
void ReleaseModifiers();

}  // namespace galvtest
