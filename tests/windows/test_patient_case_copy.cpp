// The patient window attaches the main window's current case: a case with a file of its own is linked,
// one without is copied into the program folder, and the copy leaves the case's modified mark alone
// (otherwise exiting would drop the unsaved case without asking).
#include <QFile>

#include "patients/demo/patdemo.h"
#include "patients/ui/diagnosispage.h"
#include "patients/ui/objectlist.h"
#include "patients/ui/patgrid.h"
#include "patients/ui/patientspage.h"
#include "patients/ui/patmanform.h"
#include "windows/mainform_fixture.h"
#include "workspace/desktop/desktops.h"

using namespace galv;
using namespace galvtest;

// Loads the demo's stored case once, then for each row sets the workspace's file name and modified
// mark by hand, attaches the case and checks the single entry that results. The rows share one
// form and one loaded case, so only the name, the mark and the object list are reset between them.
TEST_F(MainFormTest, RepertorizationCopyForADiagnosisKeepsTheCaseModified) {
    WriteSettings("[Options]\r\nRunMaximized=False\r\n");
    const TPatDemoSummary demo = MakeDemoPatientFile(dir.path());
    auto form = MakeRealForm();
    ShowAndSettle(*form);
    ASSERT_NE(form->PatManForm, nullptr);
    TPatManForm& pm = *form->PatManForm;
    TDesktops& d = form->Desktops();
    ASSERT_TRUE(d.LoadCaseFile(pm.PatData().ExtractObjectToTemp(demo.CaseObjectId), nullptr, false, false));
    ASSERT_GT(d.Desktop(0)->RubricCount(), 0) << "a case with rubrics";
    // Reference for the copy's bytes; no row edits the case, so it holds for both rows without a
    // file.
    const std::string caseText = d.SaveCaseText(nullptr);

    struct Case {
        const char* name;
        bool modified;
        const char* caseFile;
    };
    // The unmodified row catches a copy that would set the mark, which the modified rows cannot
    // show.
    const Case cases[] = {{"modified, no file", true, ""}, {"unmodified, no file", false, ""},
                          {"modified, with a file", true, "pripad.gvc"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        form->Workspace().FCaseFileName = c.caseFile[0] ? Path(QString::fromLatin1(c.caseFile)) : QString();
        form->Workspace().FCaseModified = c.modified;
        // Without this the second row would find two entries, and index 0 would still be the first
        // row's.
        pm.Diagnoses().StateObjectList().clear();
        ASSERT_TRUE(pm.Diagnoses().AttachCurrentRepertorization());
        ASSERT_EQ(pm.Diagnoses().StateObjectList().size(), 1u);
        const TObjectNodeRec& e = pm.Diagnoses().StateObjectList()[0];
        EXPECT_EQ(form->Workspace().FCaseModified, c.modified) << "the mark stays as it was";
        if (c.caseFile[0]) {
            // The test never creates pripad.gvc, so the link has to come from the name alone.
            EXPECT_EQ(e.SaveMode, 2);
            EXPECT_EQ(e.FileName, Path(QString::fromLatin1(c.caseFile)));
        } else {
            EXPECT_EQ(e.SaveMode, 0);
            EXPECT_EQ(e.FileName, Path("~Temp$$$.gvc"));
            QFile f(e.FileName);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            EXPECT_EQ(f.readAll().toStdString(), caseText) << "the whole case";
            f.close();
            // Both rows without a file use the same temporary name: removing it makes the second
            // prove its own write.
            QFile::remove(e.FileName);
        }
        EXPECT_EQ(form->Workspace().FCaseFileName,
                  c.caseFile[0] ? Path(QString::fromLatin1(c.caseFile)) : QString()) << "the case keeps its name";
    }
    // The last row leaves the mark set.
    form->Workspace().FCaseModified = false;
}
