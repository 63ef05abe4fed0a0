// galvtool tree-table: the tree table of a built-in repertory as stored, row by row; translate and
// split-phrases: the translation tools of the maintenance menu without their questions.
#include <iostream>

#include <QString>

#include "galvtool/command.h"
#include "galvtool/repfolder.h"
#include "storage/db/sqlitedb.h"
#include "workspace/repertory/repdb_databases.h"
#include "workspace/repertory/repertory_open.h"
#include "workspace/maintenance/translation.h"
#include "workspace/types/repinfo.h"

namespace {

// The main (or tree) database of a built-in repertory of the program folder, under its password.
void openRepertoryDatabase(galv::TDISQLite3Database& db, const QString& dir, int repId, bool tree = false) {
    const galvtool::TCatalogueRow row = galvtool::ReadCatalogueRow(dir, repId);
    // A reference into row, so row has to live until the path is resolved. The two files differ
    // only in name here: the password depends on repId alone.
    const std::string& file = tree ? row.TreeFile : row.MainFile;
    galv::OpenEncryptedDatabase(db, galv::ResolveRepertoryPath(dir, QString::fromStdString(file)),
                                galv::GetRepertoryPassword(repId));
}

// toStdString gives UTF-8 whatever the locale, while the DIR argument is read in the local 8-bit
// encoding; a path with accents can therefore come out in other bytes than it was typed in.
void printPath(const QString& path) { std::cout << path.toStdString() << '\n'; }

GALV_COMMAND("tree-table", "DIR REPID",
             "print the tree table KLEV of built-in repertory REPID of program folder DIR, one row per line by "
             "LevId: LEVID, PARENTID (empty for a top node), SYMPART, SYMID, tab-separated",
             [](const galvtool::Args& a) -> int {
                 if (a.size() != 2) throw galvtool::UsageError{"expected DIR REPID"};
                 const QString dir = QString::fromLocal8Bit(a[0].c_str());
                 galv::TDISQLite3Database db;
                 // Only this command passes true and so opens the tree file; the other two work on
                 // the main file. std::stoi throws on a REPID that does not begin with a number,
                 // which main reports with status 1 and without the usage line.
                 openRepertoryDatabase(db, dir, std::stoi(a[1]), true);
                 // Declared after db, so it is destroyed before the database it reads from. The
                 // numbers in the calls below are column positions in the SELECT, so a change to
                 // its column list must be carried over to them.
                 galv::TDISqlite3UniDirQuery q(&db);
                 q.Open("SELECT LevId, ParentId, SymPart, SymId FROM KLEV ORDER BY LevId");
                 while (!q.Eof()) {
                     // A NULL parent prints as an empty field and a stored 0 as "0", so top nodes
                     // stay distinguishable. The tab is written in both cases: a top node 7 starts
                     // with "7", two tabs and then SYMPART.
                     std::cout << q.AsInt64(0) << '\t' << (q.IsNull(1) ? std::string() : std::to_string(q.AsInt64(1)))
                               << '\t' << q.AsUtf8(2) << '\t' << q.AsInt64(3) << '\n';
                     // Eof changes only by this step; without it the first row would be printed
                     // for ever. An empty table skips the loop and still ends with 0.
                     q.Next();
                 }
                 return 0;
             });

GALV_COMMAND("translate", "DIR REPID",
             "write the Czech translation script Translation/symptomscz.sql and Temp/missing.txt of repertory REPID "
             "of program folder DIR from its word table Preklad; prints the paths written",
             [](const galvtool::Args& a) -> int {
                 if (a.size() != 2) throw galvtool::UsageError{"expected DIR REPID"};
                 const QString dir = QString::fromLocal8Bit(a[0].c_str());
                 galv::TDISQLite3Database db;
                 openRepertoryDatabase(db, dir, std::stoi(a[1]));
                 const galv::TTranslationFiles f = galv::TranslateSymptoms(db, dir);
                 // The script's path comes first and the missing words' path second, one per line,
                 // so a calling script can tell them apart by position.
                 printPath(f.Script);
                 printPath(f.Missing);
                 return 0;
             });

GALV_COMMAND("split-phrases", "DIR REPID",
             "write the English-Slovak phrase statistics of repertory REPID of program folder DIR to "
             "Temp8/abs_frags.txt, Temp8/multi_frags.txt and Temp8/diff_frags.txt; prints the paths written",
             [](const galvtool::Args& a) -> int {
                 if (a.size() != 2) throw galvtool::UsageError{"expected DIR REPID"};
                 const QString dir = QString::fromLocal8Bit(a[0].c_str());
                 galv::TDISQLite3Database db;
                 openRepertoryDatabase(db, dir, std::stoi(a[1]));
                 const galv::TPhraseFiles f = galv::SplitTranslationPhrases(db, dir);
                 // The paths are printed in the order in which the help text names the files:
                 // abs_frags, multi_frags, diff_frags.
                 printPath(f.Single);
                 printPath(f.Multi);
                 printPath(f.Diff);
                 return 0;
             });

}  // namespace
