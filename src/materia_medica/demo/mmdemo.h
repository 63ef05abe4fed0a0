#pragma once
// The demo's materia medica: a compressed main pack for the demo remedies (beside the program) and,
// not registered, a folder pack and a descriptor pack under MMPacks/, each in a folder of its own.
#include <QString>
#include <QStringList>

namespace galv::mm {

// Bumped whenever the demo folder's content changes, so that ./run remakes an older folder.
constexpr int kDemoVersion = 6;
// The stamp file in the program folder that holds the version the folder was made with.
inline const char* const kDemoVersionFile = "demo.version";

// Relative names of the files AddDemoPacks and AddDemoBrowserSettings write (the stamp included).
QStringList DemoPackFileNames();

// The pack source of the main pack (UTF-8), for tests.
std::string DemoMainPackSource();

// Writes the demo packs and the version stamp into a program folder. Throws std::runtime_error.
void AddDemoPacks(const QString& folder);

// Registers the demo's folder pack in the program folder's galv.cfg (as "\MMPacks\...\", under the
// program folder); the descriptor pack stays unregistered, for the registration dialog. Other keys stay.
void RegisterDemoPacks(const QString& folder);
// The registration and a browser as a user left it: one main-pack source switched off, two coloured,
// a few queries in the search history. The folder pack is also named in an installer's hand-over file,
// so a kept older galv.cfg gets it at the browser's first showing (a registered pack adds no copy).
void AddDemoBrowserSettings(const QString& folder);

}  // namespace galv::mm
