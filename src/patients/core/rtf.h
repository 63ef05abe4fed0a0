#pragma once
// RTF as the patient records keep it: a reader into a small model of formatted paragraphs (and plain
// text for the search), and a writer back. The reader takes any bytes: unknown words are ignored,
// braces need not balance, and nothing it allocates grows faster than the input.
#include <QString>
#include <string>
#include <string_view>
#include <vector>

namespace galv {

enum class TRtfAlign { Left, Center, Right };

// A stretch of text with one formatting. Text may hold '\t' (tab) and '\n' (line break).
struct TRtfRun {
    QString Text;
    QString Font;   // font name, empty when the document names none
    int Size = 24;  // half points
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;
    bool Strike = false;
    int Color = -1;  // 0xRRGGBB, -1 automatic
    bool SameFormat(const TRtfRun& o) const {
        return Font == o.Font && Size == o.Size && Bold == o.Bold && Italic == o.Italic && Underline == o.Underline &&
               Strike == o.Strike && Color == o.Color;
    }
    bool operator==(const TRtfRun& o) const { return Text == o.Text && SameFormat(o); }
};

struct TRtfParagraph {
    TRtfAlign Align = TRtfAlign::Left;
    bool Bullet = false;
    std::vector<TRtfRun> Runs;
    QString Text() const;
    bool operator==(const TRtfParagraph& o) const { return Align == o.Align && Bullet == o.Bullet && Runs == o.Runs; }
};

struct TRtfDocument {
    std::vector<TRtfParagraph> Paragraphs;
    // Paragraphs joined by CR LF; line breaks inside a paragraph are CR LF too.
    QString PlainText() const;
    // Adjacent runs of one format merged, empty runs dropped, at least one paragraph.
    void Normalize();
    bool operator==(const TRtfDocument& o) const { return Paragraphs == o.Paragraphs; }
};

TRtfDocument ReadRtf(std::string_view rtf);
std::string WriteRtf(const TRtfDocument& doc);
// ReadRtf(rtf).PlainText(), read without the model: it takes no more than the text it gives.
QString RtfPlainText(std::string_view rtf);
// True when the bytes begin (after blanks) as an RTF document does.
bool LooksLikeRtf(std::string_view bytes);

}  // namespace galv
