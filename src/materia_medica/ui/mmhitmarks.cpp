/*
 * Takes each hit as a line and column, turns it into a document position through the text block of
 * the same number, and merges one character format over it. The parser drives the loop and calls
 * back for each hit it reports, while a single cursor and the current block are carried from hit
 * to hit.
 */
#include "materia_medica/ui/mmhitmarks.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>

#include "materia_medica/browser/mmbrowser.h"
#include "materia_medica/ui/mmrender.h"

namespace galv::mm {

int MarkParserHits(QTextDocument* doc, TQuickParser& parser, int fromLine) {
    QTextCharFormat mark;
    mark.setBackground(WindowsColor(255));
    mark.setForeground(WindowsColor(0xFFFFFF));
    mark.setFontWeight(QFont::Bold);
    QTextCursor cursor(doc);
    cursor.beginEditBlock();
    // Hits come line by line in order, so the block search walks forward from the last one.
    QTextBlock block = doc->findBlockByNumber(fromLine);
    const int marked = parser.HighlightVisible(fromLine, [&](const TParserHit& h) {
        // A lookup by number is needed only when the walk ran off the end or the hit lies above
        // the current block.
        if (!block.isValid() || block.blockNumber() > h.Line) block = doc->findBlockByNumber(h.Line);
        while (block.isValid() && block.blockNumber() < h.Line) block = block.next();
        if (!block.isValid()) return;
        const int start = block.position() + h.Column;
        cursor.setPosition(start);
        // A block's length counts its paragraph separator, hence the minus one. With a block at
        // 100 of length 11, a hit at column 7 of length 6 would end at 113 and is cut to 110, so
        // the mark stays inside its line.
        cursor.setPosition(std::min(start + h.Length, block.position() + block.length() - 1), QTextCursor::KeepAnchor);
        // Merging changes only the properties set above; italics or font size of the text stay.
        cursor.mergeCharFormat(mark);
    });
    cursor.endEditBlock();
    return marked;
}

}  // namespace galv::mm
