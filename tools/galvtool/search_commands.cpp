// galvtool search: the word search of the program on a repertory of a program folder.
#include <QDir>
#include <QFileInfo>
#include <cstdio>
#include <memory>

#include "ground/messages/messages.h"
#include "command.h"
#include "repfolder.h"
#include "storage/base/codepage.h"
#include "workspace/repertory/index_files.h"
#include "workspace/repertory/repdb_databases.h"
#include "workspace/repertory/searchdata.h"
#include "workspace/search/query.h"
#include "workspace/search/wordsearch.h"

using namespace galvtool;

namespace {

// Runs one word search against a repertory's index files and prints the rubrics found. The
// arguments are checked first; then the catalogue row leads to the main database, whose folder
// also holds the index. The engine is attached to the loaded index and given the synonyms before
// it gets the prepared query. Wrong arguments leave as UsageError before a file is read, and a
// search without hits still prints its count and returns 0.
int RunSearch(const Args& a) {
    if (a.size() < 3) throw UsageError{"expected DIR REPID QUERY"};
    const QString dir = QString::fromStdString(a[0]);
    int repId = 0;
    try {
        // std::stoi throws different types for text without a number and for a value beyond int,
        // so the catch-all turns both into one usage error.
        repId = std::stoi(a[1]);
    } catch (...) {
        throw UsageError{"REPID must be a number"};
    }
    const QString queryText = QString::fromUtf8(a[2].c_str());
    bool fold = true, synonyms = true;
    int caseMode = galv::kCaseAsTyped;
    for (size_t i = 3; i < a.size(); ++i) {
        if (a[i] == "--exact-diacritics") {
            fold = false;
        } else if (a[i] == "--no-synonyms") {
            synonyms = false;
        } else if (a[i] == "--case" && i + 1 < a.size()) {
            // The ++i steps over the mode so that the loop does not read it as an option. A
            // closing --case without a value never gets here and ends as an unknown option.
            const std::string m = a[++i];
            if (m == "0" || m == "as-typed") caseMode = galv::kCaseAsTyped;
            else if (m == "1" || m == "first-upper") caseMode = galv::kCaseFirstUpper;
            else if (m == "2" || m == "all-upper") caseMode = galv::kCaseAllUpper;
            else throw UsageError{"--case takes 0 (as typed), 1 (first-upper) or 2 (all-upper)"};
        } else {
            throw UsageError{"unknown option " + a[i]};
        }
    }

    // The index files lie beside the repertory's main database.
    const TCatalogueRow row = ReadCatalogueRow(dir, repId);
    const QString mainFile = galv::ResolveRepertoryPath(dir, QString::fromStdString(row.MainFile));
    const galv::TIndexFileNames names = galv::MakeIndexFileNames(QFileInfo(mainFile).absolutePath(), repId);
    std::unique_ptr<galv::TRepSearchData> index;
    int32_t maxSymId = 0;
    galv::LoadSearchIndex(index, names, maxSymId);

    galv::TWordSearchEngine engine;
    // The engine gets a bare pointer while index keeps ownership; index is declared first and
    // therefore outlives the engine.
    engine.Attach(index.get());
    engine.LoadSynonyms(dir);
    const std::string query = galv::PrepareQueryText(galv::QueryFromText(queryText), caseMode);
    const galv::TWordSearchResult result = engine.Search(query, fold, synonyms);
    for (const galv::TRubricHit& hit : result.Rubrics)
        std::printf("%d\t%s\n", hit.SymId, galv::cp1250::toUtf8(engine.HitText(hit)).c_str());
    std::printf("%s\n", galv::MsgFmt(galv::MsgId::SearchRubricCount, {QString::number(result.Count())}).toUtf8().constData());
    return 0;
}

}  // namespace

GALV_COMMAND("search", "DIR REPID QUERY [--exact-diacritics] [--no-synonyms] [--case MODE]",
             "word search in repertory REPID of program folder DIR (synonyms.cfg of DIR): one line per rubric in "
             "list order (SymId, tab, text), then the count; MODE 0 as typed, 1 first-upper, 2 all-upper",
             RunSearch);
