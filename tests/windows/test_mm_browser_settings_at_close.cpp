// Closing the main window with the materia medica browser on the demo: the main window, the browser and
// each registered pack write their keys into the same galv.cfg (or the pack's own file), none losing
// another's.
#include <QComboBox>

#include "materia_medica/demo/mmdemo.h"
#include "materia_medica/ui/mainmmform.h"
#include "storage/base/inifile.h"
#include "windows/mainform_fixture.h"

using namespace galv;
using namespace galvtest;

TEST_F(MainFormTest, EveryWriterKeepsItsKeysInGalvCfgAtClose) {
    WriteSettings("[Options]\r\nRunMaximized=False\r\n");
    mm::AddDemoPacks(dir.path());
    mm::RegisterDemoPacks(dir.path());
    auto form = MakeRealForm();
    ShowAndSettle(*form);
    mm::TMainMMForm* browser = form->MainMMForm;
    ASSERT_NE(browser, nullptr);
    ASSERT_EQ(browser->Packs().Custom.size(), 1u);
    const qsizetype packSources = static_cast<qsizetype>(browser->Packs().Custom[0]->Sources().size());
    browser->SearchComboBox->setEditText(QStringLiteral("hlava"));
    browser->SearchMMtButtonClick();
    for (mm::TUsedSourceRec& r : browser->Options().UsedSources)
        if (r.PackIndex == -1 && r.SourceId == 2) r.Used = false;
    form->close();
    form.reset();

    const TIniFile ini(Path("galv.cfg"));
    EXPECT_GT(ini.Keys(QStringLiteral("Options")).size(), 5) << "the main window's options";
    EXPECT_EQ(ini.ReadString(QStringLiteral("Search history"), QStringLiteral("0")), QStringLiteral("hlava"));
    EXPECT_EQ(ini.ReadString(QStringLiteral("Custom Materia Medicae - names"), QStringLiteral("0")), QStringLiteral("Poranenia"));
    EXPECT_TRUE(ini.ReadString(QStringLiteral("Search options"), QStringLiteral("Use materia medicas")).contains('N'));
    const TIniFile pack(Path("MMPacks/Poranenia/galv.cfg"));
    EXPECT_EQ(pack.ReadString(QStringLiteral("Search options"), QStringLiteral("Use materia medicas")), QString(packSources, QLatin1Char('Y')));
}
