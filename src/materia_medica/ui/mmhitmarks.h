#pragma once
// The highlighter's hits made visible: white bold letters on red in a text view's document.
class QTextDocument;

namespace galv::mm {

class TQuickParser;

// Marks the parser's current hits from fromLine on, in one edit block (one undo step, one relayout).
// Returns the number marked.
int MarkParserHits(QTextDocument* doc, TQuickParser& parser, int fromLine = 0);

}  // namespace galv::mm
