/*
 * Builds the patient search window: a separate top-level window, even with an owner, with object
 * name, font and title.
 */
#include "workspace/windows/searchpmsform.h"

#include "storage/gui/formfont.h"

namespace galv {

TSearchPMSForm::TSearchPMSForm(QWidget* owner) : QWidget(owner, Qt::Window) {
    setObjectName(QStringLiteral("SearchPMSForm"));
    SetDesktopFont(this);
    setWindowTitle(QString::fromUtf8("Vyhľadávanie pacientov"));
}

}  // namespace galv
