#pragma once
// The workbook as one HTML page (UTF-8): a single table with the cells' texts, fonts, alignment and
// backgrounds, merged cells as column spans.
#include <QByteArray>

#include "workspace/export/workbook.h"

namespace galv {

QByteArray HtmlFileBytes(const TWorkbook& book);

}  // namespace galv
