#pragma once
// Patient-record search window. Created by the main block after the symptom-remedy window.
#include <QWidget>

namespace galv {

class TSearchPMSForm : public QWidget {
    Q_OBJECT
public:
    explicit TSearchPMSForm(QWidget* owner = nullptr);
};

}  // namespace galv
