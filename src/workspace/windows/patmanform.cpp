#include "workspace/windows/patmanform.h"

#include "storage/gui/formfont.h"

namespace galv {

TPatManForm::TPatManForm(QWidget* owner) : QWidget(owner, Qt::Window) {
    setObjectName(QStringLiteral("PatManForm"));
    SetDesktopFont(this);
    setWindowTitle(QString::fromUtf8("Správa údajov o pacientoch"));
}

}  // namespace galv
