#include "workspace/windows/remedyform.h"

#include "storage/gui/formfont.h"

namespace galv {

TRemedyForm::TRemedyForm(QWidget* owner) : QWidget(owner, Qt::Tool | Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("RemedyForm"));
    SetDesktopFont(this);
    setWindowTitle(QString::fromUtf8("Lieky"));
}

}  // namespace galv
