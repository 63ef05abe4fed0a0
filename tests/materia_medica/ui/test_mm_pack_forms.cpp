// Registering and removing packs through the two dialogs, with the demo's packs.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTreeWidget>

#include "materia_medica/browser/mmsourcesettings.h"
#include "materia_medica/demo/mmdemo.h"
#include "materia_medica/ui/mmpackforms.h"

#include "materia_medica/ui/viewer_test_app.h"

using namespace galv;
using namespace galv::mm;

namespace {
using viewer_test::App;
}  // namespace

// Tests the dialog that asks for a new pack and the one that lists, adds and removes packs. The
// first is fed by a replaced open dialog or by text set in its fields, and checked for the name
// and path it holds after OK. The second is wired through its host to a real TCustomPacks over
// demo packs in a temporary folder, so a click on a button runs the actual registration, and the
// test can compare the tree, the pack data and the used-source list.
TEST(NewMMForm, PathsAsConfirmed) {
    App();
    struct Case {
        const char* name;
        const char* chosen;  // through the open dialog, or nullptr
        const char* typed;   // typed after choosing, or nullptr
        const char* packName;
        const char* path;
    } cases[] = {
        {"primary index chosen", "/d/Kent/C_PrimIndex.idx", nullptr, "", "/d/Kent/"},
        {"descriptor with dots", "/d/Det/detska.v2.final.mmd", nullptr, "detska", "/d/Det/detska.v2.final.mmd"},
        {"folder typed without separator", nullptr, "/d/Kent", "", "/d/Kent/"},
        {"descriptor typed by hand", nullptr, "/d/Det/detska.MMD", "", "/d/Det/detska.MMD"},
        {"empty stays empty", nullptr, "", "", ""},
    };
    for (const Case& c : cases) {
        TNewMMForm f;
        if (c.chosen) {
            const QString chosen = c.chosen;
            f.OpenFile = [chosen] { return chosen; };
            f.SpeedButton1->click();
        }
        if (c.typed) f.Edit2->setText(c.typed);
        f.OKButtonClick();
        EXPECT_TRUE(f.Confirmed()) << c.name;
        EXPECT_EQ(f.Edit1->text(), c.packName) << c.name;
        EXPECT_EQ(f.Edit2->text(), c.path) << c.name;
    }
    TNewMMForm f;
    f.OpenFile = [] { return QString(); };  // cancelled open dialog changes nothing
    f.Edit2->setText("x");
    f.SpeedButton1->click();
    EXPECT_EQ(f.Edit2->text(), "x");
}

// Three packs are offered and two registered; then the first is removed, which shifts the second
// from index 1 to index 0.
TEST(AddRemoveMMForm, RegistersAndRemovesDemoPacks) {
    App();
    QTemporaryDir dir;
    AddDemoPacks(dir.path());
    const QString root = dir.path() + "/";
    TMMSearchOptions options;
    TDatabase main(true, QString(), -1, root, &options);
    LoadSettings(main);
    // Counted before a pack is registered, as the base for the total at the end.
    const size_t mainCount = options.UsedSources.size();
    std::vector<TCustomMMPackData> data;
    TCustomPacks packs(options, data, {});
    // Name and path by turns. AskNewPack takes two entries for each click, so the six strings
    // serve exactly the three clicks below.
    QStringList answers = {"Detská", root + "MMPacks/Detska/detska.mmd", "Zlý", root + "MMPacks/nic/",
                           "Poranenia", root + "MMPacks/Poranenia/"};
    bool confirm = false;
    TAddRemoveMMForm::THost h;
    h.Data = &data;
    h.Register = [&](const QString& n, const QString& p) { return packs.RegisterCustomPack(n, p); };
    h.Remove = [&](int i) { packs.RemoveCustomPack(i); };
    h.AskNewPack = [&](QString& n, QString& p) {
        n = answers.takeFirst();
        p = answers.takeFirst();
        return true;
    };
    // Reads the flag at each call, so setting it to true later changes the answer to the next
    // click.
    h.ConfirmRemove = [&] { return confirm; };
    TAddRemoveMMForm f(h);
    for (int i = 0; i < 3; ++i) f.AddMMButton->click();
    ASSERT_EQ(f.MMTree->topLevelItemCount(), 2);  // the broken one is not registered
    EXPECT_EQ(f.MMTree->topLevelItem(0)->text(1), "");  // descriptor packs show no folder
    EXPECT_EQ(f.MMTree->topLevelItem(1)->text(1), root + "MMPacks/Poranenia/");
    EXPECT_TRUE(f.Changed());
    const QString shots = qEnvironmentVariable("GALV_SCREENSHOT_DIR");
    if (!shots.isEmpty()) {
        f.show();
        f.grab().save(QDir(shots).filePath("mm_add_remove.png"));
    }
    f.MMTree->setCurrentItem(f.MMTree->topLevelItem(0));
    f.RemoveMMButton->click();  // answered No
    EXPECT_EQ(data.size(), 2u);
    confirm = true;
    f.RemoveMMButton->click();
    ASSERT_EQ(f.MMTree->topLevelItemCount(), 1);
    EXPECT_EQ(f.MMTree->topLevelItem(0)->text(0), "Poranenia");
    size_t inPack0 = 0;
    // Adds 1 for each record of pack 0. Once Detská is gone these must be the records of
    // Poranenia, renumbered from 1 to 0. The total then shows that no record of the removed pack
    // is left.
    for (const TUsedSourceRec& r : options.UsedSources) inPack0 += r.PackIndex == 0;
    EXPECT_EQ(inPack0, packs.Pack(0)->Sources().size());
    EXPECT_EQ(options.UsedSources.size(), mainCount + inPack0);
}
