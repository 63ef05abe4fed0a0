#pragma once
// The icons of the structure editors, in one place so that they can follow the program's icon set.
#include <QIcon>

namespace galv {

enum class TStructureIcon {
    Edit, Add, MoveUp, MoveDown, Remove,            // catalogue toolbar
    AddNode, AddChild, Rename, EditData, DeleteNode, Save, Reload, CloseSheet,  // tree toolbar
    Node, ChangedNode, AssignedItem,                // tree images
};

QIcon StructureIcon(TStructureIcon which);

}  // namespace galv
