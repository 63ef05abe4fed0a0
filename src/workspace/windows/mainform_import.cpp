// "Importovat používateľské  lieky...": the user-remedy import dialog, made for each use.
#include "workspace/windows/importremform.h"
#include "workspace/windows/mainform.h"
#include "toolkit/modal.h"

namespace galv {

void TMainForm::ImportCustRemMenuitemClick() {
    TImportRemForm form(ws_, this);
    ExecModal(form);
}

}  // namespace galv
