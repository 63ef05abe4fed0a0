// The main windows of these tests open the materia medica browser and the patient manager as the
// program's main window does: through the doors the program shell fills.
#include "app/wings.h"

namespace {
const bool kProgramWingsInstalled = (galv::InstallProgramWings(), true);
}  // namespace
