/*
 * Derives the names of a repertory's index files from its main database's folder and its id.
 */
#include "workspace/types/repinfo.h"

#include <QFileInfo>

namespace galv {

// For main database /data/rep.db and RepId 1003, kind "wrd" gives /data/ht_wrd_1003.idx.
QString TRepGeneralInfoData::IndexFileName(const char* kind) const {
    QString folder = QFileInfo(MainDatabaseFileName).path();
    // The path of a root folder already ends in a slash.
    if (!folder.endsWith(QLatin1Char('/'))) folder += QLatin1Char('/');
    return folder + QStringLiteral("ht_") + QLatin1String(kind) + QLatin1Char('_') + QString::number(RepId) +
           QStringLiteral(".idx");
}

// MainDatabaseFileName and RepId must be set first.
void TRepGeneralInfoData::SetIndexFileNames() {
    WordListFileName = IndexFileName("wrd");
    PlainWordListFileName = IndexFileName("wrdp");
    WordIndexFileName = IndexFileName("wrdi");
    SymptomsListFileName = IndexFileName("symp");
    SymptomsIndexFileName = IndexFileName("sympi");
    RemedyCountIndexFileName = IndexFileName("rcnt");
    NotesIndexFileName = IndexFileName("notes");
    RemCatStatsFileName = IndexFileName("remcats");
    SynMMFileName = IndexFileName("synmm");
}

}  // namespace galv
