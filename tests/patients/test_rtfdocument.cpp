// RTF through QTextDocument, as the patient window's rich edits hold it.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>

#include "patients/richtext/rtfdocument.h"

using namespace galv;

namespace {
// Qt allows one application object per process and needs it for fonts, so it is made on first use
// and kept. QGuiApplication holds on to argc and argv by reference, hence they are static too and
// outlive the call.
QGuiApplication& app() {
    static int argc = 1;
    static char name[] = "test";
    static char* argv[] = {name, nullptr};
    static QGuiApplication a(argc, argv);
    return a;
}
}  // namespace

TEST(RtfDocument, FormattingSurvivesTheTextDocument) {
    app();
    const std::string rtf =
        "{\\rtf1\\ansi\\ansicpg1250\\deff0{\\fonttbl{\\f0\\fnil\\fcharset238 Arial;}{\\f1\\fnil\\fcharset238 Courier New;}"
        "{\\f2\\fnil\\fcharset2 Symbol;}}{\\colortbl ;\\red0\\green128\\blue0;}"
        "\\pard\\qc\\b Nadpis \\'9a\\b0\\par"
        "\\pard\\qr\\f1\\fs32\\i\\ul kurz\\ulnone\\strike x\\strike0\\cf1 zelen\\'e1\\line nov\\'fd riadok\\par"
        "\\pard{\\pntext\\f2\\'B7\\tab}{\\*\\pn\\pnlvlblt\\pnf2{\\pntxtb\\'B7}}\\plain jeden\\par"
        "{\\pntext\\f2\\'B7\\tab}dva\\par\\pard koniec\\par}";
    const TRtfDocument model = ReadRtf(rtf);
    QTextDocument doc;
    LoadRtf(doc, rtf);
    // Five paragraphs give five blocks; the \line in the second stays inside its block.
    EXPECT_EQ(doc.blockCount(), 5);
    // The mask drops the vertical flags, so only the horizontal alignment is compared.
    EXPECT_EQ(doc.begin().blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    const QTextBlock bullet = doc.findBlockByNumber(2);
    ASSERT_NE(bullet.textList(), nullptr);
    EXPECT_EQ(bullet.textList(), doc.findBlockByNumber(3).textList()) << "one list for adjacent bullets";
    EXPECT_EQ(doc.findBlockByNumber(4).textList(), nullptr);

    // Compared with the model read straight from the RTF, so anything the text document cannot
    // hold or hand back shows up as a difference.
    const TRtfDocument back = TextDocumentToModel(doc);
    ASSERT_EQ(back.Paragraphs.size(), model.Paragraphs.size());
    for (size_t i = 0; i < model.Paragraphs.size(); ++i)
        EXPECT_TRUE(back.Paragraphs[i] == model.Paragraphs[i]) << i << " " << back.Paragraphs[i].Text().toStdString();
    EXPECT_EQ(RtfPlainText(SaveRtf(doc)), model.PlainText());
}

TEST(RtfDocument, EditedTextIsSavedAndReadBack) {
    app();
    QTextDocument doc;
    QTextCursor c(&doc);
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    bold.setFontFamilies({QStringLiteral("Arial")});
    // Points here but half-points in the model, so 14 is expected back as 28.
    bold.setFontPointSize(14);
    c.insertText(QStringLiteral("Pacientka udáva "), QTextCharFormat());
    c.insertText(QStringLiteral("ťažkosti"), bold);
    c.insertBlock();
    // Turns the block just inserted into a list item; the first paragraph stays outside the list.
    c.createList(QTextListFormat::ListDisc);
    c.insertText(QStringLiteral("ráno"));
    const std::string rtf = SaveRtf(doc);
    const TRtfDocument m = ReadRtf(rtf);
    // The bullet is a property of the paragraph and adds no character to the plain text.
    EXPECT_EQ(m.PlainText(), QStringLiteral("Pacientka udáva ťažkosti\r\nráno"));
    ASSERT_EQ(m.Paragraphs.size(), 2u);
    EXPECT_TRUE(m.Paragraphs[1].Bullet);
    // The plain and the bold stretch must stay two runs, or the bold would spread or vanish.
    ASSERT_EQ(m.Paragraphs[0].Runs.size(), 2u);
    EXPECT_TRUE(m.Paragraphs[0].Runs[1].Bold);
    EXPECT_EQ(m.Paragraphs[0].Runs[1].Size, 28);

    // An emptied text saves as an empty plain text.
    QTextDocument empty;
    EXPECT_EQ(RtfPlainText(SaveRtf(empty)), QString());
}
