// Each pack's share of the used-source list and its labels, written to and rebuilt from its settings.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>

#include "materia_medica/browser/mmsession.h"
#include "materia_medica/browser/mmsourcesettings.h"
#include "materia_medica/demo/mmdemo.h"
#include "storage/base/codepage.h"

using namespace galv;
using namespace galv::mm;

namespace {

// Checks how one pack's part of the shared used-source list is written to its settings and rebuilt
// from them, along with colours and labels. An entry is identified by source number and pack index
// together, because numbers repeat between packs, so saving or loading one pack must leave the
// entries of the others alone. The first tests work on settings held in memory; the later ones use
// the demo packs on disk and imitate a restart by opening a second set of objects with new
// options.
std::vector<TSourcesInfo> Sources358() {
    return {{3, "Author three", "Three", true, ""}, {5, "Author five", "Five", true, ""}, {8, "Author eight", "Eight", false, ""}};
}

// Writes each entry as number, Y or N, the colour if there is one, and the pack: "8Y:255@-1" is
// source 8 of the main pack, switched on, with colour 255. The value -1 means no colour and is
// left out.
std::string Dump(const std::vector<TUsedSourceRec>& list) {
    std::string s;
    for (const TUsedSourceRec& r : list)
        s += std::to_string(r.SourceId) + (r.Used ? "Y" : "N") + (r.Color == -1 ? "" : ":" + std::to_string(r.Color)) +
             "@" + std::to_string(r.PackIndex) + " ";
    return s;
}

// An empty argument leaves its key out altogether, so these cases test a missing key rather than
// an empty value.
TIniFile Ini(const std::string& ids, const std::string& used, const std::string& colors) {
    std::string text = "[Search options]\r\n";
    if (!ids.empty()) text += "Search in MM=" + ids + "\r\n";
    if (!used.empty()) text += "Use materia medicas=" + used + "\r\n";
    if (!colors.empty()) text += "Colors in MM=" + colors + "\r\n";
    return TIniFile::FromBytes(text);
}

}  // namespace

TEST(SourceSettings, SaveWritesThePacksShareWithCommasUntilTheListEnds) {
    // The fields are source number, used, colour and pack index. The entry of pack 0 comes last,
    // which decides where the commas fall: a comma follows every entry that is not the last of the
    // whole list, so the main pack's share ends in one.
    const std::vector<TUsedSourceRec> list = {{3, true, -1, -1}, {5, false, -1, -1}, {8, true, 255, -1}, {1, true, -1, 0}};
    struct Case {
        int pack;
        const char *ids, *used, *colors;
    } cases[] = {
        {-1, "3,5,8,", "YNY", "-1,-1,255,"},
        {0, "1", "Y", "-1"},  // last entry of the whole list: no comma
        {4, "", "", ""},
    };
    for (const Case& c : cases) {
        std::vector<TSourcesInfo> sources;
        TIniFile ini;
        // With no sources and no label file name, nothing but the three search keys is tested
        // here. A pack without entries gets empty values.
        ASSERT_TRUE(SaveSourceSettings(list, c.pack, sources, ini, QString()));
        EXPECT_EQ(ini.ReadString("Search options", "Search in MM"), c.ids) << c.pack;
        EXPECT_EQ(ini.ReadString("Search options", "Use materia medicas"), c.used) << c.pack;
        EXPECT_EQ(ini.ReadString("Search options", "Colors in MM"), c.colors) << c.pack;
    }
}

TEST(SourceSettings, LoadRebuildsOrDefaults) {
    // The stored numbers must name the pack's sources completely. In "new source since save"
    // source 8 is missing, so all is set to the defaults and 5 loses its stored N. Flags are
    // matched to the numbers that could be read: in "5,,x,3,8" with NYN, 5 gets N, 3 gets Y and 8
    // gets N. Colours count empty and unreadable pieces as places, so ",7,x" gives 7 to the second
    // source. Missing flags mean switched on.
    struct Case {
        const char* name;
        const char *ids, *used, *colors;
        const char* expected;
    } cases[] = {
        {"missing keys", "", "", "", "1Y@0 3Y@-1 5Y@-1 8Y@-1 "},
        {"only ids", "3,5,8", "", "", "1Y@0 3Y@-1 5Y@-1 8Y@-1 "},
        {"load after save", "3,5,8,", "YNY", "-1,-1,255,", "1Y@0 3Y@-1 5N@-1 8Y:255@-1 "},
        {"first switched off", "8,3,5", "NYY", "", "1Y@0 8N@-1 3Y@-1 5Y@-1 "},
        {"new source since save", "3,5", "YN", "", "1Y@0 3Y@-1 5Y@-1 8Y@-1 "},
        {"unknown id", "3,5,9", "YYY", "", "1Y@0 3Y@-1 5Y@-1 8Y@-1 "},
        {"id named twice", "3,3,5,8", "YYYY", "", "1Y@0 3Y@-1 5Y@-1 8Y@-1 "},
        {"id above 255", "3,5,8,300", "YYYY", "", "1Y@0 3Y@-1 5Y@-1 8Y@-1 "},
        {"negative id", "-3,5,8", "YYY", "", "1Y@0 3Y@-1 5Y@-1 8Y@-1 "},
        {"pieces no number skipped", "5,,x,3,8", "NYN", "", "1Y@0 5N@-1 3Y@-1 8N@-1 "},
        {"colour gaps", "3,5,8", "YYY", ",7,x", "1Y@0 3Y@-1 5Y:7@-1 8Y@-1 "},
        {"surplus flags and colours", "3,5,8", "YYYNN", "1,2,3,4,5", "1Y@0 3Y:1@-1 5Y:2@-1 8Y:3@-1 "},
        {"flags short", "3,5,8", "N", "", "1Y@0 3N@-1 5Y@-1 8Y@-1 "},
    };
    for (const Case& c : cases) {
        // An earlier pack's entry (pack 0) and a stale entry of this pack are in the list; this pack's
        // entries follow the earlier pack's.
        std::vector<TUsedSourceRec> list = {{1, true, -1, 0}, {3, false, 9, -1}};
        // Sources 3, 5 and 8 in this order are what the defaults fall back to. Source 8 starts
        // with its flag false and still comes out switched on.
        std::vector<TSourcesInfo> sources = Sources358();
        LoadSourceSettings(list, -1, sources, Ini(c.ids, c.used, c.colors), true);
        EXPECT_EQ(Dump(list), c.expected) << c.name;
    }
}

TEST(SourceSettings, SavedListLoadsBackAsItWas) {
    // The entry of pack 0 stands between those of the main pack, to show that it is neither
    // written with them nor upsets their order. The order 8, 3, 5 differs from the pack's own, so
    // it can only come back from the stored numbers.
    const std::vector<TUsedSourceRec> saved = {{8, false, 255, -1}, {2, true, -1, 0}, {3, true, 65280, -1}, {5, false, -1, -1}};
    TIniFile ini;
    std::vector<TSourcesInfo> sources = Sources358();
    SaveSourceSettings(saved, -1, sources, ini, QString());
    std::vector<TUsedSourceRec> list;
    // Goes through the byte form, so the result depends on what would be in the file and not on
    // values still held in memory.
    LoadSourceSettings(list, -1, sources, TIniFile::FromBytes(ini.ToBytes()), true);
    EXPECT_EQ(Dump(list), "8N:255@-1 3Y:65280@-1 5N@-1 ");
}

TEST(SourceSettings, LabelsFromFileSettingsOrAuthor) {
    QTemporaryDir dir;
    const QString labels = dir.filePath("labels.txt");
    struct Case {
        const char* name;
        const char* file;  // nullptr: the pack has no label file
        const char* sectionLabel5;
        const char* expected;  // labels of 3, 5, 8
    } cases[] = {
        {"file", "3;Tri\r\n8;Osem;s bodkočiarkou\r\n", "zo sekcie", "Tri|Author five|Osem;s bodkočiarkou"},
        {"unknown id skipped", "99;Nič\r\n5;Päť\r\n", "", "Author three|Päť|Author eight"},
        {"line without ';' ends reading", "3;Tri\r\nzle\r\n5;Päť\r\n", "", "Tri|Author five|Author eight"},
        {"line without number ends reading", "x;Tri\r\n5;Päť\r\n", "", "Author three|Author five|Author eight"},
        {"no file: settings section", nullptr, "Päť zo sekcie", "Author three|Päť zo sekcie|Author eight"},
    };
    for (const Case& c : cases) {
        // Removes the previous case's file, so that a case without a file really has none.
        QFile::remove(labels);
        std::vector<TSourcesInfo> sources = Sources358();
        if (c.file) {
            QFile f(labels);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            // Label files are in code page 1250. A line is split at its first semicolon, so the
            // label of source 8 keeps the second one.
            f.write(QByteArray::fromStdString(cp1250::fromUtf8(c.file)));
            // Closing writes out the buffered text; without it the reader below could find the
            // file empty.
            f.close();
            ReadLabelFile(labels, sources);
        }
        TIniFile ini;
        if (*c.sectionLabel5) ini.WriteString("Source labels", "5", QString::fromUtf8(c.sectionLabel5));
        std::vector<TUsedSourceRec> list;
        // The last argument says whether the pack has a label file. If it has, the settings
        // section is not consulted: in the first case source 5 gets its author as label, not "zo
        // sekcie". A source left without a label takes its author's name in either case.
        LoadSourceSettings(list, -1, sources, ini, c.file != nullptr);
        QStringList got;
        for (const TSourcesInfo& s : sources) got << cp1250::toUnicode(s.Label);
        EXPECT_EQ(got.join('|'), QString::fromUtf8(c.expected)) << c.name;
    }
}

TEST(SourceSettings, SemicolonInLabelIsWrittenAsComma) {
    QTemporaryDir dir;
    const QString labels = dir.filePath("labels.txt");
    QFile f(labels);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    std::vector<TSourcesInfo> sources = Sources358();
    sources[0].Label = cp1250::fromUtf8("Kent; prednášky");
    sources[2].Label = "Boericke";
    TIniFile ini;
    // The used list names source 3 only, but the label of source 8 is written too, because labels
    // follow the pack's sources. Source 5 has no label and gets neither a line nor a key.
    ASSERT_TRUE(SaveSourceSettings({{3, true, -1, -1}}, -1, sources, ini, labels));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(cp1250::toUtf8(f.readAll().toStdString()), "3;Kent, prednášky\r\n8;Boericke\r\n");
    // The label in memory is changed to the comma as well, so it matches what the file will give
    // back. The settings section needs no such change and keeps the semicolon.
    EXPECT_EQ(cp1250::toUtf8(sources[0].Label), "Kent, prednášky");
    EXPECT_EQ(ini.ReadString("Source labels", "3"), QString::fromUtf8("Kent; prednášky"));
    EXPECT_EQ(ini.ReadString("Source labels", "8"), "Boericke");
    EXPECT_FALSE(ini.ValueExists("Source labels", "5"));
}

// Source 1 exists in both packs with opposite flags and different colours, so a lookup by number
// alone would fail. An entry without a colour gives -1, whereas a source not in the list gives 0
// and counts as not used.
TEST(SourceSettings, LookupsCompareThePack) {
    const std::vector<TUsedSourceRec> list = {{1, false, 255, -1}, {1, true, 65280, 0}, {2, true, -1, -1}};
    struct Case {
        int id, pack;
        bool used;
        int color;
    } cases[] = {{1, -1, false, 255}, {1, 0, true, 65280}, {2, -1, true, -1}, {2, 0, false, 0}, {7, -1, false, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(IsSourceUsed(list, c.id, c.pack), c.used) << c.id << "@" << c.pack;
        EXPECT_EQ(GetSourceColor(list, c.id, c.pack), c.color) << c.id << "@" << c.pack;
    }
}

// The demo's packs: the main pack's keys in the program folder's galv.cfg beside other sections, the
// descriptor pack's in a file of its own beside the descriptor, kept over a restart.
TEST(SourceSettings, PacksKeepTheirSettingsInTheirOwnFiles) {
    QTemporaryDir dir;
    AddDemoPacks(dir.path());
    const QString root = dir.path() + "/";
    {
        // The inner block closes the file before the databases and TIniFile read it.
        QFile cfg(root + "galv.cfg");
        ASSERT_TRUE(cfg.open(QIODevice::WriteOnly));
        cfg.write("[Options]\r\nLanguage=1\r\n");
    }
    const QString mmd = root + "MMPacks/Detska/detska.mmd";
    TMMSearchOptions options;
    int firstMain = 0;
    {
        TDatabase main(true, QString(), -1, root, &options);
        // Given index 1 although no pack has index 0, so the settings must work by the index
        // itself and not by counting packs.
        TDatabase desc(true, mmd, 1, QString(), &options);
        EXPECT_EQ(PackSettingsFile(desc), root + "MMPacks/Detska/detska.cfg");
        LoadSettings(main);
        LoadSettings(desc);
        ASSERT_FALSE(options.UsedSources.empty());
        // Taken from the pack instead of being written as a number, so the test holds for any
        // numbering in the demo data.
        firstMain = main.Sources().front().SourceId;
        for (TUsedSourceRec& r : options.UsedSources)
            if (r.PackIndex == -1 && r.SourceId == firstMain) r.Used = false;
        for (TUsedSourceRec& r : options.UsedSources)
            if (r.PackIndex == 1) r.Color = 255;
        main.SourcesForEdit().front().Label = cp1250::fromUtf8("Môj popis");
        EXPECT_TRUE(SaveSettings(main));
        EXPECT_TRUE(SaveSettings(desc));
    }
    // The main pack saves into the same file, so its save has to keep sections it knows nothing
    // about.
    EXPECT_EQ(TIniFile(root + "galv.cfg").ReadString("Options", "Language"), "1");
    EXPECT_FALSE(TIniFile(root + "galv.cfg").ValueExists("Search options", "Colors in MM") &&
                 TIniFile(root + "galv.cfg").ReadString("Search options", "Colors in MM").contains("255"));
    // New options, so what is checked from here on was read from disk and not left over from the
    // first run.
    TMMSearchOptions again;
    TDatabase main(true, QString(), -1, root, &again);
    TDatabase desc(true, mmd, 1, QString(), &again);
    main.LoadLabels();
    LoadSettings(main);
    LoadSettings(desc);
    EXPECT_FALSE(IsSourceUsed(again.UsedSources, firstMain, -1));
    EXPECT_EQ(cp1250::toUtf8(main.GetSourceLabel(firstMain)), "Môj popis");
    for (const TSourcesInfo& s : desc.Sources()) EXPECT_EQ(GetSourceColor(again.UsedSources, s.SourceId, 1), 255);
    // Every source of both packs appears exactly once, which shows that loading the second pack
    // neither removed nor repeated the first one's entries.
    EXPECT_EQ(again.UsedSources.size(), main.Sources().size() + desc.Sources().size());
}

// The order the user set survives a restart within each pack: the main pack's sources first, then each
// user pack's in registration order, each in the order stored for it.
TEST(SourceSettings, OrderWithinEachPackSurvivesARestart) {
    QTemporaryDir dir;
    AddDemoPacks(dir.path());
    // Enters the demo's custom pack in the settings, so that the session below opens it by itself.
    RegisterDemoPacks(dir.path());
    std::string stored;
    {
        TMMBrowserSession s(dir.path());
        ASSERT_EQ(s.Packs.Custom.size(), 1u);
        // The user pack first, then the main pack's sources from the last to the first.
        std::vector<TUsedSourceRec> list, main;
        // Splits the list: the main pack's entries go to main and the custom pack's to list. Each
        // half is then reversed, so the order to be stored differs from the default one.
        for (const TUsedSourceRec& r : s.Options.UsedSources) (r.PackIndex == -1 ? main : list).push_back(r);
        std::reverse(main.begin(), main.end());
        std::reverse(list.begin(), list.end());
        list.insert(list.end(), main.begin(), main.end());
        s.Options.UsedSources = list;
        // The order between packs is not stored, since each pack keeps only its own share. The
        // expected list therefore has the main pack first, and the partition must be stable to
        // keep the reversed order within each pack.
        std::stable_partition(list.begin(), list.end(), [](const TUsedSourceRec& r) { return r.PackIndex == -1; });
        stored = Dump(list);
        ASSERT_TRUE(s.Save().isEmpty());
    }
    // Opened after the first session has ended with the inner block, as in a real restart.
    TMMBrowserSession again(dir.path());
    EXPECT_EQ(Dump(again.Options.UsedSources), stored);
}

// The end of the run: the main window's keys, the browser's and every pack's survive together, and a
// pack whose folder cannot be written is reported without stopping the others.
TEST(SourceSettings, EndOfRunKeepsEveryWritersKeys) {
    QTemporaryDir dir;
    AddDemoPacks(dir.path());
    const QString root = dir.path() + "/";
    const QString cfg = root + "galv.cfg";
    TMMSearchOptions options;
    TDatabase main(true, QString(), -1, root, &options);
    TDatabase folder(true, QString(), 0, root + "MMPacks/Poranenia/", &options);
    TDatabase desc(true, root + "MMPacks/Detska/detska.mmd", 1, QString(), &options);
    for (TDatabase* db : {&main, &folder, &desc}) LoadSettings(*db);
    {
        // The main window saved its sections when closing was confirmed.
        TIniFile ini(cfg);
        // Goes into the same galv.cfg that the browser and the main pack write to below, so each
        // of them has to add its keys to the file as it then stands instead of replacing it.
        ini.WriteString("Options", "Language", "1");
        ini.UpdateFile();
    }
    TMMBrowserSettings settings;
    settings.History = {"ruka"};
    settings.CustomPacks = {{root + "MMPacks/Poranenia/", "Poranenia", ""}};
    // The descriptor pack's settings file cannot be replaced (a folder stands in its place).
    ASSERT_TRUE(QDir().mkpath(root + "MMPacks/Detska/detska.cfg/x"));
    // Returns the paths of the settings files that could not be written. The folder in place of
    // detska.cfg has another folder inside it, so no file can take its place.
    const QStringList failed = SaveBrowserAtExit(settings, cfg, {&main, &folder, &desc});
    const TIniFile back(cfg);
    EXPECT_EQ(back.ReadString("Options", "Language"), "1");
    EXPECT_EQ(back.ReadString("Search history", "0"), "ruka");
    EXPECT_EQ(back.ReadString("Custom Materia Medicae - names", "0"), "Poranenia");
    EXPECT_FALSE(back.ReadString("Search options", "Search in MM").isEmpty());
    // A folder pack keeps its settings in a galv.cfg inside its own folder, apart from the
    // program's file of the same name.
    EXPECT_FALSE(TIniFile(root + "MMPacks/Poranenia/galv.cfg").ReadString("Search options", "Search in MM").isEmpty());
    // Compares the whole list, so a failure reported for one of the other two packs would show as
    // well.
    EXPECT_EQ(failed, QStringList{root + "MMPacks/Detska/detska.cfg"});
}
