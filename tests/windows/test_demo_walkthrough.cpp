// A new user's round on the demo folder: open Cases/demo.gvc, evaluate, export both grids both ways,
// look at the preview, the options, WordNet and About. With GALV_SCREENSHOT_DIR set, pictures of the
// main window and the preview go there.
#include <QLineEdit>
#include <QPrintPreviewWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>

#include "windows/mainform_fixture.h"
#include "workspace/core/demo_case.h"
#include "workspace/windows/aboutform.h"
#include "toolkit/filedialog.h"
#include "workspace/windows/grid_views.h"
#include "workspace/windows/gridexport_commands.h"
#include "workspace/windows/gridpreview.h"
#include "toolkit/modal.h"
#include "workspace/windows/optionsform.h"
#include "workspace/windows/termform.h"

using namespace galv;
using namespace galvtest;

// Takes one real main form through a whole session in a single test, where each stage uses what
// the one before it left: the loaded case is evaluated, the filled grids are exported, and the
// analysis grid then goes to the print preview. No step waits for a person, because file choices
// come from a scripted dialog and modal windows are closed by a driver callback. Questions would
// land in the fixture's prompt, whose history must still be empty at the end.
TEST_F(MainFormTest, DemoCaseRoundAsANewUser) {
    WriteSettings("[Options]\r\nRunMaximized=False\r\n");
    const QString demoCase = WriteDemoCase(dir.path());
    auto form = MakeRealForm();
    form->resize(1280, 800);
    ShowAndSettle(*form);
    TScriptedFileDialog files;
    SetFileDialog(&files);

    // The answer is queued before the action is triggered, because the dialog is asked for its
    // choice while the trigger is still running.
    files.Answer(demoCase);
    form->findChild<QAction*>(QStringLiteral("Otvori1"))->trigger();
    Drain();
    form->findChild<QAction*>(QStringLiteral("ReportButton"))->trigger();
    Drain();
    auto* analysis = form->findChild<TAnalysisGridView*>(QStringLiteral("AnalysisGrid"));
    auto* families = form->findChild<TFamilyGridView*>(QStringLiteral("FamGrid"));
    ASSERT_NE(analysis, nullptr);
    ASSERT_GT(analysis->Content().ColCount, 10) << "the demo case ranks remedies";
    EXPECT_EQ(analysis->Content().RowCount, 12 + 3);

    struct Case {
        const char* button;
        const char* file;
    };
    const Case exports[] = {{"HTMLExportButton", "a.htm"}, {"ExcelButton", "a.xls"},
                            {"FamGridHTMLButton", "f.htm"}, {"ExportFamGridButton", "f.xls"}};
    for (const Case& c : exports) {
        files.Answer(Path(c.file));
        form->findChild<QToolButton*>(QString::fromLatin1(c.button))->click();
        EXPECT_GT(QFileInfo(Path(c.file)).size(), 500) << c.file;
    }
    ASSERT_EQ(shell.opened.size(), 4);
    // The streamed History()[0] is evaluated only when the expectation fails, so an empty history
    // is not indexed.
    EXPECT_TRUE(prompt.History().empty()) << prompt.History()[0].text.toStdString();

    form->MainPageControl->setCurrentWidget(analysis->parentWidget());
    Drain();
    Screenshot(*form, QStringLiteral("demo_main_analysis.png"));
    // Select adds to the selection without clearing it, so the cells in columns 2 and 3 of row 0
    // are both selected when the print button is clicked.
    analysis->selectionModel()->select(analysis->model()->index(0, 2), QItemSelectionModel::Select);
    analysis->selectionModel()->select(analysis->model()->index(0, 3), QItemSelectionModel::Select);
    form->findChild<QToolButton*>(QStringLiteral("PrintAnalysisButton"))->click();
    Drain();
    auto* preview = form->findChild<TGridPreviewDialog*>();
    ASSERT_NE(preview, nullptr);
    preview->PreviewWidget()->updatePreview();
    Drain();
    EXPECT_GE(preview->PageCount(), 1);
    Screenshot(*preview, QStringLiteral("demo_preview.png"));
    preview->close();
    ASSERT_NE(families, nullptr);
    form->MainPageControl->setCurrentWidget(families->parentWidget());
    Drain();
    Screenshot(*form, QStringLiteral("demo_main_families.png"));

    // One driver serves both triggers below and tells the dialogs apart by type. Each is pictured
    // before its OK button is clicked, while the window is still open.
    SetModalDriver([&](QDialog& d) {
        if (auto* o = qobject_cast<TOptionsForm*>(&d)) {
            Screenshot(*o, QStringLiteral("demo_options.png"));
            o->OKButton->click();
        } else if (auto* a = qobject_cast<TAboutForm*>(&d)) {
            a->show();
            Screenshot(*a, QStringLiteral("demo_about.png"));
            a->OKButton->click();
        }
    });
    form->findChild<QAction*>(QStringLiteral("Nastavenie1"))->trigger();
    form->findChild<QAction*>(QStringLiteral("Oprogram1"))->trigger();
    SetModalDriver({});
    form->WordNetEdit->setText(QStringLiteral("heart"));
    form->WordNetButton->trigger();
    auto* terms = form->findChild<TTermForm*>();
    ASSERT_NE(terms, nullptr);
    EXPECT_EQ(terms->Model()->rowCount(), 4);
    terms->close();
    // The dialog object is a local, so the registered pointer is withdrawn before the object goes
    // out of scope.
    SetFileDialog(nullptr);
    EXPECT_TRUE(prompt.History().empty());
}
