#pragma once
// Materia medica browser. Created hidden by the main window at the end of its start-up.
#include <QWidget>

namespace galv {

class TMainMMForm : public QWidget {
    Q_OBJECT
public:
    explicit TMainMMForm(QWidget* owner = nullptr);
};

}  // namespace galv
