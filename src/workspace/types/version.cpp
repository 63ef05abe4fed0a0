/*
 * Returns the build's version text, or the fallback below without one.
 */
#include "workspace/types/version.h"

#ifndef GALV_VERSION
#define GALV_VERSION "1.0.0"
#endif

namespace galv {

QString ProgramVersionText() { return QStringLiteral(GALV_VERSION); }

}  // namespace galv
