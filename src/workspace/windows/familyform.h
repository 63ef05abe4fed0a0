#pragma once
// Remedy families window. Created hidden by the main window; its tree is filled last at start.
#include <QWidget>

namespace galv {

class TFamilyForm : public QWidget {
    Q_OBJECT
public:
    explicit TFamilyForm(QWidget* owner = nullptr);
};

}  // namespace galv
