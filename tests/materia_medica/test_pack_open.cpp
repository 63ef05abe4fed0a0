// Opening a pack of each kind from bytes laid out by hand, the lookups over its tables, and every way
// a damaged or incomplete pack fails with "Cannot open MM Pack".
#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <functional>

#include "handmade_pack.h"
#include "materia_medica/engine/mmdatabase.h"

using namespace galv::mm;
using handmade::cp;

namespace {

// Opens packs written by the handmade helpers and checks the tables, lookups and texts that
// TDatabase offers right after its constructor, without InitIndex. OpenMain opens a main pack
// without search options, and ExpectTables holds the expectations for the unedited pack, whether
// it was stored as a main, descriptor or folder pack. Other tests edit the Pack before it is
// written, or its files on disk afterwards, and in both cases before the opening, since the
// constructor reads the tables. The last two tests damage a pack and expect the constructor to
// throw EMMPackError.
std::unique_ptr<TDatabase> OpenMain(const QString& dir) { return std::make_unique<TDatabase>(true, QString(), -1, dir + "/"); }

// The sizes are asserted because the element access after them relies on them. A failed ASSERT
// returns from this function alone, and the calling test goes on.
void ExpectTables(TDatabase& db) {
    ASSERT_EQ(db.Remedies().size(), 4u);
    EXPECT_EQ(db.Remedies()[2].Abbrev, "#1");
    EXPECT_EQ(db.Remedies()[2].Name, cp("Úvod"));
    // Authors compared in capitals and numbered in order.
    ASSERT_EQ(db.Sources().size(), 3u);
    // The first two authors differ only in case, so they count as the same name and each gets a
    // number. Xyz occurs once and gets none.
    EXPECT_EQ(db.Sources()[0].Author, "Abc [1]");
    EXPECT_EQ(db.Sources()[1].Author, "abc [2]");
    EXPECT_EQ(db.Sources()[2].Author, "Xyz");
    EXPECT_FALSE(db.Sources()[2].Displayable);
    ASSERT_EQ(db.TextIndex().size(), 4u);
    EXPECT_EQ(db.TextIndex()[1].Remedy.Abbrev, "Bell.");
    // Texts only in hidden sources: Bell. has one shown text, Nux-v. has none.
    EXPECT_FALSE(db.Remedies()[1].TextsOnlyHidden);
    // The flag asks for at least one text, so it stays false for a remedy without texts.
    EXPECT_FALSE(db.Remedies()[3].TextsOnlyHidden);
    EXPECT_EQ(db.GetText("Acon.", 1), handmade::AconText());
    // Source 3 is not displayable, yet its text comes back when asked for directly: GetText does
    // not apply the display flag.
    EXPECT_EQ(db.GetText("Bell.", 3), "skryty");
    // The last chunk runs to the end of the text data.
    EXPECT_EQ(db.GetText("#1", 2), cp("Úvodný text"));
    // Acon. and source 2 both exist, but no text joins them; the answer is an empty string, not an
    // error.
    EXPECT_EQ(db.GetText("Acon.", 2), "");
}

TEST(PackOpen, MainPackPlainAndCompressed) {
    for (bool compressed : {false, true}) {
        SCOPED_TRACE(compressed);
        QTemporaryDir dir;
        handmade::Pack().WriteMain(dir.path(), compressed);
        auto db = OpenMain(dir.path());
        EXPECT_EQ(db->Kind(), TPackKind::Main);
        EXPECT_EQ(db->Compressed(), compressed);
        EXPECT_FALSE(db->UserMade());
        ExpectTables(*db);
    }
}

TEST(PackOpen, DescriptorAndFolderPacks) {
    struct Case {
        const char* name;
        bool plain, compressed;
    } cases[] = {{"enciphered", false, false}, {"enciphered compressed", false, true}, {"plain sources", true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString mmd = handmade::Pack().WriteDescriptor(dir.path(), c.plain, c.compressed);
        // A descriptor pack is given by the path of its .mmd file with an empty folder. Main and
        // folder packs have an empty descriptor path instead, and the index tells them apart: -1
        // for the main pack, 0 or more for a folder pack.
        TDatabase db(true, mmd, 0, QString());
        EXPECT_EQ(db.Kind(), TPackKind::Descriptor);
        // A plain source table makes a pack of the main kind: its texts take the main password.
        EXPECT_EQ(db.UserMade(), !c.plain);
        EXPECT_EQ(db.Compressed(), c.compressed);
        EXPECT_TRUE(db.FontEntries().empty());
        ExpectTables(db);
    }
    QTemporaryDir dir;
    handmade::Pack().WriteFolder(dir.path());
    // The folder comes without a closing slash here, while OpenMain adds one; both forms are
    // accepted.
    TDatabase db(true, QString(), 2, dir.path());
    EXPECT_EQ(db.Kind(), TPackKind::Folder);
    EXPECT_TRUE(db.UserMade());
    ExpectTables(db);
}

TEST(PackOpen, MainPackTakesTheTextFileNearerInAgeToThePrimaryIndex) {
    QTemporaryDir dir;
    handmade::Pack p;
    p.WriteMain(dir.path(), true);
    // Puts an uncompressed text file beside the compressed one, so the folder offers both and the
    // file times have to decide.
    handmade::put(dir.path() + "/MM_Text.dat", p.TextFiles(handmade::kMainPassword, false).second);
    // Any fixed moment would serve, since what counts is the distance of each text file from the
    // primary index, which is set to 0 below.
    const QDateTime base = QDateTime::fromSecsSinceEpoch(1700000000);
    auto age = [&](const char* file, int seconds) {
        QFile f(dir.path() + "/" + file);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(base.addSecs(seconds), QFileDevice::FileModificationTime));
    };
    // The distance counts in both directions: -10 against 10 is a tie, and a tie goes to the .zcd
    // file. With 5 against 10 the .dat file is nearer, and with 0 against -1 it wins by one
    // second.
    struct Case {
        int dat, zcd;
        bool compressed;
    } cases[] = {{10, 10, true}, {-10, 10, true}, {5, 10, false}, {10, 5, true}, {0, -1, false}};
    age("MM_PrimIndex.idx", 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.dat) + " " + std::to_string(c.zcd));
        age("MM_Text.dat", c.dat);
        age("MM_Text.zcd", c.zcd);
        auto db = OpenMain(dir.path());
        EXPECT_EQ(db->Compressed(), c.compressed);
        EXPECT_TRUE(db->FileNames()[pfTextData].endsWith(c.compressed ? ".zcd" : ".dat"));
    }
}

TEST(PackOpen, RemedyWithTextsOnlyInHiddenSources) {
    QTemporaryDir dir;
    handmade::Pack p;
    p.keys[1] = {2, 3};  // both of Bell.'s texts in the hidden source
    p.WriteMain(dir.path());
    auto db = OpenMain(dir.path());
    EXPECT_FALSE(db->Remedies()[0].TextsOnlyHidden);
    EXPECT_TRUE(db->Remedies()[1].TextsOnlyHidden);
    EXPECT_FALSE(db->Remedies()[3].TextsOnlyHidden);
}

TEST(PackOpen, Lookups) {
    QTemporaryDir dir;
    handmade::Pack().WriteMain(dir.path());
    auto db = OpenMain(dir.path());
    EXPECT_EQ(db->GetRemedyAbbrev(2), "Bell.");
    EXPECT_EQ(db->GetRemedyAbbrev(5), "");
    EXPECT_EQ(db->GetRemedyId("Bell."), 2);
    // GetRemedyId compares the letters exactly and finds nothing here, while the two Find methods
    // ignore case, for accented letters too, as the search for the name of remedy 9 shows.
    EXPECT_EQ(db->GetRemedyId("bell."), -1);
    EXPECT_EQ(db->FindRemedyByAbbrev("bell."), 2);
    EXPECT_EQ(db->FindRemedyByName("NUX VOMICA"), 3);
    EXPECT_EQ(db->FindRemedyByName(cp("úvod")), 9);
    EXPECT_EQ(db->GetSourceTitle(2), "abc [2]");
    // This pack gives source 3 no label, so the title is returned in its place.
    EXPECT_EQ(db->GetSourceLabel(3), "Xyz");
    EXPECT_EQ(db->GetSourceTitleByShortName("XY"), "Xyz");
    EXPECT_EQ(db->GetSourceShortName(1), "AB");
    EXPECT_EQ(db->GetSourceIdByShortName("AB2"), 2);
    EXPECT_EQ(db->GetSourceIdByShortName("ZZ"), -1);
    EXPECT_TRUE(db->IsSourceDisplayable(1));
    EXPECT_FALSE(db->IsSourceDisplayable(3));
    // An unknown source id counts as not displayable.
    EXPECT_FALSE(db->IsSourceDisplayable(77));

    TMMData data;
    // Both lists start with a 5 to show how the calls treat what is already there: source ids are
    // added behind it, giving 5 and 1, whereas Values ends up holding the given 7 alone.
    data.SourceIds = {5};
    data.Values = {5};
    db->FillMMData("Bell.", data, 7, false);  // the hidden source is left out
    EXPECT_EQ(data.SourceIds, (std::vector<int>{5, 1}));
    db->FillMMData("Bell.", data, 7, true);
    EXPECT_EQ(data.Values, (std::vector<int>{7}));
}

TEST(PackOpen, UsedSourcesDecideTheListingAndWhetherARemedyHasText) {
    QTemporaryDir dir;
    handmade::Pack().WriteMain(dir.path());
    TMMSearchOptions options;
    TDatabase db(true, QString(), -1, dir.path(), &options);
    // Source 1 of another pack is on, this pack's is off: source ids repeat across packs.
    options.UsedSources = {{1, true, -1, 0}, {1, false, -1, -1}};
    // The entry that is on belongs to pack 0, and this database has index -1. Were the pack
    // ignored, source 1 would count as on and Acon. would have a text.
    EXPECT_FALSE(db.HasRemedyText(1));
    db.AddDefaultUsedSources();  // adds 2 and 3 of this pack, keeps the entry of source 1
    // Two entries from above and two new ones. Source 1 gets no second entry for this pack, so
    // having been switched off survives the call, and remedy 1 still has no text.
    EXPECT_EQ(options.UsedSources.size(), 4u);
    EXPECT_TRUE(db.HasRemedyText(9));
    EXPECT_FALSE(db.HasRemedyText(1));
    options.UsedSources[1].Used = true;
    EXPECT_TRUE(db.HasRemedyText(1));

    std::vector<std::string> names;
    std::vector<TNoRemData> noRemedy;
    db.ListRemedies(names, noRemedy);
    // The remedy #1 is not among the names: its text comes back in noRemedy under source 2. Nux-v.
    // has no text and appears in neither list.
    EXPECT_EQ(names, (std::vector<std::string>{"Acon.", "Bell."}));
    ASSERT_EQ(noRemedy.size(), 1u);
    EXPECT_EQ(noRemedy[0].SourceId, 2);
    EXPECT_EQ(noRemedy[0].Author, "abc [2]");
    EXPECT_EQ(noRemedy[0].RemedyIds.Count(), 1);
    // Single-source mode: source 1 of this pack only.
    options.DisplaySingle = true;
    options.SingleSourceId = 1;
    options.SingleMMPack = -1;
    // Emptied by hand, so that the check sees just what the next call adds. names needs no such
    // step: the last call of the test leaves it empty after it had held two remedies.
    noRemedy.clear();
    db.ListRemedies(names, noRemedy);
    EXPECT_EQ(names, (std::vector<std::string>{"Acon.", "Bell."}));
    EXPECT_TRUE(noRemedy.empty());
    options.SingleMMPack = 0;
    db.ListRemedies(names, noRemedy);
    EXPECT_TRUE(names.empty());
}

// The packs come from a system that ignores the case of file names: a pack is found whatever the case
// of its fixed names and of the names its descriptor gives.
TEST(PackOpen, FileNamesInAnyCase) {
    // Names that the change of case leaves as they are get passed over, because QFile::rename does
    // not overwrite and would fail on a file's own name. The list is complete before the loop
    // starts, so renamed files are not met again.
    auto renameAll = [](const QString& folder, const std::function<QString(const QString&)>& rename) {
        for (const QString& f : QDir(folder).entryList(QDir::Files))
            if (rename(f) != f) {
                ASSERT_TRUE(QFile::rename(folder + '/' + f, folder + '/' + rename(f)));
            }
    };
    const struct {
        const char* name;
        std::function<QString(const QString&)> rename;
    } cases[] = {{"small letters", [](const QString& f) { return f.toLower(); }},
                 {"capitals", [](const QString& f) { return f.toUpper(); }}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir main, folder, descriptor;
        handmade::Pack().WriteMain(main.path());
        renameAll(main.path(), c.rename);
        auto db = OpenMain(main.path());
        ExpectTables(*db);
        EXPECT_FALSE(db->FontEntries().empty()) << "the font file is found too";
        handmade::Pack().WriteFolder(folder.path());
        renameAll(folder.path(), c.rename);
        TDatabase user(true, QString(), 0, folder.path());
        ExpectTables(user);
        // The descriptor names its files in capitals; they lie in small letters (or the other way).
        const QString mmd = handmade::Pack().WriteDescriptor(descriptor.path(), false, false);
        // The .mmd file and the folder "files" keep their names. The descriptor is opened by its
        // exact path, while the capital FILES written into it below has to be matched to a folder
        // in small letters.
        renameAll(descriptor.path() + "/files", c.rename);
        QFile f(mmd);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        const QByteArray text = f.readAll();
        f.resize(0);
        // toUpper changes the keys as well as the folder and file names, so the keys are read in
        // any case too. The section heading is put back in mixed case, and the test therefore says
        // nothing about headings in capitals.
        f.write(text.toUpper().replace("[MATERIA MEDICA PACK DESCRIPTOR FILE]", "[Materia Medica Pack Descriptor File]"));
        // Closed before the opening, so that the new text is on disk when the constructor reads
        // it.
        f.close();
        TDatabase described(true, mmd, 1, QString());
        ExpectTables(described);
    }
}

// A text whose remedy the remedy table lacks names no remedy: no remedy has a text through it.
TEST(PackOpen, TextOfAnUnknownRemedyNamesNoRemedy) {
    QTemporaryDir dir;
    handmade::Pack pack;
    pack.texts.push_back("bez lieku");
    // A text of remedy 7 in source 1; the remedy table of the handmade pack has no remedy 7. The
    // text still gets its entry in the text index, the fifth.
    pack.keys.push_back({7, 1});
    pack.WriteMain(dir.path());
    TMMSearchOptions options;
    TDatabase db(true, QString(), -1, dir.path(), &options);
    db.AddDefaultUsedSources();
    ASSERT_EQ(db.TextIndex().size(), 5u);
    const TTextIndex& t = db.TextIndex().back();
    EXPECT_FALSE(t.HasRemedy());
    EXPECT_EQ(t.Remedy.Abbrev, "");
    EXPECT_EQ(t.Remedy.RemedyIdCopy, 0);
    EXPECT_FALSE(db.HasRemedyText(7));
    // The entry without a remedy carries the id 0, so a comparison of ids alone would take it for
    // a text of remedy 0.
    EXPECT_FALSE(db.HasRemedyText(0));
    EXPECT_TRUE(db.HasRemedyText(1));
    std::vector<std::string> names;
    std::vector<TNoRemData> noRemedy;
    db.ListRemedies(names, noRemedy);
    EXPECT_EQ(std::count(names.begin(), names.end(), std::string()), 0) << "no nameless remedy is listed";
}

TEST(PackOpen, FontOfAText) {
    // The font file has lines of remedy, source, font name and size, where remedy 0 stands for the
    // remedies without a line of their own. The order of the lines counts: remedy 8 gets Arial
    // when the 0 line comes last, but Times when the line of remedy 7 follows it. A source without
    // a line gives an empty name and size -1.
    struct Case {
        const char* file;
        int remedy, source;
        const char* name;
        int size;
    } cases[] = {
        {"7;3;Times;12;\r\n0;3;Arial;10;\r\n", 7, 3, "Times", 12},
        {"7;3;Times;12;\r\n0;3;Arial;10;\r\n", 8, 3, "Arial", 10},
        {"0;3;Arial;10;\r\n7;3;Times;12;\r\n", 8, 3, "Times", 12},
        {"0;3;Arial;10;\r\n7;3;Times;12;\r\n", 7, 3, "Times", 12},
        {"7;3;Times;12;\r\n", 7, 4, "", -1},
        // No semicolon after the size: no size of its own. Lines that do not parse are skipped.
        {"5;3;Courier;11\r\n", 5, 3, "Courier", -1},
        {"x;3;Bad;11;\r\n5;3;;9;\r\n5;3;Good;z;\n5;3;Last;8;", 5, 3, "Last", 8},
    };
    // In the last case a letter as remedy, an empty font name and a letter as size each rule out a
    // line. The fourth line counts although no line end closes it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        QTemporaryDir dir;
        handmade::Pack p;
        p.font = c.file;
        p.WriteMain(dir.path());
        auto db = OpenMain(dir.path());
        const TFontRec f = db->GetSourceFont(c.remedy, c.source);
        EXPECT_EQ(f.FontName, c.name);
        EXPECT_EQ(f.FontSize, c.size);
    }
    QTemporaryDir dir;
    handmade::Pack().WriteMain(dir.path());
    // The font file is optional: without it the pack opens and has no font entries.
    QFile::remove(dir.path() + "/MM_Font.dat");
    EXPECT_TRUE(OpenMain(dir.path())->FontEntries().empty());
}

TEST(PackOpen, LabelsComeFromTheLabelFile) {
    QTemporaryDir dir;
    handmade::Pack().WriteMain(dir.path());
    // Just the first semicolon separates the source id from the label; the second belongs to the
    // label text.
    handmade::put(dir.path() + "/MM_Labels.txt", cp("2;Môj štítok;s bodkočiarkou\r\n"));
    auto db = OpenMain(dir.path());
    EXPECT_EQ(db->GetSourceLabel(2), cp("Môj štítok;s bodkočiarkou"));
    // Source 1 has no line in the label file and falls back to its title.
    EXPECT_EQ(db->GetSourceLabel(1), "Abc [1]");
}

TEST(PackOpen, DamagedPacksCannotBeOpened) {
    using Edit = std::function<void(handmade::Pack&, const QString& dir)>;
    auto remove = [](const char* f) -> Edit { return [f](handmade::Pack&, const QString& d) { QFile::remove(d + "/" + f); }; };
    // keep is the number of bytes taken off the end, not the number left. The text data needs 12:
    // its last text is 11 characters long and runs to the end of the data, so a smaller cut would
    // merely shorten that text, while 12 put its offset past the end.
    auto cut = [](const char* f, int keep) -> Edit {
        return [f, keep](handmade::Pack&, const QString& d) {
            QFile file(d + "/" + f);
            ASSERT_TRUE(file.resize(file.size() - keep));
        };
    };
    auto empty = [](const char* f) -> Edit { return [f](handmade::Pack&, const QString& d) { handmade::put(d + "/" + f, ""); }; };
    // An edit runs on a pack already written in full, so the damage it does is the sole reason for
    // the opening to fail. The Pack is passed along for edits that rebuild a file from it and
    // change some bytes.
    struct Case {
        const char* name;
        Edit edit;
    } cases[] = {
        {"no remedy table", remove("MM_RemInfo.dat")},
        {"no source table", remove("MM_SourceInfo.dat")},
        {"no text index", remove("MM_Text.idx")},
        {"no text data", remove("MM_Text.dat")},
        {"no primary index", remove("MM_PrimIndex.idx")},
        {"no secondary index", remove("MM_SecIndex.idx")},
        {"no words", remove("MM_Words.idx")},
        {"remedy record cut", cut("MM_RemInfo.dat", 1)},
        {"remedy record cut in its name", cut("MM_RemInfo.dat", 6)},
        {"source record cut", cut("MM_SourceInfo.dat", 2)},
        {"text index record cut", cut("MM_Text.idx", 3)},
        {"text data shorter than the last offset", cut("MM_Text.dat", 12)},
        {"empty remedy table", empty("MM_RemInfo.dat")},
        {"empty source table", empty("MM_SourceInfo.dat")},
        {"empty text index", empty("MM_Text.idx")},
        {"text offsets going backwards",
         [](handmade::Pack& p, const QString& d) {
             // An index record has 8 bytes with the offset in the last 4, so positions 4 and 12
             // hold the offsets of the first two texts. They become 5 and 1, and the second text
             // would start before the first.
             std::string idx = p.TextFiles(handmade::kMainPassword, false).first;
             idx.replace(12, 4, handmade::le(1, 4));
             idx.replace(4, 4, handmade::le(5, 4));
             handmade::put(d + "/MM_Text.idx", idx);
         }},
        {"text offset past the data",
         [](handmade::Pack& p, const QString& d) {
             std::string idx = p.TextFiles(handmade::kMainPassword, false).first;
             // Position 28 is 3 * 8 + 4, the offset of the fourth and last text, which now lies
             // far beyond the data.
             idx.replace(28, 4, handmade::le(100000, 4));
             handmade::put(d + "/MM_Text.idx", idx);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        handmade::Pack p;
        p.WriteMain(dir.path());
        c.edit(p, dir.path());
        // The handler compares the message as well as the type, and the message is the same for
        // each kind of damage. An exception of another type is not caught here and fails the test.
        try {
            OpenMain(dir.path());
            ADD_FAILURE() << "opened";
        } catch (const EMMPackError& e) {
            EXPECT_STREQ(e.what(), "Cannot open MM Pack");
        }
    }
}

TEST(PackOpen, DamagedDescriptorsAndEncipheredSourceTables) {
    using Edit = std::function<void(const QString& dir)>;
    // The source table in plain form; the cases put the five-byte magic before it and encipher the
    // two together.
    const std::string sources = handmade::Pack().sources;
    auto srcTable = [](std::string bytes) -> Edit {
        return [bytes](const QString& d) { handmade::put(d + "/files/src.dat", bytes); };
    };
    // The source table must decipher to the magic followed by whole records. Four bytes are
    // shorter than the magic, the magic alone leaves no record, and the first 7 bytes of sources
    // end inside one. Another password yields no magic at all.
    struct Case {
        const char* name;
        Edit edit;
    } cases[] = {
        {"wrong magic", srcTable(handmade::encipher("#a$y@" + sources, handmade::kSourcePassword))},
        {"wrong password", srcTable(handmade::encipher("#a$x@" + sources, "other"))},
        {"only the magic", srcTable(handmade::encipher("#a$x@", handmade::kSourcePassword))},
        {"four bytes", srcTable(handmade::encipher("#a$x", handmade::kSourcePassword))},
        {"magic and a cut record", srcTable(handmade::encipher("#a$x@" + sources.substr(0, 7), handmade::kSourcePassword))},
        {"no section", [](const QString& d) { handmade::put(d + "/pack.mmd", "[Other]\r\nPrimary index file=x\r\n"); }},
        {"no descriptor", [](const QString& d) { QFile::remove(d + "/pack.mmd"); }},
        {"unnamed text data", [](const QString& d) {
             QFile f(d + "/pack.mmd");
             ASSERT_TRUE(f.open(QIODevice::ReadOnly));
             QByteArray b = f.readAll();
             f.close();
             // The key stays and loses its value, so the descriptor is well formed but names no
             // text data file.
             b.replace("Text data file=files\\text.dat", "Text data file=");
             handmade::put(d + "/pack.mmd", b.toStdString());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString mmd = handmade::Pack().WriteDescriptor(dir.path(), false, false);
        c.edit(dir.path());
        // Here the type of the exception is checked, not its message.
        EXPECT_THROW(TDatabase(true, mmd, 0, QString()), EMMPackError);
    }
    // A file that cannot be read counts as enciphered, so that the opening fails on it.
    EXPECT_TRUE(TDatabase::IsOpenPack("/nonexistent/src.dat"));
}

}  // namespace
