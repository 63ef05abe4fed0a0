// The browser's sections of the settings file and the query history.
#include <gtest/gtest.h>

#include "materia_medica/browser/mmbrowsersettings.h"

using namespace galv;
using namespace galv::mm;

namespace {

// Loads settings from the text of an ini file into a fresh object, so whatever the text leaves out
// shows its default.
TMMBrowserSettings Read(const std::string& text) {
    TMMBrowserSettings s;
    s.Load(TIniFile::FromBytes(text));
    return s;
}

// Puts the ten switches into one string, so a failed comparison shows at once which of them
// differ. The order here is the one the expected strings are written in; changing it shifts all of
// them.
std::string Flags(const TMMSearchOptions& o) {
    std::string s;
    for (bool b : {o.MatchAllWords, o.SameParagraph, o.SameSentence, o.ExactMatch, o.AllUpperCase, o.FirstUpperCase,
                   o.UseSynonyms, o.UseDiacritics, o.GroupByRemedies, o.DisplaySingle})
        s += b ? '1' : '0';
    return s;
}

}  // namespace

TEST(BrowserSettings, SearchOptionsReadingRules) {
    // Flags: all words, paragraph, sentence, exact, all upper, first upper, synonyms, diacritics, group, single.
    struct Case {
        const char* name;
        const char* options;
        const char* flags;
        // 0 for "Collapsed", 1 for "Full Size", 2 for a missing or unknown text. Upper and lower
        // case count, so "collapsed" gives 2.
        int style;
    } cases[] = {
        {"missing file", "", "1010001000", 2},
        {"exact forces sentence", "Exact match=1\r\nMust be in the same sentence=0\r\n", "1011001000", 2},
        {"exact without all words", "Exact match=1\r\nSearch type=0\r\n", "0001001000", 2},
        {"paragraph needs all words", "Search type=0\r\nMust be in the same paragraph=1\r\n", "0000001000", 2},
        {"both cases give all letters", "All letters uppercase=1\r\nFirst letter uppercase=1\r\n", "1010101000", 2},
        {"first letter alone", "First letter uppercase=5\r\n", "1010011000", 2},
        {"no numbers take defaults", "Search type=ano\r\nUse synonyms=x\r\nPage control style=Full Size\r\n", "1010001000", 1},
        {"all set", "Group by remedies=1\r\nPouzivat diakritiku=1\r\nDisplay single Materia Medica=1\r\n"
                    "Use synonyms=0\r\nPage control style=Collapsed\r\n", "1010000111", 0},
        {"unknown style", "Page control style=collapsed\r\n", "1010001000", 2},
    };
    // Options are corrected while reading. Exact match turns the sentence option on, but only
    // together with all words; without all words the paragraph request is dropped. If both
    // uppercase options are set, only all letters stays. Any number but 0 switches an option on,
    // as 5 does, and a text that is no number leaves the default.
    for (const Case& c : cases) {
        const TMMBrowserSettings s = Read(std::string("[Search options]\r\n") + c.options);
        EXPECT_EQ(Flags(s.Options), c.flags) << c.name;
        EXPECT_EQ(s.PageControlStyle, c.style) << c.name;
        // -1 means that no single source is chosen, even when the option to display a single one
        // is on.
        EXPECT_EQ(s.Options.SingleSourceId, -1) << c.name;
        EXPECT_EQ(s.Options.SingleMMPack, -1) << c.name;
    }
}

TEST(BrowserSettings, WrittenSettingsReadBack) {
    TMMBrowserSettings s = Read("");
    s.Options.MatchAllWords = false;
    // Without all words these would not survive the reading rules, and the comparison of the flags
    // after reading back would fail.
    s.Options.SameParagraph = s.Options.SameSentence = false;
    s.Options.GroupByRemedies = s.Options.DisplaySingle = s.Options.AllUpperCase = true;
    s.Options.SingleSourceId = 7;
    s.Options.SingleMMPack = 2;
    s.PageControlStyle = 1;
    // The arguments are slot, left, maximized, height, width, top: this is a window at 10, 20 that
    // is 400 wide and 300 high.
    s.SetWindowRect(kRectPreview, 10, false, 300, 400, 20);
    s.SetWindowRect(4, 1, true, 2, 3, 4);
    s.History = {"ruka", QString::fromUtf8("bolesť hlavy")};
    // Folder, name, descriptor file. A pack is given by its folder or by its descriptor, and the
    // name may be empty.
    s.CustomPacks = {{"/packs/a/", "A", ""}, {"", "", "/packs/d.mmd"}, {"/packs/bez/", "", ""}};
    TIniFile ini;
    s.Save(ini);
    const std::string bytes = ini.ToBytes();
    // Right and Bottom hold the width and the height, not the edges: with Left 10 and a width of
    // 400 the file says 400, not 410.
    EXPECT_NE(bytes.find("Right=400"), std::string::npos);
    EXPECT_NE(bytes.find("Bottom=300"), std::string::npos);
    EXPECT_NE(bytes.find("Page control style=Full Size"), std::string::npos);
    const TMMBrowserSettings back = Read(bytes);
    EXPECT_EQ(Flags(back.Options), Flags(s.Options));
    EXPECT_EQ(back.Options.SingleSourceId, 7);
    EXPECT_EQ(back.Options.SingleMMPack, 2);
    EXPECT_EQ(back.PageControlStyle, 1);
    const TWindowRectRec r = back.GetWindowRect(kRectPreview);
    EXPECT_EQ((std::vector<int>{r.Left, r.Top, r.Width, r.Height}), (std::vector<int>{10, 20, 400, 300}));
    EXPECT_TRUE(r.Stored());
    // This slot was never set, and it must still count as not stored after the round trip.
    EXPECT_FALSE(back.GetWindowRect(kRectBrowser).Stored());
    EXPECT_EQ(back.WindowRects.size(), 3u);  // slot 4 is written but only 0-2 are read
    EXPECT_EQ(back.History, s.History);
    // A folder pack without a name stays a folder pack.
    EXPECT_EQ(back.CustomPacks, s.CustomPacks);
}

// The three sections are joined by key. Key 3 has a name but no path and is dropped, 10001 is out
// of range, and 7 has both a folder and a descriptor, of which the folder wins. Keys 0, 5 and 7
// remain, in the order of their numbers.
TEST(BrowserSettings, RegisteredPacksReadInKeyOrderAndWrittenDense) {
    const TMMBrowserSettings s = Read(
        "[Custom Materia Medicae - names]\r\n7=Siedmy\r\n0=Nulty\r\n5=Piaty\r\n3=Bez cesty\r\n10001=Mimo\r\n"
        "[Custom Materia Medicae - folders]\r\n0=/a/\r\n7=/c/\r\n10001=/x/\r\n"
        "[Custom Materia Medicae - descriptors]\r\n5=/b/b.mmd\r\n7=/c/ignored.mmd\r\n");
    ASSERT_EQ(s.CustomPacks.size(), 3u);
    EXPECT_EQ(s.CustomPacks[0], (TCustomMMPackData{"/a/", "Nulty", ""}));
    EXPECT_EQ(s.CustomPacks[1], (TCustomMMPackData{"", "Piaty", "/b/b.mmd"}));
    EXPECT_EQ(s.CustomPacks[2], (TCustomMMPackData{"/c/", "Siedmy", ""}));
    TIniFile ini = TIniFile::FromBytes("[Custom Materia Medicae - names]\r\n9=stary\r\n");
    s.Save(ini);
    // Saving numbers the packs anew from 0, so 5 becomes 1 and 7 becomes 2. The old key 9 must go,
    // or its name would stay behind without a pack.
    EXPECT_EQ(ini.Keys("Custom Materia Medicae - names"), (QStringList{"0", "1", "2"}));
    EXPECT_EQ(ini.ReadString("Custom Materia Medicae - descriptors", "1"), "/b/b.mmd");
    EXPECT_EQ(ini.ReadString("Custom Materia Medicae - folders", "2"), "/c/");
}

TEST(BrowserSettings, HistoryIsRewrittenWhole) {
    TIniFile ini = TIniFile::FromBytes("[Search history]\r\n0=a\r\n1=b\r\n2=c\r\n");
    TMMBrowserSettings s = Read(ini.ToBytes());
    EXPECT_EQ(s.History, (QStringList{"a", "b", "c"}));
    // Three entries become one; if keys 1 and 2 stayed in the file, "b" and "c" would come back on
    // the next reading.
    s.History = {"d"};
    s.Save(ini);
    EXPECT_EQ(Read(ini.ToBytes()).History, QStringList{"d"});
}

// An unreadable number reads as -1, and so does a slot past the end, so a caller may ask for any
// slot without checking the size first.
TEST(BrowserSettings, WindowRectSlots) {
    TMMBrowserSettings s = Read("[Window rect0]\r\nLeft=5\r\nTop=6\r\nRight=700\r\nBottom=500\r\nMaximized=1\r\n"
                                "[Window rect1]\r\nLeft=x\r\nRight=-1\r\n");
    EXPECT_TRUE(s.GetWindowRect(0).Maximized);
    EXPECT_TRUE(s.GetWindowRect(0).Stored());
    EXPECT_FALSE(s.GetWindowRect(1).Stored());
    EXPECT_EQ(s.GetWindowRect(1).Left, -1);
    EXPECT_EQ(s.GetWindowRect(9).Width, -1);
    // Setting a slot past the end makes the list longer: slot 5 turns three entries into six.
    s.SetWindowRect(5, 1, false, 2, 3, 4);
    EXPECT_EQ(s.WindowRects.size(), 6u);
    EXPECT_EQ(s.GetWindowRect(5).Top, 4);
    s.SetWindowRect(-1, 1, false, 2, 3, 4);  // no slot
    EXPECT_EQ(s.WindowRects.size(), 6u);
}

// The result does not say whether the list changed: the first entry is added and still gives
// false. It is true when a text goes on top of a list that has entries. Text equal to the top
// entry but for case leaves the old spelling, while a match further down moves up and takes the
// new one.
TEST(SearchHistory, Rule) {
    struct Case {
        const char* name;
        QStringList before;
        const char* text;
        QStringList after;
        bool setText;
    } cases[] = {
        {"blank does nothing", {"a"}, "  ", {"a"}, false},
        {"first entry", {}, "ruka", {"ruka"}, false},
        {"new on top", {"a", "b"}, "c", {"c", "a", "b"}, true},
        {"already on top, any case", {"Ruka", "b"}, "ruka", {"Ruka", "b"}, false},
        {"further down moves up with new spelling", {"a", "Ruka", "b"}, "RUKA", {"RUKA", "a", "b"}, true},
    };
    for (const Case& c : cases) {
        // A copy, since the call changes the list in place.
        QStringList h = c.before;
        EXPECT_EQ(AddToSearchHistory(h, QString::fromUtf8(c.text)), c.setText) << c.name;
        EXPECT_EQ(h, c.after) << c.name;
    }
}

// The queries 0 to 100 all differ, so none merely moves up. The list holds 100, and adding "100"
// pushes out "0", which leaves "1" as the oldest.
TEST(SearchHistory, TheHundredAndFirstQueryDropsTheOldest) {
    QStringList h;
    for (int i = 0; i < 101; ++i) AddToSearchHistory(h, QString::number(i));
    ASSERT_EQ(h.size(), 100);
    EXPECT_EQ(h.front(), "100");
    EXPECT_EQ(h.back(), "1");
}
