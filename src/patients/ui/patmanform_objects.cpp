// The patient window's object side: the viewer pool, the object list of the diagnosis tab and the
// one of the history tab with their buttons and menu, and the treatment tab's list editors.
#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QMouseEvent>
#include <QSplitter>
#include <QTextEdit>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "app/messages/messages.h"
#include "patients/core/patdata.h"
#include "patients/ui/diagnosisobjects.h"
#include "patients/ui/filechooser.h"
#include "patients/ui/objectviewers.h"
#include "patients/ui/patmanform.h"
#include "patients/ui/saveobjectform.h"
#include "patients/ui/treatmentlists.h"
#include "workspace/icons/icons.h"
#include "workspace/windows/waitcursor.h"

namespace galv {

namespace {
// Puts panel to the right of anchor, in a splitter taking anchor's place in its layout or splitter.
void PutBeside(QWidget* anchor, QWidget* panel, int panelWidth) {
    // Read before anything moves: once the splitter adopts anchor, parentWidget() would return the
    // splitter and anchor's old place could no longer be found.
    QWidget* parent = anchor->parentWidget();
    auto* split = new QSplitter(Qt::Horizontal);
    if (auto* outer = qobject_cast<QSplitter*>(parent)) {
        outer->replaceWidget(outer->indexOf(anchor), split);
    } else if (parent && parent->layout()) {
        // QLayout::replaceWidget hands back the layout item that held anchor, and the caller owns
        // it. Deleting it frees only the item; anchor itself lives on and is adopted by the
        // splitter below.
        delete parent->layout()->replaceWidget(anchor, split);
    }
    split->addWidget(anchor);
    split->addWidget(panel);
    // Only anchor has a stretch factor, so extra width from a resize goes to it and the panel
    // keeps its width. The sizes act as proportions: 600 to 200 starts as a 3:1 split.
    split->setStretchFactor(0, 1);
    split->setSizes({600, panelWidth});
}

// The list has no parent yet; the layout it is added to adopts it. Extended selection lets several
// rows be deleted at once, and the custom context menu policy makes a right click emit
// customContextMenuRequested, which buildObjectLists connects.
QTreeWidget* MakeObjectList(const char* name) {
    auto* list = new QTreeWidget;
    list->setObjectName(QString::fromLatin1(name));
    list->setHeaderHidden(true);
    list->setRootIsDecorated(false);
    list->setColumnCount(1);
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list->setContextMenuPolicy(Qt::CustomContextMenu);
    list->setMinimumWidth(150);
    return list;
}

QToolButton* MakeObjectButton(QWidget* parent, const char* name, TIcon icon, MsgId hint) {
    auto* b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setIcon(TIcons::Icon(icon));
    b->setToolTip(Msg(hint));
    b->setAutoRaise(true);
    return b;
}
}  // namespace

// StateRichEdit, HistoryText and the two remedy combo boxes must already sit in their layouts or
// splitters, because the two build methods take over their places there.
void TPatManForm::MakeObjectViewers() {
    FObjectViewers = std::make_unique<TObjectViewers>(parentWidget());
    FObjectViewers->SoundAvailable = SoundOutputAvailable();
    buildObjectLists();
    buildListEditorButtons();
}

void TPatManForm::buildObjectLists() {
    // The diagnosis tab: the buttons over the list, beside the diagnosis text.
    auto* panel = new QWidget;
    panel->setObjectName(QStringLiteral("ObjectPanel"));
    auto* v = new QVBoxLayout(panel);
    v->setContentsMargins(0, 0, 0, 0);
    auto* buttons = new QHBoxLayout;
    AddObjectButton = MakeObjectButton(panel, "AddObjectButton", TIcon::New, MsgId::ObAddHint);
    DeleteObjectButton = MakeObjectButton(panel, "DeleteObjectButton", TIcon::Delete, MsgId::ObDeleteHint);
    EditObjectButton = MakeObjectButton(panel, "EditObjectButton", TIcon::Edit, MsgId::ObEditHint);
    SaveObjectToFileButon = MakeObjectButton(panel, "SaveObjectToFileButon", TIcon::Save, MsgId::ObSaveHint);
    for (QToolButton* b : {AddObjectButton, DeleteObjectButton, EditObjectButton, SaveObjectToFileButon}) buttons->addWidget(b);
    buttons->addStretch();
    v->addLayout(buttons);
    ObjectTree = MakeObjectList("ObjectTree");
    v->addWidget(ObjectTree, 1);
    PutBeside(StateRichEdit, panel, 200);

    // The history tab: "Objekty" over the list, beside the text of the picked node.
    auto* hpanel = new QWidget;
    auto* hv = new QVBoxLayout(hpanel);
    hv->setContentsMargins(0, 0, 0, 0);
    auto* label = new QLabel(Msg(MsgId::ObListLabel), hpanel);
    label->setObjectName(QStringLiteral("ObjectsLabel"));
    hv->addWidget(label);
    HistoryTreeView = MakeObjectList("HistoryTreeView");
    hv->addWidget(HistoryTreeView, 1);
    PutBeside(HistoryText, hpanel, 200);

    // One menu serves both lists. Actions that work on either list look at OpenedOnHistory to
    // choose it, while adding, editing and deleting go to the diagnosis list.
    ObjectPopupMenu = new TObjectPopupMenu(this);
    connect(ObjectPopupMenu->Zobraziobjekt1, &QAction::triggered, this, [this] { Zobraziobjekt1Click(); });
    connect(ObjectPopupMenu->Vloinovobjekt1, &QAction::triggered, this, [this] { AddObjectButtonClick(); });
    connect(ObjectPopupMenu->Zmenivlastnostiobjektu1, &QAction::triggered, this, [this] { EditObjectButtonClick(); });
    connect(ObjectPopupMenu->Uloiobjektdosboru1, &QAction::triggered, this,
            [this] { saveObjectToFile(ObjectPopupMenu->OpenedOnHistory ? HistoryTreeView : ObjectTree); });
    connect(ObjectPopupMenu->Vymazaobjekt1, &QAction::triggered, this, [this] { DeleteObjectButtonClick(); });
    // The repertorization is attached by the diagnosis tab's own button.
    connect(ObjectPopupMenu->Vloinovrepertorizciu1, &QAction::triggered, this,
            [this] { AddCurrentRepertorizationButton->click(); });

    connect(AddObjectButton, &QToolButton::clicked, this, [this] { AddObjectButtonClick(); });
    connect(DeleteObjectButton, &QToolButton::clicked, this, [this] { DeleteObjectButtonClick(); });
    connect(EditObjectButton, &QToolButton::clicked, this, [this] { EditObjectButtonClick(); });
    connect(SaveObjectToFileButon, &QToolButton::clicked, this, [this] { SaveObjectToFileButonClick(); });
    connect(ObjectTree, &QTreeWidget::itemDoubleClicked, this, [this] { ObjectTreeDblClick(); });
    connect(HistoryTreeView, &QTreeWidget::itemDoubleClicked, this, [this] { HistoryTreeViewDblClick(); });
    connect(ObjectTree, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) { ObjectTreeMouseDown(p); });
    connect(HistoryTreeView, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { HistoryTreeViewMouseDown(p); });
    // Comes last because it sets the state of all four buttons, which must exist by then.
    UpdateObjectButtons();
}

// Refills the diagnosis list after StateObjectList was changed elsewhere and keeps the current row
// by position. The row is read first, since refilling deletes the items. With row 2 current and
// only two entries left, 2 < 2 fails and no row is restored; with no current item the row is -1
// and is skipped as well.
void TPatManForm::stateObjectsChanged() {
    if (!ObjectTree) return;  // not built yet
    const int row = ObjectTree->indexOfTopLevelItem(ObjectTree->currentItem());
    fillObjectList(ObjectTree, StateObjectList);
    if (row >= 0 && row < ObjectTree->topLevelItemCount()) ObjectTree->setCurrentItem(ObjectTree->topLevelItem(row));
    UpdateObjectButtons();
}

// Created on first use, then reused by both adding and editing. The window is its parent and so
// deletes it.
TSaveObjectForm& TPatManForm::SaveObjectForm() {
    if (!FSaveObjectForm) FSaveObjectForm = new TSaveObjectForm(this);
    return *FSaveObjectForm;
}

// Each item stores its index into nodes, and focusedObject uses that index to get back to the
// entry. The list must therefore be refilled whenever its vector changes, or rows would point at
// the wrong entries. clear() deletes the old items, so no item pointer may be kept across this
// call.
void TPatManForm::fillObjectList(QTreeWidget* list, const std::vector<TObjectNodeRec>& nodes) {
    static const TImageList images{{0, TIcon::Text}, {1, TIcon::Source}, {2, TIcon::Picture},
                                   {3, TIcon::Sound}, {4, TIcon::Case},  {5, TIcon::Video}};
    list->clear();
    for (size_t i = 0; i < nodes.size(); ++i) {
        auto* item = new QTreeWidgetItem(list, {nodes[i].Description});
        item->setData(0, Qt::UserRole, int(i));
        item->setIcon(0, images.Image(ObjectImageIndex(nodes[i].FormatId)));
        item->setToolTip(0, nodes[i].Comment);
    }
}

void TPatManForm::ShowHistoryObjects(const std::vector<TObjectNodeRec>& objects) {
    // The window keeps its own copy, because focusedObject later returns pointers into
    // HistoryObjectNodes, long after the caller's vector may be gone.
    HistoryObjectNodes = objects;
    fillObjectList(HistoryTreeView, HistoryObjectNodes);
}

// Returns the entry behind the current row, or null when there is none. The pointer leads into the
// list's vector, so edits through it change the stored entry, and it is valid only until that
// vector is changed or replaced.
TObjectNodeRec* TPatManForm::focusedObject(QTreeWidget* list) {
    std::vector<TObjectNodeRec>& nodes = list == HistoryTreeView ? HistoryObjectNodes : StateObjectList;
    const QTreeWidgetItem* item = list->currentItem();
    // With extended selection a Ctrl+click can deselect a row that stays current; such a row does
    // not count as focused.
    if (!item || !item->isSelected()) return nullptr;
    const int i = item->data(0, Qt::UserRole).toInt();
    return i >= 0 && size_t(i) < nodes.size() ? &nodes[size_t(i)] : nullptr;
}

void TPatManForm::AddObjectNode(const TObjectNodeRec& entry) {
    StateObjectList.push_back(entry);
    fillObjectList(ObjectTree, StateObjectList);
    // push_back put the entry at the end and the refill keeps the vector's order, so the last row
    // is the new one.
    QTreeWidgetItem* item = ObjectTree->topLevelItem(ObjectTree->topLevelItemCount() - 1);
    ObjectTree->setCurrentItem(item);
    ObjectTree->setFocus();
    SaveObjectToFileButon->setEnabled(true);
}

void TPatManForm::UpdateObjectButtons() {
    // The galv:: prefix is needed: inside the class the plain name finds this method, which hides
    // the free function of the same name.
    const TObjectButtons b = galv::UpdateObjectButtons(StateObjectList.empty(), StateEditMode);
    DeleteObjectButton->setEnabled(b.Delete);
    EditObjectButton->setEnabled(b.Edit);
    SaveObjectToFileButon->setEnabled(b.SaveToFile);
    // Adding depends on edit mode alone, as it must also work on an empty list.
    AddObjectButton->setEnabled(StateEditMode);
}

void TPatManForm::AddObjectButtonClick() {
    if (!StateEditMode) return;
    std::vector<TObjectNodeRec> added;
    if (!AddObject(SaveObjectForm(), added)) return;
    // front() needs a non-empty vector, so the return on a refused or cancelled add has to stay
    // ahead of it.
    AddObjectNode(added.front());
    UpdateObjectButtons();
}

void TPatManForm::EditObjectButtonClick() {
    if (!StateEditMode) return;
    TObjectNodeRec* entry = focusedObject(ObjectTree);
    if (!entry) return;
    // Taken before the refill, which deletes the current item. Editing changes the entry in place,
    // so the same row still shows it afterwards.
    const int row = ObjectTree->indexOfTopLevelItem(ObjectTree->currentItem());
    if (EditObjectProperties(SaveObjectForm(), *entry)) {
        fillObjectList(ObjectTree, StateObjectList);
        ObjectTree->setCurrentItem(ObjectTree->topLevelItem(row));
    }
    UpdateObjectButtons();
}

// Deletes every selected row, not just the current one, though the current row must be selected
// for anything to happen. Works only in edit mode.
void TPatManForm::DeleteObjectButtonClick() {
    if (!StateEditMode || !focusedObject(ObjectTree)) return;
    std::vector<TObjectNodeRec> kept;
    // Row i shows StateObjectList[i], so the selection can be read by row number. With five rows
    // and rows 1 and 3 selected, entries 0, 2 and 4 are kept in order.
    for (int i = 0; i < ObjectTree->topLevelItemCount(); ++i)
        if (!ObjectTree->topLevelItem(i)->isSelected()) kept.push_back(StateObjectList[size_t(i)]);
    StateObjectList = std::move(kept);
    fillObjectList(ObjectTree, StateObjectList);
    UpdateObjectButtons();
    if (ObjectTree->topLevelItemCount() > 0) {
        ObjectTree->setCurrentItem(ObjectTree->topLevelItem(0));
        ObjectTree->setFocus();
    }
}

// Needs no edit mode, since the entry is only read. The file chooser is passed as a callback that
// receives the suggested suffix; it captures local variables by reference and so must not outlive
// this call.
void TPatManForm::saveObjectToFile(QTreeWidget* list) {
    const TObjectNodeRec* entry = focusedObject(list);
    if (!entry) return;
    const QString ext = FormatIdToExt(entry->FormatId);
    SaveObjectEntryToFile(*FPatData, *entry, [&](const QString&, const QString& suffix) {
        return PatFileChooser().SaveFile(this, QStringLiteral(" |*") + ext, suffix);
    });
    // The buttons belong to the diagnosis list, so saving from the history leaves them alone.
    if (list == ObjectTree) UpdateObjectButtons();
}

void TPatManForm::SaveObjectToFileButonClick() { saveObjectToFile(ObjectTree); }

// The wait cursor object lives to the end of the method and so covers the whole opening. Both
// double clicks and the menu's show command end up here, in or out of edit mode.
void TPatManForm::openObject(QTreeWidget* list) {
    TWaitCursor wait;
    const TObjectNodeRec* entry = focusedObject(list);
    if (!entry) return;
    // A copy: opening a case may refill the lists.
    const TObjectNodeRec e = *entry;
    OpenObjectEntry(*FObjectViewers, *FPatData, e);
}

void TPatManForm::Zobraziobjekt1Click() { openObject(ObjectPopupMenu->OpenedOnHistory ? HistoryTreeView : ObjectTree); }
void TPatManForm::ObjectTreeDblClick() { openObject(ObjectTree); }
void TPatManForm::HistoryTreeViewDblClick() { openObject(HistoryTreeView); }

// pos is in viewport coordinates, which itemAt expects and which the viewport must map to the
// screen. A click on empty space still opens the menu, with the second argument telling it that no
// object was hit. The menu items are set first because popup() shows the menu and returns at once.
void TPatManForm::ObjectTreeMouseDown(const QPoint& pos) {
    QTreeWidgetItem* item = ObjectTree->itemAt(pos);
    if (item) {
        ObjectTree->setCurrentItem(item);
        ObjectTree->setFocus();
    }
    ObjectPopupMenu->SetObjectMenuItems(false, item != nullptr, StateEditMode);
    ObjectPopupMenu->popup(ObjectTree->viewport()->mapToGlobal(pos));
}

void TPatManForm::HistoryTreeViewMouseDown(const QPoint& pos) {
    QTreeWidgetItem* item = HistoryTreeView->itemAt(pos);
    // Unlike the diagnosis list, the history list shows no menu over empty space.
    if (!item) return;
    HistoryTreeView->setCurrentItem(item);
    HistoryTreeView->setFocus();
    ObjectPopupMenu->SetObjectMenuItems(true, true, StateEditMode);
    ObjectPopupMenu->popup(HistoryTreeView->viewport()->mapToGlobal(pos));
}

void TPatManForm::buildListEditorButtons() {
    // Each button right of its list, in the list's place in the remedy group.
    const auto besides = [](QComboBox* combo, QToolButton* button) {
        // Kept before the combo box moves into the new box, since its parent changes then. The box
        // must take the combo's place in the layout while the combo is still there; the layout
        // item returned is deleted, the combo is not.
        QWidget* parent = combo->parentWidget();
        auto* box = new QWidget(parent);
        auto* h = new QHBoxLayout(box);
        h->setContentsMargins(0, 0, 0, 0);
        h->setSpacing(2);
        if (parent && parent->layout()) delete parent->layout()->replaceWidget(combo, box);
        h->addWidget(combo, 1);
        h->addWidget(button);
    };
    AddTreatmentTypeButton = MakeObjectButton(this, "AddTreatmentTypeButton", TIcon::Edit, MsgId::EtCaption);
    AddRemedyName = MakeObjectButton(this, "AddRemedyName", TIcon::Edit, MsgId::EtNamesCaption);
    besides(TypLiekuComboBox, AddTreatmentTypeButton);
    besides(NazovLiekuComboBox, AddRemedyName);
    connect(AddTreatmentTypeButton, &QToolButton::clicked, this, [this] { AddTreatmentTypeButtonClick(); });
    connect(AddRemedyName, &QToolButton::clicked, this, [this] { AddRemedyNameClick(); });
    // Both editor buttons start disabled and have to be enabled from elsewhere.
    AddTreatmentTypeButton->setEnabled(false);
    AddRemedyName->setEnabled(false);
}

void TPatManForm::AddTreatmentTypeButtonClick() {
    // The text is compared rather than the index, because after a deletion the same index can
    // stand for another type.
    const QString before = TypLiekuComboBox->currentText();
    EditRemedyTypes(*FPatData, TypLiekuComboBox, this);
    // Another type selected now (the one before was deleted): its remedies, none chosen.
    if (TypLiekuComboBox->currentText() != before) TypLiekuComboBoxClick();
}

void TPatManForm::AddRemedyNameClick() { EditRemedyNames(*FPatData, TypLiekuComboBox, NazovLiekuComboBox, this); }

}  // namespace galv
