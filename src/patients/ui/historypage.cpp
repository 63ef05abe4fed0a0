/*
 * Shows a person's history as a tree of diagnoses with their treatments, and below it the text and
 * objects of the current node. FillHistory rebuilds the tree and stores each row's ids on its
 * first cell, from which the other methods read them back. Moving the current node refreshes the
 * pane through HistoryTreeChange, while a click stores the node in HistoryStateId and
 * HistoryTreatmentId, which the next FillHistory uses to select it again. GotoHistoryItem takes
 * the same ids to the diagnosis and treatment tabs. FFilling keeps the pane from being loaded
 * while the tree is being built.
 */
#include "patients/ui/historypage.h"

#include <QAction>
#include <QGroupBox>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QSplitter>
#include <QStandardItemModel>
#include <QTextEdit>
#include <QToolBar>
#include <QTreeView>
#include <QVBoxLayout>

#include "ground/messages/messages.h"
#include "patients/core/patdata.h"
#include "patients/richtext/rtfdocument.h"
#include "patients/ui/diagnosisobjects.h"
#include "patients/ui/objectlist.h"
#include "patients/ui/patwidgets.h"
#include "toolkit/icons.h"
#include "toolkit/waitcursor.h"

namespace galv {

namespace {
// Set only on the cell in column 0, so every reader first goes to siblingAtColumn(0). A negative
// TreatmentRole marks a diagnosis row.
enum { StateRole = Qt::UserRole + 1, TreatmentRole, TreatResRole };
}

// The widget pointers have no initial values, so build() has to run before any other method
// touches them.
THistoryPage::THistoryPage(IPatWindow& window, QWidget* parent) : TPatPage(window, "TabSheet3", parent) { build(); }

void THistoryPage::build() {
    auto* v = new QVBoxLayout(this);
    auto* split = new QSplitter(Qt::Vertical, this);
    HistoryTree = new QTreeView(split);
    HistoryTree->setObjectName(QStringLiteral("HistoryTree"));
    HistoryModel = new QStandardItemModel(HistoryTree);
    // The selection model exists only from here on, so the currentChanged connection has to
    // follow. Setting another model later would bring a new selection model and lose that
    // connection, which is why Clear empties this model instead of replacing it.
    HistoryTree->setModel(HistoryModel);
    HistoryTree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The pane follows the current node however it moves; a click also remembers it.
    connect(HistoryTree->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] {
        if (!FFilling) HistoryTreeChange();
    });
    connect(HistoryTree, &QTreeView::clicked, this, &THistoryPage::HistoryTreeClick);
    connect(HistoryTree, &QTreeView::doubleClicked, this, &THistoryPage::GotoHistoryItem);
    HistoryTree->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(HistoryTree, &QTreeView::customContextMenuRequested, this,
            [this](const QPoint& pos) { HistoryTreeMouseDown(pos); });
    HistoryMenu = new QMenu(this);
    HistoryMenu->setObjectName(QStringLiteral("HistoryMenu"));
    // The menu actions start without text; SetCaptions fills them in and can be called again to
    // change them.
    Zobrazidetaily1 = HistoryMenu->addAction(TIcons::Icon(TIcon::Search), QString(), this, &THistoryPage::GotoHistoryItem);
    HistoryMenu->addSeparator();
    Zobrazivetkyinformcie1 = HistoryMenu->addAction(QString(), this, [this] { SetAllHistoryExpanded(true); });
    HistoryMenu->addSeparator();
    Skryvetkyinformcieoliebe1 = HistoryMenu->addAction(QString(), this, [this] { SetAllHistoryExpanded(false); });
    Zobrazidetaily1->setObjectName(QStringLiteral("Zobrazidetaily1"));
    Zobrazivetkyinformcie1->setObjectName(QStringLiteral("Zobrazivetkyinformcie1"));
    Skryvetkyinformcieoliebe1->setObjectName(QStringLiteral("Skryvetkyinformcieoliebe1"));

    // The pane " Detaily ": the text of the current node with its find button; the objects beside it.
    auto* pane = new QSplitter(Qt::Horizontal, split);
    auto* details = new QGroupBox(pane);
    details->setObjectName(QStringLiteral("HistoryDetailsGroup"));
    auto* dv = new QVBoxLayout(details);
    auto* bar = new QToolBar(details);
    bar->setObjectName(QStringLiteral("ToolBar2"));
    bar->setIconSize(QSize(16, 16));
    FindHistoryText = bar->addAction(TIcons::Icon(TIcon::Search), QString(), this, [this] { FWindow.FindTextButtonClick(); });
    FindHistoryText->setObjectName(QStringLiteral("FindHistoryText"));
    dv->addWidget(bar);
    HistoryRichEdit = new QTextEdit(details);
    HistoryRichEdit->setObjectName(QStringLiteral("HistoryRichEdit"));
    HistoryRichEdit->setReadOnly(true);
    dv->addWidget(HistoryRichEdit, 1);
    auto* objects = new QWidget(pane);
    auto* ov = new QVBoxLayout(objects);
    ov->setContentsMargins(0, 0, 0, 0);
    auto* label = new QLabel(objects);
    label->setObjectName(QStringLiteral("ObjectsLabel"));
    ov->addWidget(label);
    HistoryTreeView = new TObjectList(objects, "HistoryTreeView");
    ov->addWidget(HistoryTreeView, 1);
    pane->addWidget(details);
    pane->addWidget(objects);
    pane->setStretchFactor(0, 1);
    pane->setSizes({600, 200});
    v->addWidget(split);

    ObjectPopupMenu = new TObjectPopupMenu(this);
    connect(ObjectPopupMenu->Zobraziobjekt1, &QAction::triggered, this, &THistoryPage::HistoryTreeViewDblClick);
    connect(ObjectPopupMenu->Uloiobjektdosboru1, &QAction::triggered, this,
            [this] { HistoryTreeView->SaveFocusedToFile(FWindow.PatData()); });
    connect(HistoryTreeView, &QTreeWidget::itemDoubleClicked, this, &THistoryPage::HistoryTreeViewDblClick);
    connect(HistoryTreeView, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { HistoryTreeViewMouseDown(p); });
}

void THistoryPage::SetCaptions() {
    Zobrazidetaily1->setText(Msg(MsgId::PmHistShowDetails));
    Zobrazivetkyinformcie1->setText(Msg(MsgId::PmHistExpandAll));
    Skryvetkyinformcieoliebe1->setText(Msg(MsgId::PmHistCollapseAll));
    FindHistoryText->setText(Msg(MsgId::PmHintFindHistory));
    FindHistoryText->setToolTip(Msg(MsgId::PmHintFindHistory));
    // The names must match the object names given in build().
    SetChildCaptions(this, {{"ObjectsLabel", MsgId::ObListLabel}, {"HistoryDetailsGroup", MsgId::PmGroupDetails}});
}

void THistoryPage::Clear() {
    // Clearing the model drops its header labels as well, so FillHistory has to set them again
    // each time.
    HistoryModel->clear();
    HistoryRichEdit->clear();
    HistoryTreeView->SetNodes({});
}

void THistoryPage::FillHistory() {
    // Raised before the tree is touched, because setCurrentIndex below would otherwise load the
    // pane once by signal and once more by the call at the end.
    FFilling = true;
    Clear();
    HistoryModel->setHorizontalHeaderLabels({Msg(MsgId::PmHistDescription), QString(), Msg(MsgId::PmHistDate),
                                             Msg(MsgId::PmHistEnergy), Msg(MsgId::PmHistMind),
                                             Msg(MsgId::PmHistEmotions), Msg(MsgId::PmHistBody),
                                             Msg(MsgId::PmHistAwakening)});
    // The widths come after the labels, since the emptied model has no columns until the eight
    // labels create them.
    const int widths[] = {200, 155, 90, 70, 70, 70, 70, 70};
    for (int c = 0; c < 8; ++c) HistoryTree->setColumnWidth(c, widths[c]);
    const auto nodes = FWindow.PatData().FillHistoryTree(FWindow.SelectedPersonId(), HistoryStateId, HistoryTreatmentId);
    QStandardItem* selected = nullptr;
    QFont bold = HistoryTree->font();
    bold.setBold(true);
    // Builds the eight cells of one row, used alike for a diagnosis and for a treatment below it.
    // The cells belong to no model until appendRow takes them over.
    auto row = [&](const THistoryNodeRec& n) {
        // A stamp that does not give a valid date leaves the date cell blank.
        const QDateTime date = TPatData::StampDate(n.DateText.toStdString());
        QList<QStandardItem*> cells;
        for (const QString& t : {n.FirstText, n.SecondText,
                                 date.isValid() ? QLocale().toString(date.date(), QLocale::ShortFormat) : QString(),
                                 n.EnergyText, n.MindText, n.EmotionsText, n.BodyText, n.AwakeningText})
            cells << new QStandardItem(t);
        // The order must match columns 3 to 7, as column c takes changes[c - 3]: column 3 is
        // energy and column 7 awakening. A change of -2 is drawn red, 1 green and 0 black.
        const int changes[] = {n.EnergyChange, n.MindChange, n.EmotionsChange, n.BodyChange, n.AwakeningChange};
        for (int c = 3; c < 8; ++c) {
            cells[c]->setFont(bold);
            cells[c]->setTextAlignment(Qt::AlignCenter);
            const int change = changes[c - 3];
            cells[c]->setForeground(change < 0 ? QColor(Qt::red) : change > 0 ? QColor(Qt::green) : QColor(Qt::black));
        }
        // Zero counts as a real treatment id; only negative ones mean a diagnosis.
        cells[0]->setIcon(TIcons::Icon(n.TreatmentId >= 0 ? TIcon::Treatment : TIcon::Diagnosis));
        cells[0]->setData(n.StateId, StateRole);
        cells[0]->setData(n.TreatmentId, TreatmentRole);
        cells[0]->setData(n.TreatResId, TreatResRole);
        // The first selected node wins. Rows are built parent first and then its children, so a
        // selected diagnosis goes before its own treatments.
        if (n.Selected && !selected) selected = cells[0];
        return cells;
    };
    for (const THistoryNodeRec& n : nodes) {
        QList<QStandardItem*> cells = row(n);
        // The tree has two levels: children of a child are not read.
        for (const THistoryNodeRec& c : n.Children) cells[0]->appendRow(row(c));
        HistoryModel->appendRow(cells);
    }
    HistoryTree->expandAll();
    if (selected) {
        HistoryTree->setCurrentIndex(selected->index());
        HistoryTree->scrollTo(selected->index(), QAbstractItemView::PositionAtCenter);
    }
    FFilling = false;
    // Loads the pane once for the finished tree, also when no node was selected and the pane has
    // to be empty.
    HistoryTreeChange();
}

void THistoryPage::HistoryTreeChange() {
    // The current index can lie in any column, for example 2 after a click on the date, and only
    // column 0 holds the ids. With no current node the result is invalid, and the pane stays empty
    // as cleared below.
    const QModelIndex i = HistoryTree->currentIndex().siblingAtColumn(0);
    HistoryRichEdit->clear();
    HistoryTreeView->SetNodes({});
    if (!i.isValid()) return;
    const int stateId = i.data(StateRole).toInt(), treatResId = i.data(TreatResRole).toInt();
    std::string rtf;
    std::vector<TObjectNodeRec> objects;
    // A treatment's notes belong to its resource (its TreatmentId names another record's notes).
    if (i.data(TreatmentRole).toInt() >= 0)
        FWindow.PatData().ShowHistoryTreatment(treatResId, rtf);
    else
        FWindow.PatData().ShowHistoryState(QString::number(FWindow.SelectedPersonId()), QString::number(stateId), rtf,
                                           objects);
    LoadRtf(*HistoryRichEdit->document(), rtf);
    // For a treatment the list is still empty here, as only ShowHistoryState fills it, so no
    // objects are shown.
    HistoryTreeView->SetNodes(objects);
}

// Stores both ids together, so that a pick of one kind never keeps an id left from the other. The
// pane is not touched here; the change of the current node takes care of that.
void THistoryPage::HistoryTreeClick() {
    const QModelIndex i = HistoryTree->currentIndex().siblingAtColumn(0);
    if (!i.isValid()) return;
    HistoryStateId = i.data(StateRole).toInt();
    HistoryTreatmentId = i.data(TreatmentRole).toInt();
}

// Expanding and collapsing need only a tree that is not empty, while the details need a node under
// the mouse. A right click below the last row therefore leaves the first two enabled and the
// details disabled.
void THistoryPage::HistoryTreeMouseDown(const QPoint& pos, bool popup) {
    const bool any = HistoryModel->rowCount() > 0;
    Zobrazivetkyinformcie1->setEnabled(any);
    Skryvetkyinformcieoliebe1->setEnabled(any);
    const QModelIndex hit = HistoryTree->indexAt(pos);
    // The right button only selects: the node picked to come back to is the one last clicked.
    if (hit.isValid()) {
        // Changing the current node also refreshes the pane, through currentChanged.
        HistoryTree->setCurrentIndex(hit);
        HistoryTree->setFocus();
    }
    Zobrazidetaily1->setEnabled(hit.isValid());
    if (popup) HistoryMenu->popup(HistoryTree->viewport()->mapToGlobal(pos));
}

void THistoryPage::SetAllHistoryExpanded(bool expanded) {
    if (expanded)
        HistoryTree->expandAll();
    else
        HistoryTree->collapseAll();
}

void THistoryPage::GotoHistoryItem() {
    const QModelIndex i = HistoryTree->currentIndex().siblingAtColumn(0);
    if (!i.isValid()) return;
    TWaitCursor wait;
    // Both ids are copied before any tab switch, because the index would no longer be valid if the
    // tree were rebuilt on the way.
    const int stateId = i.data(StateRole).toInt(), treatmentId = i.data(TreatmentRole).toInt();
    if (treatmentId < 0) {
        // A refused switch ends the jump with the remembered pick unchanged.
        if (!FWindow.SwitchTab(DiagnosisTab)) return;
        HistoryStateId = stateId;
        HistoryTreatmentId = -1;
        FWindow.ShowDiagnosis(stateId);
        return;
    }
    if (!FWindow.SwitchTab(DiagnosisTab)) return;
    // A treatment is reached through its diagnosis: that one is looked up and shown first, then
    // the treatment on its own tab. If the second switch is refused, the user stays on the
    // diagnosis and the earlier pick is kept.
    FWindow.ShowDiagnosis(FWindow.PatData().GetStateIdOfTreatment(treatmentId));
    if (!FWindow.SwitchTab(TreatmentTab)) return;
    // Exactly one of the two ids is set after a jump, the other being -1, so the rebuilt tree is
    // asked for a single node.
    HistoryStateId = -1;
    HistoryTreatmentId = treatmentId;
    FWindow.ShowTreatment(treatmentId);
}

void THistoryPage::HistoryTreeViewDblClick() { HistoryTreeView->OpenFocused(FWindow.ObjectViewers(), FWindow.PatData()); }

void THistoryPage::HistoryTreeViewMouseDown(const QPoint& pos, bool popup) {
    QTreeWidgetItem* item = HistoryTreeView->itemAt(pos);
    // Unlike in the history tree, no menu opens over empty space, because its items act on the
    // focused object.
    if (!item) return;
    HistoryTreeView->setCurrentItem(item);
    HistoryTreeView->setFocus();
    ObjectPopupMenu->SetObjectMenuItems(true, true, false);
    if (popup) ObjectPopupMenu->popup(HistoryTreeView->viewport()->mapToGlobal(pos));
}

}  // namespace galv
