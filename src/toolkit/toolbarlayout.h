#pragma once
// Where the main window's toolbars stand, kept in the settings file: one section per toolbar,
// "Toolbars" + the toolbar's object name, with the keys
//   DockedTo = Top | Bottom | Left | Right, DockRow = the line within that edge (0 nearest the edge
//   of the window's client area), DockPos = the offset along the line in pixels, Visible = 0 | 1.
#include <QList>
#include <QString>

class QMainWindow;
class QToolBar;

namespace galv {

class TIniFile;

QString ToolbarSectionName(const QToolBar* toolbar);

// Writes one section per toolbar; other sections of the file stay as they are.
void SaveToolbarLayout(QMainWindow& window, const QList<QToolBar*>& toolbars, TIniFile& ini);
// Puts the toolbars back where the file says. Toolbars without a section keep their place; when no
// toolbar has one, nothing changes. Values out of range are ignored.
void LoadToolbarLayout(QMainWindow& window, const QList<QToolBar*>& toolbars, const TIniFile& ini);

}  // namespace galv
