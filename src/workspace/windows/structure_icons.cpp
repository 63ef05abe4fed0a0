#include "workspace/windows/structure_icons.h"

#include <QApplication>
#include <QStyle>

namespace galv {

QIcon StructureIcon(TStructureIcon which) {
    QStyle* style = QApplication::style();
    if (!style) return {};
    QStyle::StandardPixmap p = QStyle::SP_FileIcon;
    switch (which) {
        case TStructureIcon::Edit: p = QStyle::SP_DialogOpenButton; break;
        case TStructureIcon::Add: p = QStyle::SP_FileDialogNewFolder; break;
        case TStructureIcon::MoveUp: p = QStyle::SP_ArrowUp; break;
        case TStructureIcon::MoveDown: p = QStyle::SP_ArrowDown; break;
        case TStructureIcon::Remove: p = QStyle::SP_TrashIcon; break;
        case TStructureIcon::AddNode: p = QStyle::SP_FileDialogNewFolder; break;
        case TStructureIcon::AddChild: p = QStyle::SP_ArrowRight; break;
        case TStructureIcon::Rename: p = QStyle::SP_FileDialogDetailedView; break;
        case TStructureIcon::EditData: p = QStyle::SP_FileDialogInfoView; break;
        case TStructureIcon::DeleteNode: p = QStyle::SP_DialogDiscardButton; break;
        case TStructureIcon::Save: p = QStyle::SP_DialogSaveButton; break;
        case TStructureIcon::Reload: p = QStyle::SP_BrowserReload; break;
        case TStructureIcon::CloseSheet: p = QStyle::SP_DialogCloseButton; break;
        case TStructureIcon::Node: p = QStyle::SP_FileIcon; break;
        case TStructureIcon::ChangedNode: p = QStyle::SP_FileLinkIcon; break;
        case TStructureIcon::AssignedItem: p = QStyle::SP_DialogApplyButton; break;
    }
    return style->standardIcon(p);
}

}  // namespace galv
