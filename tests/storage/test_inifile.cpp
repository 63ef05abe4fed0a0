// The INI file under the settings: whatever the program does not write stays as it was, byte for byte.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <functional>
#include <string>

#include "storage/base/inifile.h"

using namespace galv;

// Each case writes the bytes of before to a file, applies change through TIniFile, saves, and
// compares the whole file with after. The expected texts therefore fix spacing, line ends and
// order as well as values.
TEST(IniFile, LinesItDoesNotWriteSurviveByteForByte) {
    struct Case {
        const char* what;
        std::string before;
        std::function<void(TIniFile&)> change;
        std::string after;
    };
    const Case cases[] = {
        {"odd lines read and written back untouched",
         "\xEF\xBB\xBF; note\r\nTop=1\r\n  [Indented]  \r\nk = v \r\nno equals sign\r\n[Broken\r\n=novalue\r\n"
         "a\rb=c\r\n\r\n[\xC8" "esk\xE9]\r\n\xE8=\xE9\r\n",
         [](TIniFile&) {},
         "\xEF\xBB\xBF; note\r\nTop=1\r\n  [Indented]  \r\nk = v \r\nno equals sign\r\n[Broken\r\n=novalue\r\n"
         "a\rb=c\r\n\r\n[\xC8" "esk\xE9]\r\n\xE8=\xE9\r\n"},
        {"mixed line ends and no end on the last line",
         "[A]\r\nx=1\n[Options]\r\nMMFontSize=10\ny=2",
         [](TIniFile& ini) { ini.WriteString("Options", "MMFontSize", "11"); },
         "[A]\r\nx=1\n[Options]\r\nMMFontSize=11\ny=2"},
        {"a replaced key keeps its place, a new one follows the last key, before trailing blanks",
         "[Options]\r\nmmfontsize = 10\r\n; keep me\r\n\r\n[B]\r\nx=\xE9\r\n",
         [](TIniFile& ini) {
             // Section and key are found whatever their case. The rewritten line keeps the key as
             // the file spells it but loses the blanks around the equals sign.
             ini.WriteString("options", "MMFontSize", "11");
             // The new key lands below the comment and above the blank line, and its value is
             // stored in code page 1250, where č is 0xE8.
             ini.WriteString("Options", "New", QString::fromUtf8("č"));
         },
         "[Options]\r\nmmfontsize=11\r\n; keep me\r\nNew=\xE8\r\n\r\n[B]\r\nx=\xE9\r\n"},
        {"the same value written again changes nothing",
         "[Options]\r\nMMFontSize = 10 \r\n",
         [](TIniFile& ini) { ini.WriteInteger("Options", "MMFontSize", 10); },
         "[Options]\r\nMMFontSize = 10 \r\n"},
        {"a new section goes at the end, after a last line without its end",
         "[A]\nx=1",
         [](TIniFile& ini) { ini.WriteString("Options", "A", "1"); },
         "[A]\nx=1\n[Options]\nA=1\n"},
        {"rewritten lines take the line end most lines have, also after a saved lone CR became CR LF",
         "[A]\nx=1\ny=2\r\n[Options]\nA=1\n",
         [](TIniFile& ini) {
             // With the section gone, two lines end in LF and one in CR LF, so the new lines get
             // LF.
             ini.EraseSection("Options");
             ini.WriteString("Options", "A", "1");
         },
         "[A]\nx=1\ny=2\r\n[Options]\nA=1\n"},
        {"a stray CR before the line end (CR CR LF) is no part of the value",
         "[Options]\r\nMMFontSize=11\r\r\nName=x\r\r\n",
         [](TIniFile& ini) {
             // The value must convert to a number although a second CR stands before the line end;
             // nothing is written, so the file keeps that CR.
             EXPECT_EQ(ini.ReadInteger("Options", "MMFontSize"), 11);
             EXPECT_EQ(ini.ReadString("Options", "Name"), "x");
         },
         "[Options]\r\nMMFontSize=11\r\r\nName=x\r\r\n"},
        {"a written text with line breaks stays on its line",
         "[Options]\r\n",
         [](TIniFile& ini) {
             // Each CR or LF becomes one blank, so CR LF gives two. Left as they were, the breaks
             // would make "[X]" a section of its own at the next load.
             ini.WriteString("Options", "MRU1", "/home/a\nb.gvc\r\n[X]");
             // Names of sections and keys are treated the same way as values.
             ini.WriteString("New\nSection", "K\ney", "v");
         },
         "[Options]\r\nMRU1=/home/a b.gvc  [X]\r\n[New Section]\r\nK ey=v\r\n"},
        {"an erased and rewritten section moves to the end; the others keep their order",
         "[A]\r\na=1\r\n[Options]\r\nOld=1\r\n[B]\r\nb=2\r\n",
         [](TIniFile& ini) {
             // The erased section loses its place, so the write that follows creates it anew at
             // the end of the file.
             ini.EraseSection("OPTIONS");
             ini.WriteString("Options", "New", "1");
         },
         "[A]\r\na=1\r\n[B]\r\nb=2\r\n[Options]\r\nNew=1\r\n"},
        {"only the first of two sections of one name is read and written",
         "[Options]\r\nA=1\r\n[X]\r\n[options]\r\nA=2\r\n",
         [](TIniFile& ini) {
             EXPECT_EQ(ini.ReadInteger("Options", "A"), 1);
             // The later [options] section keeps its A=2, since reading and writing both stop at
             // the first match.
             ini.WriteString("Options", "A", "3");
         },
         "[Options]\r\nA=3\r\n[X]\r\n[options]\r\nA=2\r\n"},
    };
    QTemporaryDir dir;
    const QString path = dir.filePath("galv.cfg");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        {
            QFile f(path);
            // All cases share one path, so Truncate removes what a longer earlier case left. The
            // inner block closes the file before TIniFile opens it.
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(c.before.data(), static_cast<qint64>(c.before.size()));
        }
        TIniFile ini(path);
        c.change(ini);
        ini.UpdateFile();
        QFile f(path);
        // Opened without the Text flag, so Qt does not translate line ends and the comparison sees
        // the real bytes.
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll().toStdString(), c.after);
    }
}

TEST(IniFile, ValuesThatDoNotConvertGiveTheDefault) {
    // Parses from memory, so no file is needed.
    const TIniFile ini = TIniFile::FromBytes(
        "[S]\r\nint= 42 \r\nhex=$1F\r\nbad=12abc\r\nbig=99999999999\r\ncomma=1,5\r\npoint=2.25\r\nword=x\r\n"
        "inf=1e999\r\nyes=True\r\nno=0\r\nmaybe=Maybe\r\nempty=\r\n");
    struct Case {
        const char* key;
        int asInt;
        double asFloat;
        int asBool;  // -1: the default
    };
    // In the number columns -1 is the default passed in, so it means the text did not convert.
    // "$1F" is hexadecimal for integers only, 99999999999 fits a double but not an int, and 1e999
    // overflows to infinity and is rejected. Both comma and point work as the decimal sign.
    const Case cases[] = {
        {"int", 42, 42, 1},    {"hex", 31, -1, 1},    {"bad", -1, -1, -1}, {"big", -1, 99999999999.0, -1},
        {"comma", -1, 1.5, -1}, {"point", -1, 2.25, -1}, {"word", -1, -1, -1}, {"inf", -1, -1, -1},
        {"yes", -1, -1, 1},    {"no", 0, 0, 0},       {"maybe", -1, -1, -1}, {"empty", -1, -1, -1},
        {"missing", -1, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        // The lower-case "s" also checks that section names ignore case on reading.
        EXPECT_EQ(ini.ReadInteger("s", c.key, -1), c.asInt);
        EXPECT_DOUBLE_EQ(ini.ReadFloat("S", c.key, -1), c.asFloat);
        // Reading with both defaults tells a converted value from a fallback: "0" gives false both
        // times, while "Maybe" follows the default.
        EXPECT_EQ(ini.ReadBool("S", c.key, false), c.asBool == -1 ? false : bool(c.asBool));
        EXPECT_EQ(ini.ReadBool("S", c.key, true), c.asBool == -1 ? true : bool(c.asBool));
    }
}
