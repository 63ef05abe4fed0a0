#pragma once
// Patient manager. Created hidden by the main window at the end of its start-up.
#include <QWidget>

namespace galv {

class TPatManForm : public QWidget {
    Q_OBJECT
public:
    explicit TPatManForm(QWidget* owner = nullptr);
};

}  // namespace galv
