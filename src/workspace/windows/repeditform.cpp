/*
 * Runs the structure editor: a grid of the catalogue's structures above, and a tab for each opened
 * structure below. The constructor builds and wires both halves, then LoadDimensions opens the
 * catalogue connection that opening, ordering and deleting use afterwards. OpenDimension turns the
 * DimId of a grid row into a tab with a loaded tree; the lower toolbar acts on the current tab,
 * and UpdateCurrentSheet matches its buttons to that tab. Before a tab is reloaded or closed,
 * AskToSave settles what happens to unsaved changes.
 */
#include "workspace/windows/repeditform.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolBar>
#include <QVBoxLayout>

#include "ground/messages/messages.h"
#include "storage/base/usertext.h"
#include "storage/gui/cp1250input.h"
#include "storage/gui/formfont.h"
#include "workspace/structures/catalogue.h"
#include "toolkit/application.h"
#include "workspace/windows/newstrucform.h"
#include "toolkit/prompt.h"
#include "workspace/structures/structure_tree.h"
#include "workspace/windows/structure_icons.h"
#include "workspace/windows/structure_sheet.h"
#include "toolkit/waitcursor.h"

namespace galv {

namespace {
// The toolbar owns the action; the hint serves as its text and its tool tip.
QAction* ToolButton(QToolBar* bar, TStructureIcon icon, MsgId hint, const char* name) {
    QAction* a = bar->addAction(StructureIcon(icon), Msg(hint));
    a->setToolTip(Msg(hint));
    a->setObjectName(QString::fromLatin1(name));
    return a;
}
}  // namespace

TRepEditForm::TRepEditForm(const QString& appFolder, QWidget* parent) : QDialog(parent), FAppFolder(appFolder) {
    setObjectName(QStringLiteral("RepEditForm"));
    setWindowTitle(Msg(MsgId::EditorsCaption));
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    SetDesktopFont(this);
    auto* layout = new QVBoxLayout(this);
    auto* splitter = new QSplitter(Qt::Vertical, this);
    layout->addWidget(splitter);

    auto* top = new QWidget(splitter);
    auto* topLayout = new QVBoxLayout(top);
    topLayout->setContentsMargins(0, 0, 0, 0);
    DimToolBar = new QToolBar(top);
    auto button = [this](TStructureIcon icon, MsgId hint, const char* name) {
        return ToolButton(DimToolBar, icon, hint, name);
    };
    EditButton = button(TStructureIcon::Edit, MsgId::HintEditStructure, "EditButton");
    AddDimButton = button(TStructureIcon::Add, MsgId::HintAddStructure, "AddDimButton");
    MoveUpButton = button(TStructureIcon::MoveUp, MsgId::HintMoveStructureUp, "MoveUpButton");
    MoveDownButton = button(TStructureIcon::MoveDown, MsgId::HintMoveStructureDown, "MoveDownButton");
    DeleteButton = button(TStructureIcon::Remove, MsgId::HintRemoveStructure, "DeleteButton");
    topLayout->addWidget(DimToolBar);
    DimensionGrid = new QTableWidget(top);
    DimensionGrid->setObjectName(QStringLiteral("DimensionGrid"));
    DimensionGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    DimensionGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    // Cells are not edited in place; a double click opens the structure instead.
    DimensionGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DimensionGrid->verticalHeader()->hide();
    DimensionGrid->setStyleSheet(QStringLiteral("QTableWidget { selection-background-color: #FFFFBB; "
                                                "selection-color: black; }"));
    topLayout->addWidget(DimensionGrid);

    auto* bottom = new QWidget(splitter);
    auto* bottomLayout = new QVBoxLayout(bottom);
    bottomLayout->setContentsMargins(0, 0, 0, 0);
    TreeToolBar = new QToolBar(bottom);
    auto treeButton = [this](TStructureIcon icon, MsgId hint, const char* name) {
        return ToolButton(TreeToolBar, icon, hint, name);
    };
    AddNodeButton = treeButton(TStructureIcon::AddNode, MsgId::HintAddNode, "AddNodeButton");
    AddChildButton = treeButton(TStructureIcon::AddChild, MsgId::HintAddChild, "AddChildButton");
    RenameNodeButton = treeButton(TStructureIcon::Rename, MsgId::HintRename, "RenameNodeButton");
    CustomEditButton = treeButton(TStructureIcon::EditData, MsgId::HintEditData, "CustomEditButton");
    DeleteNodeButton = treeButton(TStructureIcon::DeleteNode, MsgId::HintDeleteNode, "DeleteNodeButton");
    TreeToolBar->addSeparator();
    SaveTreeButton = treeButton(TStructureIcon::Save, MsgId::HintSaveTree, "SaveTreeButton");
    RefreshButton = treeButton(TStructureIcon::Reload, MsgId::HintReload, "RefreshButton");
    CloseSheetButton = treeButton(TStructureIcon::CloseSheet, MsgId::HintCloseSheet, "CloseSheetButton");
    bottomLayout->addWidget(TreeToolBar);
    PageControl1 = new QTabWidget(bottom);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    PageControl1->setTabPosition(QTabWidget::South);
    bottomLayout->addWidget(PageControl1, 1);
    auto* searchRow = new QHBoxLayout;
    SearchTextCombo = new QComboBox(bottom);
    SearchTextCombo->setObjectName(QStringLiteral("SearchTextCombo"));
    SearchTextCombo->setEditable(true);
    // The box must not add entries on Enter by itself, as FindTextButtonClick keeps the list and
    // adds the trimmed text.
    SearchTextCombo->setInsertPolicy(QComboBox::NoInsert);
    SearchTextCombo->setMinimumWidth(300);
    AcceptCp1250Only(SearchTextCombo);
    FullBranchSearchBox = new QCheckBox(Msg(MsgId::FullBranchSearch), bottom);
    FullBranchSearchBox->setObjectName(QStringLiteral("FullBranchSearchBox"));
    FullBranchSearchBox->setChecked(true);
    FindTextButton = new QPushButton(Msg(MsgId::FindText), bottom);
    FindTextButton->setObjectName(QStringLiteral("FindTextButton"));
    FindNextButton = new QPushButton(Msg(MsgId::FindNext), bottom);
    FindNextButton->setObjectName(QStringLiteral("FindNextButton"));
    searchRow->addWidget(SearchTextCombo, 1);
    searchRow->addWidget(FullBranchSearchBox);
    searchRow->addWidget(FindTextButton);
    searchRow->addWidget(FindNextButton);
    bottomLayout->addLayout(searchRow);
    // Index 1 is the lower half, which is favoured when the dialog gains height.
    splitter->setStretchFactor(1, 2);

    // The sheet is looked up at the click and not when connecting, because tabs come and go;
    // without a tab the command does nothing.
    auto onSheet = [this](QAction* a, void (TStructureSheet::*command)()) {
        connect(a, &QAction::triggered, this, [this, command] {
            if (TStructureSheet* sheet = CurrentSheet()) Guarded([&] { (sheet->*command)(); });
        });
    };
    onSheet(AddNodeButton, &TStructureSheet::AddNode);
    onSheet(AddChildButton, &TStructureSheet::AddChildNode);
    onSheet(RenameNodeButton, &TStructureSheet::RenameNode);
    onSheet(CustomEditButton, &TStructureSheet::EditCustomData);
    onSheet(DeleteNodeButton, &TStructureSheet::DeleteNodes);
    connect(SaveTreeButton, &QAction::triggered, this, [this] { Guarded([this] { SaveTreeButtonClick(); }); });
    connect(RefreshButton, &QAction::triggered, this, [this] { Guarded([this] { RefreshButtonClick(); }); });
    connect(CloseSheetButton, &QAction::triggered, this, [this] { Guarded([this] { CloseSheetButtonClick(); }); });
    connect(FindTextButton, &QPushButton::clicked, this, [this] { Guarded([this] { FindTextButtonClick(false); }); });
    connect(FindNextButton, &QPushButton::clicked, this, [this] { Guarded([this] { FindTextButtonClick(true); }); });
    connect(SearchTextCombo->lineEdit(), &QLineEdit::returnPressed, this,
            [this] { Guarded([this] { FindTextButtonClick(false); }); });
    // This also fires when the first tab is added or the current one removed, not just when the
    // user switches tabs.
    connect(PageControl1, &QTabWidget::currentChanged, this, [this] { UpdateCurrentSheet(); });
    // No tab exists yet and no change was signalled, so this call puts the lower buttons into
    // their disabled state.
    UpdateCurrentSheet();

    connect(EditButton, &QAction::triggered, this, [this] { Guarded([this] { EditButtonClick(); }); });
    connect(AddDimButton, &QAction::triggered, this, [this] { Guarded([this] { AddDimButtonClick(); }); });
    connect(MoveUpButton, &QAction::triggered, this, [this] { Guarded([this] { MoveUpButtonClick(); }); });
    connect(MoveDownButton, &QAction::triggered, this, [this] { Guarded([this] { MoveDownButtonClick(); }); });
    connect(DeleteButton, &QAction::triggered, this, [this] { Guarded([this] { DeleteButtonClick(); }); });
    connect(DimensionGrid, &QTableWidget::cellDoubleClicked, this, [this] { Guarded([this] { EditButtonClick(); }); });

    resize(1000, 700);
    setWindowState(Qt::WindowMaximized);
    // Comes last because it fills the grid made above.
    Guarded([this] { LoadDimensions(); });
}

TRepEditForm::~TRepEditForm() = default;

// Serves the first fill as well as the update after a new structure: the connection is opened anew
// and the grid rebuilt, with the first row current. Open tabs are left alone.
void TRepEditForm::LoadDimensions() {
    FEditors.Close();
    FEditors.DatabaseName = (FAppFolder + QStringLiteral("/editors.db3")).toUtf8().toStdString();
    FEditors.Open();
    // The qualifier is needed: inside the class the plain name finds this member and hides the
    // free function.
    const std::vector<TDimensionRow> rows = galv::LoadDimensions(FEditors);
    const auto header = DimensionGridHeader();
    static const int widths[8] = {120, 120, 120, 120, 200, 120, 200, 120};
    // clear() removes the header texts along with the cells, so the labels are set again, once the
    // column count is in place.
    DimensionGrid->clear();
    DimensionGrid->setColumnCount(8);
    DimensionGrid->setRowCount(static_cast<int>(rows.size()));
    DimensionGrid->setHorizontalHeaderLabels(QStringList(header.begin(), header.end()));
    for (int c = 0; c < 8; ++c) DimensionGrid->setColumnWidth(c, widths[c]);
    for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
        for (int c = 0; c < 8; ++c) {
            auto* item = new QTableWidgetItem(rows[static_cast<size_t>(r)].Cells[static_cast<size_t>(c)]);
            // Only the first cell carries the DimId. RowDimId reads it there, so it has to travel
            // with the row when rows are swapped.
            if (c == 0) item->setData(Qt::UserRole, rows[static_cast<size_t>(r)].DimId);
            DimensionGrid->setItem(r, c, item);
        }
    }
    if (!rows.empty()) DimensionGrid->setCurrentCell(0, 0);
    // -1 records that the catalogue names no remedies structure; OpenDimension turns it into an
    // empty optional.
    FRemediesDimId = RemediesDimId(FEditors).value_or(-1);
}

// Returns -1 for a row before the first, past the last or without an item, as item() gives null
// outside the grid. Move relies on this at both ends of the list.
int TRepEditForm::RowDimId(int row) const {
    const QTableWidgetItem* item = row >= 0 ? DimensionGrid->item(row, 0) : nullptr;
    const QVariant v = item ? item->data(Qt::UserRole) : QVariant();
    return v.isValid() ? v.toInt() : -1;
}

int TRepEditForm::CurrentDimId() const { return RowDimId(DimensionGrid->currentRow()); }

void TRepEditForm::EditButtonClick() {
    const int id = CurrentDimId();
    if (id >= 0) OpenDimension(id);
}

// Without tabs currentWidget() is null, and the cast passes that on, so callers have to test the
// result.
TStructureSheet* TRepEditForm::CurrentSheet() const {
    return qobject_cast<TStructureSheet*>(PageControl1->currentWidget());
}

void TRepEditForm::UpdateCurrentSheet() {
    TStructureSheet* sheet = CurrentSheet();
    // A tree that did not load completely can only be loaded again or closed.
    const bool editable = sheet && !sheet->Tree().ReadOnly();
    // Reloading, closing and searching need only a tab, while changing and saving also need a tree
    // that is not read-only.
    for (QAction* a : {RefreshButton, CloseSheetButton}) a->setEnabled(sheet != nullptr);
    for (QAction* a : {AddNodeButton, RenameNodeButton, DeleteNodeButton, SaveTreeButton}) a->setEnabled(editable);
    // A structure without a parent column cannot hold children. editable is false without a sheet,
    // so testing it first also keeps the null pointer from being followed.
    AddChildButton->setEnabled(editable && !sheet->Tree().P.ParentColumn.isEmpty());
    CustomEditButton->setEnabled(editable && (sheet->Tree().P.HasCustom || sheet->Tree().P.IsRepertory()));
    FindTextButton->setEnabled(sheet != nullptr);
    FindNextButton->setEnabled(sheet != nullptr);
}

// Opening a structure that already has a tab brings that tab to the front with its unsaved changes
// and loads nothing. Otherwise the order is properties, database, tab, contents: a failure in the
// first two leaves no tab, one in the last leaves a tab that can be reloaded.
void TRepEditForm::OpenDimension(int dimId) {
    for (int i = 0; i < PageControl1->count(); ++i) {
        auto* sheet = qobject_cast<TStructureSheet*>(PageControl1->widget(i));
        if (sheet && sheet->Tree().P.DimId == dimId) {
            PageControl1->setCurrentIndex(i);
            return;
        }
    }
    TWaitCursor wait;
    // A catalogue row naming what cannot be opened gets no tab.
    auto tree = std::make_unique<TStructureTree>();
    // Until the sheet takes it over, the unique pointer frees the half-made tree if a step throws.
    ReadDimensionProperties(tree->P, FEditors, dimId, false);
    OpenDimensionDatabase(tree->P, FAppFolder);
    // A bridged structure needs a second tree with its own properties and database; the main tree
    // owns it, so both live equally long.
    if (tree->P.HasBridge) {
        tree->Bridge = std::make_unique<TStructureTree>();
        ReadDimensionProperties(tree->Bridge->P, FEditors, tree->P.BridgeDimId, true);
        OpenDimensionDatabase(tree->Bridge->P, FAppFolder);
    }
    // The move below empties the unique pointer, so the tree is reached through this one while the
    // sheet holds it.
    TStructureTree* raw = tree.get();
    auto* sheet = new TStructureSheet(std::move(tree), FEditors, FAppFolder, PageControl1);
    // Tab texts treat an ampersand as a shortcut mark, so the name passes through the caption
    // escaping.
    PageControl1->addTab(sheet, EscapeMenuCaption(raw->P.DimName));
    PageControl1->setCurrentWidget(sheet);
    try {
        // The bridge is loaded before the tree that owns it; if it fails, the main tree is not
        // loaded either.
        if (raw->Bridge) LoadTree(*raw->Bridge, FAppFolder, FRemediesDimId >= 0 ? std::optional<int>(FRemediesDimId) : std::nullopt);
        LoadTree(*raw, FAppFolder, FRemediesDimId >= 0 ? std::optional<int>(FRemediesDimId) : std::nullopt);
    } catch (...) {
        // What was loaded stays on the tab, read-only, until a reload completes.
        sheet->Refresh(nullptr);
        UpdateCurrentSheet();
        // Passed on after the tab is brought up to date, so that the caller learns of the failure.
        throw;
    }
    sheet->Refresh(nullptr);
    sheet->DimTree->setFocus();
    // The tab became current before its tree was loaded, so the button state set at that moment
    // may no longer fit.
    UpdateCurrentSheet();
}

// True means the caller may go on and drop the sheet's present contents: nothing was modified, the
// answer was No, or saving succeeded. Cancel and a failed save give false, and the caller must
// then leave the tab as it is.
bool TRepEditForm::AskToSave(TStructureSheet* sheet) {
    if (!sheet->Tree().P.Modified) return true;
    const TPromptAnswer a =
        Prompt().Confirm(MsgFmt(MsgId::StructureChangedQuestion, {sheet->Tree().P.DimName}), TPromptButtons::YesNoCancel);
    if (a == TPromptAnswer::Cancel) return false;
    if (a == TPromptAnswer::Yes) {
        bool saved = false;
        Guarded([&] {
            TWaitCursor wait;
            sheet->SaveTree();
            // Reached only if SaveTree did not throw; after an exception saved stays false and the
            // changes are kept on the tab.
            saved = true;
        });
        return saved;
    }
    return true;
}

void TRepEditForm::SaveTreeButtonClick() {
    TStructureSheet* sheet = CurrentSheet();
    if (!sheet) return;
    {
        // The block ends the wait cursor before the message opens. If saving throws, the message
        // is skipped.
        TWaitCursor wait;
        sheet->SaveTree();
    }
    Prompt().Information(Msg(MsgId::StructureSaved));
}

void TRepEditForm::RefreshButtonClick() {
    TStructureSheet* sheet = CurrentSheet();
    if (!sheet || !AskToSave(sheet)) return;
    // A reload can change whether the tree is read-only, so the buttons are updated on both ways
    // out, and a failure still reaches the caller.
    try {
        sheet->Reload();
    } catch (...) {
        UpdateCurrentSheet();
        throw;
    }
    UpdateCurrentSheet();
}

void TRepEditForm::CloseSheetButtonClick() {
    TStructureSheet* sheet = CurrentSheet();
    if (!sheet || !AskToSave(sheet)) return;
    // removeTab only takes the page out of the tab widget without deleting it, so the sheet is
    // deleted separately.
    PageControl1->removeTab(PageControl1->indexOf(sheet));
    delete sheet;
    UpdateCurrentSheet();
}

// next is false for the find button and Enter and true for the find-next button; blank text
// searches nothing.
void TRepEditForm::FindTextButtonClick(bool next) {
    TStructureSheet* sheet = CurrentSheet();
    if (!sheet) return;
    const QString text = SearchTextCombo->currentText().trimmed();
    if (text.isEmpty()) return;
    // A new text goes to the top and a known one keeps its place. The comparison is exact, so
    // "Ars" and "ars" become two entries.
    if (SearchTextCombo->findText(text) < 0) SearchTextCombo->insertItem(0, text);
    sheet->FindText(text, FullBranchSearchBox->isChecked(), next);
}

// Closes the tabs one at a time, beginning with the current one, and returns true once none is
// left to ask about. Tabs already settled stay closed when a later one is cancelled: with three
// tabs, Cancel at the second question leaves two open.
bool TRepEditForm::FormCloseQuery() {
    while (PageControl1->count() > 0) {
        auto* sheet = qobject_cast<TStructureSheet*>(PageControl1->currentWidget());
        // A page of another type would never be removed, and the loop would not end without this.
        if (!sheet) break;
        if (!AskToSave(sheet)) return false;
        PageControl1->removeTab(PageControl1->indexOf(sheet));
        delete sheet;
    }
    return true;
}

void TRepEditForm::closeEvent(QCloseEvent* event) {
    if (!FormCloseQuery()) {
        event->ignore();
        return;
    }
    // QDialog::closeEvent calls reject() for a visible dialog, which queries again; the tabs are
    // gone by then, so the user is not asked twice.
    QDialog::closeEvent(event);
}

// Escape arrives here without a close event, so the question has to be asked on this way too.
void TRepEditForm::reject() {
    if (FormCloseQuery()) QDialog::reject();
}

int TRepEditForm::ExecNewStrucForm() {
    TNewStrucForm form(FEditors, FAppFolder, this);
    return form.exec();
}

void TRepEditForm::AddDimButtonClick() {
    ExecNewStrucForm();
    // The grid is read again whatever the form returned, which also moves the current row back to
    // the first.
    LoadDimensions();
}

void TRepEditForm::DeleteButtonClick() {
    const int row = DimensionGrid->currentRow();
    const int id = RowDimId(row);
    if (id < 0) return;
    // Structures that are not the user's own are refused with a message before any question is
    // asked.
    if (!IsUserDimension(FEditors, id)) {
        Prompt().Error(Msg(MsgId::DeleteOnlyUserStructures));
        return;
    }
    const QString name = DimensionGrid->item(row, 0)->text();
    if (Prompt().Confirm(MsgFmt(MsgId::DeleteStructureQuestion, {name})) != TPromptAnswer::Yes) return;
    // The catalogue comes first: if deleting throws, the row stays in the grid.
    DeleteDimension(FEditors, id);
    DimensionGrid->removeRow(row);
}

// Swaps the current row with its neighbour, -1 for up and 1 for down. On the first row, up gives
// other = -1, for which RowDimId returns -1, so nothing happens; down on the last row ends the
// same way.
void TRepEditForm::Move(int delta) {
    const int row = DimensionGrid->currentRow();
    const int other = row + delta;
    if (RowDimId(row) < 0 || RowDimId(other) < 0) return;
    // The order shown after the swap goes into every row: stored orders need not be 1..n.
    std::vector<int> ids;
    for (int r = 0; r < DimensionGrid->rowCount(); ++r) ids.push_back(RowDimId(r));
    // With DimIds 7, 3, 9, the last row current and delta -1, the list written is 7, 9, 3.
    std::swap(ids[static_cast<size_t>(row)], ids[static_cast<size_t>(other)]);
    // Written before the grid is touched, so a failure leaves the old order on screen.
    WriteDimensionOrder(FEditors, ids);
    for (int c = 0; c < DimensionGrid->columnCount(); ++c) {
        // Both items are taken out before either is set, because setItem deletes an item it
        // replaces and refuses one that still belongs to a table. The DimId moves along in the
        // first cell.
        QTableWidgetItem* a = DimensionGrid->takeItem(row, c);
        QTableWidgetItem* b = DimensionGrid->takeItem(other, c);
        DimensionGrid->setItem(row, c, b);
        DimensionGrid->setItem(other, c, a);
    }
    // The moved row stays current, so repeated clicks carry the same structure further.
    DimensionGrid->setCurrentCell(other, 0);
}

void TRepEditForm::MoveUpButtonClick() { Move(-1); }
void TRepEditForm::MoveDownButtonClick() { Move(1); }

}  // namespace galv
