#pragma once
// The workspace: the state the main window owns and many parts of the program read and change
// (the F... members). Windows hold a reference to it; the logic is tested without a window.
#include <QString>
#include <QStringList>
#include <memory>
#include <string>
#include <vector>

#include "storage/db/sqlitedb.h"
#include "workspace/repertory/catstats.h"
#include "workspace/types/options.h"
#include "workspace/types/repinfo.h"

namespace galv {

class TRepSearchData;

class TWorkspace {
public:
    TWorkspace();
    ~TWorkspace();

    QString AppFolder;  // the program folder, without a trailing separator
    QString FilePath(const QString& name) const { return AppFolder + QLatin1Char('/') + name; }

    std::unique_ptr<TOptionsItem> FOptions;
    QStringList FMRUList;  // at most five case files, newest first
    QString FCaseFileName;
    bool FCaseModified = false;

    // The workspace databases. Each query is bound to the handle declared before it, so the
    // queries are finalised before their databases close.
    TDISQLite3Database BaseDatabase;  // base.db3, named at start, opened by its first query
    TDISqlite3UniDirQuery BaseQuery{&BaseDatabase};
    TDISQLite3Database RepertoriesDatabase;  // repertories.db3 with editors.db3 as GalvEditors
    TDISqlite3UniDirQuery RepertoriesQuery{&RepertoriesDatabase};
    TDISQLite3Database EditorsDatabase;  // editors.db3
    TDISqlite3UniDirQuery EditorsQuery{&EditorsDatabase};
    std::unique_ptr<TDISQLite3Database> FDictDatabase;  // dict.db3; null when the file is absent
    std::unique_ptr<TDISqlite3UniDirQuery> FDictQuery;
    TDISQLite3Database MainRepDatabase;  // the open repertory's main database, base.db3 as GalvBaseData
    TDISqlite3UniDirQuery ReadQuery{&MainRepDatabase};
    TDISQLite3Database TreeDatabase;  // the open repertory's tree database
    TDISqlite3UniDirQuery TreeQuery{&TreeDatabase};

    // The open repertory.
    TGeneralInfo FGeneralInfo;
    TRepSettings FRepSettings;
    std::unique_ptr<TRepGeneralInfoData> FRepInfo;  // null when no repertory is described
    std::unique_ptr<TRepSearchData> FSearchData;    // word index of the open repertory
    TCategoryList FCategories;                      // category statistics, index CatId - 1
    int FRemCatRowLength = 0;                       // N of ht_remcats: remedies per category row

    // The remedy catalogue, indexed by remedy number (entry 0 and gaps are empty).
    int FMaxRemId = 0;
    QStringList FRemedyAbbrevs;
    QStringList FRemedyNames;
    std::vector<int> FRemedyEnabled;
    std::vector<int> FAbbrevRank;  // position in abbreviation order
    std::vector<int> FNameRank;    // position in name order
    std::string FPolychrestFlags;  // character n-1 is '1' when remedy n is a polychrest
    // The remedies in name order, as the remedy list and the synthetic materia medica window show them.
    struct TRemedyNodeData {
        int RemId = 0;
        bool Polychrest = false;
    };
    std::vector<TRemedyNodeData> FRemedyNodes;
    bool IsPolychrest(int remId) const {
        return remId >= 1 && static_cast<size_t>(remId) <= FPolychrestFlags.size() && FPolychrestFlags[remId - 1] == '1';
    }
};

}  // namespace galv
