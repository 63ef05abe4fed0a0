/*
 * Picks a window's font in steps: a replaced source if one is set, else the platform's general
 * font, else the application's default. The replaced source sits in one function-local static
 * shared by the whole program, so setting it affects later lookups and leaves fonts already given
 * to windows alone.
 */
#include "storage/gui/formfont.h"

#include <QApplication>
#include <QFontDatabase>
#include <QWidget>

namespace galv {

namespace {
std::function<std::optional<QFont>()>& source() {
    static std::function<std::optional<QFont>()> s;
    return s;
}

bool usable(const QFont& f) { return !f.family().isEmpty() && (f.pointSizeF() > 0 || f.pixelSize() > 0); }
}  // namespace

std::optional<QFont> DesktopIconTitleFont() {
    if (source()) return source()();
    // Without a running GUI there is no platform theme to ask.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return std::nullopt;
    QFont f = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    if (!usable(f)) return std::nullopt;
    return f;
}

void SetDefaultGuiFont(QFont& font) {
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        font = QGuiApplication::font();
    else
        font = QFont();
}

void SetDesktopFont(QFont& font) {
    std::optional<QFont> f = DesktopIconTitleFont();
    // Tested again here because a replaced source's answer comes back unchecked; a font without a
    // family or a positive size falls through to the default.
    if (f && usable(*f))
        font = *f;
    else
        SetDefaultGuiFont(font);
}

void SetDesktopFont(QWidget* window) {
    if (!window) return;
    QFont f = window->font();
    SetDesktopFont(f);
    window->setFont(f);
}

void SetIconTitleFontSource(std::function<std::optional<QFont>()> s) { source() = std::move(s); }

}  // namespace galv
