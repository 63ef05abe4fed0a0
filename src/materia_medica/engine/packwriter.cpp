/*
 * Builds the files of a pack from a tab-separated UTF-8 source. ParsePackSource turns the source
 * into records, and WritePack takes these through ComposeText, which separates the marked lines
 * into plain text, style records and sentence segments. From the plain lines WritePack numbers the
 * words, makes the posting blocks and their offsets, and enciphers the stored texts. The tables
 * are complete in memory before the target directory is touched, so a source refused by a check
 * leaves an existing pack as it was. Errors are thrown as std::runtime_error.
 */
#include "materia_medica/engine/packwriter.h"

#include <QChar>
#include <QDir>
#include <QFile>
#include <QSaveFile>

#include <algorithm>
#include <charconv>
#include <stdexcept>
#include <unordered_map>

#include "materia_medica/engine/mmcipher.h"
#include "storage/base/codepage.h"

#include <zlib.h>

namespace galv::mm {

namespace {

// The style in force at a character. The defaults are the plain style, for which no record is
// made; the closing color and bg tags return to these same values, so they must stay equal.
struct TStyle {
    bool B = false, I = false, S = false, U = false;
    int Color = 0, Background = 16777215;
    bool operator==(const TStyle&) const = default;
    bool Plain() const { return *this == TStyle(); }
};

// Low byte first: 300 in two bytes is 44, 1. Bits above the width are dropped silently, so the
// range has to be checked before the call.
std::string Le(uint32_t v, int width) {
    std::string s(static_cast<size_t>(width), '\0');
    for (int i = 0; i < width; ++i) s[static_cast<size_t>(i)] = static_cast<char>((v >> (8 * i)) & 0xFF);
    return s;
}

// A two-byte length and then the bytes, without a terminator; the length field sets the limit.
std::string Str16(const std::string& s) {
    if (s.size() > 65535) throw std::runtime_error("text longer than 65535 bytes in a pack table");
    return Le(static_cast<uint32_t>(s.size()), 2) + s;
}

// Formats 0 to 2 and 3 to 5 run through the same widths of 2, 3 and 4 bytes; a format outside both
// groups takes 4.
int WordWidth(int format) {
    switch (format) {
        case 0: case 3: return 2;
        case 1: case 4: return 3;
        default: return 4;
    }
}

// The three-byte form is no plain 24-bit number: the first byte counts 65535s and the other two
// hold the rest, so 70000 is written as 1 and 4465.
std::string WordNumber(uint32_t n, int format) {
    if (WordWidth(format) == 3) return Le(n / 65535, 1) + Le(n % 65535, 2);
    return Le(n, WordWidth(format));
}

// How many words a format can number. Three bytes reach 256 * 65535 = 16776960 words, a little
// under 2^24, because WordNumber divides by 65535.
uint64_t MaxWords(int format) {
    switch (WordWidth(format)) {
        case 2: return 65536;
        case 3: return 256ull * 65535;
        default: return 1ull << 32;
    }
}

// QSaveFile writes to a temporary file and takes the real name only at commit, so a failed write
// leaves an older file of that name unchanged.
void WriteFile(const QString& path, const std::string& bytes) {
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes.data(), static_cast<qint64>(bytes.size())) != static_cast<qint64>(bytes.size()) ||
        !f.commit())
        throw std::runtime_error("Unable to write " + path.toStdString());
}

// compressBound gives the largest possible result, so a single call is enough; n comes back as the
// true length and the buffer is cut to it.
std::string Deflate(const std::string& s) {
    uLongf n = compressBound(static_cast<uLong>(s.size()));
    std::string out(n, '\0');
    if (compress2(reinterpret_cast<Bytef*>(out.data()), &n, reinterpret_cast<const Bytef*>(s.data()),
                  static_cast<uLong>(s.size()), 6) != Z_OK)
        throw std::runtime_error("deflate failed");
    out.resize(n);
    return out;
}

// The whole field has to be a number: an empty field, "12x", a leading blank or plus sign and a
// value too big for int are all refused. The line number serves the message only.
int ToInt(std::string_view s, int line) {
    int v = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (s.empty() || ec != std::errc() || p != s.data() + s.size())
        throw std::runtime_error("line " + std::to_string(line) + ": not a number: " + std::string(s));
    return v;
}

// Empty fields are kept, so two tabs in a row give an empty field between them and an empty line
// gives one empty field. The views point into the caller's line and live no longer than it.
std::vector<std::string_view> Fields(std::string_view line) {
    std::vector<std::string_view> out;
    size_t start = 0;
    for (;;) {
        const size_t tab = line.find('\t', start);
        out.push_back(line.substr(start, tab == std::string_view::npos ? std::string_view::npos : tab - start));
        if (tab == std::string_view::npos) break;
        start = tab + 1;
    }
    return out;
}

// Which sentence of the line holds a column (0-based), or -1.
int SentenceAt(const std::vector<std::pair<int, std::array<int, 3>>>& lineSegments, int col) {
    // Segments hold a 1-based start column and a length: start 1 and length 6 cover columns 0 to
    // 5.
    for (const auto& [index, s] : lineSegments)
        if (col >= s[1] - 1 && col < s[1] - 1 + s[2]) return index;
    return -1;
}

}  // namespace

// The one definition of a word for the index: letters and digits of code page 1250 from 0x30 up.
// Blanks, hyphens and apostrophes lie below that and split words. The table is built at the first
// call.
bool IsWordByte(unsigned char c) {
    static const auto table = [] {
        std::array<bool, 256> t{};
        for (int i = 0; i < 256; ++i) t[static_cast<size_t>(i)] = i >= 0x30 && QChar(cp1250::kToUnicode[i]).isLetterOrNumber();
        return t;
    }();
    return table[c];
}

// Works in two states: while text is set, lines belong to the open text until @end, blank ones
// included; otherwise each line is a record and blank lines are skipped. Texts are converted to
// code page 1250 here, so the later steps work on single bytes.
TPackSource ParsePackSource(std::string_view utf8) {
    TPackSource src;
    TPackSource::Text* text = nullptr;
    int lineNo = 0;
    size_t start = 0;
    while (start < utf8.size()) {
        size_t nl = utf8.find('\n', start);
        // The last line may lack its line end; start then passes the end of the input and the loop
        // stops.
        if (nl == std::string_view::npos) nl = utf8.size();
        std::string_view line = utf8.substr(start, nl - start);
        start = nl + 1;
        ++lineNo;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (text) {
            if (line == "@end") {
                text = nullptr;
            } else if (!line.empty() && line[0] == '@') {
                // Only the first @ is dropped: "@@end" in the source is the text line "@end".
                if (line.size() < 2 || line[1] != '@')
                    throw std::runtime_error("line " + std::to_string(lineNo) + ": a text line beginning with @ is written @@");
                text->Lines.push_back(cp1250::fromUtf8(line.substr(1)));
            } else {
                text->Lines.push_back(cp1250::fromUtf8(line));
            }
            continue;
        }
        if (line.empty()) continue;
        const auto f = Fields(line);
        // n counts the record name too, while the message counts only the fields after it: need(4)
        // reports 3.
        auto need = [&](size_t n) {
            if (f.size() != n) throw std::runtime_error("line " + std::to_string(lineNo) + ": expected " + std::to_string(n - 1) + " fields");
        };
        if (f[0] == "@remedy") {
            need(4);
            src.Remedies.push_back({ToInt(f[1], lineNo), cp1250::fromUtf8(f[2]), cp1250::fromUtf8(f[3])});
        } else if (f[0] == "@source") {
            need(5);
            src.Sources.push_back({ToInt(f[1], lineNo), cp1250::fromUtf8(f[2]), cp1250::fromUtf8(f[3]), ToInt(f[4], lineNo) == 1});
        } else if (f[0] == "@font") {
            need(5);
            src.Fonts.push_back({ToInt(f[1], lineNo), ToInt(f[2], lineNo), cp1250::fromUtf8(f[3]), ToInt(f[4], lineNo)});
        } else if (f[0] == "@label") {
            need(3);
            src.Labels.push_back({ToInt(f[1], lineNo), cp1250::fromUtf8(f[2])});
        } else if (f[0] == "@text") {
            need(3);
            src.Texts.push_back({ToInt(f[1], lineNo), ToInt(f[2], lineNo), {}});
            // Points into the vector, which holds because no other text can be added before @end
            // clears the pointer.
            text = &src.Texts.back();
        } else {
            throw std::runtime_error("line " + std::to_string(lineNo) + ": unknown record " + std::string(f[0]));
        }
    }
    if (text) throw std::runtime_error("the last text has no @end");
    return src;
}

// Reads the tags of the lines, where a style stays on across line ends until its closing tag, and
// builds Stored: the segment table if sentences are wanted, then the attributes, then the lines.
// Columns count characters without the tags. An unknown tag or one not closed on its line throws.
TComposedText ComposeText(const std::vector<std::string>& markedLines, bool sentences) {
    TComposedText out;
    TStyle style;
    // Style runs over the characters and the line ends between lines; made records once every line
    // is known, since a run's form depends on its line's length.
    struct TRun {
        TStyle Style;
        int StartLine, StartCol, EndLine, EndCol;
    };
    std::vector<TRun> runs;
    TStyle runStyle;
    int runLine = 0, runCol = 0;
    bool runVisible = false;
    // A run makes a record only if its style differs from the plain one and at least one character
    // carries it; a tag pair around nothing leaves no trace.
    auto closeRun = [&](int line, int col) {
        if (!runStyle.Plain() && runVisible) runs.push_back({runStyle, runLine, runCol, line, col});
    };
    // Called before a character is added, and at a line end with visible false. It acts only when
    // the style has changed since the last call: the old run closes at this place and a new one
    // opens.
    auto at = [&](int line, int col, const TStyle& s, bool visible) {
        if (!(s == runStyle)) {
            closeRun(line, col);
            runStyle = s;
            // A style that starts at a line end starts with the next line.
            runLine = visible ? line : line + 1;
            runCol = visible ? col : 0;
            runVisible = false;
        }
        runVisible = runVisible || visible;
    };
    for (size_t li = 0; li < markedLines.size(); ++li) {
        const std::string& m = markedLines[li];
        out.Lines.emplace_back();
        std::string& plain = out.Lines.back();
        const int L = static_cast<int>(li);
        for (size_t i = 0; i < m.size();) {
            // A doubled < stands for the character itself and has to be tested before the tags, or
            // it would be read as the start of one.
            if (m[i] == '<' && i + 1 < m.size() && m[i + 1] == '<') {
                at(L, static_cast<int>(plain.size()), style, true);
                plain += '<';
                i += 2;
                continue;
            }
            if (m[i] == '<') {
                const size_t close = m.find('>', i);
                if (close == std::string::npos) throw std::runtime_error("unclosed tag in: " + m);
                const std::string tag = m.substr(i + 1, close - i - 1);
                i = close + 1;
                // Styles are switches, not a nesting: one closing tag ends the style however often
                // it was opened.
                if (tag == "b" || tag == "/b") style.B = tag[0] == 'b';
                else if (tag == "i" || tag == "/i") style.I = tag[0] == 'i';
                else if (tag == "s" || tag == "/s") style.S = tag[0] == 's';
                else if (tag == "u" || tag == "/u") style.U = tag[0] == 'u';
                else if (tag == "/color") style.Color = 0;
                else if (tag == "/bg") style.Background = 16777215;
                else if (tag.rfind("color=", 0) == 0) style.Color = ToInt(std::string_view(tag).substr(6), static_cast<int>(li) + 1);
                else if (tag.rfind("bg=", 0) == 0) style.Background = ToInt(std::string_view(tag).substr(3), static_cast<int>(li) + 1);
                else throw std::runtime_error("unknown tag <" + tag + ">");
                continue;
            }
            at(L, static_cast<int>(plain.size()), style, true);
            plain += m[i++];
        }
        // Nothing follows the last line, so it has no line end to report; the run still open is
        // closed after the loop.
        if (li + 1 < markedLines.size()) at(L, static_cast<int>(plain.size()), style, false);
    }
    if (!out.Lines.empty()) closeRun(static_cast<int>(out.Lines.size()) - 1, static_cast<int>(out.Lines.back().size()));
    for (const TRun& run : runs) {
        TAttrRecord r;
        r.Bold = run.Style.B;
        r.Italic = run.Style.I;
        r.StrikeOut = run.Style.S;
        r.Underline = run.Style.U;
        r.Color = run.Style.Color;
        r.Background = run.Style.Background;
        const int startLen = static_cast<int>(out.Lines[static_cast<size_t>(run.StartLine)].size());
        // A run can reach the end of its line in two ways: the style changed right there, or only
        // at column 0 of the next line. Both are the same range and get the same record form.
        const bool endsAtLineEnd = (run.EndLine == run.StartLine && run.EndCol == startLen) ||
                                   (run.EndLine == run.StartLine + 1 && run.EndCol == 0);
        r.StartLine = run.StartLine;
        r.StartCol = run.StartCol;
        if (endsAtLineEnd && run.StartCol == 0) {
            r.EndCol = 0;  // the whole line
            r.EndLine = run.StartLine + 1;
        } else if (endsAtLineEnd) {
            r.EndCol = -1;
            r.EndLine = run.StartLine;
        } else {
            // Covers runs that stop inside a line and runs that span several lines; the end column
            // is the first one no longer in the style.
            r.EndCol = run.EndCol;
            r.EndLine = run.EndLine;
        }
        out.Records.push_back(r);
    }
    // Postings hold line numbers in two bytes, so 65535 is the highest line index.
    if (out.Lines.size() > 65536) throw std::runtime_error("a text of more than 65536 lines");

    if (sentences) {
        // A sentence ends after a full stop, exclamation or question mark that is followed by a
        // blank or the line's end, so "3.5" stays whole. Sentences do not cross lines. "Ab cd. Ef"
        // gives start 1, length 6 and start 8, length 2.
        for (size_t li = 0; li < out.Lines.size(); ++li) {
            const std::string& l = out.Lines[li];
            const size_t n = l.size();
            size_t i = 0;
            while (i < n) {
                while (i < n && l[i] == ' ') ++i;
                if (i >= n) break;
                size_t j = i, end = n;
                for (; j < n; ++j) {
                    if ((l[j] == '.' || l[j] == '!' || l[j] == '?') && (j + 1 == n || l[j + 1] == ' ')) {
                        end = j + 1;
                        break;
                    }
                }
                // No end mark was found: the rest of the line is a sentence, less its trailing
                // blanks.
                if (j >= n) {
                    end = n;
                    while (end > i && l[end - 1] == ' ') --end;
                }
                out.Segments.push_back({static_cast<int>(li), static_cast<int>(i) + 1, static_cast<int>(end - i)});
                i = end;
            }
        }
        if (out.Segments.size() > 65536) throw std::runtime_error("a text of more than 65536 sentences");
        out.Stored = SegmentTableBlock(out.Segments);
    }
    std::string body;
    for (const std::string& l : out.Lines) body += l + "\r\n";
    // The attribute block goes before the body. Without records, a body that begins with # gets
    // "#0;" in front, so that its own first character is not taken for the start of such a block.
    if (!out.Records.empty()) out.Stored += AttributeBlock(out.Records);
    else if (!body.empty() && body[0] == '#') out.Stored += "#0;";
    out.Stored += body;
    return out;
}

// The order of the stages matters: words can be numbered only after all texts are composed, the
// blocks need those numbers, and the secondary index needs the offsets of the final layout. The
// checks first refuse ids that the fixed-width fields below cannot hold.
TWrittenPack WritePack(const TPackSource& source, const QString& dir, const TPackWriteOptions& options) {
    if (options.Format < 0 || options.Format > 255) throw std::runtime_error("the format is one byte");
    if (options.Kind == TPackKind::Folder && options.Compressed) throw std::runtime_error("a folder pack is never compressed");
    if (source.Remedies.empty() || source.Sources.empty() || source.Texts.empty())
        throw std::runtime_error("a pack needs at least one remedy, source and text");
    for (const auto& r : source.Remedies)
        if (r.Id < 0 || r.Id > 65535) throw std::runtime_error("remedy id out of range: " + std::to_string(r.Id));
    for (const auto& s : source.Sources)
        if (s.Id < 0 || s.Id > 255) throw std::runtime_error("source id out of range: " + std::to_string(s.Id));
    for (const auto& t : source.Texts)
        if (t.RemedyId < 0 || t.RemedyId > 65535 || t.SourceId < 0 || t.SourceId > 255)
            throw std::runtime_error("text of remedy " + std::to_string(t.RemedyId) + " and source " + std::to_string(t.SourceId) + " out of range");

    // Has to agree with the choice in TDatabase::GetTextPassword. A descriptor pack with
    // PlainSources takes the main password, and its source table stays unenciphered.
    const bool userMade = options.Kind == TPackKind::Folder || (options.Kind == TPackKind::Descriptor && !options.PlainSources);
    const std::string password = userMade ? std::string(kUserTextPassword) : MainTextPassword();

    // Texts and their words; word numbers follow the byte order of the words as written.
    std::vector<TComposedText> texts;
    texts.reserve(source.Texts.size());
    std::unordered_map<std::string, uint32_t> wordIds;
    // Gives each word in small letters with its line and 0-based column. Both passes over the
    // texts use it, so the second pass meets only words that the first has collected.
    auto tokenize = [](const std::vector<std::string>& lines, const auto& onWord) {
        for (size_t li = 0; li < lines.size(); ++li) {
            const std::string& l = lines[li];
            for (size_t i = 0; i < l.size();) {
                if (!IsWordByte(static_cast<unsigned char>(l[i]))) {
                    ++i;
                    continue;
                }
                size_t j = i;
                while (j < l.size() && IsWordByte(static_cast<unsigned char>(l[j]))) ++j;
                onWord(static_cast<int>(li), static_cast<int>(i), cp1250::toLower(std::string_view(l).substr(i, j - i)));
                i = j;
            }
        }
    };
    for (const auto& t : source.Texts) {
        texts.push_back(ComposeText(t.Lines, options.Sentences));
        // The 0 is a placeholder; the real number is known only when all words are sorted.
        tokenize(texts.back().Lines, [&](int, int, std::string w) { wordIds.emplace(std::move(w), 0u); });
    }
    std::vector<std::string> words;
    words.reserve(wordIds.size());
    for (const auto& [w, id] : wordIds) words.push_back(w);
    std::sort(words.begin(), words.end());
    // Checked before numbering, since WordNumber would cut a number that is too big without
    // notice.
    if (words.size() > MaxWords(options.Format)) throw std::runtime_error("too many words for format " + std::to_string(options.Format));
    for (uint32_t i = 0; i < words.size(); ++i) wordIds[words[i]] = i;

    TWrittenPack written;
    written.Words = words;
    // In these formats the word number and block count stand in the secondary index; in the others
    // each block carries its word number itself.
    const bool recordList = options.Format >= 3 && options.Format <= 5;
    // The first byte names the format, so the first block begins at offset 1.
    std::string primary(1, static_cast<char>(options.Format));
    std::vector<std::pair<uint32_t, uint32_t>> offsets;  // (word, offset) in text order
    std::string textData, textIndex;
    for (size_t ti = 0; ti < texts.size(); ++ti) {
        const TComposedText& t = texts[ti];
        const auto& st = source.Texts[ti];
        // Sentences grouped by line, so that the lookup for a word goes only through those of its
        // own line.
        std::vector<std::vector<std::pair<int, std::array<int, 3>>>> lineSegments(t.Lines.size());
        for (size_t s = 0; s < t.Segments.size(); ++s)
            lineSegments[static_cast<size_t>(t.Segments[s][0])].push_back({static_cast<int>(s), t.Segments[s]});
        struct Hit {
            uint32_t word;
            int line, sentence;
        };
        std::vector<Hit> hits;
        tokenize(t.Lines, [&](int line, int col, const std::string& w) {
            hits.push_back({wordIds[w], line, SentenceAt(lineSegments[static_cast<size_t>(line)], col)});
        });
        // Brings the hits of one word together, so the loop below can make one block of each run.
        std::stable_sort(hits.begin(), hits.end(), [](const Hit& a, const Hit& b) { return a.word < b.word; });
        for (size_t i = 0; i < hits.size();) {
            size_t j = i;
            TPostingBlock block;
            block.RemedyId = static_cast<uint16_t>(st.RemedyId);
            block.SourceId = static_cast<uint8_t>(st.SourceId);
            for (; j < hits.size() && hits[j].word == hits[i].word; ++j) {
                block.Paragraphs.push_back(static_cast<uint16_t>(hits[j].line));
                // A word outside every segment, as when sentences are switched off, adds its line
                // but no sentence.
                if (hits[j].sentence >= 0) block.Sentences.push_back(static_cast<uint16_t>(hits[j].sentence));
            }
            for (auto* v : {&block.Paragraphs, &block.Sentences}) {
                std::sort(v->begin(), v->end());
                v->erase(std::unique(v->begin(), v->end()), v->end());
            }
            const uint32_t word = hits[i].word;
            // Noted before the block is appended, so it is the block's first byte. The size check
            // after each block keeps the next offset within four bytes.
            offsets.push_back({word, static_cast<uint32_t>(primary.size())});
            if (!recordList) primary += WordNumber(word, options.Format);
            primary += Le(block.RemedyId, 2) + Le(block.SourceId, 1) + Le(static_cast<uint32_t>(block.Paragraphs.size()), 2);
            for (uint16_t p : block.Paragraphs) primary += Le(p, 2);
            primary += Le(static_cast<uint32_t>(block.Sentences.size()), 2);
            for (uint16_t s : block.Sentences) primary += Le(s, 2);
            if (primary.size() > 0xFFFFFFFFull) throw std::runtime_error("the primary index passes 4 GB");
            // Moves the block away, so it has to come after the last use of its lists.
            if (options.Report) written.Postings[static_cast<int>(word)].push_back(std::move(block));
            i = j;
        }
        // Deflated before enciphering, because enciphered bytes hardly compress and GetText undoes
        // the steps in the opposite order.
        std::string chunk = options.Compressed ? Deflate(t.Stored) : t.Stored;
        EncipherPack(chunk, password);
        // Eight bytes per text: remedy, source and the offset where its chunk will begin, taken
        // before the chunk is appended. The length is not stored.
        textIndex += Le(static_cast<uint32_t>(st.RemedyId), 2) + Le(static_cast<uint32_t>(st.SourceId), 2) +
                     Le(static_cast<uint32_t>(textData.size()), 4);
        textData += chunk;
        if (textData.size() > 0xFFFFFFFFull) throw std::runtime_error("the text data passes 4 GB");
        // Without a report an empty entry still goes in, so the indexes of StoredTexts match those
        // of the source's texts.
        if (options.Report) written.StoredTexts.push_back(t.Stored);
        else written.StoredTexts.emplace_back();
    }
    // The blocks of one word lie side by side, so that a search reads them in one sweep: the blocks
    // were made text by text, now they are laid out word by word (texts in order within a word).
    std::vector<size_t> order(offsets.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    // The stable sort keeps the text order within a word. If text 0 has words 0 and 2 and text 1
    // has words 0 and 1, blocks 0, 1, 2, 3 are laid out as 0, 2, 3, 1.
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return offsets[a].first < offsets[b].first; });
    {
        std::string laid(1, static_cast<char>(options.Format));
        laid.reserve(primary.size());
        std::vector<std::pair<uint32_t, uint32_t>> moved;
        moved.reserve(offsets.size());
        for (size_t k = 0; k < order.size(); ++k) {
            const size_t i = order[k];
            const size_t start = offsets[i].second;
            // A block ends where the next one began in the old layout, the last at the end of the
            // data. That is why offsets stays unchanged until the loop is over and the new places
            // go to moved.
            const size_t end = i + 1 < offsets.size() ? offsets[i + 1].second : primary.size();
            moved.push_back({offsets[i].first, static_cast<uint32_t>(laid.size())});
            laid.append(primary, start, end - start);
        }
        primary = std::move(laid);
        offsets = std::move(moved);
    }
    std::string secondary;
    // One record per word: its number, a four-byte count and the block offsets. In format 3 a word
    // with two blocks takes 2 + 4 + 8 = 14 bytes.
    if (recordList) {
        for (size_t i = 0; i < offsets.size();) {
            size_t j = i;
            while (j < offsets.size() && offsets[j].first == offsets[i].first) ++j;
            secondary += WordNumber(offsets[i].first, options.Format) + Le(static_cast<uint32_t>(j - i), 4);
            for (size_t k = i; k < j; ++k) secondary += Le(offsets[k].second, 4);
            i = j;
        }
    } else {
        // Offsets alone, in word order; the reader learns the word from the number at the start of
        // each block.
        for (const auto& o : offsets) secondary += Le(o.second, 4);
    }
    std::string wordsFile, wordsDC;
    // Both lists follow the word numbers, so the nth entry of each is word n. Folding may make two
    // words equal or leave the first list out of byte order; it must be neither sorted nor rid of
    // duplicates.
    for (const std::string& w : words) {
        std::string folded = w;
        StripDiacritics(folded);
        wordsFile += folded + ' ';
        wordsDC += w + ' ';
    }
    std::string remedies, sources, fonts, labels;
    for (const auto& r : source.Remedies) remedies += Le(static_cast<uint32_t>(r.Id), 2) + Str16(r.Abbrev) + Str16(r.Name) + Le(0, 2);
    for (const auto& s : source.Sources)
        sources += Le(static_cast<uint32_t>(s.Id), 1) + Str16(s.Author) + Str16(s.ShortName) + Le(s.Displayable ? 1 : 0, 1);
    // The magic goes in front before enciphering, so it is enciphered along with the table and
    // shows up only under the right password.
    if (userMade) {
        sources = std::string(kSourceTableMagic) + sources;
        EncipherPack(sources, kSourceTablePassword);
    }
    for (const auto& f : source.Fonts)
        fonts += std::to_string(f.RemedyId) + ";" + std::to_string(f.SourceId) + ";" + f.Name + ";" + std::to_string(f.Size) + ";\r\n";
    for (const auto& l : source.Labels) labels += std::to_string(l.SourceId) + ";" + l.Text + "\r\n";

    if (!QDir().mkpath(dir)) throw std::runtime_error("Unable to create " + dir.toStdString());
    const QString base = dir.endsWith('/') ? dir : dir + '/';
    // The order has to follow the pf constants, as do the name lists and the descriptor keys
    // below, since all are used with the same index.
    const std::string contents[pfCount] = {primary, secondary, remedies, sources, textIndex, textData, wordsFile, wordsDC, fonts, labels};
    std::vector<QString> names(pfCount);
    if (options.Kind == TPackKind::Main) {
        names = {"MM_PrimIndex.idx", "MM_SecIndex.idx", "MM_RemInfo.dat", "MM_SourceInfo.dat", "MM_Text.idx",
                 options.Compressed ? "MM_Text.zcd" : "MM_Text.dat", "MM_Words.idx", "MM_Words_p.idx", "MM_Font.dat",
                 "MM_Labels.txt"};
        // Removes the text file of the other form, so that a pack written again with a different
        // Compressed setting does not keep an outdated text beside the new one.
        QFile::remove(base + (options.Compressed ? "MM_Text.dat" : "MM_Text.zcd"));
        written.OpenPath = dir;
    } else if (options.Kind == TPackKind::Folder) {
        // The two empty names mean that a folder pack gets no font and label files, even if the
        // source has such records.
        names = {"C_PrimIndex.idx", "C_SecIndex.idx", "C_RemInfo.dat", "C_SourceInfo.dat", "C_Text.idx",
                 "C_Text.dat",      "C_Words.idx",    "C_Words_p.idx", "",                 ""};
        written.OpenPath = dir;
    } else {
        names = {"files/PrimIndex.idx", "files/SecIndex.idx", "files/RemInfo.dat", "files/SourceInfo.dat",
                 "files/Text.idx", options.Compressed ? "files/Text.ZCD" : "files/Text.dat", "files/Words.idx",
                 "files/Words_p.idx", "files/Font.dat", "files/Labels.txt"};
        if (!QDir().mkpath(base + "files")) throw std::runtime_error("Unable to create " + dir.toStdString() + "/files");
        static const char* const keys[pfCount] = {"Primary index file", "Secondary index file", "Remedy info file",
                                                  "Source info file",   "Text index file",      "Text data file",
                                                  "Words file",         "DC words file",        "Font file",
                                                  "Label file"};
        std::string mmd = "[Materia Medica Pack Descriptor File]\r\n";
        for (int i = 0; i < pfCount; ++i) {
            QString v = names[static_cast<size_t>(i)];
            // A missing font or label table keeps its key with an empty value. The writing loop
            // below uses the same test, so the descriptor does not name a file that was not
            // written.
            if ((i == pfFont && source.Fonts.empty()) || (i == pfLabels && source.Labels.empty())) v.clear();
            // Only the descriptor gets backslashes; v is a copy, and the names keep the forward
            // slashes used for writing.
            mmd += std::string(keys[i]) + "=" + v.replace('/', '\\').toStdString() + "\r\n";
        }
        WriteFile(base + options.MmdName, mmd);
        written.OpenPath = base + options.MmdName;
    }
    for (int i = 0; i < pfCount; ++i) {
        if (names[static_cast<size_t>(i)].isEmpty()) continue;
        if ((i == pfFont && source.Fonts.empty()) || (i == pfLabels && source.Labels.empty())) continue;
        WriteFile(base + names[static_cast<size_t>(i)], contents[i]);
    }
    return written;
}

}  // namespace galv::mm
