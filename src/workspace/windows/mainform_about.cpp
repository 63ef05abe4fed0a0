// "O aplikácii...": the About window, made for each showing.
#include "workspace/windows/aboutform.h"
#include "workspace/windows/mainform.h"
#include "workspace/windows/modal.h"

namespace galv {

void TMainForm::Oprogram1Click() {
    TAboutForm form(QString::fromLatin1(kWebPage), this);
    ExecModal(form);
}

}  // namespace galv
