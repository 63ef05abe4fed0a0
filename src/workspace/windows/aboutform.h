#pragma once
// TAboutForm, "O aplikácii": the program's name, version and credits over a background picture,
// with a link to the program's page (the local help page the Help menu opens too). No update check
// is offered: its buttons and progress bar exist hidden, and nothing here reaches the network.
#include <QDialog>
#include <QPixmap>
#include <functional>

class QLabel;
class QProgressBar;
class QPushButton;

namespace galv {

// The About window's background: the program's picture from its image set.
QPixmap AboutBackgroundPicture(const QSize& size);

class TAboutForm : public QDialog {
    Q_OBJECT
public:
    // openWebPage: what the link does (the main window opens its page, reporting a failure).
    TAboutForm(std::function<void()> openWebPage, QWidget* parent = nullptr);

    QLabel* ProductLabel;
    QLabel* OutLabelNumber;  // hidden: the version as the build gives it
    QLabel* JvVersionLabel;
    QLabel* CreditLabel;
    QLabel* DataCreditLabel;  // credit of licensed data sources: hidden
    QLabel* WebLinkLabel;
    QPushButton* CheckUpdateButton;
    QPushButton* CancelUpdateButton;
    QProgressBar* ProgressBar1;
    QPushButton* OKButton;

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    std::function<void()> FOpenWebPage;
};

}  // namespace galv
