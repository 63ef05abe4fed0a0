#pragma once
// Symptom-remedy window: the remedies of the focused rubric. Created by the main block after the main window.
#include <QWidget>

namespace galv {

class TSymRemForm : public QWidget {
    Q_OBJECT
public:
    explicit TSymRemForm(QWidget* owner = nullptr);
};

}  // namespace galv
