#pragma once
// The print preview of a grid: the pages as the printer will get them, with buttons for the previous
// and next page, printing (the printer dialog offers the set-up) and closing. Printing leaves the
// preview open.
#include <QDialog>
#include <QStringList>
#include <memory>

#include "workspace/print/gridprinter.h"

class QPrinter;
class QPrintPreviewWidget;
class QPushButton;

namespace galv {

class TGridPreviewDialog : public QDialog {
    Q_OBJECT
public:
    // captions: title, previous, next, print, close.
    TGridPreviewDialog(TGridPrintout printout, const QStringList& captions, QWidget* parent = nullptr);
    ~TGridPreviewDialog() override;

    QPrintPreviewWidget* PreviewWidget() const { return FView; }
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
    QPrintPreviewWidget* FView;
};

}  // namespace galv
