#pragma once
// Puts a pack text into the read-only viewer: its lines, the style ranges of its attribute block
// (bold, italic, strike-out, underline, text and background colour) and the font of its source.
#include <QColor>
#include <string>

#include "materia_medica/engine/mmdatabase.h"

class QTextEdit;

namespace galv::mm {

// A Windows colour value 0x00BBGGRR.
inline QColor WindowsColor(int value) {
    return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}

// Shows a planned text; an empty plan clears the viewer.
void ShowRenderPlan(const TRenderPlan& plan, QTextEdit* memo);

// Shows a text of a pack (code page 1250, markup included) for that remedy and source.
// Throws EMMTextError when the markup is damaged; the viewer is then left empty.
void RenderText(const TDatabase& db, const std::string& text, QTextEdit* memo, int sourceId, int remedyId);

}  // namespace galv::mm
