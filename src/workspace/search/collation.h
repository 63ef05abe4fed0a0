#pragma once
// The rubric order lives with the index files, whose stored display order it decides.
#include "workspace/repertory/collation.h"
