#pragma once
// The export and print buttons beside the analysis grid and the family grid: export to HTML, export
// to Excel and the print preview of the selection. The file is chosen through the file dialog,
// written whole or not at all, and then opened with the desktop's program for it.
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <array>
#include <functional>

#include "workspace/export/gridexport.h"
#include "workspace/windows/gridpreview.h"

class QToolBar;
class QToolButton;

namespace galv {

class TGridView;

class TGridExportCommands : public QObject {
    Q_OBJECT
public:
    // The buttons are made on a vertical toolbar for the caller to place beside the grid.
    TGridExportCommands(TGridView* grid, bool isAnalysis, QWidget* toolbarParent);

    QToolBar* Toolbar() const { return FToolbar; }
    QToolButton* HtmlButton;   // HTMLExportButton / FamGridHTMLButton
    QToolButton* ExcelButton;  // ExcelButton / ExportFamGridButton
    QToolButton* PrintButton;  // PrintAnalysisButton / PrintFamGridButton

    // Grade1Color ... Grade4Color of the workspace, read at each export.
    std::function<std::array<int, 5>()> GradeColors;
    // Captions of the preview: title, previous, next, print, close (the main window's, set at start-up).
    std::function<QStringList()> PreviewCaptions;

    // The grid as shown: row order, column widths, font.
    TShownGrid ShownGrid() const;
    // HTMLExportButtonClick and the others: asks for the file, exports, opens it.
    void ExportClick(TExportFormat format);
    // PrintAnalysisButtonClick / PrintFamGridButtonClick: the preview of the selection.
    void PrintClick();
    // The preview last opened (null once closed).
    TGridPreviewDialog* Preview() const { return FPreview; }

private:
    TGridView* FGrid;
    bool FIsAnalysis;
    QToolBar* FToolbar;
    QPointer<TGridPreviewDialog> FPreview;
};

}  // namespace galv
