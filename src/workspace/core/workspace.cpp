/*
 * Defines the constructor and destructor where TRepSearchData is complete, as deleting it through
 * the unique_ptr member requires.
 */
#include "workspace/core/workspace.h"

#include "workspace/repertory/searchdata.h"

namespace galv {

TWorkspace::TWorkspace() = default;
TWorkspace::~TWorkspace() = default;

}  // namespace galv
