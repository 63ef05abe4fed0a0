// galvtool structure-dump and structure-edit: an opened structure as the editor's left tree shows it,
// and edits made through the editor's own rules, then saved.
#include <QFile>
#include <QString>
#include <QTextStream>
#include <iostream>

#include "galvtool/command.h"
#include "storage/db/sqlitedb.h"
#include "workspace/structures/catalogue.h"
#include "workspace/structures/structure_tree.h"

namespace {

using galvtool::UsageError;

// Prints a structure from editors.db3 as an indented-by-number list, or applies a script of edits
// to it and saves the result. Both commands open the database, load the structure into a tree and
// work on that tree. Nodes are found by id among the structure's own nodes, and assigned items
// among the children of such a node, which are loaded at first need. Each script line is carried
// out or refused by itself, and the tree is saved once after the last line.
QString qs(const std::string& arg) { return QString::fromLocal8Bit(arg.c_str()); }

void openEditors(galv::TDISQLite3Database& db, const QString& dir) {
    db.DatabaseName = (dir + QStringLiteral("/editors.db3")).toStdString();
    db.Open();
}

// Walks the tree depth first and writes a node before its children. Without the assigned flag a
// placeholder is passed over and nothing is loaded, so the list shows just what the tree already
// holds.
void dump(galv::TStructureTree& t, galv::TStrucNode* parent, int level, bool assigned) {
    for (auto& c : parent->Children) {
        galv::TStrucNode* n = c.get();
        if (n->Hidden) continue;
        if (n->IsPlaceholder()) {
            if (!assigned) continue;
            // After this load the loop's position in Children can no longer be trusted, hence the
            // fresh call for the same parent and the return. Nodes printed before the placeholder
            // would appear twice, so the placeholder has to come first among its siblings.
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

galv::TStrucNode* findNode(galv::TStructureTree& t, int id) {
    galv::TStrucNode* found = nullptr;
    t.ForEach([&](galv::TStrucNode* n) {
        // The order of visits decides between equal ids: the first match wins. An id that exists
        // only on a hidden node or an assigned item counts as not found.
        if (!found && !n->Hidden && !n->Data.Assigned && !n->IsPlaceholder() && n->Data.Id == id) found = n;
    });
    return found;
}

galv::TStrucNode* findAssigned(galv::TStructureTree& t, galv::TStrucNode* node, int itemId) {
    if (!node) return nullptr;
    // Checking the first child is enough to tell whether the items are still unloaded, since the
    // placeholder is expected at the front. A node without children is left as it is.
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
                 // std::stoi throws when DIMID does not start with a number, so such a call ends
                 // before a structure is opened.
                 auto t = galv::OpenDimension(editors, std::stoi(a[1]), dir);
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
                 // The script is opened before the database, so an unreadable script ends the
                 // command with editors.db3 still unopened by it.
                 if (!script.open(QIODevice::ReadOnly | QIODevice::Text))
                     throw std::runtime_error("cannot read the script " + a[2]);
                 galv::TDISQLite3Database editors;
                 openEditors(editors, dir);
                 auto t = galv::OpenDimension(editors, std::stoi(a[1]), dir);
                 QTextStream in(&script);
                 int lineNo = 0;
                 while (!in.atEnd()) {
                     const QString line = in.readLine();
                     ++lineNo;
                     if (line.trimmed().isEmpty()) continue;
                     const QString op = line.section(QLatin1Char(' '), 0, 0);
                     const QString arg1 = line.section(QLatin1Char(' '), 1, 1);
                     // For "move 7 9" arg1 is "7" and arg2 is "9". rest1 and arg2 both begin at
                     // the third field: rest1 serves commands that take free text, arg2 those that
                     // take a second id.
                     const QString rest1 = line.section(QLatin1Char(' '), 2);
                     const QString arg2 = line.section(QLatin1Char(' '), 2, 2);
                     const QString rest2 = line.section(QLatin1Char(' '), 3);
                     galv::TStrucNode* node = findNode(*t, arg1.toInt());
                     bool ok = false;
                     if (op == "add") {
                         galv::TEditResult r = arg1 == "0" ? galv::AddNode(*t, nullptr) : galv::AddChildNode(*t, node);
                         if (r.Ok) ok = galv::RenameNode(*t, r.Node, rest1).Ok;
                         if (ok) std::cout << "new " << r.Node->Data.Id << '\n';
                     } else if (op == "rename") {
                         // The test of node comes first, so an unknown id makes the line refused
                         // without calling the editor's rule on null.
                         ok = node && galv::RenameNode(*t, node, rest1).Ok;
                     } else if (op == "custom") {
                         ok = node && galv::EditCustomData(*t, node, rest1).Ok;
                     } else if (op == "delete") {
                         // Finding the node is the whole condition here: no result of DeleteNodes
                         // is looked at, so a delete is refused only for an id that is not found.
                         ok = node != nullptr;
                         if (ok) galv::DeleteNodes(*t, {node}, node);
                     } else if (op == "assign") {
                         galv::TStrucNode* item = nullptr;
                         if (t->Bridge)
                             t->Bridge->ForEach([&](galv::TStrucNode* n) {
                                 // toInt gives 0 for text that is not a number, so such an ITEMID
                                 // is looked up as id 0.
                                 if (!item && n->Data.Id == arg2.toInt()) item = n;
                             });
                         ok = node && item && galv::DropBridgeItems(*t, node, {item}).Ok;
                     } else if (op == "grade") {
                         galv::TStrucNode* item = findAssigned(*t, node, arg2.toInt());
                         ok = item && galv::EditCustomData(*t, item, rest2).Ok;
                     } else if (op == "unassign") {
                         galv::TStrucNode* item = findAssigned(*t, node, arg2.toInt());
                         ok = item && galv::UnassignItems(*t, item, {item}).Ok;
                     } else if (op == "move") {
                         galv::TStrucNode* target = findNode(*t, arg2.toInt());
                         ok = node && galv::MoveNodes(*t, target, node, {node}).Ok;
                     } else {
                         // Unlike a refused line, an unknown command stops the script, and the
                         // throw skips the save below.
                         throw UsageError{"unknown script command on line " + std::to_string(lineNo)};
                     }
                     if (!ok) std::cout << "refused " << lineNo << '\n';
                     else if (t->P.AutoSorted && (op == "rename" || op == "add")) galv::SortChildren(&t->Root, true);
                 }
                 // Returning 0 after this says that the script ran to its end, not that each edit
                 // was accepted; a caller has to look for 'refused' in the output.
                 galv::SaveTree(*t, editors);
                 return 0;
             });

}  // namespace
