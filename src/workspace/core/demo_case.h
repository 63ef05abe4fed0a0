#pragma once
// The demo folder's case file Cases/demo.gvc: two desktops of rubrics of repertory 1000, made with the
// program's own desktops and case writer, so it opens as any saved case does.
#include <QString>

namespace galv {

// Writes folder/Cases/demo.gvc; the folder must hold the demo data. Returns the file name.
QString WriteDemoCase(const QString& folder);

}  // namespace galv
