/*
 * Shows a vector of object entries as a flat list and keeps the two in step: row i stands for
 * FNodes[i]. Changes are made to the vector first, and Refill then rebuilds the items from it.
 * Selecting, removing and opening go back from a row or an item's stored index to the entry, so
 * code that adds or removes entries through Nodes() must call Refill before using them.
 */
#include "patients/ui/objectlist.h"

#include "patients/core/patdata.h"
#include "patients/ui/diagnosisobjects.h"
#include "patients/ui/filechooser.h"
#include "storage/gui/plaintext.h"
#include "toolkit/icons.h"
#include "toolkit/waitcursor.h"

namespace galv {

TObjectList::TObjectList(QWidget* parent, const char* name) : QTreeWidget(parent) {
    setObjectName(QString::fromLatin1(name));
    setHeaderHidden(true);
    setRootIsDecorated(false);
    setColumnCount(1);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setContextMenuPolicy(Qt::CustomContextMenu);
    setMinimumWidth(150);
}

void TObjectList::SetNodes(std::vector<TObjectNodeRec> nodes) {
    FNodes = std::move(nodes);
    Refill();
}

void TObjectList::Refill() {
    static const TImageList images{{0, TIcon::Text}, {1, TIcon::Source}, {2, TIcon::Picture},
                                   {3, TIcon::Sound}, {4, TIcon::Case},  {5, TIcon::Video}};
    // Taken before clear(), which destroys the current item; -1 when there was none.
    const int row = indexOfTopLevelItem(currentItem());
    clear();
    for (size_t i = 0; i < FNodes.size(); ++i) {
        auto* item = new QTreeWidgetItem(this, {FNodes[i].Description});
        item->setData(0, Qt::UserRole, int(i));
        item->setIcon(0, images.Image(ObjectImageIndex(FNodes[i].FormatId)));
        item->setToolTip(0, PlainToolTip(FNodes[i].Comment));
    }
    if (row >= 0 && row < topLevelItemCount()) setCurrentItem(topLevelItem(row));
}

void TObjectList::Append(const TObjectNodeRec& entry) {
    FNodes.push_back(entry);
    Refill();
    setCurrentItem(topLevelItem(topLevelItemCount() - 1));
    setFocus();
}

void TObjectList::RemoveSelected() {
    std::vector<TObjectNodeRec> kept;
    // The rows still match the old vector here, so FNodes is replaced after the loop.
    for (int i = 0; i < topLevelItemCount(); ++i)
        if (!topLevelItem(i)->isSelected()) kept.push_back(FNodes[size_t(i)]);
    FNodes = std::move(kept);
    Refill();
    if (topLevelItemCount() > 0) {
        setCurrentItem(topLevelItem(0));
        setFocus();
    }
}

// The pointer leads into FNodes and goes stale when entries are added, removed or replaced. An
// item can be current without being selected, for instance after a Ctrl+click that deselects it;
// that counts as none.
TObjectNodeRec* TObjectList::Focused() {
    const QTreeWidgetItem* item = currentItem();
    if (!item || !item->isSelected()) return nullptr;
    const int i = item->data(0, Qt::UserRole).toInt();
    return i >= 0 && size_t(i) < FNodes.size() ? &FNodes[size_t(i)] : nullptr;
}

// The first entry with this id wins; when none has it, the selection and the focus stay as they
// were.
bool TObjectList::SelectStored(int stateResId) {
    for (int i = 0; i < topLevelItemCount(); ++i)
        if (FNodes[size_t(i)].StateResId == stateResId) {
            setCurrentItem(topLevelItem(i));
            scrollToItem(topLevelItem(i), QAbstractItemView::PositionAtCenter);
            setFocus();
            return true;
        }
    return false;
}

void TObjectList::OpenFocused(TObjectViewers& viewers, TPatData& data) {
    TWaitCursor wait;
    const TObjectNodeRec* entry = Focused();
    if (!entry) return;
    // A copy: opening a case may refill the lists.
    const TObjectNodeRec e = *entry;
    OpenObjectEntry(viewers, data, e);
}

void TObjectList::SaveFocusedToFile(TPatData& data) {
    const TObjectNodeRec* entry = Focused();
    if (!entry) return;
    const QString ext = FormatIdToExt(entry->FormatId);
    SaveObjectEntryToFile(data, *entry, [&](const QString&, const QString& suffix) {
        return PatFileChooser().SaveFile(window(), QStringLiteral(" |*") + ext, suffix);
    });
}

}  // namespace galv
