/*
 * Sets up an export window that carries only a name and title.
 */
#include "workspace/windows/exportdataform.h"



namespace galv {

TExportDataForm::TExportDataForm(QWidget* owner) : QWidget(owner, Qt::Window) {
    setObjectName(QStringLiteral("ExportDataForm"));

    setWindowTitle(QString::fromUtf8("Export"));
}

}  // namespace galv
