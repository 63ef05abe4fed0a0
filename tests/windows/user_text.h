#pragma once
// What the user sees of a text that Qt may take for markup: a label shows its text as rich text when
// its format says so or, left to Qt's guess, when the text looks like markup; a tooltip is always
// left to the guess.
#include <QLabel>
#include <QString>
#include <QTextDocument>

namespace galvtest {

inline QString ShownAs(const QString& text, bool rich) {
    if (!rich) return text;
    QTextDocument doc;
    doc.setHtml(text);
    return doc.toPlainText();
}

inline QString ShownText(const QLabel* label) {
    const bool rich = label->textFormat() == Qt::RichText ||
                      (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text()));
    return ShownAs(label->text(), rich);
}

inline QString ShownToolTip(const QString& tip) { return ShownAs(tip, Qt::mightBeRichText(tip)); }

}  // namespace galvtest
