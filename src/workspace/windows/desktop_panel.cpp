/*
 * Runs the desktop area of the window: the tree of the current desktop, the bar with one button
 * per desktop, the caption, and the toolbar, menus and shortcuts around them. Commands go to
 * TDesktops, which answers through the hooks set in the panel's constructor; these refresh the bar
 * and the model or open the in-place editor. Selection and focus live in the nodes: the tree
 * writes the user's changes into them, and ApplyNodeState reads them back after each model reset.
 * FApplying and FFillingBar mark changes made by the code itself, so that they aren't taken for
 * the user's.
 */
#include "workspace/windows/desktop_panel.h"

#include <algorithm>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QToolBar>
#include <QVBoxLayout>

#include "ground/messages/messages.h"
#include "storage/base/codepage.h"
#include "storage/gui/cp1250input.h"
#include "storage/gui/plaintext.h"
#include "workspace/desktop/rubricclipboard.h"
#include "workspace/repertory/index_chars.h"
#include "workspace/types/repinfo.h"
#include "workspace/windows/desktop_model.h"
#include "toolkit/application.h"
#include "toolkit/icons.h"
#include "workspace/windows/outlookbar.h"
#include "toolkit/prompt.h"

namespace galv {

void InstallDesktopPromptHooks(TDesktopHooks& hooks) {
    hooks.ShowError = [](const QString& text) { Prompt().Error(text); };
    // Only Yes confirms; any other answer counts as a refusal.
    hooks.Confirm = [](const QString& text) { return Prompt().Confirm(text) == TPromptAnswer::Yes; };
    hooks.AskYesNoCancel = [](const QString& text) {
        switch (Prompt().Confirm(text, TPromptButtons::YesNoCancel)) {
            case TPromptAnswer::Yes: return TCaseAnswer::Yes;
            case TPromptAnswer::No: return TCaseAnswer::No;
            // Whatever is neither Yes nor No becomes Cancel, so the asking code is never told No
            // when the user didn't choose it.
            default: return TCaseAnswer::Cancel;
        }
    };
}

// ---------------------------------------------------------------------------------------------

TDesktopTree::TDesktopTree(TDesktopTreeModel* model, QWidget* parent) : QTreeView(parent), FModel(model) {
    setObjectName(QStringLiteral("DesktopTree"));
    setModel(model);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);  // editing is started by the commands
    setDragEnabled(true);
    setAcceptDrops(true);
    setDropIndicatorShown(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    // Dragging within the tree or out of it copies unless another action is asked for, in line
    // with the model, which offers only copies.
    setDefaultDropAction(Qt::CopyAction);
    setExpandsOnDoubleClick(true);
    setAllColumnsShowFocus(true);
    header()->setSectionsMovable(true);
    header()->setSectionResizeMode(QHeaderView::Interactive);
    // The weights' column stretches over the rest; it starts at the 45 pixels the rubric column leaves
    // it, as a stretched column never gets narrower than it was.
    header()->setMinimumSectionSize(40);
    header()->resizeSection(1, 45);
    header()->setStretchLastSection(true);
    header()->setSectionsClickable(true);
    // Sets the column to the width held in FAutoWidth; resizeEvent takes any other width as one
    // chosen by the user.
    setColumnWidth(0, FAutoWidth);
    // A click on a header sorts the desktop's rubrics themselves, not just the view. A
    // SortByColumn handler takes the click over when set; without one, the rubric column asks for
    // sort mode 0 and the weight column for mode 1.
    connect(header(), &QHeaderView::sectionClicked, this, [this](int column) {
        Guarded([&] {
            if (SortByColumn)
                SortByColumn(column);
            else
                FModel->Desktops().SetRubricSortMode(column == 0 ? 0 : 1);
        });
    });
    // Expanded nodes are remembered by address, because a model reset collapses the whole tree.
    // The reset emits no collapsed signal, so the set outlives it and ApplyNodeState can open the
    // same nodes again.
    connect(this, &QTreeView::expanded, this, [this](const QModelIndex& i) { FExpanded.insert(FModel->NodeOf(i)); });
    connect(this, &QTreeView::collapsed, this, [this](const QModelIndex& i) { FExpanded.erase(FModel->NodeOf(i)); });
    connect(model, &TDesktopTreeModel::Refreshed, this, &TDesktopTree::ApplyNodeState);
}

void TDesktopTree::resizeEvent(QResizeEvent* event) {
    // The base class goes first, so that the viewport already has its new width when it is read
    // below.
    QTreeView::resizeEvent(event);
    // The rubric column follows the panel's width until the user sizes it; the weight stays in view.
    if (columnWidth(0) != FAutoWidth) return;
    // Leaves 45 pixels for the weights, within a floor of 120 and a cap that depends on the tree's
    // width. A tree 300 wide with a viewport of 280 gives 280 - 45 = 235; one 600 wide with a
    // viewport of 580 would give 535 and is capped at 420.
    FAutoWidth = std::min(width() > 570 ? 420 : 295, std::max(120, viewport()->width() - 45));
    setColumnWidth(0, FAutoWidth);
}

// Brings the view in line with the nodes after a reset: expansion from FExpanded, selection from
// the Selected flags, focus from FocusedNode.
void TDesktopTree::ApplyNodeState() {
    TDesktop* d = FModel->Desktop();
    // Without this, clearing the selection below would run selectionChanged, which would wipe the
    // Selected flags before the loop reads them.
    FApplying = true;
    selectionModel()->clearSelection();
    std::set<const TDesktopNode*> expanded;
    if (d) {
        QItemSelection sel;
        for (const auto& r : d->Rubrics) {
            // The remembered addresses are only compared with those of live rubrics and never
            // followed, so entries of deleted nodes do no harm.
            if (FExpanded.count(r.get())) {
                expanded.insert(r.get());
                expand(FModel->IndexOf(r.get()));
            }
            // The range spans both columns, as selectedRows counts a row only when all of it is
            // selected.
            if (r->Selected) sel.select(FModel->IndexOf(r.get(), 0), FModel->IndexOf(r.get(), 1));
            for (const auto& c : r->Children)
                if (c->Selected) sel.select(FModel->IndexOf(c.get(), 0), FModel->IndexOf(c.get(), 1));
        }
        selectionModel()->select(sel, QItemSelectionModel::Select);
        const QModelIndex focus = FModel->IndexOf(d->FocusedNode);
        // NoUpdate moves the focus alone; a selecting flag would change the selection just
        // restored.
        selectionModel()->setCurrentIndex(focus, QItemSelectionModel::NoUpdate);
        if (focus.isValid()) scrollTo(focus);
    }
    // Only rubrics of the shown desktop are carried over. This drops the addresses of deleted
    // nodes, and also means that a desktop's expansion is forgotten once another one has been
    // shown.
    FExpanded = std::move(expanded);
    FApplying = false;
}

// Rewrites the flags from the complete selection instead of applying the two differences, so nodes
// and view can't drift apart. Column 0 yields one index per selected row.
void TDesktopTree::selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) {
    QTreeView::selectionChanged(selected, deselected);
    if (FApplying || !FModel->Desktop()) return;
    FModel->Desktop()->ClearSelection();
    for (const QModelIndex& i : selectionModel()->selectedRows(0))
        if (TDesktopNode* n = FModel->NodeOf(i)) n->Selected = true;
}

void TDesktopTree::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    QTreeView::currentChanged(current, previous);
    if (FApplying || !FModel->Desktop()) return;
    // An invalid current index stores null, meaning that no node has the focus.
    FModel->Desktop()->FocusedNode = FModel->NodeOf(current);
}

// Replaces Qt's own search, which would compare the displayed text. Letters typed in quick
// succession build up a prefix, and the first visible row whose name starts with it becomes
// current. Without a match the current row stays.
void TDesktopTree::keyboardSearch(const QString& search) {
    const QModelIndex first = FModel->index(0, 0);
    if (search.isEmpty() || !first.isValid()) return;
    // A pause longer than the timeout starts a new word; the validity test covers the first key,
    // before the timer has ever run.
    if (!FSearchTyped.isValid() || FSearchTyped.elapsed() > kIncrementalSearchTimeoutMs) FSearchBuffer.clear();
    FSearchTyped.restart();
    FSearchBuffer += search;
    const bool fold = FModel->Desktops().GeneralInfo().NonASCIITexts;
    // Typed text and names go through the same conversion, so case never matters, and diacritics
    // don't either when fold is set.
    auto key = [fold](std::string text) {
        text = cp1250::toLower(text);
        if (fold) FoldDiacritics(text);
        return text;
    };
    const std::string typed = key(cp1250::fromUnicode(FSearchBuffer));
    // The search begins at the current row itself, so that a further letter stays there while the
    // name still fits. Column 0 is needed for the loop to end: after the wrap to first, an index
    // in column 1 would never be met again.
    const QModelIndex start = currentIndex().isValid() ? currentIndex().siblingAtColumn(0) : first;
    QModelIndex i = start;
    do {
        const TDesktopNode* n = FModel->NodeOf(i);
        // The name alone: the remedy count and the note mark shown after it are no part of it.
        const std::string text =
            key(n->IsRubric() ? n->Data.SymName : FModel->Desktops().Repertory().RemedyAbbrev(n->Data.RemId));
        if (text.compare(0, typed.size(), typed) == 0) {
            selectionModel()->setCurrentIndex(i, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
            scrollTo(i);
            return;
        }
        // Moves over the visible rows, so remedies below a collapsed rubric aren't searched. Past
        // the last row it goes on at the top.
        i = indexBelow(i);
        if (!i.isValid()) i = first;
    } while (i != start);
}

void TDesktopTree::CopyToClipboard() {
    std::unique_ptr<QMimeData> data = CopyRubricsToMimeData(FModel->Desktops());
    // With nothing to copy the clipboard keeps its content. The clipboard takes over the released
    // object.
    if (data) QApplication::clipboard()->setMimeData(data.release());
}

void TDesktopTree::PasteFromClipboard() {
    Guarded([&] { PasteRubricsFromMimeData(FModel->Desktops(), QApplication::clipboard()->mimeData()); });
}

void TDesktopTree::keyPressEvent(QKeyEvent* event) {
    // While the in-place editor is open these keys belong to the text being edited and mustn't
    // delete or paste rubrics.
    if (state() != QAbstractItemView::EditingState) {
        if (event->key() == Qt::Key_Delete) {
            Guarded([&] { FModel->Desktops().DeleteRubrics(); });
            return;
        }
        // Returning early matters here: the base class would answer the same key by putting the
        // current cell's text on the clipboard.
        if (event->matches(QKeySequence::Copy)) {
            CopyToClipboard();
            return;
        }
        if (event->matches(QKeySequence::Paste)) {
            PasteFromClipboard();
            return;
        }
    }
    QTreeView::keyPressEvent(event);
}

// ---------------------------------------------------------------------------------------------

TDesktopPanel::TDesktopPanel(TDesktops& desktops, QListWidget* bar, QLabel* caption, QWidget* treePanel,
                             QWidget* window)
    : QObject(window), FDesktops(desktops), FBar(bar), FCaption(caption) {
    FModel = new TDesktopTreeModel(desktops, this);
    FTree = new TDesktopTree(FModel, treePanel);
    // A layout the panel already has is kept and the tree is added to it.
    if (!treePanel->layout()) new QVBoxLayout(treePanel);
    treePanel->layout()->addWidget(FTree);

    TDesktopHooks& h = desktops.Hooks;
    // A negative index stands for a change to the desktops as a whole and refreshes bar and tree.
    // Otherwise only the shown desktop counts: with desktop 2 current, index 2 refreshes the tree
    // and index 1 does nothing.
    h.DesktopChanged = [this](int index) {
        if (index < 0) RefreshBar();
        if (index < 0 || index == FDesktops.CurrentIndex()) FModel->Refresh();
    };
    // Opens the in-place editor on the name (column 0) or the weight (column 1). A rubric that
    // isn't on the shown desktop has no index and is passed over. An explicit edit call works
    // although the tree has no edit triggers.
    h.StartEditing = [this](TDesktopNode* node, int column) {
        const QModelIndex i = FModel->IndexOf(node, column);
        if (!i.isValid()) return;
        FTree->setFocus();
        FTree->setCurrentIndex(i);
        FTree->edit(i);
    };
    h.DesktopSelected = [this](int) {
        if (FTree->isVisible() && FTree->isEnabled()) FTree->setFocus();
    };

    // Desktop and rubric names go into the case file, in code page 1250; the caption shows the name as typed.
    AcceptCp1250OnlyInEditors(FTree);
    AcceptCp1250OnlyInEditors(FBar);
    ShowPlainText(FCaption);
    InstallOutlookBarLook(FBar);
    FBar->setContextMenuPolicy(Qt::CustomContextMenu);
    FBar->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FBar->setAcceptDrops(true);
    FBar->viewport()->setAcceptDrops(true);
    // Drag and drop events of a scrolling view arrive at its viewport, so the filter sits there
    // and not on the bar.
    FBar->viewport()->installEventFilter(this);
    // Reacts to clicks, not to a change of the current row, so that setCurrentRow in RefreshBar
    // doesn't select a desktop again.
    connect(FBar, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { FDesktops.SelectDesktop(FBar->row(item)); });
    // This signal also comes for icons and data set by the code, which is why ItemRenamed checks
    // FFillingBar.
    connect(FBar, &QListWidget::itemChanged, this, &TDesktopPanel::ItemRenamed);
    connect(FBar, &QListWidget::customContextMenuRequested, this, &TDesktopPanel::ShowBarMenu);

    DesktopUpAction = new QAction(window);
    DesktopUpAction->setObjectName(QStringLiteral("DesktopUpAction"));
    DesktopUpAction->setShortcut(QKeySequence(Qt::ALT | Qt::Key_Up));
    connect(DesktopUpAction, &QAction::triggered, this, [this] { FDesktops.SelectPreviousDesktop(); });
    DesktopDownAction = new QAction(window);
    DesktopDownAction->setObjectName(QStringLiteral("DesktopDownAction"));
    DesktopDownAction->setShortcut(QKeySequence(Qt::ALT | Qt::Key_Down));
    connect(DesktopDownAction, &QAction::triggered, this, [this] { FDesktops.SelectNextDesktop(); });
    RenameDesktopAction = new QAction(window);
    RenameDesktopAction->setObjectName(QStringLiteral("RenameDesktopAction"));
    RenameDesktopAction->setShortcut(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_R));
    connect(RenameDesktopAction, &QAction::triggered, this,
            [this] { RenameDesktopCommand(FDesktops.CurrentIndex()); });
    // Added to the window, these shortcuts work wherever the focus is in it; F6 below is bound to
    // the tree and its children.
    window->addAction(DesktopUpAction);
    window->addAction(DesktopDownAction);
    window->addAction(RenameDesktopAction);
    ChangeWeightAction = new QAction(FTree);
    ChangeWeightAction->setObjectName(QStringLiteral("ChangeWeightAction"));
    ChangeWeightAction->setShortcut(QKeySequence(Qt::Key_F6));
    ChangeWeightAction->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(ChangeWeightAction, &QAction::triggered, this, [this] { Guarded([&] { FDesktops.BeginEdit(1); }); });
    FTree->addAction(ChangeWeightAction);

    // The hooks report only later changes, so the first picture has to be drawn here.
    RefreshBar();
    FModel->Refresh();
}

// Fills the toolbar and builds the tree's popup menu from the same actions. To be called once: a
// second call would make another menu and answer each right click twice.
void TDesktopPanel::AddCommandButtons(QToolBar* bar) {
    QWidget* owner = bar->window();
    auto command = [&](const char* name, const QString& caption, MsgId hint, auto&& run) {
        auto* a = new QAction(caption, owner);
        a->setObjectName(QString::fromLatin1(name));
        a->setToolTip(Msg(hint));
        // The command is copied into the connection, because it runs long after this helper has
        // returned. Guarded wraps each one, so the commands need no error handling of their own
        // here.
        connect(a, &QAction::triggered, this, [run] { Guarded(run); });
        bar->addAction(a);
        return a;
    };
    // Editing commands work on the tree: the focus goes there first, as the in-place editor needs it.
    auto edit = [this](int column) {
        FTree->setFocus();
        FDesktops.BeginEdit(column);
    };
    command("AddDesktopButton", QStringLiteral("+ Plocha"), MsgId::DesktopAddDesktop, [this] { AddDesktopCommand(); });
    bar->addSeparator();
    QAction* custom = command("AddCustomSymptomButton", QStringLiteral("Vlastný"), MsgId::DesktopHintCustomRubric,
                              [this] { FDesktops.AddCustomRubric(); });
    QAction* positive = command("FilterButton", QStringLiteral("+F"), MsgId::DesktopHintPositiveFilter,
                                [this] { FDesktops.ToggleFilter(true); });
    QAction* negative = command("NegativeButton", QStringLiteral("−F"), MsgId::DesktopHintNegativeFilter,
                                [this] { FDesktops.ToggleFilter(false); });
    QAction* group = command("GroupButton", QStringLiteral("Zoskupiť"), MsgId::DesktopHintGroup, [this] {
        // The result grid is cleared only if the grouping really took place and someone has set
        // the hook.
        if (FDesktops.GroupRubrics() && FDesktops.Hooks.ClearResultGrid) FDesktops.Hooks.ClearResultGrid();
    });
    QAction* ungroup = command("UngroupButton", QStringLiteral("Rozdeliť"), MsgId::DesktopHintUngroup,
                               [this] { FDesktops.UngroupRubrics(); });
    QAction* autoWeight = command("AssignAutoWeightButton", QStringLiteral("Auto váha"), MsgId::DesktopHintAutoWeight,
                                  [this] { FDesktops.AssignAutoWeights(); });
    QAction* rename = command("RenameButton", QStringLiteral("Názov"), MsgId::DesktopHintRename, [edit] { edit(0); });
    QAction* weight = command("ChangeValButton", QStringLiteral("Váha"), MsgId::DesktopHintWeight, [edit] { edit(1); });
    QAction* remove = command("DeleteButton", QStringLiteral("Vymazať"), MsgId::DesktopHintDelete,
                              [this] { FDesktops.DeleteRubrics(); });

    TreePopupMenu = new QMenu(FTree);
    TreePopupMenu->setObjectName(QStringLiteral("TreePopupMenu"));
    QAction* copy = TreePopupMenu->addAction(Msg(MsgId::ClipboardCopyRubrics), [this] { FTree->CopyToClipboard(); });
    copy->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_C));
    QAction* paste = TreePopupMenu->addAction(Msg(MsgId::ClipboardPasteRubrics), [this] { FTree->PasteFromClipboard(); });
    paste->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_V));
    TreePopupMenu->addSeparator();
    for (QAction* a : {custom, positive, negative, group, ungroup, autoWeight, rename, weight, remove}) {
        // Splits the nine commands into three blocks of three: adding and filters, grouping and
        // automatic weights, then name, weight and deletion.
        if (a == group || a == rename) TreePopupMenu->addSeparator();
        // The entry shows the button's hint as its text and triggers the button's action, so both
        // run the same command.
        TreePopupMenu->addAction(a->toolTip(), a, &QAction::trigger);
    }
    FTree->setContextMenuPolicy(Qt::CustomContextMenu);
    // The position comes in the viewport's coordinates, not in those of the tree with its header.
    connect(FTree, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { TreePopupMenu->popup(FTree->viewport()->mapToGlobal(pos)); });
}

namespace {
constexpr int kBarImageRole = Qt::UserRole + 1;  // the image number a bar button shows
}

// Brings the buttons' texts and images, the current row and the caption in line with the desktops.
// Items are made anew only when their number differs.
void TDesktopPanel::RefreshBar() {
    // Set for the whole refresh, as each text or image set below raises itemChanged, which would
    // otherwise be taken for a rename by the user.
    FFillingBar = true;
    // Items are kept while the count stays: the bar may be refreshed from one of its own item signals.
    if (FBar->count() != FDesktops.Count()) {
        FBar->clear();
        for (int i = 0; i < FDesktops.Count(); ++i) {
            auto* item = new QListWidgetItem(FBar);
            // The first desktop's button stays without the editable flag, matching
            // RenameDesktopCommand, which refuses index 0.
            if (i > 0) item->setFlags(item->flags() | Qt::ItemIsEditable);
        }
    }
    for (int i = 0; i < FDesktops.Count(); ++i) {
        if (FBar->item(i)->text() != FDesktops.Desktop(i)->Caption) FBar->item(i)->setText(FDesktops.Desktop(i)->Caption);
        // The current desktop's button shows image 1, the others image 0.
        const int image = i == FDesktops.CurrentIndex() ? 1 : 0;
        // A new item has no stored number, and toInt then gives 0, the same as image 0. The test
        // for a missing icon is what gets such an item its picture.
        if (FBar->item(i)->data(kBarImageRole).toInt() != image || FBar->item(i)->icon().isNull()) {
            FBar->item(i)->setData(kBarImageRole, image);
            FBar->item(i)->setIcon(TIcons::OutlookImages().Image(image));
        }
    }
    FBar->setCurrentRow(FDesktops.CurrentIndex());
    if (const TDesktop* d = FDesktops.CurrentDesktop()) FCaption->setText(d->Caption);
    FFillingBar = false;
}

void TDesktopPanel::ItemRenamed(QListWidgetItem* item) {
    if (FFillingBar) return;
    const int row = FBar->row(item);
    // Row and text are taken by value, because the item itself may be gone by the time the queued
    // call runs.
    const QString text = item->text();
    // Renaming refreshes the bar, so finish with the item before that.
    QMetaObject::invokeMethod(this, [this, row, text] {
        // A refused name is still standing in the button; the refresh finds it different from the
        // caption and puts the old one back.
        if (!FDesktops.RenameDesktop(row, text)) RefreshBar();
    }, Qt::QueuedConnection);
}

void TDesktopPanel::AddDesktopCommand() { FDesktops.AddDesktop(); }

void TDesktopPanel::RenameDesktopCommand(int index) {
    if (index == 0) {
        FDesktops.RenameDesktop(0, QString());  // refused with its message
        return;
    }
    // Only opens the editor; the new name arrives later through itemChanged and ItemRenamed. An
    // index without a button does nothing.
    if (QListWidgetItem* item = FBar->item(index)) FBar->editItem(item);
}

void TDesktopPanel::DeleteDesktopCommand(int index) { FDesktops.DeleteDesktopCommand(index); }

void TDesktopPanel::PasteIntoDesktop(int index) {
    // Pasting works on the current desktop, so the target has to be selected first, and it stays
    // selected afterwards.
    FDesktops.SelectDesktop(index);
    FTree->PasteFromClipboard();
}

// Adds the dragged rubrics to the desktop at index without selecting it. Returns true only if the
// case text was loaded, which tells the drop handler whether to accept the event.
bool TDesktopPanel::DropRubricsOnDesktop(int index, const QMimeData* data) {
    // Rubrics dragged onto another desktop's button are copied there.
    const QString format = QString::fromLatin1(kRubricMimeType);
    TDesktop* target = FDesktops.Desktop(index);
    if (!target || !data || !data->hasFormat(format)) return false;
    // Held in a variable because the string_view passed below only points into it and must not
    // outlive the bytes.
    const QByteArray bytes = data->data(format);
    bool done = false;
    Guarded([&] {
        done = FDesktops.LoadCaseText(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())), target,
                                      false, true);
        // The case counts as modified only after a successful load.
        if (done) FDesktops.FCaseModified = true;
    });
    return done;
}

// The menu works on the button under the mouse, which needn't be the current desktop's; over free
// space it offers only a new desktop.
void TDesktopPanel::ShowBarMenu(const QPoint& pos) {
    QMenu menu;
    QListWidgetItem* item = FBar->itemAt(pos);
    if (item) {
        const int index = FBar->row(item);
        QAction* paste = menu.addAction(Msg(MsgId::ClipboardPasteRubricsOnDesktop), [this, index] { PasteIntoDesktop(index); });
        paste->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_V));
        QAction* rename = menu.addAction(Msg(MsgId::DesktopRename), [this, index] { RenameDesktopCommand(index); });
        rename->setShortcut(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_R));
        menu.addAction(Msg(MsgId::DesktopDelete), [this, index] { Guarded([&] { DeleteDesktopCommand(index); }); });
    } else {
        menu.addAction(Msg(MsgId::DesktopAddDesktop), [this] { AddDesktopCommand(); });
    }
    // Blocks until the menu closes, which is what allows it to be a local object.
    menu.exec(FBar->viewport()->mapToGlobal(pos));
}

bool TDesktopPanel::eventFilter(QObject* watched, QEvent* event) {
    if (watched != FBar->viewport()) return QObject::eventFilter(watched, event);
    const QString format = QString::fromLatin1(kRubricMimeType);
    switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            // Drag enter and drag move events both derive from QDropEvent, so one cast serves
            // both.
            auto* e = static_cast<QDropEvent*>(event);
            // Only case text over a button is welcome. Browser remedies and remedy lists, which
            // the tree takes, are refused on the bar.
            const bool ok = e->mimeData()->hasFormat(format) && FBar->itemAt(e->position().toPoint());
            if (ok) {
                e->setDropAction(Qt::CopyAction);
                e->accept();
            } else {
                e->ignore();
            }
            // Reported as handled even when refused, so that the list widget's own drop handling
            // never sees the event.
            return true;
        }
        case QEvent::Drop: {
            auto* e = static_cast<QDropEvent*>(event);
            QListWidgetItem* item = FBar->itemAt(e->position().toPoint());
            if (item && DropRubricsOnDesktop(FBar->row(item), e->mimeData())) {
                // Fixed to a copy, so that the source has no reason to remove its rubrics.
                e->setDropAction(Qt::CopyAction);
                e->accept();
            }
            return true;
        }
        default: return QObject::eventFilter(watched, event);
    }
}

}  // namespace galv
