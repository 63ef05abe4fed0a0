/*
 * Puts three buttons on a toolbar for one grid and turns what that grid currently shows into an
 * exported file or a print preview. Each action starts from the same snapshot, taken by ShownGrid
 * at the click, so sorting and column widths carry over. Exporting asks for a name, writes the
 * file and then opens it; printing reduces the selection to columns (analysis) or rows (family)
 * and hands the resulting printout to a preview dialog.
 */
#include "workspace/windows/gridexport_commands.h"

#include <QApplication>
#include <QDir>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLocale>
#include <QToolBar>
#include <QToolButton>
#include <set>

#include "ground/messages/messages.h"
#include "toolkit/application.h"
#include "toolkit/filedialog.h"
#include "workspace/windows/grid_views.h"
#include "toolkit/icons.h"
#include "toolkit/prompt.h"
#include "workspace/windows/gridpreview.h"
#include "toolkit/shell.h"
#include "toolkit/waitcursor.h"

namespace galv {

namespace {

QToolButton* MakeButton(QToolBar* bar, const char* name, const QString& hint, const QIcon& icon) {
    auto* b = new QToolButton(bar);
    b->setObjectName(QString::fromLatin1(name));
    b->setToolTip(hint);
    b->setIcon(icon);
    b->setAutoRaise(true);
    bar->addWidget(b);
    return b;
}

}  // namespace

// The grid is the QObject parent, so this object goes with the grid, while the toolbar belongs to
// toolbarParent.
TGridExportCommands::TGridExportCommands(TGridView* grid, bool isAnalysis, QWidget* toolbarParent)
    : QObject(grid), FGrid(grid), FIsAnalysis(isAnalysis) {
    FToolbar = new QToolBar(toolbarParent);
    FToolbar->setObjectName(isAnalysis ? QStringLiteral("AnalysisGridToolbar") : QStringLiteral("FamGridToolbar"));
    FToolbar->setOrientation(Qt::Vertical);
    HtmlButton = MakeButton(FToolbar, isAnalysis ? "HTMLExportButton" : "FamGridHTMLButton", Msg(MsgId::ExportHintHtml),
                            TIcons::Icon(TIcon::ExportHtml));
    ExcelButton = MakeButton(FToolbar, isAnalysis ? "ExcelButton" : "ExportFamGridButton", Msg(MsgId::ExportHintExcel),
                             TIcons::Icon(TIcon::ExportXls));
    PrintButton = MakeButton(FToolbar, isAnalysis ? "PrintAnalysisButton" : "PrintFamGridButton",
                             Msg(MsgId::ExportHintPreview), TIcons::Icon(TIcon::Preview));
    connect(HtmlButton, &QToolButton::clicked, this, [this] { Guarded([&] { ExportClick(TExportFormat::Html); }); });
    connect(ExcelButton, &QToolButton::clicked, this, [this] { Guarded([&] { ExportClick(TExportFormat::Xls); }); });
    connect(PrintButton, &QToolButton::clicked, this, [this] { Guarded([&] { PrintClick(); }); });
}

// Rows starts with content row 0, the header, so model row m sits at position m + 1: a grid sorted
// to show content rows 2, 1, 3 gives 0, 2, 1, 3. Content points into the model and is good until
// the model's content changes.
TShownGrid TGridExportCommands::ShownGrid() const {
    TShownGrid s;
    const TGridModel* model = FGrid->GridModel();
    s.Content = &model->Content();
    s.Rows.push_back(0);
    for (int m = 0; m < model->rowCount(); ++m) s.Rows.push_back(model->ContentRow(m));
    for (int c = 0; c < s.Content->ColCount; ++c) s.Widths.push_back(FGrid->columnWidth(c));
    s.FontName = FGrid->font().family();
    // Qt reports -1 for a font sized in pixels; 8 points then stand in.
    s.FontSize = FGrid->font().pointSize() > 0 ? FGrid->font().pointSize() : 8;
    if (GradeColors) s.GradeColors = GradeColors();
    s.DecimalPoint = QLocale().decimalPoint();
    return s;
}

void TGridExportCommands::ExportClick(TExportFormat format) {
    TFileDialogRequest r;
    r.Save = true;
    if (format == TExportFormat::Html) {
        r.Filter = Msg(MsgId::ExportHtmlFilter);
        r.DefaultSuffix = QStringLiteral("htm");
    } else {
        r.Filter = Msg(MsgId::ExportExcelFilter);
        r.DefaultSuffix = QStringLiteral("xls");
    }
    const QString fileName = FileDialog().Choose(FGrid->window(), r);
    if (fileName.isEmpty()) return;
    {
        TWaitCursor wait;
        ExportGrid(ShownGrid(), fileName, format, FIsAnalysis);
    }
    // The viewer's failure comes after the export has returned; the file itself is saved.
    const QString shownName = QDir::toNativeSeparators(fileName);
    // The callback holds its own copy of the name and not this object, as it may run after this
    // method has returned.
    Shell().OpenWatched(QUrl::fromLocalFile(fileName),
                        [shownName] { Prompt().Error(MsgFmt(MsgId::ExportViewerFailed, {shownName})); });
}

void TGridExportCommands::PrintClick() {
    const TShownGrid shown = ShownGrid();
    std::set<int> picked;
    const QModelIndexList selected = FGrid->selectionModel() ? FGrid->selectionModel()->selectedIndexes() : QModelIndexList();
    // The selection lists cells, so the set drops repeats and sorts: cells in columns 4, 4 and 2
    // give 2, 4. Family rows get + 1 to match the positions in ShownGrid's Rows.
    for (const QModelIndex& i : selected) picked.insert(FIsAnalysis ? i.column() : i.row() + 1);
    // With nothing selected the current cell decides; without one the list stays empty.
    if (picked.empty() && FGrid->currentIndex().isValid())
        picked.insert(FIsAnalysis ? FGrid->currentIndex().column() : FGrid->currentIndex().row() + 1);
    const std::vector<int> list(picked.begin(), picked.end());
    TGridPrintout printout = FIsAnalysis ? AnalysisPrintout(shown, list) : FamilyPrintout(shown, list);
    if (FPreview) FPreview->close();
    auto* dialog = new TGridPreviewDialog(std::move(printout), PreviewCaptions ? PreviewCaptions() : QStringList(), FGrid->window());
    // Closing deletes the dialog, and the QPointer then turns null by itself.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    FPreview = dialog;
    // Returns at once, so the dialog has to live on the heap.
    dialog->open();
}

}  // namespace galv
