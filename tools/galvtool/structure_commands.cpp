// galvtool structures and structure-new: the structure catalogue of a program folder as the editor's
// grid shows it, and the new-structure dialog's validation and saving without the dialog;
// structure-dump and structure-edit: an opened structure as the editor's left tree shows it, and edits
// made through the editor's own rules, then saved.
#include <iostream>

#include <QFile>
#include <QString>
#include <QTextStream>

#include "galvtool/command.h"
#include "storage/db/sqlitedb.h"
#include "workspace/structures/catalogue.h"
#include "workspace/structures/structure_tree.h"

namespace {

using galvtool::UsageError;

// Lists, creates, prints and edits the structures recorded in a program folder's editors.db3. The
// commands share no state: each opens the database itself, and creation does so only once its
// input has passed validation. Printing and editing load one structure as a tree, where a node's
// assigned items may be represented by a placeholder until they are asked for. Edits change that
// tree in memory line by line, and a single save at the end writes it. Arguments are read in the
// local 8-bit encoding, while the output is UTF-8.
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
                     // The two options without a value must be handled before the check for a
                     // following argument, or a command line ending in --required or --manual
                     // would be rejected.
                     if (o == "--required") { s.CustomRequired = true; continue; }
                     if (o == "--manual") { s.ManualSorting = true; continue; }
                     if (i + 1 >= a.size()) throw UsageError{o + " needs a value"};
                     // The next argument is taken as the value whatever it looks like: "--name
                     // --manual" names the structure "--manual" and leaves manual sorting off.
                     const QString v = qs(a[++i]);
                     if (o == "--type") {
                         // A throw expression may stand as the last branch of a conditional
                         // without affecting its type, so an unknown word leaves here and s.Type
                         // is not assigned.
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
                 // Validation comes before editors.db3 is opened, so a refused structure ends with
                 // the message and exit code 1 without this command opening the database.
                 const galv::TNewStrucValidation v = galv::ValidateNewStructure(s, dir);
                 if (!v.Ok) {
                     std::cerr << v.Message.toStdString() << '\n';
                     return 1;
                 }
                 galv::TDISQLite3Database editors;
                 openEditors(editors, dir);
                 // Only EStructureError becomes a message with exit code 1 here; other exceptions,
                 // such as those from the database, pass on to the caller of the command.
                 try {
                     const galv::TNewStrucResult r = galv::SaveNewStructure(s, editors, dir);
                     // RepId is optional. Without one the tab is still printed and the second
                     // field stays empty, so a reader can always split the line into two fields.
                     std::cout << r.DimId << '\t' << (r.RepId ? std::to_string(*r.RepId) : std::string()) << '\n';
                 } catch (const galv::EStructureError& e) {
                     std::cerr << e.what() << '\n';
                     return 1;
                 }
                 return 0;
             });

// Prints the children of parent, not parent itself, each followed by its own subtree one level
// deeper. A hidden node is skipped together with everything below it. Called with the root and
// level 0, it gives top nodes level 0, their children level 1 and so on.
void dump(galv::TStructureTree& t, galv::TStrucNode* parent, int level, bool assigned) {
    for (auto& c : parent->Children) {
        galv::TStrucNode* n = c.get();
        if (n->Hidden) continue;
        if (n->IsPlaceholder()) {
            if (!assigned) continue;
            // Loading works on the Children list that this loop is walking, so the loop must not
            // continue afterwards. The list is printed afresh by a new call at the same level, and
            // this call returns. That relies on the placeholder being gone after the load;
            // otherwise the calls would not end.
            galv::LoadAssignedChildren(t, parent);
            dump(t, parent, level, assigned);
            return;
        }
        std::cout << level << '\t' << (n->Data.Assigned ? 'A' : 'N') << '\t' << n->Data.Id << '\t'
                  << n->Data.BridgeRef << '\t' << n->Data.Text.toStdString() << '\t'
                  << n->Data.CustomData.toStdString() << '\n';
        dump(t, n, level + 1, assigned);
    }
}

// Finds the first visible node of the structure itself with this id, or null. Assigned items are
// left out because their ids are item ids and could equal a node's id. ForEach has no early stop
// here, so the test on found keeps the first match from being overwritten by a later one.
galv::TStrucNode* findNode(galv::TStructureTree& t, int id) {
    galv::TStrucNode* found = nullptr;
    t.ForEach([&](galv::TStrucNode* n) {
        if (!found && !n->Hidden && !n->Data.Assigned && !n->IsPlaceholder() && n->Data.Id == id) found = n;
    });
    return found;
}

// Looks among the direct children of node for an assigned item, loading them first when only the
// placeholder is there. A null node gives null, so callers can pass on a failed findNode without
// checking it.
galv::TStrucNode* findAssigned(galv::TStructureTree& t, galv::TStrucNode* node, int itemId) {
    if (!node) return nullptr;
    if (!node->Children.empty() && node->Children.front()->IsPlaceholder()) galv::LoadAssignedChildren(t, node);
    for (auto& c : node->Children)
        if (!c->Hidden && c->Data.Assigned && c->Data.Id == itemId) return c.get();
    return nullptr;
}

GALV_COMMAND("structure-dump", "DIR DIMID [--assigned]",
             "print the left tree of structure DIMID of program folder DIR depth first in display order: LEVEL, "
             "N or A (assigned item), ID, BRIDGEREF, TEXT, CUSTOM, tab-separated (--assigned: load every node's "
             "assigned items)",
             [](const galvtool::Args& a) -> int {
                 if (a.size() < 2 || a.size() > 3 || (a.size() == 3 && a[2] != "--assigned"))
                     throw UsageError{"expected DIR DIMID [--assigned]"};
                 const QString dir = qs(a[0]);
                 galv::TDISQLite3Database editors;
                 openEditors(editors, dir);
                 auto t = galv::OpenDimension(editors, std::stoi(a[1]), dir);
                 // The argument check above lets a third argument through only if it is
                 // --assigned, so the count alone decides whether assigned items are loaded.
                 dump(*t, &t->Root, 0, a.size() == 3);
                 return 0;
             });

GALV_COMMAND("structure-edit", "DIR DIMID SCRIPT",
             "edit structure DIMID of program folder DIR by the lines of SCRIPT (add PARENTID|0 TEXT, rename ID "
             "TEXT, custom ID VALUE, delete ID, assign ID ITEMID, grade ID ITEMID VALUE, unassign ID ITEMID, move ID "
             "TARGETID) through the editor's rules, then save; prints 'new ID' per added node and 'refused N' per "
             "refused line",
             [](const galvtool::Args& a) -> int {
                 if (a.size() != 3) throw UsageError{"expected DIR DIMID SCRIPT"};
                 const QString dir = qs(a[0]);
                 QFile script(qs(a[2]));
                 if (!script.open(QIODevice::ReadOnly | QIODevice::Text))
                     throw std::runtime_error("cannot read the script " + a[2]);
                 galv::TDISQLite3Database editors;
                 openEditors(editors, dir);
                 auto t = galv::OpenDimension(editors, std::stoi(a[1]), dir);
                 QTextStream in(&script);
                 int lineNo = 0;
                 while (!in.atEnd()) {
                     const QString line = in.readLine();
                     // Counted before blank lines are skipped, so the numbers in 'refused N' and
                     // in the error for an unknown command match the lines of the script file.
                     ++lineNo;
                     if (line.trimmed().isEmpty()) continue;
                     // Fields are split at every single space, and the rest fields keep their
                     // inner spaces. "grade 12 345 3" gives op "grade", arg1 "12", arg2 "345" and
                     // rest2 "3"; "rename 12 Cold air" gives rest1 "Cold air". Two spaces in a row
                     // would produce an empty field.
                     const QString op = line.section(QLatin1Char(' '), 0, 0);
                     const QString arg1 = line.section(QLatin1Char(' '), 1, 1);
                     const QString rest1 = line.section(QLatin1Char(' '), 2);
                     const QString arg2 = line.section(QLatin1Char(' '), 2, 2);
                     const QString rest2 = line.section(QLatin1Char(' '), 3);
                     // Looked up anew for each line, since an earlier line may have deleted or
                     // moved the node. The result is null for an unknown id, and most branches
                     // below test that before they use it.
                     galv::TStrucNode* node = findNode(*t, arg1.toInt());
                     bool ok = false;
                     if (op == "add") {
                         // The parent "0" is compared as text and means a new node at top level;
                         // other values add a child to the node found above. The text is then set
                         // through RenameNode, so it passes the same rules as a rename.
                         galv::TEditResult r = arg1 == "0" ? galv::AddNode(*t, nullptr) : galv::AddChildNode(*t, node);
                         if (r.Ok) ok = galv::RenameNode(*t, r.Node, rest1).Ok;
                         if (ok) std::cout << "new " << r.Node->Data.Id << '\n';
                     } else if (op == "rename") {
                         ok = node && galv::RenameNode(*t, node, rest1).Ok;
                     } else if (op == "custom") {
                         ok = node && galv::EditCustomData(*t, node, rest1).Ok;
                     } else if (op == "delete") {
                         ok = node != nullptr;
                         if (ok) galv::DeleteNodes(*t, {node}, node);
                     } else if (op == "assign") {
                         galv::TStrucNode* item = nullptr;
                         // A structure may have no bridge tree; item then stays null and the line
                         // is refused. The item is searched in the bridge tree, not in the
                         // structure's own, because ITEMID belongs to the former.
                         if (t->Bridge)
                             t->Bridge->ForEach([&](galv::TStrucNode* n) {
                                 if (!item && n->Data.Id == arg2.toInt()) item = n;
                             });
                         ok = node && item && galv::DropBridgeItems(*t, node, {item}).Ok;
                     } else if (op == "grade") {
                         galv::TStrucNode* item = findAssigned(*t, node, arg2.toInt());
                         // An assigned item keeps its grade in its custom data, so a grade is
                         // changed by the same call as a node's custom value.
                         ok = item && galv::EditCustomData(*t, item, rest2).Ok;
                     } else if (op == "unassign") {
                         galv::TStrucNode* item = findAssigned(*t, node, arg2.toInt());
                         ok = item && galv::UnassignItems(*t, item, {item}).Ok;
                     } else if (op == "move") {
                         galv::TStrucNode* target = findNode(*t, arg2.toInt());
                         ok = node && galv::MoveNodes(*t, target, node, {node}).Ok;
                     } else {
                         throw UsageError{"unknown script command on line " + std::to_string(lineNo)};
                     }
                     // Only a successful rename or add changes a text that the order can depend
                     // on, so only these sort again, starting from the root. A refused line is
                     // reported and the script goes on.
                     if (!ok) std::cout << "refused " << lineNo << '\n';
                     else if (t->P.AutoSorted && (op == "rename" || op == "add")) galv::SortChildren(&t->Root, true);
                 }
                 // Reached only when the whole script has been read. An unknown command throws
                 // before this point, so the edits of the lines above it are not saved; refused
                 // lines do not prevent the save, nor do they change the exit code.
                 galv::SaveTree(*t, editors);
                 return 0;
             });

}  // namespace
