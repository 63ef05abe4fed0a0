#pragma once
// Synthetic materia medica window. Created hidden by the main window.
#include <QWidget>

namespace galv {

class TMateriaForm : public QWidget {
    Q_OBJECT
public:
    explicit TMateriaForm(QWidget* owner = nullptr);

    // The remedy popup asks these; the window answers no until it holds the synthetic materia medica.
    bool HasRemedy(int /*remId*/) const { return false; }
    void ShowRemedy(int /*remId*/) {}
};

}  // namespace galv
