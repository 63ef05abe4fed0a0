#pragma once
// The splash window: visible while the main window and the first windows are being created.
#include <QWidget>

class QFrame;
class QLabel;

namespace galv {

class TSplashForm : public QWidget {
    Q_OBJECT
public:
    explicit TSplashForm(QWidget* owner = nullptr);

    QFrame* Panel1 = nullptr;
    QWidget* Image1 = nullptr;  // the splash picture
    QLabel* WaitLabel = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
};

}  // namespace galv
