#pragma once
// The archiver as the exchange files use it, kept apart: the archive's headers have names of their
// own that clash with the prompt's.
#include <QString>

namespace galv::exchange {
// Packs one file into a new archive; false when the archive was not made.
bool PackFile(const QString& fileName, const QString& archiveName);
// Extracts every member into an empty folder; the one member's path, empty when the archive is
// damaged or holds no member or several.
QString UnpackSingle(const QString& archiveName, const QString& folder);
}  // namespace galv::exchange
