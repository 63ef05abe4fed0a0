#pragma once
// Writes materia medica packs of the three kinds from a pack source: the tool's make-pack, the demo
// packs, the benchmark pack and the tests' round trips. The source is UTF-8 text:
//   @remedy ID ABBREV NAME / @source ID AUTHOR SHORT DISPLAYABLE / @font REMEDY SOURCE FONT SIZE /
//   @label SOURCE LABEL / @text REMEDY SOURCE, the text's lines, @end   (fields separated by tabs)
// A text line beginning with '@' is written "@@". Inside texts <b> <i> <s> <u> <color=N> <bg=N> and
// their closing tags set the style (they may cross line ends), "<<" stands for '<'.
#include <QString>

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "materia_medica/engine/mmdatabase.h"

namespace galv::mm {

struct TPackSource {
    struct Remedy {
        int Id = 0;
        std::string Abbrev, Name;  // code page 1250
    };
    struct Source {
        int Id = 0;
        std::string Author, ShortName;
        bool Displayable = true;
    };
    struct Font {
        int RemedyId = 0, SourceId = 0;
        std::string Name;
        int Size = -1;
    };
    struct Label {
        int SourceId = 0;
        std::string Text;
    };
    struct Text {
        int RemedyId = 0, SourceId = 0;
        std::vector<std::string> Lines;  // code page 1250, inline markup
    };
    std::vector<Remedy> Remedies;
    std::vector<Source> Sources;
    std::vector<Font> Fonts;
    std::vector<Label> Labels;
    std::vector<Text> Texts;
};

// Parses the UTF-8 source; throws std::runtime_error naming the line of a fault.
TPackSource ParsePackSource(std::string_view utf8);

struct TPackWriteOptions {
    TPackKind Kind = TPackKind::Main;
    bool Compressed = false;    // main and descriptor packs only
    int Format = 4;             // the primary index's format byte
    bool PlainSources = false;  // a descriptor pack's source table left plain (a pack of the main kind)
    bool Sentences = true;      // write segment tables
    QString MmdName = QStringLiteral("pack.mmd");
    bool Report = true;         // fill TWrittenPack's texts and postings (round trips; off for large packs)
};

// A text as stored, its lines without markup and its segments (line, column from 1, length).
struct TComposedText {
    std::string Stored;
    std::vector<std::string> Lines;
    std::vector<TAttrRecord> Records;
    std::vector<std::array<int, 3>> Segments;
};
TComposedText ComposeText(const std::vector<std::string>& markedLines, bool sentences);

// What the writer put into the pack, for round trips.
struct TWrittenPack {
    QString OpenPath;  // the .mmd file, or the pack's folder
    std::vector<std::string> Words;  // as written, by word number
    std::vector<std::string> StoredTexts;  // in text-index order
    std::map<int, std::vector<TPostingBlock>> Postings;  // word number -> blocks in text order
};

// Writes the pack into dir (created when absent). Throws std::runtime_error on a source the pack
// format cannot hold (ids, counts or word numbers out of range) or a file that cannot be written.
TWrittenPack WritePack(const TPackSource& source, const QString& dir, const TPackWriteOptions& options);

// Is this code-page byte part of a word (a letter or a digit)?
bool IsWordByte(unsigned char c);

}  // namespace galv::mm
