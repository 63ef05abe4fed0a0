/*
 * Converts between the RTF model and Qt's text document in both directions. LoadRtf parses text
 * into a model and rebuilds the document from it; SaveRtf walks the document's blocks and
 * fragments back into a model and writes that out. A model paragraph corresponds to a text block,
 * a run to a stretch of equal character format, and a bullet to membership in a text list. Soft
 * line ends are translated on the way in and out.
 */
#include "patients/richtext/rtfdocument.h"

#include <QFont>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>

namespace galv {

namespace {

// Size counts half points, so 24 becomes 12 pt. An empty Font or a negative Color sets nothing,
// which leaves the document's default in force.
QTextCharFormat charFormatOf(const TRtfRun& r) {
    QTextCharFormat f;
    if (!r.Font.isEmpty()) f.setFontFamilies({r.Font});
    f.setFontPointSize(r.Size / 2.0);
    f.setFontWeight(r.Bold ? QFont::Bold : QFont::Normal);
    f.setFontItalic(r.Italic);
    f.setFontUnderline(r.Underline);
    f.setFontStrikeOut(r.Strike);
    if (r.Color >= 0) f.setForeground(QColor::fromRgb(static_cast<QRgb>(r.Color)));
    return f;
}

Qt::Alignment alignmentOf(TRtfAlign a) {
    switch (a) {
        case TRtfAlign::Center: return Qt::AlignHCenter;
        case TRtfAlign::Right: return Qt::AlignRight;
        default: return Qt::AlignLeft;
    }
}

// A run without a size or font of its own is shown in the editor's default font: it is written so,
// and reads back as it was shown.
TRtfRun runOf(const QTextCharFormat& f, const QString& text, const QFont& shownIn) {
    TRtfRun r;
    const QStringList families = f.fontFamilies().toStringList();
    r.Font = families.isEmpty() ? shownIn.family() : families.first();
    const double pt = f.fontPointSize() > 0 ? f.fontPointSize() : shownIn.pointSizeF();
    // Back to half points, rounded: 10.5 pt gives 21. A default font sized in pixels reports -1
    // points, and then 24, that is 12 pt, is used.
    r.Size = pt > 0 ? static_cast<int>(pt * 2 + 0.5) : 24;
    r.Bold = f.fontWeight() >= QFont::Bold;
    r.Italic = f.fontItalic();
    r.Underline = f.fontUnderline();
    r.Strike = f.fontStrikeOut();
    // Without the mask the opaque alpha byte would make the int negative, which charFormatOf reads
    // as no colour.
    if (f.hasProperty(QTextFormat::ForegroundBrush) && f.foreground().style() != Qt::NoBrush)
        r.Color = static_cast<int>(f.foreground().color().rgb() & 0xFFFFFF);
    r.Text = text;
    // Line breaks inside a paragraph are the rich edit's soft line ends.
    r.Text.replace(QChar::LineSeparator, QLatin1Char('\n'));
    return r;
}

}  // namespace

void ModelToTextDocument(const TRtfDocument& model, QTextDocument& doc) {
    doc.clear();
    QTextCursor c(&doc);
    QTextList* list = nullptr;
    for (size_t i = 0; i < model.Paragraphs.size(); ++i) {
        const TRtfParagraph& p = model.Paragraphs[i];
        QTextBlockFormat bf;
        bf.setAlignment(alignmentOf(p.Align));
        // A cleared document still holds one empty block. The first paragraph reformats it;
        // inserting a block there would leave an empty line on top.
        if (i == 0)
            c.setBlockFormat(bf);
        else
            c.insertBlock(bf);
        // Neighbouring bullet paragraphs share one list; a plain paragraph between them ends it,
        // and the next bullet starts a new one.
        if (p.Bullet) {
            if (list)
                list->add(c.block());
            else
                list = c.createList(QTextListFormat::ListDisc);
        } else {
            list = nullptr;
        }
        for (const TRtfRun& r : p.Runs) {
            QString text = r.Text;
            // A plain newline passed to insertText would start a new block and split the
            // paragraph.
            text.replace(QLatin1Char('\n'), QChar::LineSeparator);
            c.insertText(text, charFormatOf(r));
        }
    }
}

TRtfDocument TextDocumentToModel(const QTextDocument& doc) {
    TRtfDocument m;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        TRtfParagraph p;
        const Qt::Alignment a = b.blockFormat().alignment() & Qt::AlignHorizontal_Mask;
        // Justified text has no counterpart here and becomes Left.
        p.Align = a & Qt::AlignHCenter ? TRtfAlign::Center : a & Qt::AlignRight ? TRtfAlign::Right : TRtfAlign::Left;
        p.Bullet = b.textList() != nullptr;
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            if (f.isValid()) p.Runs.push_back(runOf(f.charFormat(), f.text(), doc.defaultFont()));
        }
        m.Paragraphs.push_back(std::move(p));
    }
    m.Normalize();
    return m;
}

void LoadRtf(QTextDocument& doc, std::string_view rtf) { ModelToTextDocument(ReadRtf(rtf), doc); }

std::string SaveRtf(const QTextDocument& doc) { return WriteRtf(TextDocumentToModel(doc)); }

}  // namespace galv
