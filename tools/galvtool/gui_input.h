#pragma once
// The window commands' keyboard and mouse (the window tests use them too): a window made active as a
// window manager does it, a click into a control where a user clicks to type into it, and keys sent
// through the window system to the widget that then has the focus, as a keyboard delivers them.
#include <QPoint>
#include <QString>

class QWidget;

namespace galvtool {

// Shows the window and waits until it is the active one; false when it does not become active.
bool ShowActive(QWidget* window);
// Where a user clicks into a control to type into it: the widget that takes the click, and the point in
// it. A line edit or an editable combo box at the end of its text, a text editor below its text, an item
// view on the shown part of its current item (a free spot without one), anything else its middle.
QWidget* ClickSpot(QWidget* control, QPoint& at);
// A left click there.
void ClickInto(QWidget* control);
// One key by its Qt name or as a key sequence ("Return", "F5", "PageDown", "Ctrl+C"), pressed and
// released; false when the name is no key or no window has the keyboard.
bool PressKey(const QString& name);
// Types the text key by key (letters without a key on the test keyboard come as key events carrying
// them); false when no window has the keyboard.
bool TypeKeys(const QString& text);
// QTest (Qt 6.4) releases a modifier key with the modifier still set, so after a key click with Ctrl
// the application would take Ctrl as held; this lets it go.
void ReleaseModifiers();

}  // namespace galvtool
