// "O aplikácii...": the About window, made for each showing.
#include "workspace/windows/aboutform.h"
#include "workspace/windows/mainform.h"
#include "toolkit/modal.h"

namespace galv {

void TMainForm::Oprogram1Click() {
    // The link opens the program's page as the Help menu's command does.
    TAboutForm form([this] { GalvorineWebMenuItemClick(); }, this);
    ExecModal(form);
}

}  // namespace galv
