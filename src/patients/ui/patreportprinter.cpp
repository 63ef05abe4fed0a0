#include "patients/ui/patreportprinter.h"

#include <QAbstractTextDocumentLayout>
#include <QFileInfo>
#include <QGraphicsScene>
#include <QLocale>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <QTextDocument>
#include <QtCharts/QBarCategoryAxis>
#include <QtCharts/QChart>
#include <QtCharts/QLineSeries>
#include <QtCharts/QValueAxis>

#include "ground/messages/messages.h"
#include "patients/richtext/rtfdocument.h"
#include "toolkit/icons.h"

namespace galv {

namespace {

constexpr double kMarginMm = 6.35, kTitleMm = 16, kFooterMm = 10, kChartMm = 85;

struct TPageMetrics {
    QRectF page;  // the paintable area, device pixels
    double mm = 1;
    double Mm(double v) const { return v * mm; }
    QRectF Body() const {
        return QRectF(page.left(), page.top() + Mm(kTitleMm), page.width(), page.height() - Mm(kTitleMm + kFooterMm));
    }
};

QFont Font(double points, bool bold = false) {
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPointSizeF(points);
    f.setBold(bold);
    return f;
}

void PaintFrame(QPainter& p, const TPageMetrics& m, const TPatientPrintout& r, int page, int pages) {
    const QRectF band(m.page.left(), m.page.top(), m.page.width(), m.Mm(kTitleMm));
    const double pic = m.Mm(11);
    QIcon icon = TIcons::Icon(TIcon::App);
    if (!icon.isNull()) icon.paint(&p, QRectF(band.left(), band.top(), pic, pic).toRect());
    p.setFont(Font(14, true));
    p.drawText(QRectF(band.left() + pic, band.top(), band.width() - 2 * pic, m.Mm(9)), Qt::AlignCenter, r.Title);
    p.setPen(QPen(Qt::black, m.Mm(0.3)));
    p.drawLine(QPointF(band.left(), band.top() + m.Mm(12)), QPointF(band.right(), band.top() + m.Mm(12)));
    p.setFont(Font(7));
    p.drawText(QRectF(band.left(), band.top() + m.Mm(12), band.width(), m.Mm(4)), Qt::AlignRight | Qt::AlignVCenter,
               Msg(MsgId::PrMaker));
    const QRectF foot(m.page.left(), m.page.bottom() - m.Mm(kFooterMm), m.page.width(), m.Mm(kFooterMm));
    p.drawLine(QPointF(foot.left(), foot.top() + m.Mm(2)), QPointF(foot.right(), foot.top() + m.Mm(2)));
    p.setFont(Font(8));
    const QRectF text(foot.left(), foot.top() + m.Mm(3), foot.width(), m.Mm(6));
    const QLocale locale;
    p.drawText(text, Qt::AlignLeft | Qt::AlignVCenter,
               locale.toString(r.When.date(), QLocale::ShortFormat) + QLatin1Char(' ') +
                   locale.toString(r.When.time(), QLocale::ShortFormat));
    p.drawText(text, Qt::AlignHCenter | Qt::AlignVCenter, QStringLiteral("%1/%2").arg(page).arg(pages));
    p.drawText(text, Qt::AlignRight | Qt::AlignVCenter,
               Msg(MsgId::PrFooterSoftware) + QLatin1Char(' ') + Msg(MsgId::PrWebAddress));
}

void PaintChart(QPainter& p, const QRectF& target, const TPatientPrintout& r) {
    auto* chart = new QChart;
    chart->setTitle(Msg(MsgId::PrChartTitle));
    chart->setAnimationOptions(QChart::NoAnimation);
    QStringList labels;
    for (const auto& pt : r.Chart) {
        // Categories must differ: two diagnoses of one day get invisible marks.
        QString label = pt.Label.isEmpty() ? QStringLiteral(" ") : pt.Label;
        while (labels.contains(label)) label += QChar(0x200B);
        labels << label;
    }
    auto* x = new QBarCategoryAxis;
    x->append(labels);
    auto* y = new QValueAxis;
    y->setRange(0, 100);
    chart->addAxis(x, Qt::AlignBottom);
    chart->addAxis(y, Qt::AlignLeft);
    const std::pair<MsgId, int THistoryChartPoint::*> series[] = {
        {MsgId::PrSeriesBody, &THistoryChartPoint::Body},         {MsgId::PrSeriesEnergy, &THistoryChartPoint::Energy},
        {MsgId::PrSeriesMind, &THistoryChartPoint::Mind},         {MsgId::PrSeriesEmotions, &THistoryChartPoint::Emotions},
        {MsgId::PrSeriesAwakening, &THistoryChartPoint::Awakening}};
    for (const auto& [name, field] : series) {
        auto* s = new QLineSeries;
        s->setName(Msg(name));
        s->setPointsVisible(true);
        for (size_t i = 0; i < r.Chart.size(); ++i) s->append(double(i), r.Chart[i].*field);
        chart->addSeries(s);
        s->attachAxis(x);
        s->attachAxis(y);
    }
    QGraphicsScene scene;
    scene.addItem(chart);
    const QSizeF logical(960, 960 * target.height() / target.width());
    chart->resize(logical);
    scene.setSceneRect(QRectF(QPointF(0, 0), logical));
    scene.render(&p, target, scene.sceneRect());
}

// One pass over the pages: counts them, and paints them when painting.
int Pass(QPagedPaintDevice& device, QPainter* p, const TPageMetrics& m, const TPatientPrintout& r, int pages) {
    int page = 1;
    auto newPage = [&] {
        if (p) device.newPage();
        ++page;
        if (p) PaintFrame(*p, m, r, page, pages);
    };
    if (p) PaintFrame(*p, m, r, page, pages);
    const QRectF body = m.Body();
    if (r.IsRichText) {
        QTextDocument doc;
        LoadRtf(doc, r.Rtf);
        doc.setPageSize(body.size() / (m.mm * 25.4 / 96.0));  // laid out at 96 dpi, scaled to the device
        const int n = std::max(1, doc.pageCount());
        for (int i = 0; i < n; ++i) {
            if (i > 0) newPage();
            if (!p) continue;
            p->save();
            const double scale = m.mm * 25.4 / 96.0;
            p->translate(body.topLeft());
            p->scale(scale, scale);
            const QSizeF ps = doc.pageSize();
            p->translate(0, -i * ps.height());
            QRectF clip(0, i * ps.height(), ps.width(), ps.height());
            QAbstractTextDocumentLayout::PaintContext ctx;
            ctx.clip = clip;
            p->setClipRect(clip);
            doc.documentLayout()->draw(p, ctx);
            p->restore();
        }
        return page;
    }
    const QFont cellFont = Font(8), headFont = Font(8, true);
    const double rowH = QFontMetricsF(cellFont, &device).height() * 1.35;
    double total = 0;
    for (int w : r.Weights) total += w;
    std::vector<QRectF> cols;
    double x = body.left();
    for (int w : r.Weights) {
        const double cw = body.width() * w / std::max(1.0, total);
        cols.emplace_back(x, 0, cw, rowH);
        x += cw;
    }
    double y = body.top();
    auto header = [&] {
        if (p) {
            p->setFont(headFont);
            const QFontMetricsF hm(headFont, &device);
            for (int c = 0; c < r.Columns.size() && c < int(cols.size()); ++c) {
                const QRectF cell = cols[size_t(c)].translated(0, y).adjusted(m.Mm(0.5), 0, -m.Mm(0.5), 0);
                p->drawText(cell, Qt::AlignLeft | Qt::AlignVCenter, hm.elidedText(r.Columns[c], Qt::ElideRight, cell.width()));
            }
            p->drawLine(QPointF(body.left(), y + rowH), QPointF(body.right(), y + rowH));
        }
        y += rowH + m.Mm(1);
    };
    header();
    const QFontMetricsF fm(cellFont, &device);
    size_t i = 0;
    while (i < r.Rows.size()) {
        size_t end = i + 1;
        if (!r.Groups.isEmpty())
            while (end < r.Rows.size() && r.Groups[int(end)] == r.Groups[int(i)]) ++end;
        const double groupH = double(end - i) * rowH + m.Mm(1);
        // Kept on one page when it fits on one; a longer group is split.
        if (y + groupH > body.bottom() && y > body.top() + 2 * rowH && groupH <= body.height() - rowH) {
            newPage();
            y = body.top();
            header();
        }
        for (size_t k = i; k < end; ++k) {
            if (y + rowH > body.bottom()) {
                newPage();
                y = body.top();
                header();
            }
            if (p) {
                p->setFont(cellFont);
                for (int c = 0; c < r.Rows[k].size() && c < int(cols.size()); ++c) {
                    const QRectF cell = cols[size_t(c)].translated(0, y).adjusted(m.Mm(0.5), 0, -m.Mm(0.5), 0);
                    p->drawText(cell, Qt::AlignLeft | Qt::AlignVCenter,
                                fm.elidedText(r.Rows[k][c].simplified(), Qt::ElideRight, cell.width()));
                }
            }
            y += rowH;
        }
        if (!r.Groups.isEmpty() && p) p->drawLine(QPointF(body.left(), y), QPointF(body.right(), y));
        y += r.Groups.isEmpty() ? 0 : m.Mm(1);
        i = end;
    }
    if (r.HasChart) {
        const double h = std::min(m.Mm(kChartMm), body.height());
        if (y + h > body.bottom()) {
            newPage();
            y = body.top();
        }
        if (p) PaintChart(*p, QRectF(body.left(), y + m.Mm(2), body.width(), h - m.Mm(2)), r);
    }
    return page;
}

}  // namespace

TPatientPrintout PersonListPrintout(const std::vector<TPersonReportRec>& rows) {
    TPatientPrintout r;
    r.DocumentName = r.Title = Msg(MsgId::PrPersonListName);
    r.Columns = {Msg(MsgId::PrColName),   Msg(MsgId::PrColGender), Msg(MsgId::PrColBirthDate), Msg(MsgId::PrColCity),
                 Msg(MsgId::PrColMobile), Msg(MsgId::PrColPhone),  Msg(MsgId::PrColEmail)};
    r.Weights = {30, 10, 12, 18, 14, 14, 24};
    for (const auto& row : rows) {
        QStringList cells;
        for (const QString& f : PersonReportFields()) cells << GetPersonFieldValue(row, f);
        r.Rows.push_back(cells);
    }
    r.When = QDateTime::currentDateTime();
    return r;
}

TPatientPrintout HistoryPrintout(const THistoryReport& report) {
    TPatientPrintout r;
    r.DocumentName = Msg(MsgId::PrHistoryName);
    r.Title = Msg(MsgId::PrHistoryName) + QStringLiteral(" - ") + report.HistoryReportName;
    r.Landscape = true;
    r.Columns = {Msg(MsgId::PrColStateDate),  Msg(MsgId::PrColStateType), Msg(MsgId::PrColBody),
                 Msg(MsgId::PrColEnergy),     Msg(MsgId::PrColMind),      Msg(MsgId::PrColEmotion),
                 Msg(MsgId::PrColAwakening),  Msg(MsgId::PrColState),     Msg(MsgId::PrColTreatmentDate),
                 Msg(MsgId::PrColRemedy),     Msg(MsgId::PrColTreatmentNote)};
    r.Weights = {17, 11, 7, 8, 7, 7, 8, 27, 14, 24, 28};
    const QStringList fields = {"StateDate",   "StateType",      "BodyState",     "EnergyState",
                                "MindState",   "EmotionsState",  "AwakeningState", "StateComment",
                                "TreatmentStart", "RemedyName",  "ResKeywords"};
    for (const auto& row : report.Rows) {
        QStringList cells;
        for (const QString& f : fields) cells << GetHistoryFieldValue(row, f);
        r.Rows.push_back(cells);
        r.Groups << row.StateId;
    }
    r.HasChart = true;
    r.Chart = report.Points;
    r.When = QDateTime::currentDateTime();
    return r;
}

TPatientPrintout RichTextPrintout(const QString& title, const std::string& rtf) {
    TPatientPrintout r;
    r.DocumentName = Msg(MsgId::PrRichTextName);
    r.Title = title;
    r.IsRichText = true;
    r.Rtf = rtf;
    r.When = QDateTime::currentDateTime();
    return r;
}

int PaintPatientPrintout(QPagedPaintDevice& device, const TPatientPrintout& printout) {
    device.setPageLayout(QPageLayout(QPageSize(QPageSize::A4),
                                     printout.Landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                                     QMarginsF(kMarginMm, kMarginMm, kMarginMm, kMarginMm), QPageLayout::Millimeter));
    TPageMetrics m;
    const QRect paint = device.pageLayout().paintRectPixels(device.logicalDpiX());
    m.page = QRectF(0, 0, paint.width(), paint.height());
    m.mm = device.logicalDpiY() / 25.4;
    const int pages = Pass(device, nullptr, m, printout, 0);
    QPainter p(&device);
    if (!p.isActive()) return 0;
    Pass(device, &p, m, printout, pages);
    return pages;
}

bool WritePatientPdf(const QString& fileName, const TPatientPrintout& printout, int* pages) {
    // Written beside the target and renamed over it: a failed report leaves no half file.
    QSaveFile out(fileName);
    if (!out.open(QIODevice::WriteOnly)) return false;
    int n = 0;
    {
        QPdfWriter pdf(&out);
        pdf.setResolution(300);
        pdf.setTitle(printout.DocumentName);
        pdf.setCreator(Msg(MsgId::PrFooterSoftware));
        const QString keywords = Msg(MsgId::PrPdfKeywords);
        pdf.setDocumentXmpMetadata(
            QStringLiteral("<?xpacket begin=\"\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>"
                           "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">"
                           "<rdf:Description rdf:about=\"\" xmlns:pdf=\"http://ns.adobe.com/pdf/1.3/\" "
                           "xmlns:dc=\"http://purl.org/dc/elements/1.1/\"><pdf:Keywords>%1</pdf:Keywords>"
                           "<dc:title><rdf:Alt><rdf:li xml:lang=\"x-default\">%2</rdf:li></rdf:Alt></dc:title>"
                           "<dc:subject><rdf:Bag><rdf:li>%1</rdf:li></rdf:Bag></dc:subject>"
                           "</rdf:Description></rdf:RDF></x:xmpmeta><?xpacket end=\"w\"?>")
                .arg(keywords.toHtmlEscaped(), printout.DocumentName.toHtmlEscaped())
                .toUtf8());
        n = PaintPatientPrintout(pdf, printout);
    }
    if (n == 0 || !out.commit()) return false;
    if (pages) *pages = n;
    return true;
}

}  // namespace galv
