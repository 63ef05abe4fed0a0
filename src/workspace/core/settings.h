#pragma once
// Reading and writing the settings object and the list of recently used cases (galv.cfg).
#include <QString>
#include <QStringList>

namespace galv {

class TIniFile;
class TWorkspace;

// Creates ws.FOptions with its defaults, reads the "Options" section when the file has one and
// applies the fix-ups of a start: Grade4Weight 0 takes Grade3Weight, MaxGrade becomes -1, and the
// recently used cases that still exist fill ws.FMRUList (MRU1 on top).
void LoadSettings(TWorkspace& ws, const TIniFile& ini);
// The items of the search box, SearchHistory1 first, empty ones skipped.
QStringList SettingsSearchHistory(const TWorkspace& ws);
// Takes the search box items (at most ten used), the capital-letter search mode and the recently
// used cases into ws.FOptions and stores the "Options" section into ini (other sections untouched).
void StoreSettings(TWorkspace& ws, const QStringList& keywordItems, int searchType, TIniFile& ini);
// Puts an existing file on top of the list (at most five; a name already there moves up).
// Names compare without regard to case. Returns false when the file does not exist.
bool AddToMRU(TWorkspace& ws, const QString& fileName);

}  // namespace galv
