// galvtool patients window on the demo patient file: each tab as the window shows it after the row
// clicks, the settings its close query writes, and a patient file that does not open.
#include <QFile>
#include <QLocale>

#include "../../tool_run.h"
#include "patients/ui/patwindow_fixture.h"

using namespace galv;
using namespace galvtest;

namespace {

// Runs the patients window command of galvtool on the test folder and compares its tab-separated
// output, the settings it leaves and its exit code. Run() expects success and returns the output
// as lines; the test of a damaged file calls galvtool directly, because there exit code 1 is the
// right result.
class PatWindowToolTest : public PatWindowTest {
protected:
    QStringList Run(const QStringList& options) {
        const ToolRun r = galvtool(QStringList{"patients", "window", dir.path()} + options);
        EXPECT_EQ(r.code, 0) << r.err.toStdString();
        return r.Lines();
    }
};

}  // namespace

TEST_F(PatWindowToolTest, PrintsEachTabAfterTheRowClicks) {
    // The dates are formatted with the locale's short format, so the expected lines follow the
    // machine the test runs on.
    const QString shortDate = QLocale().toString(QDate(2025, 1, 15), QLocale::ShortFormat);
    struct Case {
        const char* name;
        QStringList options;
        QStringList expected;  // lines that must be there
    };
    // Without --tab the output is that of the patients tab; 1, 2 and 3 choose diagnosis, treatment
    // and history. The output may hold more lines than those listed.
    const Case cases[] = {
        {"patients tab, southern person",
         {"--person", "4"},
         {QStringLiteral("caption\tSpráva údajov o pacientoch") +
              QStringLiteral(" - Eva Žilková-Ďuricová"),
          "field\tSouthButton\t1", "field\tNorthButton\t0", "field\tLatitude1Edit\t34", "field\tWestButton\t1",
          "enabled\tNewButton\t1", "enabled\tSaveButton\t0"}},
        {"diagnosis tab, the first diagnosis",
         {"--person", "0", "--tab", "1", "--state", "0"},
         {"field\tStateDescriptionEdit\tMigréna", "field\tEnergyEdit\t30", "field\tEnergyTrackbar\t30",
          "field\tStateTypeCombo\tchronický", "object\tObjectTree\tAnamnéza\t1\t0\t1", "enabled\tEditStateButton\t1",
          "enabled\tAddCurrentRepertorizationButton\t0", "enabled\tBoldButton\t0"}},
        {"treatment tab",
         {"--person", "0", "--tab", "2", "--state", "0"},
         {"field\tNazovLiekuComboBox\tBelladonna", "field\tTypPotencieComboBox\tC",
          "row\tTreatmentGrid\t1\t0\t0\t" + shortDate + "\tHomeopatikum\tBelladonna (C30)\t5 guľôčok 2x denne",
          "enabled\tSaveTreatment\t0"}},
        {"history tab",
         {"--person", "0", "--tab", "3"},
         {"node\t0\tMigréna\tchronický\t" + shortDate + "\t30\t40\t35\t45\t30\tblack\tblack\tblack\tblack\tblack",
          QStringLiteral("node\t0\tStav stabilizovaný\tkontrola\t") +
              QLocale().toString(QDate(2025, 9, 2), QLocale::ShortFormat) +
              "\t60\t70\t65\t50\t60\tgreen\tgreen\tgreen\tred\tgreen"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QStringList lines = Run(c.options);
        // Whole lines are compared: an expected value of 30 is not met by a line ending in 300.
        for (const QString& e : c.expected) EXPECT_TRUE(lines.contains(e)) << e.toStdString();
    }
    // All runs share one folder, so this is what the last one left, which chose person 0. The
    // default of -1 tells a missing key from a stored 0.
    const TIniFile ini(Path("galv.cfg"));
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("Patient Management System"), QStringLiteral("Selected patient ID"), -1), 0)
        << "the close query wrote the settings";
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("Patient Management System"), QStringLiteral("Width"), -1), 780);
}

TEST_F(PatWindowToolTest, APatientFileThatDoesNotOpenIsReportedWithExit1) {
    QFile f(Path("patdata.db3"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write("toto nie je databáza");
    // Closing writes out the buffered bytes before the tool opens the file.
    f.close();
    const ToolRun r = galvtool({"patients", "window", dir.path()});
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.err.contains(Msg(MsgId::PmCannotOpenDb))) << r.err.toStdString();
    // The failure must come before any tab is printed, so no half output is left.
    EXPECT_TRUE(r.out.isEmpty());
}
