/*
 * Sets up the bare Materia Medica window, a top-level one even when given an owner.
 */
#include "workspace/windows/mainmmform.h"

#include "storage/gui/formfont.h"

namespace galv {

TMainMMForm::TMainMMForm(QWidget* owner) : QWidget(owner, Qt::Window) {
    setObjectName(QStringLiteral("MainMMForm"));
    SetDesktopFont(this);
    setWindowTitle(QString::fromUtf8("Materia Medica"));
}

}  // namespace galv
