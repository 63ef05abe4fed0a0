/*
 * Writes the workbook as one HTML table, row by row, into a string that is encoded at the end.
 * Merges are first spread into one span value per position, so the cell loop needs a single lookup
 * to skip a cell, widen it or write it plainly. Texts and names from the workbook go through
 * Escape before they enter the page.
 */
#include "workspace/export/htmlwriter.h"

#include <cmath>
#include <vector>

namespace galv {

namespace {

void Escape(QString& out, const QString& text) {
    for (QChar c : text) {
        switch (c.unicode()) {
            case '&': out += QLatin1String("&amp;"); break;
            case '<': out += QLatin1String("&lt;"); break;
            case '>': out += QLatin1String("&gt;"); break;
            case '"': out += QLatin1String("&quot;"); break;
            case '\'': out += QLatin1String("&#39;"); break;
            default: out += c;
        }
    }
}

// Windows colours hold red in the low byte, so the byte order is turned round: 0xAEFFFF gives
// #FFFFAE.
QString HexColour(int bgr) {
    const int r = bgr & 0xFF, g = (bgr >> 8) & 0xFF, b = (bgr >> 16) & 0xFF;
    return QStringLiteral("#%1%2%3")
        .arg(r, 2, 16, QLatin1Char('0'))
        .arg(g, 2, 16, QLatin1Char('0'))
        .arg(b, 2, 16, QLatin1Char('0'))
        .toUpper();
}

}  // namespace

QByteArray HtmlFileBytes(const TWorkbook& book) {
    // Positions covered by a merge (other than its first cell) are not written.
    std::vector<int> span(book.Cells.size(), 1);  // 0: covered
    // Ranges are cut at the table's edge. A merge of columns 0 and 1 in one row sets 2 at the
    // first position and 0 at the second.
    for (const TSheetMerge& m : book.Merges)
        for (int r = m.Row; r <= m.LastRow && r < book.RowCount; ++r)
            for (int c = m.Col; c <= m.LastCol && c < book.ColCount; ++c)
                span[static_cast<size_t>(r) * book.ColCount + c] =
                    r == m.Row && c == m.Col ? m.LastCol - m.Col + 1 : 0;

    QString out;
    out.reserve(static_cast<qsizetype>(book.Cells.size()) * 64 + 256);
    out += QLatin1String("<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>");
    Escape(out, book.SheetName);
    out += QLatin1String("</title>\n</head>\n<body>\n<table border=\"1\" cellspacing=\"0\" cellpadding=\"2\" "
                         "style=\"border-collapse:collapse\">\n<colgroup>");
    // Characters back to pixels: the default width of 8.43 gives 56.
    for (int c = 0; c < book.ColCount; ++c)
        out += QStringLiteral("<col width=\"%1\">").arg(std::lround(book.ColumnWidths[c] * 6.7));
    out += QLatin1String("</colgroup>\n");
    for (int r = 0; r < book.RowCount; ++r) {
        out += QLatin1String("<tr>");
        for (int c = 0; c < book.ColCount; ++c) {
            const size_t i = static_cast<size_t>(r) * book.ColCount + c;
            // The colspan to the left already fills this column; a cell here would push the rest
            // of the row to the right.
            if (span[i] == 0) continue;
            const TSheetCell& cell = book.Cells[i];
            out += QLatin1String("<td");
            if (span[i] > 1) out += QStringLiteral(" colspan=\"%1\"").arg(span[i]);
            // An unused cell still gets an empty td, without which the later cells of the row
            // would slide left.
            if (cell.Used) {
                out += QLatin1String(" style=\"font-family:'");
                QString name = cell.Font.Name;
                // The name stands in single quotes inside a double-quoted attribute: a quote or
                // backslash would break the CSS string, while Escape takes care of the double
                // quote.
                name.remove(QLatin1Char('\'')).remove(QLatin1Char('\\'));
                Escape(out, name);
                out += QStringLiteral("';font-size:%1pt").arg(cell.Font.Size);
                if (cell.Font.Bold) out += QLatin1String(";font-weight:bold");
                if (cell.Font.Italic) out += QLatin1String(";font-style:italic");
                out += cell.Align == TSheetAlign::Centre  ? QLatin1String(";text-align:center")
                       : cell.Align == TSheetAlign::Right ? QLatin1String(";text-align:right")
                                                          : QLatin1String(";text-align:left");
                // Zero is a real colour, black, so only negative values mean none.
                if (cell.Background >= 0) out += QLatin1String(";background-color:") + HexColour(cell.Background);
                out += QLatin1Char('"');
            }
            out += QLatin1Char('>');
            if (cell.Used) Escape(out, cell.Text);  // numbers as the grid shows them
            out += QLatin1String("</td>");
        }
        out += QLatin1String("</tr>\n");
    }
    out += QLatin1String("</table>\n</body>\n</html>\n");
    return out.toUtf8();
}

}  // namespace galv
