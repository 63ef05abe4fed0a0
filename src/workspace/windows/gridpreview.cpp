#include "workspace/windows/gridpreview.h"

#include <QHBoxLayout>
#include <QPrintDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPushButton>
#include <QVBoxLayout>

#include "storage/gui/windowplace.h"

namespace galv {

TGridPreviewDialog::TGridPreviewDialog(TGridPrintout printout, const QStringList& captions, QWidget* parent)
    : QDialog(parent), FPrintout(std::move(printout)), FPrinter(std::make_unique<QPrinter>(QPrinter::HighResolution)) {
    setObjectName(QStringLiteral("AdvPreviewDialog1"));
    auto caption = [&](int i) { return i < captions.size() ? captions[i] : QString(); };
    setWindowTitle(caption(0));
    FPrinter->setPageSize(QPageSize(QPageSize::A4));
    FPrinter->setPageMargins(QMarginsF(0, 0, 0, 0));
    FPrinter->setFullPage(true);
    FView = new QPrintPreviewWidget(FPrinter.get(), this);
    FView->setObjectName(QStringLiteral("PreviewWidget"));
    connect(FView, &QPrintPreviewWidget::paintRequested, this, [this](QPrinter* p) { PaintGridPrintout(*p, FPrintout); });
    connect(FView, &QPrintPreviewWidget::previewChanged, this, [this] { UpdateButtons(); });

    PreviousButton = new QPushButton(caption(1), this);
    NextButton = new QPushButton(caption(2), this);
    PrintButton = new QPushButton(caption(3), this);
    CloseButton = new QPushButton(caption(4), this);
    PreviousButton->setObjectName(QStringLiteral("PreviousButton"));
    NextButton->setObjectName(QStringLiteral("NextButton"));
    PrintButton->setObjectName(QStringLiteral("PrintButton"));
    CloseButton->setObjectName(QStringLiteral("CloseButton"));
    connect(PreviousButton, &QPushButton::clicked, this, [this] {
        FView->setCurrentPage(FView->currentPage() - 1);
        UpdateButtons();
    });
    connect(NextButton, &QPushButton::clicked, this, [this] {
        FView->setCurrentPage(FView->currentPage() + 1);
        UpdateButtons();
    });
    connect(PrintButton, &QPushButton::clicked, this, &TGridPreviewDialog::Print);
    connect(CloseButton, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(PreviousButton);
    buttons->addWidget(NextButton);
    buttons->addWidget(PrintButton);
    buttons->addStretch(1);
    buttons->addWidget(CloseButton);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(FView, 1);

    resize(800, 600);
    CentreOn(this, parent);
    FView->fitInView();
}

TGridPreviewDialog::~TGridPreviewDialog() = default;

int TGridPreviewDialog::PageCount() const { return FView->pageCount(); }

void TGridPreviewDialog::UpdateButtons() {
    PreviousButton->setEnabled(FView->currentPage() > 1);
    NextButton->setEnabled(FView->currentPage() < FView->pageCount());
}

void TGridPreviewDialog::Print() {
    QPrintDialog dialog(FPrinter.get(), this);
    if (dialog.exec() != QDialog::Accepted) return;
    PaintGridPrintout(*FPrinter, FPrintout);
    FView->updatePreview();
}

}  // namespace galv
