// galvtool structures and structure-new: the structure catalogue of a program folder as the editor's
// grid shows it, and the new-structure dialog's validation and saving without the dialog.
#include <iostream>

#include <QString>

#include "galvtool/command.h"
#include "storage/db/sqlitedb.h"
#include "workspace/structures/catalogue.h"

namespace {

using galvtool::UsageError;

QString qs(const std::string& arg) { return QString::fromLocal8Bit(arg.c_str()); }

void openEditors(galv::TDISQLite3Database& db, const QString& dir) {
    db.DatabaseName = (dir + QStringLiteral("/editors.db3")).toStdString();
    db.Open();
}

GALV_COMMAND("structures", "DIR",
             "print the structure catalogue of program folder DIR: DIMID and the editor grid's eight columns, "
             "tab-separated, one line per structure in catalogue order",
             [](const galvtool::Args& a) -> int {
                 if (a.size() != 1) throw UsageError{"expected DIR"};
                 galv::TDISQLite3Database db;
                 openEditors(db, qs(a[0]));
                 for (const galv::TDimensionRow& r : galv::LoadDimensions(db)) {
                     std::cout << r.DimId;
                     for (const QString& c : r.Cells) std::cout << '\t' << c.toStdString();
                     std::cout << '\n';
                 }
                 return 0;
             });

GALV_COMMAND("structure-new",
             "DIR --type repertory|general|list --op new|attach --name N --db PATH [--password P] [--note T] "
             "[--table T] [--pk C] [--parent C] [--sort C] [--text C] [--custom C [--required]] [--bridge T] "
             "[--bridge-dim DIMID] [--manual]",
             "validate and save a new structure as the new-structure dialog does; prints DIMID<TAB>REPID, or the "
             "message on stderr and exits with 1",
             [](const galvtool::Args& a) -> int {
                 if (a.empty()) throw UsageError{"expected DIR"};
                 const QString dir = qs(a[0]);
                 galv::TNewStructure s;
                 for (size_t i = 1; i < a.size(); ++i) {
                     const std::string& o = a[i];
                     if (o == "--required") { s.CustomRequired = true; continue; }
                     if (o == "--manual") { s.ManualSorting = true; continue; }
                     if (i + 1 >= a.size()) throw UsageError{o + " needs a value"};
                     const QString v = qs(a[++i]);
                     if (o == "--type") {
                         s.Type = v == "repertory" ? galv::TStrucType::Repertory
                                  : v == "general" ? galv::TStrucType::General
                                  : v == "list"    ? galv::TStrucType::List
                                                   : throw UsageError{"unknown type"};
                     } else if (o == "--op") {
                         s.Operation = v == "new"      ? galv::TStrucOper::New
                                       : v == "attach" ? galv::TStrucOper::Attach
                                                       : throw UsageError{"unknown operation"};
                     } else if (o == "--name") s.Name = v;
                     else if (o == "--db") s.Database = v;
                     else if (o == "--password") s.Password = v;
                     else if (o == "--note") s.Note = v;
                     else if (o == "--table") s.Table = v;
                     else if (o == "--pk") s.PrimaryKey = v;
                     else if (o == "--parent") s.Parent = v;
                     else if (o == "--sort") s.Sort = v;
                     else if (o == "--text") s.Text = v;
                     else if (o == "--custom") s.Custom = v;
                     else if (o == "--bridge") s.Bridge = v;
                     else if (o == "--bridge-dim") s.BridgeDimId = v.toInt();
                     else throw UsageError{"unknown option " + o};
                 }
                 const galv::TNewStrucValidation v = galv::ValidateNewStructure(s, dir);
                 if (!v.Ok) {
                     std::cerr << v.Message.toStdString() << '\n';
                     return 1;
                 }
                 galv::TDISQLite3Database editors;
                 openEditors(editors, dir);
                 try {
                     const galv::TNewStrucResult r = galv::SaveNewStructure(s, editors, dir);
                     std::cout << r.DimId << '\t' << (r.RepId ? std::to_string(*r.RepId) : std::string()) << '\n';
                 } catch (const galv::EStructureError& e) {
                     std::cerr << e.what() << '\n';
                     return 1;
                 }
                 return 0;
             });

}  // namespace
