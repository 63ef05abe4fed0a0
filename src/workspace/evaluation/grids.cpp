/*
 * Builds the contents of the result, analysis and family grids from a finished evaluation, and
 * answers questions about their cells: hint, colour and the remedy under a position. A grid keeps
 * its cells in Rich, while Slot maps each position to one of them, so blank positions and equal
 * grades share a cell. Remedy scores arrive with the best last and are read from the back, whereas
 * families arrive with the best first. The numbers stored in the Object of name and heading cells
 * are what the hint and remedy functions read later.
 */
#include "workspace/evaluation/grids.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "ground/messages/messages.h"
#include "storage/base/codepage.h"

namespace galv {

// Rich starts with one blank cell at index 0, and each position points to it. Earlier cells and
// column settings are lost, so widths and headings have to be set after this call.
void TGridContent::Resize(int rows, int cols) {
    RowCount = rows;
    ColCount = cols;
    Rich.assign(1, TGridCell{});
    Slot.assign(static_cast<size_t>(rows) * cols, 0);
    Columns.assign(static_cast<size_t>(cols), TGridColumn{});
}

// The first edit of a position gives it a cell of its own, which keeps the shared blank one blank.
// A position holding a shared grade cell would change wherever that grade shows. The reference
// points into Rich, so finish with it before another Edit adds a cell.
TGridCell& TGridContent::Edit(int row, int col) {
    uint32_t& slot = Slot[static_cast<size_t>(row) * ColCount + col];
    if (slot == 0) slot = AddCell(TGridCell{});
    return Rich[slot];
}

QString FormatScore(double score, const QString& decimalPoint) {
    // Infinity and NaN have no digits to take apart and could not be converted to an integer
    // below.
    if (!std::isfinite(score)) return QString::number(score);
    // The digits are worked out without the sign, which is put back only if something other than
    // zero remains: -0.04 shows as 0.0, not -0.0.
    const double a = std::fabs(score);
    // Most scores are sums of whole and half weights: their tenths are exact, no rounding to do.
    if (a < 1e8 && a * 10 == std::floor(a * 10)) {
        const int64_t tenths = static_cast<int64_t>(a * 10);
        QString text = QString::number(tenths / 10) + decimalPoint + QString::number(tenths % 10);
        if (score < 0 && tenths != 0) text.prepend(QLatin1Char('-'));
        return text;
    }
    // Ten significant digits first, then half away from zero at the first decimal, as the score
    // texts have always been rounded (0.35 shows as 0.4, not as its binary neighbour's 0.3).
    char buf[40];
    // Gives ten digits and an exponent. 0.35 prints as 3.500000000e-01, so the mantissa is
    // 3500000000 and e is -1.
    std::snprintf(buf, sizeof buf, "%.9e", a);
    int64_t mantissa = 0;
    // Taking digits only skips the decimal separator, whichever one the C locale prints.
    for (const char* p = buf; *p && *p != 'e'; ++p)
        if (*p >= '0' && *p <= '9') mantissa = mantissa * 10 + (*p - '0');
    const char* ep = std::strchr(buf, 'e');
    const int e = ep ? std::atoi(ep + 1) : 0;
    // From 1e10 up, ten digits no longer reach the units, so the general format with an exponent
    // is used.
    if (e + 1 > 10) {
        QString g = QString::number(score, 'G', 10);
        return g.replace(QLatin1Char('.'), decimalPoint);
    }
    // tenths = mantissa x 10^(e - 8), rounded half up.
    int64_t tenths = 0;
    const int shift = 8 - e;
    // Here e is 8 or 9 and there is nothing to round: 1234567890 has e = 9, and its mantissa times
    // 10 is already the number of tenths.
    if (shift <= 0) {
        tenths = mantissa;
        for (int k = 0; k < -shift; ++k) tenths *= 10;
    } else if (shift <= 18) {
        // For 0.35 the shift is 9: 3500000000 / 10^9 is 3 with remainder 500000000, twice which
        // reaches the divisor, so 4 tenths. 10^18 is the largest power of ten an int64_t holds;
        // with a greater shift the score is far below a tenth and stays 0.
        int64_t div = 1;
        for (int k = 0; k < shift; ++k) div *= 10;
        tenths = mantissa / div + ((mantissa % div) * 2 >= div ? 1 : 0);
    }
    QString text = QString::number(tenths / 10) + decimalPoint + QString::number(tenths % 10);
    if (score < 0 && tenths != 0) text.prepend(QLatin1Char('-'));
    return text;
}

// A zero top gives 0 rather than a division by zero. Halves go to the even number in the default
// rounding mode: 1 of 8 is 12.5 and gives 12. The result is not held to 0..100.
int PercentOfTop(double score, double top) {
    if (top == 0) return 0;
    const double p = std::nearbyint(100 * score / top);
    if (!std::isfinite(p)) return 0;
    // Converting a double outside the range of int is undefined, so the value is limited first.
    return static_cast<int>(std::fmax(std::fmin(p, 2147483647.0), -2147483647.0));
}

// --- result grid ---------------------------------------------------------------------------------

namespace {

// The header of the two ranking grids: a name, "Hodnota" and "Percento" in bold, sorted by the
// percentage, best first.
void SetRankingHeader(TGridContent& g, MsgId nameHeader, int nameWidth) {
    // Needs a grid already sized to at least three columns and one row.
    g.FixedRows = 1;
    g.FixedCols = 0;
    const MsgId headers[] = {nameHeader, MsgId::EvalColScore, MsgId::EvalColPercent};
    const int widths[] = {nameWidth, 55, 90};
    for (int c = 0; c < 3; ++c) {
        g.Edit(0, c).Text = Msg(headers[c]);
        g.Edit(0, c).Bold = true;
        g.Columns[c].Width = widths[c];
    }
    // Records the order in which the callers fill the rows; nothing is sorted here.
    g.SortColumn = 2;
    g.SortDescending = true;
}

}  // namespace

TGridContent ClearedResultGrid(int rowCount) {
    TGridContent g;
    // At least one row, because the header is written into row 0 even when the caller asks for
    // none.
    g.Resize(std::max(rowCount, 1), 3);
    SetRankingHeader(g, MsgId::EvalColName, 55);
    return g;
}

TGridContent NoRemedyResultGrid() {
    TGridContent g = ClearedResultGrid(2);
    g.Edit(1, 0).Text = Msg(MsgId::EvalNoRemedies);
    // The message is far wider than the remedy column: it takes the whole row.
    g.Spans.push_back({1, 0, 1, 3});
    return g;
}

// Expects the scores as an evaluation leaves them, ascending. Without survivors only the header
// comes back; the message for that case is made by NoRemedyResultGrid.
TGridContent ResultGridContent(const TEvaluation& ev, const TEvalCatalogue& cat, const QString& dp) {
    const int count = static_cast<int>(ev.FRemedyScores.size());
    TGridContent g = ClearedResultGrid(count + 1);
    if (count == 0) return g;
    // Room for the three cells of each remedy, so that Rich need not grow while the rows are
    // filled.
    g.Rich.reserve(g.Rich.size() + 3 * static_cast<size_t>(count));
    const double top = ev.FRemedyScores.back().Score;
    for (int i = 1; i <= count; ++i) {
        // Row 1 takes the last record: with three remedies, rows 1, 2 and 3 show entries 2, 1 and
        // 0. Equal scores thereby appear in ascending abbreviation order.
        const TRepRemedyRec& r = ev.FRemedyScores[count - i];
        TGridCell& name = g.Edit(i, 0);
        name.Text = cp1250::toUnicode(cat.Abbrev(r.RemId));
        name.Bold = cat.IsPolychrest(r.RemId);
        name.Object = r.RemId;
        g.Edit(i, 1).Text = FormatScore(r.Score, dp);
        TGridCell& bar = g.Edit(i, 2);
        bar.Progress = true;
        bar.ProgressValue = PercentOfTop(r.Score, top);
        bar.Text = QString::number(bar.ProgressValue);
    }
    return g;
}

// --- analysis grid -------------------------------------------------------------------------------

TGridContent ClearedAnalysisGrid() {
    // Just the header over the two fixed columns, with no remedy columns and no footer;
    // AnalysisGridContent returns it when no remedy has survived.
    TGridContent g;
    g.Resize(1, 2);
    g.FixedRows = 1;
    g.FixedCols = 2;
    g.Columns[0].Width = 300;
    g.Columns[1].Width = 40;
    g.Edit(0, 0).Text = QStringLiteral(" ") + Msg(MsgId::EvalColRubric);
    g.Edit(0, 0).Bold = true;
    g.Edit(0, 1).Text = Msg(MsgId::EvalColWeight);
    g.Edit(0, 1).Bold = true;
    g.Edit(0, 1).Centred = true;
    return g;
}

// Row 0 holds the remedies, best at the left from column 2, then comes a row per rubric and two
// footer rows. Four rubrics and three remedies make 7 rows and 5 columns, with the score in row 5
// and the percentage in row 6.
TGridContent AnalysisGridContent(const TEvaluation& ev, const TEvalDesktop& desktop, const TEvalCatalogue& cat,
                                 const QString& dp) {
    const int count = static_cast<int>(ev.FRemedyScores.size());
    if (count == 0) return ClearedAnalysisGrid();
    const int rubrics = static_cast<int>(ev.FRubricOrder.size());  // negative filters have no row
    TGridContent g;
    g.Resize(rubrics + 3, count + 2);
    // Three cells per remedy (heading, score, percentage) and two per rubric (name, weight); the
    // 16 cover the labels, the blank cell and the shared grades.
    g.Rich.reserve(3 * static_cast<size_t>(count) + 2 * static_cast<size_t>(rubrics) + 16);
    g.FixedRows = 1;
    g.FixedCols = 2;
    g.FooterRows = 2;
    const int footer1 = rubrics + 1, footer2 = rubrics + 2;
    g.Spans.push_back({footer1, 0, 1, 2});
    g.Spans.push_back({footer2, 0, 1, 2});
    g.Columns[0] = {300, true, 0, 500};
    g.Columns[1] = {40, true, 50, 0};
    for (int c = 2; c < g.ColCount; ++c) g.Columns[c] = {40, true, 50, 0};

    const double top = ev.FRemedyScores.back().Score;
    for (int i = 1; i <= count; ++i) {
        const TRepRemedyRec& r = ev.FRemedyScores[count - i];
        // Entry count - i lands in column i + 1. The rubric loop below uses the same relation
        // turned round, count - index + 1, and the two have to change together.
        const int col = i + 1;
        TGridCell& head = g.Edit(0, col);
        head.Text = cp1250::toUnicode(cat.Abbrev(r.RemId));
        head.Bold = head.Centred = true;
        head.Object = r.RemId;
        // Every survivor stands in a rubric that is not a negative filter, so every column gets these.
        TGridCell& score = g.Edit(footer1, col);
        score.Text = FormatScore(r.Score, dp);
        score.Bold = score.Centred = true;
        TGridCell& pct = g.Edit(footer2, col);
        pct.Text = QString::number(PercentOfTop(r.Score, top));
        pct.Bold = pct.Centred = true;
    }

    // One cell per distinct grade, shared by every position that shows it.
    std::vector<std::pair<int32_t, uint32_t>> grades;
    // Returns an index into Rich, which stays valid when Rich grows. The few distinct grades make
    // a linear search sufficient.
    auto gradeCell = [&](int32_t grade) {
        for (const auto& [value, cell] : grades)
            if (value == grade) return cell;
        TGridCell cell;
        cell.Text = QString::number(grade);
        cell.Bold = cell.Centred = true;
        grades.emplace_back(grade, g.AddCell(std::move(cell)));
        return grades.back().second;
    };
    // Inverts FRubricOrder into a grid row per desktop index. With three rubrics, the middle one a
    // negative filter, and the order 2, 0, the rows are 2, -1, 1.
    std::vector<int> rowOfRubric(desktop.size(), -1);
    for (int k = 0; k < rubrics; ++k) {
        const int32_t d = ev.FRubricOrder[k];
        // The order must come from an evaluation of this same desktop; an index that does not fit
        // raises instead of reading past the end.
        if (d < 0 || static_cast<size_t>(d) >= desktop.size()) throw EEvaluation("Internal sort error");
        rowOfRubric[d] = k + 1;
    }
    // Marks by column the remedies already placed in the current rubric; one vector serves all the
    // rubrics.
    std::vector<char> written(static_cast<size_t>(count) + 2, 0);
    for (size_t d = 0; d < desktop.size(); ++d) {
        const TEvalRubric& rubric = desktop[d];
        if (rubric.SymNegFilter) continue;
        const int row = rowOfRubric[d];
        // A rubric that is not a negative filter but is missing from the order also shows that
        // order and desktop do not belong together.
        if (row < 0) throw EEvaluation("Internal sort error");
        TGridCell& name = g.Edit(row, 0);
        name.Text = QStringLiteral(" ") + cp1250::toUnicode(rubric.SymName);
        name.Bold = rubric.SymFilter;
        name.FontName = QStringLiteral("Tahoma");
        name.FontSize = 9;
        TGridCell& weight = g.Edit(row, 1);
        weight.Text = QString::number(rubric.Weight);
        weight.Bold = weight.Centred = true;
        for (const TEvalRemedyNode& node : rubric.Remedies) {
            const int32_t index = ev.IndexOfRemedy(node.RemId);
            if (index < 0) continue;  // dropped by the filters
            const int col = count - index + 1;
            // The first of repeated children is the one the score counted.
            if (written[col]) continue;
            written[col] = 1;
            g.Share(row, col, gradeCell(node.Grade));
        }
        // Clears only the marks this rubric set, so the cost follows its length and not the number
        // of columns. It has to be a second pass: clearing in the first would let a repeated
        // remedy overwrite its grade.
        for (const TEvalRemedyNode& node : rubric.Remedies) {
            const int32_t index = ev.IndexOfRemedy(node.RemId);
            if (index >= 0) written[count - index + 1] = 0;
        }
    }

    g.Edit(0, 0).Text = QStringLiteral(" ") + Msg(MsgId::EvalColRubric);
    g.Edit(0, 0).Bold = true;
    g.Edit(0, 1).Text = Msg(MsgId::EvalColWeight);
    g.Edit(0, 1).Bold = g.Edit(0, 1).Centred = true;
    g.Edit(footer2, 0).Text = QStringLiteral(" ") + Msg(MsgId::EvalColPercent);
    g.Edit(footer2, 0).Bold = true;
    g.Edit(footer1, 0).Text = QStringLiteral(" ") + Msg(MsgId::EvalColScore);
    g.Edit(footer1, 0).Bold = true;
    g.SortDescending = true;
    return g;
}

int AnalysisCellColor(const TGridContent& g, int row, int col, const std::array<int, 5>& gradeColor) {
    // The footer is excluded because a percentage of 3 there would otherwise be coloured like
    // grade 3.
    if (!g.Valid(row, col) || col < 2 || row < g.FixedRows || row >= g.RowCount - g.FooterRows) return kWindowColor;
    const QString& t = g.Cell(row, col).Text;
    // The digit itself is the index into gradeColor, so entry 0 is not used here. Blank cells,
    // grade 0 and grades of two digits keep the window colour.
    if (t.size() == 1 && t[0] >= QLatin1Char('1') && t[0] <= QLatin1Char('4')) return gradeColor[t[0].unicode() - '0'];
    return kWindowColor;
}

QString ResultGridHint(const TGridContent& g, int row, int col, const TEvalCatalogue& cat) {
    // Only the name column has a hint; the score and the bar have none.
    if (!g.Valid(row, col) || col != 0) return {};
    const TGridCell& cell = g.Cell(row, 0);
    // A message in place of a remedy (no survivors, a maintenance command's times) shows whole.
    if (cell.Object < 0) return row >= g.FixedRows ? cell.Text.trimmed() : QString();
    return cp1250::toUnicode(cat.Name(cell.Object));
}

QString AnalysisGridHint(const TGridContent& g, int row, int col, const TEvalCatalogue& cat) {
    if (!g.Valid(row, col)) return {};
    const TGridCell& cell = g.Cell(row, col);
    // The header gives a remedy's full name, and the corner and the weight heading, which carry no
    // remedy, give nothing. Below it, column 0 gives its own text, leading space included.
    if (row == 0) return col >= 1 && cell.Object >= 0 ? cp1250::toUnicode(cat.Name(cell.Object)) : QString();
    return col == 0 ? cell.Text : QString();
}

int32_t ResultGridRemedy(const TGridContent& g, int row) {
    // The header row and positions outside the grid give -1; otherwise the number stored when the
    // row was filled is returned.
    if (row < 1 || !g.Valid(row, 0)) return -1;
    return g.Cell(row, 0).Object;
}

int32_t AnalysisGridRemedy(const TGridContent& g, int row, int col) {
    // Remedies are stored in the header cells only, so a click on a grade or footer cell gives -1.
    if (row != 0 || col < 2 || !g.Valid(row, col)) return -1;
    return g.Cell(0, col).Object;
}

// --- family grid ---------------------------------------------------------------------------------

TGridContent FamilyGridContent(const std::vector<TRepFamRec>& families, const QString& dp) {
    TGridContent g;
    const int shown = static_cast<int>(families.size());
    // With no family to show, an empty row still stands below the header.
    g.Resize(std::max(shown + 1, 2), 3);
    SetRankingHeader(g, MsgId::EvalColFamily, 400);
    if (shown == 0) return g;
    // The families come best first, so the top value is at the front, unlike in the remedy scores.
    const double top = families.front().Value;
    for (int i = 0; i < shown; ++i) {
        const TRepFamRec& f = families[i];
        TGridCell& name = g.Edit(i + 1, 0);
        name.Text = cp1250::toUnicode(f.Name) + QStringLiteral(" (") + QString::number(f.Count) + QStringLiteral(")");
        name.Object = f.FamId;
        g.Edit(i + 1, 1).Text = FormatScore(f.Value, dp);
        TGridCell& bar = g.Edit(i + 1, 2);
        bar.Progress = true;
        // A negative top would turn the percentages round: -2 against a top of -1 would be 200.
        // With a top of zero or less each bar therefore stays at 0.
        bar.ProgressValue = top > 0 ? PercentOfTop(f.Value, top) : 0;
        bar.Text = QString::number(bar.ProgressValue);
    }
    return g;
}

}  // namespace galv
