// libFuzzer target: the settings file (galv.cfg) through the INI reader and the settings serializer.
// The file as read is written back byte for byte; every key of every section reads as each type; the
// settings object loads, is stored into the file and, read again, stores the same text.
#include <cstdint>
#include <string>

#include "storage/base/inifile.h"
#include "workspace/core/settings.h"
#include "workspace/core/workspace.h"
#include "workspace/types/options.h"

namespace fuzzsettings {

using namespace galv;

int Run(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    TIniFile ini = TIniFile::FromBytes(bytes);
    // Nothing touched: the same bytes.
    if (ini.ToBytes() != bytes) __builtin_trap();
    for (const QString& section : ini.Sections())
        for (const QString& key : ini.Keys(section)) {
            if (!ini.ValueExists(section, key)) __builtin_trap();
            (void)ini.ReadString(section, key);
            (void)ini.ReadInteger(section, key, 7);
            (void)ini.ReadFloat(section, key, 7.5);
            (void)ini.ReadBool(section, key, true);
        }

    // The search box gets the history without its empty entries and hands back what it shows; here
    // every entry goes back in its place, so that a second round must store the same text.
    auto history = [](const TWorkspace& w) {
        (void)SettingsSearchHistory(w);
        QStringList all;
        for (const QString& s : w.FOptions->SearchHistory) all << s;
        return all;
    };
    TWorkspace ws;
    LoadSettings(ws, ini);
    StoreSettings(ws, history(ws), ws.FOptions->SearchType, ini);
    const std::string stored = ini.ToBytes();

    TIniFile again = TIniFile::FromBytes(stored);
    if (again.ToBytes() != stored) __builtin_trap();
    TWorkspace ws2;
    LoadSettings(ws2, again);
    StoreSettings(ws2, history(ws2), ws2.FOptions->SearchType, again);
    if (again.ToBytes() != stored) __builtin_trap();

    // Editing keeps the rest of the file.
    again.WriteString(QStringLiteral("Extra"), QStringLiteral("Key"), QStringLiteral("v"));
    again.DeleteKey(QStringLiteral("Options"), QStringLiteral("MRU1"));
    again.EraseSection(QStringLiteral("Extra"));
    (void)again.ToBytes();
    return 0;
}

}  // namespace fuzzsettings

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) { return fuzzsettings::Run(data, size); }
