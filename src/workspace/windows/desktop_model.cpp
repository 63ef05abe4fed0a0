/*
 * Presents the current desktop to a view as a two-level tree whose indexes carry the TDesktopNode
 * pointers themselves, so no copy of the data is kept here. After the rubrics change, Refresh
 * resets the model and emits Refreshed, on which the view restores what the reset dropped. Edits
 * pass through setData to SetNodeText and drops through dropMimeData to the desktops' commands;
 * both turn a std::exception into an error prompt. A refresh asked for during an edit waits until
 * setData has returned.
 */
#include "workspace/windows/desktop_model.h"

#include <QFont>
#include <QMimeData>

#include "ground/messages/messages.h"
#include "storage/base/codepage.h"
#include "storage/gui/plaintext.h"
#include "workspace/desktop/rubricclipboard.h"
#include "workspace/types/repinfo.h"
#include "toolkit/icons.h"
#include "toolkit/prompt.h"

namespace galv {

TDesktopTreeModel::TDesktopTreeModel(TDesktops& desktops, QObject* parent)
    : QAbstractItemModel(parent), FDesktops(desktops) {}

void TDesktopTreeModel::Refresh() {
    if (FInSetData) {
        // The editor is still committing; resetting under it would pull the index away.
        if (!FRefreshPending) {
            // Further requests during the same edit find this set and post nothing, so several
            // changes end in one reset. The queued call clears it first, so that it can post
            // itself again if an edit is still running.
            FRefreshPending = true;
            QMetaObject::invokeMethod(this, [this] {
                FRefreshPending = false;
                Refresh();
            }, Qt::QueuedConnection);
        }
        return;
    }
    // An empty reset is enough: it makes the views throw away their indexes and read the nodes
    // afresh through index and data.
    beginResetModel();
    endResetModel();
    // Emitted only after the reset has ended, as the listener asks for new indexes at once.
    emit Refreshed();
}

// An invalid index gives null, which the callers take as the root or as no node. The cast holds
// only for indexes made by this model.
TDesktopNode* TDesktopTreeModel::NodeOf(const QModelIndex& index) {
    return index.isValid() ? static_cast<TDesktopNode*>(index.internalPointer()) : nullptr;
}

// The order of the tests decides: a user's rubric (SymId 0) with a positive filter shows 18, not
// 21, and a negative filter wins over both.
int TDesktopTreeModel::ImageIndex(const TDesktopNode& node) {
    const TDesktopNodeRec& r = node.Data;
    if (!node.IsRubric()) return r.Weight == 1 ? 2 : 1;
    if (r.SymNegFilter) return 17;
    if (r.SymFilter) return 18;
    return r.SymId == 0 ? 21 : 0;
}

// Finds the row by searching, as nodes don't know their position. A rubric that isn't on the shown
// desktop gives an invalid index. A remedy must have its Parent set, which is used without a
// check.
QModelIndex TDesktopTreeModel::IndexOf(const TDesktopNode* node, int column) const {
    const TDesktop* d = Desktop();
    if (!node || !d) return {};
    if (node->IsRubric()) {
        const int row = d->IndexOf(node);
        return row < 0 ? QModelIndex() : createIndex(row, column, const_cast<TDesktopNode*>(node));
    }
    const TDesktopNode* parent = node->Parent;
    for (int i = 0; i < parent->ChildCount(); ++i)
        if (parent->Child(i) == node) return createIndex(i, column, const_cast<TDesktopNode*>(node));
    return {};
}

QModelIndex TDesktopTreeModel::index(int row, int column, const QModelIndex& parent) const {
    const TDesktop* d = Desktop();
    if (!d || row < 0 || column < 0 || column > 1) return {};
    if (!parent.isValid()) return row < d->RubricCount() ? createIndex(row, column, d->Rubric(row)) : QModelIndex();
    TDesktopNode* p = NodeOf(parent);
    // Only rubrics have children, so asking below a remedy gives an invalid index.
    if (!p || !p->IsRubric() || row >= p->ChildCount()) return {};
    return createIndex(row, column, p->Child(row));
}

QModelIndex TDesktopTreeModel::parent(const QModelIndex& index) const {
    TDesktopNode* n = NodeOf(index);
    if (!n || n->IsRubric()) return {};
    // Children hang on column 0 of their rubric, in step with rowCount, which reports none under
    // column 1.
    return IndexOf(n->Parent, 0);
}

int TDesktopTreeModel::rowCount(const QModelIndex& parent) const {
    const TDesktop* d = Desktop();
    if (!d) return 0;
    if (!parent.isValid()) return d->RubricCount();
    if (parent.column() != 0) return 0;
    TDesktopNode* n = NodeOf(parent);
    return n && n->IsRubric() ? n->ChildCount() : 0;
}

int TDesktopTreeModel::columnCount(const QModelIndex&) const { return 2; }

QVariant TDesktopTreeModel::data(const QModelIndex& index, int role) const {
    const TDesktopNode* n = NodeOf(index);
    if (!n) return {};
    const TDesktopNodeRec& r = n->Data;
    switch (role) {
        case Qt::DisplayRole:
            // A number here, but a string under EditRole: from an int Qt's default delegate would
            // make a spin box instead of a text field.
            if (index.column() == 1) return r.Weight;
            if (n->IsRubric()) {
                QString text = cp1250::toUnicode(r.SymName);
                // The static text after the name: the remedy count and the note mark.
                if (FDesktops.GeneralInfo().ShowRemedyCount)
                    text += QStringLiteral("  ( %1 )").arg(n->ChildCount());
                // The test of HasNote comes first because calling an empty std::function throws. A
                // rubric with 12 remedies and a note reads as its name followed by "  ( 12 ) *".
                if (HasNote && r.SymId > 0 && HasNote(r.SymId)) text += QStringLiteral(" *");
                return text;
            }
            return r.RemId == -1 ? Msg(MsgId::DesktopUnknownRemedy)
                                 : cp1250::toUnicode(FDesktops.Repertory().RemedyAbbrev(r.RemId));
        case Qt::EditRole:
            if (index.column() == 1) return QString::number(r.Weight);
            // The bare name, without count and note mark, so that these can't get into the stored
            // name through the editor.
            return cp1250::toUnicode(r.SymName);
        case Qt::FontRole:
            // Grades 1 and 2 keep the view's font, 3 is bold, 4 and above bold and underlined.
            if (!n->IsRubric() && index.column() == 0 && r.Weight >= 3) {
                QFont f;
                f.setBold(true);
                f.setUnderline(r.Weight >= 4);
                return f;
            }
            return {};
        case Qt::DecorationRole:
            if (index.column() != 0) return {};
            return TIcons::TreeImages().Image(ImageIndex(*n));
        case Qt::ToolTipRole:
            if (!n->IsRubric() && RemedyName) return PlainToolTip(RemedyName(r.RemId));
            return {};
        default: return {};
    }
}

bool TDesktopTreeModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    TDesktopNode* n = NodeOf(index);
    // Remedies are refused here as well as in flags; only a rubric's name and weight can be
    // edited.
    if (role != Qt::EditRole || !n || !n->IsRubric()) return false;
    // From here on Refresh only queues itself. The flag has to be cleared on both ways out,
    // otherwise the queued refresh would keep posting itself again.
    FInSetData = true;
    try {
        FDesktops.SetNodeText(n, index.column(), value.toString());
    } catch (const std::exception& e) {
        FInSetData = false;
        // Told once the in-place editor has closed: a box shown while it closes takes the focus from
        // it, and the focus would come back to whatever follows the desktop in the window.
        const QString text = QString::fromUtf8(e.what());
        QMetaObject::invokeMethod(this, [text] { Prompt().Error(text); }, Qt::QueuedConnection);
        return false;
    }
    FInSetData = false;
    return true;
}

Qt::ItemFlags TDesktopTreeModel::flags(const QModelIndex& index) const {
    const TDesktopNode* n = NodeOf(index);
    // The invalid index stands for the free area around the nodes; it takes drops so that rubrics
    // can be dropped there too.
    if (!n) return Qt::ItemIsDropEnabled;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDropEnabled;
    if (n->IsRubric()) f |= Qt::ItemIsEditable | Qt::ItemIsDragEnabled;
    return f;
}

QVariant TDesktopTreeModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    return section == 0 ? Msg(MsgId::DesktopColumnRubric) : Msg(MsgId::DesktopColumnWeight);
}

QStringList TDesktopTreeModel::mimeTypes() const {
    return {QString::fromLatin1(kRubricMimeType), QString::fromLatin1(kRubricListMimeType),
            QString::fromLatin1(kBrowserRemediesMimeType), QString::fromLatin1(kRemedyListMimeType)};
}

QMimeData* TDesktopTreeModel::mimeData(const QModelIndexList&) const {
    // The view's selection is the desktop's selection: the selected rubrics travel as case text.
    return CopyRubricsToMimeData(FDesktops).release();
}

// A move is accepted on dropping so that a source proposing one isn't turned away, though the drop
// still only copies.
Qt::DropActions TDesktopTreeModel::supportedDropActions() const { return Qt::CopyAction | Qt::MoveAction; }
Qt::DropActions TDesktopTreeModel::supportedDragActions() const { return Qt::CopyAction; }

bool TDesktopTreeModel::canDropMimeData(const QMimeData* data, Qt::DropAction, int, int,
                                        const QModelIndex& parent) const {
    if (!data) return false;
    if (data->hasFormat(QString::fromLatin1(kRubricMimeType)) ||
        data->hasFormat(QString::fromLatin1(kRubricListMimeType)) ||
        data->hasFormat(QString::fromLatin1(kBrowserRemediesMimeType)))
        return true;
    // Remedies of the other lists join a rubric, so only over a node.
    return data->hasFormat(QString::fromLatin1(kRemedyListMimeType)) && NodeOf(parent);
}

bool TDesktopTreeModel::dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                                     const QModelIndex& parent) {
    // After this check the last branch below is reached only with kRubricMimeType, as the three
    // other formats are tested before it. Data carrying several formats is handled by the first
    // branch that matches. Row and column play no part: a drop between two rows doesn't set the
    // position.
    if (!canDropMimeData(data, action, row, column, parent)) return false;
    try {
        if (data->hasFormat(QString::fromLatin1(kRubricListMimeType))) {
            for (const TDraggedRubric& r : DecodeRubricList(data->data(QString::fromLatin1(kRubricListMimeType))))
                FDesktops.AddRubricToDesktop(r.Name, r.SymId);
        } else if (data->hasFormat(QString::fromLatin1(kBrowserRemediesMimeType))) {
            FDesktops.DropBrowserRemedies(DecodeRemedyList(data->data(QString::fromLatin1(kBrowserRemediesMimeType))));
        } else if (data->hasFormat(QString::fromLatin1(kRemedyListMimeType))) {
            FDesktops.DropRemediesOnNode(NodeOf(parent),
                                         DecodeRemedyList(data->data(QString::fromLatin1(kRemedyListMimeType))));
        } else {
            PasteRubricsFromMimeData(FDesktops, data);
        }
    } catch (const std::exception& e) {
        Prompt().Error(QString::fromUtf8(e.what()));
        return false;
    }
    return false;  // copied, never moved: the source keeps its rubrics
}

}  // namespace galv
