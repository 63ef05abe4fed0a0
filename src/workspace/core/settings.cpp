/*
 * Moves the options and the recently used files between an ini file and the workspace.
 * LoadSettings builds a fresh options object and refills ws.FMRUList from it; after that AddToMRU
 * changes only the list, and StoreSettings copies the list back into the options before saving
 * them.
 */
#include "workspace/core/settings.h"

#include <QFileInfo>

#include "storage/base/inifile.h"
#include "workspace/core/workspace.h"

namespace galv {

void LoadSettings(TWorkspace& ws, const TIniFile& ini) {
    ws.FMRUList.clear();
    ws.FOptions = std::make_unique<TOptionsItem>();
    TOptionsItem& o = *ws.FOptions;
    if (ini.SectionExists(QStringLiteral("Options"))) LoadOptionsFromIni(o, ini);
    // Runs from the last entry to the first because AddToMRU prepends: MRU[0] is added last and so
    // ends on top. Entries whose file is gone are dropped.
    for (int i = 4; i >= 0; --i)
        if (!o.MRU[i].isEmpty()) AddToMRU(ws, o.MRU[i]);
    if (o.GradeWeight[4] == 0) o.GradeWeight[4] = o.GradeWeight[3];
    o.MaxGrade = -1;
}

QStringList SettingsSearchHistory(const TWorkspace& ws) {
    QStringList items;
    if (!ws.FOptions) return items;
    for (const QString& s : ws.FOptions->SearchHistory)
        if (!s.isEmpty()) items << s;
    return items;
}

void StoreSettings(TWorkspace& ws, const QStringList& keywordItems, int searchType, TIniFile& ini) {
    if (!ws.FOptions) ws.FOptions = std::make_unique<TOptionsItem>();
    TOptionsItem& o = *ws.FOptions;
    o.SearchType = searchType;
    // Entries beyond the lists keep their previous values, as they always did.
    for (int i = 0; i < 5 && i < ws.FMRUList.size(); ++i) o.MRU[i] = ws.FMRUList[i];
    for (int i = 0; i < 10 && i < keywordItems.size(); ++i) o.SearchHistory[i] = keywordItems[i];
    SaveOptionsToIni(o, ini);
}

bool AddToMRU(TWorkspace& ws, const QString& fileName) {
    if (!QFileInfo::exists(fileName)) return false;
    for (qsizetype i = 0; i < ws.FMRUList.size(); ++i) {
        if (ws.FMRUList[i].compare(fileName, Qt::CaseInsensitive) == 0) {
            ws.FMRUList.removeAt(i);
            break;
        }
    }
    while (ws.FMRUList.size() > 4) ws.FMRUList.removeLast();
    // At most four names are left at this point, so the list never grows past five.
    ws.FMRUList.prepend(fileName);
    return true;
}

}  // namespace galv
