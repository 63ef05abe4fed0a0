#pragma once
// The print preview of a grid: the pages as the printer will get them, with buttons for the previous
// and next page, printing (the printer dialog offers the set-up) and closing. Printing leaves the
// preview open. Only the page shown is painted: a grid of tens of thousands of pages shows its first
// page at once and holds no more than one page's image.
#include <QDialog>
#include <QImage>
#include <QStringList>
#include <memory>

#include "workspace/print/gridprinter.h"

class QPrinter;
class QPushButton;

namespace galv {

// One page of a printout, fitted into the widget, as the printer's page size and resolution lay it
// out.
class TGridPageView : public QWidget {
    Q_OBJECT
public:
    // Neither is owned; both outlive the view.
    TGridPageView(const TGridPrintout* printout, QPrinter* printer, QWidget* parent = nullptr);
    ~TGridPageView() override;

    int pageCount();            // lays the pages out first when that is still to do
    int currentPage() const { return FCurrent; }  // from 1
    void setCurrentPage(int page);
    // Lays the pages out afresh for the printer's page size and resolution, as they may have changed.
    void updatePreview();

signals:
    void previewChanged();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void EnsurePages();

    const TGridPrintout* FPrintout;
    QPrinter* FPrinter;
    std::unique_ptr<TGridPages> FPages;
    int FCurrent = 1;
    QImage FImage;  // the page shown, as last painted
    int FImagePage = 0;
};

class TGridPreviewDialog : public QDialog {
    Q_OBJECT
public:
    // captions: title, previous, next, print, close.
    TGridPreviewDialog(TGridPrintout printout, const QStringList& captions, QWidget* parent = nullptr);
    ~TGridPreviewDialog() override;

    TGridPageView* PreviewWidget() const { return FView; }
    const TGridPrintout& Printout() const { return FPrintout; }
    int PageCount() const;

    QPushButton* PreviousButton;
    QPushButton* NextButton;
    QPushButton* PrintButton;
    QPushButton* CloseButton;

private:
    void Print();
    void UpdateButtons();

    TGridPrintout FPrintout;
    std::unique_ptr<QPrinter> FPrinter;
    TGridPageView* FView;
};

}  // namespace galv
