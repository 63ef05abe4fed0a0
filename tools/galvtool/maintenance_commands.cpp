// galvtool tree-table: the tree table of a built-in repertory as stored, row by row.
#include <iostream>

#include <QString>

#include "galvtool/command.h"
#include "galvtool/repfolder.h"
#include "storage/db/sqlitedb.h"
#include "workspace/repertory/repdb_databases.h"
#include "workspace/repertory/repertory_open.h"
#include "workspace/types/repinfo.h"

namespace {

GALV_COMMAND("tree-table", "DIR REPID",
             "print the tree table KLEV of built-in repertory REPID of program folder DIR, one row per line by "
             "LevId: LEVID, PARENTID (empty for a top node), SYMPART, SYMID, tab-separated",
             [](const galvtool::Args& a) -> int {
                 if (a.size() != 2) throw galvtool::UsageError{"expected DIR REPID"};
                 const QString dir = QString::fromLocal8Bit(a[0].c_str());
                 const int repId = std::stoi(a[1]);
                 const galvtool::TCatalogueRow row = galvtool::ReadCatalogueRow(dir, repId);
                 galv::TDISQLite3Database db;
                 galv::OpenEncryptedDatabase(db, galv::ResolveRepertoryPath(dir, QString::fromStdString(row.TreeFile)),
                                             galv::GetRepertoryPassword(repId));
                 galv::TDISqlite3UniDirQuery q(&db);
                 q.Open("SELECT LevId, ParentId, SymPart, SymId FROM KLEV ORDER BY LevId");
                 while (!q.Eof()) {
                     std::cout << q.AsInt64(0) << '\t' << (q.IsNull(1) ? std::string() : std::to_string(q.AsInt64(1)))
                               << '\t' << q.AsUtf8(2) << '\t' << q.AsInt64(3) << '\n';
                     q.Next();
                 }
                 return 0;
             });

}  // namespace
