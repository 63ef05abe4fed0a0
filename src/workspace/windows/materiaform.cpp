#include "workspace/windows/materiaform.h"

#include "storage/gui/formfont.h"

namespace galv {

TMateriaForm::TMateriaForm(QWidget* owner) : QWidget(owner, Qt::Window) {
    setObjectName(QStringLiteral("MateriaForm"));
    SetDesktopFont(this);
    setWindowTitle(QString::fromUtf8("Syntetická Materia medica"));
}

}  // namespace galv
