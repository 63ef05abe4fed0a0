/*
 * Translates the editor's own icon names into members of the shared icon set and fetches the
 * picture from there. Several names may share one picture, so an icon cannot be turned back into
 * its name.
 */
#include "workspace/windows/structure_icons.h"

#include "toolkit/icons.h"

namespace galv {

QIcon StructureIcon(TStructureIcon which) {
    // A value that no case matches keeps this picture, the one plain nodes have. The switch has no
    // default, so a compiler can warn about a forgotten enumerator.
    TIcon icon = TIcon::Rubric;
    switch (which) {
        case TStructureIcon::Edit: icon = TIcon::Edit; break;
        case TStructureIcon::Add: icon = TIcon::New; break;
        case TStructureIcon::MoveUp: icon = TIcon::Back; break;
        case TStructureIcon::MoveDown: icon = TIcon::Forward; break;
        case TStructureIcon::Remove: icon = TIcon::Delete; break;
        case TStructureIcon::AddNode: icon = TIcon::TreeRubric; break;
        case TStructureIcon::AddChild: icon = TIcon::TreeFolder; break;
        case TStructureIcon::Rename: icon = TIcon::Rename; break;
        case TStructureIcon::EditData: icon = TIcon::Weight; break;
        case TStructureIcon::DeleteNode: icon = TIcon::Delete; break;
        case TStructureIcon::Save: icon = TIcon::Save; break;
        case TStructureIcon::Reload: icon = TIcon::Open; break;
        case TStructureIcon::CloseSheet: icon = TIcon::Cancel; break;
        case TStructureIcon::Node: icon = TIcon::Rubric; break;
        case TStructureIcon::ChangedNode: icon = TIcon::RubricCustom; break;
        case TStructureIcon::AssignedItem: icon = TIcon::Remedy; break;
    }
    return TIcons::Icon(icon);
}

}  // namespace galv
