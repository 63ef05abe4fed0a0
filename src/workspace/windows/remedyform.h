#pragma once
// Remedy list window: every remedy of the base database. Created hidden by the main window.
#include <QWidget>

namespace galv {

class TRemedyForm : public QWidget {
    Q_OBJECT
public:
    explicit TRemedyForm(QWidget* owner = nullptr);
};

}  // namespace galv
