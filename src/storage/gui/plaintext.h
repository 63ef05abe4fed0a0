#pragma once
// Text that the user or a file supplied is shown as it stands. Qt guesses rich text for labels,
// message boxes and tooltips whenever a text looks like markup, so a desktop named "<b>x</b>" would
// show bold. Windows call ShowLabelsPlain once when they are made, models give their tooltips through
// PlainToolTip; where a design shows markup of the program's own around user text, only the user's
// pieces are escaped (EscapeMarkup) and the label says Qt::RichText itself.
#include <QString>

#include "storage/base/usertext.h"

class QLabel;
class QWidget;

namespace galv {

// A tooltip (a widget's, or an item's ToolTipRole) that shows text as it stands.
QString PlainToolTip(const QString& text);

// The label shows its text as it stands, whatever text it is given later.
void ShowPlainText(QLabel* label);
// The same for every label of the window whose format is left to Qt's guess; labels that show the
// program's own markup set Qt::RichText before this runs. Labels made later call ShowPlainText.
void ShowLabelsPlain(QWidget* window);

}  // namespace galv
