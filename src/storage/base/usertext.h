#pragma once
// Text that the user or a file supplied (desktop, rubric, remedy, family, structure and pack names,
// notes), put where Qt reads more than the characters: markup in rich text, '&' as the shortcut
// letter of a menu item, button or tab. Escaped, it shows as it was typed.
#include <QString>

namespace galv {

// '<', '>' and '&' as entities; every other character as it is, so plain names stay byte-identical.
QString EscapeMarkup(const QString& text);
// '&' doubled, so a menu caption shows it instead of taking it as an accelerator.
QString EscapeMenuCaption(const QString& text);

}  // namespace galv
