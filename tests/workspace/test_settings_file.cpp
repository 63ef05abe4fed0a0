// galv.cfg: the "Options" section of the settings object, and everything else kept as it was.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "storage/base/inifile.h"
#include "workspace/core/settings.h"
#include "workspace/core/workspace.h"

using namespace galv;

namespace {

std::string readBytes(const QString& path) {
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    QByteArray b = f.readAll();
    return std::string(b.constData(), static_cast<size_t>(b.size()));
}

void writeBytes(const QString& path, const std::string& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes.data(), static_cast<qint64>(bytes.size()));
}

// A file as another window and a user left it: comments, odd spacing, Windows line ends,
// code page 1250 text, a section before and after "Options".
const std::string kForeign =
    "; user note\r\n"
    "[Search options]\r\n"
    "Page control style = 2\r\n"
    "Hľadať=áno\r\n"
    "\r\n"
    "[Options]\r\n"
    "MMFontSize=12\r\n"
    "UnknownKey=keep?\r\n"
    "[Patient Management System]\r\n"
    "DB=C:\\Galv\\pat\xE9.db3\r\n"
    "[ToolbarsMainToolbar]\r\n"
    "Visible=1\r\n";

}  // namespace

TEST(SettingsFile, OtherSectionsSurviveByteForByteInOrder) {
    QTemporaryDir dir;
    QString path = dir.filePath("galv.cfg");
    writeBytes(path, kForeign);

    TWorkspace ws;
    LoadSettings(ws, TIniFile(path));
    EXPECT_EQ(ws.FOptions->MMFontSize, 12);

    TIniFile ini(path);
    StoreSettings(ws, {"hlava", "bolesť"}, 1, ini);
    ini.UpdateFile();
    std::string after = readBytes(path);

    // Everything outside "Options" is there, unchanged and in its order.
    size_t a = after.find("; user note\r\n[Search options]\r\nPage control style = 2\r\nHľadať=áno\r\n\r\n");
    EXPECT_EQ(a, 0u) << after;
    size_t b = after.find("[Patient Management System]\r\nDB=C:\\Galv\\pat\xE9.db3\r\n[ToolbarsMainToolbar]\r\nVisible=1\r\n");
    EXPECT_NE(b, std::string::npos);
    // The section is rewritten from the object: keys the object does not own are gone from it.
    EXPECT_EQ(after.find("UnknownKey"), std::string::npos);
    EXPECT_NE(after.find("SearchHistory1=hlava\r\n"), std::string::npos);
    EXPECT_NE(after.find("SearchType=1\r\n"), std::string::npos);
}

TEST(SettingsFile, KeysStandInAlphabeticalOrderOfTheNames) {
    TOptionsItem o;
    TIniFile ini;
    SaveOptionsToIni(o, ini);
    QStringList keys = ini.Keys("Options");
    ASSERT_FALSE(keys.isEmpty());
    QStringList sorted = keys;
    std::sort(sorted.begin(), sorted.end(), [](const QString& a, const QString& b) {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    });
    EXPECT_EQ(keys, sorted);
    EXPECT_LT(keys.indexOf("MMFontSize"), keys.indexOf("RunMaximized"));
    EXPECT_TRUE(keys.contains("Name"));
    EXPECT_TRUE(keys.contains("Tag"));
    EXPECT_EQ(ini.ReadString("Options", "RunMaximized"), "True");
    EXPECT_EQ(ini.ReadString("Options", "MMFontSize"), "10");
    EXPECT_EQ(ini.ReadString("Options", "Grade4Color"), QString::number(0x0080FF));
}

TEST(SettingsFile, DefaultsComeBackWhenKeysAreMissing) {
    TWorkspace ws;
    LoadSettings(ws, TIniFile::FromBytes("[Options]\r\nRunMaximized=False\r\n"));
    const TOptionsItem& o = *ws.FOptions;
    EXPECT_FALSE(o.RunMaximized);
    TOptionsItem d;
    EXPECT_EQ(o.DefaultRepertory, 1000);
    EXPECT_EQ(o.MMFontName, "Courier New");
    EXPECT_TRUE(o.ShowTipsOnStartup);
    EXPECT_EQ(o.GradeColor, d.GradeColor);
    EXPECT_EQ(o.MaxGrade, -1);
    EXPECT_TRUE(ws.FMRUList.isEmpty());

    TOptionsItem fresh;
    QString missing = LoadOptionsFromIni(fresh, TIniFile::FromBytes("[Options]\r\nTag=3\r\n"));
    EXPECT_TRUE(missing.startsWith("AutoWeightModel,AutoWeights,"));
    EXPECT_FALSE(missing.contains("Tag"));
}

TEST(SettingsFile, BadValuesLoadWhatTheyCan) {
    struct Case {
        const char* line;
        const char* check;
    };
    // Each bad value leaves the rest of the section readable.
    const std::string text =
        "[Options]\r\n"
        "AutoWeights=Maybe\r\n"          // not an identifier: the default stays
        "DefaultRepertory=abc\r\n"       // not a number: reads as 0
        "Grade1Weight=1,5\r\n"           // comma separator
        "Grade2Weight=2.25\r\n"          // point separator
        "Grade3Weight=x\r\n"
        "Grade4Weight=0\r\n"             // replaced by Grade3Weight at start
        "MMFontSize=14\r\n"
        "[Unknown section]\r\nfoo=bar\r\n";
    TWorkspace ws;
    LoadSettings(ws, TIniFile::FromBytes(text));
    const TOptionsItem& o = *ws.FOptions;
    EXPECT_TRUE(o.AutoWeights);
    EXPECT_EQ(o.DefaultRepertory, 0);
    EXPECT_DOUBLE_EQ(o.GradeWeight[1], 1.5);
    EXPECT_DOUBLE_EQ(o.GradeWeight[2], 2.25);
    EXPECT_DOUBLE_EQ(o.GradeWeight[3], 0.0);
    EXPECT_DOUBLE_EQ(o.GradeWeight[4], 0.0);
    EXPECT_EQ(o.MMFontSize, 14);
}

TEST(SettingsFile, FloatsRoundTrip) {
    TOptionsItem o;
    o.GradeWeight = {0, 1, 1.5, 2.75, 3.1};
    TIniFile ini;
    SaveOptionsToIni(o, ini);
    EXPECT_EQ(ini.ReadString("Options", "Grade2Weight"), "1.5");
    TOptionsItem back;
    LoadOptionsFromIni(back, ini);
    EXPECT_EQ(back.GradeWeight, o.GradeWeight);
}

TEST(SettingsFile, RecentCasesKeepExistingFilesNewestFirst) {
    QTemporaryDir dir;
    QStringList files;
    for (int i = 0; i < 7; ++i) {
        files << dir.filePath(QString("case%1.gvc").arg(i));
        writeBytes(files.last(), "x");
    }
    TWorkspace ws;
    ws.FOptions = std::make_unique<TOptionsItem>();
    for (const QString& f : files) AddToMRU(ws, f);
    ASSERT_EQ(ws.FMRUList.size(), 5);
    EXPECT_EQ(ws.FMRUList.first(), files[6]);
    EXPECT_EQ(ws.FMRUList.last(), files[2]);
    AddToMRU(ws, files[4].toUpper().replace(dir.path().toUpper(), dir.path()));  // same name, other case
    EXPECT_EQ(ws.FMRUList.size(), 5);
    EXPECT_FALSE(AddToMRU(ws, dir.filePath("gone.gvc")));

    // A deleted case is dropped at the next start, but its key keeps the old value in the file.
    std::string cfg = "[Options]\r\nMRU1=" + files[6].toStdString() + "\r\nMRU2=" + dir.filePath("gone.gvc").toStdString() +
                      "\r\nMRU3=" + files[5].toStdString() + "\r\n";
    TWorkspace ws2;
    LoadSettings(ws2, TIniFile::FromBytes(cfg));
    EXPECT_EQ(ws2.FMRUList, QStringList({files[6], files[5]}));
    TIniFile out = TIniFile::FromBytes(cfg);
    StoreSettings(ws2, {}, 0, out);
    EXPECT_EQ(out.ReadString("Options", "MRU1"), files[6]);
    EXPECT_EQ(out.ReadString("Options", "MRU2"), files[5]);
    EXPECT_EQ(out.ReadString("Options", "MRU3"), files[5]);
}

TEST(IniFile, SectionsAndKeysIgnoreCase) {
    TIniFile ini = TIniFile::FromBytes("[OPTIONS]\nmmfontsize = 9 \n");
    EXPECT_EQ(ini.ReadInteger("Options", "MMFontSize"), 9);
    ini.WriteString("options", "MMFONTSIZE", "11");
    ini.WriteString("Options", "New", "v");
    // Unix line ends stay Unix line ends; the replaced key keeps its place and spelling.
    EXPECT_EQ(ini.ToBytes(), "[OPTIONS]\nmmfontsize=11\nNew=v\n");
}

TEST(IniFile, UnwritableFileFailsWithThePlatformText) {
    TIniFile ini;
    ini.WriteString("A", "b", "c");
    try {
        ini.UpdateFile("/nonexistent-dir/galv.cfg");
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Unable to write to /nonexistent-dir/galv.cfg");
    }
}
