/*
 * Turns a grid as shown on screen into a workbook and saves its bytes as .xls or HTML. For each
 * shown position GridSheetPlace works out the region, and GridSheetCell combines it with the
 * content cell, calling SetSheetValue to choose between number and text. Only the lookup of the
 * content cell goes through ContentRow, so a changed row order moves values but not the silver
 * areas or the merges. The file is opened only after the whole workbook has become bytes.
 */
#include "workspace/export/gridexport.h"

#include <QSaveFile>
#include <algorithm>

#include "ground/messages/messages.h"
#include "storage/services/services.h"
#include "workspace/export/htmlwriter.h"
#include "workspace/export/xlswriter.h"

namespace galv {

namespace {

// Blanks and control characters off both ends, as the grid's own trimming does.
QString TrimText(const QString& s) {
    qsizetype b = 0, e = s.size();
    while (b < e && s[b].unicode() <= 0x20) ++b;
    while (e > b && s[e - 1].unicode() <= 0x20) --e;
    return s.mid(b, e - b);
}

}  // namespace

void SetSheetValue(TSheetCell& cell, const QString& raw, const QString& decimalPoint) {
    cell.Text = TrimText(raw);
    cell.IsNumber = false;
    const QChar sep = decimalPoint.isEmpty() ? QLatin1Char('.') : decimalPoint[0];
    if (sep.unicode() > 0x7F || !TVexaServices::IsNumber(cell.Text.toStdString(), static_cast<char>(sep.unicode())))
        return;
    if (cell.Text.count(sep) > 1 || cell.Text == QString(sep)) return;
    QString plain = cell.Text;
    plain.replace(sep, QLatin1Char('.'));
    bool ok = false;
    const double v = plain.toDouble(&ok);
    if (!ok) return;
    cell.IsNumber = true;
    cell.Number = v;
}

TWorkbook BuildGridWorkbook(const TShownGrid& grid, bool isAnalysis) {
    return BuildGridWorkbook(grid, isAnalysis, kSheetMaxRows, kSheetMaxCols);
}

TSheetPlace GridSheetPlace(const TShownGrid& grid, bool isAnalysis, int row, int col) {
    const TGridContent& g = *grid.Content;
    const int allRows = grid.RowCount();
    TSheetPlace place;
    // Leaves out the header and the last two rows: of 10 rows, rows 1 to 7 can be graded.
    place.Graded = isAnalysis && col >= 2 && row >= 1 && row <= allRows - 3;
    place.Fixed = row < g.FixedRows || col < g.FixedCols || row >= allRows - g.FooterRows;
    return place;
}

TSheetCell GridSheetCell(const TShownGrid& grid, const TGridCell& src, TSheetPlace place) {
    TSheetCell cell;
    SetSheetValue(cell, src.Text, grid.DecimalPoint);
    cell.Used = !cell.Text.isEmpty();
    cell.Font.Name = src.FontName.isEmpty() ? grid.FontName : src.FontName;
    cell.Font.Size = src.FontSize > 0 ? src.FontSize : grid.FontSize;
    cell.Font.Bold = src.Bold;
    cell.Align = src.Centred ? TSheetAlign::Centre : TSheetAlign::Left;
    if (place.Graded && cell.Text.size() == 1) {
        const ushort t = cell.Text[0].unicode();
        // The single character is both the grade and the index into GradeColors; "5" or "12" gets
        // no colour.
        if (t >= '1' && t <= '4') {
            cell.Background = grid.GradeColors[t - '0'];
            cell.Used = true;
        }
    }
    // Comes after the grade colour so that silver wins, and marks empty fixed cells as used so
    // that their fill is written.
    if (place.Fixed) {
        cell.Background = kSilver;
        cell.Used = true;
    }
    return cell;
}

TWorkbook BuildGridWorkbook(const TShownGrid& grid, bool isAnalysis, int maxRows, int maxCols) {
    const TGridContent& g = *grid.Content;
    const int rows = std::min(grid.RowCount(), maxRows);
    const int cols = std::min(g.ColCount, maxCols);
    TWorkbook book;
    book.SheetName = Msg(MsgId::ExportSheetName);
    book.Resize(rows, cols);
    // The uncut count: when maxRows cuts rows off, the book lacks a footer row and no merge is
    // added.
    const int allRows = grid.RowCount();
    for (int c = 0; c < cols; ++c) {
        // Pixels to characters: 75 becomes about 11.19, and the HTML writer multiplies by the same
        // 6.7 to get 75 back.
        book.ColumnWidths[c] = grid.Width(c) / 6.7;
        for (int r = 0; r < rows; ++r)
            book.At(r, c) = GridSheetCell(grid, g.Cell(grid.ContentRow(r), c), GridSheetPlace(grid, isAnalysis, r, c));
    }
    // The score and percentage footers: their captions span the rubric and weight columns.
    if (isAnalysis && g.FooterRows >= 2 && allRows >= 3 && allRows <= maxRows && cols >= 2)
        for (int r = allRows - 2; r < allRows; ++r) book.Merges.push_back({r, 0, r, 1});
    return book;
}

void ExportGrid(const TShownGrid& grid, const QString& fileName, TExportFormat format, bool isAnalysis) {
    const TWorkbook book = BuildGridWorkbook(grid, isAnalysis);
    const QByteArray bytes = format == TExportFormat::Xls ? XlsFileBytes(book) : HtmlFileBytes(book);
    QSaveFile f(fileName);
    // A short write counts as a failure too, and commit is reached only when all bytes were taken.
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit())
        throw EExportError(MsgFmt(MsgId::ExportFileNotCreated, {fileName}).toStdString());
}

}  // namespace galv
