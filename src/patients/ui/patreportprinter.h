#pragma once
// The page painter of the patient reports: a title band (picture, bold centred title wrapped within
// the page, line, maker), column titles, rows whose texts wrap within their columns (each column as
// wide as its texts need, within the page; a group of rows kept on one page when it fits, a line
// after each), the history chart, or a formatted text over pages; the footer with the print date and
// time, "n/m" and the program's name. Paints twice, so the page count is known.
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <string>
#include <vector>

#include "patients/reports/patreports.h"

class QPagedPaintDevice;

namespace galv {

struct TPatientPrintout {
    QString DocumentName;
    QString Title;
    bool Landscape = false;
    QStringList Columns;
    std::vector<int> Weights;          // how the room left over is shared among the columns
    std::vector<QStringList> Rows;
    QStringList Groups;                // the group of each row; empty: no groups
    bool HasChart = false;
    std::vector<THistoryChartPoint> Chart;
    bool IsRichText = false;
    std::string Rtf;
    QDateTime When;
};

TPatientPrintout PersonListPrintout(const std::vector<TPersonReportRec>& rows);
TPatientPrintout HistoryPrintout(const THistoryReport& report);
TPatientPrintout RichTextPrintout(const QString& title, const std::string& rtf);

// Sets the page (A4, landscape for the history, 6.35 mm margins), paints every page and returns
// their number.
int PaintPatientPrintout(QPagedPaintDevice& device, const TPatientPrintout& printout);
// The printout as a PDF file (title, creator, keywords); the pages through pages. False when the
// file cannot be written.
bool WritePatientPdf(const QString& fileName, const TPatientPrintout& printout, int* pages = nullptr);

}  // namespace galv
