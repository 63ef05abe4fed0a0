#include "storage/gui/plaintext.h"

#include <QLabel>
#include <QTextDocument>

namespace galv {

QString PlainToolTip(const QString& text) {
    // Qt shows a tooltip as plain text unless it looks like markup; only then is it turned into markup
    // that shows the characters, blanks and line breaks kept.
    return Qt::mightBeRichText(text) ? Qt::convertFromPlainText(text, Qt::WhiteSpacePre) : text;
}

void ShowPlainText(QLabel* label) {
    if (label) label->setTextFormat(Qt::PlainText);
}

void ShowLabelsPlain(QWidget* window) {
    if (!window) return;
    for (QLabel* label : window->findChildren<QLabel*>())
        if (label->textFormat() == Qt::AutoText) ShowPlainText(label);
}

}  // namespace galv
