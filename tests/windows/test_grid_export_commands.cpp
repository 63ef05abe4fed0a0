// The export and print buttons beside the analysis and family grids, driven as a user drives them:
// the file dialog answered by the test, the exported file opened through the shell, the preview of
// the selection.
#include <gtest/gtest.h>
#include <malloc.h>

#include <QDir>
#include <QFile>
#include <QPrintPreviewWidget>
#include <QPixmap>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>

#include "windows/qt_testapp.h"
#include "workspace/evaluation_test_util.h"
#include "toolkit/filedialog.h"
#include "workspace/windows/grid_views.h"
#include "workspace/windows/gridexport_commands.h"
#include "workspace/windows/gridpreview.h"
#include "toolkit/prompt.h"
#include "toolkit/shell.h"

using namespace galv;
using namespace evaltest;

namespace {

const std::array<int, 5> kColors{0, 0xFFFFC6, 0xA6FFFF, 0x77FFBB, 0x0080FF};

// The application exists before the fixture's widgets.
struct AppFirst {
    AppFirst() { galvtest::App(); }
};

// Base classes are constructed before members, so the application made by AppFirst is there when
// the two grid views below are constructed. Creating it in SetUp would be too late for them.
struct GridExportWindow : ::testing::Test, AppFirst {
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        SetFileDialog(&files);
        SetShell(&shell);
        ASSERT_EQ(ev.EvaluateDesktop(desk, Inputs(cat)), TEvalOutcome::Ranked);
        analysis.SetContent(AnalysisGridContent(ev, desk, cat, QStringLiteral(",")));
        analysisCommands = new TGridExportCommands(&analysis, true, &analysis);
        analysisCommands->GradeColors = [] { return kColors; };
        // The order matters: the preview test finds the first text as the window title, the second
        // on the previous button and the last on the close button.
        analysisCommands->PreviewCaptions = [] {
            return QStringList{QString::fromUtf8("Náhľad repertorizácie"), QString::fromUtf8("Predchádzajúca"),
                               QString::fromUtf8("Nasledujúca"), QString::fromUtf8("Tlač"), QString::fromUtf8("Zavrieť")};
        };
        std::vector<TRepFamRec> fams(3);
        fams[0] = {7, "Solanaceae", 48.5, 0, 4, {}, {}};
        fams[1] = {3, "Ranunculaceae", 20, 0, 2, {}, {}};
        fams[2] = {9, "Rutaceae", 4.25, 0, 1, {}, {}};
        families.SetContent(FamilyGridContent(fams, QStringLiteral(",")));
        familyCommands = new TGridExportCommands(&families, false, &families);
    }
    // The dialog and shell set in SetUp are members of this fixture, so the global pointers must
    // be cleared before the members are destroyed.
    void TearDown() override {
        SetFileDialog(nullptr);
        SetShell(nullptr);
        galvtest::Drain();
    }
    QString Path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }

    QTemporaryDir dir;
    TScriptedFileDialog files;
    TRecordingShell shell;
    TScriptedPrompt prompt;
    // Declared after prompt because it takes its address; members are destroyed in reverse order,
    // so the scope ends while the prompt still exists.
    TPromptScope promptScope{&prompt};
    TEvalCatalogue cat = Catalogue({"Sulph.", "Calc.", "Arn.", "Bell."});
    // Each pair is a remedy number, counted from 1, and its grade. The desktop's order is Mind,
    // Head, Sleep, while the second arguments 10, 22 and 5 put Head first when sorted downwards,
    // so the export test can tell a sorted grid from an unsorted one.
    TEvalDesktop desk{Rubric("Mind, fear", 10, {{1, 4}, {2, 2}, {3, 1}}),
                      Rubric("Head, pain", 22, {{1, 1}, {2, 1}, {3, 2}, {4, 3}}, true),
                      Rubric("Sleep", 5, {{1, 2}, {4, 1}})};
    TEvaluation ev;
    TAnalysisGridView analysis;
    TFamilyGridView families;
    TGridExportCommands* analysisCommands = nullptr;
    TGridExportCommands* familyCommands = nullptr;
};

TEST_F(GridExportWindow, ButtonsCarryTheirNamesAndHints) {
    struct Case {
        QToolButton* button;
        const char* name;
        const char* hint;
    };
    const Case cases[] = {
        {analysisCommands->HtmlButton, "HTMLExportButton", "Export to HTML"},
        {analysisCommands->ExcelButton, "ExcelButton", "Export to Excel"},
        {analysisCommands->PrintButton, "PrintAnalysisButton", "Preview výberu"},
        {familyCommands->HtmlButton, "FamGridHTMLButton", "Export to HTML"},
        {familyCommands->ExcelButton, "ExportFamGridButton", "Export to Excel"},
        {familyCommands->PrintButton, "PrintFamGridButton", "Preview výberu"},
    };
    // The checks are EXPECTs, so one wrong button does not hide the results for those after it.
    for (const Case& c : cases) {
        EXPECT_EQ(c.button->objectName(), QString::fromLatin1(c.name));
        EXPECT_EQ(c.button->toolTip(), QString::fromUtf8(c.hint));
        EXPECT_FALSE(c.button->icon().isNull()) << c.name;
    }
}

// No answer is queued, which the scripted dialog treats as a cancel. It still records each
// request, so the suffixes and filters can be checked without writing a file.
TEST_F(GridExportWindow, CancellingTheDialogExportsAndOpensNothing) {
    analysisCommands->HtmlButton->click();
    analysisCommands->ExcelButton->click();
    ASSERT_EQ(files.Requests().size(), 2u);
    EXPECT_TRUE(files.Requests()[0].Save);
    EXPECT_EQ(files.Requests()[0].DefaultSuffix, QStringLiteral("htm"));
    EXPECT_EQ(QtFileFilter(files.Requests()[0].Filter), QStringLiteral("HTML (*.htm *.html);;*.*"));
    EXPECT_EQ(files.Requests()[1].DefaultSuffix, QStringLiteral("xls"));
    EXPECT_EQ(QtFileFilter(files.Requests()[1].Filter), QStringLiteral("Excel (*.xls);;*.*"));
    EXPECT_TRUE(files.Requests()[1].AskOverwrite);
    EXPECT_TRUE(shell.opened.isEmpty());
    EXPECT_TRUE(QDir(dir.path()).isEmpty());
}

TEST_F(GridExportWindow, ExportTakesTheGridAsSortedAndOpensTheFile) {
    // The user sorts the rubrics by the weight column, heaviest first.
    analysis.GridModel()->sort(1, Qt::DescendingOrder);
    // The answer has to be queued before the click, because the dialog is asked while the click is
    // being handled.
    files.Answer(Path("grid.htm"));
    analysisCommands->HtmlButton->click();
    ASSERT_EQ(shell.opened.size(), 1);
    EXPECT_EQ(shell.opened[0].toLocalFile(), Path("grid.htm"));
    const QString html = QString::fromUtf8(galvtest::ReadFile(Path("grid.htm")));
    const qsizetype head = html.indexOf(QStringLiteral("Head, pain")), mind = html.indexOf(QStringLiteral("Mind, fear")),
                    sleep = html.indexOf(QStringLiteral(">Sleep<"));
    // indexOf gives -1 for a text that is not found. With head above 0, the two comparisons below
    // also prove that the other rubrics were found, as -1 could not be greater than head.
    ASSERT_GT(head, 0);
    EXPECT_LT(head, mind);
    EXPECT_LT(mind, sleep);
    // The family grid goes to a spreadsheet the same way.
    files.Answer(Path("fam.xls"));
    familyCommands->ExcelButton->click();
    ASSERT_EQ(shell.opened.size(), 2);
    // Only the first eight bytes are compared; the cells of the spreadsheet are not read back.
    EXPECT_TRUE(galvtest::ReadFile(Path("fam.xls")).startsWith(QByteArray::fromHex("D0CF11E0A1B11AE1")));
    EXPECT_TRUE(prompt.History().empty());
}

TEST_F(GridExportWindow, AFailedExportShowsTheFileAndOpensNothing) {
    // The subfolder is never created, so the file cannot be opened for writing and the export has
    // to fail.
    const QString target = Path("missing/grid.xls");
    files.Answer(target);
    analysisCommands->ExcelButton->click();
    EXPECT_TRUE(shell.opened.isEmpty());
    ASSERT_EQ(prompt.History().size(), 1u);
    EXPECT_EQ(prompt.History()[0].kind, TPromptKind::Error);
    EXPECT_TRUE(prompt.History()[0].text.contains(target)) << prompt.History()[0].text.toStdString();
}

// The desktop's own shell, with an xdg-open of the test's making in a PATH of its own: a script that
// writes down what it was given, takes a moment as a real opener does, and ends as each case says.
TEST_F(GridExportWindow, AViewerThatCannotBeStartedIsNamed) {
    struct Case {
        const char* what;
        const char* ending;  // the script's last line; nullptr: no xdg-open at all
        // Whether the user should get an error message naming the file.
        bool named;
    };
    const Case cases[] = {
        {"the viewer starts", "exit 0", false},
        {"no program for the file", "exit 3", true},
        {"the program it found failed", "exit 4", true},
        {"the opener dies", "kill -9 $$", true},
        {"no xdg-open", nullptr, true},
    };
    const QByteArray path = qgetenv("PATH");
    // Takes out the recording shell from SetUp, so the click really starts a process.
    SetShell(nullptr);
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir bin;
        ASSERT_TRUE(bin.isValid());
        const QString args = bin.filePath(QStringLiteral("args"));
        if (c.ending) {
            const QString script = bin.filePath(QStringLiteral("xdg-open"));
            // The argument is written before the pause and the ending, so even the script that
            // kills itself leaves it for the check below. The sleep program has its full path
            // because PATH will hold nothing but this folder.
            galvtest::WriteFile(script, "#!/bin/sh\necho \"$1\" > '" + args.toUtf8() + "'\n/bin/sleep 0.3\n" + c.ending + "\n");
            QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
        // With only the temporary folder in PATH, the machine's own xdg-open cannot be found,
        // which also makes the case without a script work.
        qputenv("PATH", bin.path().toUtf8());
        prompt.Clear();
        // Each case gets its own name, grid1.htm to grid5.htm, so the check that the file exists
        // cannot be met by an earlier case's export.
        const QString target = Path("grid") + QString::number(++n) + QStringLiteral(".htm");
        files.Answer(target);
        analysisCommands->HtmlButton->click();
        ASSERT_TRUE(QFile::exists(target));
        // The window is not held while the opener runs.
        if (c.ending) {
            // The script is still in its 0.3 second pause here. Had the click waited for it, the
            // failing cases would already show their message. Without a script the failure may be
            // known at once, so that case is left out.
            EXPECT_TRUE(prompt.History().empty());
        }
        // A failing case stops waiting once its message arrives. The case that should stay silent
        // has a shorter limit, still well beyond the script's pause, so that a late message would
        // be seen.
        galvtest::WaitFor([&] { return !prompt.History().empty(); }, c.named ? 10000 : 1500);
        qputenv("PATH", path);
        if (c.ending) {
            EXPECT_EQ(QString::fromUtf8(galvtest::ReadFile(args)).trimmed(), target);
        }
        if (!c.named) {
            // The text after << is evaluated only when the check fails, so the first entry is not
            // read from an empty history.
            EXPECT_TRUE(prompt.History().empty()) << prompt.History()[0].text.toStdString();
            continue;
        }
        ASSERT_EQ(prompt.History().size(), 1u);
        EXPECT_EQ(prompt.History()[0].kind, TPromptKind::Error);
        EXPECT_EQ(prompt.History()[0].text,
                  QString::fromUtf8("Súbor %1 bol uložený, ale program na jeho zobrazenie sa nepodarilo spustiť.")
                      .arg(QDir::toNativeSeparators(target)));
    }
}

TEST_F(GridExportWindow, PreviewShowsTheSelection) {
    // Analysis grid: the selected remedy columns beside the fixed ones; nothing selected: the current cell's.
    analysis.setCurrentIndex(analysis.model()->index(1, 3));
    // Clearing the selection leaves the current cell at column 3, which is what the preview has to
    // fall back on.
    analysis.selectionModel()->clearSelection();
    analysisCommands->PrintButton->click();
    TGridPreviewDialog* preview = analysisCommands->Preview();
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(preview->Printout().Cols, std::vector<int>{3});
    // Three rubrics, two footer rows and the header make six. Cols lists the remedy columns alone;
    // the two fixed ones are counted in FixedCols.
    EXPECT_EQ(preview->Printout().Rows.size(), 6u);
    EXPECT_EQ(preview->Printout().FixedCols, 2);
    EXPECT_EQ(preview->windowTitle(), QString::fromUtf8("Náhľad repertorizácie"));
    EXPECT_EQ(preview->PreviousButton->text(), QString::fromUtf8("Predchádzajúca"));
    EXPECT_EQ(preview->CloseButton->text(), QString::fromUtf8("Zavrieť"));
    EXPECT_EQ(preview->size(), QSize(800, 600));
    // Has the pages painted anew before they are counted.
    preview->PreviewWidget()->updatePreview();
    EXPECT_EQ(preview->PageCount(), 1);
    galvtest::Screenshot(*preview, QStringLiteral("grid_preview.png"));
    preview->CloseButton->click();
    galvtest::Drain();

    // Select adds to the selection without replacing it. The two cells lie in different rows, yet
    // only their columns, 2 and 5, decide what is printed.
    analysis.selectionModel()->select(analysis.model()->index(0, 2), QItemSelectionModel::Select);
    analysis.selectionModel()->select(analysis.model()->index(2, 5), QItemSelectionModel::Select);
    analysisCommands->PrintButton->click();
    ASSERT_NE(analysisCommands->Preview(), nullptr);
    EXPECT_EQ(analysisCommands->Preview()->Printout().Cols, (std::vector<int>{2, 5}));
    analysisCommands->Preview()->close();

    // Family grid: the header and the selected rows.
    families.selectionModel()->clearSelection();
    // Model row 1 becomes printout row 2, because the printout counts the header as row 0. One
    // selected cell is enough to take the whole row with its three columns.
    families.selectionModel()->select(families.model()->index(1, 0), QItemSelectionModel::Select);
    familyCommands->PrintButton->click();
    ASSERT_NE(familyCommands->Preview(), nullptr);
    EXPECT_EQ(familyCommands->Preview()->Printout().Rows, (std::vector<int>{0, 2}));
    EXPECT_EQ(familyCommands->Preview()->Printout().Cols, (std::vector<int>{0, 1, 2}));
    familyCommands->Preview()->close();
}

// Bytes the C library has handed out and not had back; freed memory that it keeps for later, which
// the process size still counts, is not held.
int64_t BytesInUse() {
    const struct mallinfo2 m = mallinfo2();
    // Large blocks are mapped separately and counted in hblkhd, not in uordblks, so both are
    // needed. The signed result lets a later reading be lower than an earlier one.
    return static_cast<int64_t>(m.uordblks + m.hblkhd);
}

TEST_F(GridExportWindow, APreviewOfAHugeGridHoldsLittleAndGivesItBack) {
    // 1,200 rubrics with long names across 300 remedies, every column selected: thousands of pages,
    // one remedy column on each beside the 500-pixel rubric column.
    std::vector<std::string> abbrevs;
    for (int i = 1; i <= 300; ++i) abbrevs.push_back("Rem" + std::to_string(i) + ".");
    const TEvalCatalogue bigCat = Catalogue(abbrevs);
    TEvalDesktop bigDesk;
    for (int k = 0; k < 1200; ++k) {
        std::vector<std::pair<int, int>> remedies;
        // Leaves out every third remedy, so each rubric has 200 of the 300. For k = 0, remedy 1
        // gets grade 2, remedy 2 gets grade 3 and remedy 3 is skipped.
        for (int r = 1; r <= 300; ++r)
            if ((k + r) % 3 != 0) remedies.emplace_back(r, 1 + (k + r) % 4);
        bigDesk.push_back(Rubric("Mind, delusions, imagines, that he is followed by enemies in the night, rubric " +
                                     std::to_string(k),
                                 1 + k % 3, remedies, false, false, k + 1));
    }
    TEvaluation bigEv;
    ASSERT_EQ(bigEv.EvaluateDesktop(bigDesk, Inputs(bigCat)), TEvalOutcome::Ranked);
    TAnalysisGridView big;
    big.SetContent(AnalysisGridContent(bigEv, bigDesk, bigCat, QStringLiteral(",")));
    auto* commands = new TGridExportCommands(&big, true, &big);
    big.resize(800, 600);
    big.show();
    // Runs one preview from click to close and returns its page count, or 0 if none opened, which
    // fails the callers' checks. With a null whileOpen no memory reading is taken.
    auto openAndClose = [&](TGridExportCommands* c, int64_t* whileOpen) {
        c->PrintButton->click();
        TGridPreviewDialog* preview = c->Preview();
        if (!preview) return 0;
        galvtest::Drain();
        const QPixmap first = preview->PreviewWidget()->grab();  // the first page as the user sees it
        EXPECT_FALSE(first.isNull());
        const int pages = preview->PageCount();
        // Read after the first page has been drawn and before closing, so what drawing it
        // allocated and still holds is included.
        if (whileOpen) *whileOpen = BytesInUse();
        preview->CloseButton->click();
        // A deleteLater is not carried out by ordinary event processing outside a running event
        // loop, so it is delivered here by name. Otherwise the dialog would still count as held
        // memory afterwards.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        galvtest::Drain();
        EXPECT_EQ(c->Preview(), nullptr);
        return pages;
    };
    // A first preview makes what every preview shares: the printer's set-up, fonts and their caches.
    analysis.setCurrentIndex(analysis.model()->index(0, 2));
    ASSERT_EQ(openAndClose(analysisCommands, nullptr), 1);

    // One cell in each column of the first row is enough to select every column. With 300 remedies
    // at one to a page across, more than 3000 pages means each column runs over more than ten
    // pages down.
    big.selectionModel()->select(QItemSelection(big.model()->index(0, 0), big.model()->index(0, big.model()->columnCount() - 1)),
                                 QItemSelectionModel::Select);
    // Taken after the grid is filled and selected, so their memory is not charged to the preview.
    const int64_t before = BytesInUse();
    int64_t open = 0;
    EXPECT_GT(openAndClose(commands, &open), 3000);
    const int64_t after = BytesInUse();
    // The grid's cells are a few megabytes; while open the preview holds about that and one page.
    EXPECT_LT(open - before, 48ll << 20) << (open - before) / 1024 << " KiB held while open";
    // The limit is 8 MiB, against 48 MiB while open. It allows for a small remainder but not for a
    // preview that stays in memory.
    EXPECT_LT(after - before, 8ll << 20) << (after - before) / 1024 << " KiB held after closing";
}

}  // namespace
