#pragma once
// Patient export window. Created by the main block last.
#include <QWidget>

namespace galv {

class TExportDataForm : public QWidget {
    Q_OBJECT
public:
    explicit TExportDataForm(QWidget* owner = nullptr);
};

}  // namespace galv
