#pragma once
// Rebuild of a repertory's tree table KLEV from its rubric texts.
#include <QString>
#include <string>

#include "workspace/repertory/index_words.h"

namespace galv {

class TDISQLite3Database;
class TDISqlite3UniDirQuery;

// Builds the tree database anew in a temporary file beside treeFileName (encrypted under password),
// renames it over treeFileName when complete and leaves treeDb open on it. readQuery reads the
// rubrics (source's table, phrase filter, ordered by text). A rubric text with an underscore other
// than in "CHRK_SYMPTOME" raises "Unexpected error ocurred." and keeps the old tree database.
void BuildSymptomTree(TDISQLite3Database& treeDb, const QString& treeFileName, const std::string& password,
                      TDISqlite3UniDirQuery& readQuery, const TRubricSource& source);

}  // namespace galv
