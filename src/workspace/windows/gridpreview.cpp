/*
 * Shows a grid printout one page at a time and prints it. The view lays the pages out when they
 * are first needed, keeps the image of the page last painted and reports layout or page changes
 * through previewChanged, which the dialog uses to enable its buttons. Dialog and view work on the
 * same printout and the same printer, so settings accepted in the print dialog reach the preview
 * once updatePreview discards the old layout.
 */
#include "workspace/windows/gridpreview.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "storage/gui/windowplace.h"

namespace galv {

// --- page view -----------------------------------------------------------------------------------

TGridPageView::TGridPageView(const TGridPrintout* printout, QPrinter* printer, QWidget* parent)
    : QWidget(parent), FPrintout(printout), FPrinter(printer) {
    // Qt no longer clears the background, so paintEvent has to cover the whole widget itself,
    // which its first fill does.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMinimumSize(100, 100);
}

TGridPageView::~TGridPageView() = default;

// FPages is set before the signal goes out: the dialog's handler calls pageCount, which comes back
// here and must find the layout done, or the two would call each other without end.
void TGridPageView::EnsurePages() {
    if (FPages) return;
    FPages = std::make_unique<TGridPages>(*FPrintout, *FPrinter);
    // A new layout may be shorter: page 5 of what are now 3 pages becomes 3. The inner max keeps
    // the range valid for 0 pages, where the current page is 1.
    FCurrent = std::clamp(FCurrent, 1, std::max(1, FPages->Count()));
    // Page number and size may be unchanged after a new layout, so the old image has to be dropped
    // explicitly.
    FImage = QImage();
    emit previewChanged();
}

int TGridPageView::pageCount() {
    EnsurePages();
    return FPages->Count();
}

void TGridPageView::setCurrentPage(int page) {
    const int count = pageCount();
    page = std::clamp(page, 1, std::max(1, count));
    // A request past either end is clamped to the page already shown and ends here, without a
    // repaint or a signal.
    if (page == FCurrent) return;
    FCurrent = page;
    update();
    emit previewChanged();
}

void TGridPageView::updatePreview() {
    FPages.reset();
    EnsurePages();
    update();
}

void TGridPageView::paintEvent(QPaintEvent*) {
    EnsurePages();
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Dark));
    if (FPages->Count() == 0 || FPages->PageWidth() <= 0 || FPages->PageHeight() <= 0) return;
    // The whole page fitted in, with a margin round it.
    const QRectF room = QRectF(rect()).adjusted(10, 10, -10, -10);
    if (room.width() < 1 || room.height() < 1) return;
    // The tighter direction decides. A widget of 820 x 532 leaves room for 800 x 512; a page of
    // 1000 x 1024 units gets min(0.8, 0.5) = 0.5, so 500 x 512, placed at x = 10 + 300 / 2 = 160,
    // y = 10.
    const double scale = std::min(room.width() / FPages->PageWidth(), room.height() / FPages->PageHeight());
    const QSize size(std::max(1, static_cast<int>(std::floor(FPages->PageWidth() * scale))),
                     std::max(1, static_cast<int>(std::floor(FPages->PageHeight() * scale))));
    const QRect target(QPoint(static_cast<int>(room.left() + (room.width() - size.width()) / 2),
                              static_cast<int>(room.top() + (room.height() - size.height()) / 2)),
                       size);
    // The image is kept in device pixels to stay sharp on scaled screens: 500 x 512 at a ratio of
    // 1.5 makes 750 x 768.
    const qreal ratio = devicePixelRatioF();
    const QSize pixels(static_cast<int>(std::ceil(size.width() * ratio)), static_cast<int>(std::ceil(size.height() * ratio)));
    // Repainted after a new layout, a change of size or pixel ratio, or a change of page; other
    // paint events reuse the image.
    if (FImage.isNull() || FImage.size() != pixels || FImagePage != FCurrent) {
        // Painted at the printer's resolution and scaled down, so fonts, elisions and borders fall as
        // on paper.
        FImage = QImage(pixels, QImage::Format_RGB32);
        // Dots per inch to dots per metre: 600 / 0.0254 gives 23622. Fonts sized in points take
        // their pixel size from this, before the scaling below shrinks them with the page.
        const int dpm = static_cast<int>(std::lround(FPrinter->logicalDpiX() / 0.0254));
        FImage.setDotsPerMeterX(dpm);
        FImage.setDotsPerMeterY(static_cast<int>(std::lround(FPrinter->logicalDpiY() / 0.0254)));
        // A new QImage holds undefined pixels until it is filled.
        FImage.fill(Qt::white);
        QPainter page(&FImage);
        page.setRenderHint(QPainter::Antialiasing);
        page.setRenderHint(QPainter::TextAntialiasing);
        page.scale(pixels.width() / FPages->PageWidth(), pixels.height() / FPages->PageHeight());
        // Paint counts pages from 0, FCurrent from 1.
        FPages->Paint(page, FCurrent - 1);
        FImagePage = FCurrent;
    }
    painter.fillRect(target.translated(3, 3), palette().color(QPalette::Shadow));
    painter.drawImage(target, FImage);
    painter.setPen(palette().color(QPalette::Shadow));
    // drawRect reaches one pixel beyond the given width and height, hence the -1 to keep the frame
    // on the page.
    painter.drawRect(target.adjusted(0, 0, -1, -1));
}

// --- dialog --------------------------------------------------------------------------------------

TGridPreviewDialog::TGridPreviewDialog(TGridPrintout printout, const QStringList& captions, QWidget* parent)
    : QDialog(parent), FPrintout(std::move(printout)), FPrinter(std::make_unique<QPrinter>(QPrinter::HighResolution)) {
    setObjectName(QStringLiteral("AdvPreviewDialog1"));
    // A missing caption becomes an empty text, so a short or empty list is accepted.
    auto caption = [&](int i) { return i < captions.size() ? captions[i] : QString(); };
    setWindowTitle(caption(0));
    FPrinter->setPageSize(QPageSize(QPageSize::A4));
    FPrinter->setPageMargins(QMarginsF(0, 0, 0, 0));
    FPrinter->setFullPage(true);
    FView = new TGridPageView(&FPrintout, FPrinter.get(), this);
    FView->setObjectName(QStringLiteral("PreviewWidget"));
    // The view emits nothing while it is constructed, so the buttons UpdateButtons touches exist
    // by the first signal.
    connect(FView, &TGridPageView::previewChanged, this, [this] { UpdateButtons(); });

    PreviousButton = new QPushButton(caption(1), this);
    NextButton = new QPushButton(caption(2), this);
    PrintButton = new QPushButton(caption(3), this);
    CloseButton = new QPushButton(caption(4), this);
    PreviousButton->setObjectName(QStringLiteral("PreviousButton"));
    NextButton->setObjectName(QStringLiteral("NextButton"));
    PrintButton->setObjectName(QStringLiteral("PrintButton"));
    CloseButton->setObjectName(QStringLiteral("CloseButton"));
    connect(PreviousButton, &QPushButton::clicked, this, [this] { FView->setCurrentPage(FView->currentPage() - 1); });
    connect(NextButton, &QPushButton::clicked, this, [this] { FView->setCurrentPage(FView->currentPage() + 1); });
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
}

// Defined here because the unique_ptr needs the complete QPrinter, which the header only declares.
TGridPreviewDialog::~TGridPreviewDialog() = default;

int TGridPreviewDialog::PageCount() const { return FView->pageCount(); }

// On page 3 of 3 only Previous is enabled; with 0 pages the current page is 1 and both are
// disabled.
void TGridPreviewDialog::UpdateButtons() {
    const int count = FView->pageCount();
    PreviousButton->setEnabled(FView->currentPage() > 1);
    NextButton->setEnabled(FView->currentPage() < count);
}

void TGridPreviewDialog::Print() {
    QPrintDialog dialog(FPrinter.get(), this);
    if (dialog.exec() != QDialog::Accepted) return;
    PaintGridPrintout(*FPrinter, FPrintout);
    // The print dialog may have changed the paper or resolution of the shared printer, so the
    // pages are laid out again.
    FView->updatePreview();
}

}  // namespace galv
