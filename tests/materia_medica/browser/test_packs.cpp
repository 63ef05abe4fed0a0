// Registered custom packs: opening, registering, removing, the installer's hand-over and unique names.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "materia_medica/browser/mmpacks.h"
#include "materia_medica/browser/mmsourcesettings.h"
#include "materia_medica/demo/mmdemo.h"

using namespace galv;
using namespace galv::mm;

// Checks how custom packs are opened, registered, removed and taken over from installer files,
// together with the two helpers for unique names and paths. TCustomPacks works directly on the
// options and the pack list that a test passes in, so the tests read both after each call to see
// its effect. A pack's index is its place in that list, and the used-source entries and the opened
// databases carry the same index, so the three have to change together.
TEST(PackNames, MakeSourceNamesUnique) {
    // Names are compared without regard to case and across packs. An earlier one of two equal
    // names gets a number and the last keeps its own. In "suffix meets existing" the first B would
    // become B[1], but that is taken, so it becomes B[2]. A number already in brackets is raised,
    // so A[1] turns into A[2], while A[x] has none and gets a suffix of its own.
    struct Case {
        const char* name;
        std::vector<std::vector<const char*>> packs;
        const char* expected;
    } cases[] = {
        {"two packs", {{"Kent", "Boer"}, {"kent"}}, "Kent[1] Boer | kent"},
        {"three alike", {{"Hering"}, {"Hering"}, {"HERING"}}, "Hering[1] | Hering[2] | HERING"},
        {"number raised", {{"A[1]", "A[1]"}}, "A[2] A[1]"},
        {"bracket without number", {{"A[x]", "A[x]"}}, "A[x][1] A[x]"},
        {"bracket without opening", {{"A]", "A]"}}, "A][1] A]"},
        {"suffix meets existing", {{"B", "B", "B[1]"}}, "B[2] B B[1]"},
        {"all distinct", {{"A", "B"}, {"C"}}, "A B | C"},
    };
    for (const Case& c : cases) {
        std::vector<std::vector<TSourcesInfo>> packs;
        for (const auto& names : c.packs) {
            packs.emplace_back();
            for (const char* n : names) packs.back().push_back({0, "", n, true, ""});
        }
        // The pointers are taken only once packs is complete, since adding to the outer vector may
        // move its elements.
        std::vector<std::vector<TSourcesInfo>*> ptrs;
        for (auto& p : packs) ptrs.push_back(&p);
        MakeSourceNamesUnique(ptrs);
        std::string got;
        for (const auto& p : packs) {
            if (!got.empty()) got += " | ";
            for (size_t i = 0; i < p.size(); ++i) got += (i ? " " : "") + p[i].ShortName;
        }
        EXPECT_EQ(got, c.expected) << c.name;
    }
}

TEST(PackPaths, HandOverAndDialogPaths) {
    struct Case {
        // A path that starts with a backslash is taken from the program folder. A folder gets a
        // closing slash, while a path ending in .mmd, in either case, names a file and gets none.
        // The confirmed form keeps its backslashes and only adds the slash. An empty path stays
        // empty instead of becoming "/".
        const char *path, *normalised, *confirmed;
    } cases[] = {
        {"\\MMPacks\\Kent", "/prog/MMPacks/Kent/", "\\MMPacks\\Kent/"},
        {"\\MMPacks\\Detska\\detska.MMD", "/prog/MMPacks/Detska/detska.MMD", "\\MMPacks\\Detska\\detska.MMD"},
        {"/data/pack/", "/data/pack/", "/data/pack/"},
        {"/data/x.y.mmd", "/data/x.y.mmd", "/data/x.y.mmd"},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(NormalisePackPath(c.path, "/prog"), c.normalised) << c.path;
        EXPECT_EQ(ConfirmedPackPath(c.path), c.confirmed) << c.path;
    }
}

namespace {

// A program folder with the demo packs: the main pack, a folder pack and a descriptor pack.
struct PackFixture : ::testing::Test {
    QTemporaryDir dir;
    QString root;
    QString folderPack, descriptorPack;
    TMMSearchOptions options;
    // Passed together with options to the TCustomPacks made in each test, which adds and removes
    // entries here. Both outlive it, as that object is local to the test body.
    std::vector<TCustomMMPackData> data;
    std::unique_ptr<TDatabase> main;

    void SetUp() override {
        // Has to come before the main database, which opens the pack files this writes.
        AddDemoPacks(dir.path());
        root = dir.path() + "/";
        folderPack = root + "MMPacks/Poranenia/";
        descriptorPack = root + "MMPacks/Detska/detska.mmd";
        main = std::make_unique<TDatabase>(true, QString(), -1, root, &options);
        // Puts the main pack's sources into the used-source list, so a test starts with entries of
        // index -1 already there.
        LoadSettings(*main);
    }
    size_t Count(int pack) const {
        size_t n = 0;
        for (const TUsedSourceRec& r : options.UsedSources) n += r.PackIndex == pack;
        return n;
    }
    // Strings the pack indexes together in list order: two main entries followed by one of pack 0
    // give "-1-10". It shows a changed order, which the counts would miss.
    std::string Packs() const {
        std::string s;
        for (const TUsedSourceRec& r : options.UsedSources) s += std::to_string(r.PackIndex);
        return s;
    }
};

}  // namespace

TEST_F(PackFixture, RemovingTheFirstOfThreeRenumbersTheOthers) {
    TCustomPacks packs(options, data, {});
    ASSERT_TRUE(packs.RegisterCustomPack("A", folderPack));
    ASSERT_TRUE(packs.RegisterCustomPack("B", descriptorPack));
    // The same folder as A, so C has as many sources as A. RegisterCustomPack accepts the repeat;
    // RunHandOver does not.
    ASSERT_TRUE(packs.RegisterCustomPack("C", folderPack));
    const size_t mainCount = main->Sources().size();
    const size_t a = packs.Pack(0)->Sources().size(), b = packs.Pack(1)->Sources().size();
    packs.RemoveCustomPack(0);
    // B moves from index 1 to 0 and C from 2 to 1, so pack 0 now has B's count and pack 1 has the
    // count shared by A and C.
    EXPECT_EQ(Count(0), b);
    EXPECT_EQ(Count(1), a);
    EXPECT_EQ(Count(-1), mainCount);
    EXPECT_EQ(Count(2), 0u);
    // The opened databases must be renumbered along with the entries, or lookups by pack index
    // would reach another pack's sources.
    EXPECT_EQ(packs.Pack(0)->PackIndex(), 0);
    EXPECT_EQ(packs.Pack(1)->PackIndex(), 1);
    EXPECT_EQ(data.size(), 2u);
    EXPECT_EQ(data[0].Name, "B");
    // A second removal drops exactly the pack removed, not another's entries.
    packs.RemoveCustomPack(0);
    EXPECT_EQ(Count(0), a);
    EXPECT_EQ(options.UsedSources.size(), mainCount + a);
}

TEST_F(PackFixture, FailedRegistrationLeavesEverythingAsBefore) {
    TCustomPacks packs(options, data, {});
    ASSERT_TRUE(packs.RegisterCustomPack("A", folderPack));
    // Differs from the default, so a failed registration that rebuilt the list from scratch would
    // be noticed.
    options.UsedSources.front().Used = false;
    const std::vector<TUsedSourceRec> before = options.UsedSources;
    // A missing folder, a missing descriptor and the main pack's own folder, which is refused as a
    // custom pack.
    for (const QString& bad : {root + "nic/", root + "MMPacks/Detska/chyba.mmd", root})
        EXPECT_FALSE(packs.RegisterCustomPack("X", bad)) << bad.toStdString();
    EXPECT_EQ(Packs(), [&] { std::string s; for (auto& r : before) s += std::to_string(r.PackIndex); return s; }());
    EXPECT_FALSE(options.UsedSources.front().Used);
    EXPECT_EQ(data.size(), 1u);
    EXPECT_EQ(packs.Packs().size(), 1u);
}

TEST_F(PackFixture, OpeningDropsPacksThatFail) {
    // The fields are folder, name and descriptor. The missing pack comes first, so dropping it
    // must move the other two to indexes 0 and 1. An empty name is no reason to drop a pack.
    data = {{root + "zmiznuty/", "Zmiznutý", ""}, {folderPack, "", ""}, {"", "D", descriptorPack}};
    TCustomPacks packs(options, data, {});
    packs.OpenCustomPacks();
    ASSERT_EQ(data.size(), 2u);
    EXPECT_EQ(data[0].Folder, folderPack);
    EXPECT_EQ(packs.Pack(0)->PackIndex(), 0);
    EXPECT_EQ(packs.Pack(1)->PackIndex(), 1);
    EXPECT_EQ(packs.Pack(1)->Kind(), TPackKind::Descriptor);
}

TEST_F(PackFixture, HandOverFiles) {
    // The file closes when the lambda returns, so its text is on disk before the hand-over reads
    // it.
    auto write = [&](const char* name, const QByteArray& text) {
        QFile f(root + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    };
    write("InstallMM.000", "Poranenia;\\MMPacks\\Poranenia\r\n\r\n");
    write("InstallMM.007", "Zla;\\MMPacks\\Nic\r\nBez bodkociarky\r\nPrazdna;\r\n");
    write("InstallMM.100", "Zla;\\MMPacks\\Nic\r\nDetska;\\MMPacks\\Detska\\detska.mmd\r\n");
    write("InstallMM.101", "Mimo;\\MMPacks\\Poranenia\r\n");
    write("InstallMM.1", "Mimo;\\MMPacks\\Poranenia\r\n");
    TCustomPacks packs(options, data, {});
    int failures = 0;
    // Two lines register a pack: the one in .000 and the second in .100. The four failures are the
    // three lines of .007, which are a missing folder, a line without a semicolon and an empty
    // path, and the first line of .100. Blank lines count as neither.
    EXPECT_EQ(packs.RunHandOver(root, [&] { ++failures; }), 2);
    EXPECT_EQ(failures, 4);
    ASSERT_EQ(data.size(), 2u);
    EXPECT_EQ(data[0], (TCustomMMPackData{folderPack, "Poranenia", ""}));
    EXPECT_EQ(data[1], (TCustomMMPackData{"", "Detska", descriptorPack}));
    // A file is deleted once at least one of its lines succeeded, so .100 goes despite its bad
    // line, while .007 had none and stays. The .101 file was not read: it names a pack already
    // registered, and reading it would have removed it, as happens to .003 below.
    EXPECT_FALSE(QFile::exists(root + "InstallMM.000"));
    EXPECT_TRUE(QFile::exists(root + "InstallMM.007"));
    EXPECT_FALSE(QFile::exists(root + "InstallMM.100"));
    EXPECT_TRUE(QFile::exists(root + "InstallMM.101"));
    // The same hand-over again adds no copy, and the file is done with.
    write("InstallMM.003", "Znova;\\MMPacks\\Poranenia\\\r\n");
    // The closing backslash makes no difference, as the path is normalised before it is compared
    // with the registered folders. No callback is passed this time, though .007 is still there and
    // is tried again.
    EXPECT_EQ(packs.RunHandOver(root), 0);
    EXPECT_EQ(data.size(), 2u);
    EXPECT_FALSE(QFile::exists(root + "InstallMM.003"));
}
