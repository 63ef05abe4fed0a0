#pragma once
// The program's version as the build sets it, the text the About window shows.
#include <QString>

namespace galv {

QString ProgramVersionText();

}  // namespace galv
