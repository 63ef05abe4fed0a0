// The patient window's object side: the viewer pool.
#include "patients/ui/objectviewers.h"
#include "patients/ui/patmanform.h"

namespace galv {

void TPatManForm::MakeObjectViewers() {
    FObjectViewers = std::make_unique<TObjectViewers>(parentWidget());
    FObjectViewers->SoundAvailable = SoundOutputAvailable();
}

}  // namespace galv
