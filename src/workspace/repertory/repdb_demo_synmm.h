#pragma once
// Rubrics the demo adds so that every filter of the synthetic materia medica shows something for
// Acon., Bell. and Bry.: rubrics all three share at each grade, one held by Bell. alone, and words
// with diacritics for the keyword filter.
#include <QString>

namespace galv {

class TDISQLite3Database;

// repDb: the Slovak repertory's database, before its indexes and tree are built; baseFile: base.db3.
void AddSynMMDemoRows(TDISQLite3Database& repDb, const QString& baseFile);

}  // namespace galv
