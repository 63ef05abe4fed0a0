#include "workspace/windows/familyform.h"

#include "storage/gui/formfont.h"

namespace galv {

TFamilyForm::TFamilyForm(QWidget* owner) : QWidget(owner, Qt::Tool) {
    setObjectName(QStringLiteral("FamilyForm"));
    SetDesktopFont(this);
    setWindowTitle(QString::fromUtf8("Skupiny"));
}

}  // namespace galv
