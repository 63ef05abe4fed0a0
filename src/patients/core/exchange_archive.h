#pragma once
// The archiver as the exchange files use it, kept apart: the archive's headers have names of their
// own that clash with the prompt's.
#include <QString>
#include <cstdint>

namespace galv::exchange {
// Packs one file into a new archive as a member named by the file's own name, without its folder;
// false when the archive was not made.
bool PackFile(const QString& fileName, const QString& archiveName);
// What an unpacked exchange file may take in folder: the folder's free space, and no more than the
// memory the import can still have, since it reads the file whole.
uint64_t UnpackRoom(const QString& folder);
// Extracts the one member of an exchange archive into an empty folder; the member's path, empty when
// the archive is damaged, holds no member or several, or would unpack to more than room bytes (checked
// before anything is written).
QString UnpackSingle(const QString& archiveName, const QString& folder, uint64_t room);
QString UnpackSingle(const QString& archiveName, const QString& folder);
}  // namespace galv::exchange
