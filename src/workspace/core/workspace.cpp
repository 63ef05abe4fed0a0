#include "workspace/core/workspace.h"

namespace galv {

TWorkspace::TWorkspace() = default;
TWorkspace::~TWorkspace() = default;

}  // namespace galv
