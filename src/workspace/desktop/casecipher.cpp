// Kept apart from the XML code: the services header and the XML tree's header each bring their own
// stream error class.
#include "storage/services/services.h"
#include "workspace/desktop/desktops.h"

namespace galv {

std::string EncryptCaseString(std::string_view text) { return TVexaServices::EncryptString(text, kCasePassphrase); }

std::string DecryptCaseString(std::string_view text) { return TVexaServices::DecryptString(text, kCasePassphrase); }

}  // namespace galv
