#include "patients/ui/patreportprinter.h"

#include <QAbstractTextDocumentLayout>
#include <QFileInfo>
#include <QGraphicsScene>
#include <QLocale>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <QTextDocument>
#include <QTextLayout>
#include <QtCharts/QBarCategoryAxis>
#include <QtCharts/QChart>
#include <QtCharts/QLineSeries>
#include <QtCharts/QValueAxis>
#include <algorithm>
#include <cmath>
#include <memory>

#include "ground/messages/messages.h"
#include "patients/richtext/rtfdocument.h"
#include "toolkit/icons.h"

namespace galv {

namespace {

constexpr double kMarginMm = 6.35, kTitleMm = 16, kFooterMm = 10, kChartMm = 85;
// The title band repeats on every page: a title takes at most this share of the page's height.
constexpr double kTitleShare = 0.25;
// A title is laid out from at most this many characters (more never fits in its share of the page).
constexpr qsizetype kMaxTitleChars = 4000;
// A cell prints whole up to this many characters; a longer one (only a damaged or hostile record holds
// one) ends in "…" rather than taking the memory and the pages of its whole text.
constexpr qsizetype kMaxCellChars = 32768;

QFont Font(double points, bool bold = false) {
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPointSizeF(points);
    f.setBold(bold);
    return f;
}

// A text broken into lines of a width: at blanks, and within a word only where the word alone is
// wider than the line.
class TTextBlock {
public:
    TTextBlock(const QString& text, const QFont& font, const QPaintDevice* device, double width,
               Qt::Alignment align = Qt::AlignLeft)
        : FLayout(std::make_unique<QTextLayout>(text, font, device)) {
        LineHeight = QFontMetricsF(font, device).lineSpacing();
        QTextOption option(align);
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        FLayout->setTextOption(option);
        FLayout->setCacheEnabled(true);
        FLayout->beginLayout();
        for (int i = 0;; ++i) {
            QTextLine line = FLayout->createLine();
            if (!line.isValid()) break;
            line.setLineWidth(std::max(1.0, width));
            line.setPosition(QPointF(0, i * LineHeight));
        }
        FLayout->endLayout();
    }
    int Lines() const { return FLayout->lineCount(); }
    QString LineText(int i) const {
        const QTextLine line = FLayout->lineAt(i);
        return FLayout->text().mid(line.textStart(), line.textLength());
    }
    // Lines [from, to) with the first of them at topLeft.
    void Draw(QPainter& p, const QPointF& topLeft, int from, int to) const {
        for (int i = from; i < to && i < Lines(); ++i)
            FLayout->lineAt(i).draw(&p, QPointF(topLeft.x(), topLeft.y() - from * LineHeight));
    }
    double LineHeight = 0;

private:
    std::unique_ptr<QTextLayout> FLayout;
};

// The title: wrapped within the band, centred; a title longer than its share of the page ends in "…".
TTextBlock TitleBlock(const QString& title, const QFont& font, const QPaintDevice* device, double width,
                      int maxLines) {
    TTextBlock block(title.left(kMaxTitleChars), font, device, width, Qt::AlignHCenter);
    if (block.Lines() <= maxLines) return block;
    QString kept;
    for (int i = 0; i < maxLines - 1; ++i) kept += block.LineText(i);
    QString rest = block.LineText(maxLines - 1);
    for (int i = maxLines; i < block.Lines(); ++i) rest += block.LineText(i);
    kept += QFontMetricsF(font, device).elidedText(rest, Qt::ElideRight, width);
    return TTextBlock(kept, font, device, width, Qt::AlignHCenter);
}

struct TPageMetrics {
    QRectF page;  // the paintable area, device pixels
    double mm = 1;
    double titleBox = 0;  // the height the title's lines take (at least the band's own)
    double Mm(double v) const { return v * mm; }
    double TitleBand() const { return titleBox + Mm(kTitleMm - 9); }
    QRectF Body() const {
        return QRectF(page.left(), page.top() + TitleBand(), page.width(), page.height() - TitleBand() - Mm(kFooterMm));
    }
};

void PaintFrame(QPainter& p, const TPageMetrics& m, const TTextBlock& title, const TPatientPrintout& r, int page,
                int pages) {
    const QRectF band(m.page.left(), m.page.top(), m.page.width(), m.TitleBand());
    const double pic = m.Mm(11);
    QIcon icon = TIcons::Icon(TIcon::App);
    if (!icon.isNull()) icon.paint(&p, QRectF(band.left(), band.top(), pic, pic).toRect());
    const double titleH = title.Lines() * title.LineHeight;
    title.Draw(p, QPointF(band.left() + pic, band.top() + (m.titleBox - titleH) / 2), 0, title.Lines());
    const double rule = band.top() + m.titleBox + m.Mm(3);
    p.setPen(QPen(Qt::black, m.Mm(0.3)));
    p.drawLine(QPointF(band.left(), rule), QPointF(band.right(), rule));
    p.setFont(Font(7));
    p.drawText(QRectF(band.left(), rule, band.width(), m.Mm(4)), Qt::AlignRight | Qt::AlignVCenter, Msg(MsgId::PrMaker));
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

QString CellText(const QString& text) {
    const QString t = text.simplified();
    return t.size() > kMaxCellChars ? t.left(kMaxCellChars) + QChar(0x2026) : t;
}

// Column widths within room: each column its longest text when all fit (what is left shared by the
// weights). Otherwise the columns whose longest text is within an even share keep it; the others get
// at least their longest word, and as much more as makes their longest texts about equally many lines
// high. When even the longest words do not fit, only the widest are cut down, to what the page holds.
std::vector<double> ColumnWidths(const std::vector<double>& least, const std::vector<double>& most,
                                 const std::vector<int>& weights, double room) {
    const size_t n = least.size();
    std::vector<double> w(n, 0);
    if (n == 0) return w;
    double sumMost = 0, sumWeight = 0;
    for (size_t c = 0; c < n; ++c) {
        sumMost += most[c];
        sumWeight += std::max(0, weights[c]);
    }
    if (sumMost <= room) {
        for (size_t c = 0; c < n; ++c)
            w[c] = most[c] + (room - sumMost) * (sumWeight > 0 ? std::max(0, weights[c]) / sumWeight : 1.0 / double(n));
        return w;
    }
    const double share = room / double(n);
    double fixed = 0, wideLeast = 0;
    for (size_t c = 0; c < n; ++c) {
        if (most[c] <= share)
            fixed += most[c];
        else
            wideLeast += least[c];
    }
    if (fixed + wideLeast <= room) {
        // The wide columns at most[c] / lines, within [least, most], for the number of lines that fills the room.
        auto fill = [&](double lines) {
            double sum = 0;
            for (size_t c = 0; c < n; ++c)
                w[c] = most[c] <= share ? most[c] : std::clamp(most[c] / lines, least[c], most[c]);
            for (double v : w) sum += v;
            return sum;
        };
        double lo = 1, hi = 2;
        while (fill(hi) > room && hi < 1e9) hi *= 2;
        for (int i = 0; i < 60; ++i) {
            const double mid = (lo + hi) / 2;
            (fill(mid) > room ? lo : hi) = mid;
        }
        const double sum = fill(hi);
        // What the search leaves goes to the wide columns.
        double wide = 0;
        for (size_t c = 0; c < n; ++c)
            if (most[c] > share) wide += w[c];
        for (size_t c = 0; c < n; ++c)
            if (most[c] > share && wide > 0) w[c] += (room - sum) * w[c] / wide;
        return w;
    }
    // The level that the widest columns are cut down to, so that all together fill the room.
    std::vector<double> sorted = least;
    std::sort(sorted.begin(), sorted.end());
    double left = room, level = sorted.back();
    for (size_t i = 0; i < n; ++i) {
        if (sorted[i] * double(n - i) > left) {
            level = left / double(n - i);
            break;
        }
        left -= sorted[i];
    }
    for (size_t c = 0; c < n; ++c) w[c] = std::min(least[c], level);
    return w;
}

// The columns and the lines of every cell, laid out once for both passes.
struct TTable {
    std::vector<double> x, width;
    std::vector<TTextBlock> head;
    std::vector<std::vector<TTextBlock>> rows;
    double lineHeight = 0, pad = 0, inset = 0;

    TTable(const TPatientPrintout& r, const QPaintDevice* device, const TPageMetrics& m) {
        const QFont cellFont = Font(8), headFont = Font(8, true);
        const QFontMetricsF cellMetrics(cellFont, device), headMetrics(headFont, device);
        lineHeight = std::max(cellMetrics.lineSpacing(), headMetrics.lineSpacing());
        pad = cellMetrics.height() * 0.35;
        inset = m.Mm(1);
        const QRectF body = m.Body();
        const size_t n = r.Weights.size();
        std::vector<QStringList> cells;
        cells.reserve(r.Rows.size());
        for (const QStringList& row : r.Rows) {
            QStringList texts;
            for (int c = 0; c < row.size() && c < int(n); ++c) texts << CellText(row[c]);
            cells.push_back(texts);
        }
        // least: the column title whole and the longest word; most: the longest text on one line.
        std::vector<double> least(n, 0), most(n, 0);
        const double room = body.width(), wordCap = 2 * room / std::max<double>(1, double(n));
        for (size_t c = 0; c < n && c < size_t(r.Columns.size()); ++c)
            least[c] = most[c] = headMetrics.horizontalAdvance(r.Columns[int(c)]);
        for (const QStringList& row : cells)
            for (int c = 0; c < row.size(); ++c) {
                const size_t k = size_t(c);
                most[k] = std::max(most[k], cellMetrics.horizontalAdvance(row[c]));
                for (const QString& word : row[c].split(QLatin1Char(' '), Qt::SkipEmptyParts))
                    least[k] = std::max(least[k], std::min(wordCap, cellMetrics.horizontalAdvance(word)));
            }
        for (size_t c = 0; c < n; ++c) {
            least[c] += 2 * inset;
            most[c] = std::max(most[c] + 2 * inset, least[c]);
        }
        width = ColumnWidths(least, most, r.Weights, room);
        double at = body.left();
        for (size_t c = 0; c < n; ++c) {
            x.push_back(at);
            at += width[c];
        }
        // Lines a little wider than measured: a text measured whole must not wrap for a rounding.
        auto lineWidth = [&](size_t c) { return width[c] - 1.5 * inset; };
        for (size_t c = 0; c < n && c < size_t(r.Columns.size()); ++c)
            head.emplace_back(r.Columns[int(c)], headFont, device, lineWidth(c));
        rows.resize(cells.size());
        for (size_t k = 0; k < cells.size(); ++k)
            for (int c = 0; c < cells[k].size(); ++c)
                rows[k].emplace_back(cells[k][c], cellFont, device, lineWidth(size_t(c)));
    }
    static int Lines(const std::vector<TTextBlock>& cells) {
        int lines = 1;
        for (const TTextBlock& b : cells) lines = std::max(lines, b.Lines());
        return lines;
    }
    double Height(int lines) const { return lines * lineHeight + pad; }
    // Lines [from, from + count) of each cell, the row's top at y.
    void Draw(QPainter& p, const std::vector<TTextBlock>& cells, double y, int from, int count) const {
        for (size_t c = 0; c < cells.size(); ++c)
            cells[c].Draw(p, QPointF(x[c] + inset, y + pad / 2), from, from + count);
    }
};

// One pass over the pages: counts them, and paints them when painting.
int Pass(QPagedPaintDevice& device, QPainter* p, const TPageMetrics& m, const TTextBlock& title,
         const TTable* table, const TPatientPrintout& r, int pages) {
    int page = 1;
    auto newPage = [&] {
        if (p) device.newPage();
        ++page;
        if (p) PaintFrame(*p, m, title, r, page, pages);
    };
    if (p) PaintFrame(*p, m, title, r, page, pages);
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
    const TTable& t = *table;
    const double headH = t.Height(TTable::Lines(t.head));
    double y = body.top();
    bool rowsOnPage = false;
    auto header = [&] {
        if (p) {
            t.Draw(*p, t.head, y, 0, TTable::Lines(t.head));
            p->drawLine(QPointF(body.left(), y + headH), QPointF(body.right(), y + headH));
        }
        y += headH + m.Mm(1);
        rowsOnPage = false;
    };
    auto nextPage = [&] {
        newPage();
        y = body.top();
        header();
    };
    // Room for a row below the header of a page of its own.
    const double pageRoom = body.bottom() - (body.top() + headH + m.Mm(1));
    header();
    size_t i = 0;
    while (i < t.rows.size()) {
        size_t end = i + 1;
        if (!r.Groups.isEmpty())
            while (end < t.rows.size() && r.Groups[int(end)] == r.Groups[int(i)]) ++end;
        double groupH = m.Mm(1);
        for (size_t k = i; k < end; ++k) groupH += t.Height(TTable::Lines(t.rows[k]));
        // Kept on one page when it fits on one; a longer group is split.
        if (y + groupH > body.bottom() && rowsOnPage && groupH <= pageRoom) nextPage();
        for (size_t k = i; k < end; ++k) {
            const int lines = TTable::Lines(t.rows[k]);
            if (y + t.Height(lines) > body.bottom() && rowsOnPage && t.Height(lines) <= pageRoom) nextPage();
            // A row taller than a page goes on over the next pages, line by line.
            for (int from = 0; from < lines;) {
                int fit = int(std::floor((body.bottom() - y - t.pad) / t.lineHeight));
                if (fit < 1 && rowsOnPage) {
                    nextPage();
                    continue;
                }
                fit = std::clamp(fit, 1, lines - from);
                if (p) t.Draw(*p, t.rows[k], y, from, fit);
                y += t.Height(fit);
                from += fit;
                rowsOnPage = true;
                if (from < lines) nextPage();
            }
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
    // The title between the picture and as much room on the right, so that it stays centred.
    const QFont titleFont = Font(14, true);
    const double titleLine = QFontMetricsF(titleFont, &device).lineSpacing();
    const int maxLines = std::max(1, int((m.page.height() * kTitleShare - m.Mm(kTitleMm - 9)) / titleLine));
    const TTextBlock title = TitleBlock(printout.Title, titleFont, &device, m.page.width() - 2 * m.Mm(11), maxLines);
    m.titleBox = std::max(m.Mm(9), title.Lines() * title.LineHeight);
    std::unique_ptr<TTable> table;
    if (!printout.IsRichText) table = std::make_unique<TTable>(printout, &device, m);
    const int pages = Pass(device, nullptr, m, title, table.get(), printout, 0);
    QPainter p(&device);
    if (!p.isActive()) return 0;
    Pass(device, &p, m, title, table.get(), printout, pages);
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
