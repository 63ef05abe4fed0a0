#pragma once
// Synthetic materia medica window. Created hidden by the main window.
#include <QWidget>

namespace galv {

class TMateriaForm : public QWidget {
    Q_OBJECT
public:
    explicit TMateriaForm(QWidget* owner = nullptr);
};

}  // namespace galv
