#pragma once
// Each pack's share of the browser's used-source list, kept in that pack's settings file, and the
// pack's label file. Source ids repeat across packs, so every lookup compares the pack index too.
#include <QString>

#include <string>
#include <vector>

#include "materia_medica/browser/mmbrowsersettings.h"
#include "materia_medica/engine/mmdatabase.h"
#include "materia_medica/engine/mmoptions.h"
#include "storage/base/inifile.h"

namespace galv::mm {

// The settings file of a pack: galv.cfg in its folder; a descriptor pack has no folder and keeps its
// own file beside the descriptor (the .mmd path with ".cfg"), so no two packs share one file.
QString PackSettingsFile(const TDatabase& db);

// Writes the pack's entries of the list ("Search options") and its labels ("Source labels") into ini;
// rewrites labelFile (when it exists) with every ';' of a label turned into ',' (the labels change too).
// Returns false when the label file could not be written.
bool SaveSourceSettings(const std::vector<TUsedSourceRec>& list, int packIndex, std::vector<TSourcesInfo>& sources,
                        TIniFile& ini, const QString& labelFile);

// Rebuilds the pack's entries of list from ini: the other packs' entries keep their order and this
// pack's entries, in their stored order, follow them. Sources still without a label take it from "Source labels" (when the pack has
// no label file), else their author.
void LoadSourceSettings(std::vector<TUsedSourceRec>& list, int packIndex, std::vector<TSourcesInfo>& sources,
                        const TIniFile& ini, bool hasLabelFile);

// The engine's reading of a label file (ReadSourceLabels); false also when the file cannot be read.
bool ReadLabelFile(const QString& labelFile, std::vector<TSourcesInfo>& sources);

bool IsSourceUsed(const std::vector<TUsedSourceRec>& list, int sourceId, int packIndex);
int GetSourceColor(const std::vector<TUsedSourceRec>& list, int sourceId, int packIndex);  // 0 when none
void UseAllSources(std::vector<TUsedSourceRec>& list);

// The same on an opened pack, with its own settings file and label file.
bool SaveSettings(TDatabase& db);
void LoadSettings(TDatabase& db);

// The end of the run: the browser's sections into settingsFile, then each pack's own settings. Every file
// is read afresh (other writers' keys stay) and replaced whole; a file that cannot be written does not
// stop the others. Returns the files that failed (the caller reports them once). Never throws.
QStringList SaveBrowserAtExit(const TMMBrowserSettings& settings, const QString& settingsFile,
                              const std::vector<TDatabase*>& packs);

}  // namespace galv::mm
