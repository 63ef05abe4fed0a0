#pragma once
// Our own BIFF8 writer: the workbook as an Excel 97-2003 file (.xls), a compound file holding one
// "Workbook" stream with the globals (fonts, cell formats, palette, shared strings) and one sheet.
// No C or C++ library in Debian 12 writes this format.
#include <QByteArray>

#include "workspace/export/workbook.h"

namespace galv {

// The whole file. Sheets hold at most 65,536 rows and 256 columns; the caller cuts the workbook to
// that. Texts longer than 32,767 characters (the format's limit) are cut there.
QByteArray XlsFileBytes(const TWorkbook& book);

}  // namespace galv
