#pragma once
// The window commands' keyboard and mouse: a window made active as a window manager does it, a click into
// a control where a user clicks to type into it, and keys sent through the window system to the widget
// that then has the focus, as a keyboard delivers them.
#include <QString>

class QWidget;

namespace galvtool {

// Shows the window and waits until it is the active one; false when it does not become active.
bool ShowActive(QWidget* window);
// A left click into a control: a line edit or an editable combo box at the end of its text, an item
// view on its current item (a free spot without one), anything else in its middle.
void ClickInto(QWidget* control);
// One key by its Qt name or as a key sequence ("Return", "F5", "PageDown", "Ctrl+C"), pressed and
// released; false when the name is no key or no window has the keyboard.
bool PressKey(const QString& name);
// Types the text key by key (letters without a key on the test keyboard come as key events carrying
// them); false when no window has the keyboard.
bool TypeKeys(const QString& text);

}  // namespace galvtool
