#pragma once
// Tip of the day: one tip at a time from the tips file, the next one on request, and the box that
// decides whether tips are shown at start.
#include <QDialog>
#include <QStringList>

class QCheckBox;
class QLabel;
class QPushButton;

namespace galv {

class TTipForm : public QDialog {
    Q_OBJECT
public:
    TTipForm(const QStringList& tips, bool showOnStartup, QWidget* parent = nullptr);

    // The tips of a file: one per line, blank lines skipped. UTF-8, or code page 1250 when the file is
    // not valid UTF-8. A missing or unreadable file gives none.
    static QStringList LoadTips(const QString& fileName);

    bool ShowOnStartup() const;
    int CurrentTip() const { return current_; }

    QLabel* HeaderLabel = nullptr;
    QLabel* TipLabel = nullptr;
    QCheckBox* ShowOnStartupCheck = nullptr;
    QPushButton* NextButton = nullptr;
    QPushButton* CloseButton = nullptr;

private:
    void showTip(int index);
    QStringList tips_;
    int current_ = 0;
};

}  // namespace galv
