#include "workspace/windows/repeditform.h"

#include <QHeaderView>
#include <QSplitter>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolBar>
#include <QVBoxLayout>

#include "app/messages/messages.h"
#include "workspace/structures/catalogue.h"
#include "workspace/windows/application.h"
#include "workspace/windows/newstrucform.h"
#include "workspace/windows/prompt.h"
#include "workspace/windows/structure_icons.h"

namespace galv {

TRepEditForm::TRepEditForm(const QString& appFolder, QWidget* parent) : QDialog(parent), FAppFolder(appFolder) {
    setObjectName(QStringLiteral("RepEditForm"));
    setWindowTitle(Msg(MsgId::EditorsCaption));
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    auto* layout = new QVBoxLayout(this);
    auto* splitter = new QSplitter(Qt::Vertical, this);
    layout->addWidget(splitter);

    auto* top = new QWidget(splitter);
    auto* topLayout = new QVBoxLayout(top);
    topLayout->setContentsMargins(0, 0, 0, 0);
    DimToolBar = new QToolBar(top);
    auto button = [this](TStructureIcon icon, MsgId hint, const char* name) {
        QAction* a = DimToolBar->addAction(StructureIcon(icon), Msg(hint));
        a->setToolTip(Msg(hint));
        a->setObjectName(QString::fromLatin1(name));
        return a;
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
    DimensionGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DimensionGrid->verticalHeader()->hide();
    DimensionGrid->setStyleSheet(QStringLiteral("QTableWidget { selection-background-color: #FFFFBB; "
                                                "selection-color: black; }"));
    topLayout->addWidget(DimensionGrid);

    PageControl1 = new QTabWidget(splitter);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    PageControl1->setTabPosition(QTabWidget::South);
    splitter->setStretchFactor(1, 2);

    connect(EditButton, &QAction::triggered, this, [this] { Guarded([this] { EditButtonClick(); }); });
    connect(AddDimButton, &QAction::triggered, this, [this] { Guarded([this] { AddDimButtonClick(); }); });
    connect(MoveUpButton, &QAction::triggered, this, [this] { Guarded([this] { MoveUpButtonClick(); }); });
    connect(MoveDownButton, &QAction::triggered, this, [this] { Guarded([this] { MoveDownButtonClick(); }); });
    connect(DeleteButton, &QAction::triggered, this, [this] { Guarded([this] { DeleteButtonClick(); }); });
    connect(DimensionGrid, &QTableWidget::cellDoubleClicked, this, [this] { Guarded([this] { EditButtonClick(); }); });

    resize(1000, 700);
    Guarded([this] { LoadDimensions(); });
}

TRepEditForm::~TRepEditForm() = default;

void TRepEditForm::LoadDimensions() {
    FEditors.Close();
    FEditors.DatabaseName = (FAppFolder + QStringLiteral("/editors.db3")).toUtf8().toStdString();
    FEditors.Open();
    const std::vector<TDimensionRow> rows = galv::LoadDimensions(FEditors);
    const auto header = DimensionGridHeader();
    static const int widths[8] = {120, 120, 120, 120, 200, 120, 200, 120};
    DimensionGrid->clear();
    DimensionGrid->setColumnCount(8);
    DimensionGrid->setRowCount(static_cast<int>(rows.size()));
    DimensionGrid->setHorizontalHeaderLabels(QStringList(header.begin(), header.end()));
    for (int c = 0; c < 8; ++c) DimensionGrid->setColumnWidth(c, widths[c]);
    for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
        for (int c = 0; c < 8; ++c) {
            auto* item = new QTableWidgetItem(rows[static_cast<size_t>(r)].Cells[static_cast<size_t>(c)]);
            if (c == 0) item->setData(Qt::UserRole, rows[static_cast<size_t>(r)].DimId);
            DimensionGrid->setItem(r, c, item);
        }
    }
    if (!rows.empty()) DimensionGrid->setCurrentCell(0, 0);
    FRemediesDimId = RemediesDimId(FEditors).value_or(-1);
}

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

void TRepEditForm::OpenDimension(int) {}

int TRepEditForm::ExecNewStrucForm() {
    TNewStrucForm form(FEditors, FAppFolder, this);
    return form.exec();
}

void TRepEditForm::AddDimButtonClick() {
    ExecNewStrucForm();
    LoadDimensions();
}

void TRepEditForm::DeleteButtonClick() {
    const int row = DimensionGrid->currentRow();
    const int id = RowDimId(row);
    if (id < 0) return;
    if (!IsUserDimension(FEditors, id)) {
        Prompt().Error(Msg(MsgId::DeleteOnlyUserStructures));
        return;
    }
    const QString name = DimensionGrid->item(row, 0)->text();
    if (Prompt().Confirm(MsgFmt(MsgId::DeleteStructureQuestion, {name})) != TPromptAnswer::Yes) return;
    DeleteDimension(FEditors, id);
    DimensionGrid->removeRow(row);
}

void TRepEditForm::Move(int delta) {
    const int row = DimensionGrid->currentRow();
    const int other = row + delta;
    if (RowDimId(row) < 0 || RowDimId(other) < 0) return;
    // The order shown after the swap goes into every row: stored orders need not be 1..n.
    std::vector<int> ids;
    for (int r = 0; r < DimensionGrid->rowCount(); ++r) ids.push_back(RowDimId(r));
    std::swap(ids[static_cast<size_t>(row)], ids[static_cast<size_t>(other)]);
    WriteDimensionOrder(FEditors, ids);
    for (int c = 0; c < DimensionGrid->columnCount(); ++c) {
        QTableWidgetItem* a = DimensionGrid->takeItem(row, c);
        QTableWidgetItem* b = DimensionGrid->takeItem(other, c);
        DimensionGrid->setItem(row, c, b);
        DimensionGrid->setItem(other, c, a);
    }
    DimensionGrid->setCurrentCell(other, 0);
}

void TRepEditForm::MoveUpButtonClick() { Move(-1); }
void TRepEditForm::MoveDownButtonClick() { Move(1); }

}  // namespace galv
