// galvtool's materia medica pack commands: make-pack writes a pack from a pack source; mm-info,
// mm-text, mm-words and mm-postings read one as the program does (UTF-8, tab-separated output).
// PACK is a .mmd descriptor, or a folder holding MM_PrimIndex.idx (the main pack) or else C_ files.
#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <iostream>
#include <memory>

#include "galvtool/args.h"
#include "galvtool/command.h"
#include "materia_medica/demo/mmdemo.h"
#include "materia_medica/engine/mmdatabase.h"
#include "materia_medica/engine/packwriter.h"
#include "storage/base/codepage.h"

namespace {

using galvtool::Number;
using galvtool::TakeFlag;
using galvtool::TakeValue;

using galv::cp1250::toUtf8;
using namespace galv::mm;

// Decodes by the system's local 8-bit encoding, which suits file paths typed on the command line.
// The remedy argument of mm-text does not come through here: it is read as UTF-8 and turned into
// the code page of the pack's names.
QString Arg(const std::string& s) { return QString::fromLocal8Bit(s.c_str()); }

// Opens PACK the way the browser opens packs; nullptr after printing the opening failure.
std::unique_ptr<TDatabase> OpenPack(const std::string& path, TMMSearchOptions& options) {
    const QFileInfo fi(Arg(path));
    try {
        // A descriptor file goes in as the path with an empty folder; a folder goes in the other
        // way round, with an empty path.
        if (fi.isFile()) return std::make_unique<TDatabase>(true, fi.absoluteFilePath(), 0, QString(), &options);
        // The slash is part of the folder string because file names are appended to it directly,
        // as the next line does.
        const QString dir = fi.absoluteFilePath() + "/";
        const bool main = QFileInfo::exists(dir + "MM_PrimIndex.idx");
        // Pack index -1 marks the main pack, and 0 is the index that the first user pack gets in
        // mm-search. A path that does not exist also arrives here, as a folder with index 0, and
        // its failure is left to the constructor.
        return std::make_unique<TDatabase>(true, QString(), main ? -1 : 0, dir, &options);
    } catch (const EMMPackError& e) {
        std::cerr << e.what() << "\n";
        return nullptr;
    }
}

// The pack with its word index ready; nullptr after printing why not.
std::unique_ptr<TDatabase> OpenIndexedPack(const std::string& path, TMMSearchOptions& options) {
    auto db = OpenPack(path, options);
    if (!db) return nullptr;
    // InitIndex hands back no result here, so success is read from IndexReady afterwards. On
    // failure the open pack is closed as db goes out of scope.
    db->InitIndex();
    if (!db->IndexReady()) {
        std::cerr << "the word index cannot be read\n";
        return nullptr;
    }
    return db;
}

GALV_COMMAND("make-pack", "SRC DIR [--kind main|folder|descriptor] [--compressed] [--format N] [--plain-sources] "
             "[--no-sentences] [--mmd NAME]",
             "write a materia medica pack into DIR from a pack source (UTF-8, tab-separated @remedy, @source, @font, "
             "@label, @text ... @end records)",
             [](const galvtool::Args& args) -> int {
                 // The arguments are copied because the Take helpers remove the options they find.
                 // What remains is positional, so the size may be tested only after the last
                 // option has been taken.
                 galvtool::Args a = args;
                 TPackWriteOptions o;
                 const std::string kind = TakeValue(a, "--kind", "main");
                 if (kind == "main") o.Kind = TPackKind::Main;
                 else if (kind == "folder") o.Kind = TPackKind::Folder;
                 else if (kind == "descriptor") o.Kind = TPackKind::Descriptor;
                 else throw galvtool::UsageError{"unknown kind " + kind};
                 o.Compressed = TakeFlag(a, "--compressed");
                 o.Format = Number(TakeValue(a, "--format", "4"));
                 o.PlainSources = TakeFlag(a, "--plain-sources");
                 // Sentences are written by default and the flag turns them off, hence the
                 // negation.
                 o.Sentences = !TakeFlag(a, "--no-sentences");
                 o.MmdName = Arg(TakeValue(a, "--mmd", "pack.mmd"));
                 if (a.size() != 2) throw galvtool::UsageError{"expected SRC and DIR"};
                 // The source is loaded and parsed before WritePack is entered, so a source that
                 // throws in either step leaves DIR untouched by the writer.
                 const std::string src = TDatabase::LoadFileToMemory(Arg(a[0]));
                 const TWrittenPack w = WritePack(ParsePackSource(src), Arg(a[1]), o);
                 std::cout << "texts: " << w.StoredTexts.size() << ", words: " << w.Words.size() << "\n";
                 return 0;
             });

GALV_COMMAND("mm-info", "PACK", "the kind, tables and text index of a materia medica pack",
             [](const galvtool::Args& a) -> int {
                 if (a.size() != 1) throw galvtool::UsageError{"expected PACK"};
                 // Declared before db, here and in the commands below, so that it is destroyed
                 // after the database that was given its address.
                 TMMSearchOptions options;
                 auto db = OpenPack(a[0], options);
                 if (!db) return 1;
                 // Indexed by the numeric value of TPackKind, so the names must stand in the order
                 // of its enumerators, and a new kind needs a name here too.
                 const char* kinds[] = {"main", "folder", "descriptor"};
                 std::printf("kind\t%s\ncompressed\t%d\nuser-made\t%d\n", kinds[static_cast<int>(db->Kind())],
                             db->Compressed() ? 1 : 0, db->UserMade() ? 1 : 0);
                 // Names are held in code page 1250 and converted for output. The temporary
                 // strings behind c_str() live until the printf call has returned.
                 for (const TSourcesInfo& s : db->Sources())
                     std::printf("source\t%d\t%s\t%s\t%d\n", s.SourceId, toUtf8(s.Author).c_str(), toUtf8(s.ShortName).c_str(),
                                 s.Displayable ? 1 : 0);
                 for (const TRemedyInfo& r : db->Remedies())
                     std::printf("remedy\t%d\t%s\t%s\t%d\n", r.RemedyId, toUtf8(r.Abbrev).c_str(), toUtf8(r.Name).c_str(),
                                 r.TextsOnlyHidden ? 1 : 0);
                 for (const TTextIndex& t : db->TextIndex())
                     std::printf("text\t%d\t%s\t%d\t%u\t%u\n", t.Remedy.RemedyId, toUtf8(t.Remedy.Abbrev).c_str(), t.SourceId,
                                 t.Offset, t.Length);
                 return 0;
             });

GALV_COMMAND("mm-text", "PACK REMEDY SOURCE [--raw] [--ranges]",
             "a text of a pack as the viewer shows it (REMEDY an abbreviation or an id); --raw the stored bytes, "
             "--ranges the font and the style ranges",
             [](const galvtool::Args& args) -> int {
                 galvtool::Args a = args;
                 const bool raw = TakeFlag(a, "--raw");
                 const bool ranges = TakeFlag(a, "--ranges");
                 if (a.size() != 3) throw galvtool::UsageError{"expected PACK REMEDY SOURCE"};
                 TMMSearchOptions options;
                 auto db = OpenPack(a[0], options);
                 if (!db) return 1;
                 const int sourceId = Number(a[2]);
                 std::string abbrev = galv::cp1250::fromUtf8(a[1]);
                 // The argument is first looked up as an abbreviation; the result stands unless
                 // the argument is all digits.
                 int remedyId = db->GetRemedyId(abbrev);
                 // An argument of digits only is an id: "12" becomes remedy 12 and its
                 // abbreviation is fetched from the pack, while "Ars" keeps the lookup above. The
                 // test for empty is needed because find_first_not_of also returns npos for an
                 // empty string, which would then go to Number.
                 if (!a[1].empty() && a[1].find_first_not_of("0123456789") == std::string::npos) {
                     remedyId = Number(a[1]);
                     abbrev = db->GetRemedyAbbrev(remedyId);
                 }
                 // The pair is checked against the text index before GetText is called, so an
                 // unknown remedy, an unknown source and a missing combination all end in the same
                 // message and exit code 1.
                 bool exists = false;
                 for (const TTextIndex& t : db->TextIndex()) exists = exists || (t.Remedy.Abbrev == abbrev && t.SourceId == sourceId);
                 if (!exists) {
                     std::cerr << "no text of " << a[1] << " in source " << sourceId << "\n";
                     return 1;
                 }
                 const std::string text = db->GetText(abbrev, sourceId);
                 if (raw) {
                     // Written by length, with no conversion and no added newline, so zero bytes
                     // and code-page bytes come out as GetText returned them.
                     std::fwrite(text.data(), 1, text.size(), stdout);
                     return 0;
                 }
                 const TRenderPlan plan = db->RenderPlan(text, sourceId, remedyId);
                 for (const std::string& l : plan.Lines) std::printf("%s\n", toUtf8(l).c_str());
                 if (ranges) {
                     std::printf("font\t%s\t%d\n", toUtf8(plan.FontName).c_str(), plan.FontSize);
                     for (const TStyleRange& r : plan.Ranges) {
                         // A bold and underlined range gives "BU". A range with none of the four
                         // styles gives an empty field, and the tabs around it keep the later
                         // columns in place.
                         std::string flags;
                         if (r.Bold) flags += 'B';
                         if (r.Italic) flags += 'I';
                         if (r.StrikeOut) flags += 'S';
                         if (r.Underline) flags += 'U';
                         std::printf("range\t%d\t%d\t%d\t%d\t%s\t%d\t%d\n", r.StartLine, r.StartCol, r.EndLine, r.EndCol,
                                     flags.c_str(), r.Color, r.Background);
                     }
                 }
                 return 0;
             });

GALV_COMMAND("mm-words", "PACK [--dc]", "the word list of a pack (--dc: with diacritics), one number and word a line",
             [](const galvtool::Args& args) -> int {
                 galvtool::Args a = args;
                 const bool dc = TakeFlag(a, "--dc");
                 if (a.size() != 1) throw galvtool::UsageError{"expected PACK"};
                 TMMSearchOptions options;
                 auto db = OpenIndexedPack(a[0], options);
                 if (!db) return 1;
                 for (const TWords& w : dc ? db->WordsDC() : db->Words()) std::printf("%d\t%s\n", w.Number, toUtf8(w.Word).c_str());
                 return 0;
             });

GALV_COMMAND("mm-postings", "PACK N",
             "the posting blocks of word number N in the search's order: remedy, source, first, paragraphs, sentences",
             [](const galvtool::Args& a) -> int {
                 if (a.size() != 2) throw galvtool::UsageError{"expected PACK N"};
                 TMMSearchOptions options;
                 auto db = OpenIndexedPack(a[0], options);
                 if (!db) return 1;
                 // Joins numbers with commas: 1, 4 and 7 give "1,4,7". An empty list gives an
                 // empty field, so a block without sentences still prints five columns.
                 auto list = [](const std::vector<uint16_t>& v) {
                     std::string s;
                     for (size_t i = 0; i < v.size(); ++i) s += (i ? "," : "") + std::to_string(v[i]);
                     return s;
                 };
                 // The blocks are printed as they are delivered, without sorting, so the output
                 // shows the order that ForEachBlock produces.
                 db->ForEachBlock(Number(a[1]), [&](const TPostingBlock& b, bool first) {
                     std::printf("%d\t%d\t%d\t%s\t%s\n", b.RemedyId, b.SourceId, first ? 1 : 0, list(b.Paragraphs).c_str(),
                                 list(b.Sentences).c_str());
                 });
                 return 0;
             });

GALV_COMMAND("demo-version", "", "the version of the demo data that make-demo writes (kept in demo.version)",
             [](const galvtool::Args& a) -> int {
                 if (!a.empty()) throw galvtool::UsageError{"no arguments"};
                 std::printf("%d\n", galv::mm::kDemoVersion);
                 return 0;
             });

}  // namespace
