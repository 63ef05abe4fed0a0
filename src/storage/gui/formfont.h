#pragma once
// Window fonts that follow the desktop: the main window and the larger windows take the font the
// desktop uses for its own texts (on Windows the icon-title font; here the platform theme's general
// font), so they grow and shrink with the user's desktop settings.
#include <QFont>
#include <functional>
#include <optional>

class QWidget;

namespace galv {

// The desktop's icon-title font, or nothing when the platform cannot tell.
std::optional<QFont> DesktopIconTitleFont();

// Gives the font the desktop's icon-title font; the stock default GUI font when that is unknown.
void SetDesktopFont(QFont& font);
// The stock default GUI font (the application's default font).
void SetDefaultGuiFont(QFont& font);
// The same for a window: its font becomes the desktop font; child controls that take the parent's
// font follow.
void SetDesktopFont(QWidget* window);

// Tests replace where the icon-title font comes from; an empty function restores the platform's.
void SetIconTitleFontSource(std::function<std::optional<QFont>()> source);

}  // namespace galv
