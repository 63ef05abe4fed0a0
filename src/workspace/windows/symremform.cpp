#include "workspace/windows/symremform.h"

#include "storage/gui/formfont.h"

namespace galv {

TSymRemForm::TSymRemForm(QWidget* owner) : QWidget(owner, Qt::Tool | Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("SymRemForm"));
    SetDesktopFont(this);
    setWindowTitle(QString::fromUtf8("Lieky symptómu"));
}

}  // namespace galv
